// The news feed of the fixture site: feed pages and members' walls, single items, likes, comments,
// deletes, status and photo posts (form and multipart; the photos area is told of their pictures)
// and shares, over a demo feed of a few hundred items of every kind the client tells apart.
//
// Stored items name their pictures "pic:<name>" and site links "site:<path>"; both become full
// addresses when an answer is written, because the site's port is known only once it listens.

#include "fixture-site/area_feed.h"
#include "fixture-site/area_blogs.h"
#include "fixture-site/area_events.h"
#include "fixture-site/area_forums.h"
#include "fixture-site/area_pages.h"
#include "fixture-site/area_photos.h"
#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <functional>
#include <iterator>
#include <memory>
#include <optional>

namespace {

using fixture::FixtureSite;
using fixture::Request;
using fixture::Response;

constexpr int PageSize = 10;
constexpr int CommentPageSize = 10;
constexpr int DemoItemCount = 340;
// The demo account: the demo's own comments are never made up in its name.
constexpr int MemberId = 1;

using fixture::DemoMember;
using fixture::timePhrase;

const DemoMember &memberAt(int index)
{
    const QList<DemoMember> &members = fixture::demoMembers();
    return members.at(index % members.size());
}

// Where a post stands: a member's wall, or the wall of a page or an event.
struct Wall
{
    QString module; // empty for a member's wall, else "pages" or "event"
    int id = 0; // the member, page or event
    bool operator==(const Wall &) const = default;
};

struct Item
{
    // Holds the moment the item was made (fixture::keepMoment); answers word it as "time_phrase".
    QJsonObject json;
    Wall wall;
};

struct FeedState
{
    QList<Item> items; // newest first
    QHash<QString, QJsonArray> comments; // the demo's own, by "<type>/<item id>"; the store has the rest
    QDateTime startedAt; // the demo's "now": demo ages count back from it
    QSet<QString> ownWallShares; // "<member>/<module>/<item id>" shared on a member's own wall
    QHash<QString, QPair<QByteArray, QByteArray>> uploads; // name -> (content type, bytes)
    QHash<QString, QByteArray> scaled; // "<name>/<long side>" -> the upload at that size
    int nextFeedId = 9000;
    int nextItemId = fixture::feed::FirstItemId;
    int nextCommentId = 1;
};

QString pic(const QString &name)
{
    return QStringLiteral("pic:") + name;
}

QString typeOf(const QJsonObject &item)
{
    return item.value(QLatin1StringView("quorvia")).toObject().value(QLatin1StringView("type_id")).toString();
}

// Comment lists of page comments are asked for with the short name.
QString commentType(const QString &type)
{
    return type == QLatin1StringView("pages") ? QStringLiteral("pages_comment") : type;
}

QString itemKey(const QString &type, int itemId)
{
    return commentType(type) + QLatin1Char('/') + QString::number(itemId);
}

QJsonValue resolve(const QJsonValue &value, const FixtureSite &site)
{
    return fixture::resolveAddresses(value, site);
}

QJsonObject baseItem(FeedState &state, const DemoMember &author, const QString &type, const QString &titlePhrase,
                     const QString &status, int minutesAgo)
{
    const int itemId = state.nextItemId++;
    QJsonObject item{
        {QStringLiteral("feed_id"), state.nextFeedId++},
        {QStringLiteral("item_id"), itemId},
        {QStringLiteral("user_id"), author.id},
        {QStringLiteral("user_name"), author.fullName},
        {QStringLiteral("user_image"), pic(QStringLiteral("member-%1").arg(author.id))},
        {QStringLiteral("title_phrase"), titlePhrase},
        {QStringLiteral("feed_icon"), pic(QStringLiteral("icon-") + type)},
        {QStringLiteral("feed_status"), status},
        {QStringLiteral("feed_link"), QStringLiteral("site:index.php?do=/%1/%2/").arg(type).arg(itemId)},
        {QStringLiteral("feed_total_like"), 0},
        {QStringLiteral("total_comment"), 0},
        {QStringLiteral("enable_like"), true},
        {QStringLiteral("feed_is_liked"), false},
        {QStringLiteral("can_post_comment"), true},
        {QStringLiteral("can_share_item_on_feed"), true},
        {QStringLiteral("can_delete"), author.id == MemberId},
        {QStringLiteral("quorvia"), QJsonObject{{QStringLiteral("type_id"), type}}},
    };
    fixture::keepMoment(item, state.startedAt.addSecs(-qint64(minutesAgo) * 60));
    return item;
}

// A new post's pictures (`fresh`) have no likes or comments yet.
void setPictures(QJsonObject &item, const QStringList &urls, int described, bool fresh = false)
{
    QJsonArray images;
    QJsonArray info;
    QJsonArray ids;
    for (const QString &url : urls)
        images.append(url);
    for (int j = 0; j < described; ++j) {
        info.append(QJsonObject{{QStringLiteral("total_comment"), fresh ? 0 : j},
                                {QStringLiteral("total_like"), fresh ? 0 : j * 2 + 1},
                                {QStringLiteral("is_liked"), !fresh && j == 0}});
        ids.append(item.value(QLatin1StringView("item_id")).toInt() * 10 + j);
    }
    item.insert(QStringLiteral("feed_image"), images);
    if (urls.size() > 1) {
        item.insert(QStringLiteral("photo_info"), info);
        item.insert(QStringLiteral("photos_id"), ids);
    }
}

const char *const SharedModules[] = {"blog", "video", "music_song", "marketplace", "event"};

// How the site words a module's item for its members ("a song" for "music_song").
QString sharedThing(const QString &module)
{
    static const QHash<QString, QString> words{{QStringLiteral("blog"), QStringLiteral("a blog")},
                                               {QStringLiteral("video"), QStringLiteral("a video")},
                                               {QStringLiteral("music_song"), QStringLiteral("a song")},
                                               {QStringLiteral("marketplace"), QStringLiteral("a listing")},
                                               {QStringLiteral("event"), QStringLiteral("an event")},
                                               {QStringLiteral("photo"), QStringLiteral("a photo")},
                                               {QStringLiteral("advancedphoto"), QStringLiteral("a photo")},
                                               {QStringLiteral("pages_comment"), QStringLiteral("a post")},
                                               {QStringLiteral("feed_comment"), QStringLiteral("a post")},
                                               {QStringLiteral("user_status"), QStringLiteral("a status")},
                                               {QStringLiteral("link"), QStringLiteral("a link")}};
    return words.value(module, QStringLiteral("an item"));
}

QString worthSharing(const QString &module)
{
    QString title = QStringLiteral("%1 worth sharing").arg(sharedThing(module));
    title[0] = title[0].toUpper();
    return title;
}

// What the demo's members write on their walls; the item's index picks one, so neighbours differ.
QString demoStatus(int index)
{
    static const char *const statuses[] = {
        "Morning run done &amp; coffee on the way",
        "Finally finished the bookshelf. Only two screws left over!",
        "Anyone know a good bike repair shop near the harbour?",
        "Rain all day, so: soup &amp; a long book.",
        "First swim of the year. Cold, but worth it.",
        "The cherry tree in the yard is blooming already.",
        "Who&#039;s up for a board game night on Friday?",
        "New glasses. Everything is so sharp, I can see leaves on trees again.",
        "Proud of my sister: she passed her driving test today!",
        "The ferry was cancelled, so we walked the long way round. No regrets.",
        "Anyone else hear the concert in the park last night?",
        "Repainted the front door. It is very, very yellow now.",
        "Three weeks until the holidays and counting.",
        "Just finished a 1000-piece puzzle. What now?",
    };
    // A status recurs every so many items: each time its writer says something else.
    return QString::fromUtf8(statuses[(index + index / 17) % std::size(statuses)]);
}

// The item of its module a demo share names: one the module has (its blog entries, videos, songs,
// listings and events), so the shared box opens what it shows.
int sharedOriginal(const QString &module, int index)
{
    if (module == QLatin1StringView("blog"))
        return fixture::blogs::FirstBlogId + index % fixture::blogs::BlogCount;
    if (module == QLatin1StringView("video"))
        return 800 + index % 22;
    if (module == QLatin1StringView("music_song"))
        return 400 + index % 6;
    if (module == QLatin1StringView("marketplace"))
        return 700 + index % 24;
    return fixture::events::FirstEventId + index % fixture::events::EventCount;
}

constexpr int DemoKindCount = 17;

// The `round`-th text of a kind's list: items of one kind recur every DemoKindCount places, and each
// time their member writes something else.
QString worded(std::initializer_list<const char *> texts, int round)
{
    return QString::fromUtf8(*(texts.begin() + round % int(texts.size())));
}

// One demo item of kind `kind`; the kinds cover every case the client's parser tells apart.
QJsonObject demoItem(FeedState &state, int index, int kind)
{
    const DemoMember &author = memberAt(index);
    const QString name = author.fullName;
    const int minutes = 5 + index * 17;
    const auto pictures = [index](int count) {
        QStringList urls;
        for (int j = 0; j < count; ++j)
            urls.append(pic(QStringLiteral("feed-%1-%2").arg(index).arg(j)));
        return urls;
    };

    QJsonObject item;
    switch (kind) {
    case 0:
        item = baseItem(state, author, QStringLiteral("user_status"), QStringLiteral("<b>%1</b>").arg(name),
                        demoStatus(index), minutes);
        break;
    case 1:
        item = baseItem(state, author, QStringLiteral("photo"),
                        QStringLiteral("<a href=\"#\">%1</a> shared a photo.").arg(name), QString(), minutes);
        setPictures(item, pictures(1), 1);
        break;
    case 2:
        item = baseItem(
            state, author, QStringLiteral("photo"), QStringLiteral("<a href=\"#\">%1</a> shared 3 photos.").arg(name),
            worded({"Weekend at the lake", "Grandma&#039;s garden in bloom", "Our new neighbours, all four legs",
                    "The market on Saturday", "Snow on the hills at last", "Cousins&#039; reunion"},
                   index / DemoKindCount),
            minutes);
        setPictures(item, pictures(3), 3);
        break;
    case 3: {
        // More pictures than descriptions, and one picture without an id.
        item = baseItem(state, author, QStringLiteral("photo"),
                        QStringLiteral("<a href=\"#\">%1</a> shared 4 photos.").arg(name), QString(), minutes);
        setPictures(item, pictures(4), 2);
        QJsonArray ids = item.value(QLatin1StringView("photos_id")).toArray();
        ids[1] = QJsonValue::Null;
        item.insert(QStringLiteral("photos_id"), ids);
        break;
    }
    case 4:
        item = baseItem(state, author, QStringLiteral("advancedphoto"),
                        QStringLiteral("<a href=\"#\">%1</a> added photos to an album.").arg(name), QString(), minutes);
        setPictures(item, pictures(2), 2);
        break;
    case 5:
        item = baseItem(state, author, QStringLiteral("link"),
                        QStringLiteral("<a href=\"#\">%1</a> shared a link.").arg(name), QStringLiteral("Worth a read"),
                        minutes);
        item.insert(
            QStringLiteral("feed_title"),
            worded({"Ten trails for spring", "How to keep basil alive indoors", "The quietest beaches in the south",
                    "Bread without a mixer", "Fixing a puncture in five minutes"},
                   index / DemoKindCount));
        item.insert(QStringLiteral("feed_title_extra"), QStringLiteral("example.org"));
        item.insert(QStringLiteral("feed_content"), QStringLiteral("Short walks with long views."));
        item.insert(QStringLiteral("feed_image"), QJsonArray{pic(QStringLiteral("link-%1").arg(index))});
        break;
    case 6: {
        const DemoMember &other = memberAt(index + 3);
        item = baseItem(state, author, QStringLiteral("friend"),
                        QStringLiteral("<a href=\"#\">%1</a> and %2 are now friends.").arg(name, other.fullName),
                        QString(), minutes);
        item.insert(QStringLiteral("feed_title"), other.fullName);
        item.insert(QStringLiteral("feed_image"), QJsonArray{pic(QStringLiteral("member-%1").arg(other.id))});
        QJsonObject own = item.value(QLatin1StringView("quorvia")).toObject();
        own.insert(QStringLiteral("link"),
                   QJsonObject{{QStringLiteral("request"), QJsonObject{{QStringLiteral("user_id"), other.id}}}});
        item.insert(QStringLiteral("quorvia"), own);
        break;
    }
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: {
        const QString module = QString::fromLatin1(SharedModules[kind - 7]);
        const DemoMember &original = memberAt(index + 1);
        item = baseItem(state, author, module,
                        QStringLiteral("<a href=\"#\">%1</a> shared %2&#039;s %3.")
                            .arg(name, original.fullName, sharedThing(module).section(QLatin1Char(' '), 1)),
                        worded({"Have a look", "Thought of you when I saw this", "Worth your time", "This made my day",
                                "Saving this for later"},
                               index / DemoKindCount),
                        minutes);
        item.insert(QStringLiteral("parent_feed_id"), 1000 + index);
        item.insert(QStringLiteral("parent_module_id"), module);
        item.insert(
            QStringLiteral("share_feed"),
            QJsonObject{{QStringLiteral("feed_title"), worthSharing(module)},
                        {QStringLiteral("feed_content"), QStringLiteral("What it is about, in two lines.")},
                        {QStringLiteral("feed_info"), QStringLiteral("shared %1").arg(sharedThing(module))},
                        {QStringLiteral("feed_link"),
                         QStringLiteral("site:index.php?do=/%1/%2/").arg(module).arg(sharedOriginal(module, index))},
                        {QStringLiteral("feed_image"), pic(QStringLiteral("shared-%1").arg(index))},
                        {QStringLiteral("full_name"), original.fullName}});
        break;
    }
    case 12:
        item = baseItem(
            state, author, QStringLiteral("user_status"), QStringLiteral("<b>%1</b>").arg(name),
            worded({"Tried the new bakery on Elm Street today.",
                    "Two hours in the queue at the post office. Never again.", "The swifts are back over the old town!",
                    "Made jam with the last of the plums.", "Power cut on our street, reading by candlelight."},
                   index / DemoKindCount),
            minutes);
        break;
    case 13:
        item = baseItem(state, author, QStringLiteral("photo"),
                        QStringLiteral("<a href=\"#\">%1</a> shared a photo.").arg(name),
                        worded({"Sunset from the balcony", "First tomatoes of the year",
                                "Fog over the bay this morning", "The kids built a sandcastle city"},
                               index / DemoKindCount),
                        minutes);
        setPictures(item, pictures(1), 1);
        item.insert(QStringLiteral("no_share"), false);
        break;
    case 14:
        item = baseItem(state, author, QStringLiteral("user_status"), QStringLiteral("<b>%1</b>").arg(name),
                        worded({"Long week. Early night for me.", "Finally a day off tomorrow.",
                                "Quiet evening in, soup and a film.", "Not feeling great, staying home today."},
                               index / DemoKindCount),
                        minutes);
        item.insert(QStringLiteral("no_share"), true);
        break;
    case 15:
        item = baseItem(state, author, QStringLiteral("user_status"), QStringLiteral("<b>%1</b>").arg(name),
                        worded({"Lost cat near the park: grey, answers to Pixel. Please share!",
                                "Found a set of keys by the fountain, message me.",
                                "Our school needs volunteers for the summer fair. Please share!",
                                "Blood donation bus at the market square on Friday, spread the word."},
                               index / DemoKindCount),
                        minutes);
        item.insert(QStringLiteral("no_share"), QJsonValue::Null);
        break;
    default: {
        // A visitor's post on a page someone else runs, which the headline names.
        int page = 2 + index % (fixture::pages::PageCount - 1);
        if (fixture::pages::pageOwner(page) == author.id)
            page = page % fixture::pages::PageCount + 1;
        item = baseItem(state, author, QStringLiteral("pages_comment"),
                        QStringLiteral("<a href=\"#\">%1</a> wrote on %2.").arg(name, fixture::pages::pageTitle(page)),
                        worded({"Great place, friendly staff.", "Booked a table for Friday, can't wait!",
                                "Will you be open on the holiday?", "Best coffee in town, hands down."},
                               index / DemoKindCount),
                        minutes);
        break;
    }
    }
    const bool liked = index % 5 == 0;
    if (item.value(QLatin1StringView("feed_total_like")).isDouble()) {
        item.insert(QStringLiteral("feed_total_like"), (index * 7) % 23 + (liked ? 1 : 0));
        item.insert(QStringLiteral("total_comment"), (index * 3) % 9);
    }
    item.insert(QStringLiteral("feed_is_liked"), liked);
    // Every fourth item may not be posted again: the key is false, or on every eighth it is absent.
    if (index % 8 == 7)
        item.remove(QStringLiteral("can_share_item_on_feed"));
    else
        item.insert(QStringLiteral("can_share_item_on_feed"), index % 4 != 3);
    return item;
}

// Older posts of the harbour's rowers and cellists, after the rest of the demo feed.
void appendOlderPosts(FeedState &state)
{
    const int oldest = 5 + DemoItemCount * 17;
    const auto add = [&state](QJsonObject item) {
        state.items.append(Item{item, Wall{QString(), item.value(QLatin1StringView("user_id")).toInt()}});
    };
    const DemoMember &marco = *fixture::demoMember(2);
    const DemoMember &aiko = *fixture::demoMember(3);
    const DemoMember &priya = *fixture::demoMember(4);
    add(baseItem(state, marco, QStringLiteral("user_status"), QStringLiteral("<b>%1</b>").arg(marco.fullName),
                 QStringLiteral("Rowing at dawn again &amp; loving it"), oldest + 45));
    QJsonObject lesson = baseItem(state, aiko, QStringLiteral("photo"),
                                  QStringLiteral("<a href=\"#\">%1</a> shared a photo.").arg(aiko.fullName),
                                  QStringLiteral("Cello lesson number twelve"), oldest + 90);
    setPictures(lesson, {pic(QStringLiteral("cello-lesson"))}, 1);
    add(lesson);
    QJsonObject boathouse = baseItem(state, aiko, QStringLiteral("photo"),
                                     QStringLiteral("<a href=\"#\">%1</a> shared a photo.").arg(aiko.fullName),
                                     QStringLiteral("Rowing club boathouse at sunrise"), oldest + 3 * 60);
    setPictures(boathouse, {pic(QStringLiteral("boathouse"))}, 1);
    add(boathouse);
    QJsonObject guide = baseItem(state, priya, QStringLiteral("link"),
                                 QStringLiteral("<a href=\"#\">%1</a> shared a link.").arg(priya.fullName),
                                 QStringLiteral("For the club&#039;s beginners"), oldest + 5 * 60);
    guide.insert(QStringLiteral("feed_link"), QStringLiteral("https://rowing-guides.example.org/river"));
    guide.insert(QStringLiteral("feed_title"), QStringLiteral("A guide to river rowing"));
    guide.insert(QStringLiteral("feed_title_extra"), QStringLiteral("rowing-guides.example.org"));
    guide.insert(QStringLiteral("feed_content"), QStringLiteral("Strokes, turns and the rules of the river."));
    guide.insert(QStringLiteral("feed_image"), QJsonArray{pic(QStringLiteral("link-rowing"))});
    add(guide);
    // A friend's post on the demo account's wall.
    const DemoMember &me = fixture::demoAccount();
    QJsonObject thanks =
        baseItem(state, marco, QStringLiteral("feed_comment"),
                 QStringLiteral("<a href=\"#\">%1</a> wrote on %2&#039;s wall.").arg(marco.fullName, me.fullName),
                 QStringLiteral("Thanks for lending me the tent, it held up in the storm!"), oldest + 6 * 60);
    Q_ASSERT(thanks.value(QLatin1StringView("item_id")).toInt() == fixture::feed::wallPostId());
    state.items.append(Item{thanks, Wall{QString(), me.id}});
}

} // namespace

