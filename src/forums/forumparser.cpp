/*
 * Turns the site's JSON answers about forums into the forum models, reading every field through
 * the JsonRead helpers so that a missing or mistyped value takes the field's default. Forums are
 * read with one level of sub-forums. Thread pages and post pages share readPage, which walks
 * "output"."thread" and reads "size" on its own. A single post and a new thread come from the
 * first element of that same list, and a reply comes from "output" itself. parsePost reads a
 * different set of keys for each PostSource. safeItemType keeps the report type a plain name.
 */
#include "forums/forumparser.h"

#include "core/apiverdict.h"
#include "core/jsonread.h"
#include "forums/logging.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Top-level forums pass withSubForums true and nested ones pass false, so sub-forums of sub-forums
// are dropped. fSubForumArray stays absent unless "sub_forum" is an array: null leaves it absent,
// while [] gives an empty list.
ForumObject parseForum(const QJsonObject &record, bool withSubForums)
{
    ForumObject forum;
    forum.fForumID = JsonRead::id(record, "forum_id"_L1);
    forum.fParentID = JsonRead::id(record, "parent_id"_L1);
    forum.fName = JsonRead::textOr(record, "name"_L1);
    forum.fIsCategory = JsonRead::truth(record, u"is_category"_s);
    forum.fIsClose = JsonRead::truth(record, u"is_closed"_s);
    forum.fThreadID = JsonRead::id(record, "thread_id"_L1);
    forum.fTotalThread = JsonRead::count(record, "total_thread"_L1);
    forum.fTotalPost = JsonRead::count(record, "total_post"_L1);
    forum.fThreadTitle = JsonRead::textOr(record, "thread_title"_L1);
    forum.fPhrase = JsonRead::textOr(record, "phrase"_L1);
    const QJsonValue subForums = record.value("sub_forum"_L1);
    if (withSubForums && subForums.isArray()) {
        ForumList list;
        for (const QJsonObject &sub : JsonRead::objects(subForums))
            list.append(parseForum(sub, false));
        forum.fSubForumArray = std::move(list);
    }
    return forum;
}

ThreadObject parseThread(const QJsonObject &record)
{
    ThreadObject thread;
    // Only the title has its own fallback; a missing or non-text title reads "No title", and the
    // other texts default through textOr.
    thread.tTitle = JsonRead::text(record, "title"_L1).value_or(QStringLiteral("No title"));
    thread.tPhrase = JsonRead::textOr(record, "phrase"_L1);
    // The parse time stamps the phrase. ThreadObject's operator== ignores it, so a reloaded row
    // that has not changed still compares equal.
    thread.tPhraseSaidAt = QDateTime::currentDateTimeUtc();
    thread.tTotalPost = JsonRead::count(record, "total_post"_L1);
    thread.tTotalView = JsonRead::count(record, "total_view"_L1);
    thread.tThreadID = JsonRead::id(record, "thread_id"_L1);
    thread.userImageURL = JsonRead::textOr(record, "user_image_path"_L1);
    return thread;
}

// A page's rows ("output"."thread", each object to `take`) and its "size".
template<class Page, class Take> void readPage(const QJsonValue &output, Page &page, Take take)
{
    const QJsonObject object = output.toObject();
    for (const QJsonObject &record : JsonRead::objects(object.value(ForumParser::ListKey)))
        take(record);
    // The total is read from the object, not counted from the rows, so it can exceed the rows of
    // one page.
    page.total = JsonRead::count(object, "size"_L1);
}

// The first object of "output"."thread", if there is one.
std::optional<QJsonObject> firstThreadElement(const QJsonValue &output)
{
    return JsonRead::firstObject(output.toObject().value("thread"_L1));
}

} // namespace

