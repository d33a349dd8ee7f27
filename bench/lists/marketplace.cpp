// The marketplace list: 2,000 listings of the demo kinds, answered as one page by the fixture site,
// each poster's picture at an address of its own, so they arrive from the site while the rows
// scroll.

#include "fixture-site/fixturesite.h"
#include "listcase.h"
#include "marketplace/marketplaceviewcontroller.h"
#include "platform/ui/navigationcontroller.h"

#include <QJsonArray>
#include <QJsonObject>

namespace bench {

namespace {

// The number of listings the site answers with, and also the row count that list() waits for and
// that the case reports.
constexpr int ListingCount = 2000;

// Fields vary with the index by small remainders, so neighbouring rows differ. For example, i =
// 403 gives listing_id "50403", texts[3], price "13.00" (10 + 403 % 400), "13 days ago", 4 likes,
// 3 comments, is_liked 0 (403 % 3 is 1) and "Member 3".
QJsonObject listing(int i, const QString &picture)
{
    // Four texts of very different lengths, some carrying entity escapes such as &amp;, taken in
    // turn by i % 4.
    static const char *const texts[] = {
        "Light aluminium frame, new tyres. Ridden two summers, serviced in May &amp; ready to go.",
        "Belt drive, original lid. Collection only.",
        "All in good condition; picture books for ages 3&ndash;6, thirty titles in a box, some with stickers "
        "inside the cover, none torn.",
        "Comes with a soft case and a spare set of strings.",
    };
    // The "images" field is the string "[]", not a JSON array.
    return QJsonObject{{QStringLiteral("listing_id"), QString::number(50000 + i)},
                       {QStringLiteral("title"), QStringLiteral("Listing %1 &amp; more").arg(i)},
                       {QStringLiteral("text"), QString::fromUtf8(texts[i % 4])},
                       {QStringLiteral("price"), QStringLiteral("%1.00").arg(10 + i % 400)},
                       {QStringLiteral("currency_id"), QStringLiteral("EUR")},
                       {QStringLiteral("city"), QStringLiteral("Utrecht")},
                       {QStringLiteral("country_name"), QStringLiteral("Netherlands")},
                       {QStringLiteral("time_stamp"), QStringLiteral("%1 days ago").arg(i % 30)},
                       {QStringLiteral("total_like"), i % 7},
                       {QStringLiteral("total_comment"), i % 5},
                       {QStringLiteral("is_liked"), i % 3 == 0 ? 1 : 0},
                       {QStringLiteral("full_name"), QStringLiteral("Member %1").arg(i % 50)},
                       {QStringLiteral("user_image_path"), picture},
                       {QStringLiteral("images"), QStringLiteral("[]")}};
}

class MarketList : public ListUnderTest
{
public:
    // Builds the whole answer and scripts it as the site's next accountapi.getListings reply
    // before the screen is made and shown.
    MarketList(ListEnvironment &environment, int round)
    {
        QJsonArray listings;
        for (int i = 0; i < ListingCount; ++i) {
            // The picture name joins the round and the index; round 2, listing 17 gives
            // "market-2-17". No address repeats within a round or between rounds.
            listings.append(listing(i, environment.site.pictureUrl(QStringLiteral("market-%1-%2").arg(round).arg(i))));
        }
        // Here the total under "api" is a string, "2000", not a number.
        const QJsonObject answer{
            {QStringLiteral("output"), listings},
            {QStringLiteral("api"), QJsonObject{{QStringLiteral("total"), QString::number(ListingCount)}}}};
        // The lambda holds its own copy of the answer but only a reference to the environment, so
        // the environment must outlive the call.
        environment.onSite([&environment, answer] {
            environment.site.scriptNext(QStringLiteral("accountapi.getListings"), fixture::Response::json(answer));
        });
        // The screen is kept as a raw pointer for reading its rows and table; only the navigation
        // controller is held by a unique_ptr here.
        m_screen = new MarketPlaceViewController;
        m_navigation = std::make_unique<NavigationController>(m_screen);
        m_navigation->setNavigationBarHidden(true);
        m_navigation->resize(ViewController::DefaultSize);
        m_navigation->show();
    }

    // Returns null while fewer than ListingCount rows are present, so the table is handed over
    // only once the whole page has become rows.
    QAbstractScrollArea *list() override
    {
        return m_screen->rows().size() >= ListingCount ? m_screen->tableView() : nullptr;
    }

private:
    MarketPlaceViewController *m_screen = nullptr;
    std::unique_ptr<NavigationController> m_navigation;
};

}

// A case is a name, the row count it reports and a factory that builds a fresh list for each
// round.
ListCase marketplaceList()
{
    return {QStringLiteral("marketplace list, %1 listings, every poster's picture distinct").arg(ListingCount),
            ListingCount, [](ListEnvironment &environment, int round) -> std::unique_ptr<ListUnderTest> {
                return std::make_unique<MarketList>(environment, round);
            }};
}

}
