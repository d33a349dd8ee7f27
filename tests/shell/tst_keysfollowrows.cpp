// The keyboard's row stays on its item while rows come above it, in every kind of list where they
// do: older comments landing above the comments of an item screen, a thread the member made put
// first in its forum's list, and a refresh bringing the member's new post on top of the home feed.
// The keys go to an item, the rows come the way a member makes them come, and then Down rings the
// item after that one, Up rings it again, and Return opens it (where its list opens its rows).

#include "../feed/commenttesting.h"
#include "../forums/forumtesting.h"
#include "application.h"
#include "feed/centerviewcontroller.h"
#include "feed/commentcell.h"
#include "feed/commentpanel.h"
#include "feed/commentthread.h"
#include "feed/customfeedcell.h"
#include "feed/statusmanager.h"
#include "fixture-site/area_forums.h"
#include "forums/forumcells.h"
#include "forums/newthreadviewcontroller.h"
#include "forums/subforumviewcontroller.h"
#include "forums/threadviewcontroller.h"
#include "marketplace/marketitemviewcontroller.h"
#include "platform/ui/button.h"
#include "platform/ui/tableview.h"
#include "shell/customtextfield.h"
#include "shell/pagedlist.h"
#include "shell/prompttextview.h"
#include "shell/textlabel.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using screentesting::Stack;

namespace {

const QString Comments = QStringLiteral("accountapi.getFeedComments");

// One list shown, worked by the keys.
struct Shown
{
    std::unique_ptr<Stack> stack;
    TableView *table = nullptr;
    // The text that names the item a cell of the list shows.
    std::function<QString(TableViewCell *)> textOf;
    // Makes rows come above the keyboard's row the way a member does, and waits for them.
    std::function<bool()> bringRowsAbove;
    // After Return: whether the item whose text is given was opened (null: the list opens nothing).
    std::function<bool(const QString &)> opened;
};

// The text of the row the ring is on; empty when no row is ringed or its cell is not shown.
QString ringedText(const Shown &shown)
{
    const std::optional<IndexPath> row = shown.table->currentRow();
    if (!row || !shown.table->showsCurrentRow())
        return {};
    TableViewCell *cell = shown.table->cellForRow(*row);
    return cell ? shown.textOf(cell) : QString();
}

void press(const Shown &shown, Qt::Key key)
{
    QTest::keyClick(shown.table, key);
    QCoreApplication::processEvents();
}

} // namespace

