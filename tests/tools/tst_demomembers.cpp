// The demo site keeps members, not one account: what a member sends is filed under the member whose
// login token sent it, and every answer reads from the asking member's point of view. The table's
// members are the demo account and two members made by the sign-up form; each one's writes are read
// back by each of them, as author and as reader, on the running site and after a restart on its data
// folder.
#include "fixture-site/area_feed.h"
#include "fixture-site/area_forums.h"
#include "fixture-site/area_pages.h"
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"
#include "support/chatserver.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <memory>

using fixture::FixtureSite;

namespace {

using Fields = QList<QPair<QString, QString>>;

// A member of the table: how the site names them and the token they sign in with.
struct Member
{
    // The site's user id for this member, read in signIn; it stays 0 when sign-in gives no id, and
    // every row check compares rows' `user_id` against it.
    int id = 0;
    // Compared as is against the names in rows, so it keeps the site's escaping: the first
    // newcomer's reads "Ann &amp; &lt;b&gt;Bo&lt;/b&gt;", not what was typed.
    QString name; // as the site keeps it
    // Sent as the "token" field of every api.php call and as `loginToken` in page addresses; serve
    // fails when any member ends up without one.
    QString token;
};

// A small uniform 40 by 30 PNG, built in memory so the photo upload needs no file on disk.
QByteArray picture()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    // The buffer writes straight into `bytes`, so after `save` the array holds the whole encoded
    // PNG.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A client of the demo site that sends each request with a member's login token.
struct Client
{
    // Not owned: serve points it at the test's own `m_network`, which outlives every client made
    // from it.
    QNetworkAccessManager *network = nullptr;
    // The site's base address; paths such as "api.php" are joined to it by plain concatenation.
    QString url;

    // Blocks until the reply is done, up to the shared event timeout, then hands back its whole
    // body. If the wait runs out, it returns whatever has arrived, possibly nothing, which
    // `fromJson` turns into an empty object, so later checks fail on missing data rather than
    // hanging.
    QByteArray finish(QNetworkReply *reply) const
    {
        // The spy is attached before the finished check, so a reply that finishes during the wait
        // is still caught.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(testsupport::EventTimeoutMs);
        // `deleteLater` only takes effect once the event loop runs again, so the read below still
        // sees a live reply.
        reply->deleteLater();
        return reply->readAll();
    }
    // Sends `fields` as an url-encoded form to `path` and returns the raw answer body.
    QByteArray post(const QString &path, const Fields &fields) const
    {
        QUrlQuery form;
        for (const auto &[key, value] : fields)
            form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        QNetworkRequest request(QUrl(url + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        return finish(network->post(request, form.query(QUrl::FullyEncoded).toUtf8()));
    }
    // Calls api.php as `member`, with the token put ahead of the other fields, and returns the
    // answer's "output" member. An answer that is not a JSON object gives an undefined value,
    // which list and object below turn into an empty array or object.
    QJsonValue as(const Member &member, const Fields &fields) const
    {
        const QByteArray body = post(QStringLiteral("api.php"), Fields{{"token", member.token}} + fields);
        return QJsonDocument::fromJson(body).object().value(QLatin1StringView("output"));
    }
    QJsonArray list(const Member &member, const Fields &fields) const { return as(member, fields).toArray(); }
    QJsonObject object(const Member &member, const Fields &fields) const { return as(member, fields).toObject(); }
    // The same call as a multipart form with the PNG attached as "image"; unlike `as`, it returns
    // the whole top-level answer object, not just its "output".
    QJsonObject withPicture(const Member &member, const Fields &fields) const
    {
        // Made on the heap because the network manager reads the body while the request is in
        // flight; a stack object would be gone before it was sent.
        auto *body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &[key, value] : Fields{{"token", member.token}} + fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(key));
            // Multipart values go out as raw UTF-8; only the url-encoded `post` percent-encodes
            // them.
            part.setBody(value.toUtf8());
            body->append(part);
        }
        QHttpPart image;
        image.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QStringLiteral("form-data; name=\"image\"; filename=\"pier.png\""));
        image.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
        image.setBody(picture());
        body->append(image);
        QNetworkReply *reply = network->post(QNetworkRequest(QUrl(url + QStringLiteral("api.php"))), body);
        // Tying the body to the reply frees it with the reply, which finish schedules for
        // deletion.
        body->setParent(reply);
        return QJsonDocument::fromJson(finish(reply)).object();
    }
    // A web page of the site as the member's web screen asks for it (the token in its address).
    QString page(const Member &member, const QString &path) const
    {
        // The token is joined after the path with "&loginToken=", whatever the path already holds.
        return QString::fromUtf8(
            finish(network->get(QNetworkRequest(QUrl(url + path + QStringLiteral("&loginToken=") + member.token)))));
    }
    // Submits the mobile sign-up form with the fixed password "kettle42", the same one serve signs
    // the newcomers in with, and returns the page the site answers with; serve looks for "Welcome"
    // in it.
    QString signUp(const QString &name, const QString &email) const
    {
        return QString::fromUtf8(post(QStringLiteral("index.php?do=/mobile/user/register/"),
                                      {{"full_name", name}, {"email", email}, {"password", "kettle42"}}));
    }
    // Logs in through the checkkey form for an id and token, then asks the API with that new token
    // for the member's full name. A failed login leaves an empty token, and the name lookup then
    // fails too, which serve treats as a failed start.
    Member signIn(const QString &email, const QString &password) const
    {
        const QJsonObject answer = QJsonDocument::fromJson(post(QStringLiteral("index.php?do=/accountapi/checkkey/"),
                                                                {{"email", email}, {"password", password}}))
                                       .object();
        Member member;
        // The id arrives as a JSON string; a number there would read as an empty string and so 0.
        member.id = answer.value(QLatin1StringView("user_id")).toString().toInt();
        member.token = answer.value(QLatin1StringView("token")).toString();
        const QJsonObject info =
            object(member, {{"method", "accountapi.getUserInfo"}, {"user_id", QString::number(member.id)}});
        member.name = info.value(QLatin1StringView("full_name")).toString();
        return member;
    }
    // Only the first page of the feed; `extra` fields are appended after the method and page, for
    // instance an owner's `user_id` to narrow it to a wall.
    QJsonArray feed(const Member &reader, const Fields &extra = {}) const
    {
        return list(reader, Fields{{"method", "accountapi.getFeed"}, {"page", "1"}} + extra);
    }
    QJsonArray wall(const Member &reader, int owner) const
    {
        return feed(reader, {{"user_id", QString::number(owner)}});
    }
    // The mail call's output is an object whose "emails" array holds one entry per conversation.
    QJsonArray inbox(const Member &reader) const
    {
        return object(reader, {{"method", "accountapi.getEmail"}, {"page", "1"}})
            .value(QLatin1StringView("emails"))
            .toArray();
    }
    QJsonArray pending(const Member &reader) const
    {
        return list(reader, {{"method", "accountapi.getPendingFriendRequest"}});
    }
    // The notification counters sit beside "output", not inside it, so this reads the raw answer
    // instead of going through `as`. Any level that is missing yields -1, so a missing counter is
    // told apart from a count of 0.
    int badge(const Member &reader, const QString &name) const
    {
        return QJsonDocument::fromJson(post(QStringLiteral("api.php"),
                                            {{"token", reader.token},
                                             {"method", "accountapi.getUserInfo"},
                                             {"user_id", QString::number(reader.id)}}))
            .object()
            .value(QLatin1StringView("quorvia"))
            .toObject()
            .value(QLatin1StringView("notify"))
            .toObject()
            .value(name)
            .toInt(-1);
    }
};

