// What the member does on the demo site shows in the site's next answers (the item, the lists it is
// in, its counts, the badges), and again once the site starts anew on the same data folder. Every
// operation the demo keeps in its data folder is tried: a kept operation without a probe here fails.
#include "fixture-site/area_events.h"
#include "fixture-site/area_forums.h"
#include "fixture-site/area_pages.h"
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"
#include "support/testsupport.h"

#include <QDir>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <tuple>

using fixture::FixtureSite;

namespace {

using Fields = QList<QPair<QString, QString>>;

// A title the site writes with entities, as a web page of the site shows it.
QString shownAs(QString siteText)
{
    // Decodes the four entities the site writes in titles, then escapes the result as a web page
    // prints text. "&amp;" is decoded last, so "&amp;quot;" ends as the literal text "&quot;" and
    // is not decoded twice. Example: "A &amp; B" becomes "A & B", then "A &amp; B" again.
    // "caf&eacute;" becomes "café", which toHtmlEscaped leaves alone, so the page must carry the é
    // itself.
    siteText.replace(QLatin1StringView("&#039;"), QLatin1StringView("'"));
    siteText.replace(QLatin1StringView("&quot;"), QLatin1StringView("\""));
    siteText.replace(QLatin1StringView("&eacute;"), QStringLiteral("\u00e9"));
    siteText.replace(QLatin1StringView("&amp;"), QLatin1StringView("&"));
    // toHtmlEscaped touches only "<", ">", "&" and the double quote, so an apostrophe decoded from
    // "&#039;" must appear on the page as a plain apostrophe.
    return siteText.toHtmlEscaped();
}

// A client of the demo site, and what a probe's write noted for its check.
struct Demo
{
    // The manager and the site are borrowed, not owned. After a restart the test sets site and url
    // again from the new site, while noted is kept.
    QNetworkAccessManager *network = nullptr;
    const FixtureSite *site = nullptr;
    QString url;
    // Carries values from a probe's write to its check, under keys such as "id", "list", "item",
    // "album" or "mail". It outlives a restart, so the second check still compares with the counts
    // read before the write.
    QVariantMap noted;

