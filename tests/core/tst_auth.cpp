// Sign-in, sign-out and the chat key against the fixture site over loopback.
#include "core/auth.h"
#include "core/phrases.h"
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "support/testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrlQuery>
#include <QtTest>

namespace {

using fixture::Response;
namespace session = fixture::session;

// The password the demo account accepts on the fixture site; the whole-session log test also
// checks that it never appears in any captured message.
const QString Password = QStringLiteral("demo1234");

// A delegate that turns each callback into one text in events. Tests can then compare the whole
// sequence of answers with QTRY_COMPARE, and waiting on events.size() shows how many answers have
// arrived.
class Recorder : public QObject, public AuthDelegate
{
public:
    QStringList events;
    // Optional hook that runs inside loggedIn before the event is recorded. A test uses it to
    // capture disk or settings state at the moment the delegate hears of the sign-in.
    std::function<void()> onLoggedIn;

    void loggedIn(Auth *) override
    {
        // The hook is skipped when empty. Because it runs before "loggedIn" is appended, what it
        // captures is the state at the moment Auth calls the delegate.
        if (onLoggedIn)
            onLoggedIn();
        events << QStringLiteral("loggedIn");
    }
    void failedLoggingIn(const QString &message) override { events << QStringLiteral("failed:") + message; }
    void getChatMessageKeySuccessfullyWithMessageKey(const std::optional<QString> &key) override
    {
        events << QStringLiteral("key:") + key.value_or(QStringLiteral("<none>"));
    }
    void getChatMessageKeyError(const QString &error) override { events << QStringLiteral("keyError:") + error; }
    void logoutSuccessfully() override { events << QStringLiteral("logout"); }
    void logoutError(const QString &error) override { events << QStringLiteral("logoutError:") + error; }
};

// A credential store that notes, at each write, what the user defaults held at that moment.
class OrderRecordingBackend : public SecretStore::Backend
{
public:
    // The log is borrowed, not owned. The caller must keep the QStringList alive while this
    // backend is installed, as the local list in emailSignInStoresTheSessionInOrder is.
    explicit OrderRecordingBackend(QStringList *log)
        : m_log(log)
    {
    }
    void read(const QString &key, ReadDone done) override
    {
        // An unknown key reads as nullopt. The second argument is true on every read, so reads
        // through this backend never report failure.
        done(m_values.contains(key) ? std::optional<QString>(m_values.value(key)) : std::nullopt, true);
    }
    void write(const QString &key, const QString &value, Done done) override
    {
        // Settings are read before the value is stored, so each log line shows what Auth had
        // already written to the user defaults when it wrote this secret. That is how the order of
        // writes is proven. A missing string shows as "-" and the flag shows as "1" or "0".
        Settings &settings = Settings::standard();
        *m_log << QStringLiteral("%1 flag=%2 account=%3 key=%4 url=%5")
                      .arg(key,
                           settings.boolForKey(QStringLiteral("isUserLoginCompleted")) ? QStringLiteral("1")
                                                                                       : QStringLiteral("0"),
                           settings.stringForKey(QStringLiteral("accountName")).value_or(QStringLiteral("-")),
                           settings.stringForKey(QStringLiteral("chatServerKey")).value_or(QStringLiteral("-")),
                           settings.stringForKey(QStringLiteral("chatServerUrl")).value_or(QStringLiteral("-")));
        m_values.insert(key, value);
        // Completion is reported synchronously and always as success, so Auth's write callback
        // runs before write returns.
        done(true);
    }
    void remove(const QString &key, Done done) override
    {
        *m_log << QStringLiteral("remove ") + key;
        // Removing an absent key is harmless for QHash, and the removal is still logged and
        // reported as done.
        m_values.remove(key);
        done(true);
    }

private:
    QStringList *m_log;
    // Values live only in this object, so reads return just what this backend was given during the
    // current test.
    QHash<QString, QString> m_values;
};

// Filled by captureMessage while it is the installed Qt message handler; the log test clears it
// before starting.
QStringList capturedLog;

// Only the formatted text is kept; type and context are dropped. Every message that passes the
// category filter therefore ends up in capturedLog.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog << message;
}

}

