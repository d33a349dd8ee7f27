// The site's search: "accountapi.getSearchResult" over a mix of hits (members, pages, statuses,
// photos, links to the site and to other sites, blog entries, videos, events), some without a
// picture (JSON null), matched by title or member name. The members tab ("type" "user") finds
// members by name. A query the site finds nothing for answers "count" 0 beside a list of its
// popular hits, which the client must not show. A query starting with "slow" ("slow rowing")
// answers after 1.5 s what the rest of it finds, so a later query overtakes it.

#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

using fixture::FixtureSite;
using fixture::Request;
using fixture::Response;

constexpr int SlowAnswerMs = 1500;

// One hit as the site sends it, `minutesAgo` before the demo's "now"; "pic:" and "site:" become the
// site's own addresses when sent.
QJsonObject hit(const fixture::DemoStore &store, const QString &type, int itemId, const QString &title, int owner,
                const QJsonValue &picture, const QString &link, int minutesAgo)
{
    const fixture::DemoMember *member = fixture::demoMember(owner);
    return QJsonObject{
        {QStringLiteral("item_id"), itemId % 2 ? QJsonValue(QString::number(itemId)) : QJsonValue(itemId)},
        {QStringLiteral("item_title"), title},
        {QStringLiteral("item_type_id"), type},
        {QStringLiteral("time_phrase"), fixture::phraseSince(store.demoMoment(minutesAgo))},
        {QStringLiteral("item_display_photo_mobile"), picture},
        {QStringLiteral("item_link"), link},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("full_name"), member ? member->fullName : QString()},
        {QStringLiteral("user_image"), QStringLiteral("pic:member-%1").arg(owner)},
    };
}

QJsonObject memberHit(const fixture::DemoStore &store, const fixture::DemoMember &member)
{
    const int minutesAgo = fixture::MinutesPerDay * (member.id + 3);
    QJsonObject found = hit(store, QStringLiteral("user"), member.id, member.fullName, member.id, QJsonValue::Null,
                            QStringLiteral("site:%1/").arg(member.userName), minutesAgo);
    // The type line already says "Member"; the date line says when the member joined.
    found.insert(QStringLiteral("time_phrase"),
                 QStringLiteral("Joined %1").arg(fixture::phraseSince(store.demoMoment(minutesAgo)).toLower()));
    return found;
}

// The hits on content, worded as of now.
QList<QJsonObject> contentHits(const fixture::DemoStore &store)
{
    return {
        hit(store, QStringLiteral("pages"), 3, QStringLiteral("Harbour Rowing Club"), 2, QStringLiteral("pic:page-3"),
            QStringLiteral("site:pages/3/"), 60 * 26),
        hit(store, QStringLiteral("user_status"), 1204, QStringLiteral("Rowing at dawn again &amp; loving it"), 2,
            QJsonValue::Null, QStringLiteral("site:marco.bellandi/status/1204/"), 45),
        hit(store, QStringLiteral("photo"), 77, QStringLiteral("Rowing club boathouse at sunrise"), 3,
            QStringLiteral("pic:photo-77"), QStringLiteral("site:photo/77/"), 60 * 3),
        hit(store, QStringLiteral("link"), 3021, QStringLiteral("A guide to river rowing"), 4, QJsonValue::Null,
            QStringLiteral("https://rowing-guides.example.org/river"), 60 * 5),
        hit(store, QStringLiteral("blog"), 42, QStringLiteral("What rowing taught me about patience"), 6,
            QStringLiteral("pic:blog-42"), QStringLiteral("site:blog/42/what-rowing-taught-me/"), 60 * 30),
        hit(store, QStringLiteral("video"), 805, QStringLiteral("Rowing the harbour, full race"), 7,
            QStringLiteral("pic:video-805"), QStringLiteral("site:video/805/"), 60 * 50),
        hit(store, QStringLiteral("event"), 12, QStringLiteral("Harbour regatta"), 8, QJsonValue::Null,
            QStringLiteral("site:event/12/"), 60 * 72),
        hit(store, QStringLiteral("pages"), 5, QStringLiteral("Cello Lovers"), 3, QJsonValue::Null,
            QStringLiteral("site:pages/5/"), 60 * 100),
        hit(store, QStringLiteral("user_status"), 1210, QStringLiteral("Cello lesson number twelve"), 3,
            QStringLiteral("pic:status-1210"), QStringLiteral("site:aiko.tanabe/status/1210/"), 90),
        hit(store, QStringLiteral("music_song"), 300, QStringLiteral("Cello suite, first movement"), 3,
            QJsonValue::Null, QStringLiteral("site:music/300/"), 60 * 8),
    };
}

bool matches(const QJsonObject &hit, const QString &query)
{
    for (const char *key : {"item_title", "full_name"}) {
        if (hit.value(QLatin1StringView(key)).toString().contains(query, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

Response getSearchResult(const FixtureSite &site, const Request &request)
{
    QString query = request.param(QStringLiteral("q")).trimmed();
    const bool slow = query.startsWith(QLatin1StringView("slow"), Qt::CaseInsensitive);
    if (slow)
        query = query.mid(4).trimmed();
    const bool members = request.param(QStringLiteral("type")) == u"user";
    const fixture::DemoStore &store = fixture::DemoStore::of(site);
    const QList<QJsonObject> contents = contentHits(store);
    QJsonArray found;
    if (!query.isEmpty()) {
        if (members) {
            for (const fixture::DemoMember &member : fixture::demoMembers()) {
                if (member.fullName.contains(query, Qt::CaseInsensitive))
                    found.append(memberHit(store, member));
            }
        } else {
            for (const QJsonObject &one : contents) {
                if (matches(one, query))
                    found.append(one);
            }
            for (const fixture::DemoMember &member : fixture::demoMembers()) {
                if (member.fullName.contains(query, Qt::CaseInsensitive))
                    found.append(memberHit(store, member));
            }
        }
    }
    QJsonObject output{{QStringLiteral("count"), found.size()}, {QStringLiteral("aSearchResults"), found}};
    if (found.isEmpty()) {
        // Nothing found: the site still sends its popular hits, and "count" 0 says they are none.
        output.insert(QStringLiteral("count"), QStringLiteral("0"));
        output.insert(QStringLiteral("aSearchResults"), QJsonArray{contents.at(0), contents.at(2)});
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