int fixture::feed::wallPostId()
{
    // After the demo items and the four older posts before it.
    return FirstItemId + DemoItemCount + 4;
}

namespace {

void fillDemo(FeedState &state)
{
    for (int index = 0; index < DemoItemCount; ++index) {
        const QJsonObject item = demoItem(state, index, index % DemoKindCount);
        state.items.append(Item{item, Wall{QString(), item.value(QLatin1StringView("user_id")).toInt()}});
    }
    appendOlderPosts(state);
}

Item *findItem(FeedState &state, const QString &type, int itemId)
{
    const QString wanted = type == QLatin1StringView("pages") ? QStringLiteral("pages_comment") : type;
    for (Item &item : state.items) {
        if (item.json.value(QLatin1StringView("item_id")).toInt() == itemId && typeOf(item.json) == wanted)
            return &item;
    }
    return nullptr;
}

int intParam(const Request &request, const char *key, int fallback = 0)
{
    bool ok = false;
    const int value = request.param(QString::fromLatin1(key)).toInt(&ok);
    return ok ? value : fallback;
}

Response badRequest(const QString &why)
{
    return Response::json(QJsonObject{{QStringLiteral("error"), why}}, 400);
}

const fixture::DemoCountKeys FeedCountKeys{QStringLiteral("feed_is_liked"), QStringLiteral("feed_total_like"),
                                           QStringLiteral("total_comment")};

// An item as the site answers it: its age worded now, and what members did to it and to each of its
// photos since the demo data.
QJsonObject present(const QJsonObject &stored, const FixtureSite &site)
{
    const fixture::DemoStore &store = fixture::DemoStore::of(site);
    QJsonObject json = store.withActions(commentType(typeOf(stored)),
                                         stored.value(QLatin1StringView("item_id")).toInt(), stored, FeedCountKeys);
    // Whoever asks may delete what they wrote, and a page's own posts when they run the page.
    if (json.contains(QLatin1StringView("can_delete"))) {
        const int me = fixture::demoAsker(site).id;
        const int page = json.value(QLatin1StringView("quorvia")).toObject().value(QLatin1StringView("page")).toInt();
        json.insert(QStringLiteral("can_delete"),
                    page > 0 ? fixture::pages::pageOwner(page) == me
                             : json.value(QLatin1StringView("user_id")).toInt() == me);
    }
    json = fixture::phrasedNow(json, QStringLiteral("time_phrase"));
    const QJsonArray ids = json.value(QLatin1StringView("photos_id")).toArray();
    QJsonArray info = json.value(QLatin1StringView("photo_info")).toArray();
    for (qsizetype j = 0; j < info.size() && j < ids.size(); ++j) {
        if (ids.at(j).isDouble() && info.at(j).isObject())
            info[j] = store.withActions(QStringLiteral("photo"), ids.at(j).toInt(), info.at(j).toObject());
    }
    if (!info.isEmpty())
        json.insert(QStringLiteral("photo_info"), info);
    return resolve(json, site).toObject();
}

Response itemsPage(const QList<Item> &items, int page, const FixtureSite &site)
{
    QJsonArray output;
    const qsizetype first = qsizetype(qMax(page, 1) - 1) * PageSize;
    for (qsizetype i = first; i < items.size() && i < first + PageSize; ++i)
        output.append(present(items.at(i).json, site));
    return Response::output(output);
}

Response getFeed(FeedState &state, const FixtureSite &site, const Request &request)
{
    // Event and page walls are asked for by their feed callback.
    if (request.hasParam(QStringLiteral("callback")))
        return fixture::pages::isPageCallback(request) ? fixture::pages::wallPage(site, request)
                                                       : fixture::events::wallPage(site, request);
    const int page = intParam(request, "page", 1);
    if (!request.hasParam(QStringLiteral("user_id")))
        return itemsPage(state.items, page, site);
    // A member's wall: what the member wrote and what was written there (a newcomer's starts empty).
    // A member the site does not know has no wall.
    const int wall = intParam(request, "user_id");
    if (!fixture::demoMember(wall, &site))
        return Response::output(QJsonArray());
    QList<Item> onWall;
    for (const Item &item : state.items) {
        if (item.wall == Wall{QString(), wall})
            onWall.append(item);
    }
    return itemsPage(onWall, page, site);
}

Response getItem(FeedState &state, const FixtureSite &site, const Request &request)
{
    if (request.param(QStringLiteral("module")) == QLatin1StringView("pages"))
        return fixture::pages::pageItem(site, request);
    const Item *item = findItem(state, request.param(QStringLiteral("type_id")), intParam(request, "item_id"));
    if (!item)
        return Response::json(QJsonObject{{QStringLiteral("output"), QJsonValue::Null},
                                          {QStringLiteral("error"), QStringLiteral("Item not found")}});
    QJsonObject json = present(item->json, site);
    if (typeOf(json) == QLatin1StringView("photo")) {
        const QString first = item->json.value(QLatin1StringView("feed_image")).toArray().first().toString();
        QJsonObject sizes;
        for (const int size : {100, 240, 500})
            sizes.insert(QString::number(size), fixture::photos::pictureAtSize(first, size));
        json.insert(QStringLiteral("photo_sizes"), resolve(sizes, site));
    }
    // The single item marks a shareable item with a null "no_share".
    if (!json.contains(QLatin1StringView("no_share")))
        json.insert(QStringLiteral("no_share"), QJsonValue::Null);
    else
        json.remove(QStringLiteral("no_share"));
    return Response::output(json);
}

// A photo of a multi-picture item, named by its id in "photos_id": the item and the photo's place.
struct PhotoPlace
{
    Item *item = nullptr;
    qsizetype index = -1;
};

PhotoPlace findPhoto(FeedState &state, int photoId)
{
    for (Item &item : state.items) {
        const QJsonArray ids = item.json.value(QLatin1StringView("photos_id")).toArray();
        for (qsizetype j = 0; j < ids.size(); ++j) {
            if (ids.at(j).isDouble() && ids.at(j).toInt() == photoId)
                return {&item, j};
        }
    }
    return {};
}

// While the site's "refusePhotoLikes" property is set, likes and unlikes of photos fail.
std::optional<Response> refusedPhotoLike(const FixtureSite &site, const Request &request)
{
    // One forum post's likes are refused in the answer, as the site does for a closed thread.
    if (request.param(QStringLiteral("type")) == QLatin1StringView("forum_post") &&
        intParam(request, "item_id") == fixture::forums::RefusedLikePost)
        return Response::output(QJsonObject{{QStringLiteral("error"), QStringLiteral("This thread is closed.")}});
    if (request.param(QStringLiteral("type")) != QLatin1StringView("photo") ||
        !site.property(fixture::RefusePhotoLikesProperty).toBool())
        return std::nullopt;
    return Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Liking photos is closed.")}}, 403);
}

// The closed blog entry takes no like, unlike or comment.
bool closedBlog(const Request &request)
{
    return request.param(QStringLiteral("type")) == QLatin1StringView("blog") &&
        intParam(request, "item_id") == fixture::blogs::ClosedBlogId;
}

Response refusedForClosedBlog()
{
    return Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("This entry is closed.")}}, 403);
}

