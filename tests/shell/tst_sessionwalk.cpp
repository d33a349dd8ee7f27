// Two members on one desktop, walked as they use the window: the first opens the bell on a long
// list of notifications and signs out from the menu while the list is parsed; the second signs in
// and puts up a listing with large photos, and signs out while the photos are encoded. The store
// file the next member starts with holds no notification of the first, and the site never gets the
// listing.
#include "../feed/screentesting.h"
#include "apptesting.h"
#include "membersessions.h"
#include "support/testimages.h"
#include "support/testsupport.h"

#include "application.h"
#include "core/sessionstate.h"
#include "feed/centerviewcontroller.h"
#include "fixture-site/fixturesite.h"
#include "marketplace/createlisttingviewcontroller.h"
#include "platform/membersession.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "shell/appdelegate.h"
#include "shell/chooseoptionvc.h"
#include "shell/custompopupviewcontroller.h"
#include "shell/customtextfield.h"
#include "shell/loginviewcontroller.h"
#include "shell/notificationviewcontroller.h"

#include <QChildEvent>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTimer>

using namespace apptesting;
using namespace membersessions;

namespace {

constexpr int Notifications = 100000;
const QString NotificationsMethod = QStringLiteral("accountapi.getNotifications");
const QString ListingMethod = QStringLiteral("accountapi.addListing");

// Runs `then` on the turn after a second worker's watcher was put under `context`: the first reads
// the long answer as JSON, the second parses it.
class OnParse : public QObject
{
public:
    OnParse(QObject *context, std::function<void()> then)
        : m_then(std::move(then))
    {
        context->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded && ++m_children == 2) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, m_then);
        }
        return false;
    }

private:
    std::function<void()> m_then;
    int m_children = 0;
};

fixture::Response longNotificationList()
{
    QJsonArray rows;
    for (int i = 1; i <= Notifications; ++i) {
        rows.append(QJsonObject{{QStringLiteral("notification_id"), i},
                                {QStringLiteral("message"), QStringLiteral("Ann liked your photo number %1").arg(i)},
                                {QStringLiteral("time_phrase"), QStringLiteral("2 hours ago")}});
    }
    return fixture::Response::output(rows);
}

} // namespace

class TestSessionWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Animations::setDurationScale(0);
        Application::registerScreens();
        clearSettings();
        m_site = testsupport::startSite();
        m_site->setProperty("chatServer", QString());
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void membersSignOutWhileTheirWorkRunsAside()
    {
        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        AppDelegate delegate;
        QVERIFY(delegate.didFinishLaunching());
        NavigationController *root = delegate.rootNavigationController();
        QTRY_VERIFY(qobject_cast<LoginViewController *>(root->topViewController()));

        // The first member signs in and opens the bell on a long list.
        signIn(root, fixture::demoAccount().email, fixture::demoPassword());
        CenterViewController *feed = homeFeed(root);
        QVERIFY(feed);
        QTRY_VERIFY(!feed->newFeeds().empty());
        shoot(root, "1-first-member-feed");
        m_site->scriptNext(NotificationsMethod, longNotificationList());
        bool signedOutDuringParse = false;
        OnParse onParse(MemberSession::context(), [&] {
            signedOutDuringParse = true;
            shoot(root, "2-bell-open-list-parsing");
            signOutFromTheMenu(root);
        });
        QTest::mouseClick(feed->notificationButton(), Qt::LeftButton);
        QVERIFY(feed->popupForNotification());
        QTRY_VERIFY(signedOutDuringParse);
        QTRY_VERIFY(qobject_cast<LoginViewController *>(root->topViewController()));
        shoot(root, "3-signed-out");

        // The next member signs in: their store holds nothing of the first.
        m_site->scriptNext(CheckKey,
                           fixture::Response::json(QJsonObject{{QStringLiteral("token"), SecondToken},
                                                               {QStringLiteral("user_id"), QStringLiteral("2")}}));
        signIn(root, QStringLiteral("second@example.com"), QStringLiteral("second-password"));
        QTRY_VERIFY(testsupport::clientIdle() && m_site->isQuiet());
        QTest::qWait(300); // wait-ok: the client came to rest; a late parse of the first member's must not follow
        shoot(root, "4-second-member-feed");
        QCOMPARE(storedRows(QStringLiteral("Notification")), 0);

        // The second member puts up a listing with four large photos and signs out while they are
        // encoded.
        auto *form = new CreateListtingViewController;
        centerOf(root)->pushViewController(form, false);
        centerOf(root)->finishTransition();
        picker.pictures.clear();
        for (int i = 0; i < 4; ++i)
            picker.pictures << testsupport::noise(2400 + i);
        form->photoButtonPessed();
        alerts.tap(0);
        QCOMPARE(form->arrayImages().size(), 4);
        fill(root, form);
        shoot(root, "5-listing-filled");
        QTest::mouseClick(form->doneButton(), Qt::LeftButton);
        shoot(root, "6-listing-preparing-photos");
        signOutFromTheMenu(root);
        // A form being sent may still ask about its draft: the member lets it go.
        if (alerts.count() > 1 && !alerts.shown().last().answered)
            alerts.tapButton(QStringLiteral("Discard"));
        QTRY_VERIFY(qobject_cast<LoginViewController *>(root->topViewController()));
        signIn(root, fixture::demoAccount().email, fixture::demoPassword());
        QTRY_VERIFY(testsupport::clientIdle() && m_site->isQuiet());
        QTest::qWait(300); // wait-ok: the client came to rest; the photos' request must not follow
        shoot(root, "7-first-member-again");
        QCOMPARE(m_site->requestsFor(ListingMethod).size(), 0);
        QVERIFY(MemberSession::dropped(MemberSession::Work::EncodedPictures) > 0);
        delegate.applicationWillTerminate();
    }

