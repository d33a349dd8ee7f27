/*
 * Builds the forum API requests and sends them, reporting each answer to the delegate held by the
 * shared manager. Each *Operation method pairs an API method name and its parameters with a
 * ForumParser function that reads the answer. The get*, like and add* methods hand that operation
 * to Api::send together with ForumManagerDelegate's success and error callbacks, reached through
 * Api::target(m_forumManagerDelegate). Reads use the operations as built, while adding a thread or
 * a post is sent as a form post.
 */
#include "forums/forummanager.h"

#include "forums/logging.h"

namespace {

// Forum threads and the "my" and "new" listings all go through this one method, told apart by
// their parameters.
const QString GetMyThreads = QStringLiteral("accountapi.getMyThreads");

// Boolean parameters are sent as "1" or "0".
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// A function-local static, created on first use and shared by every caller, so one delegate field
// serves all screens.
ForumManager &ForumManager::defaultManager()
{
    static ForumManager manager;
    return manager;
}

ForumManager::ForumManager(QObject *parent)
    : QObject(parent)
{
}

Api::Operation<ForumList> ForumManager::forumsOperation()
{
    return {QStringLiteral("accountapi.getForums"), {}, Api::WithoutOutput::Success, [](const Api::Answer &answer) {
                return ForumParser::parseForums(answer.output);
            }};
}

// Uses the same parser as the top-level forums; only the method and the forum_id parameter differ.
Api::Operation<ForumList> ForumManager::subForumsOperation(qint32 forumId)
{
    return {QStringLiteral("accountapi.getSubForums"),
            {{QStringLiteral("forum_id"), QString::number(forumId)}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return ForumParser::parseForums(answer.output); }};
}

// Asks for one forum's threads by forum_id and page number.
Api::Operation<ForumParser::ThreadPage> ForumManager::forumThreadsOperation(qint32 forumId, qint32 page)
{
    return {GetMyThreads,
            {{QStringLiteral("forum_id"), QString::number(forumId)}, {QStringLiteral("page"), QString::number(page)}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return ForumParser::parseThreadPage(answer.output); }};
}

// Only "my" and "new" add a thread parameter. Any other type sends the page alone;
// threadsOperation("all", 2), for example, sends just page=2.
Api::Operation<ForumParser::ThreadPage> ForumManager::threadsOperation(const QString &type, qint32 page)
{
    ApiParams params{{QStringLiteral("page"), QString::number(page)}};
    if (type == QLatin1StringView("my"))
        params.insert(QStringLiteral("thread"), QStringLiteral("my-thread"));
    else if (type == QLatin1StringView("new"))
        params.insert(QStringLiteral("thread"), QStringLiteral("new"));
    return {GetMyThreads, params, Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return ForumParser::parseThreadPage(answer.output); }};
}

// Logs how many posts were parsed and the total the answer gave, once for each page fetched.
Api::Operation<ForumParser::PostPage> ForumManager::postsOperation(qint32 threadId, qint32 page)
{
    return {QStringLiteral("accountapi.getThreadById"),
            {{QStringLiteral("thread_id"), QString::number(threadId)}, {QStringLiteral("page"), QString::number(page)}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) {
                ForumParser::PostPage page = ForumParser::parsePostPage(answer.output);
                qCDebug(lcForums) << "thread page:" << page.posts.size() << "posts, total" << page.total;
                return page;
            }};
}

Api::Operation<std::optional<PostObject>> ForumManager::postOperation(qint32 postId)
{
    return {QStringLiteral("accountapi.getThreadByPostId"),
            {{QStringLiteral("post_id"), QString::number(postId)}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return ForumParser::parseSinglePost(answer.output); }};
}

// Liking and unliking differ only in the method name; both send the post id as item_id and
// PostType as type.
Api::Operation<Api::Done> ForumManager::likeOperation(qint32 postId, bool like)
{
    // A refusal (a like the site did not record among them) fails the request.
    return {like ? QStringLiteral("accountapi.like") : QStringLiteral("accountapi.unlike"),
            {{QStringLiteral("item_id"), QString::number(postId)}, {QStringLiteral("type"), PostType}},
            Api::WithoutOutput::Success,
            Api::nothing};
}

// Sent as a form post through sentAs(Api::Form::Post), carrying the title, the text and the
// subscribe flag as "1" or "0".
Api::Operation<std::optional<PostObject>> ForumManager::addThreadOperation(qint32 forumId, const QString &title,
                                                                           const QString &message, bool subscribe)
{
    return Api::Operation<std::optional<PostObject>>(
               QStringLiteral("accountapi.addThread"),
               {{QStringLiteral("forum_id"), QString::number(forumId)},
                {QStringLiteral("title"), title},
                {QStringLiteral("text"), message},
                {QStringLiteral("subcribe"), flag(subscribe)}},
               Api::WithoutOutput::Success,
               [](const Api::Answer &answer) { return ForumParser::parseNewThread(answer.output); })
        .sentAs(Api::Form::Post);
}

// Built like addThreadOperation, but keyed by thread_id, with no title, and read by parseReply.
Api::Operation<std::optional<PostObject>> ForumManager::addPostOperation(qint32 threadId, const QString &message,
                                                                         bool subscribe)
{
    return Api::Operation<std::optional<PostObject>>(
               QStringLiteral("accountapi.addPost"),
               {{QStringLiteral("thread_id"), QString::number(threadId)},
                {QStringLiteral("text"), message},
                {QStringLiteral("subcribe"), flag(subscribe)}},
               Api::WithoutOutput::Success,
               [](const Api::Answer &answer) { return ForumParser::parseReply(answer.output); })
        .sentAs(Api::Form::Post);
}