// The member's like or unlike, of any item of the site: the store keeps it for every answer.
Response like(const FixtureSite &site, const Request &request, bool liked)
{
    const bool recorded = fixture::DemoStore::of(site).setLiked(request.param(QStringLiteral("type")),
                                                                intParam(request, "item_id"), liked);
    // A second like of the same item is not recorded; an unlike is taken as it comes.
    if (liked)
        return Response::output(QJsonObject{{QStringLiteral("like"), recorded}});
    return Response::output(QJsonObject{{QStringLiteral("unlike"), true}});
}

// A comment of the demo data, `minutesAgo` before the demo's "now" (kept as a moment until answered).
QJsonObject demoComment(FeedState &state, const DemoMember &author, const QString &text, int minutesAgo)
{
    QJsonObject comment{
        {QStringLiteral("comment_id"), state.nextCommentId++},
        {QStringLiteral("user_id"), author.id},
        {QStringLiteral("full_name"), author.fullName},
        {QStringLiteral("user_image"), pic(QStringLiteral("member-%1").arg(author.id))},
        {QStringLiteral("text"), text},
    };
    fixture::keepMoment(comment, state.startedAt.addSecs(-qint64(minutesAgo) * 60));
    return comment;
}

QJsonArray &commentsOf(FeedState &state, const FixtureSite &site, const QString &type, int itemId)
{
    const QString key = itemKey(type, itemId);
    auto it = state.comments.find(key);
    if (it == state.comments.end()) {
        // Demo comments as many as the item (or the photo of an item) counts in the demo data, made
        // when first asked for, each younger than the item. A photo's comments name the photo, so
        // one photo's list never passes for another's; nobody comments on their own item.
        const Item *item = findItem(state, type, itemId);
        const std::optional<fixture::DemoBase> demo = fixture::DemoStore::of(site).base(commentType(type), itemId);
        int count = demo ? demo->comments : itemId % 4;
        int ageMinutes = 2 * fixture::MinutesPerDay;
        int owner = 0;
        const bool photo = type == QLatin1StringView("photo");
        if (item) {
            ageMinutes = int(fixture::keptMoment(item->json).secsTo(state.startedAt) / 60);
            owner = item->json.value(QLatin1StringView("user_id")).toInt();
        } else if (const PhotoPlace place = photo ? findPhoto(state, itemId) : PhotoPlace(); place.item) {
            ageMinutes = int(fixture::keptMoment(place.item->json).secsTo(state.startedAt) / 60);
            owner = place.item->json.value(QLatin1StringView("user_id")).toInt();
        } else if (const std::optional<fixture::DemoItem> other =
                       photo ? std::nullopt : fixture::DemoStore::of(site).item(type, itemId)) {
            // An item of another area: its comments come after it was put on the site.
            ageMinutes = qMax(0, int(other->at.secsTo(state.startedAt) / 60));
            owner = other->owner;
        }
        QJsonArray comments;
        for (int i = 0; i < count; ++i) {
            const DemoMember *author = &memberAt(itemId + i);
            if (author->id == owner || author->id == MemberId)
                author = &memberAt(itemId + i + 2);
            if (author->id == owner || author->id == MemberId)
                author = &memberAt(itemId + i + 5);
            comments.append(demoComment(state, *author, fixture::demoCommentText(type, itemId, i),
                                        qMax(0, ageMinutes * (count - i) / (count + 1))));
        }
        it = state.comments.insert(key, comments);
    }
    return *it;
}