// Goes through QVariant so ids sent as strings or as numbers both work: "42" and 42 give 42, a
// missing key gives 0.
int idOf(const QJsonValue &value, const char *key)
{
    return value.toObject().value(QLatin1StringView(key)).toVariant().toInt();
}

// Only JSON strings give text; a number under `key` reads as empty.
QString textOf(const QJsonValue &value, const char *key)
{
    return value.toObject().value(QLatin1StringView(key)).toString();
}

// Returns the first object in `list` whose `key` reads as `text`, comparing via QVariant so a
// numeric id 7 matches "7". An empty object means no match, and callers read that as missing.
QJsonObject findBy(const QJsonArray &list, const char *key, const QString &text)
{
    for (const QJsonValue &value : list) {
        if (value.toObject().value(QLatin1StringView(key)).toVariant().toString() == text)
            return value.toObject();
    }
    return {};
}

// The site sends flags as booleans, numbers or numeric strings: "1" and 1 are true, "0", a
// non-numeric string and null are false.
bool truth(const QJsonValue &value)
{
    return value.isBool() ? value.toBool() : value.toVariant().toDouble() != 0;
}

// What a row's members are: the demo account and two newcomers, in that order.
struct Table
{
    // Rebuilt by each serve with the current site's address.
    Client client;
    // Filled by serve in a fixed order, and the data rows' writer column indexes into it: 0 the
    // demo account, 1 the first newcomer, 2 the second.
    QList<Member> members;
    // Cleared before each write. Kinds store their own keys here ("likes", "thread", "event",
    // "album", "to") or member ids as strings for per-member counts taken before the write.
    QVariantMap noted; // what a write noted for its checks
};

// A kind of write: `write` sends it as `writer`, `check` reads it back as `reader` and says what is
// wrong (nothing when all is well).
struct Kind
{
    // Used as the first part of each data row's name.
    const char *name;
    std::function<void(Table &, const Member &writer)> write;
    // Called once per member of the table, after the write and any restart; an empty string means
    // this reader saw the write correctly.
    std::function<QString(const Table &, const Member &writer, const Member &reader)> check;
};

// Checks that a feed row names `writer`: the same id, the same name as the site keeps it, and a
// picture path ending in the writer's own file, so member 7's row must end in "member-7.png".
// Returns what is wrong, prefixed with `what`, or an empty string.
QString writtenBy(const QJsonObject &row, const Member &writer, const QString &what)
{
    if (row.isEmpty())
        return QStringLiteral("%1 is missing").arg(what);
    if (idOf(row, "user_id") != writer.id || textOf(row, "user_name") != writer.name ||
        !textOf(row, "user_image").endsWith(QStringLiteral("member-%1.png").arg(writer.id)))
        return QStringLiteral("%1 reads as %2's (%3, %4)")
            .arg(what, textOf(row, "user_name"))
            .arg(idOf(row, "user_id"))
            .arg(textOf(row, "user_image"));
    return {};
}

// The member the writer writes to: the newcomers write to the demo account and to each other.
const Member &partnerOf(const Table &table, const Member &writer)
{
    if (writer.id == table.members.at(0).id)
        return table.members.at(1);
    return writer.id == table.members.at(1).id ? table.members.at(0) : table.members.at(1);
}

