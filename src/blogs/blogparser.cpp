/*
 * Turns decoded JSON from the blog requests into BlogFeed and Comment entities, each created
 * through the global managed store rather than constructed directly. parsePage and parseDetail
 * both build entries through parseBlogFeed, so the list answer and the one-entry answer share a
 * single record layout. parseCategories hands off to the shared category parser.
 */
#include "blogs/blogparser.h"

#include "core/entitystore.h"
#include "core/global.h"
#include "core/jsonread.h"

using namespace Qt::StringLiterals;

namespace {

EntityStore &store()
{
    // Looked up on every call rather than cached, so parsing always uses whatever context Global
    // holds at that moment.
    return Global::defaultGlobal().globalManagedObjectContext();
}

}

std::shared_ptr<BlogFeed> BlogParser::parseBlogFeed(const QJsonObject &record)
{
    auto blog = store().create<BlogFeed>();
    blog->bID = JsonRead::id(record, "blog_id"_L1);
    blog->bImageUrl = JsonRead::textOr(record, "user_image_path"_L1);
    blog->bTitle = JsonRead::textOr(record, "title"_L1);
    blog->bDate = JsonRead::textOr(record, "time_stamp"_L1);
    blog->bContent = JsonRead::textOr(record, "text"_L1);
    blog->bNumberLikes = JsonRead::count(record, "total_like"_L1);
    blog->bIsLiked = JsonRead::truth(record, u"is_liked"_s);
    blog->bNumberComments = JsonRead::count(record, "total_comment"_L1);
    return blog;
}

std::shared_ptr<BlogFeed> BlogParser::parseDetail(const QJsonValue &output)
{
    return parseBlogFeed(output.toObject());
}

BlogParser::BlogPage BlogParser::parsePage(const QJsonValue &answer)
{
    const QJsonObject object = answer.toObject();
    BlogPage page;
    // The total is read from the whole answer, not from "output", so a page whose "output" is not
    // a list still carries its total.
    page.total = JsonRead::pageTotal(answer);
    const QJsonValue output = object.value("output"_L1);
    const QList<QJsonObject> records = JsonRead::objects(output);
    page.blogs.reserve(records.size());
    for (const QJsonObject &record : records)
        page.blogs.append(parseBlogFeed(record));
    return page;
}

CategoryList BlogParser::parseCategories(const QJsonValue &output)
{
    // A category answer the shared parser cannot read (an empty optional) becomes an empty list,
    // so the caller sees no categories rather than an error.
    return CategoryParser::parseCategories(output).value_or(CategoryList());
}

BlogCommentList BlogParser::parseComments(const QJsonValue &output)
{
    BlogCommentList comments;
    const QList<QJsonObject> records = JsonRead::objects(output);
    comments.reserve(records.size());
    const QString empty = QString();
    for (const QJsonObject &record : records) {
        // A new store entity is created for every object element, even one with none of the four
        // keys.
        auto comment = store().create<Comment>();
        comment->cUserImage = JsonRead::text(record, "user_image"_L1, empty);
        comment->cUserName = JsonRead::text(record, "full_name"_L1, empty);
        comment->cContent = JsonRead::text(record, "text"_L1, empty);
        comment->cDate = JsonRead::text(record, "time_phrase"_L1, empty);
        comments.append(comment);
    }
    return comments;
}