Response getFeedComments(FeedState &state, const FixtureSite &site, const Request &request)
{
    const QString type = request.param(QStringLiteral("type"));
    const int itemId = intParam(request, "item_id");
    QJsonArray comments;
    for (const QJsonValue &value : std::as_const(commentsOf(state, site, type, itemId)))
        comments.append(fixture::phrasedNow(value.toObject(), QStringLiteral("time_phrase")));
    for (const QJsonValue &added : fixture::DemoStore::of(site).addedComments(commentType(type), itemId))
        comments.append(added);
    const qsizetype first = qsizetype(qMax(intParam(request, "page", 1), 1) - 1) * CommentPageSize;
    QJsonArray output;
    for (qsizetype i = first; i < comments.size() && i < first + CommentPageSize; ++i)
        output.append(resolve(comments.at(i), site));
    return Response::output(output);
}

// The member's comment, on any item of the site: the store keeps it for every answer.
Response comment(FeedState &state, const FixtureSite &site, const Request &request)
{
    const QString text = request.param(QStringLiteral("comment"));
    if (closedBlog(request))
        return Response::output(QJsonObject{{QStringLiteral("error"), QStringLiteral("This entry is closed.")}});
    if (text.trimmed().isEmpty())
        return Response::output(QJsonObject{{QStringLiteral("error"), QStringLiteral("Add a comment first.")}});
    const QString type = request.param(QStringLiteral("type"));
    const int itemId = intParam(request, "item_id");
    // The store keeps the moment it was made.
    const QJsonObject added = fixture::phrasedNow(
        demoComment(state, fixture::demoAsker(site), fixture::storedForm(text), 0), QStringLiteral("time_phrase"));
    fixture::DemoStore::of(site).addComment(commentType(type), itemId, added, request.receivedAt);
    return Response::output(QJsonObject{{QStringLiteral("comment_id"), added.value(QLatin1StringView("comment_id"))}});
}

