// The blogs of the fixture site: categories (ids as text and as numbers, one entity-escaped
// name), entry pages by kind and category with "api"/"total", and entries by id ("output" null
// for an unknown one). Comments and likes of type "blog" are the feed area's; it refuses them for
// the closed entry.

#include "fixture-site/area_blogs.h"
#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QJsonArray>
#include <QJsonObject>

#include <iterator>
#include <memory>

namespace {

using fixture::FixtureSite;
using fixture::Request;
using fixture::Response;
using namespace fixture::blogs;

// The member whose entries the "my" list shows and whose friends decide the "friend" list. It owns
// every entry whose index is a multiple of four.
constexpr int DemoAccountId = 1;

// One entry as stored. Owner and category are kept beside the JSON, so filtering never has to read
// them back out of it.
struct Entry
{
    // answerFor drops the five-character prefix and makes the rest an absolute path for the site.
    QJsonObject json; // "user_image_path" as "site:<path>"
    int owner = 0;
    int category = 0;
};

struct BlogCategory
{
    int id;
    // Kept entity-escaped, as the site sends it; it is passed through without decoding.
    const char *name;
};

// Built once on first use. Its length, seven, also sets how entries cycle through categories in
// demoEntries.
const QList<BlogCategory> &blogCategories()
{
    static const QList<BlogCategory> list{
        {1, "Travel"}, {2, "Food &amp; Drink"}, {3, "Family"}, {4, "Technology"},
        {5, "Books"},  {6, "Sports"},           {7, "Garden"},
    };
    return list;
}

// Builds one entry's object from its place in the list. Odd indexes send "blog_id" as text and
// even ones as a number. "total_like" is never below 1 when "is_liked" is 1. For index 0 the like
// count is max(0, 1) = 1 and the entry is liked; for index 1 it is max(7, 0) = 7 and not liked;
// for index 3 it is max(8, 1) = 8 and liked.
QJsonObject entryJson(const fixture::DemoStore &store, int id, const QString &title, const QString &text, int owner,
                      int index)
{
    // If no member is found, "user_image_path" is sent as null rather than a path.
    const fixture::DemoMember *member = fixture::demoMember(owner);
    QJsonObject json{
        {QStringLiteral("blog_id"), index % 2 ? QJsonValue(QString::number(id)) : QJsonValue(id)},
        {QStringLiteral("title"), title},
        {QStringLiteral("text"), text},
        // A liked entry counts the member's like.
        {QStringLiteral("total_like"), qMax((index * 7) % 13, index % 3 == 0 ? 1 : 0)},
        {QStringLiteral("total_comment"), id % 4},
        {QStringLiteral("is_liked"), index % 3 == 0 ? 1 : 0},
        {QStringLiteral("user_image_path"),
         member ? QJsonValue(QString(QStringLiteral("site:") + member->picture)) : QJsonValue::Null},
    };
    // Answered as "time_stamp".
    fixture::keepMoment(json, store.demoMoment((2 + index * 3) * 60));
    return json;
}

// Ids run consecutively from FirstBlogId in the order of the written table. Because of that, list
// order and id order agree.
QList<Entry> demoEntries(const fixture::DemoStore &store)
{
    // Each entry in its own words.
    const struct
    {
        const char *title;
        // Texts keep the site's HTML entities such as &amp; and &#039;; nothing here unescapes
        // them.
        const char *text;
    } written[] = {
        {"Three days in the mountains",
         "We set off early &amp; the road was still empty. Two nights in a hut, one in the tent, and a sunrise "
         "over the ridge that nobody wanted to leave. My knees will forgive me eventually."},
        {"My grandmother&#039;s apple cake",
         "She never wrote it down, so I watched her make it three Sundays in a row. The secret is a spoon of "
         "sour cream and far more cinnamon than seems right."},
        {"Why I switched to a paper diary",
         "Six months without a calendar app. I forget fewer things, not more, because writing a meeting down "
         "makes me think about whether I want to go."},
        {"Notes from the book club: autumn",
         "Four books, eleven readers, one heated argument about an ending. Next round we read something short, "
         "as promised to the new members."},
        {"Building a bird box with the kids",
         "One plank, twelve screws and a lot of opinions about the colour of the roof. Blue tits moved in within "
         "a week, to general delight."},
        {"Tomatoes on a balcony &amp; other experiments", ""},
        {"The long way to the coast",
         "We skipped the motorway and took the old road through the villages. It added three hours and gave us "
         "the best lunch of the summer."},
        {"Fixing an old radio",
         "A flea-market radio for five euros, a burnt resistor and a weekend with the soldering iron. It plays "
         "again, slightly out of tune, which suits it."},
        {"Ten books for a rainy week",
         "A list for the days when the garden is out of the question: two thrillers, a cookbook you can read like "
         "a novel, and seven others I keep lending out."},
        {"First half marathon",
         "Kilometre eighteen was the hardest, the last one the easiest. Thank you to the stranger with the orange "
         "slices at the bridge."},
        {"Sourdough, take four",
         "The starter finally behaves. The loaf rose, the crust cracked the way it should, and the crumb was "
         "almost as open as the photos online."},
        {"A quiet week in the village",
         "No plans, no car, a bakery at the corner and a bench by the church. I read two books and learned the "
         "names of the neighbours' dogs."},
        {"What the hedgehog taught me",
         "A hedgehog has been visiting the garden every night at ten. Leaving the lawn a little wild turned out "
         "to be the best thing I did for it."},
        {"Learning to row at forty",
         "The Harbour Rowing Club takes beginners on Tuesday evenings. The coach was half my age and twice as "
         "patient; after six weeks I can keep time with the others, most of the way."},
        {"Our street party",
         "Long tables down the middle of the road, a borrowed speaker and food from every door. We should not "
         "wait another year for the next one."},
        {"Teaching my father to video call",
         "It took three visits and a sticky note on the screen. Now he calls every Sunday, usually with the "
         "camera pointed at the ceiling."},
        {"Cycling to work in winter",
         "Good gloves, lights front and back, and mudguards: that is all there is to it. The ride wakes me up "
         "better than coffee does."},
        {"The best soup I know",
         "Roast the squash first, add a little ginger and finish with lime. It takes an hour, most of it in the "
         "oven while you do something else."},
        {"Camping without a tent",
         "A hammock, a tarp and a clear night in the forest. I woke up twice to owls and once to a very curious "
         "fox."},
        {"Planting a hedge",
         "Forty bare-root plants, one afternoon and a team of neighbours. In five years it should be taller "
         "than the fence it replaces."},
        {"A museum for rainy days",
         "The little maritime museum by the harbour is free on Sundays and nearly empty. The ship models alone "
         "are worth the walk."},
        {"Swimming in the lake in May",
         "Fourteen degrees, according to the thermometer on the jetty. I lasted four minutes and felt wonderful "
         "for the rest of the day."},
        {"How we share the chores",
         "A chart on the fridge, swapped every Monday. The kids negotiate like diplomats, but the dishes get "
         "done."},
        {"Winter light",
         "In December the sun barely clears the rooftops, and everything glows for an hour after lunch. I have "
         "started taking my walks then."},
    };
    QList<Entry> entries;
    int index = 0;
    for (const auto &[title, text] : written) {
        const int id = FirstBlogId + index;
        // Other owners run from 2 to 8, never DemoAccountId. Index 5 gives 2 + 5 = 7; index 7
        // gives 2 + 0 = 2; index 4 gives DemoAccountId.
        const int owner = index % 4 == 0 ? DemoAccountId : 2 + index % 7;
        // Categories cycle from 1 to 7: index 0 gets 1, index 6 gets 7, and index 8 gets 1 + 8 % 7
        // = 2.
        const int category = 1 + index % int(blogCategories().size());
        entries.append(
            {entryJson(store, id, QString::fromUtf8(title), QString::fromUtf8(text), owner, index), owner, category});
        ++index;
    }
    // One whose writer has no picture and whose text the site left out.
    entries[5].json.insert(QStringLiteral("user_image_path"), QJsonValue::Null);
    entries[5].json.remove(QStringLiteral("text"));
    return entries;
}

// Built anew on every call and never added to the shared list. It therefore appears neither in
// getBlogs pages nor in the catalogue, only by its own id. It uses owner 3, category 1 and index
// 1, so its id is sent as text.
Entry closedEntry(const fixture::DemoStore &store)
{
    Entry entry{entryJson(store, ClosedBlogId, QStringLiteral("Comments are closed here"),
                          QStringLiteral("The writer closed likes and comments on this entry."), 3, 1),
                3, 1};
    return entry;
}

int idOf(const QJsonObject &json)
{
    // Going through QVariant reads the id whether it is stored as text or as a number; anything
    // non-numeric yields 0.
    return json.value(QLatin1StringView("blog_id")).toVariant().toInt();
}

// An entry as answered: its age as of now, its writer's picture, the member's like and the comments
// made since.
QJsonObject answerFor(const FixtureSite &site, QJsonObject json)
{
    // The store's result replaces the whole object, so the picture check below works on what
    // withActions returned.
    json = fixture::DemoStore::of(site).withActions(QStringLiteral("blog"), idOf(json),
                                                    fixture::phrasedNow(json, QStringLiteral("time_stamp")));
    const QJsonValue picture = json.value(QLatin1StringView("user_image_path"));
    // Only a string with the "site:" prefix is rewritten; a null picture stays null.
    if (picture.isString() && picture.toString().startsWith(u"site:"))
        json.insert(QStringLiteral("user_image_path"), fixture::absolute(site, picture.toString().mid(5)));
    return json;
}

// An empty or unknown "list" value matches every entry. A missing or zero "category" disables the
// category filter.
Response getBlogs(const QList<Entry> &entries, const FixtureSite &site, const Request &request)
{
    const QString list = request.param(QStringLiteral("list"));
    const int category = request.param(QStringLiteral("category")).toInt();
    QList<const Entry *> chosen;
    for (const Entry &entry : entries) {
        // The category filter runs first, so "my" and "friend" only choose among entries in the
        // requested category.
        if (category != 0 && entry.category != category)
            continue;
        const bool mine = entry.owner == DemoAccountId;
        if ((list == u"my" && mine) || (list == u"friend" && fixture::demoAreFriends(DemoAccountId, entry.owner)) ||
            (list != u"my" && list != u"friend"))
            chosen.append(&entry);
    }
    // A missing, zero or negative page falls back to page 1. Page 2 takes the chosen entries from
    // PageSize up to 2 × PageSize, cut at the end of the list. A page past the end answers an
    // empty array.
    const int page = qMax(1, request.param(QStringLiteral("page")).toInt());
    QJsonArray output;
    for (int i = (page - 1) * PageSize; i < qMin(int(chosen.size()), page * PageSize); ++i)
        output.append(answerFor(site, chosen.at(i)->json));
    return Response::json(
        QJsonObject{{QStringLiteral("output"), output},
                    {QStringLiteral("api"), QJsonObject{{QStringLiteral("total"), QString::number(chosen.size())}}}});
}

Response getBlog(const QList<Entry> &entries, const FixtureSite &site, const Request &request)
{
    const int id = request.param(QStringLiteral("blogId")).toInt();
    // Checked before the list because the closed entry is not in it.
    if (id == ClosedBlogId)
        return Response::output(answerFor(site, closedEntry(fixture::DemoStore::of(site)).json));
    for (const Entry &entry : entries) {
        if (entry.json.value(QLatin1StringView("blog_id")).toVariant().toInt() == id)
            return Response::output(answerFor(site, entry.json));
    }
    // An unknown id still answers an object, with "output" set to null.
    return Response::json(QJsonObject{{QStringLiteral("output"), QJsonValue::Null}});
}

void install(FixtureSite &site)
{
    fixture::DemoStore &store = fixture::DemoStore::of(site);
    // Built once and shared by all handlers below. The shared pointer keeps the list alive after
    // install returns.
    auto entries = std::make_shared<const QList<Entry>>(demoEntries(store));
    // The handlers hold a plain pointer to the site and a reference to its store, so they depend
    // on the site living as long as they do.
    FixtureSite *s = &site;
    store.describe(QStringLiteral("blog"), [entries, &store](int id) -> std::optional<fixture::DemoBase> {
        // For the closed id, a one-element list is searched instead, so the store can still
        // describe that entry although it is never listed.
        for (const Entry &entry : id == ClosedBlogId ? QList<Entry>{closedEntry(store)} : *entries) {
            if (idOf(entry.json) == id)
                return fixture::DemoStore::baseOf(entry.json);
        }
        return std::nullopt;
    });
    store.addCatalogue([entries] {
        QList<fixture::DemoItem> items;
        // Only the shared list is catalogued, so the closed entry is left out. For entry 5 the
        // title is taken and the absent "text" gives an empty string.
        for (const Entry &entry : *entries) {
            const int id = idOf(entry.json);
            items.append({QStringLiteral("blog"),
                          id,
                          entry.json.value(QLatin1StringView("title")).toString(),
                          entry.json.value(QLatin1StringView("text")).toString(),
                          entry.owner,
                          {},
                          QStringLiteral("blog/%1/").arg(id),
                          fixture::keptMoment(entry.json)});
        }
        return items;
    });
    site.onApi(QStringLiteral("accountapi.getBlogCategories"), [](const Request &) {
        QJsonArray output;
        for (const BlogCategory &category : blogCategories()) {
            output.append(
                QJsonObject{{QStringLiteral("category_id"),
                             category.id % 2 ? QJsonValue(QString::number(category.id)) : QJsonValue(category.id)},
                            {QStringLiteral("name"), QString::fromUtf8(category.name)}});
        }
        return Response::output(output);
    });
    site.onApi(QStringLiteral("accountapi.getBlogs"),
               [entries, s](const Request &r) { return getBlogs(*entries, *s, r); });
    site.onApi(QStringLiteral("accountapi.getBlog"),
               [entries, s](const Request &r) { return getBlog(*entries, *s, r); });
}

// The area is registered under "blogs" with install as the function that sets up its data and
// handlers.
fixture::AreaRegistration blogsArea("blogs", &install);

} // namespace