// Each kind puts the writer's id into the text it sends, so the three members' writes can be told
// apart in shared lists such as the feed. The order of appends fixes the index each data row
// refers to.
QList<Kind> makeKinds()
{
    QList<Kind> all;
    all.append({"status",
                [](Table &t, const Member &w) {
                    t.client.as(w,
                                {{"method", "accountapi.updateStatus"},
                                 {"status_info", QStringLiteral("Status of member %1").arg(w.id)}});
                },
                [](const Table &t, const Member &w, const Member &r) {
                    const QString text = QStringLiteral("Status of member %1").arg(w.id);
                    const QJsonObject inFeed = findBy(t.client.feed(r), "feed_status", text);
                    if (QString wrong = writtenBy(inFeed, w, QStringLiteral("the status in the feed"));
                        !wrong.isEmpty())
                        return wrong;
                    // Only the writer, reading their own status, may delete it; any other reader
                    // must see it as not deletable.
                    if (truth(inFeed.value(QLatin1StringView("can_delete"))) != (w.id == r.id))
                        return QStringLiteral("the status may%1 be deleted").arg(w.id == r.id ? " not" : "");
                    // The status must also show when the feed is narrowed to the writer's own
                    // wall.
                    const QJsonArray wall = t.client.wall(r, w.id);
                    return findBy(wall, "feed_status", text).isEmpty() ? QStringLiteral("the writer's wall lacks it")
                                                                       : QString();
                }});
    all.append({"photo",
                [](Table &t, const Member &w) {
                    t.client.withPicture(w,
                                         {{"method", "accountapi.addPhoto"},
                                          {"status_info", QStringLiteral("Pier of member %1").arg(w.id)}});
                },
                [](const Table &t, const Member &w, const Member &r) {
                    const QJsonObject inFeed =
                        findBy(t.client.feed(r), "feed_status", QStringLiteral("Pier of member %1").arg(w.id));
                    if (QString wrong = writtenBy(inFeed, w, QStringLiteral("the photo in the feed")); !wrong.isEmpty())
                        return wrong;
                    // The writer's photo list and the partner's are both read, so a photo filed
                    // under the wrong member shows up in one of them.
                    const QJsonArray photos = t.client.list(
                        r, {{"method", "accountapi.getPhotos"}, {"user_id", QString::number(w.id)}, {"page", "1"}});
                    const QJsonArray others = t.client.list(r,
                                                            {{"method", "accountapi.getPhotos"},
                                                             {"user_id", QString::number(partnerOf(t, w).id)},
                                                             {"page", "1"}});
                    // A list counts as holding the fresh upload only when its first photo has an
                    // id above 5000000; the check passes when the writer's list does and the
                    // partner's does not.
                    const auto posted = [](const QJsonArray &list) {
                        return !list.isEmpty() && idOf(list.first(), "photo_id") > 5000000;
                    };
                    return posted(photos) && !posted(others)
                        ? QString()
                        : QStringLiteral("the photo is not the writer's alone among the members' photos");
                }});
    all.append({"comment",
                [](Table &t, const Member &w) {
                    // All three writers comment on the same fixture wall post, so its comment list
                    // mixes several members' comments.
                    t.client.as(w,
                                {{"method", "accountapi.comment"},
                                 {"type", "feed_comment"},
                                 {"item_id", QString::number(fixture::feed::wallPostId())},
                                 {"comment", QStringLiteral("Comment of member %1").arg(w.id)}});
                },
                [](const Table &t, const Member &w, const Member &r) {
                    const QJsonArray comments =
                        t.client.list(r,
                                      {{"method", "accountapi.getFeedComments"},
                                       {"type", "feed_comment"},
                                       {"item_id", QString::number(fixture::feed::wallPostId())},
                                       {"page", "1"}});
                    const QJsonObject mine = findBy(comments, "text", QStringLiteral("Comment of member %1").arg(w.id));
                    // A missing comment reads as id 0 with an empty name and image, so it fails
                    // here as well; comments carry `full_name`, not the `user_name` feed rows use.
                    if (idOf(mine, "user_id") != w.id || textOf(mine, "full_name") != w.name ||
                        !textOf(mine, "user_image").endsWith(QStringLiteral("member-%1.png").arg(w.id)))
                        return QStringLiteral("the comment reads as %1's").arg(textOf(mine, "full_name"));
                    return QString();
                }});
    all.append({"share",
                [](Table &t, const Member &w) {
                    // Shares the fixture blog entry 501 as a status with the writer's own text.
                    t.client.as(w,
                                {{"method", "accountapi.postShare"},
                                 {"post_type", "1"},
                                 {"parent_module_id", "blog"},
                                 {"parent_feed_id", "501"},
                                 {"post_content", QStringLiteral("Shared by member %1").arg(w.id)}});
                },
                [](const Table &t, const Member &w, const Member &r) {
                    const QJsonObject share =
                        findBy(t.client.wall(r, w.id), "feed_status", QStringLiteral("Shared by member %1").arg(w.id));
                    if (QString wrong = writtenBy(share, w, QStringLiteral("the share on the writer's wall"));
                        !wrong.isEmpty())
                        return wrong;
                    // The headline is decoded to plain text and its spaces folded, and the kept
                    // name is decoded the same way, so an escaped name like the first newcomer's
                    // still matches.
                    const QString headline = fixture::plainText(textOf(share, "title_phrase")).simplified();
                    return headline.startsWith(fixture::plainText(w.name) + QStringLiteral(" shared"))
                        ? QString()
                        : QStringLiteral("the share says \"%1\"").arg(headline);
                }});
    all.append({"like",
                [](Table &t, const Member &w) {
                    const Fields item{{"method", "accountapi.getItem"},
                                      {"type_id", "feed_comment"},
                                      {"item_id", QString::number(fixture::feed::wallPostId())}};
                    // The like count before liking, as the writer sees it; every reader must
                    // afterwards see exactly one more.
                    t.noted.insert(QStringLiteral("likes"), idOf(t.client.object(w, item), "feed_total_like"));
                    t.client.as(w,
                                {{"method", "accountapi.like"},
                                 {"type", "feed_comment"},
                                 {"item_id", QString::number(fixture::feed::wallPostId())}});
                },
                [](const Table &t, const Member &w, const Member &r) {
                    const QJsonObject item =
                        t.client.object(r,
                                        {{"method", "accountapi.getItem"},
                                         {"type_id", "feed_comment"},
                                         {"item_id", QString::number(fixture::feed::wallPostId())}});
                    const bool liked = truth(item.value(QLatin1StringView("feed_is_liked")));
                    const int likes = idOf(item, "feed_total_like");
                    // The item reads as liked only for the writer, while the total is shared: with
                    // 4 noted, every reader must see 5, and only the writer also sees
                    // `feed_is_liked`.
                    return liked == (w.id == r.id) && likes == t.noted.value(QStringLiteral("likes")).toInt() + 1
                        ? QString()
                        : QStringLiteral("the item reads liked %1 with %2 likes").arg(liked).arg(likes);
                }});
    all.append({"forum thread",
                [](Table &t, const Member &w) {
                    const QJsonObject made =
                        t.client.object(w,
                                        {{"method", "accountapi.addThread"},
                                         {"forum_id", QString::number(fixture::forums::SubForumWithThreads)},
                                         {"title", QStringLiteral("Question of member %1").arg(w.id)},
                                         {"text", "Which ones do you use?"}});
                    // The new thread's id is the `thread_id` of the first entry in the answer's
                    // "thread" array.
                    t.noted.insert(QStringLiteral("thread"),
                                   idOf(made.value(QLatin1StringView("thread")).toArray().first(), "thread_id"));
                },
                [](const Table &t, const Member &w, const Member &r) {
                    // The id was stored as a number; `toString` turns it back into the form the
                    // API takes, 7 into "7".
                    const QString thread = t.noted.value(QStringLiteral("thread")).toString();
                    const QJsonArray posts =
                        t.client.object(r, {{"method", "accountapi.getThreadById"}, {"thread_id", thread}})
                            .value(QLatin1StringView("thread"))
                            .toArray();
                    // A thread's first post must be the writer's; an empty thread reports
                    // "nobody".
                    if (posts.isEmpty() || textOf(posts.first(), "full_name") != w.name)
                        return QStringLiteral("the thread opens with %1's post")
                            .arg(posts.isEmpty() ? QStringLiteral("nobody") : textOf(posts.first(), "full_name"));
                    const QJsonArray mine =
                        t.client.object(r, {{"method", "accountapi.getMyThreads"}, {"thread", "my-thread"}})
                            .value(QLatin1StringView("thread"))
                            .toArray();
                    // The reader's own threads must hold it exactly when the reader is the writer:
                    // holding it for anyone else, or lacking it for the writer, is reported.
                    return findBy(mine, "thread_id", thread).isEmpty() == (w.id == r.id)
                        ? QStringLiteral("the reader's own threads %1 it").arg(w.id == r.id ? "lack" : "hold")
                        : QString();
                }});
    // Every writer replies in the same fixture thread, so the reply is picked out by its text.
    all.append({"forum reply",
                [](Table &t, const Member &w) {
                    t.client.as(w,
                                {{"method", "accountapi.addPost"},
                                 {"thread_id", QString::number(fixture::forums::ShortThread)},
                                 {"text", QStringLiteral("Reply of member %1").arg(w.id)}});
                },
                [](const Table &t, const Member &w, const Member &r) {
                    const QJsonArray posts = t.client
                                                 .object(r,
                                                         {{"method", "accountapi.getThreadById"},
                                                          {"thread_id", QString::number(fixture::forums::ShortThread)}})
                                                 .value(QLatin1StringView("thread"))
                                                 .toArray();
                    const QJsonObject reply = findBy(posts, "text", QStringLiteral("Reply of member %1").arg(w.id));
                    // Forum posts carry the picture under `user_image_path`, not the feed's
                    // `user_image`.
                    return textOf(reply, "full_name") == w.name &&
                            textOf(reply, "user_image_path").endsWith(QStringLiteral("member-%1.png").arg(w.id))
                        ? QString()
                        : QStringLiteral("the reply reads as %1's").arg(textOf(reply, "full_name"));
                }});
    all.append({"listing",
                [](Table &t, const Member &w) {
                    // A full listing with fixed price, place and category; only the title names
                    // the writer.
                    t.client.as(w,
                                {{"method", "accountapi.addListing"},
                                 {"title", QStringLiteral("Rowing machine of member %1").arg(w.id)},
                                 {"price", "120"},
                                 {"currency_id", "EUR"},
                                 {"country_iso", "PT"},
                                 {"city", "Porto"},
                                 {"category_id", "1"},
                                 {"mini_description", "Folds away."},
                                 {"description", "Used twice."}});
                },
                [](const Table &t, const Member &w, const Member &r) {
                    const QString title = QStringLiteral("Rowing machine of member %1").arg(w.id);
                    const QJsonObject listed =
                        findBy(t.client.list(r, {{"method", "accountapi.getListings"}, {"page", "1"}}), "title", title);
                    if (textOf(listed, "full_name") != w.name)
                        return QStringLiteral("the listing reads as %1's").arg(textOf(listed, "full_name"));
                    const QJsonArray mine =
                        t.client.list(r, {{"method", "accountapi.getListings"}, {"list", "my"}, {"page", "1"}});
                    // The "my" list must show the listing only to its writer.
                    return findBy(mine, "title", title).isEmpty() == (w.id == r.id)
                        ? QStringLiteral("the reader's own listings %1 it").arg(w.id == r.id ? "lack" : "hold")
                        : QString();
                }});
    all.append(
        {"event",
         [](Table &t, const Member &w) {
             // The event id from the create answer is kept for the check; the times follow the
             // site's slash-separated form.
             t.noted.insert(QStringLiteral("event"),
                            idOf(t.client.object(w,
                                                 {{"method", "accountapi.postEvent"},
                                                  {"title", QStringLiteral("Picnic of member %1").arg(w.id)},
                                                  {"content", "Bring a blanket."},
                                                  {"start_time", "06/20/2027/12/0"},
                                                  {"end_time", "06/20/2027/16/0"},
                                                  {"location", "Old Park"}}),
                                 "event_id"));
         },
         [](const Table &t, const Member &w, const Member &r) {
             const QString id = t.noted.value(QStringLiteral("event")).toString();
             const QJsonObject event = t.client.object(r, {{"method", "accountapi.getEventV2"}, {"event_id", id}});
             if (idOf(event, "user_id") != w.id || textOf(event, "full_name") != w.name)
                 return QStringLiteral("the event reads as %1's").arg(textOf(event, "full_name"));
             // The creator reads as having answered 1 on their own event; everyone else reads 0,
             // no answer.
             if (idOf(event, "rsvp_id") != (w.id == r.id ? 1 : 0))
                 return QStringLiteral("the reader's answer reads %1").arg(idOf(event, "rsvp_id"));
             const QJsonArray going = t.client.object(r, {{"method", "accountapi.getEventMemberV2"}, {"event_id", id}})
                                          .value(QLatin1StringView("attending"))
                                          .toObject()
                                          .value(QLatin1StringView("value"))
                                          .toArray();
             // Exactly one member goes, the writer; any other count or name is reported with the
             // count.
             if (going.size() != 1 || textOf(going.first(), "full_name") != w.name)
                 return QStringLiteral("%1 members go").arg(going.size());
             const QJsonArray mine =
                 t.client.list(r, {{"method", "accountapi.getEventsV2"}, {"view", "my"}, {"page", "1"}});
             return findBy(mine, "event_id", id).isEmpty() == (w.id == r.id)
                 ? QStringLiteral("the reader's own events %1 it").arg(w.id == r.id ? "lack" : "hold")
                 : QString();
         }});
    all.append(
        {"RSVP",
         [](Table &t, const Member &w) {
             // Before the answer, each member's present answer on fixture event 306 is noted under
             // their id, so the check can tell a changed answer from one that was already there.
             for (const Member &m : std::as_const(t.members))
                 t.noted.insert(
                     QString::number(m.id),
                     idOf(t.client.object(m, {{"method", "accountapi.getEventV2"}, {"event_id", "306"}}), "rsvp_id"));
             // The writer answers 3, which the check then expects under "not_attending".
             t.client.as(w, {{"method", "accountapi.updateRSVP"}, {"event_id", "306"}, {"rsvp_id", "3"}});
         },
         [](const Table &t, const Member &w, const Member &r) {
             const int answer =
                 idOf(t.client.object(r, {{"method", "accountapi.getEventV2"}, {"event_id", "306"}}), "rsvp_id");
             // The writer must read 3; every other member must still read what they read before
             // the write.
             if (answer != (w.id == r.id ? 3 : t.noted.value(QString::number(r.id)).toInt()))
                 return QStringLiteral("the reader's answer reads %1").arg(answer);
             const QJsonArray declined =
                 t.client.object(r, {{"method", "accountapi.getEventMemberV2"}, {"event_id", "306"}})
                     .value(QLatin1StringView("not_attending"))
                     .toObject()
                     .value(QLatin1StringView("value"))
                     .toArray();
             return findBy(declined, "full_name", w.name).isEmpty()
                 ? QStringLiteral("the writer is not among those not going")
                 : QString();
         }});
    all.append(
        {"album",
         [](Table &t, const Member &w) {
             // The new album's id is kept for the check.
             t.noted.insert(QStringLiteral("album"),
                            idOf(t.client.object(w,
                                                 {{"method", "accountapi.addAlbum"},
                                                  {"title", QStringLiteral("Album of member %1").arg(w.id)}}),
                                 "album_id"));
         },
         [](const Table &t, const Member &w, const Member &r) {
             const QString album = t.noted.value(QStringLiteral("album")).toString();
             const QJsonArray theirs = t.client.list(
                 r, {{"method", "accountapi.getPhotoAlbums"}, {"user_id", QString::number(w.id)}, {"limit", "50"}});
             if (textOf(findBy(theirs, "album_id", album), "name") != QStringLiteral("Album of member %1").arg(w.id))
                 return QStringLiteral("the writer's albums lack it");
             const QJsonArray others = t.client.list(r,
                                                     {{"method", "accountapi.getPhotoAlbums"},
                                                      {"user_id", QString::number(partnerOf(t, w).id)},
                                                      {"limit", "50"}});
             // Without a `user_id` this lists the asking member's own albums, the picker; it must
             // hold the album only for its writer.
             const QJsonArray picker = t.client.list(r, {{"method", "accountapi.getPhotoAlbum"}});
             if (!findBy(others, "album_id", album).isEmpty())
                 return QStringLiteral("another member's albums hold it");
             return findBy(picker, "album_id", album).isEmpty() == (w.id == r.id)
                 ? QStringLiteral("the reader's album picker %1 it").arg(w.id == r.id ? "lacks" : "holds")
                 : QString();
         }});
    // Each writer mails their partner, so for the first newcomer and the demo account the letter
    // lands in a conversation that already holds the demo's welcome letter.
    all.append({"mail",
                [](Table &t, const Member &w) {
                    t.client.as(w,
                                {{"method", "accountapi.sendEmail"},
                                 {"to", QString::number(partnerOf(t, w).id)},
                                 {"message", QStringLiteral("Letter of member %1").arg(w.id)}});
                },
                [](const Table &t, const Member &w, const Member &r) {
                    const Member &to = partnerOf(t, w);
                    const QJsonObject thread =
                        findBy(t.client.inbox(r), "text", QStringLiteral("Letter of member %1").arg(w.id));
                    // A member who is neither sender nor addressee must not find the letter at
                    // all.
                    if (r.id != w.id && r.id != to.id)
                        return thread.isEmpty() ? QString() : QStringLiteral("a third member reads the letter");
                    // A conversation is filed under the other party: the writer finds it under the
                    // addressee's id, the addressee under the writer's.
                    if (idOf(thread, "user_id") != (r.id == w.id ? to.id : w.id))
                        return QStringLiteral("the letter is in a thread with %1").arg(idOf(thread, "user_id"));
                    // The site marks read state with the string "0" or "1"; the letter must be
                    // unread only for its addressee.
                    const bool unread = textOf(thread, "isRead") == QLatin1StringView("0");
                    if (r.id == to.id && !unread)
                        return QStringLiteral("the letter reads as read by its addressee");
                    return r.id == w.id && unread ? QStringLiteral("the writer's own letter reads unread") : QString();
                }});
    all.append({"friend request",
                [](Table &t, const Member &w) {
                    // The demo account asks a stranger; the first newcomer the second; the second
                    // newcomer the demo account.
                    const int to = w.id == t.members.at(0).id ? 3
                        : w.id == t.members.at(1).id          ? t.members.at(2).id
                                                              : t.members.at(0).id;
                    // The addressee and every member's pending count are noted before sending, so
                    // the check can tell new requests from ones already waiting, such as the
                    // demo's request to each newcomer.
                    t.noted.insert(QStringLiteral("to"), to);
                    for (const Member &m : std::as_const(t.members))
                        t.noted.insert(QString::number(m.id), t.client.pending(m).size());
                    t.client.as(w, {{"method", "accountapi.addFriendRequest"}, {"user_id", QString::number(to)}});
                },
                [](const Table &t, const Member &w, const Member &r) {
                    const int to = t.noted.value(QStringLiteral("to")).toInt();
                    const QJsonArray pending = t.client.pending(r);
                    // The addressee must find the writer among the requests waiting for them.
                    if (r.id == to)
                        return findBy(pending, "user_id", QString::number(w.id)).isEmpty()
                            ? QStringLiteral("the request does not wait for its addressee")
                            : QString();
                    // Everyone else's waiting requests must not change in number.
                    if (pending.size() != t.noted.value(QString::number(r.id)).toInt())
                        return QStringLiteral("a request waits for someone else");
                    if (r.id != w.id)
                        return QString();
                    const QJsonObject info =
                        t.client.object(r, {{"method", "accountapi.getUserInfo"}, {"user_id", QString::number(to)}});
                    // From the writer's side, the addressee's profile must show a request already
                    // sent.
                    return truth(info.value(QLatin1StringView("is_friend_request")))
                        ? QString()
                        : QStringLiteral("the writer does not see the request asked");
                }});
    return all;
}

