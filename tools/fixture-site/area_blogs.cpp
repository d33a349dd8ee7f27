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

constexpr int DemoAccountId = 1;

struct Entry
{
    QJsonObject json; // "user_image_path" as "site:<path>"
    int owner = 0;
    int category = 0;
};

struct BlogCategory
{
    int id;
    const char *name;
};

const QList<BlogCategory> &blogCategories()
{
    static const QList<BlogCategory> list{
        {1, "Travel"}, {2, "Food &amp; Drink"}, {3, "Family"}, {4, "Technology"},
        {5, "Books"},  {6, "Sports"},           {7, "Garden"},
    };
    return list;
}

QJsonObject entryJson(const fixture::DemoStore &store, int id, const QString &title, const QString &text, int owner,
                      int index)
{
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

QList<Entry> demoEntries(const fixture::DemoStore &store)
{
    const char *const titles[] = {
        "Three days in the mountains",
        "My grandmother&#039;s apple cake",
        "Why I switched to a paper diary",
        "Notes from the book club: autumn",
        "Building a bird box with the kids",
        "Tomatoes on a balcony &amp; other experiments",
        "The long way to the coast",
        "Fixing an old radio",
        "Ten books for a rainy week",
        "First half marathon",
        "Sourdough, take four",
        "A quiet week in the village",
        "What the hedgehog taught me",
        "Learning to sail at forty",
        "Our street party",
        "Teaching my father to video call",
        "Cycling to work in winter",
        "The best soup I know",
        "Camping without a tent",
        "Planting a hedge",
        "A museum for rainy days",
        "Swimming in the lake in May",
        "How we share the chores",
        "Winter light",
    };
    // Each entry in its own words: an opening, a middle and an ending picked by the entry's place.
    const char *const openings[] = {
        "We set off early &amp; the road was still empty.",
        "I have put off writing this for weeks.",
        "It started with a question from my neighbour.",
        "This one is mostly for my own memory, but maybe it helps someone.",
        "Nobody warned me how much I would enjoy this.",
        "Last Sunday it rained from morning to night, which turned out to be a gift.",
        "A friend asked me how it went, so here is the long answer.",
    };
    const char *const middles[] = {
        "The first part was the hardest; after that everything felt easier.",
        "Half of it went to plan, and the other half went better.",
        "I made every mistake there is to make, some of them twice.",
        "What surprised me most was how little it cost.",
        "The kids had opinions on every step, as they do.",
    };
    const char *const endings[] = {
        "If you try it yourself, take more water than you think you need.",
        "Would I do it again? Already planning the next time.",
        "Tell me in the comments how you would have done it.",
        "Photos to follow once I have sorted them.",
    };
    QList<Entry> entries;
    int index = 0;
    for (const char *title : titles) {
        const int id = FirstBlogId + index;
        const int owner = index % 4 == 0 ? DemoAccountId : 2 + index % 7;
        const int category = 1 + index % int(blogCategories().size());
        const QString name = QString::fromUtf8(title);
        const QString body = QStringLiteral("%1 %2 %3")
                                 .arg(QString::fromUtf8(openings[index % std::size(openings)]),
                                      QString::fromUtf8(middles[(index * 3) % std::size(middles)]),
                                      QString::fromUtf8(endings[(index * 5 / 2) % std::size(endings)]));
        entries.append({entryJson(store, id, name, body, owner, index), owner, category});
        ++index;
    }
    // One whose writer has no picture and whose text the site left out.
    entries[5].json.insert(QStringLiteral("user_image_path"), QJsonValue::Null);
    entries[5].json.remove(QStringLiteral("text"));
    return entries;
}

Entry closedEntry(const fixture::DemoStore &store)
{
    Entry entry{entryJson(store, ClosedBlogId, QStringLiteral("Comments are closed here"),
                          QStringLiteral("The writer closed likes and comments on this entry."), 3, 1),
                3, 1};
    return entry;
}

int idOf(const QJsonObject &json)
{
    return json.value(QLatin1StringView("blog_id")).toVariant().toInt();
}

// An entry as answered: its age as of now, its writer's picture, the member's like and the comments
// made since.
QJsonObject answerFor(const FixtureSite &site, QJsonObject json)
{
    json = fixture::DemoStore::of(site).withActions(QStringLiteral("blog"), idOf(json),
                                                    fixture::phrasedNow(json, QStringLiteral("time_stamp")));
    const QJsonValue picture = json.value(QLatin1StringView("user_image_path"));
    if (picture.isString() && picture.toString().startsWith(u"site:"))
        json.insert(QStringLiteral("user_image_path"), fixture::absolute(site, picture.toString().mid(5)));
    return json;
}

Response getBlogs(const QList<Entry> &entries, const FixtureSite &site, const Request &request)
{
    const QString list = request.param(QStringLiteral("list"));
    const int category = request.param(QStringLiteral("category")).toInt();
    QList<const Entry *> chosen;
    for (const Entry &entry : entries) {
        if (category != 0 && entry.category != category)
            continue;
        const bool mine = entry.owner == DemoAccountId;
        if ((list == u"my" && mine) || (list == u"friend" && fixture::demoAreFriends(DemoAccountId, entry.owner)) ||
            (list != u"my" && list != u"friend"))
            chosen.append(&entry);
    }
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
    if (id == ClosedBlogId)
        return Response::output(answerFor(site, closedEntry(fixture::DemoStore::of(site)).json));
    for (const Entry &entry : entries) {
        if (entry.json.value(QLatin1StringView("blog_id")).toVariant().toInt() == id)
            return Response::output(answerFor(site, entry.json));
    }
    return Response::json(QJsonObject{{QStringLiteral("output"), QJsonValue::Null}});
}

void install(FixtureSite &site)
{
    fixture::DemoStore &store = fixture::DemoStore::of(site);
    auto entries = std::make_shared<const QList<Entry>>(demoEntries(store));
    FixtureSite *s = &site;
    store.describe(QStringLiteral("blog"), [entries, &store](int id) -> std::optional<fixture::DemoBase> {
        for (const Entry &entry : id == ClosedBlogId ? QList<Entry>{closedEntry(store)} : *entries) {
            if (idOf(entry.json) == id)
                return fixture::DemoStore::baseOf(entry.json);
        }
        return std::nullopt;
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

fixture::AreaRegistration blogsArea("blogs", &install);

} // namespace