Response deleteFeed(FeedState &state, const FixtureSite &site, const Request &request)
{
    if (std::optional<Response> pageItem = fixture::pages::deleteWallItem(request))
        return *pageItem;
    const QString type = request.param(QStringLiteral("type_id"));
    const int itemId = intParam(request, "item_id");
    for (qsizetype i = 0; i < state.items.size(); ++i) {
        const QJsonObject &json = state.items.at(i).json;
        if (json.value(QLatin1StringView("item_id")).toInt() != itemId || typeOf(json) != type)
            continue;
        // Only the member's own items go; the site decides, whatever the client shows.
        if (!present(json, site).value(QLatin1StringView("can_delete")).toBool())
            return Response::output(QJsonObject{{QStringLiteral("error"), QStringLiteral("Not allowed.")}});
        state.items.removeAt(i);
        return Response::output(true);
    }
    return Response::output(QJsonObject{{QStringLiteral("error"), QStringLiteral("Item not found.")}});
}

// A new item written by the member who sent it: on their own wall, a friend's wall
// ("owner_user_id" and "parent_user_id") or a page or event wall (the "val" object). On a page the
// member runs, a post whose "owner_user_id" names the page is the page's own.
struct Post
{
    QString text;
    Wall wall;
    bool asPage = false;
};