// Built once on first use, so the data function and the test see the same list in the same order.
const QList<Kind> &kinds()
{
    static const QList<Kind> all = makeKinds();
    return all;
}

}

class TestDemoMembers : public QObject
{
    Q_OBJECT

private slots:
    void aNewcomerStartsWithTheirOwn_data();
    void aNewcomerStartsWithTheirOwn();
    void everyWriteIsItsWriters_data();
    void everyWriteIsItsWriters();
    void aPagePostIsThePagesOnlyWhenItNamesThePage_data();
    void aPagePostIsThePagesOnlyWhenItNamesThePage();
    void theDemoReadsAsMembersWroteIt_data();
    void theDemoReadsAsMembersWroteIt();
    void aFriendsAnswersDoNotRepeat();

private:
    // A demo site on `folder`, what it kept there played back, and the table's members signed in
    // (signed up first when `join`).
    bool serve(const QString &folder, bool join);
    // Recreated by serve; reset at the end of each test so the site stops while its temporary
    // folder still exists.
    std::unique_ptr<FixtureSite> m_site;
    // Shared by every client this test makes.
    QNetworkAccessManager m_network;
    Table m_table;
};

bool TestDemoMembers::serve(const QString &folder, bool join)
{
    // The old site is destroyed first, so it is no longer serving or writing when a new one is
    // started on the same folder.
    m_site.reset();
    m_site = std::make_unique<FixtureSite>();
    // Every start begins from the same demo data; anything written since then must come back from
    // the kept posts file.
    m_site->installDemoData();
    // Keeps the listed kinds of posts in "posts.jsonl" in `folder`; a restart on the same folder
    // plays them back, newcomer sign-ups included.
    if (!m_site->keepPosts(QDir(folder).filePath(QStringLiteral("posts.jsonl")), fixture::demoPostMethods()) ||
        !m_site->listen())
        return false;
    // The client is remade with the new site's address.
    m_table.client = Client{&m_network, m_site->url()};
    // Sign-up runs only on the first start; on a restart the newcomers must come back from what
    // was kept, and signing in below fails if they do not.
    if (join) {
        // A name as typed, with what the site keeps escaped.
        if (!m_table.client.signUp(QStringLiteral("Ann & <b>Bo</b>"), QStringLiteral("ann@example.org"))
                 .contains(QLatin1StringView("Welcome")) ||
            !m_table.client.signUp(QStringLiteral("Cyril O'Hara"), QStringLiteral("cyril@example.org"))
                 .contains(QLatin1StringView("Welcome")))
            return false;
    }
    // This order fixes the member indices the tests use: demo account, first newcomer, second
    // newcomer.
    m_table.members = {m_table.client.signIn(fixture::demoAccount().email, fixture::demoPassword()),
                       m_table.client.signIn(QStringLiteral("ann@example.org"), QStringLiteral("kettle42")),
                       m_table.client.signIn(QStringLiteral("cyril@example.org"), QStringLiteral("kettle42"))};
    // Any member with no token or no name means sign-in failed, and the start counts as failed.
    for (const Member &member : std::as_const(m_table.members)) {
        if (member.token.isEmpty() || member.name.isEmpty())
            return false;
    }
    return true;
}