class TestKeysFollowRows : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    // An item screen's comments, the site answering the load-more row with older comments, which
    // go on top.
    Shown itemComments()
    {
        m_site->scriptNext(Comments,
                           fixture::Response::output(commenttesting::commentPage(QStringLiteral("Newer "), 4)));
        auto *screen = new MarketItemViewController;
        screen->setListtingID(700);
        Shown shown;
        shown.stack = std::make_unique<Stack>(screen);
        shown.table = screen->itemTable();
        CommentThread *thread = screen->commentThread();
        if (!QTest::qWaitFor([&] { return thread->comments().size() == 4 && !thread->isLoading(); },
                             testsupport::EventTimeoutMs))
            return {};
        shown.textOf = [](TableViewCell *cell) {
            auto *comment = qobject_cast<CommentCell *>(cell);
            return comment ? comment->commentLabel()->text() : QString();
        };
        shown.bringRowsAbove = [this, thread] {
            m_site->scriptNext(Comments,
                               fixture::Response::output(commenttesting::commentPage(QStringLiteral("Older "), 3)));
            return thread->loadMore() &&
                QTest::qWaitFor([&] { return thread->comments().size() == 7 && !thread->isLoading(); },
                                testsupport::EventTimeoutMs);
        };
        return shown;
    }

    // A forum's threads, the member adding one through the composer: it goes first.
    Shown forumThreads()
    {
        auto *screen = new SubForumViewController;
        screen->setForumID(fixture::forums::SubForumWithThreads);
        Shown shown;
        shown.stack = std::make_unique<Stack>(screen);
        shown.table = screen->subForumTableview();
        screen->getThreadsAction();
        const PagerBase &pager = screen->pager();
        if (!QTest::qWaitFor([&] { return pager.count() >= 3 && !pager.isStartingOver(); },
                             testsupport::EventTimeoutMs))
            return {};
        shown.textOf = [](TableViewCell *cell) {
            auto *thread = qobject_cast<ThreadCell *>(cell);
            return thread ? thread->labelTitle()->text() : QString();
        };
        Stack *stack = shown.stack.get();
        TableView *table = shown.table;
        shown.bringRowsAbove = [stack, screen, table] {
            const qsizetype before = screen->pager().count();
            QTest::mouseClick(screen->addButton(), Qt::LeftButton);
            stack->navigation->finishTransition();
            auto *composer = qobject_cast<NewThreadViewController *>(stack->top());
            if (!composer)
                return false;
            composer->tfTitle()->setText(QStringLiteral("A thread of my own"));
            composer->messageView()->setText(QStringLiteral("Who is in?"));
            QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
            // The new thread opens over the forum; the member comes back from it.
            if (!QTest::qWaitFor([&] { return qobject_cast<ThreadViewController *>(stack->top()) != nullptr; },
                                 testsupport::EventTimeoutMs))
                return false;
            stack->navigation->finishTransition();
            stack->navigation->popViewController(false);
            stack->navigation->finishTransition();
            table->setFocus(Qt::OtherFocusReason);
            return stack->top() == screen && screen->pager().count() == before + 1;
        };
        shown.opened = [stack](const QString &title) {
            stack->navigation->finishTransition();
            auto *thread = qobject_cast<ThreadViewController *>(stack->top());
            return thread && thread->backButton()->title() == title;
        };
        return shown;
    }

    // The home feed, refreshed by its key after the member posted: the post comes on top.
    Shown homeFeed()
    {
        auto *screen = new CenterViewController;
        Shown shown;
        shown.stack = std::make_unique<Stack>(screen);
        shown.table = screen->feedTableView();
        if (!QTest::qWaitFor([&] { return screen->newFeeds().size() >= 3; }, testsupport::EventTimeoutMs))
            return {};
        shown.textOf = [](TableViewCell *cell) {
            auto *feed = qobject_cast<CustomFeedCell *>(cell);
            return feed ? feed->feedActionLabel()->text() + QLatin1Char('|') + feed->feedStatusLabel()->text()
                        : QString();
        };
        TableView *table = shown.table;
        shown.bringRowsAbove = [this, screen, table] {
            const qint32 top = screen->newFeeds().first()->fID.value_or(0);
            StatusManager::defaultManager().postStatusWithPrivacyID(0, QStringLiteral("Fresh from the keyboard"));
            if (!testsupport::quietSite(*m_site))
                return false;
            QTest::keyClick(table, Qt::Key_F5);
            return QTest::qWaitFor(
                [&] {
                    return !table->isRefreshing() && screen->newFeeds().size() >= 4 &&
                        screen->newFeeds().first()->fID.value_or(0) != top;
                },
                testsupport::EventTimeoutMs);
        };
        auto routes = std::make_shared<QList<Route>>();
        connect(screen, &CenterViewController::routeOpened, screen,
                [routes](const Route &route) { routes->append(route); });
        shown.opened = [screen, routes, textOf = shown.textOf, table](const QString &) {
            // The row it opened is the item whose row the ring was on.
            if (routes->size() != 1 || !table->currentRow())
                return false;
            const std::shared_ptr<Feed> feed = screen->newFeeds().value(table->currentRow()->section);
            return feed && routes->first() == Routes::feedRow(feed, SessionState::shared().userGlobal);
        };
        return shown;
    }

private slots:
    void initTestCase()
    {
        m_site = forumtesting::start(QStringLiteral("keys-follow-rows-token"));
        Application::registerScreens();
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void theKeyboardRowStaysOnItsItem_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addRow("older comments above") << QStringLiteral("comments");
        QTest::addRow("a new thread first") << QStringLiteral("threads");
        QTest::addRow("a refresh brings a post on top") << QStringLiteral("feed");
    }
    void theKeyboardRowStaysOnItsItem()
    {
        QFETCH(QString, list);
        const Shown shown = list == u"comments" ? itemComments() : list == u"threads" ? forumThreads() : homeFeed();
        QVERIFY2(shown.table, "the list did not show its rows");
        shown.table->setFocus(Qt::OtherFocusReason);
        // The keys go to the second item of the list (its first row shown first), and the texts of
        // it and the item after it are read off the ring.
        QString first;
        for (int presses = 0; first.isEmpty() && presses < 20; ++presses) {
            press(shown, Qt::Key_Down);
            first = ringedText(shown);
        }
        QVERIFY2(!first.isEmpty(), "Down rang no row of the list");
        press(shown, Qt::Key_Down);
        const QString item = ringedText(shown);
        press(shown, Qt::Key_Down);
        const QString next = ringedText(shown);
        press(shown, Qt::Key_Up);
        QCOMPARE(ringedText(shown), item);
        QVERIFY(!item.isEmpty() && !next.isEmpty() && item != next && item != first);

        QVERIFY(shown.bringRowsAbove());
        shown.table->setFocus(Qt::OtherFocusReason);
        press(shown, Qt::Key_Down);
        QCOMPARE(ringedText(shown), next);
        press(shown, Qt::Key_Up);
        QCOMPARE(ringedText(shown), item);
        if (!shown.opened)
            return;
        press(shown, Qt::Key_Return);
        QTRY_VERIFY2(shown.opened(item), qPrintable(QStringLiteral("Return did not open \"%1\"").arg(item)));
    }
};

QTEST_MAIN(TestKeysFollowRows)
#include "tst_keysfollowrows.moc"
