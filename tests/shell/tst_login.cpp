// The sign-in screen against the fixture site and the chat server: mail mode, chat mode with the
// device registration and the socket, failures on the way, the layout without Facebook, and a
// Facebook sign-in through the site's stand-in of the login dialog.
#include "apptesting.h"
#include "support/chatserver.h"
#include "support/facebookstandin.h"
#include "support/testsupport.h"

#include "application.h"
#include "core/auth.h"
#include "core/chatsocket.h"
#include "core/facebooksessioncontroller.h"
#include "core/phrases.h"
#include "core/sessionstate.h"
#include "fixture-site/fixturesite.h"
#include "messages/chatofflinenotice.h"
#include "messages/socketclient.h"
#include "platform/facebooksession.h"
#include "platform/notificationcenter.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/facebookdialog.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyboard.h"
#include "shell/loginviewcontroller.h"
#include "shell/qvactivityindicatorviewcontroller.h"
#include "shell/sidepanelshell.h"
#include "shell/webviewwithbackcontroller.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>

using namespace apptesting;
namespace session = fixture::session;

namespace {

// Drives the sign-in screen through whole sign-ins against one fixture site, shared by all tests,
// that records every request and can script its next answer, plus, where a test needs one, a chat
// server on a local port. Each test builds a SignInWindow, acts on its LoginViewController, and
// then checks the site's recorded requests, the SessionState flags, Settings, SecretStore, the
// Facebook session and the navigation stack. init resets settings and session state and waits for
// the site to go quiet, and cleanup closes the chat socket. These singletons outlive a test, so a
// test sets up the state it relies on itself.
const QString RegisterApns = QStringLiteral("accountapi.registerAPNS");
// The path the site records for an e-mail and password sign-in; tests count these requests to
// prove how many sign-ins were actually sent.
const QString CheckKey = QStringLiteral("/accountapi/checkkey/");

// The sign-in screen at the bottom of the window's stack, as the splash leaves it.
struct SignInWindow
{
    LoginViewController *login = new LoginViewController;
    std::unique_ptr<NavigationController> root{new NavigationController(login)};

    // Hides the bar, sizes the window to ViewController::DefaultSize and shows it, so geometry,
    // focus and childAt checks work on a real top-level window.
    SignInWindow()
    {
        root->setNavigationBarHidden(true);
        root->resize(ViewController::DefaultSize);
        root->show();
    }

    // Fills both fields and calls checkLogin directly, bypassing the LOGIN button and the Return
    // key, which other tests press on purpose.
    void signIn(const QString &email, const QString &password)
    {
        login->usernameField()->setText(email);
        login->passwordField()->setText(password);
        login->checkLogin();
    }