void TestDemoMembers::aNewcomerStartsWithTheirOwn_data()
{
    // Whether the checks run on the site that saw the sign-ups or on a fresh one that only played
    // them back.
    QTest::addColumn<bool>("restart");
    QTest::addRow("on the running site") << false;
    QTest::addRow("after a restart") << true;
}

// A newcomer's profile, wall, friends, requests, inbox, likes and settings are theirs: an empty wall,
// no friends but the demo account's request, its letter alone in the inbox, nothing liked, and the
// demo's public feed to read.
void TestDemoMembers::aNewcomerStartsWithTheirOwn()
{
    QFETCH(bool, restart);
    QTemporaryDir folder;
    QVERIFY(serve(folder.path(), true));
    if (restart)
        QVERIFY(serve(folder.path(), false));
    const Client &client = m_table.client;
    const Member &demo = m_table.members.at(0);
    const Member &ann = m_table.members.at(1);
    // Newcomers get ids above 100.
    QVERIFY(ann.id > 100);
    // The name comes back escaped once, as the site keeps members' words, not as typed.
    QCOMPARE(ann.name, QStringLiteral("Ann &amp; &lt;b&gt;Bo&lt;/b&gt;"));
    const QJsonObject own =
        client.object(ann, {{"method", "accountapi.getUserInfo"}, {"user_id", QString::number(ann.id)}});
    QCOMPARE(textOf(own, "email"), QStringLiteral("ann@example.org"));
    QCOMPARE(textOf(own, "user_name"), QStringLiteral("ann"));
    // A fresh profile: no sidebar items, no location and no cover photo.
    QCOMPARE(own.value(QLatin1StringView("sidebar_item")).toArray().size(), 0);
    QCOMPARE(textOf(own.value(QLatin1StringView("info")), "Location"), QString());
    QVERIFY(own.value(QLatin1StringView("cover_photo_exists")).isNull());

    QCOMPARE(client.wall(ann, ann.id).size(), 0);
    QCOMPARE(client.list(ann, {{"method", "accountapi.getFriends"}, {"user_id", QString::number(ann.id)}}).size(), 0);
    // The only waiting request is the demo account's, and from the newcomer's side the demo's
    // profile shows it.
    const QJsonArray asking = client.pending(ann);
    QCOMPARE(asking.size(), 1);
    QCOMPARE(idOf(asking.first(), "user_id"), demo.id);
    QVERIFY(truth(client.object(ann, {{"method", "accountapi.getUserInfo"}, {"user_id", QString::number(demo.id)}})
                      .value(QLatin1StringView("is_friend_request"))));
    // The welcome letter is the inbox's only conversation, filed under the demo account and
    // unread, and the mail and friend badges count one each.
    const QJsonArray inbox = client.inbox(ann);
    QCOMPARE(inbox.size(), 1);
    QCOMPARE(idOf(inbox.first(), "user_id"), demo.id);
    QCOMPARE(textOf(inbox.first(), "isRead"), QStringLiteral("0"));
    QCOMPARE(client.badge(ann, QStringLiteral("mail")), 1);
    QCOMPARE(client.badge(ann, QStringLiteral("friend")), 1);
    QCOMPARE(client.badge(ann, QStringLiteral("notification")), 0);

    // The demo's public content, none of it liked by the newcomer, none of it theirs to delete.
    const QJsonArray feed = client.feed(ann);
    // The first feed page reads as full: ten items of the demo's public content.
    QCOMPARE(feed.size(), 10);
    bool demoLikedOne = false;
    // The demo account has liked at least one item, so the loop below shows likes are kept per
    // member and not simply absent.
    for (const QJsonValue &item : client.feed(demo))
        demoLikedOne = demoLikedOne || truth(item[QLatin1StringView("feed_is_liked")]);
    QVERIFY(demoLikedOne);
    for (const QJsonValue &item : feed) {
        QVERIFY2(!truth(item[QLatin1StringView("feed_is_liked")]), qPrintable(textOf(item, "feed_status")));
        QVERIFY2(!truth(item[QLatin1StringView("can_delete")]), qPrintable(textOf(item, "feed_status")));
    }

    // The settings and profile pages show the newcomer, the name as typed.
    const QString settings = client.page(ann, QStringLiteral("mobile/user/setting/"));
    QVERIFY2(settings.contains(QLatin1StringView("ann@example.org")), qPrintable(settings));
    QVERIFY(settings.contains(QLatin1StringView("Ann &amp; &lt;b&gt;Bo&lt;/b&gt;")));
    QVERIFY(!settings.contains(fixture::demoAccount().email));
    const QString profile = client.page(ann, QStringLiteral("mobile/user/profile/"));
    QVERIFY(profile.contains(QLatin1StringView("ann@example.org")));
    QVERIFY(!profile.contains(fixture::demoAccount().fullName));
    // The demo account's own pages stay hers.
    QVERIFY(client.page(demo, QStringLiteral("mobile/user/setting/")).contains(fixture::demoAccount().email));
    // The welcome is the demo account's letter: her thread with the newcomer, read on her side.
    const QJsonObject sent = findBy(client.inbox(demo), "user_id", QString::number(ann.id));
    QCOMPARE(textOf(sent, "text"), textOf(inbox.first(), "text"));
    QCOMPARE(textOf(sent, "isRead"), QStringLiteral("1"));
    // Without this the site would live on in `m_site` after the temporary folder is removed at the
    // end of the function.
    m_site.reset();
}

