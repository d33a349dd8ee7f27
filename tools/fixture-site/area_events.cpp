// The events of the fixture site: pages by view and category with "api"/"total", one event by id
// with its feed callback, the wall behind that callback, members by RSVP group, the member's RSVP
// answer, the categories and new events, recorded as the form sent them. Likes and comments of
// type "event" are the feed area's.

#include "fixture-site/area_events.h"

#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QTimeZone>

#include <iterator>
#include <memory>

namespace {

using fixture::FixtureSite;
using fixture::Request;
using fixture::Response;
using namespace fixture::events;

// The member whose answers the demo records' "rsvp_id" values hold and who owns every third demo
// event. updateRsvp writes an answer into the shared record only when this member asks.
constexpr int MemberId = 1;

// One stored event: the JSON the handlers copy and trim, plus the owner, category and creation
// time that filtering and the catalogue read without parsing the JSON.
struct Event
{
    QJsonObject json; // addresses as "pic:<name>" or "site:<path>"
    // Member id that the "my" and "friend" views and the catalogue go by. For demo events it
    // equals the record's "user_id".
    int owner = 0;
    // 1 to 6 for demo events. It is 0 for a new event posted without a valid category, which only
    // the unfiltered list (category 0) still shows.
    int category = 0;
    QDateTime made; // when it was put on the site
};

// All handlers share one instance, held by a shared_ptr that install's lambdas capture. Only
// updateRsvp and postEvent change it.
struct EventState
{
    QDateTime now; // the demo's "now": its events are dated from it
    // Demo events sit in id order until postEvent prepends new ones. Lookups therefore go by
    // "event_id" and not by position, except in fillDemo, which runs before any event is added.
    QList<Event> events;
    // New ids start at 1300, so they can never meet the 24 demo ids (300 to 323) and findEvent's
    // first match stays unique.
    int nextEventId = FirstEventId + 1000;
    // The RSVPs members gave here, by event and member: each is listed in the group answered.
    QHash<int, QMap<int, int>> answered;
    // Events the member made: nobody else has answered them yet.
    QSet<int> made;
};

// Demo records alternate "event_id" between text and number. toVariant().toInt() reads both: "301"
// and 301 both give 301.
int eventIdOf(const QJsonObject &json)
{
    return json.value(QLatin1StringView("event_id")).toVariant().toInt();
}

// An event as the asking member sees it: their like and RSVP, and the comments made since the demo
// data. The demo data's RSVPs are the demo account's.
QJsonObject withActions(const EventState &state, const FixtureSite &site, QJsonObject json)
{
    const int id = eventIdOf(json);
    // The asking member may differ from MemberId, so the same stored record can show different
    // answers.
    const int me = fixture::demoAsker(site).id;
    const auto answer = state.answered.value(id).constFind(me);
    // An answer recorded for the asker wins. Without one, any asker other than MemberId, or anyone
    // looking at an event the member made, sees 0 in place of the stored demo answer. A record
    // without "rsvp_id" (the wall event) is left without one.
    if (answer != state.answered.value(id).cend())
        json.insert(QStringLiteral("rsvp_id"), *answer);
    else if ((me != MemberId || state.made.contains(id)) && json.contains(QLatin1StringView("rsvp_id")))
        json.insert(QStringLiteral("rsvp_id"), 0);
    // The like and comment state is added last, after the RSVP, by the shared store under type
    // "event".
    return fixture::DemoStore::of(site).withActions(QStringLiteral("event"), id, json);
}

// Ids are positions plus one, and record reads the name with at(category - 1), so callers must
// pass 1 to 6. The third name stays entity-escaped as the site sends it.
const QList<QPair<int, const char *>> &categories()
{
    static const QList<QPair<int, const char *>> list{
        {1, "Parties"}, {2, "Sports"}, {3, "Arts &amp; Crafts"}, {4, "Music"}, {5, "Meetups"}, {6, "Outdoors"},
    };
    return list;
}

// The item id goes out as text. wallPage reads it back with toString().toInt(), so this text form
// is what lets the round trip work.
QJsonObject callbackFor(int id)
{
    return QJsonObject{{QStringLiteral("callback_module"), QStringLiteral("event")},
                       {QStringLiteral("callback_item_id"), QString::number(id)},
                       {QStringLiteral("table_prefix"), QStringLiteral("event_")}};
}

// "MMMM d, yyyy", "h:mm ap": how the site words an event's day and hour.
QString datePhrase(const QDateTime &moment)
{
    // QLocale::c() spells the month in English whatever the system locale is, so the phrases do
    // not change from machine to machine.
    return QLocale::c().toString(moment, QStringLiteral("MMMM d, yyyy"));
}

QString timePhrase(const QDateTime &moment)
{
    // Gives, for example, "7:30 pm" for the demo events' start hour.
    return QLocale::c().toString(moment, QStringLiteral("h:mm ap"));
}

// An event's day, its last day and its hour, as the site words them.
void setDates(QJsonObject &json, const QDateTime &start, const QDateTime &end)
{
    json.insert(QStringLiteral("start_time_phrase"), datePhrase(start));
    // Joins the day phrase and the hour with " at ", giving the day phrase followed by " at 7:30
    // pm".
    json.insert(QStringLiteral("event_date"), QString(datePhrase(start) + QStringLiteral(" at ") + timePhrase(start)));
    json.insert(QStringLiteral("time_phrase"), timePhrase(start));
    // The end is worded as a day only, with no hour.
    json.insert(QStringLiteral("end_event_date"), datePhrase(end));
}

// Builds a full record. `index` picks the variants so that lists mix shapes. An odd index gives a
// text "event_id". index % 4 == 1 gives a liked event. "rsvp_id" is index % 4 (0 to 3). Examples:
// index 4 gives total_like 28 % 13 = 2, not liked, rsvp 0. Index 13 gives 91 % 13 = 0, but it is
// liked, so qMax raises total_like to 1.
QJsonObject record(int id, const QString &title, const QString &blurb, int owner, int category, int index,
                   const QDateTime &start, const FixtureSite *site = nullptr)
{
    // Demo events pass no site. postEvent passes its site so the asker can be found. An unknown
    // owner leaves "full_name" empty.
    const fixture::DemoMember *member = fixture::demoMember(owner, site);
    QJsonObject json{
        {QStringLiteral("event_id"), index % 2 ? QJsonValue(QString::number(id)) : QJsonValue(id)},
        {QStringLiteral("module_id"), QStringLiteral("event")},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("title"), title},
        {QStringLiteral("location"), QStringLiteral("Community Hall &amp; Garden")},
        {QStringLiteral("city"), QStringLiteral("Lisbon")},
        {QStringLiteral("address"), QStringLiteral("%1 Harbour Road").arg(10 + index)},
        {QStringLiteral("image_path"), QStringLiteral("pic:event-%1").arg(id)},
        {QStringLiteral("total_comment"), id % 5},
        // A liked event counts the member's like.
        {QStringLiteral("total_like"), qMax((index * 7) % 13, index % 4 == 1 ? 1 : 0)},
        // The list shows the short words, the event screen the whole; a new event replaces both.
        {QStringLiteral("description_parsed"), blurb},
        {QStringLiteral("description"),
         QString(blurb + QStringLiteral(" Everyone is welcome; say in the comments if you are coming."))},
        {QStringLiteral("full_name"), member ? member->fullName : QString()},
        {QStringLiteral("categories"), QString::fromUtf8(categories().at(category - 1).second)},
        {QStringLiteral("map_location"), QJsonArray{38.7, -9.1}},
        {QStringLiteral("is_liked"), index % 4 == 1 ? 1 : 0},
        {QStringLiteral("can_post_comment"), 1},
        {QStringLiteral("rsvp_id"), index % 4},
        {QStringLiteral("feed_callback"), callbackFor(id)},
    };
    // The end is fixed three hours after the start, which keeps a 19:30 start on the same day.
    setDates(json, start, start.addSecs(3 * 60 * 60));
    return json;
}