// All tests share one fixture site started once. init resets secrets, settings and the phrase file
// before each test so no session carries over from one row to the next.
class TestAuth : public QObject
{
    Q_OBJECT

private slots:
    // m_site lives for the whole test case; tests read its port and its request log from it.
    void initTestCase() { m_site = testsupport::startSite(); }

    // Runs before every test function and before each data row.
    void init()
    {
        // Puts back an in-memory backend, replacing any OrderRecordingBackend an earlier test
        // installed, so secrets start empty.
        SecretStore::shared().useMemoryBackend();
        Settings &settings = Settings::standard();
        // Clears exactly the keys these tests inspect. A test that needs an earlier value sets it
        // itself after init.
        for (const char *key : {"isUserLoginCompleted", "accountName", "userID", "chatServerKey", "chatServerUrl"})
            settings.removeObject(QLatin1String(key));
        MultiLanguage::flush(); // nothing of the previous test is still being written
        // Deleting the file after the flush means readMultiLanguagePhraseFromFile can only find
        // phrases written during the current test.
        QFile::remove(MultiLanguage::pathForFile(MultiLanguage::FileName));
        // Clears any chatServer property an earlier test set on the site object.
        m_site->setProperty("chatServer", QVariant());
        // QVERIFY fails and ends the current test before its body runs if quietSite returns false.
        QVERIFY(testsupport::quietSite(*m_site));
    }