std::optional<Post> readPost(const FixtureSite &site, const Request &request, QString *why)
{
    const int me = fixture::demoAsker(site).id;
    Post post{QString(), Wall{QString(), me}};
    if (request.hasParam(QStringLiteral("val"))) {
        const QJsonDocument val = QJsonDocument::fromJson(request.param(QStringLiteral("val")).toUtf8());
        const QJsonObject object = val.object();
        for (const char *key :
             {"callback_item_id", "callback_module", "parent_user_id", "user_status", "status_info", "owner_user_id"}) {
            if (!object.value(QLatin1StringView(key)).isString()) {
                *why = QStringLiteral("\"val\" lacks the text \"%1\"").arg(QLatin1StringView(key));
                return std::nullopt;
            }
        }
        const QString module = object.value(QLatin1StringView("callback_module")).toString();
        const bool flagged = module == QLatin1StringView("pages")
            ? request.param(QStringLiteral("is_callback")) == QLatin1StringView("1")
            : request.param(QStringLiteral("is_event")) == QLatin1StringView("1");
        if (!flagged) {
            *why = QStringLiteral("the post names no page or event wall");
            return std::nullopt;
        }
        post.text = fixture::storedForm(object.value(QLatin1StringView("status_info")).toString());
        post.wall = Wall{module, object.value(QLatin1StringView("callback_item_id")).toString().toInt()};
        post.asPage = module == QLatin1StringView("pages") &&
            object.value(QLatin1StringView("owner_user_id")).toString().toInt() == post.wall.id &&
            fixture::pages::pageOwner(post.wall.id) == me;
        return post;
    }
    post.text = fixture::storedForm(request.param(QStringLiteral("status_info")));
    if (request.hasParam(QStringLiteral("parent_user_id")))
        post.wall.id = intParam(request, "parent_user_id", me);
    return post;
}

QString storeUpload(FeedState &state, const fixture::Part &part)
{
    const QString name = QStringLiteral("upload-%1").arg(state.uploads.size() + 1);
    const QByteArray type = part.data.startsWith("\x89PNG") ? QByteArray("image/png") : QByteArray("image/jpeg");
    state.uploads.insert(name, {type, part.data});
    return QStringLiteral("site:feed-uploads/") + name;
}

// An upload as kept, or at most "size" on its long side: the site serves each size it names.
Response uploadAnswer(FeedState &state, const Request &request)
{
    const QString name = request.path.section(QLatin1Char('/'), -1);
    const auto upload = state.uploads.constFind(name);
    if (upload == state.uploads.constEnd())
        return Response::text("not found", 404);
    const int size = request.query.queryItemValue(QStringLiteral("size")).toInt();
    const QString key = name + QLatin1Char('/') + QString::number(size);
    if (size > 0 && !state.scaled.contains(key)) {
        QImage image = QImage::fromData(upload->second);
        QByteArray bytes = upload->second;
        if (!image.isNull() && qMax(image.width(), image.height()) > size) {
            image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            bytes.clear();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, upload->first == "image/png" ? "PNG" : "JPEG", 90);
        }
        state.scaled.insert(key, bytes);
    }
    Response response;
    response.contentType = upload->first;
    response.body = size > 0 ? state.scaled.value(key) : upload->second;
    return response;
}