void fillDemo(EventState &state)
{
    // Each event under the category it belongs to.
    const struct
    {
        const char *title;
        int category;
        const char *blurb;
    } demo[] = {
        {"Harbour summer party", 1, "Music on the quay until late. Bring friends &amp; snacks."},
        {"Five-a-side tournament", 2,
         "Teams of five, ten-minute games and a cup for the winners. Sign your team up at the kiosk by "
         "Friday; walk-ins fill the gaps."},
        {"Pottery evening", 3, "Get your hands muddy at the wheel. Aprons provided."},
        {"Jazz in the park", 4, "The Tuesday trio plays the bandstand. Blankets welcome."},
        {"Board game night", 5, "Bring your favourite game or learn a new one."},
        {"Dune hike at dawn", 6, "Meet at the car park at 5:30 for the sunrise."},
        {"Street food fair", 1, "Twenty stalls from around the corner and around the world."},
        {"Open mic poetry", 3, "Five minutes each, any language, no judges."},
        {"Kite day", 6, "The wind forecast is good. Spare kites for the kids."},
        {"Book swap", 5, "Bring a book, take a book. Coffee on the house."},
        {"Night photography", 3, "Tripods out on the old bridge after dark."},
        {"Choir rehearsal", 4, "New voices welcome, no audition."},
        {"Beach volleyball", 2, "Mixed teams, all levels."},
        {"Knitting circle", 3, "Needles clicking, tea brewing. Beginners welcome."},
        {"Stargazing", 6, "Telescopes on the hill if the sky stays clear."},
        {"Climbing meetup", 2, "Indoor wall; shoes to rent at the desk."},
        {"Salsa class", 4, "No partner needed: we rotate."},
        {"River clean-up", 6, "Gloves and bags provided. Lunch after."},
        {"Chess in the square", 5, "Boards set up by the fountain from noon."},
        {"Film club", 5, "This month a silent comedy, with live piano."},
        {"Bike tour", 2, "Thirty flat kilometres along the coast."},
        {"Quiz night", 1, "Teams of up to six. The prize is a cake."},
        {"Garden open day", 6, "Tomatoes, bees and a very old fig tree."},
        {"Winter market", 1, "Mulled wine, crafts and a choir at six."},
    };
    int index = 0;
    // Each loop index becomes both the id offset and the record's variant index.
    for (const auto &[title, category, blurb] : demo) {
        const int id = FirstEventId + index;
        // Indexes 0, 3, 6 and so on go to MemberId. The rest get 2 + index % 6. Since index % 6 is
        // then 1, 2, 4 or 5, those owners are only members 3, 4, 6 and 7.
        const int owner = index % 3 == 0 ? MemberId : 2 + (index % 6);
        // Every demo event lies ahead of the demo's "now", a few days apart, at half past seven in
        // the evening; each was put on the site a while before.
        const QDateTime day = state.now.addDays(FirstEventInDays + index * DaysBetweenEvents);
        // Keeps the computed day and the demo zone and replaces the time with 19:30. Index 2, for
        // example, starts 2 + 2 * 3 = 8 days after "now".
        const QDateTime start(day.date(), QTime(19, 30), day.timeZone());
        // The creation time is 3 + index % 9 days and index % 7 hours before "now". Index 10, for
        // example, gives 4 days and 3 hours earlier.
        state.events.append(
            {record(id, QString::fromUtf8(title), QString::fromUtf8(blurb), owner, category, index, start), owner,
             category, state.now.addDays(-(3 + index % 9)).addSecs(-3600 * (index % 7))});
        ++index;
    }
    // Indexing by id minus FirstEventId holds only because the list is still in id order here.
    // Removing "rsvp_id" keeps withActions from ever adding a 0 to the wall event.
    QJsonObject &wall = state.events[WallEventId - FirstEventId].json;
    wall.remove(QStringLiteral("rsvp_id"));
    // Index 1 would have had rsvp 1 from record. The invited event must show 0 instead.
    state.events[InvitedEventId - FirstEventId].json.insert(QStringLiteral("rsvp_id"), 0);
    QJsonObject &maybe = state.events[MaybeEventId - FirstEventId].json;
    // Index 2 already has 2. Setting it states the case outright next to the closed comments.
    maybe.insert(QStringLiteral("rsvp_id"), 2);
    maybe.insert(QStringLiteral("can_post_comment"), 0);
    QJsonObject &noWall = state.events[NoWallEventId - FirstEventId].json;
    // Without "feed_callback" the app has no wall to ask for. The null "image_path" also leaves
    // the event without a catalogue picture.
    noWall.remove(QStringLiteral("feed_callback"));
    noWall.insert(QStringLiteral("image_path"), QJsonValue::Null);
}