void TestDemoMembers::everyWriteIsItsWriters_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("restart");
    const char *const writers[] = {"the demo account", "a newcomer", "a second newcomer"};
    // One row per kind, writer and restart choice: 13 kinds times 3 writers times 2 gives 78 rows,
    // and `w` indexes the members in serve's order.
    for (qsizetype k = 0; k < kinds().size(); ++k) {
        for (int w = 0; w < 3; ++w) {
            for (const bool restart : {false, true})
                QTest::addRow("%s by %s%s", kinds().at(k).name, writers[w], restart ? ", after a restart" : "")
                    << int(k) << w << restart;
        }
    }
}

// Each member's write, read back by each member of the table.
void TestDemoMembers::everyWriteIsItsWriters()
{
    QFETCH(int, kind);
    QFETCH(int, writer);
    QFETCH(bool, restart);
    QTemporaryDir folder;
    // Each row starts a fresh site on its own folder, so no row sees another row's writes.
    QVERIFY(serve(folder.path(), true));
    const Kind &tried = kinds().at(kind);
    // Clears what an earlier row noted before the write notes its own.
    m_table.noted.clear();
    // The write comes before any restart, so a restarted site must have played it back for the
    // checks to pass.
    tried.write(m_table, m_table.members.at(writer));
    if (restart)
        QVERIFY(serve(folder.path(), false));
    const Member &author = m_table.members.at(writer);
    // Every member, the writer included, reads the write back; the first wrong answer fails the
    // row with the reader's id.
    for (const Member &reader : std::as_const(m_table.members)) {
        const QString wrong = tried.check(m_table, author, reader);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("read by member %1: %2").arg(reader.id).arg(wrong)));
    }
    m_site.reset();
}