ForumList ForumParser::parseForums(const QJsonValue &output)
{
    ForumList forums;
    // A notice is only logged. Rows are read from an array "output", so an object that carries a
    // notice yields an empty list.
    if (output.isObject() && output.toObject().contains("notice"_L1))
        qCInfo(lcForums).noquote() << "forum notice:" << JsonRead::textOr(output.toObject(), "notice"_L1);
    for (const QJsonObject &record : JsonRead::objects(output))
        forums.append(parseForum(record, true));
    return forums;
}

ForumParser::ThreadPage ForumParser::parseThreadPage(const QJsonValue &output)
{
    ThreadPage page;
    readPage(output, page, [&page](const QJsonObject &record) { page.threads.append(parseThread(record)); });
    return page;
}

ForumParser::PostPage ForumParser::parsePostPage(const QJsonValue &output)
{
    PostPage page;
    readPage(output, page,
             [&page](const QJsonObject &record) { page.posts.append(parsePost(record, PostSource::ThreadPage)); });
    return page;
}

PostObject ForumParser::parsePost(const QJsonObject &record, PostSource source)
{
    PostObject post;
    post.pText = JsonRead::textOr(record, "text"_L1);
    post.pNameUser = JsonRead::textOr(record, "full_name"_L1);
    post.pQuote = JsonRead::textOr(record, "quote"_L1);
    post.pPhrase = JsonRead::textOr(record, "time_phrase"_L1);
    post.pTotalPost = JsonRead::count(record, "total_post"_L1);
    post.pPostID = JsonRead::id(record, "post_id"_L1);
    post.userImageURL = JsonRead::textOr(record, "user_image_path"_L1);
    const QJsonObject feed = record.value("aFeed"_L1).toObject();
    post.pIsLike = JsonRead::truth(feed, u"feed_is_liked"_s);
    // Key sets by source: ThreadPage leaves pThreadID at 0, only ThreadPage and Single read
    // total_like, and NewThread keeps the default type and an empty share link.
    if (source != PostSource::ThreadPage)
        post.pThreadID = JsonRead::id(record, "thread_id"_L1);
    if (source == PostSource::ThreadPage || source == PostSource::Single)
        post.pTotalLike = JsonRead::count(record, "total_like"_L1);
    if (source != PostSource::NewThread) {
        // The type comes from "aFeed"."type_id". A missing one gives DefaultType, and anything
        // that is not a plain name is replaced by it.
        post.pTypeForReport = safeItemType(JsonRead::text(feed, "type_id"_L1).value_or(PostObject::DefaultType));
        post.pLinkForShareViaEmail = JsonRead::textOr(record, "share_feed_link_url"_L1);
    }
    return post;
}

std::optional<PostObject> ForumParser::parseSinglePost(const QJsonValue &output)
{
    const std::optional<QJsonObject> first = firstThreadElement(output);
    if (!first)
        return std::nullopt;
    return parsePost(*first, PostSource::Single);
}

std::optional<PostObject> ForumParser::parseNewThread(const QJsonValue &output)
{
    const std::optional<QJsonObject> first = firstThreadElement(output);
    if (!first)
        return std::nullopt;
    PostObject post = parsePost(*first, PostSource::NewThread);
    // A post without a thread id is treated as the site refusing the new thread, and the delegate
    // receives no post.
    if (post.pThreadID == 0)
        return std::nullopt;
    return post;
}

std::optional<PostObject> ForumParser::parseReply(const QJsonValue &output)
{
    // The site refuses a reply with a notice ("too soon"), which the composer tells.
    if (!output.isObject() || Api::refusalIn(QJsonObject{{"output"_L1, output}}, {}, Api::Notice::Refuses))
        return std::nullopt;
    // Here "output" is an object with no refusing notice, and its own fields are the post, read
    // with the Reply key set (thread id, type and share link, but no like count).
    return parsePost(output.toObject(), PostSource::Reply);
}

QString ForumParser::safeItemType(const QString &type)
{
    // The regex is static, so it is compiled once. The anchored "+" rejects the empty string too:
    // "forum_post" is kept, while "" or "a/b" become DefaultType.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plainName.match(type).hasMatch() ? type : PostObject::DefaultType;
}
