// Sign-out on a shared desktop: a member signs in (chat, feed, profile, a site page, badge pushes,
// a Facebook session), signs out from the menu, and the next member signs in while their own
// member data fails to load. Nothing of the first member may be shown, sent or kept.
#include "apptesting.h"
#include "support/chatserver.h"
#include "support/testsupport.h"
#include "support/webengine.h"

#include "application.h"
#include "core/badgecounters.h"
#include "core/chatsocket.h"
#include "core/entities.h"
#include "core/facebooksessioncontroller.h"
#include "core/sessionstate.h"
#include "fixture-site/fixturesite.h"
#include "messages/socketclient.h"
#include "platform/facebooksession.h"
#include "platform/notificationcenter.h"
#include "platform/socketio/client.h"
#include "platform/ui/animations.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/webview.h"
#include "shell/loginviewcontroller.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QWebEnginePage>

#include <optional>

using namespace apptesting;
namespace session = fixture::session;

namespace {

// The method name of the member-data read, used to script the second member's failing answers, to
// count their reads, and to drop the leftover scripts at the end.
const QString UserInfo = QStringLiteral("accountapi.getUserInfo");
// The sign-in path; the second member's sign-in is answered by one scripted reply on it.
const QString CheckKey = QStringLiteral("/accountapi/checkkey/");
// The only token any request after the sign-out may carry: the collected token list must equal
// exactly this one entry.
const QString SecondToken = QStringLiteral("second-member-token-4c1e");
// The second member's id, sent as user_id in the scripted sign-in answer and used to look up the
// chat key the client should store for them.
constexpr int SecondMember = 2;

// Runs `script` in `view`'s page and returns what it gave, as text.
QString evaluate(WebView &view, const QString &script)
{
    // Without an engine page this returns a marker text instead of failing, so the caller's
    // comparison prints it.
    QWebEnginePage *page = testsupport::enginePage(&view);
    if (!page)
        return QStringLiteral("<no page>");
    // runJavaScript answers asynchronously; the optional tells "no answer yet" apart from an
    // answer that is an empty string.
    std::optional<QString> result;
    page->runJavaScript(script, [&result](const QVariant &value) { result = value.toString(); });
    // Waits up to EventTimeoutMs for the callback; after that, the marker text is returned
    // instead.
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, testsupport::EventTimeoutMs))
        return QStringLiteral("<no answer>");
    return *result;
}

// A site page in the site profile, loaded.
bool loadSitePage(WebView &view, const QString &url)
{
    QWebEnginePage *page = testsupport::enginePage(&view);
    if (!page)
        return false;
    // The spy is made before loadRequest so that a load that finishes at once is still caught.
    QSignalSpy finished(page, &QWebEnginePage::loadFinished);
    view.loadRequest(QUrl(url));
    // True once loadFinished was emitted within the timeout, whatever that signal's success
    // argument says.
    return finished.wait(testsupport::EventTimeoutMs);
}

}