// On success the parsed list goes straight to the delegate; on failure the error is reported
// through Api::fullDescription.
void ForumManager::getForumCategories()
{
    Api::send<ForumManagerDelegate, ForumList>(forumsOperation(), this, Api::target(m_forumManagerDelegate),
                                               &ForumManagerDelegate::getForumCategorySuccessfullyWithCategories,
                                               Api::fullDescription(&ForumManagerDelegate::getForumError));
}

void ForumManager::getSubForumWithForumID(qint32 forumId)
{
    Api::send<ForumManagerDelegate, ForumList>(subForumsOperation(forumId), this, Api::target(m_forumManagerDelegate),
                                               &ForumManagerDelegate::getSubForumSuccessfullyWithCategories,
                                               Api::fullDescription(&ForumManagerDelegate::getSubForumError));
}

// The lambda splits the page into threads and total, because the delegate takes them as two
// arguments.
void ForumManager::getThreadForumWithForumID(qint32 forumId, qint32 page)
{
    Api::send<ForumManagerDelegate, ForumParser::ThreadPage>(
        forumThreadsOperation(forumId, page), this, Api::target(m_forumManagerDelegate),
        [](ForumManagerDelegate &target, const ForumParser::ThreadPage &answer) {
            target.getThreadForumSuccessfullyWithThreads(answer.threads, answer.total);
        },
        Api::fullDescription(&ForumManagerDelegate::getThreadForumError));
}

void ForumManager::getThreadsWithType(const QString &type, qint32 page)
{
    Api::send<ForumManagerDelegate, ForumParser::ThreadPage>(
        threadsOperation(type, page), this, Api::target(m_forumManagerDelegate),
        [](ForumManagerDelegate &target, const ForumParser::ThreadPage &answer) {
            target.getMyThreadSuccessfully(answer.threads, answer.total);
        },
        Api::fullDescription(&ForumManagerDelegate::getMyThreadError));
}

// Passes a thread's posts for the page, together with the total.
void ForumManager::getThreadsByID(qint32 threadId, qint32 page)
{
    Api::send<ForumManagerDelegate, ForumParser::PostPage>(
        postsOperation(threadId, page), this, Api::target(m_forumManagerDelegate),
        [](ForumManagerDelegate &target, const ForumParser::PostPage &answer) {
            target.getThreadDetailSuccessfullyWithBlogComments(answer.posts, answer.total);
        },
        Api::fullDescription(&ForumManagerDelegate::getThreadDetailError));
}

// A failed request still reaches getSinglePostError; only an answer that parses to no post is
// passed over without a word.
void ForumManager::getTheadsByPostID(qint32 postId)
{
    Api::send<ForumManagerDelegate, std::optional<PostObject>>(
        postOperation(postId), this, Api::target(m_forumManagerDelegate),
        [](ForumManagerDelegate &target, const std::optional<PostObject> &post) {
            // No post in the answer: nothing to show, and nothing is said.
            if (post)
                target.getSinglePostResult(*post);
        },
        Api::fullDescription(&ForumManagerDelegate::getSinglePostError));
}

// Both callbacks capture the post id and the direction, so the delegate learns which post and
// which action the answer belongs to: sendLike(42, false) ends in unlikePostFeedSucessfully(42) or
// unlikePostFeedError(42, ...).
void ForumManager::sendLike(qint32 postId, bool like)
{
    Api::send<ForumManagerDelegate, Api::Done>(
        likeOperation(postId, like), this, Api::target(m_forumManagerDelegate),
        [postId, like](ForumManagerDelegate &target, const Api::Done &) {
            if (like)
                target.likePostThreadSuccessfully(postId);
            else
                target.unlikePostFeedSucessfully(postId);
        },
        [postId, like](ForumManagerDelegate &target, const Api::Error &error) {
            if (like)
                target.likePostThreadError(postId, error.fullDescription);
            else
                target.unlikePostFeedError(postId, error.fullDescription);
        });
}

void ForumManager::likePostThreadWithPostId(qint32 postId)
{
    sendLike(postId, true);
}

void ForumManager::unlikePostThreadWithPostId(qint32 postId)
{
    sendLike(postId, false);
}

// Unlike the reads, a failure here is reported through Api::description, and success passes on the
// optional post as parsed, which is empty when the answer held no post.
void ForumManager::addNewThreadInForumWithID(qint32 forumId, const QString &title, const QString &message,
                                             bool subscribe)
{
    Api::send<ForumManagerDelegate, std::optional<PostObject>>(
        addThreadOperation(forumId, title, message, subscribe), this, Api::target(m_forumManagerDelegate),
        &ForumManagerDelegate::addNewThreadSuccessfullyWithPostObj,
        Api::description(&ForumManagerDelegate::addNewThreadError));
}

// Works like adding a thread, for a reply in an existing thread.
void ForumManager::postCommentInThreadWithThreadID(qint32 threadId, const QString &message, bool subscribe)
{
    Api::send<ForumManagerDelegate, std::optional<PostObject>>(
        addPostOperation(threadId, message, subscribe), this, Api::target(m_forumManagerDelegate),
        &ForumManagerDelegate::postCommentSuccessfullyWithPostObj,
        Api::description(&ForumManagerDelegate::postCommentError));
}
