// The full-screen inbox in chat mode: 2,000 threads answered as one page by the fixture site, read
// and unread ones, every member's picture at an address of its own, so they arrive from the site
// while the rows scroll.

#include "core/sessionstate.h"
#include "fixture-site/fixturesite.h"
#include "listcase.h"
#include "messages/inboxlist.h"
#include "messages/messageviewcontroller.h"
#include "platform/ui/navigationcontroller.h"

#include <QJsonArray>
#include <QJsonObject>

namespace bench {

namespace {

// Both the number of threads generated and the count the inbox's pager must reach before the table
// is handed out.
constexpr int ThreadCount = 2000;

// One thread of the answer, with fields cycled by `i`. For i = 34: thread_id "90034" (a string),
// user_id 3, the long text (34 % 4 = 2), "10 hours ago", read (34 % 3 = 1) and blocked (34 % 17 =
// 0).
QJsonObject thread(int i, const QString &picture)
{
    return QJsonObject{{QStringLiteral("thread_id"), QString::number(90000 + i)},
                       {QStringLiteral("user_id"), 2 + i % 11},
                       {QStringLiteral("full_name"), QStringLiteral("Member %1 &amp; friends").arg(i)},
                       {QStringLiteral("user_image_path"), picture},
                       {QStringLiteral("text"),
                        i % 4 == 0 ? QStringLiteral("See you soon!")
                                   : QStringLiteral("A longer message %1 that wraps onto a "
                                                    "second line of the row, &quot;quoted&quot;")
                                         .arg(i)},
                       {QStringLiteral("time_phrase"), QStringLiteral("%1 hours ago").arg(i % 24)},
                       {QStringLiteral("isRead"), i % 3 == 0 ? 0 : 1},
                       {QStringLiteral("isBlock"), i % 17 == 0 ? 1 : 0}};
}

class Inbox : public ListUnderTest
{
public:
    Inbox(ListEnvironment &environment, int round)
    {
        // Cleared before the screen is made, for the chat mode this inbox is measured in.
        SessionState::shared().isMailModuleExisted = false;
        QJsonArray threads;
        for (int i = 0; i < ThreadCount; ++i)
            threads.append(thread(i, environment.site.pictureUrl(QStringLiteral("inbox-%1-%2").arg(round).arg(i))));
        // Unlike the event list, the threads sit under output.emails rather than directly under
        // output.
        const QJsonObject answer{{QStringLiteral("output"), QJsonObject{{QStringLiteral("emails"), threads}}}};
        // `answer` is copied into the lambda. `environment` is used by reference, which holds only
        // because `onSite` waits.
        environment.onSite([&environment, answer] {
            environment.site.scriptNext(QStringLiteral("accountapi.getEmail"), fixture::Response::json(answer));
        });
        m_screen = new MessageViewWithBackViewController;
        m_navigation = std::make_unique<NavigationController>(m_screen);
        m_navigation->setNavigationBarHidden(true);
        m_navigation->resize(ViewController::DefaultSize);
        m_navigation->show();
    }

    QAbstractScrollArea *list() override
    {
        InboxList *inbox = m_screen->inbox();
        // The inbox itself may not exist yet. The table is given only once its pager counts all
        // 2,000 threads.
        return inbox && inbox->pager().count() >= ThreadCount ? inbox->messageTableView() : nullptr;
    }

private:
    MessageViewWithBackViewController *m_screen = nullptr;
    std::unique_ptr<NavigationController> m_navigation;
};

}

ListCase inboxList()
{
    // Each round makes a new screen whose picture names carry the round number.
    return {QStringLiteral("inbox, %1 threads, every member's picture distinct").arg(ThreadCount), ThreadCount,
            [](ListEnvironment &environment, int round) -> std::unique_ptr<ListUnderTest> {
                return std::make_unique<Inbox>(environment, round);
            }};
}

}
