// The event list: 2,000 events answered as one page by the fixture site, each event's picture at
// an address of its own, so they arrive from the site while the rows scroll.

#include "events/evenlistviewcontroller.h"
#include "fixture-site/fixturesite.h"
#include "listcase.h"
#include "platform/ui/navigationcontroller.h"

#include <QJsonArray>
#include <QJsonObject>

namespace bench {

namespace {

// Both the number of events generated and the row count the screen must reach before `list()`
// hands out its table, so the two always agree.
constexpr int EventCount = 2000;

// Builds one event of the answer, with fields cycled by `i` so neighbouring rows differ. For i =
// 7: event_id 60007, user_id 8, total_like 7, the second text (7 % 3 = 1), is_liked 0 (7 % 4 = 3),
// "Member 7", "March 8, 2026".
QJsonObject event(int i, const QString &picture)
{
    // Descriptions of three lengths, some with HTML entities, taken in turn by `i % 3`.
    static const char *const texts[] = {
        "Bring friends &amp; snacks; the hall has forty seats and the garden none.",
        "Meet at the gate.",
        "Rackets lent at the door &ndash; two courts, four teams, one trophy, and tea afterwards for everyone "
        "who stays.",
    };
    return QJsonObject{{QStringLiteral("event_id"), 60000 + i},
                       {QStringLiteral("user_id"), 1 + i % 12},
                       {QStringLiteral("title"), QStringLiteral("Event %1 &amp; friends").arg(i)},
                       {QStringLiteral("location"), QStringLiteral("Community Hall")},
                       {QStringLiteral("image_path"), picture},
                       {QStringLiteral("total_like"), i % 9},
                       {QStringLiteral("description_parsed"), QString::fromUtf8(texts[i % 3])},
                       {QStringLiteral("full_name"), QStringLiteral("Member %1").arg(i % 50)},
                       {QStringLiteral("start_time_phrase"), QStringLiteral("March %1, 2026").arg(1 + i % 28)},
                       {QStringLiteral("time_phrase"), QStringLiteral("7:30 pm")},
                       {QStringLiteral("is_liked"), i % 4 == 0 ? 1 : 0}};
}

class EventList : public ListUnderTest
{
public:
    // Scripts the whole answer on the site before the screen exists, so the screen's request for
    // events gets all of them as one page. The round number in each picture name gives every round
    // addresses it has not fetched before.
    EventList(ListEnvironment &environment, int round)
    {
        QJsonArray events;
        for (int i = 0; i < EventCount; ++i)
            events.append(event(i, environment.site.pictureUrl(QStringLiteral("event-%1-%2").arg(round).arg(i))));
        const QJsonObject answer{{QStringLiteral("output"), events},
                                 {QStringLiteral("api"), QJsonObject{{QStringLiteral("total"), EventCount}}}};
        // `answer` is captured by value for the site's thread. Capturing `environment` by
        // reference holds only because `onSite` waits for the work to finish.
        environment.onSite([&environment, answer] {
            environment.site.scriptNext(QStringLiteral("accountapi.getEventsV2"), fixture::Response::json(answer));
        });
        // A raw pointer is kept only to read the screen's rows and table; the navigation
        // controller is the object this class holds.
        m_screen = new EvenListViewController;
        m_navigation = std::make_unique<NavigationController>(m_screen);
        m_navigation->setNavigationBarHidden(true);
        m_navigation->resize(ViewController::DefaultSize);
        m_navigation->show();
    }

    QAbstractScrollArea *list() override
    {
        // Null until all 2,000 rows are in, which keeps `shownList` processing events.
        return m_screen->rows().size() >= EventCount ? m_screen->tableView() : nullptr;
    }

private:
    EvenListViewController *m_screen = nullptr;
    std::unique_ptr<NavigationController> m_navigation;
};

}

// The factory runs once per round, so each round gets a fresh screen and fresh picture addresses.
ListCase eventList()
{
    return {QStringLiteral("event list, %1 events, every event's picture distinct").arg(EventCount), EventCount,
            [](ListEnvironment &environment, int round) -> std::unique_ptr<ListUnderTest> {
                return std::make_unique<EventList>(environment, round);
            }};
}

}