Response addPost(FeedState &state, const FixtureSite &site, const Request &request, const QString &partName)
{
    QString why;
    const std::optional<Post> post = readPost(site, request, &why);
    if (!post)
        return badRequest(why);
    // The originals are kept; the feed shows each at the size the site names for a photo.
    QStringList uploads;
    for (const fixture::Part &part : request.parts) {
        if (part.name == partName && !part.fileName.isEmpty())
            uploads.append(storeUpload(state, part));
    }
    QStringList urls;
    for (const QString &upload : std::as_const(uploads))
        urls.append(fixture::photos::pictureAtSize(upload, fixture::photos::FeedPictureSize));
    if (!partName.isEmpty() && urls.isEmpty())
        return badRequest(QStringLiteral("no picture under \"%1\"").arg(partName));
    if (partName.isEmpty() && post->text.trimmed().isEmpty())
        return badRequest(QStringLiteral("empty status"));

    // The page writes as itself: its name and picture, and no member's id.
    const DemoMember pageAuthor{0, fixture::pages::pageTitle(post->wall.id), {}, {}, {}};
    const DemoMember &author = post->asPage ? pageAuthor : fixture::demoAsker(site);
    // A status on the member's own wall, a post on a friend's wall, or a post on a page's or an
    // event's wall, each the feed item the site makes of it.
    QString type = urls.isEmpty() ? QStringLiteral("user_status") : QStringLiteral("photo");
    QString headline = QStringLiteral("<b>%1</b>").arg(author.fullName);
    if (post->asPage) {
        type = QStringLiteral("pages_comment");
    } else if (post->wall.module == QLatin1StringView("pages")) {
        type = QStringLiteral("pages_comment");
        headline = QStringLiteral("<a href=\"#\">%1</a> wrote on %2.")
                       .arg(author.fullName, fixture::pages::pageTitle(post->wall.id));
    } else if (post->wall.module == QLatin1StringView("event")) {
        type = QStringLiteral("feed_comment");
        headline = QStringLiteral("<a href=\"#\">%1</a> wrote on an event&#039;s wall.").arg(author.fullName);
    } else if (post->wall.id != author.id && urls.isEmpty()) {
        const DemoMember *owner = fixture::demoMember(post->wall.id, &site);
        type = QStringLiteral("feed_comment");
        headline = QStringLiteral("<a href=\"#\">%1</a> wrote on %2&#039;s wall.")
                       .arg(author.fullName, owner ? owner->fullName : QStringLiteral("a member"));
    }
    QJsonObject item = baseItem(state, author, type, headline, post->text, 0);
    if (post->asPage) {
        item.insert(QStringLiteral("user_image"), pic(QStringLiteral("page-%1").arg(post->wall.id)));
        QJsonObject own = item.value(QLatin1StringView("quorvia")).toObject();
        own.insert(QStringLiteral("page"), post->wall.id);
        item.insert(QStringLiteral("quorvia"), own);
    }
    fixture::keepMoment(item, request.receivedAt.isValid() ? request.receivedAt : QDateTime::currentDateTimeUtc());
    if (!urls.isEmpty())
        setPictures(item, urls, int(urls.size()), true);
    if (request.hasParam(QStringLiteral("album_id")))
        item.insert(QStringLiteral("album_id"), intParam(request, "album_id"));
    state.items.prepend(Item{item, post->wall});
    // The member's photos and albums show what was posted, by the addresses it is kept under: a
    // full address made now, while kept requests play back, would name a site not listening yet.
    if (!uploads.isEmpty())
        fixture::photos::photosPosted(site, intParam(request, "album_id", 0), uploads);
    return Response::output(QJsonObject{{QStringLiteral("feed_id"), item.value(QLatin1StringView("feed_id"))}});
}

// The item a share makes: the member's post of what was shared (whose it was, its title or text and
// its first picture), on the member's own wall or on a friend's.
Item sharedItem(FeedState &state, const FixtureSite &site, const Request &request, int wallOwner)
{
    const QString module = request.param(QStringLiteral("parent_module_id"));
    const int itemId = intParam(request, "parent_feed_id");
    const DemoMember &author = fixture::demoAsker(site);
    const Item *original = findItem(state, module, itemId);
    const QString owner = original ? original->json.value(QLatin1StringView("user_name")).toString() : QString();
    const QString thing = sharedThing(module);
    // On a friend's wall the line names the friend; whose the item was, its box says.
    const DemoMember *friendMember = wallOwner != author.id ? fixture::demoMember(wallOwner, &site) : nullptr;
    const QString headline = friendMember ? QStringLiteral("<b>%1</b> shared %2 on <a href=\"#\">%3</a>&#039;s wall.")
                                                .arg(author.fullName, thing, friendMember->fullName)
        : owner.isEmpty() ? QStringLiteral("<b>%1</b> shared %2.").arg(author.fullName, thing)
                          : QStringLiteral("<b>%1</b> shared %2&#039;s %3.")
                                .arg(author.fullName, owner, thing.section(QLatin1Char(' '), 1));
    QJsonObject item = baseItem(state, author, module, headline,
                                fixture::storedForm(request.param(QStringLiteral("post_content"))), 0);
    fixture::keepMoment(item, request.receivedAt.isValid() ? request.receivedAt : QDateTime::currentDateTimeUtc());
    item.insert(QStringLiteral("parent_module_id"), module);
    QJsonObject shared{
        {QStringLiteral("feed_info"), QStringLiteral("shared %1").arg(thing)},
        {QStringLiteral("feed_link"), QStringLiteral("site:index.php?do=/%1/%2/").arg(module).arg(itemId)}};
    if (original) {
        const QJsonObject &json = original->json;
        // The box's main line is the shared item's title; a status has none, and its text
        // stands in for it, as the site does.
        QString title = json.value(QLatin1StringView("feed_title")).toString();
        if (title.isEmpty())
            title = json.value(QLatin1StringView("feed_status")).toString();
        shared.insert(QStringLiteral("feed_title"), title.isEmpty() ? owner : title);
        shared.insert(QStringLiteral("feed_content"), json.value(QLatin1StringView("feed_status")));
        shared.insert(QStringLiteral("full_name"), owner);
        // A share has no picture of its own: a share of it carries the picture of what it shared.
        const QJsonArray images = json.value(QLatin1StringView("feed_image")).toArray();
        const QJsonValue sharedPicture =
            json.value(QLatin1StringView("share_feed")).toObject().value(QLatin1StringView("feed_image"));
        if (!images.isEmpty())
            shared.insert(QStringLiteral("feed_image"), images.first());
        else if (sharedPicture.isString())
            shared.insert(QStringLiteral("feed_image"), sharedPicture);
    } else {
        shared.insert(QStringLiteral("feed_title"), worthSharing(module));
    }
    item.insert(QStringLiteral("share_feed"), shared);
    return Item{item, Wall{QString(), wallOwner}};
}

// Why a share to the wall of `memberId` is refused: they are no friend of the member's, or nobody.
QString notAFriend(const FixtureSite &site, int memberId)
{
    const DemoMember *member = fixture::demoMember(memberId, &site);
    return member
        ? QStringLiteral("You can share only on your friends' walls, and %1 is not your friend.").arg(member->fullName)
        : QStringLiteral("There is no such member to share with.");
}