void TestDemoMembers::aPagePostIsThePagesOnlyWhenItNamesThePage_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("asPage"); // "owner_user_id" names the page, else the writer
    QTest::addColumn<bool>("isPages");
    // The page the demo account runs; rows with writer 0 are the demo account.
    const int own = fixture::pages::OwnPageId;
    QTest::addRow("the page's runner as the page") << 0 << own << true << true;
    // Page 3, where the demo account is only a member, so the post is named as hers.
    QTest::addRow("a member on a page run by another") << 0 << 3 << false << false;
    QTest::addRow("a newcomer on the page") << 1 << own << false << false;
    // Its id is the demo account's id as well: read as a member's, the post would be hers.
    QTest::addRow("a newcomer naming the page") << 1 << own << true << false;
}

// A post on a page is the page's own where its runner names the page as the writer; anyone else's is
// theirs, and a page's id is never taken for a member's.
void TestDemoMembers::aPagePostIsThePagesOnlyWhenItNamesThePage()
{
    QFETCH(int, writer);
    QFETCH(int, page);
    QFETCH(bool, asPage);
    QFETCH(bool, isPages);
    QTemporaryDir folder;
    QVERIFY(serve(folder.path(), true));
    const Member &author = m_table.members.at(writer);
    // The post goes in the shape a page's own screen sends, with the page as callback item and
    // parent; only `owner_user_id` differs between rows.
    const QJsonObject val{{QStringLiteral("callback_item_id"), QString::number(page)},
                          {QStringLiteral("callback_module"), QStringLiteral("pages")},
                          {QStringLiteral("parent_user_id"), QString::number(page)},
                          {QStringLiteral("user_status"), QStringLiteral("Fresh scones at ten")},
                          {QStringLiteral("status_info"), QStringLiteral("Fresh scones at ten")},
                          {QStringLiteral("owner_user_id"), QString::number(asPage ? page : author.id)}};
    // The whole object travels as a JSON string in "val", flagged as a callback.
    m_table.client.as(author,
                      {{"method", "accountapi.updateStatus"},
                       {"val", QString::fromUtf8(QJsonDocument(val).toJson())},
                       {"is_callback", "1"}});
    // Read by the second newcomer, who writes in no row, so their feed shows what a third party
    // sees.
    const QJsonObject posted =
        findBy(m_table.client.feed(m_table.members.at(2)), "feed_status", QStringLiteral("Fresh scones at ten"));
    QVERIFY(!posted.isEmpty());
    const QString headline = fixture::plainText(textOf(posted, "title_phrase")).simplified();
    const QString pageName = fixture::plainText(fixture::pages::pageTitle(page));
    // A page's own post shows the page's title as its headline and name, user id 0 and the page's
    // picture, "page-<id>.png".
    if (isPages) {
        QCOMPARE(headline, pageName);
        QCOMPARE(textOf(posted, "user_name"), fixture::pages::pageTitle(page));
        QCOMPARE(idOf(posted, "user_id"), 0);
        QVERIFY(textOf(posted, "user_image").endsWith(QStringLiteral("page-%1.png").arg(page)));
        // Its runner may take it down, nobody else.
        const QJsonObject seen =
            findBy(m_table.client.feed(author), "feed_status", QStringLiteral("Fresh scones at ten"));
        // The runner's feed offers to delete it; the third party's does not.
        QVERIFY(truth(seen.value(QLatin1StringView("can_delete"))));
        QVERIFY(!truth(posted.value(QLatin1StringView("can_delete"))));
    } else {
        // Otherwise it must read as the writer's own, headed "<name> wrote on <page>."
        QVERIFY(writtenBy(posted, author, QStringLiteral("the page post")).isEmpty());
        QCOMPARE(headline, QStringLiteral("%1 wrote on %2.").arg(fixture::plainText(author.name), pageName));
    }
    m_site.reset();
}

void TestDemoMembers::theDemoReadsAsMembersWroteIt_data()
{
    QTest::addColumn<QString>("point");
    // Each row's text is also the key the test matches on by prefix; the search row matches none
    // and takes the last branch.
    for (const char *point : {"a typed name is kept in the site's form", "a quiz keeps its answers",
                              "the report form names what is reported", "the songs read in order of age",
                              "songs alike in the search differ", "every forum a newcomer sees has threads"})
        QTest::addRow("%s", point) << QString::fromLatin1(point);
}

