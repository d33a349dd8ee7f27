// The home feed screen against the fixture site: paging, member data and badges, the chat socket
// by mode, row routing, likes after deletes, delete and report, and the photo viewer's guard.
#include "core/badgecounters.h"
#include "core/entitystore.h"
#include "core/phrases.h"
#include "core/screenfactory.h"
#include "core/sessionstate.h"
#include "feed/centerviewcontroller.h"
#include "feed/customfeedcell.h"
#include "feed/feedlayout.h"
#include "feed/feedmanager.h"
#include "feed/feedscreens.h"
#include "feed/sharemanager.h"
#include "feed/shareviewcontroller.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "messages/socketclient.h"
#include "platform/html.h"
#include "platform/notificationcenter.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/pagedlist.h"
#include "shell/textlabel.h"
#include "support/chatserver.h"
#include "support/failuretable.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

Q_DECLARE_METATYPE(fixture::Response)

namespace {

const QString GetFeed = QStringLiteral("accountapi.getFeed");
const QString DeleteFeed = QStringLiteral("accountapi.deleteFeed");

// A screen standing in for one of a later module, recording the values it was given.
class StandIn : public ViewController
{
public:
    QVariantMap values;
};

struct Shown
{
    std::unique_ptr<NavigationController> navigation;
    CenterViewController *screen = nullptr;
};

QList<qint32> ids(const FeedList &feeds)
{
    QList<qint32> result;
    for (const auto &feed : feeds)
        result.append(feed->fID.value_or(0));
    return result;
}

}

