/*
 * Builds the site requests for blog categories, pages of entries, one entry and its comments, and
 * hands each answer or failure to the manager's delegate. Each operation method names an
 * accountapi method, its parameters and how the answer is parsed; each get method sends one
 * through sendToDelegate, which logs a failure and passes its full description to the delegate's
 * error method. defaultManager gives the shared instance that screens set themselves as delegate
 * on.
 */
#include "blogs/blogmanager.h"

#include "blogs/logging.h"
#include "platform/settings.h"

namespace {

using Delegate = BlogManagerDelegate;

// The request's method name is copied into the failure handler so the log line can name it.
template<class Result>
void sendToDelegate(const Api::Operation<Result> &operation, QObject *manager, const WeakDelegate<Delegate> &delegate,
                    Api::Delivered<Delegate, Result> delivered, void (Delegate::*failed)(const QString &))
{
    Api::send<Delegate, Result>(
        operation, manager, Api::target(delegate), std::move(delivered),
        [failed, method = operation.request().method](Delegate &target, const Api::Error &error) {
            qCInfo(lcBlogs).noquote() << method << "failed:" << error.description;
            (target.*failed)(error.fullDescription);
        });
}

} // namespace

BlogManager &BlogManager::defaultManager()
{
    // Made on the first call and shared for the rest of the process.
    static BlogManager manager;
    return manager;
}

BlogManager::BlogManager(QObject *parent)
    : QObject(parent)
{
}

qint32 BlogManager::signedInUserId()
{
    // Read from settings on every call, not kept.
    return qint32(Settings::standard().integerForKey(QStringLiteral("userID")));
}

Api::Operation<CategoryList> BlogManager::categoriesOperation(qint32 userId)
{
    // An answer without its list fails, as the other modules' category lists do.
    return Api::Operation<CategoryList>(
               QStringLiteral("accountapi.getBlogCategories"),
               {{QStringLiteral("user_id"), QString::number(userId)}, {QStringLiteral("login"), QStringLiteral("1")}},
               Api::WithoutOutput::Success,
               [](const Api::Answer &answer) { return BlogParser::parseCategories(answer.output); })
        .needingList();
}

Api::Operation<BlogParser::BlogPage> BlogManager::blogPageOperation(qint32 userId, const QString &list, qint32 category,
                                                                    qint32 page)
{
    // The page is parsed from the answer's value, where the other operations parse its output.
    return {QStringLiteral("accountapi.getBlogs"),
            {{QStringLiteral("user_id"), QString::number(userId)},
             {QStringLiteral("list"), list},
             {QStringLiteral("category"), QString::number(category)},
             {QStringLiteral("page"), QString::number(page)}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) {
                BlogParser::BlogPage blogs = BlogParser::parsePage(answer.value);
                qCDebug(lcBlogs) << "blog page:" << blogs.blogs.size() << "entries, total" << blogs.total;
                return blogs;
            }};
}

Api::Operation<std::shared_ptr<BlogFeed>> BlogManager::blogOperation(qint32 blogId, qint32 userId)
{
    // Besides parsing, the operation is passed through needingItem with the blog_id field and the
    // id asked for.
    return Api::Operation<std::shared_ptr<BlogFeed>>(QStringLiteral("accountapi.getBlog"),
                                                     {{QStringLiteral("user_id"), QString::number(userId)},
                                                      {QStringLiteral("blogId"), QString::number(blogId)}},
                                                     Api::WithoutOutput::Success,
                                                     [](const Api::Answer &answer) {
                                                         std::shared_ptr<BlogFeed> blog =
                                                             BlogParser::parseDetail(answer.output);
                                                         // Logs the parsed id, 0 when the entry has none.
                                                         qCDebug(lcBlogs) << "blog entry:" << blog->bID.value_or(0);
                                                         return blog;
                                                     })
        .needingItem(QLatin1StringView("blog_id"), blogId);
}

Api::Operation<BlogCommentList> BlogManager::commentsOperation(qint32 blogId, qint32 page)
{
    // Comments are asked for by item id and the manager's ItemType, the same type the entry
    // screen's panel is given.
    return {QStringLiteral("accountapi.getFeedComments"),
            {{QStringLiteral("item_id"), QString::number(blogId)},
             {QStringLiteral("type"), ItemType},
             {QStringLiteral("page"), QString::number(page)}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return BlogParser::parseComments(answer.output); }};
}

void BlogManager::getBlogCategoriesWithUserId(qint32 userId)
{
    sendToDelegate<CategoryList>(categoriesOperation(userId), this, m_blogManagerDelegate,
                                 &Delegate::getBlogCategorySuccessfullyWithCategories, &Delegate::getBlogCategoryError);
}

void BlogManager::getBlogFeedsWithUserId(qint32 userId, const QString &list, qint32 category, qint32 page)
{
    sendToDelegate<BlogParser::BlogPage>(
        blogPageOperation(userId, list, category, page), this, m_blogManagerDelegate,
        [](Delegate &target, const BlogParser::BlogPage &answer) {
            // The page is split into its entries and its total for the delegate's two-argument
            // method.
            target.getBlogFeedsSuccessfullyWithBlogFeeds(answer.blogs, answer.total);
        },
        &Delegate::getBlogFeedsError);
}

void BlogManager::getBlogDetailByID(qint32 blogId, qint32 userId)
{
    // An entry's answer goes to getBlogDetailResult, which the entry screen implements.
    sendToDelegate<std::shared_ptr<BlogFeed>>(blogOperation(blogId, userId), this, m_blogManagerDelegate,
                                              &Delegate::getBlogDetailResult, &Delegate::getBlogDetailError);
}

void BlogManager::getBlogCommentsWithBlogId(qint32 blogId, qint32 page)
{
    // Comment pages take the same path; only the parsing and the delegate methods differ.
    sendToDelegate<BlogCommentList>(commentsOperation(blogId, page), this, m_blogManagerDelegate,
                                    &Delegate::getBlogCommentsSuccessfullyWithBlogComments,
                                    &Delegate::getBlogCommentsError);
}