// The small points a newcomer meets: each is checked on the demo as it starts.
void TestDemoMembers::theDemoReadsAsMembersWroteIt()
{
    QFETCH(QString, point);
    QTemporaryDir folder;
    QVERIFY(serve(folder.path(), true));
    const Client &client = m_table.client;
    const Member &demo = m_table.members.at(0);
    const Member &ann = m_table.members.at(1);
    if (point.startsWith(QLatin1StringView("a typed name"))) {
        // Kept as the site keeps every member's words, so the client, decoding once, shows it as typed.
        const QString kept = QStringLiteral("Ann &amp; &lt;b&gt;Bo&lt;/b&gt;");
        QCOMPARE(ann.name, kept);
        // Any status by the newcomer shows their name in its headline.
        client.as(ann, {{"method", "accountapi.updateStatus"}, {"status_info", "Hello harbour"}});
        const QJsonObject status = findBy(client.feed(demo), "feed_status", QStringLiteral("Hello harbour"));
        // The headline holds the name in its kept, escaped form; decoding it once gives exactly
        // what was typed.
        QVERIFY2(textOf(status, "title_phrase").contains(kept), qPrintable(textOf(status, "title_phrase")));
        QCOMPARE(fixture::plainText(textOf(status, "title_phrase")).simplified(), QStringLiteral("Ann & <b>Bo</b>"));
    } else if (point.startsWith(QLatin1StringView("a quiz"))) {
        // Each question's choices go by their place as shown; the site alone knows the right one.
        const QString page = client.page(ann, QStringLiteral("index.php?do=/mobile/quiz/1/"));
        // Captures each choice's question number, its submitted value and the label shown after
        // it.
        static const QRegularExpression choice(QStringLiteral("name=\"q(\\d)\" value=\"([^\"]*)\"> ([^<]+)</label>"));
        QHash<int, QStringList> values;
        // Starts with the form's "do" field, so three right answers make four fields in all.
        Fields right{{"do", "/mobile/quiz/1/"}};
        for (QRegularExpressionMatchIterator it = choice.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            values[match.captured(1).toInt()].append(match.captured(2));
            // The right answers are picked by their labels; their values are whatever the page
            // gave those labels.
            if (QStringList{"Twelve", "Monday", "Red and white"}.contains(match.captured(3)))
                right.append({QStringLiteral("q") + match.captured(1), match.captured(2)});
        }
        QCOMPARE(values.size(), 3);
        // Every question offers the values "1", "2" and "3", in that order.
        for (const QStringList &shown : std::as_const(values))
            QCOMPARE(shown, (QStringList{"1", "2", "3"}));
        QCOMPARE(right.size(), 4);
        const QString result = QString::fromUtf8(client.post(QStringLiteral("index.php?do=/mobile/quiz/1/"), right));
        QVERIFY2(result.contains(QLatin1StringView("You got 3 of 3 right")), qPrintable(result));
    } else if (point.startsWith(QLatin1StringView("the report form"))) {
        // The blog entry the report form is about, read from the demo's own store for its title
        // and owner.
        const std::optional<fixture::DemoItem> blog = fixture::DemoStore::of(*m_site).item(QStringLiteral("blog"), 501);
        QVERIFY(blog);
        const QString page =
            client.page(ann, QStringLiteral("index.php?do=/mobile/accountapi/report/type_blog/item_501/"));
        // The form shows the title and owner's name decoded and escaped again for HTML, so each
        // appears as text exactly once.
        QVERIFY2(page.contains(fixture::plainText(blog->title).toHtmlEscaped()), qPrintable(page));
        QVERIFY(page.contains(fixture::plainText(fixture::demoMember(blog->owner)->fullName).toHtmlEscaped()));
    } else if (point.startsWith(QLatin1StringView("the songs"))) {
        const QJsonArray songs =
            client.list(ann, {{"method", "accountapi.getAllSongs"}, {"type", "song"}, {"list", "all"}, {"page", "1"}});
        // The first page of all songs holds ten, read as the newcomer.
        QCOMPARE(songs.size(), 10);
        QStringList ages;
        for (const QJsonValue &song : songs)
            ages << textOf(song, "time_stamp");
        QCOMPARE(ages.mid(0, 3), (QStringList{"1 day ago", "2 days ago", "3 days ago"}));
        int before = 0;
        for (const QString &age : std::as_const(ages)) {
            // The day count is the first word: "1 day ago" gives 1; each must be larger than the
            // one before, starting above 0.
            const int days = age.section(QLatin1Char(' '), 0, 0).toInt();
            QVERIFY2(days > before, qPrintable(ages.join(QStringLiteral(", "))));
            before = days;
        }
    } else if (point.startsWith(QLatin1StringView("every forum"))) {
        QStringList empty;
        int forums = 0;
        for (const QJsonValue &forum : client.list(ann, {{"method", "accountapi.getForums"}})) {
            // A forum with sub-forums counts through them; one without is counted itself.
            QJsonArray shown = forum[QLatin1StringView("sub_forum")].toArray();
            if (shown.isEmpty())
                shown.append(forum);
            for (const QJsonValue &row : std::as_const(shown)) {
                ++forums;
                // `toInt` gives 0 for anything that is not a JSON number, so a count sent as a
                // string would also count as empty.
                if (row[QLatin1StringView("total_thread")].toInt() < 1)
                    empty << textOf(row, "name");
            }
        }
        // Five forums show in all, and none may be without threads.
        QCOMPARE(forums, 5);
        QVERIFY2(empty.isEmpty(), qPrintable(empty.join(QStringLiteral(", "))));
    } else {
        const QJsonObject found = client.object(
            ann, {{"method", "accountapi.getSearchResult"}, {"q", "lantern"}, {"type", "all"}, {"page", "1"}});
        QStringList titles;
        // Only song hits count; other kinds of result may share titles.
        for (const QJsonValue &hit : found.value(QLatin1StringView("aSearchResults")).toArray()) {
            if (textOf(hit, "item_type_id") == QLatin1StringView("music_song"))
                titles << textOf(hit, "item_title");
        }
        QVERIFY(titles.size() >= 2);
        QStringList distinct = titles;
        distinct.removeDuplicates();
        // `removeDuplicates` keeps the first of each title in place, so the lists match only when
        // no title repeats.
        QCOMPARE(distinct, titles);
    }
    m_site.reset();
}

// A friend who is not connected answers two lines in three; to a run of questions each answer is
// one they have not given in the conversation, and once the fitting ones are used up something
// neutral, never the same twice.
void TestDemoMembers::aFriendsAnswersDoNotRepeat()
{
    QTemporaryDir folder;
    QVERIFY(serve(folder.path(), true));
    // The chat server learns the site's port from this file in the site's folder.
    const QString portFile = QDir(folder.path()).filePath(QStringLiteral("site-port"));
    QFile file(portFile);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(m_site->port())) > 0);
    file.close();
    testsupport::ChatServer chat;
    testsupport::ChatServer::Options options;
    // Lets the chat server answer on behalf of the other side of a conversation.
    options.replies = true;
    options.sitePortFile = portFile;
    QVERIFY(chat.start(options));
    const int me = fixture::demoAccount().id;
    // The fixed member the demo account talks to; the answers must come from this id.
    const int marco = 2;
    // Fetches up to 100 lines of the demo account's conversation with that member, oldest first as
    // the index search below assumes.
    const auto lines = [&] {
        QJsonArray logs;
        QNetworkReply *reply = m_network.get(QNetworkRequest(QUrl(
            chat.url() + QStringLiteral("/demo-chat-key/chat/get/?from=%1&to=%2&size=100&page=1").arg(me).arg(marco))));
        logs = QJsonDocument::fromJson(m_table.client.finish(reply))[QLatin1StringView("logs")].toArray();
        return logs;
    };
    const auto countFrom = [](const QJsonArray &logs, int member) {
        return int(std::count_if(logs.begin(), logs.end(), [member](const QJsonValue &log) {
            return log[QLatin1StringView("from")].toInt() == member;
        }));
    };
    QStringList answers;
    for (int n = 1; n <= 12; ++n) {
        // Each question has its own number, so it can be found in the log by its text.
        QVERIFY(
            chat.command({{"cmd", "say"}, {"from", me}, {"to", marco}, {"text", QStringLiteral("Question %1?").arg(n)}})
                .value("ok")
                .toBool());
        const QString said = QStringLiteral("Question %1?").arg(n);
        // The question's place in the conversation, or -1 until the chat server has logged it.
        const auto saidAt = [&] {
            const QJsonArray logs = lines();
            for (qsizetype i = 0; i < logs.size(); ++i) {
                if (logs.at(i)[QLatin1StringView("text")].toString() == said)
                    return int(i);
            }
            return -1;
        };
        QTRY_VERIFY(saidAt() >= 0);
        // Two lines in three get an answer, counted over the whole conversation.
        if (countFrom(lines(), me) % 3 != 0) {
            // Waits for a line after the question, which must be the answer from the other member.
            QTRY_VERIFY(lines().size() > saidAt() + 1);
            const QJsonValue answer = lines().at(saidAt() + 1);
            QCOMPARE(answer[QLatin1StringView("from")].toInt(), marco);
            answers << answer[QLatin1StringView("text")].toString();
        }
    }
    // Eight of twelve questions answered, as the count above gives.
    QCOMPARE(answers.size(), 8);
    QStringList distinct = answers;
    distinct.removeDuplicates();
    // No answer may repeat within the conversation; on failure the message lists them all.
    QVERIFY2(distinct == answers, qPrintable(answers.join(QStringLiteral(" | "))));
    // The chat server is stopped before the site whose port it was given.
    chat.stop();
    m_site.reset();
}

QTEST_GUILESS_MAIN(TestDemoMembers)
#include "tst_demomembers.moc"