// Drives one first member through sign-in and menu sign-out, then signs in a second member against
// scripted answers, and checks together every trace the first member could leave.
class TestSignOut : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the single test function.
    void initTestCase()
    {
        // A zero duration scale ends transitions at once, so the shell and the sign-in screen
        // replace each other without waiting on animations.
        Animations::setDurationScale(0);
        Application::registerScreens();
        m_site = testsupport::startSite();
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void nothingOfTheMemberOutlivesTheirSignOut()
    {
        // Settings and the shared session start empty, so any member state found later can only
        // come from this test's sign-ins.
        clearSettings();
        SessionState::shared() = SessionState();
        testsupport::ChatServer chat;
        testsupport::ChatServer::Options options;
        options.key = session::ChatServerKey;
        options.secret = session::ChatServerSecret;
        // The chat server takes the fixture session's key and secret, so the client's handshake
        // with it can succeed.
        QVERIFY(chat.start(options));
        // Both the site's answer and the client's port setting point at this chat server, so the
        // socket connects to it and its handshakes are recorded.
        m_site->setProperty("chatServer", QStringLiteral("127.0.0.1:%1").arg(chat.port()));
        Settings::standard().setInteger(SocketClient::PortSettingKey, chat.port());
        // The same permission list is used before and after sign-out, so a difference in the
        // result comes only from what the sign-out removed.
        const QStringList facebookPermissions = FacebookSessionController::ReadPermissions;
        FacebookSession &facebook = FacebookSessionController::shared().session();

        // The first member signs in, in chat mode.
        auto *login = new LoginViewController;
        NavigationController root(login);
        root.setNavigationBarHidden(true);
        root.resize(ViewController::DefaultSize);
        root.show();
        {
            // The spy is made before checkLogin so that a shellOpened emitted during the call is
            // not missed.
            QSignalSpy opened(login, &LoginViewController::shellOpened);
            login->usernameField()->setText(fixture::demoAccount().email);
            login->passwordField()->setText(fixture::demoPassword());
            login->checkLogin();
            QVERIFY(opened.wait(testsupport::EventTimeoutMs));
        }
        SidePanelController *shell = shellOf(&root);
        QVERIFY(shell);
        // Waiting for the connection makes sure the first member's handshake is recorded; it is
        // counted after the sign-out.
        QTRY_VERIFY_WITH_TIMEOUT(SocketClient::defaultManager().isConnected(), testsupport::EventTimeoutMs);

        // What the first member leaves around: their member object (the menu and the feed ask for
        // it), badge counts, a Facebook session, a site page's cookie and storage, their picture.
        shell->showLeftPanel(false);
        NewLeftViewController *menu = menuOf(shell);
        QVERIFY(menu);
        // The menu reports its member data only after the member object has loaded, so the shared
        // user below is set by then.
        QTRY_VERIFY_WITH_TIMEOUT(menu->isUserInfoUpdated(), testsupport::EventTimeoutMs);
        const std::shared_ptr<User> first = SessionState::shared().userGlobal;
        QVERIFY(first);
        // value_or(0) turns a missing id into 0, which fails the comparison instead of
        // dereferencing an empty optional.
        QCOMPARE(first->uID.value_or(0), fixture::demoAccount().id);
        for (const QString &badge : {BadgeCounters::UpdateFriendRequestBadge, BadgeCounters::UpdateMailBadge,
                                     BadgeCounters::UpdateNotificationBadge})
            NotificationCenter::defaultCenter().post(badge);
        // A mail count above zero shows the posted updates did fill the counters that must be zero
        // after the sign-out.
        QVERIFY(BadgeCounters::shared().numberMails() > 0);
        // With a token stored and no dialog allowed (false), opening the session must succeed now;
        // the same call must fail after the sign-out.
        SecretStore::shared().setValue(FacebookSession::TokenSecretKey, QStringLiteral("first-member-facebook"));
        QVERIFY(facebook.openActiveSession(facebookPermissions, false));
        {
            WebView page;
            QVERIFY(loadSitePage(page, m_site->url()));
            // The script writes a cookie and a storage entry and returns both joined by '|', so
            // "member=first|first" shows both were written.
            QCOMPARE(evaluate(page,
                              QStringLiteral("document.cookie = 'member=first; path=/';"
                                             "localStorage.setItem('member', 'first');"
                                             "document.cookie + '|' + localStorage.getItem('member')")),
                     QStringLiteral("member=first|first"));
        }
        QUrl picture;
        // Takes the first non-empty address in the order uImage, uImage100, uImage200.
        for (const std::optional<QString> &address : {first->uImage, first->uImage100, first->uImage200}) {
            if (picture.isEmpty() && address && !address->isEmpty())
                picture = QUrl(*address);
        }
        QVERIFY(picture.isValid() && !picture.isEmpty());
        bool pictureShown = false;
        ImageLoader::shared().load(picture, this,
                                   [&pictureShown](const QImage &image) { pictureShown = !image.isNull(); });
        QTRY_VERIFY_WITH_TIMEOUT(pictureShown, testsupport::EventTimeoutMs);
        // The picture must sit in the loader's memory before the sign-out, so its absence
        // afterwards shows that the sign-out dropped it.
        QVERIFY(ImageLoader::shared().isInMemory(picture));

        // Sign-out, from the menu's last row.
        TableView *table = menu->sideBarTableView();
        // Logout is taken to be the last row of the last section; it is chosen through the menu's
        // own selection method, as a click would do.
        const int lastSection = menu->numberOfSections(table) - 1;
        menu->didSelectRow(table, IndexPath{lastSection, menu->numberOfRows(table, lastSection) - 1});
        // The sign-out has finished once no shell is left on the root stack.
        QTRY_VERIFY_WITH_TIMEOUT(!shellOf(&root), testsupport::EventTimeoutMs);
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(!SocketClient::defaultManager().isConnected(), testsupport::EventTimeoutMs);
        // The first member's handshakes are counted before the records are cleared; the checks
        // expect exactly one.
        const int firstHandshakes = int(chat.records(QStringLiteral("handshake")).size());
        chat.clearRecords();

        // The next member signs in on the same desktop; their member data fails to load.
        auto *next = qobject_cast<LoginViewController *>(root.topViewController());
        QVERIFY(next);
        // A sign-in answer for member 2, with the same chat key, secret and server, so chat can
        // reopen for them.
        QJsonObject answer{{QStringLiteral("token"), SecondToken},
                           {QStringLiteral("user_id"), QString::number(SecondMember)},
                           {QStringLiteral("chat_server_key"), session::ChatServerKey},
                           {QStringLiteral("chat_server_secret"), session::ChatServerSecret},
                           {QStringLiteral("chat_server_url"), QStringLiteral("127.0.0.1:%1").arg(chat.port())}};
        m_site->scriptNext(CheckKey, fixture::Response::json(answer));
        // Four failing answers are queued, so that retries of the member-data read fail as well.
        for (int i = 0; i < 4; ++i)
            m_site->scriptNext(UserInfo, fixture::Response::json(QJsonObject{}, 500));
        m_site->clearRequests();
        // The moment the records were cleared goes into the failure message, next to each foreign
        // token's arrival time.
        const QDateTime cleared = QDateTime::currentDateTimeUtc();
        {
            QSignalSpy opened(next, &LoginViewController::shellOpened);
            next->usernameField()->setText(QStringLiteral("second@example.com"));
            next->passwordField()->setText(QStringLiteral("second-password"));
            next->checkLogin();
            QVERIFY(opened.wait(testsupport::EventTimeoutMs));
        }
        SidePanelController *secondShell = shellOf(&root);
        QVERIFY(secondShell);
        secondShell->showLeftPanel(false);
        // At least two reads show the second member's data was asked for and asked for again after
        // failing.
        QTRY_VERIFY_WITH_TIMEOUT(m_site->requestsFor(UserInfo).size() >= 2, testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(SocketClient::defaultManager().isConnected(), testsupport::EventTimeoutMs);
        settle();
        QTest::qWait(300); // wait-ok: B's reads were answered; a late one of A must not change the table

        WebView page;
        QVERIFY(loadSitePage(page, m_site->url()));
        // An empty cookie and no storage entry give "|": the || '' turns a missing entry into
        // empty text.
        const QString webTraces =
            evaluate(page, QStringLiteral("document.cookie + '|' + (localStorage.getItem('member') || '')"));
        QStringList apiTokens;
        // What carried another token, named by its method or path, for the failure's message.
        QStringList otherTokens;
        // Every request the site received since the records were cleared before the second
        // sign-in.
        for (const fixture::Request &request : m_site->requests()) {
            const QString token = request.param(QStringLiteral("token"));
            if (!token.isEmpty() && !apiTokens.contains(token))
                apiTokens << token;
            // Each request with a foreign token is listed as method (or path, when there is no
            // method) @ arrival time.
            if (!token.isEmpty() && token != SecondToken)
                otherTokens << (request.method().isEmpty() ? request.path : request.method()) + QLatin1Char('@') +
                        request.receivedAt.toString(Qt::ISODateWithMs);
        }
        const QList<QJsonObject> handshakes = chat.records(QStringLiteral("handshake"));

        // Pairs a failure message with its outcome, so every condition is evaluated at the same
        // moment, before the first QVERIFY can stop the test.
        struct Check
        {
            QByteArray what;
            bool holds;
        };
        const Check checks[] = {
            {"no member object of the first member", !SessionState::shared().userGlobal},
            {"the menu shows no member", !menuOf(secondShell)->isUserInfoUpdated()},
            {"no friend requests counted", BadgeCounters::shared().numberFriends() == 0},
            {"no mails counted", BadgeCounters::shared().numberMails() == 0},
            {"no notifications counted", BadgeCounters::shared().numberNotifications() == 0},
            {"no Facebook token kept", !SecretStore::shared().value(FacebookSession::TokenSecretKey)},
            {"a Facebook sign-in needs the dialog", !facebook.openActiveSession(facebookPermissions, false)},
            {"no site cookie or storage", webTraces == QStringLiteral("|")},
            {"no picture of the first member in memory", !ImageLoader::shared().isInMemory(picture)},
            {"requests carry only the second token; others: " + otherTokens.join(QLatin1String(", ")).toUtf8() +
                 " (records cleared at " + cleared.toString(Qt::ISODateWithMs).toUtf8() + ')',
             apiTokens == QStringList{SecondToken}},
            {"the first chat connection ended", firstHandshakes == 1},
            {"chat opened again for the second member", handshakes.size() == 1},
            {"the second member's chat key",
             SecretStore::shared().value(SecretStore::MessageKey) == chat.keyFor(SecondMember)},
            {"nothing sent on the chat since", chat.events(QStringLiteral("send:message")).isEmpty()},
            {"one shell", root.viewControllers().size() == 3},
        };
        // QVERIFY2 stops at the first check that does not hold and reports its message.
        for (const Check &check : checks)
            QVERIFY2(check.holds, check.what.constData());

        ChatSocket::closeForGood();
        // Drops the UserInfo scripts the reads did not use.
        m_site->forgetScripts(UserInfo);
    }

private:
    // The fixture site shared by the test; started in initTestCase and stopped in cleanupTestCase.
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestSignOut)
#include "tst_signout.moc"