    // The spy is made before isFinished is tested, so a reply that finishes in between is still
    // caught. If nothing arrives within the timeout, or the body is not a JSON object, the result
    // is an empty object.
    QJsonObject wait(QNetworkReply *reply) const
    {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(testsupport::EventTimeoutMs);
        // deleteLater only queues the deletion, so readAll on the next line still reads a live
        // reply.
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object();
    }
    // A form post to the API.
    QJsonObject answer(const Fields &fields) const
    {
        // Each value is percent-encoded before it goes into the query. Without that, a "&" or "="
        // inside a value would split it into extra fields, as the comment probes' text "… & more"
        // would.
        QUrlQuery form;
        for (const auto &[key, value] : fields)
            form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        // Every API call goes to api.php under the site's base address. The method is named by the
        // "method" field, not by the path.
        QNetworkRequest request(QUrl(url + QStringLiteral("api.php")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        return wait(network->post(request, form.query(QUrl::FullyEncoded).toUtf8()));
    }
    // Most probes read only "output". Callers that need a sibling such as "error" use answer
    // instead.
    QJsonValue output(const Fields &fields) const { return answer(fields).value(QLatin1StringView("output")); }
    // The first element of a list answer.
    QJsonObject firstOf(const Fields &fields) const { return output(fields).toArray().first().toObject(); }
    // A multipart post: text fields in order, then pictures (part name, bytes).
    QJsonObject multipart(const Fields &fields, const QList<QPair<QString, QByteArray>> &files = {}) const
    {
        // The multipart body is created without a parent and handed to the reply below.
        auto *body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &[key, value] : fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(key));
            part.setBody(value.toUtf8());
            body->append(part);
        }
        // Counts the files so their names are p1.png, p2.png and so on in the order given. The
        // part name, such as "image" or "image[]", is what the site reads, not the file name.
        int n = 0;
        for (const auto &[name, bytes] : files) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"; filename=\"p%2.png\"").arg(name).arg(++n));
            part.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
            part.setBody(bytes);
            body->append(part);
        }
        // Parenting the body to the reply deletes it together with the reply, after the upload has
        // been read from it.
        QNetworkReply *reply = network->post(QNetworkRequest(QUrl(url + QStringLiteral("api.php"))), body);
        body->setParent(reply);
        return wait(reply);
    }
    // Returns only the body bytes, with no status, for paths under the site's base address. The
    // profile picture probe and the chat-read write use it.
    QByteArray fetch(const QString &path) const
    {
        // The spy here waits without first checking isFinished, unlike in wait and get.
        QNetworkReply *reply = network->get(QNetworkRequest(QUrl(url + path)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(testsupport::EventTimeoutMs);
        reply->deleteLater();
        return reply->readAll();
    }
    // A full address the site gave: its status (0 when nothing came) and body.
    QPair<int, QByteArray> get(const QString &address) const
    {
        QNetworkReply *reply = network->get(QNetworkRequest(QUrl(address)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(testsupport::EventTimeoutMs);
        reply->deleteLater();
        // An invalid attribute converts to 0, so a reply that never reached the server reports
        // status 0 rather than failing.
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    }
    // The site's search for `query`: its hits (none when it counts none).
    QJsonArray search(const QString &query, const QString &type = QStringLiteral("all")) const
    {
        // Asks for page 1 only, so a hit beyond the first page is not seen by callers.
        const QJsonObject found =
            output({{"method", "accountapi.getSearchResult"}, {"q", query}, {"type", type}, {"page", "1"}}).toObject();
        // "count" may come as a number or a string; toVariant().toInt() reads both. Any count
        // below 1 gives an empty list, even if "aSearchResults" holds something.
        if (found.value(QLatin1StringView("count")).toVariant().toInt() < 1)
            return {};
        return found.value(QLatin1StringView("aSearchResults")).toArray();
    }
    // What a search hit opens, as the client opens it: a member, a page or a status, photo or link
    // by the site's answer, anything else by its web page. Empty when it shows the hit's item.
    QString opens(const QJsonObject &hit) const
    {
        const QString type = hit.value(QLatin1StringView("item_type_id")).toString();
        const QString id = hit.value(QLatin1StringView("item_id")).toVariant().toString();
        const QString title = hit.value(QLatin1StringView("item_title")).toString();
        // Empty when the shown text equals the title. Otherwise a message names the hit and what
        // it opened, e.g. user 4 "X" opens the member "Y".
        const auto named = [&](const QString &what, const QString &shown) {
            return shown == title ? QString()
                                  : QStringLiteral("%1 %2 \"%3\" opens %4 \"%5\"").arg(type, id, title, what, shown);
        };
        // Members are checked by the profile answer's full_name.
        if (type == QLatin1StringView("user"))
            return named(QStringLiteral("the member"),
                         output({{"method", "accountapi.getUserInfo"}, {"user_id", id}})
                             .toObject()
                             .value(QLatin1StringView("full_name"))
                             .toString());
        // Pages are checked by getItem with module "pages" and compared on "title".
        if (type == QLatin1StringView("pages"))
            return named(QStringLiteral("the page"),
                         output({{"method", "accountapi.getItem"}, {"module", "pages"}, {"item_id", id}})
                             .toObject()
                             .value(QLatin1StringView("title"))
                             .toString());
        // Statuses, photos and links share one getItem call keyed by type_id. A status has no
        // feed_title, so when that is empty its feed_status is compared instead.
        if (QStringList{"user_status", "photo", "link"}.contains(type)) {
            const QJsonObject item =
                output({{"method", "accountapi.getItem"}, {"type_id", type}, {"item_id", id}}).toObject();
            const QString shown = item.value(QLatin1StringView("feed_title")).toString();
            return named(QStringLiteral("the item"),
                         shown.isEmpty() ? item.value(QLatin1StringView("feed_status")).toString() : shown);
        }
        // The web screen opens the mobile form of the hit's link.
        QString link = hit.value(QLatin1StringView("item_link")).toString();
        // Every occurrence of the base address in the link gets "mobile/" after it. A link from
        // another host is left as it is and then fails the check on its page.
        link.replace(url, url + QStringLiteral("mobile/"));
        // loginToken is added as the client adds it. webPagesShowWhatTheyName checks separately
        // that the token is not echoed back in the page.
        const auto [status, page] = get(link + QStringLiteral("&loginToken=t"));
        const QString html = QString::fromUtf8(page);
        // Three things must hold: status 200, the title as a page would print it, and not the
        // generic mobile placeholder text. The placeholder would show for a link the site does not
        // really serve.
        return status == 200 && html.contains(shownAs(title)) &&
                !html.contains(QLatin1StringView("This is the mobile page of"))
            ? QString()
            : QStringLiteral("%1 %2 \"%3\": its page %4 (%5) does not show it").arg(type, id, title, link).arg(status);
    }
    // The demo account's badges ("notification", "mail", "friend").
    int badge(const QString &name) const
    {
        // Member 1 is the demo account. The badges sit two objects deep, under the site's own key
        // and then "notify". toInt(-1) gives -1 when any level is missing, so a lost badge never
        // looks like a count of 0.
        return answer({{"method", "accountapi.getUserInfo"}, {"user_id", "1"}})
            .value(QLatin1StringView("quorvia"))
            .toObject()
            .value(QLatin1StringView("notify"))
            .toObject()
            .value(name)
            .toInt(-1);
    }
    // The extra fields are appended after method and page. A caller that passes "page" therefore
    // sends it twice, and which one counts is up to the site.
    QJsonArray feed(const Fields &extra = {}) const
    {
        return output(Fields{{"method", "accountapi.getFeed"}, {"page", "1"}} + extra).toArray();
    }
    // A page's wall, asked for as the client asks: the callback a form part after the others.
    QJsonArray pageWall(int pageId) const
    {
        // Example: pageWall(2) sends callback {"module":"pages","item_id":"2"}, the same page as
        // the page-wall probes post to.
        const QString callback = QStringLiteral("{\"module\":\"pages\",\"item_id\":\"%1\"}").arg(pageId);
        return multipart({{"method", "accountapi.getFeed"}, {"page", "1"}, {"callback", callback}})
            .value(QLatin1StringView("output"))
            .toArray();
    }
    // The site's sign-up form, sent as its page sends it.
    QByteArray signUp(const QString &email, const QString &password) const
    {
        // Returns the raw page, not JSON. aSignUpIsKeptWithoutItsPassword looks for "Welcome" in
        // it to tell a kept sign-up from a refused one.
        return post(QStringLiteral("index.php?do=/mobile/user/register/"),
                    {{"full_name", "Ada Brook"}, {"email", email}, {"password", password}});
    }
    // The client's e-mail sign-in.
    QJsonObject signIn(const QString &email, const QString &password) const
    {
        // Sign-in answers JSON outside api.php. A body that does not parse gives an empty object,
        // which the sign-up probe counts as no token.
        return QJsonDocument::fromJson(post(QStringLiteral("index.php?do=/accountapi/checkkey/"),
                                            {{"email", email}, {"password", password}}))
            .object();
    }
    // Encodes the form as answer does, but posts to any path under the site and returns the raw
    // body. Both the sign-up and sign-in forms go through here.
    QByteArray post(const QString &path, const Fields &fields) const
    {
        QUrlQuery form;
        for (const auto &[key, value] : fields)
            form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        QNetworkRequest request(QUrl(url + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply *reply = network->post(request, form.query(QUrl::FullyEncoded).toUtf8());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(testsupport::EventTimeoutMs);
        reply->deleteLater();
        return reply->readAll();
    }
    QJsonObject mailWith(int member) const
    {
        // Looks only at the first page of the mail list and returns the first thread with that
        // member.
        for (const QJsonValue &mail : output({{"method", "accountapi.getEmail"}, {"page", "1"}})
                                          .toObject()
                                          .value(QLatin1StringView("emails"))
                                          .toArray()) {
            // QJsonValue::toInt gives 0 for a string, so user_id must arrive as a JSON number to
            // match. With no match the result is an empty object, whose missing "text" or "isRead"
            // fails the caller's comparison.
            if (mail[QLatin1StringView("user_id")].toInt() == member)
                return mail.toObject();
        }
        return {};
    }
};

// Reads an id sent either as a number or as a numeric string. Anything else, or a missing key,
// reads as 0.
int idIn(const QJsonObject &item, const QString &key)
{
    return item.value(key).toVariant().toInt();
}

// Returns the first entry whose id matches, or an empty object. Since a missing key reads as 0,
// asking for id 0 matches the first entry without that key.
QJsonObject findIn(const QJsonArray &list, const QString &key, int id)
{
    for (const QJsonValue &value : list) {
        if (idIn(value.toObject(), key) == id)
            return value.toObject();
    }
    return {};
}

// Booleans count as they are; anything else counts as true when numeric and non-zero. Example: "1"
// and 1 are true, while "0", null or a non-numeric string are false.
bool truth(const QJsonValue &value)
{
    return value.isBool() ? value.toBool() : value.toVariant().toDouble() != 0;
}

// An item the member can like or comment on, and the answers that show it.
struct Readable
{
    // The type string is sent as "type" to like, unlike, comment, getLikes and getFeedComments. It
    // is also how pick and liked recognise the status and forum-post kinds.
    QString type; // as liked and commented
    // The field that holds the item's id in list entries, e.g. "blog_id" for blogs but plain "id"
    // for videos.
    QString idKey;
    // Every kind has a list; it is the "list" view, and its count before a comment is what the
    // comment check counts against.
    std::function<QJsonArray(const Demo &)> list;
    // The item's own answer, where the site has one.
    std::function<QJsonObject(const Demo &, int id)> item;
    // These three keys default to the names most answers use. Statuses and forum posts override
    // some of them in readables(), because their answers use feed-style names.
    QString likedKey = QStringLiteral("is_liked");
    QString likesKey = QStringLiteral("total_like");
    QString commentsKey = QStringLiteral("total_comment");
    // When false, likeProbes makes no comment probe for the kind.
    bool commentable = true;

    bool liked(const QJsonObject &json) const
    {
        // A forum post keeps its liked flag in a nested "aFeed" object, not at the top level like
        // the other kinds.
        if (type == QLatin1StringView("forum_post"))
            return truth(json.value(QLatin1StringView("aFeed")).toObject().value(likedKey));
        return truth(json.value(likedKey));
    }
    // The item as each answer shows it: in its list, and on its own.
    QList<QPair<QString, QJsonObject>> views(const Demo &demo, int id) const
    {
        // The "list" view always comes first. The comment check reads noted "list" as the count
        // before the comment, so that name must stay.
        QList<QPair<QString, QJsonObject>> shown{{QStringLiteral("list"), findIn(list(demo), idKey, id)}};
        if (item)
            shown.append({QStringLiteral("item"), item(demo, id)});
        return shown;
    }
};

// Thread answers wrap their posts as {"thread": [...]}, while the other lists are bare arrays, so
// one function serves both.
std::function<QJsonArray(const Demo &)> listOf(const Fields &fields)
{
    return [fields](const Demo &demo) {
        const QJsonValue output = demo.output(fields);
        return output.isArray() ? output.toArray() : output.toObject().value(QLatin1StringView("thread")).toArray();
    };
}

// Copies the fixed fields and appends the id under the name each item call expects, e.g. "blogId"
// for getBlog or "item_id" for getItem.
std::function<QJsonObject(const Demo &, int)> itemOf(const Fields &fields, const QString &idField)
{
    return [fields, idField](const Demo &demo, int id) {
        return demo.output(Fields(fields) << qMakePair(idField, QString::number(id))).toObject();
    };
}

const QList<Readable> &readables()
{
    // Built once on first use. likeProbes copies entries into its lambdas, so later changes to
    // this list would not reach probes already made.
    static const QList<Readable> list = [] {
        // Fields are in Readable's order: type, idKey, list, item, then optional likedKey,
        // likesKey, commentsKey and commentable. An omitted item ({}) means only the list view is
        // checked.
        QList<Readable> items{
            {"blog", "blog_id", listOf({{"method", "accountapi.getBlogs"}, {"page", "1"}}),
             itemOf({{"method", "accountapi.getBlog"}}, "blogId")},
            {"video", "id", listOf({{"method", "accountapi.getVideos"}, {"page", "1"}}),
             itemOf({{"method", "accountapi.getVideoById"}}, "videoId")},
            {"music_song", "song_id",
             listOf({{"method", "accountapi.getAllSongs"}, {"type", "song"}, {"list", "all"}, {"page", "1"}}),
             itemOf({{"method", "accountapi.getSong"}}, "songId")},
            {"music_album", "album_id", listOf({{"method", "accountapi.getAlbums"}, {"page", "1"}}),
             itemOf({{"method", "accountapi.getAlbum"}}, "album_id")},
            {"marketplace", "listing_id", listOf({{"method", "accountapi.getListings"}, {"page", "1"}}),
             itemOf({{"method", "accountapi.getListing"}}, "listingId")},
            {"event", "event_id", listOf({{"method", "accountapi.getEventsV2"}, {"page", "1"}}),
             itemOf({{"method", "accountapi.getEventV2"}}, "event_id")},
            {"photo", "photo_id", listOf({{"method", "accountapi.getPhotos"}, {"page", "1"}}), {}},
            {"pages", "page_id", listOf({{"method", "accountapi.getAllPage"}, {"page", "1"}}),
             itemOf({{"method", "accountapi.getItem"}, {"module", "pages"}}, "item_id")},
            {"user_status", "item_id", listOf({{"method", "accountapi.getFeed"}, {"page", "2"}}),
             itemOf({{"method", "accountapi.getItem"}, {"type_id", "user_status"}}, "item_id"), "feed_is_liked",
             "feed_total_like"},
            {"forum_post",
             "post_id",
             listOf(
                 {{"method", "accountapi.getThreadById"}, {"thread_id", QString::number(fixture::forums::LongThread)}}),
             {},
             "feed_is_liked",
             "total_like",
             "total_comment",
             false},
        };
        // Pages take comments on their walls, not on themselves.
        items[7].commentable = false;
        // Index 7 is the "pages" entry, counting from 0 at "blog". Reordering the list above
        // without changing that index would take comments away from another kind instead.
        return items;
    }();
    return list;
}

// The first item of the list the member does (or does not) like yet, of the status kind in the feed
// and never the forum post whose likes the site refuses.
int pick(const Demo &demo, const Readable &readable, bool liked)
{
    // Scans the list in the site's order, so the same data always gives the same pick.
    for (const QJsonValue &value : readable.list(demo)) {
        const QJsonObject item = value.toObject();
        // Status likes are read from feed page 2. Only entries whose nested type_id is user_status
        // count, since the feed mixes other kinds.
        if (readable.type == QLatin1StringView("user_status") &&
            item.value(QLatin1StringView("quorvia")).toObject().value(QLatin1StringView("type_id")) !=
                QLatin1StringView("user_status"))
            continue;
        if (readable.type == QLatin1StringView("forum_post") &&
            idIn(item, readable.idKey) == fixture::forums::RefusedLikePost)
            continue;
        // A like probe passes !like, so it likes an item not yet liked or unlikes one already
        // liked. That makes the expected change exactly +1 or -1.
        if (readable.liked(item) == liked)
            return idIn(item, readable.idKey);
    }
    // 0 means no candidate. The like check reports it as "no item to try" instead of liking item
    // 0.
    return 0;
}

// A write, and the check of what the site answers after it: empty when every answer shows it.
struct Probe
{
    // everyKeptOperationShows_data matches this string against the demo's own list of kept
    // operations. Several probes may share one method, such as the three updateStatus probes.
    QString method; // as the demo's list of kept operations names it
    // Used as the test row's name, so it should be unique among probes for the rows to read apart.
    QString name;
    std::function<void(Demo &)> write;
    std::function<QString(const Demo &)> check;
};

// Gives an empty string when the condition holds, otherwise the message. An empty result is how
// every check reports success.
QString expect(bool holds, const QString &what)
{
    return holds ? QString() : what;
}

QByteArray picture(int seed)
{
    // The profile picture probe compares a second picture(7) with the bytes the site serves. It
    // therefore depends on the same seed giving the same bytes each time.
    return FixtureSite::makePicture(QStringLiteral("upload-%1").arg(seed), 40, 30);
}

QList<Probe> likeProbes()
{
    // Each of the ten kinds gets a like and an unlike probe. Those with commentable set also get a
    // comment probe.
    QList<Probe> probes;
    for (const Readable &readable : readables()) {
        for (const bool like : {true, false}) {
            Probe probe;
            probe.method = like ? QStringLiteral("accountapi.like") : QStringLiteral("accountapi.unlike");
            probe.name = (like ? QStringLiteral("like ") : QStringLiteral("unlike ")) + readable.type;
            // The write records each view's like count before acting, under the view's name. That
            // is the only record of the earlier state once the site restarts.
            probe.write = [readable, like](Demo &demo) {
                const int id = pick(demo, readable, !like);
                demo.noted.insert(QStringLiteral("id"), id);
                for (const auto &[view, json] : readable.views(demo, id))
                    demo.noted.insert(view, json.value(readable.likesKey).toInt());
                demo.output({{"method", like ? "accountapi.like" : "accountapi.unlike"},
                             {"type", readable.type},
                             {"item_id", QString::number(id)}});
            };
            probe.check = [readable, like](const Demo &demo) {
                const int id = demo.noted.value(QStringLiteral("id")).toInt();
                // With nothing to like or unlike the check fails outright rather than passing on
                // item 0.
                if (id == 0)
                    return QStringLiteral("no item to try");
                for (const auto &[view, json] : readable.views(demo, id)) {
                    const int before = demo.noted.value(view).toInt();
                    const int likes = json.value(readable.likesKey).toInt();
                    // Each view must show both the new flag and the count moved by exactly one.
                    // Example: 4 likes noted before a like must now read 5 in the list view and in
                    // the item view.
                    if (readable.liked(json) != like || likes != before + (like ? 1 : -1))
                        return QStringLiteral("%1 %2 in its %3: liked %4, %5 likes (was %6)")
                            .arg(readable.type)
                            .arg(id)
                            .arg(view)
                            .arg(readable.liked(json))
                            .arg(likes)
                            .arg(before);
                }
                if (readable.type != QLatin1StringView("pages"))
                    return QString();
                // A page's members are who like it: the member among them, as many as it counts.
                QJsonArray members;
                // Reads at most nine pages of likers, stopping at the first empty one, and joins
                // them.
                for (int page = 1; page < 10; ++page) {
                    const QJsonArray more = demo.output({{"method", "accountapi.getLikes"},
                                                         {"type", "pages"},
                                                         {"item_id", QString::number(id)},
                                                         {"page", QString::number(page)}})
                                                .toArray();
                    for (const QJsonValue &member : more)
                        members.append(member);
                    if (more.isEmpty())
                        break;
                }
                // Member 1 must be among the likers exactly when the probe liked. The number of
                // likers must equal the page's own total_like.
                const bool listed = !findIn(members, QStringLiteral("user_id"), 1).isEmpty();
                const int total = readable.item(demo, id).value(QLatin1StringView("total_like")).toInt();
                return expect(listed == like && members.size() == total,
                              QStringLiteral("page %1 lists %2 members, counts %3, member listed %4")
                                  .arg(id)
                                  .arg(members.size())
                                  .arg(total)
                                  .arg(listed));
            };
            probes.append(probe);
        }
        // Pages and forum posts stop here without a comment probe.
        if (!readable.commentable)
            continue;
        Probe probe;
        probe.method = QStringLiteral("accountapi.comment");
        probe.name = QStringLiteral("comment ") + readable.type;
        // The "&" in the text tests that the site keeps it in its entity form. The comparison
        // below uses fixture::storedForm for that.
        const QString text = QStringLiteral("A word on this %1 & more").arg(readable.type);
        probe.write = [readable, text](Demo &demo) {
            // A comment probe picks an item the member has not liked, the same kind of choice as a
            // like probe.
            const int id = pick(demo, readable, false);
            demo.noted.insert(QStringLiteral("id"), id);
            for (const auto &[view, json] : readable.views(demo, id))
                demo.noted.insert(view, json.value(readable.commentsKey).toInt());
            demo.output({{"method", "accountapi.comment"},
                         {"type", readable.type},
                         {"item_id", QString::number(id)},
                         {"comment", text}});
        };
        probe.check = [readable, text](const Demo &demo) {
            const int id = demo.noted.value(QStringLiteral("id")).toInt();
            for (const auto &[view, json] : readable.views(demo, id)) {
                const int before = demo.noted.value(view).toInt();
                // Each view must show exactly one more comment than noted before the write.
                if (json.value(readable.commentsKey).toInt() != before + 1)
                    return QStringLiteral("%1 %2 in its %3 counts %4 comments (was %5)")
                        .arg(readable.type)
                        .arg(id)
                        .arg(view)
                        .arg(json.value(readable.commentsKey).toInt())
                        .arg(before);
            }
            // Its comments: the count's number, the member's last, written a moment ago.
            QJsonArray comments;
            // Pages are read until one holds fewer than 10 comments, which treats 10 as a full
            // page. A count that is an exact multiple of 10 costs one more, empty, request.
            for (int page = 1;; ++page) {
                const QJsonArray more = demo.output({{"method", "accountapi.getFeedComments"},
                                                     {"type", readable.type},
                                                     {"item_id", QString::number(id)},
                                                     {"page", QString::number(page)}})
                                            .toArray();
                for (const QJsonValue &comment : more)
                    comments.append(comment);
                if (more.size() < 10)
                    break;
            }
            // Kept in the site's form, as every text it sends: the "&" as "&amp;".
            const QJsonObject last = comments.last().toObject();
            // The full list must be one longer than the list view's count before the write. Its
            // last comment must be the sent text in stored form, with the phrase for a comment
            // made just now.
            return expect(comments.size() == demo.noted.value(QStringLiteral("list")).toInt() + 1 &&
                              last.value(QLatin1StringView("text")) == fixture::storedForm(text) &&
                              last.value(QLatin1StringView("time_phrase")) == fixture::timePhrase(0),
                          QStringLiteral("%1 %2 lists %3 comments, the last \"%4\" (%5)")
                              .arg(readable.type)
                              .arg(id)
                              .arg(comments.size())
                              .arg(last.value(QLatin1StringView("text")).toString(),
                                   last.value(QLatin1StringView("time_phrase")).toString()));
        };
        probes.append(probe);
    }
    return probes;
}

QList<Probe> postProbes()
{
    QList<Probe> probes;
    // Lists come newest first, so the first element is the most recent post.
    const auto newest = [](const QJsonArray &items) { return items.first().toObject(); };
    const auto status = [](const QJsonObject &item) { return item.value(QLatin1StringView("feed_status")).toString(); };

    // Checks both the home feed and member 1's own wall, the two places a status on the own wall
    // appears.
    probes.append({"accountapi.updateStatus", "status on the own wall",
                   [](Demo &demo) {
                       demo.output({{"method", "accountapi.updateStatus"}, {"status_info", "Off to the market"}});
                   },
                   [=](const Demo &demo) {
                       const QJsonObject home = newest(demo.feed());
                       return expect(status(home) == QLatin1StringView("Off to the market") &&
                                         home.value(QLatin1StringView("time_phrase")) == fixture::timePhrase(0) &&
                                         status(newest(demo.feed({{"user_id", "1"}}))) ==
                                             QLatin1StringView("Off to the market"),
                                     QStringLiteral("the feed leads with \"%1\", %2")
                                         .arg(status(home), home.value(QLatin1StringView("time_phrase")).toString()));
                   }});
    // Parent and owner both set to member 2 put the status on that member's wall. The check
    // expects it to lead there and in the home feed.
    probes.append({"accountapi.updateStatus", "post on a friend's wall",
                   [](Demo &demo) {
                       demo.output({{"method", "accountapi.updateStatus"},
                                    {"status_info", "Happy birthday, Marco!"},
                                    {"parent_user_id", "2"},
                                    {"owner_user_id", "2"}});
                   },
                   [=](const Demo &demo) {
                       const QJsonObject onWall = newest(demo.feed({{"user_id", "2"}}));
                       return expect(status(onWall) == QLatin1StringView("Happy birthday, Marco!") &&
                                         status(newest(demo.feed())) == QLatin1StringView("Happy birthday, Marco!"),
                                     QStringLiteral("Marco's wall leads with \"%1\"").arg(status(onWall)));
                   }});
    probes.append(
        {"accountapi.updateStatus", "post on a page's wall",
         [](Demo &demo) {
             // The client sends a page-wall post as one JSON string in "val" with is_callback set.
             // callback_item_id picks page 2, which the check reads back with pageWall(2).
             const QString val = QStringLiteral(
                 "{\"callback_item_id\":\"2\",\"callback_module\":\"pages\",\"parent_user_id\":\"0\","
                 "\"user_status\":\"Great run today\",\"status_info\":\"Great run today\",\"owner_user_id\":\"2\"}");
             demo.output({{"method", "accountapi.updateStatus"}, {"val", val}, {"is_callback", "1"}});
         },
         [=](const Demo &demo) {
             const QJsonArray wall = demo.pageWall(2);
             const QJsonObject home = newest(demo.feed());
             // The post must lead the page's wall and the home feed as a pages_comment entry. The
             // member's own wall must not lead with it, so it is not posted there as well.
             return expect(
                 !wall.isEmpty() && status(newest(wall)) == QLatin1StringView("Great run today") &&
                     status(home) == QLatin1StringView("Great run today") &&
                     home.value(QLatin1StringView("quorvia")).toObject().value(QLatin1StringView("type_id")) ==
                         QLatin1StringView("pages_comment") &&
                     demo.feed({{"user_id", "1"}}).first().toObject() != home,
                 QStringLiteral("the page's wall leads with \"%1\"")
                     .arg(wall.isEmpty() ? QString() : status(newest(wall))));
         }});
    // Builds a probe from the method, the part name each file is sent under and the number of
    // files. The two calls below cover the single and multiple upload forms.
    const auto photoPost = [=](const QString &method, const QString &part, int count) {
        return Probe{
            method, QStringLiteral("%1 photo(s) posted").arg(count),
            [method, part, count](Demo &demo) {
                QList<QPair<QString, QByteArray>> files;
                for (int i = 0; i < count; ++i)
                    files.append({part, picture(i)});
                demo.multipart({{"method", method}, {"status_info", "From the pier"}}, files);
            },
            [=](const Demo &demo) {
                const QJsonObject home = newest(demo.feed());
                // The new post's item id is used to ask for its comments, which must be none.
                const int item = home.value(QLatin1StringView("item_id")).toInt();
                const QJsonArray mine =
                    demo.output({{"method", "accountapi.getPhotos"}, {"user_id", "1"}, {"page", "1"}}).toArray();
                const QJsonArray site = demo.output({{"method", "accountapi.getPhotos"}, {"page", "1"}}).toArray();
                const QJsonArray comments = demo.output({{"method", "accountapi.getFeedComments"},
                                                         {"type", "photo"},
                                                         {"item_id", QString::number(item)},
                                                         {"page", "1"}})
                                                .toArray();
                // A new post starts with no comments or likes, both on the post and on each of its
                // photos, and the member has not liked any of them.
                bool untouched = home.value(QLatin1StringView("total_comment")).toInt() == 0 &&
                    home.value(QLatin1StringView("feed_total_like")).toInt() == 0;
                for (const QJsonValue &info : home.value(QLatin1StringView("photo_info")).toArray())
                    untouched = untouched && info[QLatin1StringView("total_comment")].toInt() == 0 &&
                        info[QLatin1StringView("total_like")].toInt() == 0 &&
                        !truth(info[QLatin1StringView("is_liked")]);
                // The post must carry one feed image per file sent. The member's and the site's
                // photo lists must lead with the same photo, and that photo's id must be no lower
                // than 5000001.
                return expect(
                    status(home) == QLatin1StringView("From the pier") &&
                        home.value(QLatin1StringView("feed_image")).toArray().size() == count && untouched &&
                        comments.isEmpty() && !mine.isEmpty() && !site.isEmpty() && mine.first() == site.first() &&
                        mine.first()[QLatin1StringView("photo_id")].toInt() >= 5000001,
                    QStringLiteral("new post \"%1\" with %2 comments; recent photos lead with %3, site's with %4")
                        .arg(status(home))
                        .arg(comments.size())
                        .arg(mine.first()[QLatin1StringView("photo_id")].toInt())
                        .arg(site.first()[QLatin1StringView("photo_id")].toInt()));
            }};
    };
    probes.append(photoPost(QStringLiteral("accountapi.addPhoto"), QStringLiteral("image"), 1));
    probes.append(photoPost(QStringLiteral("accountapi.addMultiPhoto"), QStringLiteral("image[]"), 2));
    probes.append(
        {"accountapi.addAlbum", "new album",
         [](Demo &demo) {
             demo.output({{"method", "accountapi.addAlbum"}, {"title", "Harbour days"}});
         },
         [](const Demo &demo) {
             // Both the member's album list and the site-wide one must lead with the new album.
             const QJsonArray mine =
                 demo.output({{"method", "accountapi.getPhotoAlbums"}, {"user_id", "1"}, {"limit", "10"}}).toArray();
             const QJsonArray site = demo.output({{"method", "accountapi.getPhotoAlbums"}}).toArray();
             return expect(mine.first()[QLatin1StringView("name")] == QLatin1StringView("Harbour days") &&
                               site.first()[QLatin1StringView("name")] == QLatin1StringView("Harbour days"),
                           QStringLiteral("albums lead with \"%1\", the site's with \"%2\"")
                               .arg(mine.first()[QLatin1StringView("name")].toString(),
                                    site.first()[QLatin1StringView("name")].toString()));
         }});
    // A share of the same blog entry, posted the one way or the other.
    const auto shareOf = [](const QString &postType, const QString &comment) {
        // post_type "1" shares to the own wall and "2" to the friends named in "friends". Both
        // share the same blog entry, 501.
        return Fields{{"method", "accountapi.postShare"},
                      {"post_type", postType},
                      {"parent_module_id", "blog"},
                      {"parent_feed_id", "501"},
                      {"post_content", comment}};
    };
    probes.append({"accountapi.postShare", "share on the own wall",
                   [shareOf](Demo &demo) { demo.output(shareOf(QStringLiteral("1"), QStringLiteral("Worth a read"))); },
                   [=](const Demo &demo) {
                       const QJsonObject home = newest(demo.feed());
                       return expect(home.value(QLatin1StringView("parent_module_id")) == QLatin1StringView("blog") &&
                                         status(home) == QLatin1StringView("Worth a read"),
                                     QStringLiteral("the feed leads with \"%1\"").arg(status(home)));
                   }});
    // The friends field goes in a multipart post, as a JSON array string with line breaks.
    probes.append({"accountapi.postShare", "share on friends' walls",
                   [shareOf](Demo &demo) {
                       // Marco and Lena are friends of the member.
                       demo.multipart(shareOf(QStringLiteral("2"), QStringLiteral("You will like this")) +
                                      Fields{{"friends", "[\n    \"2\",\n    \"6\"\n]"}});
                   },
                   [=](const Demo &demo) {
                       QStringList walls;
                       // Member 3 is on the list as a control. Only members 2 and 6 must show the
                       // share on top, written by member 1, so walls must equal exactly ["2",
                       // "6"].
                       for (const int member : {2, 6, 3}) {
                           const QJsonObject top = newest(demo.feed({{"user_id", QString::number(member)}}));
                           if (status(top) == QLatin1StringView("You will like this") &&
                               top.value(QLatin1StringView("parent_module_id")) == QLatin1StringView("blog") &&
                               top.value(QLatin1StringView("user_id")).toInt() == 1)
                               walls << QString::number(member);
                       }
                       const QJsonArray home = demo.feed();
                       // One share to two friends leaves two entries leading the home feed, one
                       // per wall.
                       const bool inFeed = status(home.at(0).toObject()) == QLatin1StringView("You will like this") &&
                           status(home.at(1).toObject()) == QLatin1StringView("You will like this");
                       return expect(walls == QStringList{"2", "6"} && inFeed,
                                     QStringLiteral("the share leads the walls of [%1], in the feed: %2")
                                         .arg(walls.join(QLatin1Char(' ')))
                                         .arg(inFeed));
                   }});
    probes.append(
        {"accountapi.addPhoto", "photo posted into a new album, at the sizes named",
         [](Demo &demo) {
             // The new album's id is noted so the check finds the photo through that album after a
             // restart too.
             const int album = demo.output({{"method", "accountapi.addAlbum"}, {"title", "Pier at night"}})
                                   .toObject()
                                   .value(QLatin1StringView("album_id"))
                                   .toInt();
             demo.noted.insert(QStringLiteral("album"), album);
             // A camera's photo, larger than any size the site names.
             demo.multipart({{"method", "accountapi.addPhoto"},
                             {"status_info", "Lights on the water"},
                             {"album_id", QString::number(album)}},
                            {{"image", FixtureSite::makePicture(QStringLiteral("camera"), 2400, 1600)}});
         },
         [](const Demo &demo) {
             // Three answers each give picture addresses: the album's photo list, the member's
             // album cover and the feed post's own item.
             const QString album = demo.noted.value(QStringLiteral("album")).toString();
             const QJsonObject photo =
                 demo.firstOf({{"method", "accountapi.getPhotos"}, {"album_id", album}, {"page", "undefined"}});
             const QJsonObject cover =
                 demo.firstOf({{"method", "accountapi.getPhotoAlbums"}, {"user_id", "1"}, {"limit", "10"}});
             const QJsonObject post =
                 demo.output({{"method", "accountapi.getItem"},
                              {"type_id", "photo"},
                              {"item_id", QString::number(demo.feed().first()[QLatin1StringView("item_id")].toInt())}})
                     .toObject();
             // Each address the site gives: fetched from this site, a picture at most of the size named.
             QList<QPair<QString, int>> named;
             // Each address is paired with the largest side allowed. Example: the 2400x1600
             // upload, asked for at 500, must come back no larger than 500 on its longer side,
             // e.g. 500x333.
             for (const char *size : {"1024", "500"})
                 named.append({photo[QLatin1StringView("photo_sizes")][QLatin1StringView(size)].toString(),
                               QByteArray(size).toInt()});
             named.append({cover[QLatin1StringView("photo_sizes")][QLatin1StringView("1024")].toString(), 1024});
             for (const char *size : {"100", "240", "500"})
                 named.append({post[QLatin1StringView("photo_sizes")][QLatin1StringView(size)].toString(),
                               QByteArray(size).toInt()});
             // The feed image is held to 1024 on its longer side, like the album cover.
             named.append({post[QLatin1StringView("feed_image")][0].toString(), 1024});
             for (const auto &[address, size] : std::as_const(named)) {
                 const auto [code, bytes] = demo.get(address);
                 const QImage picture = QImage::fromData(bytes);
                 // An address outside the site, a status other than 200, bytes that do not decode,
                 // or a picture larger than named each fail. The message gives the address, the
                 // limit, the status and the size.
                 if (!address.startsWith(demo.url) || code != 200 || picture.isNull() ||
                     qMax(picture.width(), picture.height()) > size)
                     return QStringLiteral("\"%1\" (for %2) answers %3 with a picture of %4x%5")
                         .arg(address)
                         .arg(size)
                         .arg(code)
                         .arg(picture.width())
                         .arg(picture.height());
             }
             return QString();
         }});
    probes.append({"accountapi.deleteFeed", "status deleted",
                   [=](Demo &demo) {
                       // Both the status and its deletion happen in the write. The check after a
                       // restart then sees only what the kept lines replay.
                       demo.output({{"method", "accountapi.updateStatus"}, {"status_info", "Typo, sorry"}});
                       const QJsonObject made = newest(demo.feed());
                       // The id of the status to delete is read from the top of the home feed,
                       // right after it was posted.
                       demo.output({{"method", "accountapi.deleteFeed"},
                                    {"type_id", "user_status"},
                                    {"item_id", QString::number(made.value(QLatin1StringView("item_id")).toInt())}});
                   },
                   [=](const Demo &demo) {
                       return expect(status(newest(demo.feed())) != QLatin1StringView("Typo, sorry"),
                                     QStringLiteral("the deleted status is still there"));
                   }});
    // Builds one event probe with or without a category. categoryName is the name the check
    // expects the event's "categories" to show, and empty when none is sent.
    const auto eventProbe = [](const QString &name, const QString &category, const QString &categoryName) {
        return Probe{QStringLiteral("accountapi.postEvent"), name,
                     [category](Demo &demo) {
                         Fields fields{{"method", "accountapi.postEvent"}, {"title", "Picnic in the park"},
                                       {"content", "Bring a blanket."},    {"start_time", "06/20/2027/12/0"},
                                       {"end_time", "06/20/2027/16/0"},    {"location", "Old Park"}};
                         // Without a category the field is left out entirely rather than sent
                         // empty.
                         if (!category.isEmpty())
                             fields.append({"category", category});
                         // The event id from the answer is noted so the check asks for this
                         // event's members, even after a restart.
                         demo.noted.insert(QStringLiteral("id"),
                                           demo.output(fields).toObject().value(QLatin1StringView("event_id")).toInt());
                     },
                     [categoryName](const Demo &demo) {
                         const QJsonObject event =
                             demo.firstOf({{"method", "accountapi.getEventsV2"}, {"view", "my"}, {"page", "1"}});
                         const QJsonObject members =
                             demo.output({{"method", "accountapi.getEventMemberV2"},
                                          {"event_id", demo.noted.value(QStringLiteral("id")).toString()}})
                                 .toObject();
                         int answers = 0;
                         // Adds up the members in every answer group. A new event must have
                         // exactly one: its maker, first under "attending".
                         for (const QJsonValue &group : members)
                             answers += int(group[QLatin1StringView("value")].toArray().size());
                         return expect(
                             event.value(QLatin1StringView("title")) == QLatin1StringView("Picnic in the park") &&
                                 event.value(QLatin1StringView("categories")).toString() == categoryName &&
                                 answers == 1 &&
                                 members.value(QLatin1StringView(
                                     "attending"))[QLatin1StringView("value")][0][QLatin1StringView("full_name")] ==
                                     fixture::demoAccount().fullName,
                             QStringLiteral("the new event \"%1\" in \"%2\" with %3 answers")
                                 .arg(event.value(QLatin1StringView("title")).toString(),
                                      event.value(QLatin1StringView("categories")).toString())
                                 .arg(answers));
                     }};
    };
    probes.append(
        eventProbe(QStringLiteral("new event in a category"), QStringLiteral("5"), QStringLiteral("Meetups")));
    probes.append(eventProbe(QStringLiteral("new event without a category"), QString(), QString()));
    probes.append(
        {"accountapi.updateRSVP", "RSVP",
         [](Demo &demo) {
             // The check reads the same rsvp_id back from the event. It looks for the demo account
             // first in the "not_attending" group of event 306.
             demo.output({{"method", "accountapi.updateRSVP"}, {"event_id", "306"}, {"rsvp_id", "3"}});
         },
         [](const Demo &demo) {
             const QJsonObject event =
                 demo.output({{"method", "accountapi.getEventV2"}, {"event_id", "306"}}).toObject();
             const QJsonObject members =
                 demo.output({{"method", "accountapi.getEventMemberV2"}, {"event_id", "306"}}).toObject();
             return expect(
                 event.value(QLatin1StringView("rsvp_id")).toInt() == 3 &&
                     members.value(QLatin1StringView(
                         "not_attending"))[QLatin1StringView("value")][0][QLatin1StringView("full_name")] ==
                         fixture::demoAccount().fullName,
                 QStringLiteral("the event's RSVP reads %1").arg(event.value(QLatin1StringView("rsvp_id")).toInt()));
         }});
    probes.append({"accountapi.sendEmail", "mail sent",
                   [](Demo &demo) {
                       demo.output({{"method", "accountapi.sendEmail"}, {"to", "6"}, {"message", "Tea on Sunday?"}});
                   },
                   [](const Demo &demo) {
                       // mailWith reads only the first page of mail threads, so the thread with
                       // member 6 must be there and end with the text sent.
                       return expect(demo.mailWith(6).value(QLatin1StringView("text")) ==
                                         QLatin1StringView("Tea on Sunday?"),
                                     QStringLiteral("the thread with Lena ends with \"%1\"")
                                         .arg(demo.mailWith(6).value(QLatin1StringView("text")).toString()));
                   }});
    // Reads a thread's posts from the "thread" array of getThreadById.
    const auto threadPosts = [](const Demo &demo, int thread) {
        return demo.output({{"method", "accountapi.getThreadById"}, {"thread_id", QString::number(thread)}})
            .toObject()
            .value(QLatin1StringView("thread"))
            .toArray();
    };
    probes.append(
        {"accountapi.addThread", "forum thread started",
         [](Demo &demo) {
             const QJsonObject made = demo.output({{"method", "accountapi.addThread"},
                                                   {"forum_id", QString::number(fixture::forums::SubForumWithThreads)},
                                                   {"title", "Winter tyres?"},
                                                   {"text", "Which ones do you use?"}})
                                          .toObject();
             // The new thread's id is taken from the first entry of the answer's "thread" array.
             demo.noted.insert(QStringLiteral("id"),
                               made.value(QLatin1StringView("thread"))[0][QLatin1StringView("thread_id")].toInt());
         },
         [threadPosts](const Demo &demo) {
             const QJsonArray posts = threadPosts(demo, demo.noted.value(QStringLiteral("id")).toInt());
             // A new thread holds exactly one post, the opening text.
             return expect(posts.size() == 1 &&
                               posts.first()[QLatin1StringView("text")] == QLatin1StringView("Which ones do you use?"),
                           QStringLiteral("the new thread has %1 posts").arg(posts.size()));
         }});
    probes.append({"accountapi.addPost", "forum reply",
                   [](Demo &demo) {
                       // The reply is added to ShortThread. The check expects it last, with the
                       // phrase for a post made just now.
                       demo.output({{"method", "accountapi.addPost"},
                                    {"thread_id", QString::number(fixture::forums::ShortThread)},
                                    {"text", "Agreed, thanks!"}});
                   },
                   [threadPosts](const Demo &demo) {
                       const QJsonArray posts = threadPosts(demo, fixture::forums::ShortThread);
                       const QJsonObject last = posts.last().toObject();
                       return expect(last.value(QLatin1StringView("text")) == QLatin1StringView("Agreed, thanks!") &&
                                         last.value(QLatin1StringView("time_phrase")) == fixture::timePhrase(0),
                                     QStringLiteral("the thread ends with \"%1\", %2")
                                         .arg(last.value(QLatin1StringView("text")).toString(),
                                              last.value(QLatin1StringView("time_phrase")).toString()));
                   }});
    probes.append({"accountapi.addListing", "listing added",
                   [](Demo &demo) {
                       // Takes the first category the site offers rather than a fixed one, so the
                       // listing uses whatever category the site lists first.
                       const QString category = demo.output({{"method", "accountapi.getMarketPlaceCategories"}})
                                                    .toArray()
                                                    .first()[QLatin1StringView("category_id")]
                                                    .toString();
                       demo.output({{"method", "accountapi.addListing"},
                                    {"title", "Rowing machine"},
                                    {"price", "120"},
                                    {"currency_id", "EUR"},
                                    {"country_iso", "PT"},
                                    {"city", "Porto"},
                                    {"category_id", category},
                                    {"mini_description", "Folds away."},
                                    {"description", "Used twice."}});
                   },
                   [](const Demo &demo) {
                       const QJsonObject mine =
                           demo.output({{"method", "accountapi.getListings"}, {"list", "my"}, {"page", "1"}})
                               .toArray()
                               .first()
                               .toObject();
                       // The member's own listings, newest first, must lead with the new one. Its
                       // time_stamp must be the phrase for now.
                       return expect(mine.value(QLatin1StringView("title")) == QLatin1StringView("Rowing machine") &&
                                         mine.value(QLatin1StringView("time_stamp")) == fixture::timePhrase(0),
                                     QStringLiteral("the member's listings lead with \"%1\", %2")
                                         .arg(mine.value(QLatin1StringView("title")).toString(),
                                              mine.value(QLatin1StringView("time_stamp")).toString()));
                   }});
    // The raw is_friend_request value of a member's profile, read with truth() by the checks.
    const auto asked = [](const Demo &demo, int member) {
        return demo.output({{"method", "accountapi.getUserInfo"}, {"user_id", QString::number(member)}})
            .toObject()
            .value(QLatin1StringView("is_friend_request"));
    };
    const auto isFriend = [](const Demo &demo, int member) {
        // Looks at the first two pages of member 1's friends, so a friend listed beyond page 2
        // reads as not a friend.
        return !findIn(demo.output({{"method", "accountapi.getFriends"}, {"user_id", "1"}, {"page", "1"}}).toArray(),
                       QStringLiteral("user_id"), member)
                    .isEmpty() ||
            !findIn(demo.output({{"method", "accountapi.getFriends"}, {"user_id", "1"}, {"page", "2"}}).toArray(),
                    QStringLiteral("user_id"), member)
                 .isEmpty();
    };
    probes.append({"accountapi.addFriendRequest", "friend request sent",
                   [](Demo &demo) {
                       demo.output({{"method", "accountapi.addFriendRequest"}, {"user_id", "3"}});
                   },
                   [asked](const Demo &demo) {
                       // After the request to member 3, that member's profile must say a request
                       // is pending.
                       return expect(truth(asked(demo, 3)), QStringLiteral("Aiko's answer says no request"));
                   }});
    probes.append({"accountapi.approveFriendRequest", "friend request confirmed",
                   [](Demo &demo) {
                       demo.output({{"method", "accountapi.approveFriendRequest"}, {"request_id", "81"}});
                   },
                   [isFriend](const Demo &demo) {
                       // Accepting request 81 must make member 4 a friend and leave the friend
                       // badge at 2.
                       return expect(isFriend(demo, 4) && demo.badge(QStringLiteral("friend")) == 2,
                                     QStringLiteral("friend badge %1").arg(demo.badge(QStringLiteral("friend"))));
                   }});
    probes.append({"accountapi.denyFriendRequest", "friend request denied",
                   [](Demo &demo) {
                       demo.output({{"method", "accountapi.denyFriendRequest"}, {"request_id", "82"}});
                   },
                   [isFriend, asked](const Demo &demo) {
                       // Denying request 82 must neither make member 9 a friend nor leave a
                       // pending request to them. The friend badge must likewise read 2.
                       return expect(!isFriend(demo, 9) && !truth(asked(demo, 9)) &&
                                         demo.badge(QStringLiteral("friend")) == 2,
                                     QStringLiteral("friend badge %1").arg(demo.badge(QStringLiteral("friend"))));
                   }});
    probes.append({"accountapi.uploadProfilePic", "profile picture",
                   [](Demo &demo) {
                       demo.multipart({{"method", "accountapi.uploadProfilePic"}}, {{"image", picture(7)}});
                   },
                   [](const Demo &demo) {
                       // The served file must equal the uploaded bytes exactly, so any resizing or
                       // re-encoding of the profile picture fails.
                       return expect(demo.fetch(QStringLiteral("pictures/member-1.png")) == picture(7),
                                     QStringLiteral("the member's picture is not the one sent"));
                   }});
    probes.append({"accountapi.getNotifications", "notifications seen",
                   [](Demo &demo) {
                       // Only reading the notifications is the write here: the check expects
                       // reading them to clear the badge to 0.
                       demo.output({{"method", "accountapi.getNotifications"}});
                   },
                   [](const Demo &demo) {
                       return expect(
                           demo.badge(QStringLiteral("notification")) == 0,
                           QStringLiteral("notification badge %1").arg(demo.badge(QStringLiteral("notification"))));
                   }});
    probes.append({"accountapi.getPendingFriendRequest", "friend requests seen",
                   [](Demo &demo) {
                       // As with notifications, reading pending friend requests must clear the
                       // friend badge.
                       demo.output({{"method", "accountapi.getPendingFriendRequest"}});
                   },
                   [](const Demo &demo) {
                       return expect(demo.badge(QStringLiteral("friend")) == 0,
                                     QStringLiteral("friend badge %1").arg(demo.badge(QStringLiteral("friend"))));
                   }});
    probes.append({"accountapi.getThread", "mail thread read",
                   [](Demo &demo) {
                       // The mail badge is noted before the read, so the check after a restart
                       // still expects one less than this first count.
                       demo.noted.insert(QStringLiteral("mail"), demo.badge(QStringLiteral("mail")));
                       demo.output({{"method", "accountapi.getThread"},
                                    {"thread_id", demo.mailWith(2).value(QLatin1StringView("thread_id")).toString()}});
                   },
                   [](const Demo &demo) {
                       // The thread with member 2 must now be marked read ("1" as a string), and
                       // the mail badge must be one lower than noted.
                       return expect(demo.mailWith(2).value(QLatin1StringView("isRead")) == QLatin1StringView("1") &&
                                         demo.badge(QStringLiteral("mail")) ==
                                             demo.noted.value(QStringLiteral("mail")).toInt() - 1,
                                     QStringLiteral("mail badge %1").arg(demo.badge(QStringLiteral("mail"))));
                   }});
    // Its method is a web path, not an API method: the kept-operations list names paths too, and
    // the row matches on the string.
    probes.append({"/mobile/user/register/", "member signed up",
                   [](Demo &demo) { demo.signUp(QStringLiteral("ada.brook@example.org"), QStringLiteral("kettle42")); },
                   [](const Demo &demo) {
                       const QJsonObject in =
                           demo.signIn(QStringLiteral("ada.brook@example.org"), QStringLiteral("kettle42"));
                       const QJsonObject wrong =
                           demo.signIn(QStringLiteral("ada.brook@example.org"), QStringLiteral("kettle43"));
                       // The right password must give a string token, and one wrong character must
                       // give no token at all.
                       return expect(in.value(QLatin1StringView("token")).isString() &&
                                         !wrong.contains(QLatin1StringView("token")),
                                     QStringLiteral("sign-in answers %1, with a wrong password %2")
                                         .arg(QString::fromUtf8(QJsonDocument(in).toJson(QJsonDocument::Compact)),
                                              QString::fromUtf8(QJsonDocument(wrong).toJson(QJsonDocument::Compact))));
                   }});
    probes.append({"/chat/read/", "chat read",
                   [](Demo &demo) {
                       QUrlQuery query;
                       // The secret is percent-encoded before it goes into the query, for the same
                       // reason form values are.
                       query.addQueryItem(
                           QStringLiteral("secret"),
                           QString::fromLatin1(QUrl::toPercentEncoding(fixture::chatSecretOf(*demo.site))));
                       query.addQueryItem(QStringLiteral("with"), QStringLiteral("5"));
                       demo.fetch(QStringLiteral("chat/read/?") + query.query(QUrl::FullyEncoded));
                   },
                   [](const Demo &demo) {
                       // Reading the chat with member 5 must mark the mail thread with that member
                       // read.
                       return expect(demo.mailWith(5).value(QLatin1StringView("isRead")) == QLatin1StringView("1"),
                                     QStringLiteral("the thread with Tomás reads unread"));
                   }});
    return probes;
}

const QList<Probe> &probes()
{
    // Built once, so each probe keeps its index for the whole run. Test rows store that index, and
    // the test function looks the probe up by it.
    static const QList<Probe> all = likeProbes() + postProbes();
    return all;
}

}

class TestDemoTruth : public QObject
{
    Q_OBJECT

private slots:
    void everyKeptOperationShows_data();
    void everyKeptOperationShows();
    void whatWasMadeIsFound_data();
    void whatWasMadeIsFound();
    void everyHitOpensItsItem_data();
    void everyHitOpensItsItem();
    void webPagesShowWhatTheyName_data();
    void webPagesShowWhatTheyName();
    void eventsLieAheadWithTheirOwners();
    void sharesLandOnFriendsWallsOnly_data();
    void sharesLandOnFriendsWallsOnly();
    void theWallSearchFindsFriendsOnly();
    void aShareKeptBeforeStrangersWereRefusedStillLands();
    void aShareOfAShareCarriesThePictureShared();
    void aSignUpIsKeptWithoutItsPassword();
    void itemsReadAsMembersWroteThem();

private:
    // A demo site on `folder`, what it kept there played back.
    bool serve(const QString &folder);
    // Replaced on every serve and reset at the end of each test, so no site outlives its test.
    std::unique_ptr<FixtureSite> m_site;
    // One manager serves every test and every site, including the one started anew after a
    // restart.
    QNetworkAccessManager m_network;
};

bool TestDemoTruth::serve(const QString &folder)
{
    // The old site is destroyed before the new one is made, so two sites never hold the same data
    // folder at once.
    m_site.reset();
    m_site = std::make_unique<FixtureSite>();
    m_site->installDemoData();
    // Fails if the kept file cannot be set up or the site cannot listen. keepPosts receives the
    // same list of methods the rows are built from.
    return m_site->keepPosts(QDir(folder).filePath(QStringLiteral("posts.jsonl")), fixture::demoPostMethods()) &&
        m_site->listen();
}

// Rows from the demo's own list of what it keeps: an operation added there without a probe here
// fails its row. Each is tried on a fresh data folder, and on one whose last line a site killed while
// writing left cut short: what the member does next is kept all the same.
void TestDemoTruth::everyKeptOperationShows_data()
{
    // probe is an index into probes(), or -1 when no probe covers the method.
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("probe");
    QTest::addColumn<bool>("tornLine");
    // Each method appears twice, once on a fresh folder and once after a cut line.
    for (const bool torn : {false, true}) {
        for (const QString &method : fixture::demoPostMethods()) {
            bool probed = false;
            // Every probe with a matching method gets its own row, so one method can yield several
            // rows.
            for (qsizetype i = 0; i < probes().size(); ++i) {
                if (probes().at(i).method != method)
                    continue;
                probed = true;
                QTest::addRow("%s%s", qPrintable(probes().at(i).name), torn ? ", after a cut line" : "")
                    << method << int(i) << torn;
            }
            // A kept method that no probe names gets a row that fails, so adding an operation to
            // the kept list forces a probe here.
            if (!probed)
                QTest::addRow("%s%s", qPrintable(method), torn ? ", after a cut line" : "") << method << -1 << torn;
        }
    }
}

void TestDemoTruth::everyKeptOperationShows()
{
    QFETCH(QString, method);
    QFETCH(int, probe);
    QFETCH(bool, tornLine);
    // The -1 rows fail right away with the uncovered method's name.
    if (probe < 0)
        QFAIL(qPrintable(QStringLiteral("nothing checks what %1 does").arg(method)));
    const Probe &tried = probes().at(probe);

    QTemporaryDir folder;
    // Writes a line cut off partway and with no newline, as a site killed mid-write would leave
    // it. The site must still start and keep what comes next.
    if (tornLine) {
        QFile kept(QDir(folder.path()).filePath(QStringLiteral("posts.jsonl")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write(R"({"verb":"POST","at":"2026-12-01T10:00:00.000Z","path":"/api.php","params":{"method":"accoun)");
    }
    QVERIFY(serve(folder.path()));
    // noted starts empty. The write fills it and both checks read it.
    Demo demo{&m_network, m_site.get(), m_site->url(), {}};
    tried.write(demo);
    const QString now = tried.check(demo);
    QVERIFY2(now.isEmpty(), qPrintable(now));

    // Started again on the same folder.
    QVERIFY(serve(folder.path()));
    demo.site = m_site.get();
    demo.url = m_site->url();
    const QString again = tried.check(demo);
    QVERIFY2(again.isEmpty(), qPrintable(QStringLiteral("after a restart: ") + again));
    // Stops the site while the temporary folder still exists; the folder is removed when it goes
    // out of scope.
    m_site.reset();
}

// What the member makes is found by the search, by a word anywhere in its title or text, and the
// hit opens it; again once the site started anew. Rows from the demo's list of kept operations: those
// that make something the search lists.
void TestDemoTruth::whatWasMadeIsFound_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("type");
    QTest::addColumn<Fields>("fields");
    // The picture column's bytes go in as a file part, and an empty one means a plain form post.
    QTest::addColumn<QByteArray>("picture"); // sent as "image" when not empty
    // Each maker puts the same word in its title or text, so one search finds them all. The type
    // is the item_type_id its hit should carry.
    const QList<std::tuple<QString, QString, Fields, QByteArray>> makers{
        {"accountapi.updateStatus", "user_status", {{"status_info", "Out walking the zebrawood trail"}}, {}},
        {"accountapi.addPhoto", "photo", {{"status_info", "The zebrawood bench at dusk"}}, picture(3)},
        {"accountapi.addMultiPhoto", "photo", {{"status_info", "More zebrawood"}}, picture(4)},
        {"accountapi.addAlbum", "photo_album", {{"title", "Walks"}, {"description", "Along the zebrawood"}}, {}},
        {"accountapi.postEvent",
         "event",
         {{"title", "Zebrawood walk"},
          {"content", "Meet at the gate."},
          {"start_time", "06/20/2027/12/0"},
          {"end_time", "06/20/2027/16/0"},
          {"location", "Old Park"}},
         {}},
        {"accountapi.addThread",
         "forum",
         {{"forum_id", QString::number(fixture::forums::SubForumWithThreads)},
          {"title", "Zebrawood paths?"},
          {"text", "Where do they start?"}},
         {}},
        {"accountapi.addListing",
         "marketplace",
         {{"title", "Walking poles"},
          {"price", "20"},
          {"currency_id", "EUR"},
          {"country_iso", "PT"},
          {"city", "Porto"},
          {"category_id", "8"},
          {"mini_description", "Zebrawood grips."},
          {"description", "Barely used."}},
         {}},
    };
    // Rows follow the order of the kept-operations list, and only makers whose method is on it
    // become rows.
    for (const QString &method : fixture::demoPostMethods()) {
        for (const auto &[made, type, fields, bytes] : makers) {
            if (made == method)
                QTest::addRow("%s", qPrintable(type)) << method << type << fields << bytes;
        }
    }
}

void TestDemoTruth::whatWasMadeIsFound()
{
    QFETCH(QString, method);
    QFETCH(QString, type);
    QFETCH(Fields, fields);
    QFETCH(QByteArray, picture);
    QTemporaryDir folder;
    QVERIFY(serve(folder.path()));
    Demo demo{&m_network, m_site.get(), m_site->url(), {}};
    // The method field comes first, then the maker's fields in order.
    const Fields sent = Fields{{"method", method}} + fields;
    if (picture.isEmpty())
        demo.output(sent);
    else
        demo.multipart(sent, {{method.endsWith(u"MultiPhoto") ? "image[]" : "image", picture}});
    // The second pass starts the site anew on the same folder and repeats the search without
    // writing again.
    for (const bool restarted : {false, true}) {
        if (restarted) {
            QVERIFY(serve(folder.path()));
            demo.site = m_site.get();
            demo.url = m_site->url();
        }
        // A word from the middle of the text, in another case.
        QJsonObject found;
        // If several hits of the type match, the last one is kept.
        for (const QJsonValue &hit : demo.search(QStringLiteral("ZEBRAW"))) {
            if (hit[QLatin1StringView("item_type_id")] == type)
                found = hit.toObject();
        }
        QVERIFY2(!found.isEmpty(),
                 qPrintable(QStringLiteral("no %1 found%2").arg(type, restarted ? " after a restart" : "")));
        const QString opened = demo.opens(found);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
    }
    m_site.reset();
}

// Every hit of every kind opens the item it names. Rows by kind of hit.
void TestDemoTruth::everyHitOpensItsItem_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("query");
    // Each kind is searched with the single letter "e", so every demo item of that kind with an
    // "e" in its title is opened.
    for (const char *type : {"pages", "user_status", "photo", "link", "blog", "video", "event", "music_song",
                             "music_album", "marketplace", "forum", "photo_album"})
        QTest::addRow("%s", type) << QString::fromLatin1(type) << QStringLiteral("e");
    // Members are searched with "an" instead.
    QTest::addRow("user") << QStringLiteral("user") << QStringLiteral("an");
    // A word begun finds the names it begins, entities and all.
    QTest::addRow("page by a word begun") << QStringLiteral("pages") << QStringLiteral("har");
    QTest::addRow("song by a word begun") << QStringLiteral("music_song") << QStringLiteral("har");
}

void TestDemoTruth::everyHitOpensItsItem()
{
    QFETCH(QString, type);
    QFETCH(QString, query);
    QTemporaryDir folder;
    QVERIFY(serve(folder.path()));
    const Demo demo{&m_network, m_site.get(), m_site->url(), {}};
    int hits = 0;
    // Hits of other kinds are skipped. hits counts only those of the row's type.
    for (const QJsonValue &hit : demo.search(query)) {
        if (hit[QLatin1StringView("item_type_id")] != type)
            continue;
        ++hits;
        const QString opened = demo.opens(hit.toObject());
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
    }
    // A kind with no hit at all fails, so a kind the search stops returning cannot pass by opening
    // nothing.
    QVERIFY2(hits > 0, qPrintable(QStringLiteral("\"%1\" finds no %2").arg(query, type)));
    if (query == QLatin1StringView("har") && type == QLatin1StringView("pages")) {
        QStringList titles;
        for (const QJsonValue &hit : demo.search(query))
            titles << hit[QLatin1StringView("item_title")].toString();
        // Search titles keep the site's entity form, so the title must be listed with "&amp;", not
        // a bare "&".
        QVERIFY2(titles.contains(QStringLiteral("Harbour Bakery &amp; Tea Room")), qPrintable(titles.join(u'|')));
    }
    m_site.reset();
}

// The site's web pages that the client opens show the item, member or settings they name: its
// title, its text and its pictures, never a page that only names its own address.
void TestDemoTruth::webPagesShowWhatTheyName_data()
{
    // Two paths end in "&" after the token, as the client asks for them.
    QTest::addColumn<QString>("path"); // under the site, as the client asks for it
    QTest::addColumn<QStringList>("shown");
    QTest::addRow("page") << "mobile/pages/3/&loginToken=t" << QStringList{"Harbour Rowing Club", "page-3.png"};
    QTest::addRow("blog entry") << "mobile/blog/501/&loginToken=t"
                                << QStringList{"My grandmother's apple cake", "sour cream"};
    QTest::addRow("video") << "mobile/video/800/&loginToken=t"
                           << QStringList{"Sunrise over the harbour", "video-800.png"};
    // %1 is filled at run time with the id of a post made on page 2's wall.
    QTest::addRow("page-wall post") << "mobile/index.php?do=/pages_comment/%1/&loginToken=t"
                                    << QStringList{"Fresh bread on Saturday", "Dana Whitfield"};
    QTest::addRow("member profile") << "mobile/user/profile/user_2/&loginToken=t" << QStringList{"Marco Bellandi"};
    QTest::addRow("own profile") << "index.php?do=mobile/user/profile/&loginToken=t&"
                                 << QStringList{"Dana Whitfield", "demo@quorvia.test"};
    QTest::addRow("account settings") << "index.php?do=mobile/user/setting/&loginToken=t&"
                                      << QStringList{"Account Settings", "demo@quorvia.test"};
}

void TestDemoTruth::webPagesShowWhatTheyName()
{
    QFETCH(QString, path);
    QFETCH(QStringList, shown);
    QTemporaryDir folder;
    QVERIFY(serve(folder.path()));
    const Demo demo{&m_network, m_site.get(), m_site->url(), {}};
    // Only the page-wall row has a placeholder. It first posts to page 2's wall and then takes the
    // new post's id from the top of the home feed.
    if (path.contains(u"%1")) {
        const QString val = QStringLiteral(
            "{\"callback_item_id\":\"2\",\"callback_module\":\"pages\",\"parent_user_id\":\"0\",\"user_status\":"
            "\"Fresh bread on Saturday\",\"status_info\":\"Fresh bread on Saturday\",\"owner_user_id\":\"2\"}");
        demo.output({{"method", "accountapi.updateStatus"}, {"val", val}, {"is_callback", "1"}});
        path = path.arg(demo.feed().first()[QLatin1StringView("item_id")].toInt());
    }
    const auto [status, page] = demo.get(demo.url + path);
    const QString html = QString::fromUtf8(page);
    QCOMPARE(status, 200);
    // The generic placeholder page counts as failure even with status 200.
    QVERIFY2(!html.contains(QLatin1StringView("This is the mobile page of")), qPrintable(html));
    for (const QString &text : shown)
        QVERIFY2(html.contains(text), qPrintable(QStringLiteral("no \"%1\" in %2").arg(text, html)));
    // The login token from the address must not be echoed into the page.
    QVERIFY(!html.contains(QLatin1StringView("loginToken")));
    m_site.reset();
}

// The events are dated from the demo's kept "now": those the site lists lie ahead of it, and each
// has its owner, a member of the demo.
void TestDemoTruth::eventsLieAheadWithTheirOwners()
{
    QTemporaryDir folder;
    QVERIFY(serve(folder.path()));
    const Demo demo{&m_network, m_site.get(), m_site->url(), {}};
    // Events are compared with the date the demo store gives as its start, not with today's date.
    const QDate today = fixture::DemoStore::of(*m_site).startedAt().date();
    int seen = 0;
    // Reads nine pages without stopping at an empty one. Events beyond page 9 would be missed and
    // the total would then fall short.
    for (int page = 1; page < 10; ++page) {
        const QJsonArray events =
            demo.output({{"method", "accountapi.getEventsV2"}, {"page", QString::number(page)}}).toArray();
        for (const QJsonValue &event : events) {
            ++seen;
            // The start phrase is parsed in the C locale as a full month name, day and four-digit
            // year. One that does not parse fails as invalid.
            const QDate day = QLocale::c().toDate(event[QLatin1StringView("start_time_phrase")].toString(),
                                                  QStringLiteral("MMMM d, yyyy"));
            // Each event's user_id must name a demo member, and the answer's full_name must be
            // that member's.
            const fixture::DemoMember *owner = fixture::demoMember(event[QLatin1StringView("user_id")].toInt());
            QVERIFY2(day.isValid() && day >= today,
                     qPrintable(event[QLatin1StringView("start_time_phrase")].toString()));
            QVERIFY(owner);
            QCOMPARE(event[QLatin1StringView("full_name")].toString(), owner->fullName);
        }
    }
    // Every event the demo has must be listed, each counted once.
    QCOMPARE(seen, fixture::events::EventCount);
    m_site.reset();
}

namespace {

// The walls a share's text leads (the member's own is 1), among those of `members`.
QList<int> wallsLedBy(const Demo &demo, const QString &text, const QList<int> &members)
{
    // Keeps the members, in the order given, whose wall's top entry has the text and was written
    // by member 1.
    QList<int> walls;
    for (const int member : members) {
        const QJsonArray wall = demo.feed({{"user_id", QString::number(member)}});
        const QJsonObject top = wall.first().toObject();
        if (top.value(QLatin1StringView("feed_status")).toString() == text &&
            top.value(QLatin1StringView("user_id")).toInt() == 1)
            walls << member;
    }
    return walls;
}

}

// A share goes on the member's own wall or on friends' walls; one that names anyone else (a stranger
// or nobody at all) is refused as a whole, in an "error" the client reads, and lands nowhere.
void TestDemoTruth::sharesLandOnFriendsWallsOnly_data()
{
    // An empty friends value means a share to the own wall, with post_type "1".
    QTest::addColumn<QString>("friends"); // empty: the member's own wall
    QTest::addColumn<QList<int>>("landsOn");
    QTest::addRow("own wall") << QString() << QList<int>{1};
    QTest::addRow("a friend's wall") << "[\"2\"]" << QList<int>{2};
    QTest::addRow("two friends' walls") << "[\"2\", \"6\"]" << QList<int>{2, 6};
    // A stranger alone, a friend with a stranger, or an unknown id must each be refused as a
    // whole, so nothing lands.
    QTest::addRow("a stranger's wall") << "[\"3\"]" << QList<int>{};
    QTest::addRow("a friend and a stranger") << "[\"2\", \"3\"]" << QList<int>{};
    QTest::addRow("an unknown member") << "[\"999\"]" << QList<int>{};
}

void TestDemoTruth::sharesLandOnFriendsWallsOnly()
{
    QFETCH(QString, friends);
    QFETCH(QList<int>, landsOn);
    QTemporaryDir folder;
    QVERIFY(serve(folder.path()));
    const Demo demo{&m_network, m_site.get(), m_site->url(), {}};
    const QString text = QStringLiteral("Have a look at this");
    Fields share{{"method", "accountapi.postShare"},
                 {"post_type", friends.isEmpty() ? "1" : "2"},
                 {"parent_module_id", "blog"},
                 {"parent_feed_id", "501"},
                 {"post_content", text}};
    if (!friends.isEmpty())
        share.append({QStringLiteral("friends"), friends});
    // The own-wall share is a plain form post. Shares naming friends go in a multipart post, as
    // the client sends them.
    const QJsonObject answer = friends.isEmpty() ? demo.answer(share) : demo.multipart(share);
    const QJsonValue error = answer.value(QLatin1StringView("output"))[QLatin1StringView("error")];
    // An "error" string must be there exactly when the row expects the share to land nowhere.
    QCOMPARE(error.isString(), landsOn.isEmpty());
    // Members 1, 2, 3 and 6 are checked together, so an extra wall or a missing one both fail.
    QCOMPARE(wallsLedBy(demo, text, {1, 2, 3, 6}), landsOn);
    // A refused share must not lead the home feed either.
    if (landsOn.isEmpty())
        QVERIFY(demo.feed().first()[QLatin1StringView("feed_status")].toString() != text);

    // A refused share is not kept: the restarted site has it nowhere either.
    QVERIFY(serve(folder.path()));
    const Demo again{&m_network, m_site.get(), m_site->url(), {}};
    // Same walls after the restart, so neither a kept landed share nor a kept refused one changes.
    QCOMPARE(wallsLedBy(again, text, {1, 2, 3, 6}), landsOn);
    m_site.reset();
}

// The wall search of the share offers the member's friends only, whose walls take a share.
void TestDemoTruth::theWallSearchFindsFriendsOnly()
{
    QTemporaryDir folder;
    QVERIFY(serve(folder.path()));
    const Demo demo{&m_network, m_site.get(), m_site->url(), {}};
    // searchFriend with "a" must return the member's friends whose name contains an "a", and
    // nobody else.
    const QJsonArray found = demo.output({{"method", "accountapi.searchFriend"}, {"search_for", "a"}}).toArray();
    QList<int> ids;
    for (const QJsonValue &member : found)
        ids << member[QLatin1StringView("user_id")].toInt();
    QList<int> friends;
    for (const fixture::DemoMember *member : fixture::demoFriendsOf(1, m_site.get())) {
        // The expected list applies the same case-insensitive "a" test to the demo's friends of
        // member 1.
        if (member->fullName.contains(QLatin1Char('a'), Qt::CaseInsensitive))
            friends << member->id;
    }
    // Both lists are sorted so the comparison ignores the order the site returns.
    std::sort(ids.begin(), ids.end());
    std::sort(friends.begin(), friends.end());
    // An empty expected list would let an empty answer pass, so it must hold at least one friend.
    QVERIFY(!friends.isEmpty());
    QCOMPARE(ids, friends);
    // A stranger the whole site knows by that name is not offered.
    QVERIFY(demo.output({{"method", "accountapi.searchFriend"}, {"search_for", "Aiko"}}).toArray().isEmpty());
    m_site.reset();
}

// A data folder from before strangers' walls were refused keeps what its share did then: it landed on
// the friends' walls it named.
void TestDemoTruth::aShareKeptBeforeStrangersWereRefusedStillLands()
{
    QTemporaryDir folder;
    QFile kept(QDir(folder.path()).filePath(QStringLiteral("posts.jsonl")));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    // Sent a minute ago, so that it leads the walls it landed on.
    const QByteArray at = QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs).toLatin1();
    // A single kept line naming friends 2 and 6 and stranger 3, ended by a newline.
    kept.write(R"({"verb":"POST","at":")" + at +
               R"(","path":"/api.php","params":{)"
               R"("method":"accountapi.postShare","post_type":"2","parent_module_id":"blog","parent_feed_id":"501",)"
               R"("post_content":"Kept from before","friends":"[\"2\", \"3\", \"6\"]"}})"
               "\n");
    // Closing flushes the line to disk before the site reads the folder.
    kept.close();
    QVERIFY(serve(folder.path()));
    const Demo demo{&m_network, m_site.get(), m_site->url(), {}};
    // The kept share lands on the friends' walls and not on member 3's, without being refused as a
    // whole as a new one would be.
    QCOMPARE(wallsLedBy(demo, QStringLiteral("Kept from before"), {2, 3, 6}), (QList<int>{2, 6}));
    m_site.reset();
}