// A linear scan over the events, returning a pointer into the shared list. It gives nullptr when
// no event has this id.
const Event *findEvent(const EventState &state, int id)
{
    for (const Event &event : state.events) {
        if (event.json.value(QLatin1StringView("event_id")).toVariant().toInt() == id)
            return &event;
    }
    return nullptr;
}

// A missing or non-numeric parameter gives 0, which matches no event.
int eventIdOf(const Request &request)
{
    return request.param(QStringLiteral("event_id")).toInt();
}

// The view is applied before paging, and "total" counts every event the filter chose.
Response getEvents(const EventState &state, const FixtureSite &site, const Request &request)
{
    // "my" keeps the asker's events and "friend" keeps their friends' events. Any other value,
    // including none, keeps them all.
    const QString view = request.param(QStringLiteral("view"));
    // A missing category reads as 0, which means every category.
    const int category = request.param(QStringLiteral("category")).toInt();
    QList<const Event *> chosen;
    for (const Event &event : state.events) {
        if (category != 0 && event.category != category)
            continue;
        const int me = fixture::demoAsker(site).id;
        const bool mine = event.owner == me;
        if ((view == u"my" && mine) || (view == u"friend" && fixture::demoAreFriends(me, event.owner, &site)) ||
            (view != u"my" && view != u"friend"))
            chosen.append(&event);
    }
    // A missing, zero or negative page is read as page 1.
    const int page = qMax(1, request.param(QStringLiteral("page")).toInt());
    QJsonArray output;
    // With 24 chosen events, page 3 runs i from 20 to min(24, 30), giving 4 items. Page 4 starts
    // at 30 and is empty, while "total" stays 24.
    for (int i = (page - 1) * PageSize; i < qMin(int(chosen.size()), page * PageSize); ++i) {
        QJsonObject json = chosen.at(i)->json;
        // The list leaves out what only the event screen shows. getEvent removes the list-only
        // keys instead.
        for (const char *key : {"description", "event_date", "feed_callback"})
            json.remove(QString::fromLatin1(key));
        // withActions runs on the trimmed copy, then resolveAddresses turns the "pic:" and "site:"
        // forms into addresses on this site.
        output.append(fixture::resolveAddresses(withActions(state, site, json), site));
    }
    return Response::json(
        QJsonObject{{QStringLiteral("output"), output},
                    {QStringLiteral("api"), QJsonObject{{QStringLiteral("total"), int(chosen.size())}}}});
}