private:
    void signIn(NavigationController *root, const QString &email, const QString &password)
    {
        auto *login = qobject_cast<LoginViewController *>(root->topViewController());
        QVERIFY(login);
        QSignalSpy opened(login, &LoginViewController::shellOpened);
        login->usernameField()->setText(email);
        login->passwordField()->setText(password);
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
        QVERIFY(opened.wait(testsupport::EventTimeoutMs));
    }

    static NavigationController *centerOf(NavigationController *root)
    {
        SidePanelController *container = shellOf(root);
        return container ? qobject_cast<NavigationController *>(container->centerPanel()) : nullptr;
    }

    static CenterViewController *homeFeed(NavigationController *root)
    {
        NavigationController *center = centerOf(root);
        return center ? qobject_cast<CenterViewController *>(center->viewControllers().value(0)) : nullptr;
    }

    // The menu's last row, as the member taps it.
    static void signOutFromTheMenu(NavigationController *root)
    {
        SidePanelController *container = shellOf(root);
        QVERIFY(container);
        container->showLeftPanel(false);
        NewLeftViewController *menu = menuOf(container);
        TableView *table = menu->sideBarTableView();
        const int lastSection = menu->numberOfSections(table) - 1;
        menu->didSelectRow(table, IndexPath{lastSection, menu->numberOfRows(table, lastSection) - 1});
    }

    static void choose(NavigationController *root, CreateListtingViewController *form, int kind, int row)
    {
        ChooseOptionVC *chooser = form->pushToOptionViewWithType(kind);
        QVERIFY(chooser);
        centerOf(root)->finishTransition();
        QTRY_VERIFY(chooser->rows().size() > row);
        chooser->didSelectRow(chooser->optionTableView(), IndexPath{0, row});
        centerOf(root)->finishTransition();
    }

    static void fill(NavigationController *root, CreateListtingViewController *form)
    {
        form->tfNameListting()->setText(QStringLiteral("Rowing boat"));
        choose(root, form, ChooseOptionVC::MarketplaceCategory, 2);
        choose(root, form, ChooseOptionVC::Currency, 1);
        form->tfPrice()->setText(QStringLiteral("120"));
        choose(root, form, ChooseOptionVC::Country, 40);
    }

    // A picture of the window, for a walk under a virtual display (QUORVIA_WALK_SHOTS names the
    // folder); nothing otherwise.
    static void shoot(NavigationController *root, const char *name)
    {
        const QString folder = qEnvironmentVariable("QUORVIA_WALK_SHOTS");
        if (!folder.isEmpty())
            root->window()->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestSessionWalk)
#include "tst_sessionwalk.moc"
