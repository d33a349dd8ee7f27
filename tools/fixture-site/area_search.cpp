// The site's search: "accountapi.getSearchResult" over what the demo site holds, the member's own
// new things included (statuses, photos, links, albums, events, listings, threads, blogs, videos,
// songs, pages: every area's catalogue) and its members. An item is found when every word of the
// query is somewhere in its title or text; each hit names the item by its id and its page under the
// site, so it opens what exists. Hits come by kind, newest first within a kind, at most
// HitsPerKind of each; members last. The members tab ("type" "user") finds members by name. A query
// the site finds nothing for answers "count" 0 beside a list of its popular hits, which the client
// must not show. A query starting with "slow" ("slow rowing") answers after 1.5 s what the rest of it
// finds, so a later query overtakes it.

#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

using fixture::FixtureSite;
using fixture::Request;
using fixture::Response;

constexpr int SlowAnswerMs = 1500;
constexpr int HitsPerKind = 20;

// The kinds in the order the site lists them.
const QStringList &kindOrder()
{
    static const QStringList kinds{
        QStringLiteral("pages"),       QStringLiteral("user_status"), QStringLiteral("photo"),
        QStringLiteral("link"),        QStringLiteral("blog"),        QStringLiteral("video"),
        QStringLiteral("event"),       QStringLiteral("music_song"),  QStringLiteral("music_album"),
        QStringLiteral("marketplace"), QStringLiteral("forum"),       QStringLiteral("photo_album"),
    };
    return kinds;
}

bool matches(const QString &text, const QStringList &words)
{
    return std::all_of(words.cbegin(), words.cend(),
                       [&text](const QString &word) { return text.contains(word, Qt::CaseInsensitive); });
}

// One hit as the site sends it; ids as numbers and, for odd ones, as text, as the site mixes them.
QJsonObject hit(const fixture::DemoStore &store, const QString &type, int itemId, const QString &title, int owner,
                const QJsonValue &picture, const QString &link, const QString &timePhrase)
{
    const fixture::DemoMember *member = fixture::demoMember(owner, &store.site());
    return QJsonObject{
        {QStringLiteral("item_id"), itemId % 2 ? QJsonValue(QString::number(itemId)) : QJsonValue(itemId)},
        {QStringLiteral("item_title"), title},
        {QStringLiteral("item_type_id"), type},
        {QStringLiteral("time_phrase"), timePhrase},
        {QStringLiteral("item_display_photo_mobile"), picture},
        {QStringLiteral("item_link"), link},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("full_name"), member ? member->fullName : QString()},
        {QStringLiteral("user_image"), member ? QString(QStringLiteral("site:") + member->picture) : QString()},
    };
}

QJsonObject itemHit(const fixture::DemoStore &store, const fixture::DemoItem &item)
{
    return hit(store, item.type, item.id, item.title, item.owner,
               item.pictures.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(item.pictures.first()),
               QStringLiteral("site:") + item.path, fixture::phraseSince(item.at));
}

QJsonObject memberHit(const fixture::DemoStore &store, const fixture::DemoMember &member)
{
    const int minutesAgo = fixture::MinutesPerDay * (member.id + 3);
    // The type line already says "Member"; the date line says when the member joined.
    return hit(store, QStringLiteral("user"), member.id, member.fullName, member.id, QJsonValue::Null,
               QStringLiteral("site:%1/").arg(member.userName),
               QStringLiteral("Joined %1").arg(fixture::phraseSince(store.demoMoment(minutesAgo)).toLower()));
}

// What the site finds of the items, by kind, newest first within a kind.
QJsonArray itemHits(const fixture::DemoStore &store, const QStringList &words)
{
    QHash<QString, QList<fixture::DemoItem>> found;
    for (const fixture::DemoItem &item : store.items()) {
        if (item.searchable && kindOrder().contains(item.type) &&
            matches(fixture::plainText(item.title + QLatin1Char(' ') + item.text), words))
            found[item.type].append(item);
    }
    QJsonArray hits;
    for (const QString &kind : kindOrder()) {
        QList<fixture::DemoItem> items = found.value(kind);
        std::stable_sort(items.begin(), items.end(),
                         [](const fixture::DemoItem &a, const fixture::DemoItem &b) { return a.at > b.at; });
        for (qsizetype i = 0; i < items.size() && i < HitsPerKind; ++i)
            hits.append(itemHit(store, items.at(i)));
    }
    return hits;
}

// The site's popular hits: its first page and its first photo.
QJsonArray popularHits(const fixture::DemoStore &store)
{
    QJsonArray popular;
    for (const QString &kind : {QStringLiteral("pages"), QStringLiteral("photo")}) {
        for (const fixture::DemoItem &item : store.items()) {
            if (item.type == kind && item.searchable) {
                popular.append(itemHit(store, item));
                break;
            }
        }
    }
    return popular;
}

Response getSearchResult(const FixtureSite &site, const Request &request)
{
    QString query = request.param(QStringLiteral("q")).trimmed();
    const bool slow = query.startsWith(QLatin1StringView("slow"), Qt::CaseInsensitive);
    if (slow)
        query = query.mid(4).trimmed();
    const QStringList words = query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const bool membersOnly = request.param(QStringLiteral("type")) == u"user";
    const fixture::DemoStore &store = fixture::DemoStore::of(site);
    QJsonArray found;
    if (!words.isEmpty()) {
        if (!membersOnly)
            found = itemHits(store, words);
        for (const fixture::DemoMember &member : fixture::demoMembers()) {
            if (matches(member.fullName, words))
                found.append(memberHit(store, member));
        }
    }
    QJsonObject output{{QStringLiteral("count"), found.size()}, {QStringLiteral("aSearchResults"), found}};
    if (found.isEmpty()) {
        // Nothing found: the site still sends its popular hits, and "count" 0 says they are none.
        output.insert(QStringLiteral("count"), QStringLiteral("0"));
        output.insert(QStringLiteral("aSearchResults"), popularHits(store));
    }
    Response response = Response::output(fixture::resolveAddresses(output, site));
    if (slow)
        response.delayMs = SlowAnswerMs;
    return response;
}

void install(FixtureSite &site)
{
    FixtureSite *s = &site;
    site.onApi(QStringLiteral("accountapi.getSearchResult"), [s](const Request &r) { return getSearchResult(*s, r); });
}

fixture::AreaRegistration searchArea("search", &install);

} // namespace