Response getEvent(const EventState &state, const FixtureSite &site, const Request &request)
{
    const Event *event = findEvent(state, eventIdOf(request));
    // An unknown id is answered with "output" null, not with an error status.
    if (!event)
        return Response::json(QJsonObject{{QStringLiteral("output"), QJsonValue::Null}});
    QJsonObject json = event->json;
    for (const char *key : {"description_parsed", "start_time_phrase", "end_event_date", "city", "address"})
        json.remove(QString::fromLatin1(key));
    return Response::output(fixture::resolveAddresses(withActions(state, site, json), site));
}

}

QJsonObject fixture::events::wallItem(const FixtureSite &site, int feedId, int itemId, const QString &type, int index)
{
    // The modulo lets any non-negative index pick an author, wrapping around the demo members.
    const fixture::DemoMember &author = fixture::demoMembers().at(index % fixture::demoMembers().size());
    return QJsonObject{
        {QStringLiteral("feed_id"), feedId},
        {QStringLiteral("item_id"), itemId},
        {QStringLiteral("quorvia"), QJsonObject{{QStringLiteral("type_id"), type}}},
        {QStringLiteral("user_name"), author.fullName},
        {QStringLiteral("user_image"), QString(QStringLiteral("site:") + author.picture)},
        {QStringLiteral("title_phrase"), author.fullName},
        {QStringLiteral("time_phrase"),
         fixture::phraseSince(fixture::DemoStore::of(site).demoMoment((1 + index) * 60))},
        {QStringLiteral("feed_icon"), QStringLiteral("pic:icon-%1").arg(type)},
        {QStringLiteral("feed_status"), QString()},
        {QStringLiteral("feed_link"), QStringLiteral("site:index.php?do=/feed/%1/").arg(feedId)},
        {QStringLiteral("feed_total_like"), index % 4},
        {QStringLiteral("total_comment"), index % 3},
        {QStringLiteral("enable_like"), 1},
        {QStringLiteral("feed_is_liked"), 0},
        {QStringLiteral("can_post_comment"), 1},
        {QStringLiteral("can_share_item_on_feed"), 1},
        {QStringLiteral("can_delete"), 0},
    };
}