// A share of a share (of a photo the member shared, or of a share in the demo data) carries the
// picture of the item shared, as the share it was made from does: a share has none of its own.
void TestDemoTruth::aShareOfAShareCarriesThePictureShared()
{
    QTemporaryDir folder;
    QVERIFY(serve(folder.path()));
    const Demo demo{&m_network, m_site.get(), m_site->url(), {}};
    // The item's kind is read from the nested type_id, and it is what a share sends as
    // parent_module_id.
    const auto typeOf = [](const QJsonObject &item) {
        return item.value(QLatin1StringView("quorvia"))[QLatin1StringView("type_id")].toString();
    };
    // Shares to the own wall and returns the new top of the home feed, or an empty object when the
    // top is not the share just made.
    const auto shareOnOwnWall = [&](const QJsonObject &item, const QString &comment) {
        demo.answer({{"method", "accountapi.postShare"},
                     {"post_type", "1"},
                     {"parent_module_id", typeOf(item)},
                     {"parent_feed_id", item.value(QLatin1StringView("item_id")).toVariant().toString()},
                     {"post_content", comment}});
        const QJsonObject made = demo.feed().first().toObject();
        return made.value(QLatin1StringView("feed_status")) == comment ? made : QJsonObject();
    };
    // A share's picture is the feed_image of the item it carries under "share_feed".
    const auto sharedPicture = [](const QJsonObject &item) {
        return item.value(QLatin1StringView("share_feed"))[QLatin1StringView("feed_image")].toString();
    };
    QJsonObject photo;
    QJsonObject demoShare;
    // Scans up to nine pages of the home feed and stops once both a single-picture photo and a
    // share with a picture are found.
    for (int page = 1; page < 10 && (photo.isEmpty() || demoShare.isEmpty()); ++page) {
        for (const QJsonValue &value : demo.feed({{"page", QString::number(page)}})) {
            const QJsonObject item = value.toObject();
            if (photo.isEmpty() && typeOf(item) == QLatin1StringView("photo") &&
                item.value(QLatin1StringView("feed_image")).toArray().size() == 1)
                photo = item;
            if (demoShare.isEmpty() && !sharedPicture(item).isEmpty())
                demoShare = item;
        }
    }
    QVERIFY(!photo.isEmpty());
    QVERIFY(!demoShare.isEmpty());
    // The photo's only picture, which every share down the chain must carry.
    const QString picture = photo.value(QLatin1StringView("feed_image")).toArray().first().toString();

    const QJsonObject sharedPhoto = shareOnOwnWall(photo, QStringLiteral("Look at this light"));
    QCOMPARE(sharedPicture(sharedPhoto), picture);
    // Sharing the share must carry the original photo's picture, not an empty one.
    const QJsonObject shareOfShare = shareOnOwnWall(sharedPhoto, QStringLiteral("Passing it on"));
    QVERIFY(!shareOfShare.isEmpty());
    QCOMPARE(sharedPicture(shareOfShare), picture);
    const QJsonObject shareOfDemoShare = shareOnOwnWall(demoShare, QStringLiteral("Found this in my feed"));
    QVERIFY(!shareOfDemoShare.isEmpty());
    // Sharing a share from the demo data must carry the same picture as the share it was made
    // from.
    QCOMPARE(sharedPicture(shareOfDemoShare), sharedPicture(demoShare));
    m_site.reset();
}

