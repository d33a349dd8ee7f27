/*
 * Answers the site's page requests: the page list, one page's record, page walls, likes and
 * wall-item deletes. Titles and categories come from a fixed table picked by id, while owner, like
 * state and liking members are worked out from the id and the demo data. A like the member sets is
 * stored in DemoStore under "pages", and listRecord, memberIdsOf and the wall read it back from
 * there. install registers "accountapi.getAllPage" and gives DemoStore a catalogue and a describer
 * for pages, so the store sees them as items too. The functions in pages each answer one kind of
 * Request they are given.
 */
#include "fixture-site/area_pages.h"

#include "fixture-site/area_events.h"
#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"

#include <QJsonArray>
#include <QJsonObject>

#include <iterator>

using namespace fixture::pages;

namespace fixture {

namespace {

// Item ids of the own page's wall.
constexpr int OwnWallFirstItem = 6101;
// deleteWallItem accepts only ids in this range. That covers the own wall's 6101–6105, its photos
// 6201–6203 and its older statuses (6200 + page * 10 + j), but not the short walls' 6500-based
// ids.
constexpr int OwnWallLastItem = 6299;

// Pages 3 and 5 are the ones the search area finds. Every page has a name of its own.
const struct
{
    // Titles and categories are stored HTML-escaped, as the client receives them, e.g. "&amp;".
    const char *title;
    const char *category;
} Pages[] = {
    {"Harbour Bakery", "Bakery"},
    {"Trail Runners", "Sports"},
    {"Harbour Rowing Club", "Sports"},
    {"Night Owls", "Music"},
    {"Cello Lovers", "Music"},
    {"Closed Circle", "Community"},
    {"Garden Swap", "Garden"},
    {"The Corner Caf&eacute;", "Food &amp; Drink"},
    {"Lighthouse Choir", "Music"},
    {"Sunday Cyclists", "Sports"},
    {"Old Town Bookshop", "Shopping"},
    {"Tide Pool Kids", "Community"},
    {"Pier Anglers", "Sports"},
    {"Hilltop Allotments", "Garden"},
    {"Fado Fridays", "Music"},
    {"Repair Caf&eacute;", "Community"},
    {"Dune Photographers", "Arts"},
    {"Little Theatre", "Arts"},
    {"Vegan Potluck", "Food &amp; Drink"},
    {"Sea Swimmers", "Sports"},
    {"Board Game Guild", "Community"},
    {"Bee Keepers", "Garden"},
    {"Harbour Market", "Shopping"},
};

// Cycles through the table, so with 23 entries page 24 gets row 0 again. pageId must be at least
// 1, because 0 would give a remainder of -1.
const auto &pageAt(int pageId)
{
    return Pages[(pageId - 1) % int(std::size(Pages))];
}

QString titleOf(int pageId)
{
    // The own page keeps a longer title than its row in the table.
    if (pageId == OwnPageId)
        return QStringLiteral("Harbour Bakery &amp; Tea Room");
    return QString::fromUtf8(pageAt(pageId).title);
}

// A non-zero value means the demo data has the page liked. listRecord sends the raw value (1 or 7)
// as "is_liked" until the member changes the like.
int likeIdOf(int pageId)
{
    if (pageId == OwnPageId)
        return 1;
    if (pageId == LikedSevenPageId)
        return 7;
    return 0;
}

int ownerOf(int pageId)
{
    if (pageId == OwnPageId)
        return demoAccount().id;
    // Takes the member at pageId modulo the member count. If that member is the demo account, it
    // takes the next one, so pages other than OwnPageId never belong to the account.
    return demoMembers().at(pageId % demoMembers().size()).id == demoAccount().id
        ? demoMembers().at((pageId + 1) % demoMembers().size()).id
        : demoMembers().at(pageId % demoMembers().size()).id;
}

// The member's like of a page, from what the member did on the site, else from the demo data.
bool likedBy(const FixtureSite *site, int pageId)
{
    // Without a site only the demo data counts. With one, the store's value wins and the demo
    // value is the fallback.
    return site ? DemoStore::of(*site).isLiked(QStringLiteral("pages"), pageId, likeIdOf(pageId) != 0)
                : likeIdOf(pageId) != 0;
}

QJsonObject listRecord(const FixtureSite &site, int pageId)
{
    // A like the member changed reads 1 or 0; the demo's own odd values stay until then.
    const DemoStore &store = DemoStore::of(site);
    // The two lookups agree only when the store holds the member's own like for this page, since
    // then the fallback makes no difference.
    const bool changed =
        store.isLiked(QStringLiteral("pages"), pageId, true) == store.isLiked(QStringLiteral("pages"), pageId, false);
    return QJsonObject{
        {QStringLiteral("page_id"), pageId},
        {QStringLiteral("title"), titleOf(pageId)},
        {QStringLiteral("category_name"), QString::fromUtf8(pageAt(pageId).category)},
        {QStringLiteral("user_image_path"), site.pictureUrl(QStringLiteral("page-%1").arg(pageId))},
        {QStringLiteral("is_liked"), changed ? (likedBy(&site, pageId) ? 1 : 0) : likeIdOf(pageId)},
        {QStringLiteral("total_like"), int(memberIdsOf(pageId, &site).size())},
        {QStringLiteral("total_comment"), pageId % 4},
    };
}

Response pageList(const FixtureSite &site, const Request &request)
{
    // A missing or zero page counts as 1. Page 2 covers ids 11–20, cut off at PageCount, and a
    // page past the end gives an empty array.
    const int page = qMax(1, request.param(QStringLiteral("page")).toInt());
    QJsonArray output;
    for (int id = (page - 1) * PageSize + 1; id <= PageCount && id <= page * PageSize; ++id)
        output.append(listRecord(site, id));
    return Response::output(output);
}

QJsonObject wallItem(const FixtureSite &site, int feedId, int itemId, const QString &type, int index)
{
    // Builds on the events area's wall item, then drops its delete field.
    QJsonObject item = events::wallItem(site, feedId, itemId, type, index);
    // A page's wall tells nothing about delete rights.
    item.remove(QStringLiteral("can_delete"));
    return item;
}

// The own page's wall: every kind of item the page screen shows.
QJsonArray ownWall(const FixtureSite &site, int page)
{
    QJsonArray items;
    if (page == 1) {
        // Page 1 holds six items, one of each kind the screen shows: one photo, three photos, a
        // page comment, a link, a status and an event.
        QJsonObject single = wallItem(site, 8101, 6101, QStringLiteral("photo"), 1);
        single.insert(QStringLiteral("feed_status"), QStringLiteral("Fresh loaves &amp; buns this morning."));
        single.insert(QStringLiteral("feed_image"), QJsonArray{QStringLiteral("pic:page-wall-1")});
        items.append(single);

        QJsonObject three = wallItem(site, 8102, 6102, QStringLiteral("photo"), 2);
        QJsonArray images;
        QJsonArray infos;
        QJsonArray ids;
        // The three photos get ids 6201–6203 and like counts 2–4. Only the first one is liked.
        for (int j = 0; j < 3; ++j) {
            images.append(QStringLiteral("pic:page-wall-2-%1").arg(j));
            infos.append(QJsonObject{{QStringLiteral("total_like"), j + 2},
                                     {QStringLiteral("total_comment"), j},
                                     {QStringLiteral("is_liked"), j == 0 ? 1 : 0}});
            ids.append(6201 + j);
        }
        three.insert(QStringLiteral("feed_image"), images);
        three.insert(QStringLiteral("photo_info"), infos);
        three.insert(QStringLiteral("photos_id"), ids);
        items.append(three);

        QJsonObject comment = wallItem(site, 8103, 6103, QStringLiteral("pages_comment"), 3);
        comment.insert(QStringLiteral("feed_status"), QStringLiteral("Will you bake rye on Saturday?"));
        comment.insert(QStringLiteral("feed_is_liked"), 1);
        comment.insert(QStringLiteral("feed_total_like"), 4);
        items.append(comment);

        QJsonObject foreign = wallItem(site, 8104, 6104, QStringLiteral("link"), 4);
        foreign.insert(QStringLiteral("feed_link"), QStringLiteral("https://elsewhere.example/bread?id=4"));
        foreign.insert(QStringLiteral("feed_title"), QStringLiteral("The science of sourdough"));
        foreign.insert(QStringLiteral("feed_title_extra"), QStringLiteral("elsewhere.example"));
        foreign.insert(QStringLiteral("feed_content"), QStringLiteral("Flour, water &amp; time."));
        foreign.insert(QStringLiteral("feed_image"), QJsonArray{QStringLiteral("pic:page-link")});
        items.append(foreign);

        QJsonObject status = wallItem(site, 8105, 6105, QStringLiteral("user_status"), 5);
        status.insert(QStringLiteral("feed_status"),
                      QStringLiteral("Opening hours over the holidays: seven till two, every day but Monday. "
                                     "Orders for cakes by Thursday, please."));
        items.append(status);

        // The event item uses the invited event's id, so opening it reaches an event the events
        // area knows.
        QJsonObject event = wallItem(site, 8106, events::InvitedEventId, QStringLiteral("event"), 6);
        event.insert(QStringLiteral("feed_link"),
                     QStringLiteral("site:index.php?do=/event/%1/").arg(events::InvitedEventId));
        items.append(event);
    } else if (page <= WallPageCount) {
        for (int j = 0; j < 3; ++j) {
            QJsonObject status =
                wallItem(site, 8200 + page * 10 + j, 6200 + page * 10 + j, QStringLiteral("user_status"), j);
            status.insert(QStringLiteral("feed_status"), QStringLiteral("Older news %1.%2").arg(page).arg(j + 1));
            items.append(status);
        }
    }
    return items;
}

QJsonArray shortWall(const FixtureSite &site, int pageId, int page)
{
    QJsonArray items;
    // Other pages have a single wall page of two statuses.
    if (page != 1)
        return items;
    for (int j = 0; j < 2; ++j) {
        QJsonObject status =
            wallItem(site, 8500 + pageId * 10 + j, 6500 + pageId * 10 + j, QStringLiteral("user_status"), j);
        static const char *const news[] = {
            "Open as usual this weekend, see you there!",
            "Thank you all for coming last time.",
            "New season, new faces: welcome to everyone who joined.",
            "We are looking for a few volunteers.",
            "Photos from last week are up.",
            "Small change of plans: we start half an hour later.",
        };
        status.insert(QStringLiteral("feed_status"), QString::fromUtf8(news[(pageId + j) % std::size(news)]));
        items.append(status);
    }
    return items;
}

Response refusal(const QString &text)
{
    // The error text travels inside a normal output answer, not as a failed request.
    return Response::output(QJsonObject{{QStringLiteral("error"), text}});
}

}

QList<int> pages::memberIdsOf(int pageId, const FixtureSite *site)
{
    // The demo account first when it likes the page, then the demo's other members but one, and a
    // friend of the account who posts nothing.
    QList<int> ids;
    // The account comes first when it likes the page. Then come all other demo members except the
    // one whose id equals pageId, and last the first quiet member, so demoQuietMembers must not be
    // empty.
    if (likedBy(site, pageId))
        ids.append(demoAccount().id);
    for (const DemoMember &member : demoMembers()) {
        if (member.id != pageId && member.id != demoAccount().id)
            ids.append(member.id);
    }
    ids.append(demoQuietMembers().constFirst().id);
    return ids;
}

QString pages::pageTitle(int pageId)
{
    return titleOf(pageId);
}

int pages::pageOwner(int pageId)
{
    return ownerOf(pageId);
}

std::optional<Response> pages::deleteWallItem(const Request &request)
{
    const int itemId = request.param(QStringLiteral("item_id")).toInt();
    // Ids outside the own wall get no answer here.
    if (itemId < OwnWallFirstItem || itemId > OwnWallLastItem)
        return std::nullopt;
    return Response::output(true);
}

bool pages::isPageLike(const Request &request)
{
    return request.param(QStringLiteral("type")) == QLatin1StringView("pages");
}

Response pages::likeAnswer(const FixtureSite &site, const Request &request, bool liked)
{
    const int pageId = request.param(QStringLiteral("item_id")).toInt();
    // The refusing page gets the error text and its like stays unchanged.
    if (pageId == RefusingPageId)
        return refusal(LikeRefusal);
    // An id outside 1..PageCount still gets "Done." but nothing is stored.
    if (pageId >= 1 && pageId <= PageCount)
        DemoStore::of(site).setLiked(QStringLiteral("pages"), pageId, liked);
    return Response::output(QJsonObject{{QStringLiteral("notice"), QStringLiteral("Done.")}});
}

bool pages::isPageCallback(const Request &request)
{
    // The callback parameter is JSON. A missing or broken one gives an empty object and so false.
    const QJsonObject callback = QJsonDocument::fromJson(request.param(QStringLiteral("callback")).toUtf8()).object();
    return callback.value(QLatin1StringView("module")) == QLatin1StringView("pages");
}

Response pages::pageItem(const FixtureSite &site, const Request &request)
{
    const int id = request.param(QStringLiteral("item_id")).toInt();
    // An unknown page answers with a null output and an error beside it, not through refusal.
    if (id < 1 || id > PageCount)
        return Response::json(QJsonObject{{QStringLiteral("output"), QJsonValue::Null},
                                          {QStringLiteral("error"), QStringLiteral("Page not found")}});
    QJsonObject output = listRecord(site, id);
    // A single page shows photo_sizes instead of the list's user_image_path.
    output.remove(QStringLiteral("user_image_path"));
    output.insert(QStringLiteral("owner_user_id"), ownerOf(id));
    output.insert(QStringLiteral("photo_sizes"),
                  QJsonObject{{QStringLiteral("50"), site.pictureUrl(QStringLiteral("page-%1-small").arg(id))},
                              {QStringLiteral("200"), site.pictureUrl(QStringLiteral("page-%1").arg(id))}});
    // This page has no pictures and no like field at all.
    if (id == EmptyWallPageId) {
        output.insert(QStringLiteral("photo_sizes"), QJsonValue::Null);
        output.remove(QStringLiteral("is_liked"));
    }
    // item_id goes in as a string, and wallPage reads it back with toString().toInt().
    if (id != NoCallbackPageId) {
        output.insert(QStringLiteral("feed_callback"),
                      QJsonObject{{QStringLiteral("module"), QStringLiteral("pages")},
                                  {QStringLiteral("table_prefix"), QStringLiteral("pages_")},
                                  {QStringLiteral("ajax_request"), QStringLiteral("pages.addFeedComment")},
                                  {QStringLiteral("item_id"), QString::number(id)},
                                  {QStringLiteral("disable_share"), false},
                                  {QStringLiteral("feed_comment"), QStringLiteral("pages_comment")},
                                  {QStringLiteral("extra"), QJsonObject{{QStringLiteral("kept"), true}}}});
    }
    return Response::output(output);
}

Response pages::wallPage(const FixtureSite &site, const Request &request)
{
    // The site reads the callback only as a form part that follows the other fields.
    QStringList order;
    // Collects the names of the form parts in the order they arrived.
    for (const Part &part : request.parts)
        order << part.name;
    // A request sent without a login token (a signed-out client) simply has no "token" part.
    const QStringList expected = request.part(QStringLiteral("token"))
        ? QStringList{QStringLiteral("method"), QStringLiteral("page"), QStringLiteral("token"),
                      QStringLiteral("callback")}
        : QStringList{QStringLiteral("method"), QStringLiteral("page"), QStringLiteral("callback")};
    // Any extra, missing or reordered part gets a 400 answer.
    if (order != expected)
        return Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Bad wall request")}}, 400);
    const QJsonObject callback = QJsonDocument::fromJson(request.part(QStringLiteral("callback"))->data).object();
    // A missing callback or item_id gives 0, and page 0 falls through to an empty wall.
    const int id = callback.value(QLatin1StringView("item_id")).toString().toInt();
    const int page = qMax(1, request.param(QStringLiteral("page")).toInt());
    QJsonArray items;
    if (id == OwnPageId)
        items = ownWall(site, page);
    else if (id != EmptyWallPageId && id >= 1 && id <= PageCount)
        items = shortWall(site, id, page);
    // Site addresses are resolved before the stored posts are added, so those posts are sent
    // exactly as stored.
    items = resolveAddresses(items, site).toArray();
    // What members posted on the wall comes first, on its first page.
    if (page == 1 && id >= 1 && id <= PageCount) {
        const QJsonArray posts = DemoStore::of(site).wallPosts(QStringLiteral("pages"), id);
        // Going backwards and prepending puts the posts in front of the wall in their stored
        // order.
        for (qsizetype i = posts.size() - 1; i >= 0; --i)
            items.prepend(posts.at(i));
    }
    return Response::output(items);
}

namespace {

void install(FixtureSite &site)
{
    const FixtureSite *s = &site;
    site.onApi(QStringLiteral("accountapi.getAllPage"), [s](const Request &r) { return pageList(*s, r); });
    // Lists every page as a store item posted (40 + id * 3) days ago. demoMoment takes minutes, so
    // page 1 reads 43 days old.
    DemoStore::of(site).addCatalogue([s] {
        QList<DemoItem> items;
        for (int id = 1; id <= PageCount; ++id)
            items.append({QStringLiteral("pages"),
                          id,
                          titleOf(id),
                          QString::fromUtf8(pageAt(id).category),
                          ownerOf(id),
                          {QStringLiteral("pic:page-%1").arg(id)},
                          QStringLiteral("pages/%1/").arg(id),
                          DemoStore::of(*s).demoMoment((40 + id * 3) * MinutesPerDay)});
        return items;
    });
    // Gives the demo-only base for a page: liked when likeIdOf is non-zero, likes from memberIdsOf
    // without a site (so member changes are not counted), and comments id % 4, the same as
    // listRecord's total_comment.
    DemoStore::of(site).describe(QStringLiteral("pages"), [](int id) -> std::optional<DemoBase> {
        if (id < 1 || id > PageCount)
            return std::nullopt;
        return DemoBase{likeIdOf(id) != 0, int(memberIdsOf(id).size()), id % 4};
    });
}

AreaRegistration registration("pages", &install);

}

}