namespace {

// The wall of WallEventId: every kind of item the event screen shows.
QJsonArray wallOf(const FixtureSite &site, int page)
{
    QJsonArray items;
    // Page 1 holds six shapes in order: one photo, three photos, a site link, a foreign link, a
    // status with null ids and counts, and a shared event.
    if (page == 1) {
        QJsonObject single = wallItem(site, 9501, 7001, QStringLiteral("photo"), 0);
        single.insert(QStringLiteral("feed_status"), QStringLiteral("The hall is ready &amp; decorated."));
        single.insert(QStringLiteral("feed_image"), QJsonArray{QStringLiteral("pic:event-wall-1")});
        // The key is removed, not set to 0, so the item has no "feed_is_liked" at all.
        single.remove(QStringLiteral("feed_is_liked"));
        items.append(single);

        QJsonObject three = wallItem(site, 9502, 7002, QStringLiteral("photo"), 1);
        QJsonArray images;
        QJsonArray infos;
        QJsonArray ids;
        // Photos j = 0, 1, 2 get likes 1, 2, 3 and comments 0, 1, 2. Only the middle one is liked,
        // and their ids are 7101 to 7103.
        for (int j = 0; j < 3; ++j) {
            images.append(QStringLiteral("pic:event-wall-2-%1").arg(j));
            infos.append(QJsonObject{{QStringLiteral("total_like"), j + 1},
                                     {QStringLiteral("total_comment"), j},
                                     {QStringLiteral("is_liked"), j == 1 ? 1 : 0}});
            ids.append(7101 + j);
        }
        three.insert(QStringLiteral("feed_image"), images);
        three.insert(QStringLiteral("photo_info"), infos);
        three.insert(QStringLiteral("photos_id"), ids);
        items.append(three);

        QJsonObject siteLink = wallItem(site, 9503, 7003, QStringLiteral("link"), 2);
        siteLink.insert(QStringLiteral("feed_link"), QStringLiteral("site:index.php?do=/link/55/"));
        siteLink.insert(QStringLiteral("feed_title"), QStringLiteral("Our route for the day"));
        siteLink.insert(QStringLiteral("feed_title_extra"), QStringLiteral("quorvia.test"));
        siteLink.insert(QStringLiteral("feed_content"), QStringLiteral("Maps &amp; timings."));
        siteLink.insert(QStringLiteral("feed_image"), QJsonArray{QStringLiteral("pic:event-link")});
        items.append(siteLink);

        QJsonObject foreign = wallItem(site, 9504, 7004, QStringLiteral("link"), 3);
        // A full outside address with no "site:" prefix, so resolveAddresses has nothing to
        // change.
        foreign.insert(QStringLiteral("feed_link"), QStringLiteral("https://elsewhere.example/article?id=3"));
        foreign.insert(QStringLiteral("feed_title"), QStringLiteral("Weather for the weekend"));
        foreign.insert(QStringLiteral("feed_content"), QStringLiteral("Sunny, light wind."));
        foreign.insert(QStringLiteral("feed_image"), QJsonArray{QStringLiteral("pic:event-foreign")});
        items.append(foreign);

        QJsonObject unknown = wallItem(site, 9505, 7005, QStringLiteral("user_status"), 4);
        for (const char *key : {"feed_id", "item_id", "feed_total_like", "total_comment"})
            unknown.insert(QString::fromLatin1(key), QJsonValue::Null);
        unknown.insert(QStringLiteral("feed_status"), QStringLiteral("Who brings the speakers?"));
        items.append(unknown);

        // The shared item points at the invited event, so following it opens another demo event.
        QJsonObject event = wallItem(site, 9506, InvitedEventId, QStringLiteral("event"), 5);
        event.insert(QStringLiteral("feed_link"), QStringLiteral("site:index.php?do=/event/%1/").arg(InvitedEventId));
        items.append(event);
    } else if (page <= WallPageCount) {
        for (int j = 0; j < 2; ++j) {
            // Ids follow the page: page 2 gives feed ids 9620 and 9621 and item ids 7620 and 7621.
            QJsonObject status =
                wallItem(site, 9600 + page * 10 + j, 7600 + page * 10 + j, QStringLiteral("user_status"), j);
            static const char *const posts[] = {
                "Can't wait, see you all there!",      "Is there parking nearby?", "I'll bring the lemonade.",
                "Running a bit late, save me a seat.", "Kids welcome too?",        "Thanks for organising this!",
            };
            // On page 2, j = 0 takes posts[4] ("Kids welcome too?") and j = 1 takes posts[5].
            const auto post = posts[(page * 2 + j) % std::size(posts)];
            status.insert(QStringLiteral("feed_status"), QString::fromUtf8(post));
            items.append(status);
        }
    }
    return items;
}

Response getMembers(const EventState &state, const FixtureSite &site, const Request &request)
{
    const int id = eventIdOf(request);
    // The event without a wall also refuses its member list, with status 403.
    if (id == NoWallEventId)
        return Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Not allowed")}}, 403);
    // Gives `count` consecutive demo members from position `first`, wrapping past the end of the
    // list.
    const auto members = [&site](int first, int count) {
        QJsonArray value;
        for (int j = 0; j < count; ++j) {
            const fixture::DemoMember &member = fixture::demoMembers().at((first + j) % fixture::demoMembers().size());
            value.append(QJsonObject{{QStringLiteral("full_name"), member.fullName},
                                     {QStringLiteral("user_image"), fixture::absolute(site, member.picture)}});
        }
        return value;
    };
    const auto group = [](const QJsonValue &phrase, const QJsonValue &value) {
        return QJsonObject{{QStringLiteral("phrase"), phrase}, {QStringLiteral("value"), value}};
    };
    QJsonObject output;
    // An event the member made starts with no groups. The loop below then adds only its answers,
    // the creator's first.
    if (state.made.contains(id)) {
        // A new event: only its creator has answered.
    } else if (id == InvitedEventId) {
        output.insert(QStringLiteral("attending"), group(QStringLiteral("Attending"), members(2, 2)));
    } else if (id == MaybeEventId) {
        // The maybe event shows every odd shape: a null heading with an empty list, a single
        // maybe, and "not_attending" null.
        output.insert(QStringLiteral("attending"), group(QJsonValue::Null, QJsonArray()));
        output.insert(QStringLiteral("maybe_attending"), group(QStringLiteral("Maybe"), members(4, 1)));
        output.insert(QStringLiteral("not_attending"), QJsonValue::Null);
    } else {
        output.insert(QStringLiteral("attending"), group(QStringLiteral("Attending"), members(1, 3)));
        output.insert(QStringLiteral("maybe_attending"), group(QStringLiteral("Maybe Attending"), members(5, 2)));
        output.insert(QStringLiteral("not_attending"), group(QStringLiteral("Not &amp; Never"), members(8, 1)));
    }
    // Every member who answered here, in the group they chose.
    const QMap<int, int> answers = state.answered.value(id);
    // QMap runs in ascending member id and each entry is prepended, so the highest id ends up
    // first in its group.
    for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
        const int answer = it.value();
        const fixture::DemoMember *member = fixture::demoMember(it.key(), &site);
        // Answers outside 1 to 3 and members the demo does not know are skipped.
        if (answer < 1 || answer > 3 || !member)
            continue;
        static const char *const keys[] = {"attending", "maybe_attending", "not_attending"};
        static const char *const phrases[] = {"Attending", "Maybe Attending", "Not Attending"};
        const QString key = QString::fromLatin1(keys[answer - 1]);
        // A group that is absent or null (the maybe event's "not_attending") reads as an empty
        // object and gets the standard phrase. A group that already exists keeps its own phrase,
        // even a null one.
        QJsonObject chosen = output.value(key).toObject();
        if (!output.value(key).isObject())
            chosen.insert(QStringLiteral("phrase"), QString::fromLatin1(phrases[answer - 1]));
        QJsonArray value = chosen.value(QStringLiteral("value")).toArray();
        value.prepend(QJsonObject{{QStringLiteral("full_name"), member->fullName},
                                  {QStringLiteral("user_image"), fixture::absolute(site, member->picture)}});
        chosen.insert(QStringLiteral("value"), value);
        output.insert(key, chosen);
    }
    return Response::output(output);
}

