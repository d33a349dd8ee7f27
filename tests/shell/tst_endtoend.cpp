// The demo walk, offscreen, against the fixture site and the chat server: a fresh start, the
// splash, signing in with the demo account (chat mode), the home feed with its pictures, the menu,
// the notifications, a push sent with the fixture site's tool, and signing out.
#include "apptesting.h"
#include "support/chatserver.h"
#include "support/testsupport.h"

#include "application.h"
#include "core/badgecounters.h"
#include "core/sessionstate.h"
#include "feed/centerviewcontroller.h"
#include "fixture-site/fixturesite.h"
#include "messages/socketclient.h"
#include "platform/pushservice.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/imageloader.h"
#include "shell/appdelegate.h"
#include "shell/custompopupviewcontroller.h"
#include "shell/loginviewcontroller.h"
#include "shell/notificationviewcontroller.h"
#include "shell/splashviewcontroller.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace apptesting;
namespace session = fixture::session;

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Animations::setDurationScale(0);
        Application::registerScreens();
        clearSettings();
    }

    void demoWalk()
    {
        // The chat server the site names in its sign-in answer, with the site's key and secret.
        testsupport::ChatServer chat;
        testsupport::ChatServer::Options options;
        options.key = session::ChatServerKey;
        options.secret = session::ChatServerSecret;
        QVERIFY(chat.start(options));
        auto site = testsupport::startSite();
        site->setProperty("chatServer", QStringLiteral("127.0.0.1:%1").arg(chat.port()));
        Settings::standard().setInteger(SocketClient::PortSettingKey, chat.port());

        // The client, with pushes arriving over a socket of its own.
        QTemporaryDir runtime;
        const QString pushSocket = runtime.filePath(QStringLiteral("push"));
        PushService push;
        QVERIFY(push.startListening(pushSocket));
        PushService::AppState appState = PushService::AppState::Active;
        push.setAppStateProvider([&appState] { return appState; });
        AppDelegate delegate(&push);
        QVERIFY(delegate.didFinishLaunching());
        NavigationController *root = delegate.rootNavigationController();

        // Splash, then the sign-in screen.
        QVERIFY(qobject_cast<SplashViewController *>(root->topViewController()));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginViewController *>(root->topViewController()),
                                 testsupport::EventTimeoutMs);
        auto *login = qobject_cast<LoginViewController *>(root->topViewController());
        QVERIFY(login->faceLoginButton()->isVisibleTo(login)); // the demo site offers Facebook

        // Sign in with the demo account: chat key, socket, shell.
        QSignalSpy opened(login, &LoginViewController::shellOpened);
        login->usernameField()->setText(fixture::demoAccount().email);
        login->passwordField()->setText(fixture::demoPassword());
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
        QVERIFY(opened.wait(testsupport::EventTimeoutMs));
        SidePanelController *container = shellOf(root);
        QVERIFY(container);
        QCOMPARE(root->topViewController(), container);
        QTRY_VERIFY_WITH_TIMEOUT(SocketClient::defaultManager().isConnected(), testsupport::EventTimeoutMs);
        QVERIFY(!SessionState::shared().isMailModuleExisted);

        // The home feed with its rows and their pictures.
        auto *centerNavigation = qobject_cast<NavigationController *>(container->centerPanel());
        QVERIFY(centerNavigation);
        auto *feed = qobject_cast<CenterViewController *>(centerNavigation->topViewController());
        QVERIFY(feed);
        QTRY_VERIFY_WITH_TIMEOUT(!feed->newFeeds().empty(), testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!feed->feedTableView()->visibleCells().isEmpty(), testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(picturesLoaded(*site) > 0, testsupport::EventTimeoutMs);
        // The list ends where the window does, so its last row can be scrolled into view.
        QWidget *window = root->window();
        const QWidget *viewport = feed->feedTableView()->viewport();
        const QRect list(viewport->mapTo(window, QPoint()), viewport->size());
        QVERIFY2(window->rect().contains(list) && list.bottom() == window->rect().bottom(),
                 qPrintable(QStringLiteral("list %1,%2 %3x%4 in a %5x%6 window")
                                .arg(list.x())
                                .arg(list.y())
                                .arg(list.width())
                                .arg(list.height())
                                .arg(window->width())
                                .arg(window->height())));

        // The menu: the member's modules and pages.
        container->showLeftPanel(false);
        NewLeftViewController *menu = menuOf(container);
        QTRY_VERIFY_WITH_TIMEOUT(menu->isUserInfoUpdated(), testsupport::EventTimeoutMs);
        QVERIFY(!menu->currentModules().empty());
        QCOMPARE(menu->pageRows().size(), size_t(2));
        container->showCenterPanel(false);

        // The notifications.
        QTest::mouseClick(feed->notificationButton(), Qt::LeftButton);
        QVERIFY(feed->popupForNotification());
        auto *notifications = feed->popupForNotification()->findChild<NotificationViewController *>();
        QVERIFY(notifications);
        QTRY_VERIFY_WITH_TIMEOUT(!notifications->currentNotifications().empty(), testsupport::EventTimeoutMs);
        QTest::mouseClick(feed->notificationButton(), Qt::LeftButton); // closes it again

        // A push sent with the site's tool while the client is in front raises the mail badge.
        const int mailsBefore = BadgeCounters::shared().numberMails();
        QSignalSpy received(&push, &PushService::received);
        QVERIFY(sendPush(
            pushSocket,
            R"({"aps":{"alert":"New message","action":{"route":"mail/thread","request":{"user_id":2,"thread_id":1}}}})"));
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, testsupport::EventTimeoutMs);
        QCOMPARE(BadgeCounters::shared().numberMails(), mailsBefore + 1);
        QCOMPARE(shellOf(root), container);

        // Tapped, a friend-request push opens a fresh shell.
        appState = PushService::AppState::Inactive;
        QVERIFY(sendPush(pushSocket,
                         R"({"aps":{"notify":"friend","action":{"route":"user/profile","request":{"user_id":3}}}})"));
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, testsupport::EventTimeoutMs);
        QCOMPARE(root->viewControllers().size(), 1);
        container = shellOf(root);
        QVERIFY(container);
        QCOMPARE(delegate.navigationController(), container->centerPanel());

        // Sign out: back to a sign-in screen, the socket closed for good, the secrets gone.
        container->showLeftPanel(false);
        menu = menuOf(container);
        QTRY_VERIFY_WITH_TIMEOUT(menu->isUserInfoUpdated(), testsupport::EventTimeoutMs);
        menu->didSelectRow(menu->sideBarTableView(), IndexPath{4, 3});
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginViewController *>(root->topViewController()),
                                 testsupport::EventTimeoutMs);
        QCOMPARE(root->viewControllers().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!SocketClient::defaultManager().isConnected(), testsupport::EventTimeoutMs);
        QVERIFY(SocketClient::defaultManager().isAppExit());
        QVERIFY(!Settings::standard().boolForKey(QStringLiteral("isUserLoginCompleted")));
        QVERIFY(!SecretStore::shared().value(SecretStore::Token));
        QCOMPARE(site->requestsFor(QStringLiteral("accountapi.logOut")).size(), 1);
        delegate.applicationWillTerminate();
    }

private:
    // Pictures of the site the client has loaded: kept in memory, or (feed pictures, which are
    // kept only at the size shown) decoded and written to the disk cache.
    static int picturesLoaded(const fixture::FixtureSite &site)
    {
        int loaded = 0;
        for (const fixture::Request &request : site.requests()) {
            const QUrl url(site.url() + request.path.mid(1));
            if (request.path.startsWith(QLatin1String("/pictures/")) &&
                (ImageLoader::shared().isInMemory(url) || QFile::exists(ImageLoader::shared().diskCachePath(url))))
                ++loaded;
        }
        return loaded;
    }

    // The fixture site's push command, as a member of the demo would run it.
    static bool sendPush(const QString &socket, const char *payload)
    {
        QProcess tool;
        tool.start(QStringLiteral(FIXTURE_SITE_PROGRAM),
                   {QStringLiteral("push"), QStringLiteral("--socket"), socket, QString::fromUtf8(payload)});
        // The tool talks to this process's socket: keep serving events while it runs.
        QSignalSpy finished(&tool, &QProcess::finished);
        if (!finished.wait(testsupport::EventTimeoutMs))
            return false;
        return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }
};

QUORVIA_TEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