// The data folder keeps a member who signed up by their password's hash, never the password; a
// sign-up refused (an address taken) is not kept.
void TestDemoTruth::aSignUpIsKeptWithoutItsPassword()
{
    QTemporaryDir folder;
    QVERIFY(serve(folder.path()));
    const Demo demo{&m_network, m_site.get(), m_site->url(), {}};
    // Only the first sign-up shows "Welcome". The same address again, or the demo account's
    // address, must be refused.
    QVERIFY(demo.signUp(QStringLiteral("ada.brook@example.org"), QStringLiteral("kettle42")).contains("Welcome"));
    QVERIFY(!demo.signUp(QStringLiteral("ada.brook@example.org"), QStringLiteral("kettle42")).contains("Welcome"));
    QVERIFY(!demo.signUp(fixture::demoAccount().email, QStringLiteral("kettle42")).contains("Welcome"));
    QFile kept(QDir(folder.path()).filePath(QStringLiteral("posts.jsonl")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QByteArray lines = kept.readAll();
    // Exactly one line was kept, so neither refused sign-up was written.
    QCOMPARE(lines.count('\n'), 1);
    QVERIFY(!lines.contains("kettle42"));
    // The kept line holds the password only as the session module's hash of it.
    QVERIFY(lines.contains(fixture::session::passwordHash(QStringLiteral("kettle42"))));
    m_site.reset();
}

// What the demo's members wrote reads as theirs: every song and every album has words of its own,
// a thread opens with what its title asks or tells (no reply's welcome or thanks), every video has
// the member who posted it, and a post on a page names a page its writer does not run.
void TestDemoTruth::itemsReadAsMembersWroteThem()
{
    QTemporaryDir folder;
    QVERIFY(serve(folder.path()));
    const Demo demo{&m_network, m_site.get(), m_site->url(), {}};
    // All texts of songs and of albums, so a repeated text is caught within each type.
    QHash<QString, QStringList> texts; // by type
    // A QMap, so the failing kinds are reported in key order.
    QMap<QString, QStringList> faults; // by kind
    for (const fixture::DemoItem &item : fixture::DemoStore::of(*m_site).items()) {
        if (item.type == QLatin1StringView("music_song") || item.type == QLatin1StringView("music_album")) {
            // An empty text never counts as a repeat, but it is still added, so it counts toward
            // the totals below.
            if (!item.text.isEmpty() && texts[item.type].contains(item.text))
                faults[item.type]
                    << QStringLiteral("%1 \"%2\" says \"%3\" as another does").arg(item.type, item.title, item.text);
            texts[item.type] << item.text;
        }
        // Reply-like openings: a welcome, thanks to everyone, a lone "+1" or "solved". A thread
        // whose own title says welcome may open with one.
        static const QRegularExpression reply(QStringLiteral("welcome|thanks everyone|^\\+1$|solved"),
                                              QRegularExpression::CaseInsensitiveOption);
        if (item.type == QLatin1StringView("forum") && !item.title.isEmpty() &&
            !item.title.contains(QLatin1StringView("welcome"), Qt::CaseInsensitive) &&
            reply.match(item.text).hasMatch())
            faults[item.type] << QStringLiteral("thread \"%1\" opens with \"%2\"").arg(item.title, item.text);
        // Each video's owner id must name a demo member.
        if (item.type == QLatin1StringView("video") && !fixture::demoMember(item.owner))
            faults[item.type] << QStringLiteral("video \"%1\" has no member").arg(item.title);
    }
    // The totals guard against a store that yields few songs or albums, since the repeat check
    // would then pass on almost nothing.
    QVERIFY(texts.value(QStringLiteral("music_song")).size() > 20);
    QVERIFY(texts.value(QStringLiteral("music_album")).size() >= 3);
    // The first three pages of the videos answer must each give a full_name string for every
    // video.
    for (int page = 1; page <= 3; ++page) {
        for (const QJsonValue &video :
             demo.output({{"method", "accountapi.getVideos"}, {"page", QString::number(page)}}).toArray()) {
            if (!video[QLatin1StringView("full_name")].isString())
                faults[QStringLiteral("video answer")]
                    << QStringLiteral("video \"%1\" names nobody").arg(video[QLatin1StringView("title")].toString());
        }
    }
    // Posts on pages in the feed, as their headline names the page.
    int pagePosts = 0;
    // Scans thirty pages of the home feed for page-wall posts.
    for (int page = 1; page <= 30; ++page) {
        for (const QJsonValue &value : demo.feed({{"page", QString::number(page)}})) {
            const QJsonObject item = value.toObject();
            if (item.value(QLatin1StringView("quorvia"))[QLatin1StringView("type_id")] !=
                QLatin1StringView("pages_comment"))
                continue;
            ++pagePosts;
            const QString headline = item.value(QLatin1StringView("title_phrase")).toString();
            bool named = false;
            // Finds a page whose title the headline ends with, as " wrote on <title>.". The post
            // passes when that page's owner is not its writer. If more than one title matches, the
            // last page checked decides.
            for (int id = 1; id <= fixture::pages::PageCount; ++id) {
                if (headline.endsWith(QStringLiteral(" wrote on %1.").arg(fixture::pages::pageTitle(id))))
                    named = fixture::pages::pageOwner(id) != item.value(QLatin1StringView("user_id")).toInt();
            }
            if (!named)
                faults[QStringLiteral("page post")]
                    << QStringLiteral("\"%1\" names no page its writer does not run").arg(headline);
        }
    }
    // At least one page post must be seen, so the check cannot pass on an empty feed.
    QVERIFY(pagePosts > 0);
    // Each kind that fails, with how often and its first case.
    QStringList told;
    // One line per failing kind: its name, how many cases and the first one.
    for (auto kind = faults.cbegin(); kind != faults.cend(); ++kind)
        told << QStringLiteral("%1 x%2, first: %3").arg(kind.key()).arg(kind->size()).arg(kind->first());
    QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
    m_site.reset();
}

// Runs the tests without a GUI application object. The moc include supplies the Q_OBJECT code for
// the class defined in this file.
QTEST_GUILESS_MAIN(TestDemoTruth)
#include "tst_demotruth.moc"