Response updateRsvp(EventState &state, const FixtureSite &site, const Request &request)
{
    const int me = fixture::demoAsker(site).id;
    const int id = eventIdOf(request);
    const int answer = request.param(QStringLiteral("rsvp_id")).toInt();
    // The answer is checked before the event, so an invalid answer on the closed event reports
    // "Choose an answer." Both errors are sent inside "output".
    if (answer < 1 || answer > 3)
        return Response::output(QJsonObject{{QStringLiteral("error"), QStringLiteral("Choose an answer.")}});
    if (id == NoWallEventId)
        return Response::output(QJsonObject{{QStringLiteral("error"), QStringLiteral("This event is closed.")}});
    for (Event &event : state.events) {
        // The stored record's "rsvp_id" stands for MemberId. Other members' answers live only in
        // `answered` and reach them through withActions.
        if (me == MemberId && event.json.value(QLatin1StringView("event_id")).toVariant().toInt() == id)
            event.json.insert(QStringLiteral("rsvp_id"), answer);
    }
    // A later answer from the same member replaces the earlier one.
    state.answered[id].insert(me, answer);
    // The three cases answer in different shapes: a null notice, the echoed answer, or a notice
    // text.
    if (id == InvitedEventId)
        return Response::output(QJsonObject{{QStringLiteral("notice"), QJsonValue::Null}});
    if (id == MaybeEventId)
        return Response::output(QJsonObject{{QStringLiteral("rsvp_id"), answer}});
    return Response::output(
        QJsonObject{{QStringLiteral("notice"), QStringLiteral("Your RSVP &amp; note were saved.")}});
}

