// The Facebook session against the fixture site's login dialog and "me" stand-ins, and the
// application's handling of its state changes.
#include "core/auth.h"
#include "core/facebooksessioncontroller.h"
#include "fixture-site/area_session.h"
#include "fixture-site/fixturesite.h"
#include "platform/facebooksession.h"
#include "platform/httpclient.h"
#include "platform/notificationcenter.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "support/facebookstandin.h"
#include "support/latekeyring.h"
#include "support/testsupport.h"

#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

namespace {

namespace session = fixture::session;

// The member closes the dialog.
class Closer : public FacebookDialogPresenter
{
public:
    void present(const QUrl &, const QUrl &, std::function<void(const std::optional<QUrl> &)> finished) override
    {
        QTimer::singleShot(0, [finished] { finished(std::nullopt); });
    }
};

struct Journal
{
    QStringList lines;
};

QStringList capturedLog;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog << message;
}

}

class TestFacebookSession : public QObject
{
    Q_OBJECT

private slots:
    // Starts the fixture site once for the whole class. Every later URL in these tests is built
    // from m_site->url(), so the site must be up before any test runs.
    void initTestCase()
    {
        m_site = testsupport::startSite();
        testsupport::useFacebookStandIns(m_site->url());
    }

    // Each test starts with no cached token; otherwise openActiveSession could open silently from
    // the store. The app id is also reset here, because the state-change scenarios 2 and 3
    // overwrite it or remove it.
    void init()
    {
        SecretStore::shared().remove(FacebookSession::TokenSecretKey);
        Settings::standard().setString(QStringLiteral("app_id"), session::FacebookAppId);
        QVERIFY(testsupport::quietSite(*m_site));
    }

    void loginOpensWithTheSiteAppIdAndPermissionsInOrder()
    {
        FacebookSession facebook;
        auto follower = std::make_shared<testsupport::RedirectFollower>();
        facebook.setDialogPresenter(follower);
        FacebookSessionController controller(facebook);
        QSignalSpy changes(&facebook, &FacebookSession::stateChanged);
        // The controller returns false while the login dialog is up. The session opens later, once
        // the follower has followed the redirect, so the open check has to retry with QTRY_VERIFY.
        QVERIFY(!controller.openSessionWithAllowLoginUI(true));
        QTRY_VERIFY(facebook.isOpen());
        QCOMPARE(facebook.defaultAppId(), session::FacebookAppId);

        // Exactly one dialog URL was shown. Its query must carry the configured app id as
        // client_id and the four read permissions comma-joined in this order. The permissions are
        // compared fully decoded because the commas may be percent-encoded. The query must also
        // hold a token response type and a state of at least 16 characters.
        QCOMPARE(follower->shown.size(), 1);
        const QUrlQuery query(follower->shown.constFirst());
        QCOMPARE(query.queryItemValue(QStringLiteral("client_id")), session::FacebookAppId);
        QCOMPARE(query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
                 QStringLiteral("user_location,user_birthday,user_likes,email"));
        QCOMPARE(query.queryItemValue(QStringLiteral("response_type")), QStringLiteral("token"));
        QVERIFY(query.queryItemValue(QStringLiteral("state")).size() >= 16);

        // The token sits in the credential store only.
        QCOMPARE(facebook.accessToken(), session::FacebookAccessToken);
        // The token is read back from the secret store under TokenSecretKey. The settings are then
        // flushed to disk and the raw file is scanned, which shows the token was not also written
        // there.
        QCOMPARE(SecretStore::shared().value(FacebookSession::TokenSecretKey), session::FacebookAccessToken);
        Settings::standard().flush();
        QFile settingsFile(Settings::standard().fileName());
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        QVERIFY(!settingsFile.readAll().contains(session::FacebookAccessToken.toUtf8()));

        // A cached token opens the next session at once, without the dialog.
        FacebookSession again;
        // A second session reuses the same follower. With login UI disabled, openActiveSession
        // returns true at once from the stored token. The shown count staying at 1 shows that no
        // second dialog was presented.
        again.setDialogPresenter(follower);
        QVERIFY(again.openActiveSession(FacebookSessionController::ReadPermissions, false));
        QVERIFY(again.isOpen());
        QCOMPARE(follower->shown.size(), 1);
    }