class TestHomeFeed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Animations::setDurationScale(0);
        // The feed opens the chat socket through ChatSocket, as in the client.
        SocketClient::installAsChatSocket();
        SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("home-token"));
        m_site = testsupport::startSite();
        QVERIFY(m_site);
        Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
        Settings::standard().setInteger(QStringLiteral("userID"), 1);
        // Mail mode unless a test says otherwise: no chat server is needed.
        Settings::standard().setString(QStringLiteral("chatServerKey"), QString());
    }

    void init()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        m_routes.clear();
    }

    void firstPageThenPaging()
    {
        Shown shown = show();
        CenterViewController *screen = shown.screen;
        QCOMPARE(screen->newFeeds().size(), 10);
        QCOMPARE(screen->currentPage(), 2);
        QVERIFY(!screen->activityIndicator()->isAnimating());
        QVERIFY(screen->noFeedLabel()->isHidden());
        QCOMPARE(lastPageAsked(), QStringLiteral("1"));
        const QList<qint32> firstPage = ids(screen->newFeeds());

        screen->feedTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(screen->newFeeds().size(), 20);
        QCOMPARE(lastPageAsked(), QStringLiteral("2"));
        QCOMPARE(screen->currentPage(), 3);
        QVERIFY(!screen->feedTableView()->isLoadingMore());
        QCOMPARE(screen->feedTableView()->numberOfSections(), 20);

        // Pull to refresh: the rows are exactly page 1 again and the next load-more asks for page 2.
        screen->feedTableView()->triggerPullToRefresh();
        QTRY_COMPARE(screen->newFeeds().size(), 10);
        QCOMPARE(lastPageAsked(), QStringLiteral("1"));
        QCOMPARE(ids(screen->newFeeds()), firstPage);
        QVERIFY(!screen->feedTableView()->isRefreshing());
        screen->feedTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(screen->newFeeds().size(), 20);
        QCOMPARE(lastPageAsked(), QStringLiteral("2"));
    }

    void theLastRowsBarCanBeReached()
    {
        // As in the shell: the feed fills a navigation whose own bar is hidden.
        Shown shown = show(true, true);
        TableView *table = shown.screen->feedTableView();
        m_site->scriptNext(GetFeed, fixture::Response::output(QJsonArray()));
        table->triggerInfiniteScrolling();
        QTRY_VERIFY(!table->isLoadingMore());
        // Every row holds its own bar, whatever its kind.
        for (int section = 0; section < table->numberOfSections(); ++section) {
            table->scrollToRow(IndexPath{section, 0}, TableView::ScrollPosition::Top, false);
            auto *cell = qobject_cast<CustomFeedCell *>(table->cellForRow(IndexPath{section, 0}));
            QVERIFY(cell);
            const QRect bar(cell->likeButton()->mapTo(cell, QPoint()), cell->likeButton()->size());
            QVERIFY2(bar.bottom() <= cell->height(),
                     qPrintable(QStringLiteral("row %1 (%2): bar at %3..%4 in a row of %5")
                                    .arg(section)
                                    .arg(shown.screen->newFeeds().at(section)->fType.value_or(QString()))
                                    .arg(bar.top())
                                    .arg(bar.bottom())
                                    .arg(cell->height())));
        }
        table->setContentOffset(table->contentHeight() - table->viewport()->height());
        const int last = table->numberOfSections() - 1;
        auto *cell = qobject_cast<CustomFeedCell *>(table->cellForRow(IndexPath{last, 0}));
        QVERIFY(cell);
        QWidget *window = shown.navigation.get();
        const QRect bar(cell->likeButton()->mapTo(window, QPoint()), cell->likeButton()->size());
        const QRect viewport(table->viewport()->mapTo(window, QPoint()), table->viewport()->size());
        // The bar lies within the list's height (its like button starts 3 points left of the row).
        QVERIFY2(bar.top() >= viewport.top() && bar.bottom() <= viewport.bottom(),
                 qPrintable(QStringLiteral("like button at %1..%2, list at %3..%4")
                                .arg(bar.top())
                                .arg(bar.bottom())
                                .arg(viewport.top())
                                .arg(viewport.bottom())));
        QVERIFY(window->rect().contains(viewport));
    }

    void statusUploadedWhileCovered()
    {
        Shown shown = show();
        shown.screen->feedTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(shown.screen->newFeeds().size(), 20);
        shown.navigation->pushViewController(new ViewController, false);
        QVERIFY(!shown.screen->isOnScreen());
        m_site->clearRequests();
        NotificationCenter::defaultCenter().post(QStringLiteral("StatusUploaded"));
        QTRY_COMPARE(shown.screen->newFeeds().size(), 10);
        QCOMPARE(lastPageAsked(), QStringLiteral("1"));
        QCOMPARE(shown.screen->currentPage(), 2);
    }

    void aLongPageJoinsTheTableInSlices()
    {
        constexpr int Count = 10000;
        QJsonArray items;
        for (int i = 1; i <= Count; ++i)
            items.append(
                QJsonObject{{QStringLiteral("feed_id"), i},
                            {QStringLiteral("item_id"), i},
                            {QStringLiteral("user_id"), 2},
                            {QStringLiteral("user_name"), QStringLiteral("Ada Lindqvist")},
                            {QStringLiteral("feed_status"), QStringLiteral("Walked to the harbour, day %1").arg(i)},
                            {QStringLiteral("quorvia"), QJsonObject{{QStringLiteral("type_id"), "user_status"}}}});
        m_site->scriptNext(GetFeed, fixture::Response::output(items));
        Shown shown = show(false);
        CenterViewController *screen = shown.screen;
        TableView *table = screen->feedTableView();
        // A timer ticking on every turn of the event loop: it fires while the page's rows join.
        int ticksWhileJoining = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, screen, [&] {
            if (screen->newFeeds().size() == Count && table->isMeasuringRows())
                ++ticksWhileJoining;
        });
        tick.start(0);
        // Each wait is for the next slice, not for the whole page.
        QVERIFY(testsupport::waitForSteps(
            [table] { return table->numberOfSections() == Count && !table->isMeasuringRows(); },
            [table] { return table->measuredRowCount(); }));
        QVERIFY(ticksWhileJoining > 0);
        // Every row, in the answer's order, each below the one before.
        const QList<qint32> shownIds = ids(screen->newFeeds());
        QCOMPARE(shownIds.size(), Count);
        qreal above = -1;
        for (int row = 0; row < Count; ++row) {
            QCOMPARE(shownIds.at(row), row + 1);
            const QRectF rect = table->rectForRow({row, 0});
            QVERIFY(rect.top() > above);
            above = rect.top();
        }
    }

    void emptyLoadMoreIsTheEnd()
    {
        Shown shown = show();
        TableView *table = shown.screen->feedTableView();
        m_site->scriptNext(GetFeed, fixture::Response::output(QJsonArray()));
        table->triggerInfiniteScrolling();
        QTRY_VERIFY(!table->isLoadingMore());
        QCOMPARE(shown.screen->newFeeds().size(), 10);
        QCOMPARE(shown.screen->currentPage(), 2);
        QVERIFY(shown.screen->noFeedLabel()->isHidden());

        // At its end the list asks for nothing more, however often the wheel turns at the bottom.
        QTRY_VERIFY_WITH_TIMEOUT(m_site->isQuiet(), testsupport::EventTimeoutMs);
        const qsizetype asked = m_site->requestsFor(GetFeed).size();
        table->setContentOffset(table->contentHeight());
        for (int i = 0; i < 30; ++i) {
            wheel(table, -120);
            table->triggerInfiniteScrolling();
            QTest::qWait(5); // wait-ok: the wheel's turns come apart, as a member's do
        }
        // Whatever the turns asked has been answered before the count is read.
        QTRY_VERIFY_WITH_TIMEOUT(m_site->isQuiet(), testsupport::EventTimeoutMs);
        QTRY_COMPARE(m_site->requestsFor(GetFeed).size(), asked);
        QTest::qWait(100); // nothing more comes
        QCOMPARE(m_site->requestsFor(GetFeed).size(), asked);
        QVERIFY(!table->isLoadingMore());

        // A refresh starts the list over: more may be asked again.
        table->triggerPullToRefresh();
        QTRY_VERIFY(!table->isRefreshing());
        table->triggerInfiniteScrolling();
        QTRY_COMPARE(shown.screen->newFeeds().size(), 20);
        QCOMPARE(lastPageAsked(), QStringLiteral("2"));
    }

    void oneLoadMoreInFlight()
    {
        Shown shown = show();
        fixture::Response slow = fixture::Response::output(QJsonArray());
        slow.delayMs = 400;
        m_site->scriptNext(GetFeed, slow);
        m_site->clearRequests();
        TableView *table = shown.screen->feedTableView();
        for (int i = 0; i < 10; ++i) {
            table->triggerInfiniteScrolling();
            table->stopInfiniteScrollingAnimation(); // as if the strip went out of view
            QTest::qWait(10);
        }
        QTRY_VERIFY(!shown.screen->feedTableView()->isLoadingMore());
        QTRY_COMPARE(m_site->requestsFor(GetFeed).size(), 1);
        QTest::qWait(450);
        QCOMPARE(m_site->requestsFor(GetFeed).size(), 1);
    }

    // Wheel steps at the top: one deliberate pull refreshes once, with the indicator showing,
    // however long the wheel keeps turning; a new turn after a rest pulls again.
    void wheelAtTheTopRefreshesOncePerPull()
    {
        Shown shown = show();
        TableView *table = shown.screen->feedTableView();
        table->setContentOffset(0);
        m_site->clearRequests();
        bool indicatorShown = false;
        // A loaded machine can stretch a 60 ms pause into a rest of the wheel, which rightly
        // starts a new pull: only such rests may add one.
        int rests = 0;
        QElapsedTimer sinceLastStep;
        for (int i = 0; i < 45; ++i) {
            if (sinceLastStep.isValid() && sinceLastStep.elapsed() > TableView::WheelRestMs * 9 / 10)
                ++rests;
            wheel(table, 120);
            sinceLastStep.start();
            indicatorShown = indicatorShown || table->isRefreshing();
            QTest::qWait(60);
        }
        QTRY_VERIFY(!table->isRefreshing());
        QVERIFY(indicatorShown);
        const qsizetype pulls = m_site->requestsFor(GetFeed).size();
        QVERIFY2(pulls >= 1 && pulls <= 1 + rests,
                 qPrintable(QStringLiteral("%1 pulls, %2 rests").arg(pulls).arg(rests)));
        m_site->clearRequests();

        // A single notch is no pull.
        QTest::qWait(TableView::WheelRestMs + 100);
        wheel(table, 120);
        QTest::qWait(TableView::WheelRestMs + 100);
        QCOMPARE(m_site->requestsFor(GetFeed).size(), 0);

        // A new turn of the wheel that travels past the threshold pulls again.
        wheel(table, 120);
        wheel(table, 120);
        QVERIFY(table->isRefreshing());
        QTRY_VERIFY(!table->isRefreshing());
        QCOMPARE(m_site->requestsFor(GetFeed).size(), 1);
    }

    // Wheel travel that brings the list up to the top is scrolling, not a pull.
    void scrollingUpToTheTopIsNoPull()
    {
        Shown shown = show();
        TableView *table = shown.screen->feedTableView();
        table->setContentOffset(200);
        m_site->clearRequests();
        for (int i = 0; i < 20; ++i) {
            wheel(table, 120);
            QTest::qWait(20);
        }
        QCOMPARE(table->contentOffset(), 0.0);
        QTest::qWait(200);
        QCOMPARE(m_site->requestsFor(GetFeed).size(), 0);
    }

    void emptyOrFailedFirstPage_data()
    {
        QTest::addColumn<fixture::Response>("answer");
        QTest::addColumn<QString>("text");
        QTest::addRow("empty") << fixture::Response::output(QJsonArray()) << QStringLiteral("  No Feeds Found");
        // Not a spinner turning for ever, nor an empty feed: the list says it failed.
        QTest::addRow("failed") << fixture::Response::text("down", 500) << PagedList::FailureText;
        QTest::addRow("refused") << fixture::Response::output(QJsonObject{{"error", "Not allowed."}})
                                 << PagedList::FailureText;
        QTest::addRow("no list") << fixture::Response::json(QJsonObject{{"output", QJsonValue::Null}})
                                 << PagedList::FailureText;
    }

    void emptyOrFailedFirstPage()
    {
        QFETCH(fixture::Response, answer);
        QFETCH(QString, text);
        m_site->scriptNext(GetFeed, answer);
        Shown shown = show(false);
        CenterViewController *screen = shown.screen;
        QTRY_VERIFY(screen->noFeedLabel()->isVisibleTo(screen));
        QCOMPARE(screen->noFeedLabel()->text(), text);
        QVERIFY(screen->feedTableView()->isVisibleTo(screen));
        QVERIFY(!screen->activityIndicator()->isAnimating());
        QVERIFY(screen->newFeeds().isEmpty());
    }

    void memberDataSeedsBadges()
    {
        BadgeCounters::shared().setValue(BadgeCounters::Kind::Mails, 9);
        SessionState::shared().userGlobal.reset();
        Shown shown = show();
        QTRY_VERIFY(SessionState::shared().userGlobal);
        QCOMPARE(SessionState::shared().userGlobal->uID, std::optional<qint32>(1));
        QCOMPARE(BadgeCounters::shared().numberMails(), 2);
        // As many as the lists hold unseen: three friend requests, four notifications.
        QCOMPARE(BadgeCounters::shared().numberFriends(), 3);
        QCOMPARE(BadgeCounters::shared().numberNotifications(), 4);
    }

    // A friendship row's picture opens the member it shows: the signed-in member's own profile
    // when that is the member, another member's profile otherwise.
    void aFriendshipRowsPictureOpensThatMember_data()
    {
        QTest::addColumn<qint32>("friendId");
        QTest::addColumn<QString>("screenName");
        QTest::addRow("the member") << 1 << ScreenNames::ProfilePageViewController;
        QTest::addRow("another member") << 2 << ScreenNames::FriendProfileViewController;
    }
    void aFriendshipRowsPictureOpensThatMember()
    {
        QFETCH(qint32, friendId);
        QFETCH(QString, screenName);
        SessionState::shared().userGlobal.reset();
        Shown shown = show();
        QTRY_VERIFY(SessionState::shared().userGlobal);
        QCOMPARE(SessionState::shared().userGlobal->uID, std::optional<qint32>(1));
        auto feed = EntityStore::shared().create<Feed>();
        feed->fID = 9100;
        feed->fItemID = 9100;
        feed->fType = QStringLiteral("friend");
        feed->fFriendID = friendId;
        CustomFeedCell cell;
        cell.resize(320, 200);
        cell.fillWithFeed(feed, 0, shown.screen, shown.screen);
        m_routes.clear();
        emit cell.linkImageView()->tapped();
        QCOMPARE(m_routes.size(), 1);
        QCOMPARE(m_routes.last().screen, screenName);
        QCOMPARE(m_routes.last().values.value(RouteKeys::CurrentUserId).toInt(), friendId);
    }

    void phrasesReadAgain()
    {
        MultiLanguage::saveMultiLanguagePhraseToFile(
            MultiLanguage::FileName, QVariantMap{{QStringLiteral("feed.status"), QStringLiteral("Write &amp; post")}});
        Shown shown = show();
        QCOMPARE(shown.screen->statusButton()->title(), QStringLiteral("Write & post"));
        MultiLanguage::flush();
        QFile::remove(MultiLanguage::pathForFile(MultiLanguage::FileName));
        Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
    }

    void friendRequestsOpenOnce()
    {
        auto *screen = new CenterViewController;
        screen->setIsNeedToShowFriendRequest(true);
        NavigationController navigation(screen);
        navigation.resize(ViewController::DefaultSize);
        navigation.show();
        QVERIFY(screen->isShowFriendRequest());
        QVERIFY(!screen->isNeedToShowFriendRequest());
        screen->showFriendRequestPopover(); // closed by the member
        navigation.pushViewController(new ViewController, false);
        navigation.popViewController(false);
        QVERIFY(screen->isOnScreen());
        QVERIFY(!screen->isShowFriendRequest());
    }

    void rowTaps()
    {
        Shown shown = show();
        CenterViewController *screen = shown.screen;
        const qsizetype link = indexOfType(screen, QStringLiteral("link"));
        QVERIFY(link >= 0);
        screen->didSelectRow(screen->feedTableView(), {int(link), 0});
        QCOMPARE(m_routes.size(), 1);
        QCOMPARE(m_routes.last(), Routes::feedRow(screen->newFeeds().at(link)));
        QCOMPARE(shown.navigation->topViewController()->metaObject()->className(), "WebViewWithBackController");
        shown.navigation->popToRootViewController(false);

        // The item screen is not there yet: the item's site page stands in, the bar stays.
        const qsizetype photo = indexOfType(screen, QStringLiteral("photo"));
        screen->didSelectRow(screen->feedTableView(), {int(photo), 0});
        QCOMPARE(m_routes.last().screen, QStringLiteral("CommentViewController"));
        QCOMPARE(shown.navigation->topViewController()->metaObject()->className(), "WebViewWithBackController");
        QVERIFY(!shown.navigation->isNavigationBarHidden());
        shown.navigation->popToRootViewController(false);

        // Once registered, the screen itself opens, with the item, and the bar is hidden for it.
        StandIn *opened = nullptr;
        ScreenFactory::shared().registerScreen(QStringLiteral("CommentViewController"),
                                               [&opened](const QVariantMap &values) {
                                                   opened = new StandIn;
                                                   opened->values = values;
                                                   return opened;
                                               });
        screen->didSelectRow(screen->feedTableView(), {int(photo), 0});
        ScreenFactory::shared().unregisterScreen(QStringLiteral("CommentViewController"));
        QVERIFY(opened);
        QCOMPARE(shown.navigation->topViewController(), opened);
        QCOMPARE(opened->values.value(RouteKeys::CurrentFeed).value<std::shared_ptr<Feed>>(),
                 screen->newFeeds().at(photo));
        QVERIFY(shown.navigation->isNavigationBarHidden());
    }

    // A delete the site refuses (inside a 200 too) or fails puts the item back and says so.
    void deleteRefused_data() { testsupport::addWriteFailureRows(); }
    void deleteRefused()
    {
        QFETCH(testsupport::Failure, failure);
        RecordingAlertPresenter alerts;
        Shown shown = show();
        CenterViewController *screen = shown.screen;
        // An item of the member's own below the first row, so "where it was" means something.
        qsizetype position = -1;
        while ((position = indexOfDeletable(screen, true, 1)) < 0 && screen->newFeeds().size() < 40) {
            const qsizetype rows = screen->newFeeds().size();
            screen->feedTableView()->triggerInfiniteScrolling();
            QTRY_VERIFY(screen->newFeeds().size() > rows);
        }
        QVERIFY(position > 0);
        const qsizetype rows = screen->newFeeds().size();
        const std::shared_ptr<Feed> item = screen->newFeeds().at(position);
        screen->reportButtonPressedAtFeed(item);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().kind, AlertRequest::Kind::ActionSheet);
        QCOMPARE(alerts.last().otherButtons, (QStringList{QStringLiteral("Delete"), QStringLiteral("Report")}));
        QCOMPARE(alerts.last().cancelButton, QStringLiteral("Cancel"));

        testsupport::FailureScene scene(*m_site, DeleteFeed, failure);
        const qsizetype deletes = m_site->requestsFor(DeleteFeed).size();
        alerts.tap(0);
        // Gone at once, before the site answers.
        QCOMPARE(screen->newFeeds().size(), rows - 1);
        QCOMPARE(screen->feedTableView()->numberOfSections(), rows - 1);
        QCOMPARE(screen->newFeeds().indexOf(item), -1);
        QTRY_COMPARE(m_site->requestsFor(DeleteFeed).size(), deletes + 1);
        const fixture::Request sent = m_site->requestsFor(DeleteFeed).constLast();
        QCOMPARE(sent.param(QStringLiteral("item_id")), QString::number(*item->fItemID));
        QCOMPARE(sent.param(QStringLiteral("type_id")), *item->fType);
        // The refusal puts it back where it was, and the member is told.
        QTRY_COMPARE(screen->newFeeds().size(), rows);
        QCOMPARE(screen->newFeeds().at(position), item);
        QCOMPARE(screen->feedTableView()->numberOfSections(), rows);
        QTRY_COMPARE(alerts.count(), 2);
        QCOMPARE(alerts.last().message, FeedManager::DeleteFailedText);
    }

    void likeAfterDeleteReachesItsOwnItem()
    {
        RecordingAlertPresenter alerts;
        Shown shown = show();
        CenterViewController *screen = shown.screen;
        const qsizetype deleted = indexOfDeletable(screen, true, 0);
        QCOMPARE(deleted, 0);
        // A cell filled for the second row, with the position of then.
        auto *cell = qobject_cast<CustomFeedCell *>(screen->feedTableView()->cellForRow({1, 0}));
        QVERIFY(cell);
        const std::shared_ptr<Feed> shownItem = cell->currentFeed();
        screen->reportButtonPressedAtFeed(screen->newFeeds().at(deleted));
        alerts.tap(0);
        QTRY_COMPARE(m_site->requestsFor(DeleteFeed).size(), 1);
        QCOMPARE(screen->newFeeds().indexOf(shownItem), 0);
        QCOMPARE(cell->currentFeed(), shownItem);
        QCOMPARE(cell->fIndex, 1); // stale: the row moved up without being filled again

        QList<int> likesBefore;
        for (const auto &feed : screen->newFeeds())
            likesBefore.append(feed->fNumberLikes.value_or(0));
        const bool wasLiked = shownItem->fIsLiked.value_or(false);
        cell->likeButtonPressed();
        for (qsizetype i = 0; i < screen->newFeeds().size(); ++i)
            QCOMPARE(screen->newFeeds().at(i)->fNumberLikes.value_or(0),
                     likesBefore.at(i) + (i == 0 ? (wasLiked ? -1 : 1) : 0));
        const QString method = wasLiked ? QStringLiteral("accountapi.unlike") : QStringLiteral("accountapi.like");
        QTRY_COMPARE(m_site->requestsFor(method).size(), 1);
        QCOMPARE(m_site->requestsFor(method).first().param(QStringLiteral("item_id")),
                 QString::number(*shownItem->fItemID));
    }

    void reportOnly()
    {
        RecordingAlertPresenter alerts;
        Shown shown = show();
        CenterViewController *screen = shown.screen;
        const qsizetype position = indexOfDeletable(screen, false, 0);
        QVERIFY(position >= 0);
        const std::shared_ptr<Feed> item = screen->newFeeds().at(position);
        screen->reportButtonPressedAtFeed(item);
        QCOMPARE(alerts.last().otherButtons, QStringList{QStringLiteral("Report")});
        alerts.tap(1); // cancel
        QVERIFY(m_routes.isEmpty());
        screen->reportButtonPressedAtFeed(item);
        alerts.tap(0);
        QCOMPARE(m_routes.size(), 1);
        QCOMPARE(m_routes.last(), Routes::report(*item));
        QCOMPARE(screen->newFeeds().size(), 10);
    }

    // Share on an item that may not be posted again ("can_share_item_on_feed" false or absent)
    // opens the share screen with its social page only, also when the site sent no phrase for
    // the done button that the screen then hides.
    void shareOnItemsThatMayNotBePostedAgain_data()
    {
        QTest::addColumn<bool>("donePhrase");
        QTest::addRow("all phrases") << true;
        QTest::addRow("no done phrase") << false;
    }

    void shareOnItemsThatMayNotBePostedAgain()
    {
        QFETCH(bool, donePhrase);
        FeedScreens::registerScreens();
        QVariantMap phrases = fixture::demoPhrases().toVariantMap();
        if (!donePhrase)
            phrases.remove(QStringLiteral("accountapi.done"));
        Phrases::setPhraseDict(phrases);
        const auto unregister = qScopeGuard([] {
            for (const char *name : {"CommentViewController", "StatusViewController", "ShareViewController"})
                ScreenFactory::shared().unregisterScreen(QLatin1String(name));
            Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
        });
        Shown shown = show();
        CenterViewController *screen = shown.screen;
        screen->feedTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(screen->newFeeds().size(), 20);
        int tapped = 0;
        for (qsizetype row = 0; row < screen->newFeeds().size(); ++row) {
            const std::shared_ptr<Feed> item = screen->newFeeds().at(row);
            if (item->fIsPostedEnabled.value_or(false) || item->shareInfoForFeed)
                continue;
            screen->feedTableView()->scrollToRow({int(row), 0}, TableView::ScrollPosition::Top, false);
            auto *cell = qobject_cast<CustomFeedCell *>(screen->feedTableView()->cellForRow({int(row), 0}));
            QVERIFY(cell);
            // The bar shows Share alone when likes and comments are off; otherwise the row's
            // action is asked for as the button would.
            if (cell->shareButton()->isVisible())
                cell->shareButton()->click();
            else
                screen->shareButtonPressWithFeed(item);
            auto *share = qobject_cast<ShareViewController *>(shown.navigation->topViewController());
            QVERIFY2(share, qPrintable(QString::number(row)));
            QCOMPARE(share->currentFeed(), item);
            QVERIFY(!share->wallPage());
            QVERIFY(!share->postButton());
            QVERIFY(share->doneButton()->isHidden());
            QCOMPARE(share->socialButton()->width(), share->bottomView()->width());
            share->socialButton()->click();
            share->doneButtonPressed();
            share->backButtonPressed();
            QTRY_COMPARE(shown.navigation->topViewController(), screen);
            ++tapped;
        }
        QVERIFY2(tapped >= 3, qPrintable(QString::number(tapped))); // the key false and absent
    }

    void photoViewerGuard_data()
    {
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("tapped");
        QTest::addColumn<bool>("opens");
        // A picture without its Photo opens too: the viewer offers no like and no comment for it.
        QTest::addRow("single picture without a photo") << 0 << 1 << 0 << true;
        QTest::addRow("single picture") << 1 << 1 << 0 << true;
        QTest::addRow("strip page with its photo") << 2 << 4 << 1 << true;
        QTest::addRow("strip page past the photos") << 2 << 4 << 3 << true;
        QTest::addRow("past the last picture") << 2 << 4 << 4 << false;
    }

    void photoViewerGuard()
    {
        QFETCH(int, photos);
        QFETCH(int, pictures);
        QFETCH(int, tapped);
        QFETCH(bool, opens);
        StandIn *viewer = nullptr;
        ScreenFactory::shared().registerScreen(QStringLiteral("PhotoViewerController"),
                                               [&viewer](const QVariantMap &values) {
                                                   viewer = new StandIn;
                                                   viewer->values = values;
                                                   return viewer;
                                               });
        Shown shown = show();
        auto feed = EntityStore::shared().create<Feed>();
        feed->fType = QStringLiteral("photo");
        QStringList links;
        for (int i = 0; i < pictures; ++i)
            links << QStringLiteral("http://127.0.0.1:1/%1.png").arg(i);
        feed->fImage = links.join(QLatin1Char(';'));
        std::vector<std::shared_ptr<Photo>> made;
        for (int i = 0; i < photos; ++i) {
            made.push_back(EntityStore::shared().create<Photo>());
            made.back()->pID = 100 + i;
            feed->addPhotoForFeedObject(made.back());
        }
        if (pictures == 1)
            shown.screen->photoTappedWith(links.first(), feed);
        else
            shown.screen->galleryTappedWithImages(links, tapped, feed);
        ScreenFactory::shared().unregisterScreen(QStringLiteral("PhotoViewerController"));

        QCOMPARE(viewer != nullptr, opens);
        QCOMPARE(shown.screen->photoViewerController() != nullptr, opens);
        if (!opens) {
            QVERIFY(m_routes.isEmpty());
            return;
        }
        // Laid over the feed, not pushed, with the photos in the order of the pictures.
        QCOMPARE(viewer->parentViewController(), shown.screen);
        QCOMPARE(viewer->geometry(), shown.screen->rect());
        QCOMPARE(shown.navigation->topViewController(), shown.screen);
        QCOMPARE(viewer->values.value(QStringLiteral("imageIndex")).toInt(), tapped);
        QCOMPARE(viewer->values.value(QStringLiteral("imageLinks")).toStringList(),
                 pictures == 1 ? QStringList{links.first()} : links);
        QVERIFY(viewer->values.value(QStringLiteral("photoInfos")).value<std::vector<std::shared_ptr<Photo>>>() ==
                made);
        // The viewer talks back to the feed: its comment word opens the item screen.
        auto *opener = dynamic_cast<PhotoViewerActionDelegate *>(
            viewer->values.value(QStringLiteral("photoViewerActionDelegate")).value<QObject *>());
        QCOMPARE(opener, static_cast<PhotoViewerActionDelegate *>(shown.screen));
        opener->commentLabelTappedAtFeed(feed);
        QCOMPARE(m_routes.last(), Routes::comments(feed));
    }

    void chatSocketByMode()
    {
        testsupport::ChatServer server;
        QVERIFY(server.start());
        Settings::standard().setString(QStringLiteral("chatServerUrl"), server.url());
        Settings::standard().setInteger(SocketClient::PortSettingKey, server.port());
        SecretStore::shared().setValue(SecretStore::MessageKey, server.keyFor(1));
        SessionState &session = SessionState::shared();

        // A stored empty key: mail mode, no socket.
        {
            Shown shown = show();
            QVERIFY(session.isMailModuleExisted);
            QVERIFY(!SocketClient::defaultManager().connection());
        }
        // A stored key, but sign-in fell back to mail because the chat key failed: mail it stays.
        Settings::standard().setString(QStringLiteral("chatServerKey"), QStringLiteral("site-chat-key"));
        {
            Shown shown = show();
            QVERIFY(session.isMailModuleExisted);
            QVERIFY(!SocketClient::defaultManager().connection());
        }
        // Chat mode (as at start-up), but sign-in already opened the socket.
        Settings::standard().removeObject(QStringLiteral("chatServerKey"));
        session.isMailModuleExisted = false;
        session.isSocketOpened = true;
        {
            Shown shown = show();
            QVERIFY(!session.isMailModuleExisted);
            QVERIFY(!SocketClient::defaultManager().connection());
        }
        // A missing key counts as chat mode: the feed opens the socket, once its first rows are
        // on screen (the launch does not wait for it).
        session.isSocketOpened = false;
        {
            Shown shown = show(false);
            QVERIFY(!session.isMailModuleExisted);
            QVERIFY(!SocketClient::defaultManager().connection());
            QTRY_VERIFY_WITH_TIMEOUT(SocketClient::defaultManager().isConnected(), testsupport::EventTimeoutMs);
            QVERIFY(!session.isSocketOpened);
        }
        SocketClient::defaultManager().setIsAppExit(true);
        SocketClient::defaultManager().disconnectSocket();
        Settings::standard().setString(QStringLiteral("chatServerKey"), QString());
    }

    // A status the member shared stands on top of the feed with the box of what it shares: whose
    // status it was, and the status itself, drawn in the box.
    void aSharedStatusShowsTheStatus()
    {
        Shown shown = show();
        CenterViewController *screen = shown.screen;
        screen->feedTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(screen->newFeeds().size(), 20);
        std::shared_ptr<Feed> status;
        for (const std::shared_ptr<Feed> &item : screen->newFeeds()) {
            if (item->fType.value_or(QString()) == QLatin1StringView("user_status") && !item->shareInfoForFeed &&
                !item->fStatus.value_or(QString()).isEmpty() && item->fItemID.value_or(0) > 0) {
                status = item;
                break;
            }
        }
        QVERIFY(status);
        const QString owner = Html::plainText(status->fUserName.value_or(QString()));
        const QString text = Html::plainText(status->fStatus.value_or(QString()));
        QVERIFY(!owner.isEmpty());

        bool shared = false;
        Api::call<bool>(
            ShareManager::ownWallShareOperation(1, QStringLiteral("Worth a read"), status->fItemID.value_or(0),
                                                QStringLiteral("user_status")),
            this, [&shared](bool) { shared = true; }, [](const Api::Error &) {});
        QTRY_VERIFY(shared);

        screen->feedTableView()->triggerPullToRefresh();
        QTRY_VERIFY(!screen->newFeeds().isEmpty() && screen->newFeeds().constFirst()->shareInfoForFeed &&
                    !screen->feedTableView()->isRefreshing());
        screen->feedTableView()->scrollToRow({0, 0}, TableView::ScrollPosition::Top, false);
        auto *cell = qobject_cast<CustomFeedCell *>(screen->feedTableView()->cellForRow({0, 0}));
        QVERIFY(cell);
        QWidget *box = cell->shareInfoView();
        QVERIFY(box->isVisible());
        QCOMPARE(cell->shareTitleLabel()->text(), owner + QStringLiteral(" shared a status"));
        QCOMPARE(cell->shareContentLabel()->text(), text);
        for (TextLabel *label : {cell->shareTitleLabel(), cell->shareContentLabel()}) {
            QVERIFY(label->isVisible());
            QVERIFY(!label->shownText().isEmpty());
            QVERIFY(box->rect().contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size())));
        }
        // The row's title says whose status was shared.
        QVERIFY2(cell->feedActionLabel()->text().contains(owner), qPrintable(cell->feedActionLabel()->text()));
    }

    // A headline of any length sits whole above the status and the content: the date line never
    // runs into the status, a picture or the bar, and the table reserves what the row draws.
    void longHeadlinesPushTheRowDown_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        const QString shortTitle = QStringLiteral("Aiko Tanabe");
        const QString twoLines = QStringLiteral("Aiko Tanabe shared Priya Raman's photo.");
        const QString threeLines = QStringLiteral("Aiko Tanabe shared Priya Raman's photo on Priya Raman's wall");
        const QString fourLines =
            QStringLiteral("Aiko Tanabe shared Priya Raman-Whitfield's photo of the harbour on Priya "
                           "Raman-Whitfield's wall");
        const QString unbroken = QStringLiteral("Wolfeschlegelsteinhausenbergerdorffvoralternwaren shared a photo");
        const QString status = QStringLiteral("Back from the pier, the light was lovely tonight.");
        for (const QString &type : {QStringLiteral("user_status"), QStringLiteral("photo")}) {
            for (const QString &text : {status, QString()}) {
                // A picture item always shows its picture; the status is what varies.
                const QString what = type + (text.isEmpty() ? QStringLiteral(", no status") : QString());
                QTest::addRow("short, %s", qPrintable(what)) << shortTitle << 1 << type << text;
                QTest::addRow("two lines, %s", qPrintable(what)) << twoLines << 2 << type << text;
                QTest::addRow("three lines, %s", qPrintable(what)) << threeLines << 3 << type << text;
                QTest::addRow("four lines, %s", qPrintable(what)) << fourLines << 4 << type << text;
                QTest::addRow("unbroken name, %s", qPrintable(what)) << unbroken << 0 << type << text;
            }
        }
    }

    void longHeadlinesPushTheRowDown()
    {
        QFETCH(QString, title);
        QFETCH(int, lines);
        QFETCH(QString, type);
        QFETCH(QString, status);
        const fixture::DemoMember &author = fixture::demoAccount();
        QJsonObject item{
            {QStringLiteral("feed_id"), 9001},
            {QStringLiteral("item_id"), 9001},
            {QStringLiteral("user_id"), author.id},
            {QStringLiteral("user_name"), author.fullName},
            {QStringLiteral("user_image"), m_site->pictureUrl(QStringLiteral("member-%1").arg(author.id))},
            {QStringLiteral("title_phrase"), title},
            {QStringLiteral("time_phrase"), QStringLiteral("2 minutes ago")},
            {QStringLiteral("feed_status"), status},
            {QStringLiteral("enable_like"), true},
            {QStringLiteral("can_post_comment"), true},
            {QStringLiteral("can_share_item_on_feed"), true},
            {QStringLiteral("quorvia"), QJsonObject{{QStringLiteral("type_id"), type}}},
        };
        if (type == QLatin1StringView("photo"))
            item.insert(QStringLiteral("feed_image"), QJsonArray{m_site->pictureUrl(QStringLiteral("photo-1"))});
        m_site->scriptNext(GetFeed, fixture::Response::output(QJsonArray{item}));
        Shown shown = show();
        TableView *table = shown.screen->feedTableView();
        QTRY_VERIFY(table->cellForRow({0, 0}));
        auto *cell = qobject_cast<CustomFeedCell *>(table->cellForRow({0, 0}));
        QVERIFY(cell);
        QWidget *card = cell->feedActionLabel()->parentWidget();
        TextLabel *headline = cell->feedActionLabel();
        TextLabel *date = cell->feedDate();
        TextLabel *statusLabel = cell->feedStatusLabel();
        QWidget *picture = cell->photoImageView();
        QWidget *bar = cell->likeAndCommentView();
        QCOMPARE(headline->text(), title);
        QCOMPARE(statusLabel->isVisible(), !status.isEmpty());
        QCOMPARE(picture->isVisible(), type == QLatin1StringView("photo"));
        if (lines > 0) {
            // The row is what its name says.
            const qreal lineSpacing = QFontMetricsF(headline->font()).lineSpacing();
            QCOMPARE(qRound(headline->textSize().height() / lineSpacing), lines);
        }

        // The table reserves what the cell draws, and the bar closes the row.
        QCOMPARE(cell->height(), qCeil(table->rectForRow({0, 0}).height()));
        QCOMPARE(bar->geometry().bottom() + 1, card->height());

        // Every text whole inside the row: nothing cut at the label's edge or the row's.
        QList<TextLabel *> texts{headline, date};
        if (!status.isEmpty())
            texts << statusLabel;
        for (TextLabel *label : std::as_const(texts)) {
            QVERIFY2(card->rect().contains(label->geometry()), qPrintable(label->text()));
            QVERIFY2(label->textSize().width() <= label->width() + 0.5, qPrintable(label->text()));
            QVERIFY2(label->textSize().height() <= label->height() + 0.5, qPrintable(label->text()));
            QCOMPARE(label->shownText(), label->text());
        }

        // The headline and the date end above whatever comes under them, which ends above the bar.
        QList<QWidget *> under;
        if (!status.isEmpty())
            under << statusLabel;
        if (picture->isVisible())
            under << picture;
        under << bar;
        for (QWidget *below : std::as_const(under)) {
            for (QWidget *above : {static_cast<QWidget *>(headline), static_cast<QWidget *>(date)}) {
                QVERIFY2(!above->geometry().intersects(below->geometry()),
                         qPrintable(QStringLiteral("%1 over %2")
                                        .arg(above->metaObject()->className(), below->metaObject()->className())));
                QVERIFY(above->geometry().bottom() < below->y());
            }
        }
        for (qsizetype i = 1; i < under.size(); ++i)
            QVERIFY(under.at(i - 1)->geometry().bottom() < under.at(i)->y());

        // As the member sees it: with the status, the picture and the bar taken away, nothing of
        // the headline, the date or the icon is drawn where they were.
        for (QWidget *below : std::as_const(under))
            below->hide();
        const QImage seen = card->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (QWidget *below : std::as_const(under))
            below->show();
        const qreal ratio = seen.devicePixelRatio();
        for (QWidget *below : std::as_const(under)) {
            const QRect box =
                QRect((below->geometry().topLeft() * ratio), below->geometry().size() * ratio) & seen.rect();
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x) {
                    QVERIFY2(seen.pixel(x, y) == qRgb(255, 255, 255),
                             qPrintable(QStringLiteral("ink at %1,%2 in the box of %3")
                                            .arg(x)
                                            .arg(y)
                                            .arg(below->metaObject()->className())));
                }
            }
        }

        // A headline that fits the header leaves the row as it always was (three lines fit above a
        // picture with no status, four above the bar of a row with neither).
        const bool fits = lines == 1 || lines == 2 ||
            (status.isEmpty() && (lines == 3 || (lines == 4 && type == QLatin1StringView("user_status"))));
        if (fits) {
            QCOMPARE(cell->height(),
                     qCeil(FeedLayout::rowHeight(*shown.screen->newFeeds().constFirst(),
                                                 FeedLayout::statusHeight(status), 0)));
            if (!status.isEmpty())
                QCOMPARE(statusLabel->y(), FeedLayout::StatusY);
            if (picture->isVisible())
                QCOMPARE(picture->y(),
                         status.isEmpty()
                             ? FeedLayout::ContentTopWithoutStatus
                             : qRound(FeedLayout::contentTop(true, qCeil(FeedLayout::statusHeight(status)), 0)));
        }
    }