    void emailSignInStoresTheSessionInOrder()
    {
        QStringList writes;
        // This backend is used only for this test; the next init switches back to memory.
        SecretStore::shared().setBackend(std::make_unique<OrderRecordingBackend>(&writes));
        // These earlier values make the write log show which settings were already replaced. At
        // the token write the account is still "earlier@…", so the account name is written after
        // the token.
        Settings::standard().setString(QStringLiteral("accountName"), QStringLiteral("earlier@quorvia.test"));
        Settings::standard().setString(QStringLiteral("chatServerUrl"), QStringLiteral("http://old"));

        Recorder recorder;
        // Stays nullopt unless the loggedIn hook ran, so has_value below also proves that the hook
        // fired.
        std::optional<QVariantMap> phrasesAtLogin;
        recorder.onLoggedIn = [&] {
            phrasesAtLogin = MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName);
        };
        Auth auth;
        auth.setDelegate(&recorder);
        auth.loginWith(fixture::demoAccount().email, Password);
        // QTRY_COMPARE runs the event loop until the list matches or time runs out. A single
        // "loggedIn" means no failure callback came alongside it.
        QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("loggedIn")});

        // The token goes in after the flag and before the account name; the secret after the
        // chat key and before the chat URL.
        QCOMPARE(
            writes,
            (QStringList{
                QStringLiteral("token flag=1 account=earlier@quorvia.test key=- url=http://old"),
                QStringLiteral("chatServerSecret flag=1 account=demo@quorvia.test key=demo-chat-key url=http://old"),
            }));
        Settings &settings = Settings::standard();
        QVERIFY(auth.loggedIn());
        // The token is checked twice: as held by Auth and as written to the secret store.
        QCOMPARE(auth.tokenKey(), session::LoginToken);
        QCOMPARE(SecretStore::shared().value(SecretStore::Token), session::LoginToken);
        QCOMPARE(SecretStore::shared().value(SecretStore::ChatServerSecret), session::ChatServerSecret);
        QCOMPARE(settings.integerForKey(QStringLiteral("userID")), 1);
        QCOMPARE(settings.stringForKey(QStringLiteral("chatServerUrl")),
                 QStringLiteral("http://127.0.0.1:%1").arg(m_site->port()));
        // The flag is already true at the first secret write, as the log line shows.
        QVERIFY(settings.boolForKey(QStringLiteral("isUserLoginCompleted")));

        // The phrases were on disk, as the site sent them, before the delegate heard of the
        // sign-in; a lookup reads them decoded.
        QVERIFY(phrasesAtLogin.has_value());
        // On disk the phrase keeps the entity "&#039;" exactly as received; decoding happens only
        // on lookup.
        QCOMPARE(phrasesAtLogin->value(QStringLiteral("blog.friends_blogs")).toString(),
                 QStringLiteral("Friends&#039; Blogs"));
        // Phrase lookups read a process-wide dictionary. It is installed here and reset to nullopt
        // right after so later tests do not see it.
        Phrases::setPhraseDict(phrasesAtLogin);
        QCOMPARE(Phrases::phrase(QStringLiteral("blog.friends_blogs")), QStringLiteral("Friends' Blogs"));
        Phrases::setPhraseDict(std::nullopt);

        // constLast takes the most recent sign-in request, since the site's request log spans
        // tests.
        const fixture::Request request = m_site->requestsFor(QStringLiteral("/accountapi/checkkey/")).constLast();
        QCOMPARE(request.verb, QByteArray("POST"));
        QCOMPARE(request.params.value(QStringLiteral("password")), Password);
        // The e-mail sign-in posts the password but sends neither a method nor a token field.
        QVERIFY(!request.hasParam(QStringLiteral("method")));
        QVERIFY(!request.hasParam(QStringLiteral("token")));
    }

    // Each row names a canned sign-in answer and the user id, chat key, chat secret and chat URL
    // expected after it.
    void chatSettingsFromTheAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("url");
        // With a null chat key, all three chat values come out empty; the user id is 7.
        QTest::addRow("chat key null: mail mode") << "session_signin_chat_null.json" << qint64(7) << ""
                                                  << ""
                                                  << "";
        // Port 8000 is dropped from the stored chat URL, while the next row keeps port 9000.
        QTest::addRow(":8000 removed") << "session_signin_port8000.json" << qint64(12) << "key-8000"
                                       << "secret-8000"
                                       << "http://chat.example";
        // Nulls in this answer give user id 0 and an empty secret, yet the key and URL are still
        // stored.
        QTest::addRow("other port kept, nulls") << "session_signin_port9000.json" << qint64(0) << "key-9000"
                                                << ""
                                                << "http://chat.example:9000";
        QTest::addRow("no chat address") << "session_signin_no_url.json" << qint64(0) << "key-no-url"
                                         << "secret-no-url"
                                         << "";
    }

    void chatSettingsFromTheAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(qint64, userId);
        QFETCH(QString, key);
        QFETCH(QString, secret);
        QFETCH(QString, url);
        // scriptNext sets the site's next answer on the sign-in path, so the credentials sent
        // below are not checked by the site.
        m_site->scriptNext(QStringLiteral("/accountapi/checkkey/"),
                           Response::json(QJsonDocument::fromJson(testsupport::readData(answer))));
        Recorder recorder;
        Auth auth;
        auth.setDelegate(&recorder);
        auth.loginWith(QStringLiteral("someone@quorvia.test"), QStringLiteral("pw"));
        QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("loggedIn")});
        Settings &settings = Settings::standard();
        QCOMPARE(settings.integerForKey(QStringLiteral("userID")), userId);
        QCOMPARE(settings.stringForKey(QStringLiteral("chatServerKey")), key);
        QCOMPARE(SecretStore::shared().value(SecretStore::ChatServerSecret), secret);
        QCOMPARE(settings.stringForKey(QStringLiteral("chatServerUrl")), url);
    }

    // how selects the failure. 0 is the site refusing a wrong password, 1 an answer without a
    // token, 2 no connection, 3 an HTML page and 4 status 500. Token problems give the credentials
    // message; the others give the connection message.
    void failedSignInKeepsTheEarlierSession_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("message");
        QTest::addRow("wrong password") << 0 << "Wrong email or password";
        QTest::addRow("answer without token") << 1 << "Wrong email or password";
        QTest::addRow("connection dropped") << 2 << "Error when connecting to server";
        QTest::addRow("not JSON") << 3 << "Error when connecting to server";
        // This answer's body has a token, but the 500 status still makes it a connection error.
        QTest::addRow("HTTP error") << 4 << "Error when connecting to server";
    }

    void failedSignInKeepsTheEarlierSession()
    {
        QFETCH(int, how);
        QFETCH(QString, message);
        // An earlier session that the failed sign-in must leave alone, apart from the completion
        // flag.
        SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("earlier-token"));
        Settings::standard().setInteger(QStringLiteral("userID"), 99);
        Settings::standard().setBool(QStringLiteral("isUserLoginCompleted"), true);
        const QString key = QStringLiteral("/accountapi/checkkey/");
        // Rows 0 and 2 script nothing. Row 0 relies on the site refusing "not-the-password", and
        // row 2 relies on being offline.
        if (how == 1)
            m_site->scriptNext(key,
                               Response::json(QJsonDocument::fromJson(
                                   testsupport::readData(QStringLiteral("session_signin_no_token.json")))));
        else if (how == 3)
            m_site->scriptNext(key, Response::html("<html>maintenance</html>"));
        else if (how == 4)
            m_site->scriptNext(key, Response::json(QJsonObject{{QStringLiteral("token"), QStringLiteral("t")}}, 500));

        Recorder recorder;
        Auth auth;
        auth.setDelegate(&recorder);
        {
            // The Offline helper exists only for row 2 and ends at the closing brace. loginWith
            // starts while it is alive, and the failure is awaited after it is gone.
            std::optional<testsupport::Offline> offline;
            if (how == 2)
                offline.emplace();
            auth.loginWith(fixture::demoAccount().email, QStringLiteral("not-the-password"));
        }
        QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("failed:") + message});
        QVERIFY(!auth.loggedIn());
        // The flag is set to false but stays stored, while the token and user id 99 survive
        // unchanged.
        QVERIFY(!Settings::standard().boolForKey(QStringLiteral("isUserLoginCompleted")));
        QVERIFY(Settings::standard().contains(QStringLiteral("isUserLoginCompleted")));
        QCOMPARE(SecretStore::shared().value(SecretStore::Token), QStringLiteral("earlier-token"));
        QCOMPARE(Settings::standard().integerForKey(QStringLiteral("userID")), 99);
        if (how == 1) {
            // Phrases are kept even when the sign-in fails, as the site sent them: shown, they are
            // decoded once ("&amp;lt;3" is the text "&lt;3").
            const auto phrases = MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName);
            QVERIFY(phrases.has_value());
            // Stored as sent, with "&amp;lt;3" still encoded twice.
            QCOMPARE(phrases->value(QStringLiteral("feed.like")).toString(), QStringLiteral("J&#39;aime &amp;lt;3"));
            Phrases::setPhraseDict(phrases);
            // Lookup decodes only one level, giving "&lt;3" rather than "<3".
            QCOMPARE(Phrases::phrase(QStringLiteral("feed.like")), QStringLiteral("J'aime &lt;3"));
            Phrases::setPhraseDict(std::nullopt);
        }
    }

    // Among these rows, only the exact lower-case "male" sends "1". "Male", "female" and an empty
    // gender all send "2".
    void facebookSignIn_data()
    {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("sent");
        QTest::addRow("male") << "male"
                              << "1";
        QTest::addRow("Male with a capital") << "Male"
                                             << "2";
        QTest::addRow("female") << "female"
                                << "2";
        QTest::addRow("empty") << ""
                               << "2";
    }

    void facebookSignIn()
    {
        QFETCH(QString, gender);
        QFETCH(QString, sent);
        // Set beforehand so the test can show this sign-in leaves the account name unchanged.
        Settings::standard().setString(QStringLiteral("accountName"), QStringLiteral("earlier@quorvia.test"));
        Recorder recorder;
        Auth auth;
        auth.setDelegate(&recorder);
        // Of the values passed here, the checks below cover gender, full name, uid and access
        // token; the e-mail and birth date are not inspected.
        auth.loginWithFacebookAccount(QStringLiteral("Aiko Tanabe"), QStringLiteral("aiko.tanabe@quorvia.test"), gender,
                                      QStringLiteral("04/12/1990"), QStringLiteral("100200300"),
                                      session::FacebookAccessToken);
        QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("loggedIn")});

        const fixture::Request request = m_site->requestsFor(QStringLiteral("/accountapi/facebook")).constLast();
        QCOMPARE(request.verb, QByteArray("POST"));
        QCOMPARE(request.param(QStringLiteral("gender")), sent);
        QCOMPARE(request.param(QStringLiteral("fullname")), QStringLiteral("Aiko Tanabe"));
        QCOMPARE(request.param(QStringLiteral("uid")), QStringLiteral("100200300"));
        QCOMPARE(request.param(QStringLiteral("accessToken")), session::FacebookAccessToken);
        // The site's answer supplies its own token and member id, separate from those of the
        // e-mail sign-in.
        QCOMPARE(SecretStore::shared().value(SecretStore::Token), session::FacebookLoginToken);
        QCOMPARE(Settings::standard().integerForKey(QStringLiteral("userID")), session::FacebookMemberId);
        // The account name of the earlier e-mail sign-in stays; the phrases are kept as received.
        QCOMPARE(Settings::standard().stringForKey(QStringLiteral("accountName")),
                 QStringLiteral("earlier@quorvia.test"));
        const auto phrases = MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName);
        QVERIFY(phrases.has_value());
        QCOMPARE(phrases->value(QStringLiteral("blog.friends_blogs")).toString(),
                 QStringLiteral("Friends&#039; Blogs"));
    }

    void facebookSignInFailure()
    {
        // Set to true so the test can show that a failed sign-in of this kind clears the flag too.
        Settings::standard().setBool(QStringLiteral("isUserLoginCompleted"), true);
        Recorder recorder;
        Auth auth;
        auth.setDelegate(&recorder);
        {
            testsupport::Offline offline;
            // Empty e-mail and birth date are enough here, because the request never reaches the
            // site.
            auth.loginWithFacebookAccount(QStringLiteral("A"), QString(), QStringLiteral("male"), QString(),
                                          QStringLiteral("1"), session::FacebookAccessToken);
        }
        QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("failed:Error when connecting to server")});
        QVERIFY(!Settings::standard().boolForKey(QStringLiteral("isUserLoginCompleted")));
    }

    // The rows carry characters that would split a path or query if sent raw: "/", "?", "&", "=",
    // "+", "#", "%", spaces and non-ASCII letters.
    void chatKeyAddressIsEncoded_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("hash");
        QTest::addRow("plain") << "k"
                               << "s"
                               << "H";
        // Sent raw, the hash "x&user_id=5" would add a second user_id item, which the item count
        // below would catch.
        QTest::addRow("delimiters") << "a/b?c"
                                    << "s3cr&t=+/#x"
                                    << "x&user_id=5";
        QTest::addRow("spaces and letters") << "clé de chat"
                                            << "pa ss%20"
                                            << "Ωmega";
    }

    void chatKeyAddressIsEncoded()
    {
        QFETCH(QString, key);
        QFETCH(QString, secret);
        QFETCH(QString, hash);
        // chatKeyUrl is static and only builds an address, so no site or network is involved.
        const QUrl url = Auth::chatKeyUrl(QStringLiteral("http://chat.example"), key, secret, 42, hash);
        QVERIFY(url.isValid());
        QCOMPARE(url.host(), QStringLiteral("chat.example"));
        QCOMPARE(url.scheme(), QStringLiteral("http"));
        // The encoded path splits into four parts only if any "/" or "?" in the key was escaped.
        const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
        QCOMPARE(segments.size(), 4); // "", key, "register", ""
        // The key segment is percent-decoded before being compared, so escaped and plain forms
        // both round-trip.
        QCOMPARE(QUrl::fromPercentEncoding(segments.at(1).toLatin1()), key);
        QCOMPARE(segments.at(2), QStringLiteral("register"));
        const QUrlQuery query(url);
        // Exactly secret, user_id and hash must be present. An unescaped "&" or "=" in the secret
        // or hash would change this count.
        QCOMPARE(query.queryItems().size(), 3);
        QCOMPARE(query.queryItemValue(QStringLiteral("secret"), QUrl::FullyDecoded), secret);
        // The user id appears as plain decimal text, here 42.
        QCOMPARE(query.queryItemValue(QStringLiteral("user_id")), QStringLiteral("42"));
        QCOMPARE(query.queryItemValue(QStringLiteral("hash"), QUrl::FullyDecoded), hash);
    }

    void chatKeyFromTheServer()
    {
        // Points the chat address at the fixture site itself, since init removed the stored URL.
        Settings::standard().setString(QStringLiteral("chatServerUrl"),
                                       QStringLiteral("http://127.0.0.1:%1").arg(m_site->port()));
        Recorder recorder;
        Auth auth;
        auth.setDelegate(&recorder);
        // The fixture refuses a secret that reached it changed, so this also proves the encoding.
        auth.getChatMessageKeyWithChatServerKey(session::ChatServerKey, 1, session::ChatServerSecret);
        // A successful answer hands the key to the delegate and also stores it as MessageKey.
        QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("key:") + session::MessageKey});
        QCOMPARE(SecretStore::shared().value(SecretStore::MessageKey), session::MessageKey);
        const fixture::Request request =
            m_site->requestsFor(QStringLiteral("/") + session::ChatServerKey + QStringLiteral("/register/"))
                .constLast();
        QCOMPARE(request.verb, QByteArray("GET"));
        // The chat key request is a GET, and its hash parameter carries
        // Auth::identifierForVendor().
        QCOMPARE(request.query.queryItemValue(QStringLiteral("hash")), Auth::identifierForVendor());
    }

    // A 200 answer without a string message reports no key and deletes the earlier key. A refused
    // answer reports an error and keeps it.
    void chatKeyAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("storedKey");
        QTest::addRow("message null") << QByteArray(R"({"message": null})") << 200 << "key:<none>"
                                      << "<removed>";
        QTest::addRow("message missing") << QByteArray(R"({"ok": 1})") << 200 << "key:<none>"
                                         << "<removed>";
        QTest::addRow("message of another kind") << QByteArray(R"({"message": {"k": 1}})") << 200 << "key:<none>"
                                                 << "<removed>";
        // Only the "keyError:" prefix is checked, so any error text passes.
        QTest::addRow("refused") << QByteArray(R"({"error": "no"})") << 403 << "keyError:"
                                 << "earlier-key";
    }

    void chatKeyAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, event);
        QFETCH(QString, storedKey);
        // Seeded first so that each row shows whether the answer deleted or kept the key.
        SecretStore::shared().setValue(SecretStore::MessageKey, QStringLiteral("earlier-key"));
        Settings::standard().setString(QStringLiteral("chatServerUrl"),
                                       QStringLiteral("http://127.0.0.1:%1").arg(m_site->port()));
        const QString path = QStringLiteral("/") + session::ChatServerKey + QStringLiteral("/register/");
        m_site->scriptNext(path, Response::json(QJsonDocument::fromJson(answer), status));
        Recorder recorder;
        Auth auth;
        auth.setDelegate(&recorder);
        auth.getChatMessageKeyWithChatServerKey(session::ChatServerKey, 1, session::ChatServerSecret);
        // Waits for exactly one callback; the prefix check below leaves room for the refused row's
        // error text.
        QTRY_COMPARE(recorder.events.size(), 1);
        QVERIFY2(recorder.events.constFirst().startsWith(event), qPrintable(recorder.events.constFirst()));
        // value_or turns a deleted key into "<removed>" so it can be compared with the row's
        // expectation.
        QCOMPARE(SecretStore::shared().value(SecretStore::MessageKey).value_or(QStringLiteral("<removed>")), storedKey);
    }

    // Three ways of lacking a usable chat server: never stored, stored empty, or stored without a
    // host.
    void chatKeyWithoutAChatServerNamesTheChatServer_data()
    {
        QTest::addColumn<QString>("chatServerUrl"); // "<none>": not stored
        QTest::addRow("not stored") << "<none>";
        QTest::addRow("empty") << "";
        QTest::addRow("no host") << "chat";
    }

    void chatKeyWithoutAChatServerNamesTheChatServer()
    {
        QFETCH(QString, chatServerUrl);
        if (chatServerUrl != u"<none>")
            Settings::standard().setString(QStringLiteral("chatServerUrl"), chatServerUrl);
        Recorder recorder;
        Auth auth;
        auth.setDelegate(&recorder);
        auth.getChatMessageKeyWithChatServerKey(session::ChatServerKey, 1, session::ChatServerSecret);
        QTRY_COMPARE(recorder.events.size(), 1);
        // The error names the missing address, and no request is sent, so the site's request log
        // stays empty.
        QCOMPARE(recorder.events.constFirst(), QStringLiteral("keyError:The chat server address is not configured."));
        QVERIFY(m_site->requests().isEmpty());
    }

    void signOutDeletesTheSecretsOnceSent_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addRow("answered") << false;
        QTest::addRow("offline") << true;
    }

    void signOutDeletesTheSecretsOnceSent()
    {
        QFETCH(bool, offline);
        SecretStore &secrets = SecretStore::shared();
        // All three secrets are seeded so the test can show that logout deletes each of them.
        secrets.setValue(SecretStore::Token, QStringLiteral("token-to-end"));
        secrets.setValue(SecretStore::ChatServerSecret, QStringLiteral("chat-secret"));
        secrets.setValue(SecretStore::MessageKey, QStringLiteral("message-key"));
        Settings::standard().setInteger(QStringLiteral("userID"), 5);
        Recorder recorder;
        Auth auth;
        auth.setDelegate(&recorder);
        {
            // As in the failed sign-in test, the Offline helper lives only while logout starts.
            std::optional<testsupport::Offline> away;
            if (offline)
                away.emplace();
            auth.logout();
        }
        // Gone as soon as the request is on its way, whatever the answer.
        for (const QString &key : {SecretStore::Token, SecretStore::ChatServerSecret, SecretStore::MessageKey})
            QVERIFY2(!secrets.value(key).has_value(), qPrintable(key));
        // The answer is awaited only now; the secrets were already checked as gone right after
        // logout returned.
        QTRY_COMPARE(recorder.events.size(), 1);
        if (offline) {
            QVERIFY2(recorder.events.constFirst().startsWith(QStringLiteral("logoutError:")),
                     qPrintable(recorder.events.constFirst()));
            // The offline error has text after its prefix, but that text never includes the token.
            QVERIFY(recorder.events.constFirst().size() > QStringLiteral("logoutError:").size());
            QVERIFY(!recorder.events.constFirst().contains(QStringLiteral("token-to-end")));
            return;
        }
        QCOMPARE(recorder.events, QStringList{QStringLiteral("logout")});
        // The logout request is looked up by its method name and is posted to "/api.php" with the
        // token.
        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.logOut")).constLast();
        QCOMPARE(request.verb, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/api.php"));
        QCOMPARE(request.param(QStringLiteral("devive")), QStringLiteral("1"));
        QCOMPARE(request.param(QStringLiteral("token")), QStringLiteral("token-to-end"));
        // The user id survives sign-out; only the three secrets are removed.
        QCOMPARE(Settings::standard().integerForKey(QStringLiteral("userID")), 5);
    }

    void answersReachOnlyALiveDelegate()
    {
        auto *recorder = new Recorder;
        // QPointer becomes null once the Recorder is deleted, and the check at the end confirms
        // that.
        QPointer<Recorder> guard(recorder);
        Auth auth;
        auth.setDelegate(recorder);
        auth.loginWith(fixture::demoAccount().email, Password);
        // Deleted while the sign-in is still in flight, so the answer arrives with no delegate
        // left.
        delete recorder;
        // The session is stored although nobody is left to hear of it.
        QTRY_COMPARE(SecretStore::shared().value(SecretStore::Token), session::LoginToken);
        QTRY_VERIFY(Settings::standard().boolForKey(QStringLiteral("isUserLoginCompleted")));
        QVERIFY(guard.isNull());
    }

    void noSecretInTheLogOfAWholeSession()
    {
        capturedLog.clear();
        // Enables debug output for every category so that anything logged at debug level is also
        // captured.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        // The previous handler is kept so it can be restored and later tests log normally.
        const QtMessageHandler previous = qInstallMessageHandler(&captureMessage);

        Recorder recorder;
        Auth auth;
        auth.setDelegate(&recorder);
        // Seven calls run in turn, each awaited by event count: failed sign-in, sign-in, chat key,
        // second sign-in, chat key with a wrong secret, logout, and offline logout.
        auth.loginWith(fixture::demoAccount().email, QStringLiteral("wrong-pass-word"));
        QTRY_COMPARE(recorder.events.size(), 1);
        auth.loginWith(fixture::demoAccount().email, Password);
        QTRY_COMPARE(recorder.events.size(), 2);
        auth.getChatMessageKeyWithChatServerKey(session::ChatServerKey, 1, session::ChatServerSecret);
        QTRY_COMPARE(recorder.events.size(), 3);
        auth.loginWithFacebookAccount(QStringLiteral("Aiko"), QString(), QStringLiteral("female"), QString(),
                                      QStringLiteral("100200300"), session::FacebookAccessToken);
        QTRY_COMPARE(recorder.events.size(), 4);
        // "wrong&secret" contains a character that gets percent-encoded, so both raw and encoded
        // forms are searched for below.
        auth.getChatMessageKeyWithChatServerKey(session::ChatServerKey, 1, QStringLiteral("wrong&secret"));
        QTRY_COMPARE(recorder.events.size(), 5);
        auth.logout();
        QTRY_COMPARE(recorder.events.size(), 6);
        {
            testsupport::Offline offline;
            auth.logout();
        }
        QTRY_COMPARE(recorder.events.size(), 7);

        // Restored before the checks, because a failing QVERIFY returns early and would leave the
        // capture handler installed.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        // Event 4 is the chat key request with the wrong secret, which must end in an error.
        QCOMPARE(recorder.events.at(4).left(9), QStringLiteral("keyError:"));
        // A non-empty log shows that capture worked, so the absence checks below are not empty
        // passes.
        QVERIFY(!capturedLog.isEmpty());
        const QString all = capturedLog.join(QLatin1Char('\n'));
        // Each secret is searched for raw, and the chat secret also in the percent-encoded form
        // used in the address.
        for (const QString &secret :
             {Password, QStringLiteral("wrong-pass-word"), session::LoginToken, session::FacebookLoginToken,
              session::ChatServerSecret, QString::fromLatin1(QUrl::toPercentEncoding(session::ChatServerSecret)),
              QStringLiteral("wrong&secret"), session::MessageKey, session::FacebookAccessToken})
            QVERIFY2(!all.contains(secret), qPrintable(QStringLiteral("the log holds ") + secret));
        // The texts handed to delegates hold none either.
        const QString events = recorder.events.join(QLatin1Char('\n'));
        // The delegate texts are searched for both tokens and for the wrong secret, raw and
        // encoded.
        for (const QString &secret : {session::LoginToken, session::FacebookLoginToken, QStringLiteral("wrong&secret"),
                                      QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("wrong&secret")))})
            QVERIFY2(!events.contains(secret), qPrintable(events));
    }

private:
    // Started once in initTestCase and shared by every test; its request log accumulates across
    // tests.
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_GUILESS_MAIN(TestAuth)
#include "tst_auth.moc"