// "MM/dd/yyyy/H/m", as the event form sends a moment; invalid when it is not that.
QDateTime sentMoment(const QString &text)
{
    // Expects two-digit month and day, a four-digit year, then an hour from 0 to 23 and an
    // unpadded minute, all separated by slashes. Any other text gives an invalid QDateTime.
    return QLocale::c().toDateTime(text, QStringLiteral("MM/dd/yyyy/H/m"));
}

Response postEvent(EventState &state, const FixtureSite &site, const Request &request)
{
    const int me = fixture::demoAsker(site).id;
    const QString title = request.param(QStringLiteral("title"));
    // Both special titles return before an id is taken, so they never use one up.
    if (title == RefusedTitle)
        return Response::output(QJsonObject{{QStringLiteral("error"), RefusalText}});
    if (title == NullTitle)
        return Response::json(QJsonObject{{QStringLiteral("output"), QJsonValue::Null}});
    // Post-increment, so the first new event gets 1300.
    const int id = state.nextEventId++;
    // The category chosen, or none.
    int category = request.param(QStringLiteral("category")).toInt();
    // Anything outside 1 to the number of categories means no category.
    if (category < 1 || category > int(categories().size()))
        category = 0;
    // record needs a valid category to look up a name, hence qMax(category, 1). The name is
    // blanked just below when category is 0. The size of the list sets the variant: an even count
    // gives a numeric "event_id".
    QJsonObject json = record(id, fixture::storedForm(title), QString(), me, qMax(category, 1),
                              int(state.events.size()), state.now.addDays(7), &site);
    if (category == 0)
        json.insert(QStringLiteral("categories"), QString());
    // The event as the member entered it: its own date, place and words, no likes or comments yet,
    // and its creator attending.
    for (const char *key : {"location", "address", "city"})
        json.insert(QString::fromLatin1(key), fixture::storedForm(request.param(QString::fromLatin1(key))));
    // Both description fields get the same text, replacing record's short and long forms.
    const QString description = fixture::storedForm(request.param(QStringLiteral("content")));
    json.insert(QStringLiteral("description_parsed"), description);
    json.insert(QStringLiteral("description"), description);
    const QDateTime start = sentMoment(request.param(QStringLiteral("start_time")));
    const QDateTime end = sentMoment(request.param(QStringLiteral("end_time")));
    // An invalid start keeps record's phrases, dated seven days after "now" at the hour of "now".
    if (start.isValid()) {
        json.insert(QStringLiteral("start_time_phrase"), datePhrase(start));
        json.insert(QStringLiteral("event_date"),
                    QString(datePhrase(start) + QStringLiteral(" at ") + timePhrase(start)));
        json.insert(QStringLiteral("time_phrase"), timePhrase(start));
    }
    // An unreadable end gives an empty phrase, whereas an unreadable start falls back to record's
    // placeholder.
    json.insert(QStringLiteral("end_event_date"), end.isValid() ? datePhrase(end) : QString());
    json.insert(QStringLiteral("total_like"), 0);
    json.insert(QStringLiteral("total_comment"), 0);
    json.insert(QStringLiteral("is_liked"), 0);
    // The creator attends, both in the record and in `answered`. Through `made`, withActions shows
    // 0 to other askers and getMembers lists only real answers.
    json.insert(QStringLiteral("rsvp_id"), 1);
    json.insert(QStringLiteral("image_path"), QJsonValue::Null);
    state.answered[id].insert(me, 1);
    state.made.insert(id);
    // Prepended so that new events head every list. The creation time is the request's own time,
    // or the current UTC time when the request has none.
    state.events.prepend(
        {json, me, category, request.receivedAt.isValid() ? request.receivedAt : QDateTime::currentDateTimeUtc()});
    return Response::output(QJsonObject{{QStringLiteral("event_id"), id}});
}