    // The scenario number selects the set-up in the test body: 0 follows the redirect, 1 cancels
    // through Closer, 2 uses an app id of 999 that yields "Unknown application", and 3 removes the
    // app id. Each expected list fixes the order: the notification first, then, for failures, an
    // alert titled Error.
    void stateChangesPostTheNotificationThenAlert_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("opened") << 0 << QStringList{"notification:Open"};
        QTest::addRow("cancelled") << 1
                                   << QStringList{"notification:ClosedLoginFailed",
                                                  "alert:Error:The Facebook login was cancelled"};
        QTest::addRow("unknown application")
            << 2 << QStringList{"notification:ClosedLoginFailed", "alert:Error:Unknown application"};
        QTest::addRow("no application id") << 3
                                           << QStringList{"notification:ClosedLoginFailed",
                                                          "alert:Error:Facebook sign-in is not set up for this site"};
    }

    // The observer records the session's state at the moment the notification is posted. QMetaEnum
    // turns it into the enum key name rather than a number. The alert presenter appends the title
    // and message to the same journal. QTRY_COMPARE waits for the expected count, then the whole
    // list is compared, so order matters as well as content.
    void stateChangesPostTheNotificationThenAlert()
    {
        QFETCH(int, scenario);
        QFETCH(QStringList, expected);
        FacebookSession facebook;
        if (scenario == 1)
            facebook.setDialogPresenter(std::make_shared<Closer>());
        else
            facebook.setDialogPresenter(std::make_shared<testsupport::RedirectFollower>());
        if (scenario == 2)
            Settings::standard().setString(QStringLiteral("app_id"), QStringLiteral("999"));
        if (scenario == 3)
            Settings::standard().removeObject(QStringLiteral("app_id"));
        FacebookSessionController controller(facebook);
        Journal journal;
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(
            &observer, FacebookSessionController::FBSessionStateChangedNotification,
            [&journal, &facebook](const auto &note) {
                // This check runs inside the callback: the notification must name this very
                // session as its object.
                QCOMPARE(note.object, &facebook);
                journal.lines << QStringLiteral("notification:") +
                        QString::fromLatin1(
                                     QMetaEnum::fromType<FacebookSession::State>().valueToKey(int(facebook.state())));
            });
        controller.setAlertPresenter([&journal](const QString &title, const QString &message) {
            journal.lines << QStringLiteral("alert:%1:%2").arg(title, message);
        });
        controller.openSessionWithAllowLoginUI(true);
        QTRY_COMPARE(journal.lines.size(), expected.size());
        QCOMPARE(journal.lines, expected);
        // In every failing scenario the session must stay closed and must leave no token behind.
        if (scenario != 0) {
            QVERIFY(!facebook.isOpen());
            QVERIFY(facebook.accessToken().isEmpty());
        }
    }

    void closingClearsTheTokenButTerminationKeepsIt()
    {
        // Seeding the store lets openSessionWithAllowLoginUI(false) open straight from the cache,
        // as the next check expects.
        SecretStore::shared().setValue(FacebookSession::TokenSecretKey, QStringLiteral("cached-token"));
        FacebookSession facebook;
        FacebookSessionController controller(facebook);
        QVERIFY(controller.openSessionWithAllowLoginUI(false));
        // Termination closes the session but must keep the cached token, so the reopen just below
        // can again succeed without a dialog.
        controller.applicationWillTerminate();
        QVERIFY(!facebook.isOpen());
        QCOMPARE(SecretStore::shared().value(FacebookSession::TokenSecretKey), QStringLiteral("cached-token"));

        QVERIFY(controller.openSessionWithAllowLoginUI(false));
        // The spy is created only after the reopen, so it counts only what closeSession emits.
        // That close must also delete the stored token.
        QSignalSpy changes(&facebook, &FacebookSession::stateChanged);
        controller.closeSession();
        QVERIFY(!SecretStore::shared().value(FacebookSession::TokenSecretKey).has_value());
        QCOMPARE(changes.size(), 1); // one Closed, not a loop of them

        // A session that closes by itself also loses its token.
        SecretStore::shared().setValue(FacebookSession::TokenSecretKey, QStringLiteral("cached-token"));
        QVERIFY(controller.openSessionWithAllowLoginUI(false));
        // Calling close on the session directly, without going through the controller, must still
        // delete the stored token.
        facebook.close();
        QVERIFY(!SecretStore::shared().value(FacebookSession::TokenSecretKey).has_value());
    }

    // Asked to open before the keyring has answered the start-up read, the session waits for it
    // without holding the caller, then opens with the cached token or says it could not.
    void opensOnceTheKeyringHasAnswered_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::addRow("token cached") << true;
        QTest::addRow("nothing cached") << false;
    }
    void opensOnceTheKeyringHasAnswered()
    {
        // The stored hash holds the token only in the cached row. The keyring is kept from
        // answering its read until answer() is called.
        QFETCH(bool, cached);
        QHash<QString, QString> stored;
        if (cached)
            stored.insert(FacebookSession::TokenSecretKey, QStringLiteral("cached-token"));
        auto owned = std::make_unique<testsupport::LateKeyring>(stored, false);
        // The raw pointer is taken before ownership moves to the secret store, so the test can
        // still trigger the answer later. The scope guard puts the memory backend back on any
        // exit, so later tests do not inherit this keyring.
        testsupport::LateKeyring *keyring = owned.get();
        SecretStore::shared().setBackend(std::move(owned));
        const auto restore = qScopeGuard([] { SecretStore::shared().useMemoryBackend(); });
        SecretStore::shared().startLoading();

        FacebookSession facebook;
        QSignalSpy changes(&facebook, &FacebookSession::stateChanged);
        // Both opens return false at once and emit nothing, and the state stays Created. The
        // caller is not held, and the repeated request must not lead to a second report.
        QVERIFY(!facebook.openActiveSession({QStringLiteral("email")}, false));
        QVERIFY(!facebook.openActiveSession({QStringLiteral("email")}, false)); // asked twice, told once
        QVERIFY(changes.isEmpty());
        QCOMPARE(facebook.state(), FacebookSession::State::Created);

        // Once the keyring answers, exactly one stateChanged arrives: Open with the cached token,
        // or ClosedLoginFailed with an empty token. The 100 ms wait then checks that no duplicate
        // report follows.
        keyring->answer();
        QTRY_COMPARE(changes.size(), 1);
        const auto state = changes.constFirst().constFirst().value<FacebookSession::State>();
        QCOMPARE(state, cached ? FacebookSession::State::Open : FacebookSession::State::ClosedLoginFailed);
        QCOMPARE(facebook.accessToken(), cached ? QStringLiteral("cached-token") : QString());
        QTest::qWait(100); // wait-ok: the single answer came first; no second report follows
        QCOMPARE(changes.size(), 1);
    }

    void openURLAcceptsOnlyTheLoginInProgress_data()
    {
        // Every row is a returning URL that must be refused: wrong host, wrong path, forged state,
        // no state, or a custom scheme. In the test body SITE/ becomes the site's URL and %1
        // becomes the real state, so only the named part differs from a good URL.
        QTest::addColumn<QString>("url");
        QTest::addRow("another address") << "http://elsewhere.test/facebook/login_success.html#access_token=x&state=%1";
        QTest::addRow("another path") << "SITE/facebook/other.html#access_token=x&state=%1";
        QTest::addRow("wrong state") << "SITE/facebook/login_success.html#access_token=x&state=forged";
        QTest::addRow("no state") << "SITE/facebook/login_success.html#access_token=x";
        QTest::addRow("a custom scheme") << "fb4242424242://authorize#access_token=x&state=%1";
    }

    void openURLAcceptsOnlyTheLoginInProgress()
    {
        QFETCH(QString, url);
        // A presenter that never finishes: the login waits for the returning URL.
        class Waiting : public FacebookDialogPresenter
        {
        public:
            QUrl shown;
            // The dialog URL is kept and the finish callback is dropped. The login therefore stays
            // in progress until a URL comes back through openURL.
            void present(const QUrl &u, const QUrl &, std::function<void(const std::optional<QUrl> &)>) override
            {
                shown = u;
            }
        };
        auto waiting = std::make_shared<Waiting>();
        FacebookSession facebook;
        facebook.setDialogPresenter(waiting);
        FacebookSessionController controller(facebook);
        // Before any login has started, even a well-formed return URL on the site's own path is
        // refused.
        QVERIFY(
            !controller.openURL(QUrl(m_site->url() + QStringLiteral("facebook/login_success.html#access_token=x"))));
        controller.openSessionWithAllowLoginUI(true);
        // The state is read from the dialog URL actually shown; it is the value the session
        // expects to come back.
        const QString state = QUrlQuery(waiting->shown).queryItemValue(QStringLiteral("state"));
        url.replace(QStringLiteral("SITE/"), m_site->url());
        if (url.contains(QStringLiteral("%1")))
            url = url.arg(state);
        QVERIFY(!controller.openURL(QUrl(url)));
        QVERIFY(!facebook.isOpen());
        // The right one still works afterwards, once.
        const QUrl good(m_site->url() + QStringLiteral("facebook/login_success.html#access_token=tok&state=") + state);
        // The correct URL opens the session. Offering it a second time returns false, because no
        // login is in progress any more.
        QVERIFY(controller.openURL(good));
        QVERIFY(facebook.isOpen());
        QVERIFY(!controller.openURL(good));
    }

    void meRequestAndFacebookSignIn()
    {
        capturedLog.clear();
        // Debug output is enabled for every category and routed to captureMessage. The guard
        // restores the previous handler and filter rules on any exit. The final scan therefore
        // covers everything written during login, the "me" request and the sign-in.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(&captureMessage);
        const auto restore = qScopeGuard([previous] {
            qInstallMessageHandler(previous);
            QLoggingCategory::setFilterRules(QString());
        });
        FacebookSession facebook;
        facebook.setDialogPresenter(std::make_shared<testsupport::RedirectFollower>());
        FacebookSessionController controller(facebook);
        controller.openSessionWithAllowLoginUI(true);
        QTRY_VERIFY(facebook.isOpen());

        QVariantMap me;
        // "<pending>" marks that the callback has not run yet. A successful call sets error to an
        // empty string, so the two states can be told apart.
        QString error = QStringLiteral("<pending>");
        QObject context;
        facebook.requestMe(&context, [&](const QVariantMap &result, const QString &failure) {
            me = result;
            error = failure;
        });
        QTRY_VERIFY(error != QStringLiteral("<pending>"));
        QCOMPARE(error, QString());
        QCOMPARE(me.value(QStringLiteral("id")).toString(), QStringLiteral("100200300"));
        QCOMPARE(me.value(QStringLiteral("gender")).toString(), QStringLiteral("female"));
        // The latest request to the "me" path must not contain the access token anywhere in its
        // raw target, whether in the path or the query.
        const fixture::Request meRequest = m_site->requestsFor(QStringLiteral("/facebook/graph/me")).constLast();
        QVERIFY(!meRequest.rawTarget.contains(session::FacebookAccessToken));

        // The sign-in screen's next step, with what "me" gave.
        class Signed : public AuthDelegate
        {
        public:
            // The flag is set only when Auth calls loggedIn on this delegate.
            bool done = false;
            void loggedIn(Auth *) override { done = true; }
        } signedIn;
        Auth auth;
        auth.setDelegate(&signedIn);
        // The "me" fields and the session's token are passed to Auth. After loggedIn, the store's
        // Token entry must hold the site's login token. Neither the access token nor the login
        // token may appear in the captured log.
        auth.loginWithFacebookAccount(
            me.value(QStringLiteral("name")).toString(), me.value(QStringLiteral("email")).toString(),
            me.value(QStringLiteral("gender")).toString(), me.value(QStringLiteral("birthday")).toString(),
            me.value(QStringLiteral("id")).toString(), facebook.accessToken());
        QTRY_VERIFY(signedIn.done);
        QCOMPARE(SecretStore::shared().value(SecretStore::Token), session::FacebookLoginToken);
        const QString log = capturedLog.join(QLatin1Char('\n'));
        QVERIFY(!log.contains(session::FacebookAccessToken));
        QVERIFY(!log.contains(session::FacebookLoginToken));
    }

    void meFailures()
    {
        FacebookSession facebook;
        QObject context;
        QString error;
        facebook.requestMe(&context, [&](const QVariantMap &, const QString &failure) { error = failure; });
        // With no open session, the callback must receive the "not open" message.
        QTRY_COMPARE(error, QStringLiteral("The Facebook session is not open"));

        // A token the service no longer accepts.
        SecretStore::shared().setValue(FacebookSession::TokenSecretKey, QStringLiteral("revoked-token"));
        // The revoked token still opens the session from the cache, because openActiveSession
        // returns true at once. The failure only shows when "me" is requested: the error must
        // mention 401 and must not echo the token.
        QVERIFY(facebook.openActiveSession(FacebookSessionController::ReadPermissions, false));
        error.clear();
        facebook.requestMe(&context, [&](const QVariantMap &, const QString &failure) { error = failure; });
        QTRY_VERIFY(!error.isEmpty());
        QVERIFY2(error.contains(QStringLiteral("401")), qPrintable(error));
        QVERIFY(!error.contains(QStringLiteral("revoked-token")));
    }

    void feedDialogCarriesTheSharedItem()
    {
        auto follower = std::make_shared<testsupport::RedirectFollower>();
        FacebookSession facebook;
        facebook.setDialogPresenter(follower);
        // The app id is set directly on the session here, not through the settings.
        facebook.setDefaultAppId(session::FacebookAppId);
        // The name and link contain & and ?, so after decoding they must come back unchanged. The
        // site must also receive exactly one request for the feed dialog path.
        facebook.presentFeedDialog({{QStringLiteral("name"), QStringLiteral("Spring & rain")},
                                    {QStringLiteral("link"), QStringLiteral("http://site.test/item?a=1&b=2")},
                                    {QStringLiteral("description"), QStringLiteral("A walk")}});
        QCOMPARE(follower->shown.size(), 1);
        const QUrlQuery query(follower->shown.constFirst());
        QCOMPARE(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), QStringLiteral("Spring & rain"));
        QCOMPARE(query.queryItemValue(QStringLiteral("link"), QUrl::FullyDecoded),
                 QStringLiteral("http://site.test/item?a=1&b=2"));
        QCOMPARE(query.queryItemValue(QStringLiteral("app_id")), session::FacebookAppId);
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("/facebook/dialog/feed")).size(), 1);
    }

private:
    // The fixture site is started in initTestCase and shared by every test in the class.
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_GUILESS_MAIN(TestFacebookSession)
#include "tst_facebooksession.moc"