private:
    // The feed in a navigation stack, on screen, with its first page (unless told not to wait).
    Shown show(bool waitForRows = true, bool barHidden = false)
    {
        Shown shown;
        shown.screen = new CenterViewController;
        connect(shown.screen, &CenterViewController::routeOpened, this,
                [this](const Route &route) { m_routes.append(route); });
        shown.navigation = std::make_unique<NavigationController>(shown.screen);
        shown.navigation->setNavigationBarHidden(barHidden);
        shown.navigation->resize(ViewController::DefaultSize);
        shown.navigation->show();
        if (waitForRows &&
            !QTest::qWaitFor([&] { return !shown.screen->newFeeds().isEmpty(); }, testsupport::EventTimeoutMs))
            qWarning("the first page did not arrive");
        return shown;
    }

    static void wheel(TableView *table, int delta)
    {
        const QPointF at(table->viewport()->width() / 2.0, table->viewport()->height() / 2.0);
        QWheelEvent event(at, table->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(table->viewport(), &event);
    }

    QString lastPageAsked() const
    {
        const QList<fixture::Request> asked = m_site->requestsFor(GetFeed);
        return asked.isEmpty() ? QString() : asked.last().param(QStringLiteral("page"));
    }

    static qsizetype indexOfType(CenterViewController *screen, const QString &type)
    {
        for (qsizetype i = 0; i < screen->newFeeds().size(); ++i) {
            const auto &feed = screen->newFeeds().at(i);
            if (feed->fType == type && !feed->shareInfoForFeed)
                return i;
        }
        return -1;
    }

    static qsizetype indexOfDeletable(CenterViewController *screen, bool deletable, qsizetype from)
    {
        for (qsizetype i = from; i < screen->newFeeds().size(); ++i) {
            if (screen->newFeeds().at(i)->fCanDelete.value_or(false) == deletable)
                return i;
        }
        return -1;
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
    QList<Route> m_routes;
};

QUORVIA_TEST_MAIN(TestHomeFeed)
#include "tst_homefeed.moc"