void install(FixtureSite &site)
{
    // A single state shared by every lambda below, so an RSVP or a posted event is seen by all
    // handlers.
    auto state = std::make_shared<EventState>();
    // "now" must be set before fillDemo, because every demo date is counted from it.
    state->now = fixture::DemoStore::of(site).startedAt();
    fillDemo(*state);
    // The handlers reach the site through this pointer, which they capture by value.
    FixtureSite *s = &site;
    // Lets the demo store look up an event's base fields by id. An unknown id gives nullopt.
    fixture::DemoStore::of(site).describe(QStringLiteral("event"), [state](int id) -> std::optional<fixture::DemoBase> {
        const Event *event = findEvent(*state, id);
        if (!event)
            return std::nullopt;
        return fixture::DemoStore::baseOf(event->json);
    });

    // Lists each event for the demo store. The summary joins the date, location and description
    // with " · ", and there is a picture only when "image_path" is a string.
    fixture::DemoStore::of(site).addCatalogue([state] {
        QList<fixture::DemoItem> items;
        for (const Event &event : std::as_const(state->events)) {
            const QJsonObject &json = event.json;
            const int id = eventIdOf(json);
            const QJsonValue picture = json.value(QLatin1StringView("image_path"));
            items.append({QStringLiteral("event"), id, json.value(QLatin1StringView("title")).toString(),
                          QStringList{json.value(QLatin1StringView("event_date")).toString(),
                                      json.value(QLatin1StringView("location")).toString(),
                                      json.value(QLatin1StringView("description")).toString()}
                              .join(QStringLiteral(" \u00b7 ")),
                          event.owner, picture.isString() ? QStringList{picture.toString()} : QStringList(),
                          QStringLiteral("event/%1/").arg(id), event.made});
        }
        return items;
    });
    // Odd category ids go out as text and even ones as numbers, like the events' own ids.
    site.onApi(QStringLiteral("accountapi.getEventCategories"), [](const Request &) {
        QJsonArray output;
        for (const auto &[id, name] : categories()) {
            output.append(
                QJsonObject{{QStringLiteral("category_id"), id % 2 ? QJsonValue(QString::number(id)) : QJsonValue(id)},
                            {QStringLiteral("name"), QString::fromUtf8(name)}});
        }
        return Response::output(output);
    });
    site.onApi(QStringLiteral("accountapi.getEventsV2"),
               [state, s](const Request &r) { return getEvents(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.getEventV2"),
               [state, s](const Request &r) { return getEvent(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.getEventMemberV2"),
               [state, s](const Request &r) { return getMembers(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.updateRSVP"),
               [state, s](const Request &r) { return updateRsvp(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.postEvent"),
               [state, s](const Request &r) { return postEvent(*state, *s, r); });
}

// A namespace-scope object that registers install under the "events" area.
fixture::AreaRegistration eventsArea("events", &install);

} // namespace

Response fixture::events::wallPage(const FixtureSite &site, const Request &request)
{
    // An unparseable callback gives an empty object, which fails the module check and gets a 400.
    const QJsonDocument callback = QJsonDocument::fromJson(request.param(QStringLiteral("callback")).toUtf8());
    const QJsonObject object = callback.object();
    if (object.value(QLatin1StringView("callback_module")) != QLatin1StringView("event"))
        return Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Unknown callback")}}, 400);
    // The id is read as text, the form callbackFor writes.
    const int id = object.value(QLatin1StringView("callback_item_id")).toString().toInt();
    const int page = qMax(1, request.param(QStringLiteral("page")).toInt());
    // Only the wall event has demo items. Every other event's wall starts empty.
    QJsonArray items = fixture::resolveAddresses(id == WallEventId ? wallOf(site, page) : QJsonArray(), site).toArray();
    // What members posted on the wall comes first, on its first page.
    if (page == 1) {
        const QJsonArray posts = fixture::DemoStore::of(site).wallPosts(QStringLiteral("event"), id);
        // Walks the posts from last to first, so prepending keeps them in their own order, ahead
        // of the demo items.
        for (qsizetype i = posts.size() - 1; i >= 0; --i)
            items.prepend(posts.at(i));
    }
    return Response::output(items);
}