    // Null unless the top controller is a SidePanelController, so QVERIFY(window.shell()) checks
    // that a successful sign-in pushed the shell.
    SidePanelController *shell() const { return qobject_cast<SidePanelController *>(root->topViewController()); }
};

}

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    // Runs once. The zero duration scale makes pushes and keyboard moves finish within a settle().
    // Screens are registered before any controller is built, and the one site started here serves
    // every test.
    void initTestCase()
    {
        Animations::setDurationScale(0);
        Application::registerScreens();
        m_site = testsupport::startSite();
    }

    // Runs before each test. quietSite must report the site quiet before the chat server is reset,
    // so a late request from the previous test is not counted in this one. Assigning a default
    // SessionState clears the mail, socket and Facebook flags left by the last sign-in.
    void init()
    {
        clearSettings();
        QVERIFY(testsupport::quietSite(*m_site));
        m_site->setProperty("chatServer", QVariant());
        SessionState::shared() = SessionState();
    }

    // Closes the shared chat socket after every test, including tests that never opened one.
    void cleanup() { ChatSocket::closeForGood(); }

    // An empty chatServer makes the site name no chat server. The sign-in then opens the shell in
    // mail mode without registering the device or the chat key.
    void mailModeOpensTheShellAtOnce()
    {
        m_site->setProperty("chatServer", QString()); // the site names no chat server
        SignInWindow window;
        QSignalSpy opened(window.login, &LoginViewController::shellOpened);
        window.signIn(fixture::demoAccount().email, fixture::demoPassword());
        // The indicator shows at once, before the site has answered.
        QVERIFY(!window.login->activityIndicator()->isHidden());
        QVERIFY(opened.wait(testsupport::EventTimeoutMs));
        QVERIFY(window.shell());
        // Two controllers: the sign-in screen and the shell pushed on top of it.
        QCOMPARE(window.root->viewControllers().size(), 2); // the sign-in screen stays under the shell
        QVERIFY(SessionState::shared().isMailModuleExisted);
        QVERIFY(!SessionState::shared().isSocketOpened);
        QVERIFY(m_site->requestsFor(RegisterApns).isEmpty()); // no device token
        // The chat key request would go to "/" + ChatServerKey + "/register/"; with no chat
        // server, none is sent.
        QVERIFY(
            m_site->requestsFor(QStringLiteral("/") + session::ChatServerKey + QStringLiteral("/register/")).isEmpty());
        QVERIFY(Settings::standard().boolForKey(QStringLiteral("isUserLoginCompleted")));
        QCOMPARE(SecretStore::shared().value(SecretStore::Token), session::LoginToken);
        // Only after the push has settled is the indicator hidden and the password cleared, so
        // those two checks come after this line.
        settle();
        QVERIFY(window.login->activityIndicator()->isHidden());
        QVERIFY(window.login->passwordField()->text().isEmpty()); // emptied once covered
    }

    // Three rows: a device token whose registration succeeds, the same token with the site
    // answering 500, and no token at all.
    void chatMode_data()
    {
        QTest::addColumn<QString>("deviceToken");
        QTest::addColumn<bool>("registrationFails");
        QTest::addRow("with a device token") << "0a1b2c3d4e5f" << false;
        QTest::addRow("device registration fails") << "0a1b2c3d4e5f" << true;
        QTest::addRow("no device token") << "" << false;
    }

    // The chat server gets the site's key and secret so it accepts the site. The site is told its
    // address and the client its port, so both the key request and the socket reach this server.
    void chatMode()
    {
        QFETCH(QString, deviceToken);
        QFETCH(bool, registrationFails);
        testsupport::ChatServer chat;
        testsupport::ChatServer::Options options;
        options.key = session::ChatServerKey;
        options.secret = session::ChatServerSecret;
        QVERIFY(chat.start(options));
        m_site->setProperty("chatServer", QStringLiteral("127.0.0.1:%1").arg(chat.port()));
        Settings::standard().setInteger(SocketClient::PortSettingKey, chat.port());
        Settings::standard().setString(QStringLiteral("deviceToken"), deviceToken);
        // Only the next registerAPNS request is answered with 500; later requests get the normal
        // answer.
        if (registrationFails)
            m_site->scriptNext(RegisterApns, fixture::Response::json(QJsonObject{}, 500));

        SignInWindow window;
        QSignalSpy opened(window.login, &LoginViewController::shellOpened);
        window.signIn(fixture::demoAccount().email, fixture::demoPassword());
        QVERIFY(opened.wait(testsupport::EventTimeoutMs));
        // Exactly one registration for a non-empty token and none for an empty one. The failing
        // row still counts one, because the request was sent, and the shell opens regardless of
        // the 500.
        QCOMPARE(m_site->requestsFor(RegisterApns).size(), deviceToken.isEmpty() ? 0 : 1);
        if (!deviceToken.isEmpty()) {
            const fixture::Request registration = m_site->requestsFor(RegisterApns).constFirst();
            // The token is sent as the multipart part "token_apns", holding the token's UTF-8
            // bytes unchanged.
            QVERIFY(registration.part(QStringLiteral("token_apns")));
            QCOMPARE(registration.part(QStringLiteral("token_apns"))->data, deviceToken.toUtf8());
        }
        // The chat key came from the chat server, and the socket is open with it.
        QCOMPARE(chat.records(QStringLiteral("rest")).size(), 1);
        QVERIFY(!SessionState::shared().isMailModuleExisted);
        QVERIFY(SessionState::shared().isSocketOpened);
        QCOMPARE(SecretStore::shared().value(SecretStore::MessageKey), chat.keyFor(fixture::demoAccount().id));
        // The socket connects asynchronously, so this check polls until it connects or
        // EventTimeoutMs runs out.
        QTRY_VERIFY_WITH_TIMEOUT(SocketClient::defaultManager().isConnected(), testsupport::EventTimeoutMs);
        QVERIFY(window.shell());
        // The Facebook button is enabled again once the e-mail sign-in has finished.
        QVERIFY(window.login->isFacebookButtonEnabled());
    }

    // Pushes are registered under the member signed in now, never under the e-mail an earlier
    // sign-in left behind (which the sign-in screen still offers).
    void pushRegistrationNamesTheMemberSignedInNow_data()
    {
        // One row signs in by e-mail after another member, the other by Facebook after an e-mail
        // sign-in.
        QTest::addColumn<bool>("facebook");
        QTest::addRow("e-mail sign-in after another member's") << false;
        QTest::addRow("Facebook sign-in after an e-mail sign-in") << true;
    }

    // Both rows start with a stored accountName from an earlier sign-in and a device token. The
    // Facebook row goes through useFacebookStandIn, which also removes the chat server.
    void pushRegistrationNamesTheMemberSignedInNow()
    {
        QFETCH(bool, facebook);
        if (facebook)
            useFacebookStandIn();
        else
            m_site->setProperty("chatServer", QString());
        // The earlier account's address, stored as accountName; the registration must not carry
        // it.
        const QString earlier = QStringLiteral("earlier@example.com");
        Settings::standard().setString(QStringLiteral("accountName"), earlier);
        Settings::standard().setString(QStringLiteral("deviceToken"), QStringLiteral("0a1b2c3d4e5f"));

        SignInWindow window;
        QSignalSpy opened(window.login, &LoginViewController::shellOpened);
        if (facebook)
            QTest::mouseClick(window.login->faceLoginButton(), Qt::LeftButton);
        else
            window.signIn(fixture::demoAccount().email, fixture::demoPassword());
        QVERIFY(opened.wait(testsupport::EventTimeoutMs));
        // Exactly one registration. Its email parameter is that of the member signing in now: the
        // demo account, or the member the Facebook sign-in resolves to.
        const QList<fixture::Request> registrations = m_site->requestsFor(RegisterApns);
        QCOMPARE(registrations.size(), 1);
        QCOMPARE(registrations.constFirst().param(QStringLiteral("email")),
                 facebook ? fixture::demoMember(session::FacebookMemberId)->email : fixture::demoAccount().email);
        // An e-mail sign-in overwrites accountName with the typed address. A Facebook sign-in
        // leaves the earlier value in place, so the field still offers it next time.
        QCOMPARE(Settings::standard().stringForKey(QStringLiteral("accountName")),
                 facebook ? earlier : fixture::demoAccount().email);
    }

    // The chat server is down when the member signs in and comes back 20 s later: meanwhile the
    // client stays in chat mode and says chat is offline; the key is registered and the socket
    // opens within the back-off once the server is there.
    void chatComesBackWithTheChatServer()
    {
        // The probe is started only to obtain a port, and it goes out of scope at the end of this
        // block. The site and the socket are then pointed at that port while no chat server serves
        // it.
        quint16 port = 0;
        {
            testsupport::ChatServer probe;
            QVERIFY(probe.start());
            port = probe.port();
        }
        m_site->setProperty("chatServer", QStringLiteral("127.0.0.1:%1").arg(port));
        Settings::standard().setInteger(SocketClient::PortSettingKey, port);

        SignInWindow window;
        QSignalSpy opened(window.login, &LoginViewController::shellOpened);
        window.signIn(fixture::demoAccount().email, fixture::demoPassword());
        // The shell opens although the chat server is down. The client stays in chat mode
        // (isMailModuleExisted false) with the socket closed.
        QVERIFY(opened.wait(testsupport::EventTimeoutMs));
        QVERIFY(!SessionState::shared().isMailModuleExisted);
        QVERIFY(!SessionState::shared().isSocketOpened);
        // The notice is attached to the window's root and reads the offline text at once.
        ChatOfflineNotice notice(window.root.get());
        QVERIFY(!notice.isHidden());
        QCOMPARE(notice.text(), ChatOfflineNotice::OfflineText);

        QTest::qWait(20000); // wait-ok: the chat server stays down for 20 s, as the scene has it
        // After 20 s of retries the client is still in chat mode and the notice still says
        // offline; it has not fallen back to mail.
        QVERIFY(!SessionState::shared().isMailModuleExisted);
        QCOMPARE(notice.text(), ChatOfflineNotice::OfflineText);
        testsupport::ChatServer chat;
        testsupport::ChatServer::Options options;
        options.key = session::ChatServerKey;
        options.secret = session::ChatServerSecret;
        // The new server listens on the same port, with the correct key and secret, so the
        // client's next retry reaches it without being told anything.
        options.port = port;
        QVERIFY(chat.start(options));
        // The chat key request and the socket both have to succeed within EventTimeoutMs of the
        // server starting. This bounds how long the back-off may wait.
        QTRY_VERIFY_WITH_TIMEOUT(SocketClient::defaultManager().isConnected(), testsupport::EventTimeoutMs);
        QVERIFY(SessionState::shared().isSocketOpened);
        QVERIFY(!SessionState::shared().isMailModuleExisted);
        QCOMPARE(SecretStore::shared().value(SecretStore::MessageKey), chat.keyFor(fixture::demoAccount().id));
        // The notice switches to the text announcing that chat is back.
        QCOMPARE(notice.text(), ChatOfflineNotice::BackText);
    }

    // A chat server with a different secret refuses the site's key request. The sign-in still
    // succeeds, but in mail mode and without a message key.
    void chatKeyFailureFallsBackToMail()
    {
        testsupport::ChatServer chat;
        testsupport::ChatServer::Options options;
        options.key = session::ChatServerKey;
        options.secret = QStringLiteral("another-secret"); // the chat server refuses the site's
        QVERIFY(chat.start(options));
        m_site->setProperty("chatServer", QStringLiteral("127.0.0.1:%1").arg(chat.port()));
        Settings::standard().setInteger(SocketClient::PortSettingKey, chat.port());

        SignInWindow window;
        QSignalSpy opened(window.login, &LoginViewController::shellOpened);
        window.signIn(fixture::demoAccount().email, fixture::demoPassword());
        // Recorded when the shell is pushed: the home feed that loads then decides again by the
        // stored chat key.
        bool mailModeAtOpening = false;
        // Connected after signIn but before waiting; this works because checkLogin answers
        // asynchronously, so shellOpening has not fired yet. The mode is recorded at that moment
        // because the home feed decides again once it loads.
        connect(window.login, &LoginViewController::shellOpening, this,
                [&mailModeAtOpening] { mailModeAtOpening = SessionState::shared().isMailModuleExisted; });
        QVERIFY(opened.wait(testsupport::EventTimeoutMs));
        QVERIFY(mailModeAtOpening);
        QVERIFY(!SessionState::shared().isSocketOpened);
        // The refused key leaves nothing under MessageKey.
        QVERIFY(!SecretStore::shared().value(SecretStore::MessageKey));
        QVERIFY(window.shell());

        // The next launch keeps mail mode though a chat key is stored: there is no message key
        // to chat with, so it opens no socket that would mark every send "Not sent".
        SessionState::shared() = SessionState();
        // A shell built from scratch with reset SessionState, as on the next launch. It has only
        // the stored data to decide the mode from, and it must choose mail.
        std::unique_ptr<SidePanelController> next(SidePanelShell::build().container);
        next->resize(ViewController::DefaultSize);
        next->show();
        settle();
        QVERIFY(SessionState::shared().isMailModuleExisted);
        QTest::qWait(300); // nothing more comes
        // No handshake reached the chat server, and the client holds no connection.
        QVERIFY(chat.records(QStringLiteral("handshake")).isEmpty());
        QVERIFY(!SocketClient::defaultManager().isConnected());
    }

    void failedSignIn_data()
    {
        // Rows: a wrong password, both fields empty (sent to the site rather than refused
        // locally), and the site down, which the test produces by answering the next checkkey with
        // 502.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("siteUp");
        QTest::addColumn<QString>("message");
        QTest::addRow("wrong password") << fixture::demoAccount().email << "wrong" << true << "Wrong email or password";
        QTest::addRow("empty fields are sent") << ""
                                               << "" << true << "Wrong email or password";
        QTest::addRow("site down") << fixture::demoAccount().email << fixture::demoPassword() << false
                                   << "Error when connecting to server";
    }

    // Each row must produce exactly one alert, titled "Error when logging in", with the row's
    // message and a single OK button. The request must carry the e-mail and password exactly as
    // typed. The screen must then be back to taking input: indicator hidden, Facebook button
    // enabled, password kept, only the sign-in screen on the stack, and the login flag unset.
    void failedSignIn()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, siteUp);
        QFETCH(QString, message);
        RecordingAlertPresenter alerts;
        if (!siteUp)
            m_site->scriptNext(CheckKey, fixture::Response::json(QJsonObject{}, 502));
        SignInWindow window;
        window.signIn(email, password);
        QTRY_COMPARE_WITH_TIMEOUT(alerts.count(), 1, testsupport::EventTimeoutMs);
        QCOMPARE(alerts.last().title, QStringLiteral("Error when logging in"));
        QCOMPARE(alerts.last().message, message);
        QCOMPARE(alerts.last().buttonTitles(), QStringList{QStringLiteral("OK")});
        // constLast reads the request this row sent, even if the site holds more than one checkkey
        // request.
        const fixture::Request sent = m_site->requestsFor(CheckKey).constLast();
        QCOMPARE(sent.param(QStringLiteral("email")), email);
        QCOMPARE(sent.param(QStringLiteral("password")), password);
        QVERIFY(window.login->activityIndicator()->isHidden());
        QVERIFY(window.login->isFacebookButtonEnabled());
        QCOMPARE(window.login->passwordField()->text(), password); // kept while the screen shows
        QCOMPARE(window.root->viewControllers().size(), 1);
        QVERIFY(!Settings::standard().boolForKey(QStringLiteral("isUserLoginCompleted")));
    }

    void layoutFollowsFacebookSetting_data()
    {
        // Rows: display_fb absent, false or true. Absent and false give the same layout. True
        // moves the e-mail field down by 80 (17 to 97), grows the panel by 70 (210 to 280) and
        // moves the Login button down by 80 (121 to 201).
        QTest::addColumn<QVariant>("displayFb"); // invalid: absent
        QTest::addColumn<bool>("facebookShown");
        QTest::addColumn<int>("emailY");
        QTest::addColumn<int>("panelHeight");
        QTest::addColumn<int>("loginY");
        QTest::addRow("absent") << QVariant() << false << 17 << 210 << 121;
        QTest::addRow("false") << QVariant(false) << false << 17 << 210 << 121;
        QTest::addRow("true") << QVariant(true) << true << 97 << 280 << 201;
    }

    // The controller reads display_fb when it is constructed: it sets the button, the "or" label,
    // the field and panel geometry, and SessionState's isFacebookModuleExisted.
    void layoutFollowsFacebookSetting()
    {
        QFETCH(QVariant, displayFb);
        QFETCH(bool, facebookShown);
        QFETCH(int, emailY);
        QFETCH(int, panelHeight);
        QFETCH(int, loginY);
        // An invalid QVariant leaves the key unset, so the controller falls back to its default.
        if (displayFb.isValid())
            Settings::standard().setBool(QStringLiteral("display_fb"), displayFb.toBool());
        LoginViewController login;
        QCOMPARE(login.faceLoginButton()->isVisibleTo(&login), facebookShown);
        QCOMPARE(login.orLabel()->isVisibleTo(&login), facebookShown);
        QCOMPARE(login.usernameField()->y(), emailY);
        // The panel starts at x 20 with width 280, leaving 20 on each side of a 320-wide screen.
        // Its top at 164 meets the bottom of the mask checked below, which spans 0 to 164.
        QCOMPARE(login.loginPanel()->geometry(), QRect(20, 164, 280, panelHeight));
        QCOMPARE(SessionState::shared().isFacebookModuleExisted, facebookShown);
        QVERIFY(login.maskView()->isVisibleTo(&login));
        QCOMPARE(login.maskView()->geometry(), QRect(0, 0, 320, 164));
        QCOMPARE(login.loginButton()->y(), loginY);
    }

    void emailPrefill_data()
    {
        // The stored accountName is shown as it stands; the last row checks that text which looks
        // like an HTML entity is not decoded.
        QTest::addColumn<QVariant>("accountName");
        QTest::addColumn<QString>("shown");
        QTest::addRow("absent") << QVariant() << "";
        QTest::addRow("empty") << QVariant(QString()) << "";
        // The address is the member's own words, kept as typed: nothing in it is an entity.
        QTest::addRow("as typed") << QVariant(QStringLiteral("ann&amp;bo@example.com")) << "ann&amp;bo@example.com";
    }

    // The controller fills the e-mail field from accountName when it is constructed. An absent or
    // empty value leaves the field empty.
    void emailPrefill()
    {
        QFETCH(QVariant, accountName);
        QFETCH(QString, shown);
        if (accountName.isValid())
            Settings::standard().setString(QStringLiteral("accountName"), accountName.toString());
        LoginViewController login;
        QCOMPARE(login.usernameField()->text(), shown);
    }

    // Return in the e-mail field moves the focus to the password without sending anything. Return
    // in the password field sends exactly one sign-in.
    void returnGoesOnAndSignsIn()
    {
        m_site->setProperty("chatServer", QString());
        SignInWindow window;
        // Key clicks and focus checks need the window to be active, so the test waits for that
        // before typing.
        QApplication::setActiveWindow(window.root.get());
        QVERIFY(QTest::qWaitForWindowActive(window.root.get(), testsupport::EventTimeoutMs));
        QSignalSpy opened(window.login, &LoginViewController::shellOpened);
        window.login->usernameField()->setText(fixture::demoAccount().email);
        window.login->passwordField()->setText(fixture::demoPassword());
        window.login->usernameField()->setFocus();
        QTest::keyClick(window.login->usernameField(), Qt::Key_Return);
        QVERIFY(window.login->passwordField()->hasFocus());
        // Nothing has been sent after the first Return.
        QVERIFY(m_site->requestsFor(CheckKey).isEmpty());
        QTest::keyClick(window.login->passwordField(), Qt::Key_Return);
        QVERIFY(opened.wait(testsupport::EventTimeoutMs));
        QCOMPARE(m_site->requestsFor(CheckKey).size(), 1);
    }

    // A second press while the first sign-in is on its way sends nothing and opens no second
    // shell: sign-out pops one shell, and a second under it would leave a signed-out feed.
    void secondPressWhileSigningInIsIgnored_data()
    {
        // The second press is Return in the password field, a second LOGIN click, or a Facebook
        // sign-in.
        QTest::addColumn<QString>("second");
        QTest::addRow("LOGIN then Return") << "return";
        QTest::addRow("LOGIN twice") << "login";
        QTest::addRow("LOGIN then Facebook") << "facebook";
    }

    // Every row must end with one shell, one checkkey request, no Facebook request, and a stack of
    // two.
    void secondPressWhileSigningInIsIgnored()
    {
        QFETCH(QString, second);
        // Sets up the Facebook path so the third row has a working sign-in to try; this also
        // leaves the site without a chat server.
        useFacebookStandIn();
        SignInWindow window;
        QApplication::setActiveWindow(window.root.get());
        QVERIFY(QTest::qWaitForWindowActive(window.root.get(), testsupport::EventTimeoutMs));
        QSignalSpy opened(window.login, &LoginViewController::shellOpened);
        window.login->usernameField()->setText(fixture::demoAccount().email);
        window.login->passwordField()->setText(fixture::demoPassword());
        QTest::mouseClick(window.login->loginButton(), Qt::LeftButton);
        // The first click marks the screen as signing in at once, before the site answers.
        QVERIFY(window.login->isSigningIn());
        if (second == QLatin1String("return")) {
            window.login->passwordField()->setFocus();
            QTest::keyClick(window.login->passwordField(), Qt::Key_Return);
        } else if (second == QLatin1String("login")) {
            QTest::mouseClick(window.login->loginButton(), Qt::LeftButton);
        } else {
            // Calls loginByFacebook directly, so the second request reaches the controller
            // whatever state the button is in.
            window.login->loginByFacebook();
        }
        QVERIFY(opened.wait(testsupport::EventTimeoutMs));
        settle();
        // Polled so that any late second shell or request would arrive before the counts are
        // checked.
        QTRY_COMPARE(opened.size(), 1);
        QTRY_COMPARE(m_site->requestsFor(CheckKey).size(), 1);
        QTest::qWait(300); // the first shell opened; no second one or second request comes
        QCOMPARE(opened.size(), 1);
        QCOMPARE(m_site->requestsFor(CheckKey).size(), 1);
        // The Facebook attempt made during the first sign-in sent nothing to the site.
        QVERIFY(m_site->requestsFor(QStringLiteral("/accountapi/facebook")).isEmpty());
        QCOMPARE(window.root->viewControllers().size(), 2);
        // The signing-in state ends once the first sign-in completes.
        QVERIFY(!window.login->isSigningIn());
    }

    // The sign-up button pushes a page with a back button on the site's registration address.
    void signUpOpensTheRegistrationPage()
    {
        SignInWindow window;
        QTest::mouseClick(window.login->signUpButton(), Qt::LeftButton);
        settle();
        auto *page = qobject_cast<WebViewWithBackController *>(window.root->topViewController());
        QVERIFY(page);
        // The link is the site's base URL with the mobile registration path appended.
        QCOMPARE(page->linkForWebView(), m_site->url() + QStringLiteral("index.php?do=/mobile/user/register/"));
    }

    // Signed out with no phrase file on disk (or an empty one), the screen still has its words.
    void wordsWithoutAPhraseFile_data()
    {
        // Rows: the phrase file deleted, and the phrase file written with an empty map.
        QTest::addColumn<bool>("fileExists");
        QTest::addRow("no phrase file") << false;
        QTest::addRow("empty phrase file") << true;
    }

    void wordsWithoutAPhraseFile()
    {
        QFETCH(bool, fileExists);
        // The location the phrase file is read from; removed and optionally rewritten below.
        const QString path = MultiLanguage::pathForFile(MultiLanguage::FileName);
        MultiLanguage::flush(); // nothing of the previous row is still being written
        QFile::remove(path);
        // An empty map, so the file exists but holds no phrases.
        if (fileExists)
            MultiLanguage::saveMultiLanguagePhraseToFile(MultiLanguage::FileName, QVariantMap{});
        // Polled because the file may still be changing after the call returns.
        QTRY_COMPARE(QFile::exists(path), fileExists);
        // What the start-up does before it shows the sign-in screen.
        Phrases::setPhraseDict(MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName));
        SignInWindow window;
        // With no phrases loaded, every label falls back to its built-in English wording.
        QCOMPARE(window.login->faceLoginButton()->title(), QStringLiteral("Sign in with Facebook"));
        QCOMPARE(window.login->orLabel()->text(), QStringLiteral("OR LOGIN WITH"));
        QCOMPARE(window.login->usernameField()->placeholderText(), QStringLiteral("Email"));
        QCOMPARE(window.login->passwordField()->placeholderText(), QStringLiteral("Password"));
        QCOMPARE(window.login->loginButton()->title(), QStringLiteral("Login"));
        QCOMPARE(window.login->signUpButton()->title(), QStringLiteral("Sign Up"));
        QCOMPARE(window.login->activityIndicator()->loadingLabel()->text(), QStringLiteral("Login ..."));
        // Clears the dictionary so later tests do not start with this row's phrases.
        Phrases::setPhraseDict(std::nullopt);
    }

    // A phrase containing "&amp;" is decoded for the overlay label: "Log &amp; go" becomes "Log &
    // go", and " ..." is appended. The e-mail field in emailPrefill is not decoded in this way.
    void overlayTextIsDecoded()
    {
        std::optional<QVariantMap> before;
        // Copies the current dictionary entry by entry, so the saved copy is unaffected when
        // setPhraseDict replaces the dictionary below.
        if (const auto &dict = Phrases::phraseDict()) {
            before.emplace();
            for (auto it = dict->cbegin(); it != dict->cend(); ++it)
                before->insert(it.key(), it.value());
        }
        Phrases::setPhraseDict(QVariantMap{{QStringLiteral("user.login_button"), QStringLiteral("Log &amp; go")}});
        LoginViewController login;
        // The previous dictionary is restored before the check. The controller has already taken
        // its text at construction, so the result is unaffected.
        Phrases::setPhraseDict(before);
        QCOMPARE(login.activityIndicator()->loadingLabel()->text(), QStringLiteral("Log & go ..."));
    }

    // A desktop has a physical keyboard: a field with the focus leaves the whole screen, and the
    // sign-up link, in view.
    void focusTakesNoRoom()
    {
        SignInWindow window;
        QApplication::setActiveWindow(window.root.get());
        QVERIFY(QTest::qWaitForWindowActive(window.root.get(), testsupport::EventTimeoutMs));
        window.login->passwordField()->setFocus();
        QTRY_VERIFY(window.login->passwordField()->hasFocus());
        // Focus alone does not shrink the scroll area; it keeps the full 568.
        QTRY_COMPARE(window.login->containerScrollView()->height(), 568);
        // Waits longer than the keyboard animation (scaled, plus 50 ms), to show that no delayed
        // shrink follows the focus change.
        QTest::qWait(Animations::scaled(Keyboard::AnimationDuration) + 50);
        QCOMPARE(window.login->containerScrollView()->height(), 568);
        // The sign-up button's rectangle in window coordinates. It must lie inside the window and
        // be the widget found at its own centre, so nothing covers it.
        const QRect link(window.login->signUpButton()->mapTo(window.root.get(), QPoint()),
                         window.login->signUpButton()->size());
        QVERIFY(window.root->rect().contains(link));
        QCOMPARE(window.root->childAt(link.center()), window.login->signUpButton());
    }

    // DidShow shrinks the scroll area by the keyboard's height, while the content keeps its height
    // and so can scroll. A repeated DidShow or DidHide changes nothing more. Once another
    // controller covers the screen, keyboard notifications are ignored.
    void keyboardShortensTheContent()
    {
        SignInWindow window;
        QScrollArea *container = window.login->containerScrollView();
        QCOMPARE(container->height(), 568);
        NotificationCenter &center = NotificationCenter::defaultCenter();
        // The keyboard frame starts at y 568, the bottom of a 568-high window.
        const QVariantMap shown{{Keyboard::FrameBeginKey, QRect(0, 568, 320, Keyboard::Height)}};
        center.post(Keyboard::DidShowNotification, nullptr, shown);
        QCOMPARE(container->height(), 568 - Keyboard::Height);
        center.post(Keyboard::DidShowNotification, nullptr, shown); // shown already: no change
        QCOMPARE(container->height(), 568 - Keyboard::Height);
        QCOMPARE(window.login->contentView()->height(), 568); // the content can scroll above it
        // Two hides in a row must return to 568 and not go past it.
        center.post(Keyboard::DidHideNotification, nullptr, shown);
        center.post(Keyboard::DidHideNotification, nullptr, shown);
        QCOMPARE(container->height(), 568);
        // Covered, the screen no longer follows the keyboard.
        window.root->pushViewController(new ViewController, false);
        center.post(Keyboard::DidShowNotification, nullptr, shown);
        QCOMPARE(container->height(), 568);
    }

    // In a window taller than a phone the sign-in screen takes its height: the picture behind it
    // fills it, the panel stays in the middle and the sign-up link at the foot; with the keyboard
    // up, the content still scrolls above it.
    void theScreenTakesTheWindowsHeight()
    {
        // bottomGap measures from the sign-up button's bottom edge to the bottom of the sign-in
        // view, using the same coordinates at both heights.
        SignInWindow window;
        QVERIFY(QTest::qWaitForWindowExposed(window.root.get()));
        constexpr int Tall = 900;
        const auto bottomGap = [&window] {
            const QWidget *link = window.login->signUpButton();
            return window.login->height() - link->mapTo(window.login, QPoint(0, link->height())).y();
        };
        const int gap = bottomGap();
        const QWidget *panel = window.login->loginPanel();
        // The panel's vertical centre at the default height, used as the baseline for the resized
        // window.
        const int panelMiddle = panel->mapTo(window.login, panel->rect().center()).y();
        window.root->resize(320, Tall);
        QTRY_COMPARE(window.login->height(), Tall);
        QCOMPARE(window.login->containerScrollView()->height(), Tall);
        QCOMPARE(window.login->contentView()->height(), Tall);
        QCOMPARE(window.login->loginPanel()->parentWidget()->height(), Tall);
        QCOMPARE(bottomGap(), gap);
        // The panel stays centred, so its middle moves by half the added height: (900 - 568) / 2 =
        // 166.
        QCOMPARE(panel->mapTo(window.login, panel->rect().center()).y(), panelMiddle + (Tall - 568) / 2);

        NotificationCenter &center = NotificationCenter::defaultCenter();
        // The keyboard frame begins at the bottom of the 900-high window.
        const QVariantMap shown{{Keyboard::FrameBeginKey, QRect(0, Tall, 320, Keyboard::Height)}};
        center.post(Keyboard::DidShowNotification, nullptr, shown);
        QCOMPARE(window.login->containerScrollView()->height(), Tall - Keyboard::Height);
        // The window changes while the keyboard is up: the content keeps above it.
        window.root->resize(320, 700);
        // Resizing with the keyboard up recomputes the scroll area from the new height: 700 minus
        // the keyboard's height.
        QTRY_COMPARE(window.login->containerScrollView()->height(), 700 - Keyboard::Height);
        center.post(Keyboard::DidHideNotification, nullptr, shown);
        QCOMPARE(window.login->containerScrollView()->height(), 700);
    }

    // The Facebook session is still open when the sign-in screen shows (sign-out closes it, this
    // is a sign-in screen reached otherwise): a second sign-in goes on with it instead of waiting
    // for a change that never comes.
    void facebookSignInWithTheSessionStillOpen()
    {
        useFacebookStandIn();
        {
            SignInWindow window;
            QSignalSpy opened(window.login, &LoginViewController::shellOpened);
            window.login->loginByFacebook();
            QVERIFY(opened.wait(testsupport::EventTimeoutMs));
        }
        QVERIFY(FacebookSessionController::shared().session().isOpen());
        // What a sign-out leaves: the member's secrets and flag gone, the Facebook session kept.
        for (const QString &key : {SecretStore::Token, SecretStore::ChatServerSecret, SecretStore::MessageKey})
            SecretStore::shared().remove(key);
        // With the flag and secrets cleared, the app is signed out while the Facebook session
        // remains open.
        Settings::standard().setBool(QStringLiteral("isUserLoginCompleted"), false);
        // Clears the recorded requests, so the count below reflects only the second sign-in.
        m_site->clearRequests();
        SignInWindow window;
        QSignalSpy opened(window.login, &LoginViewController::shellOpened);
        QTest::mouseClick(window.login->faceLoginButton(), Qt::LeftButton);
        QVERIFY(opened.wait(testsupport::EventTimeoutMs));
        QCOMPARE(m_site->requestsFor(QStringLiteral("/accountapi/facebook")).size(), 1);
        // Accepts the indicator being hidden itself or merely not visible because the shell covers
        // the sign-in screen.
        QVERIFY(window.login->activityIndicator()->isHidden() || !window.login->activityIndicator()->isVisible());
    }

    // Clicking disables the Facebook button at once. The site request carries the access token,
    // the gender encoded as "2" and the Facebook member's e-mail. Afterwards the token and userID
    // are stored, accountName is left untouched, and the button is enabled again.
    void facebookSignInThroughTheDialog()
    {
        useFacebookStandIn();
        Settings &settings = Settings::standard();
        settings.setString(QStringLiteral("accountName"), QStringLiteral("earlier@example.com"));
        FacebookSession &facebook = FacebookSessionController::shared().session();

        SignInWindow window;
        QSignalSpy opened(window.login, &LoginViewController::shellOpened);
        QTest::mouseClick(window.login->faceLoginButton(), Qt::LeftButton);
        QVERIFY(!window.login->isFacebookButtonEnabled());
        QVERIFY(opened.wait(testsupport::EventTimeoutMs));
        const fixture::Request sent = m_site->requestsFor(QStringLiteral("/accountapi/facebook")).constFirst();
        QCOMPARE(sent.param(QStringLiteral("accessToken")), session::FacebookAccessToken);
        QCOMPARE(sent.param(QStringLiteral("gender")), QStringLiteral("2")); // "female"
        QCOMPARE(sent.param(QStringLiteral("email")), fixture::demoMember(session::FacebookMemberId)->email);
        QCOMPARE(SecretStore::shared().value(SecretStore::Token), session::FacebookLoginToken);
        QCOMPARE(Settings::standard().integerForKey(QStringLiteral("userID")), session::FacebookMemberId);
        QCOMPARE(Settings::standard().stringForKey(QStringLiteral("accountName")),
                 QStringLiteral("earlier@example.com"));
        QVERIFY(window.shell());
        QVERIFY(window.login->isFacebookButtonEnabled());
    }

    // The graph's "me" answer that is a refusal (inside a 200 too) or names no member signs
    // nobody in: the site never hears "uid" empty, the member is told, and the button takes
    // presses again. A refused token is dropped, so the next press asks Facebook again (its login
    // dialog) and signs in; a token the graph took is kept.
    void facebookProfileWithoutAMember_data()
    {
        // Rows: three refusals (an error object with 200, an error string with 200, an error
        // object with 400) and four profiles without a usable id (missing, null, empty, and an
        // object).
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("refused");
        QTest::addRow("refusal inside a 200")
            << QByteArray(R"({"error": {"message": "Error validating access token.", "type": "OAuthException",)"
                          R"( "code": 190}})")
            << 200 << true;
        QTest::addRow("refusal in words")
            << QByteArray(R"({"error": "Session expired.", "id": "100200300"})") << 200 << true;
        QTest::addRow("refusal with its status")
            << QByteArray(R"({"error": {"message": "Session has expired.", "type": "OAuthException", "code": 190}})")
            << 400 << true;
        QTest::addRow("no id") << QByteArray(R"({"name": "Lena Vogt", "email": "lena@quorvia.test"})") << 200 << false;
        QTest::addRow("null id") << QByteArray(R"({"id": null, "name": "Lena Vogt"})") << 200 << false;
        QTest::addRow("empty id") << QByteArray(R"({"id": "", "name": "Lena Vogt"})") << 200 << false;
        QTest::addRow("id of a wrong kind")
            << QByteArray(R"({"id": {"value": 5}, "name": "Lena Vogt"})") << 200 << false;
    }

    // The next graph "me" request gets the row's answer and status. The checks that follow hold
    // for every row; only the refused rows go on to a second press.
    void facebookProfileWithoutAMember()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(bool, refused);
        useFacebookStandIn();
        m_site->scriptNext(QStringLiteral("/facebook/graph/me"),
                           fixture::Response::text(answer, status, "application/json"));
        RecordingAlertPresenter alerts;
        SignInWindow window;
        QSignalSpy opened(window.login, &LoginViewController::shellOpened);
        QTest::mouseClick(window.login->faceLoginButton(), Qt::LeftButton);
        // Waits until the profile has been requested before checking that the screen has
        // recovered.
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(QStringLiteral("/facebook/graph/me")).size(), 1,
                                  testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(window.login->isFacebookButtonEnabled(), testsupport::EventTimeoutMs);
        QVERIFY(window.login->activityIndicator()->isHidden() || !window.login->activityIndicator()->isVisible());
        QVERIFY(m_site->requestsFor(QStringLiteral("/accountapi/facebook")).isEmpty());
        QCOMPARE(opened.count(), 0);
        QVERIFY(!window.shell());
        QVERIFY(!Settings::standard().boolForKey(QStringLiteral("isUserLoginCompleted")));
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, LoginViewController::SignInFailedTitle);
        QVERIFY(!alerts.last().message.isEmpty());
        QVERIFY(!alerts.last().message.contains(session::FacebookAccessToken));

        FacebookSession &facebook = FacebookSessionController::shared().session();
        // The stored Facebook token and the open session survive only when the graph accepted the
        // token.
        QCOMPARE(SecretStore::shared().value(FacebookSession::TokenSecretKey).has_value(), !refused);
        QCOMPARE(facebook.isOpen(), !refused);
        if (refused) {
            const auto dialogs = [this] {
                return m_site->requestsFor(QStringLiteral("/facebook/dialog/oauth")).size();
            };
            // The number of dialog requests before the second press, so the comparison below shows
            // the press asked Facebook again.
            const qsizetype asked = dialogs();
            QVERIFY(asked >= 1);
            // Dismisses the alert before pressing again, so the second press is not blocked by it.
            alerts.tap(0);
            QTest::mouseClick(window.login->faceLoginButton(), Qt::LeftButton);
            QVERIFY(opened.wait(testsupport::EventTimeoutMs));
            QCOMPARE_GT(dialogs(), asked);
            QCOMPARE(SecretStore::shared().value(FacebookSession::TokenSecretKey), session::FacebookAccessToken);
            return;
        }

        // Nor does a sign-in asked for without an id ever leave.
        class Heard : public AuthDelegate
        {
        public:
            // Holds the text reported through failedLoggingIn; it stays empty until a failure is
            // reported.
            QString failure;
            void failedLoggingIn(const QString &text) override { failure = text; }
        } heard;
        // Calls Auth directly with the id left empty, to show the request is refused before it
        // reaches the site.
        Auth auth;
        auth.setDelegate(&heard);
        auth.loginWithFacebookAccount(QStringLiteral("Lena Vogt"), QString(), QStringLiteral("female"), QString(),
                                      QString(), session::FacebookAccessToken);
        // Polled because the failure may be reported asynchronously.
        QTRY_VERIFY(!heard.failure.isEmpty());
        QVERIFY(m_site->requestsFor(QStringLiteral("/accountapi/facebook")).isEmpty());
    }

    // A dialog that finishes without a URL, as when it is closed, must return the screen to taking
    // input: button enabled, indicator hidden, the stack unchanged and nothing sent to the site.
    void facebookDialogClosedReenablesTheButton()
    {
        class Closer : public FacebookDialogPresenter
        {
        public:
            void present(const QUrl &, const QUrl &, std::function<void(const std::optional<QUrl> &)> finished) override
            {
                // Deferred to the event loop, so the result arrives after loginByFacebook has
                // returned, as it would from a real dialog.
                QTimer::singleShot(0, [finished] { finished(std::nullopt); });
            }
        };
        Settings::standard().setBool(QStringLiteral("display_fb"), true);
        Settings::standard().setString(QStringLiteral("app_id"), session::FacebookAppId);
        FacebookSession &facebook = FacebookSessionController::shared().session();
        // Clears any token from earlier tests, so the sign-in has to go through the dialog.
        facebook.closeAndClearTokenInformation();
        facebook.setDialogPresenter(std::make_shared<Closer>());
        RecordingAlertPresenter alerts;
        SignInWindow window;
        window.login->loginByFacebook();
        QTRY_VERIFY(window.login->isFacebookButtonEnabled());
        QVERIFY(window.login->activityIndicator()->isHidden());
        QCOMPARE(window.root->viewControllers().size(), 1);
        QVERIFY(m_site->requestsFor(QStringLiteral("/accountapi/facebook")).isEmpty());
    }

private:
    // Turns the Facebook button on with the test app id, points the Facebook endpoints at the
    // site, and drops any session left by an earlier test. It also removes the chat server, so the
    // sign-in opens in mail mode.
    void useFacebookStandIn()
    {
        m_site->setProperty("chatServer", QString());
        Settings &settings = Settings::standard();
        settings.setBool(QStringLiteral("display_fb"), true);
        settings.setString(QStringLiteral("app_id"), session::FacebookAppId);
        testsupport::useFacebookStandIns(m_site->url());
        FacebookSession &facebook = FacebookSessionController::shared().session();
        facebook.closeAndClearTokenInformation();
        // The real dialog: a web view on the site's stand-in of the login page.
        facebook.setDialogPresenter(FacebookDialog::webViewPresenter());
    }

    // Created in initTestCase and kept for the whole run; every test reads and scripts this one
    // site.
    std::unique_ptr<fixture::FixtureSite> m_site;
};

// Test entry point. The .moc include after it is needed because TestLogin is a Q_OBJECT class
// declared in this .cpp file.
QUORVIA_TEST_MAIN(TestLogin)
#include "tst_login.moc"