Response postShare(FeedState &state, const FixtureSite &site, const Request &request)
{
    const QString module = request.param(QStringLiteral("parent_module_id"));
    const int itemId = intParam(request, "parent_feed_id");
    const QString postType = request.param(QStringLiteral("post_type"));
    if (postType == QLatin1StringView("2")) {
        const QJsonDocument friends = QJsonDocument::fromJson(request.param(QStringLiteral("friends")).toUtf8());
        if (!friends.isArray())
            return badRequest(QStringLiteral("\"friends\" is not a JSON array"));
        QList<int> walls;
        for (const QJsonValue &id : friends.array()) {
            if (!id.isString())
                return badRequest(QStringLiteral("\"friends\" holds a value that is not a text"));
            // Only the member's friends' walls take it; nobody else's, and no wall twice.
            const int friendId = id.toString().toInt();
            if (fixture::demoAreFriends(fixture::demoAsker(site).id, friendId, &site)) {
                if (!walls.contains(friendId))
                    walls.append(friendId);
            } else if (!request.replayed) {
                // The member is told, and nothing lands on any wall. A share kept before the site
                // refused strangers still lands on its friends' walls.
                Response refused = Response::output(QJsonObject{{QStringLiteral("error"), notAFriend(site, friendId)}});
                refused.changedNothing = true;
                return refused;
            }
        }
        // On each friend's wall, and so in the feed.
        for (const int wall : std::as_const(walls))
            state.items.prepend(sharedItem(state, site, request, wall));
        return Response::output(QJsonObject{{QStringLiteral("shared"), int(walls.size())}});
    }
    if (postType != QLatin1StringView("1"))
        return badRequest(QStringLiteral("unknown post type"));

    const int me = fixture::demoAsker(site).id;
    const QString key = QStringLiteral("%1/%2/%3").arg(me).arg(module).arg(itemId);
    if (state.ownWallShares.contains(key))
        return Response::output(
            QJsonObject{{QStringLiteral("error"), QStringLiteral("You have already added this recently.")}});
    state.ownWallShares.insert(key);
    state.items.prepend(sharedItem(state, site, request, me));
    return Response::json(QJsonObject{{QStringLiteral("output"), QJsonValue::Null}});
}

// A feed item as the search finds it and its web page shows it. Statuses, captioned photos and
// links on members' walls are searched; every item has its page ("<type>/<item id>/", the path of
// its "feed_link").
fixture::DemoItem catalogued(const Item &item)
{
    const QJsonObject &json = item.json;
    fixture::DemoItem found;
    found.type = typeOf(json);
    found.id = json.value(QLatin1StringView("item_id")).toInt();
    found.owner = json.value(QLatin1StringView("user_id")).toInt();
    found.path = QStringLiteral("%1/%2/").arg(found.type).arg(found.id);
    found.at = fixture::keptMoment(json);
    const QString status = json.value(QLatin1StringView("feed_status")).toString();
    const QString title = json.value(QLatin1StringView("feed_title")).toString();
    found.title = !title.isEmpty() ? title : status;
    found.text = !title.isEmpty()
        ? QStringList{status, json.value(QLatin1StringView("feed_content")).toString()}.join(QLatin1Char(' '))
        : QString();
    if (found.title.isEmpty())
        found.title = fixture::plainText(json.value(QLatin1StringView("title_phrase")).toString());
    for (const QJsonValue &picture : json.value(QLatin1StringView("feed_image")).toArray())
        found.pictures.append(picture.toString());
    static const QStringList searched{QStringLiteral("user_status"), QStringLiteral("photo"), QStringLiteral("link")};
    found.searchable = item.wall.module.isEmpty() && searched.contains(found.type) &&
        !(title.isEmpty() && status.isEmpty()) && !json.contains(QLatin1StringView("share_feed"));
    return found;
}

void install(FixtureSite &site)
{
    auto state = std::make_shared<FeedState>();
    fixture::DemoStore &store = fixture::DemoStore::of(site);
    state->startedAt = store.startedAt();
    fillDemo(*state);
    FixtureSite *s = &site;

    // How the feed's items and the photos of its items stand in the demo data.
    QSet<QString> types{QStringLiteral("photo")};
    for (const Item &item : std::as_const(state->items))
        types.insert(commentType(typeOf(item.json)));
    for (const QString &type : {QStringLiteral("user_status"), QStringLiteral("feed_comment"),
                                QStringLiteral("pages_comment"), QStringLiteral("link")})
        types.insert(type);
    for (const QString &type : std::as_const(types)) {
        store.describe(type, [state, type](int id) -> std::optional<fixture::DemoBase> {
            if (const Item *item = findItem(*state, type, id))
                return fixture::DemoStore::baseOf(item->json, FeedCountKeys);
            if (type != QLatin1StringView("photo"))
                return std::nullopt;
            const PhotoPlace place = findPhoto(*state, id);
            if (!place.item)
                return std::nullopt;
            return fixture::DemoStore::baseOf(
                place.item->json.value(QLatin1StringView("photo_info")).toArray().at(place.index).toObject());
        });
    }
    store.addCatalogue([state] {
        QList<fixture::DemoItem> items;
        for (const Item &item : std::as_const(state->items))
            items.append(catalogued(item));
        return items;
    });
    // The posts on a page's or an event's wall, newest first, for that wall.
    store.setWallReader([state, s](const QString &module, int id) {
        QJsonArray posts;
        for (const Item &item : std::as_const(state->items)) {
            if (item.wall == Wall{module, id})
                posts.append(present(item.json, *s));
        }
        return posts;
    });

    site.onApi(QStringLiteral("accountapi.getFeed"), [state, s](const Request &r) { return getFeed(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.getItem"), [state, s](const Request &r) { return getItem(*state, *s, r); });
    for (const bool liked : {true, false}) {
        site.onApi(liked ? QStringLiteral("accountapi.like") : QStringLiteral("accountapi.unlike"),
                   [s, liked](const Request &r) {
                       if (fixture::pages::isPageLike(r))
                           return fixture::pages::likeAnswer(*s, r, liked);
                       if (std::optional<Response> refused = refusedPhotoLike(*s, r))
                           return *refused;
                       if (closedBlog(r))
                           return refusedForClosedBlog();
                       return like(*s, r, liked);
                   });
    }
    site.onApi(QStringLiteral("accountapi.getFeedComments"),
               [state, s](const Request &r) { return getFeedComments(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.comment"), [state, s](const Request &r) { return comment(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.deleteFeed"),
               [state, s](const Request &r) { return deleteFeed(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.updateStatus"),
               [state, s](const Request &r) { return addPost(*state, *s, r, {}); });
    site.onApi(QStringLiteral("accountapi.addPhoto"),
               [state, s](const Request &r) { return addPost(*state, *s, r, QStringLiteral("image")); });
    site.onApi(QStringLiteral("accountapi.addMultiPhoto"),
               [state, s](const Request &r) { return addPost(*state, *s, r, QStringLiteral("image[]")); });
    site.onApi(QStringLiteral("accountapi.postShare"),
               [state, s](const Request &r) { return postShare(*state, *s, r); });
    site.onPath(QStringLiteral("/feed-uploads/*"), [state](const Request &r) { return uploadAnswer(*state, r); });
}

fixture::AreaRegistration feedArea("feed", &install);

} // namespace
