// The remote-notification stand-in: the device token, and payloads over the local socket.
#include "platform/pushservice.h"
#include "platform/settings.h"
#include "support/testsupport.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

QStringList capturedLog;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog << message;
}

// Connects, writes and, unless asked to keep it open, closes. Connecting and writing to a local
// socket complete in the kernel, so the service's own event loop need not run meanwhile.
std::unique_ptr<QLocalSocket> send(const QString &path, const QByteArray &bytes, bool keepOpen = false)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(path);
    if (!socket->waitForConnected(testsupport::EventTimeoutMs))
        return nullptr;
    socket->write(bytes);
    if (!socket->waitForBytesWritten(testsupport::EventTimeoutMs))
        return nullptr;
    if (!keepOpen)
        socket->disconnectFromServer();
    return socket;
}

}

class TestPushService : public QObject
{
    Q_OBJECT

private slots:
    void tokenIsMadeOnceAndKept()
    {
        Settings::standard().removeObject(PushService::TokenSettingsKey);
        PushService service;
        QSignalSpy registered(&service, &PushService::registered);
        service.registerForRemoteNotifications();
        QCOMPARE(registered.size(), 0); // answered later, as the platform does
        QVERIFY(registered.wait(testsupport::EventTimeoutMs));
        const QByteArray first = registered.constFirst().constFirst().toByteArray();
        QCOMPARE(first.size(), 32);
        QCOMPARE(Settings::standard().stringForKey(PushService::TokenSettingsKey), QString::fromLatin1(first.toHex()));

        PushService later;
        QSignalSpy again(&later, &PushService::registered);
        later.registerForRemoteNotifications();
        QVERIFY(again.wait(testsupport::EventTimeoutMs));
        QCOMPARE(again.constFirst().constFirst().toByteArray(), first);

        // A damaged stored token is replaced by a new one.
        Settings::standard().setString(PushService::TokenSettingsKey, QStringLiteral("zz"));
        PushService repaired;
        QSignalSpy fresh(&repaired, &PushService::registered);
        repaired.registerForRemoteNotifications();
        QVERIFY(fresh.wait(testsupport::EventTimeoutMs));
        QCOMPARE(fresh.constFirst().constFirst().toByteArray().size(), 32);
        QVERIFY(fresh.constFirst().constFirst().toByteArray() != first);
    }

    void failedRegistration()
    {
        PushService service;
        QSignalSpy registered(&service, &PushService::registered);
        QSignalSpy failed(&service, &PushService::registrationFailed);
        service.failNextRegistration(QStringLiteral("no notification service"));
        service.registerForRemoteNotifications();
        QVERIFY(failed.wait(testsupport::EventTimeoutMs));
        QCOMPARE(failed.constFirst().constFirst().toString(), QStringLiteral("no notification service"));
        QCOMPARE(registered.size(), 0);
        service.registerForRemoteNotifications();
        QVERIFY(registered.wait(testsupport::EventTimeoutMs));
    }

    void launchPayloadAndBadge()
    {
        PushService service;
        QVERIFY(!service.launchPayload().has_value());
        service.setLaunchPayload(QVariantMap{{QStringLiteral("aps"), QVariantMap{}}});
        QVERIFY(service.launchPayload()->contains(QStringLiteral("aps")));
        service.setBadge(0);
        QCOMPARE(service.badge(), 0);
    }

    void payloadsOverTheLocalSocket_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("keepOpen");
        QTest::addColumn<bool>("delivered");
        QTest::addRow("object, closed") << QByteArray(R"({"aps": {"action": {"route": "mail/thread"}}})") << false
                                        << true;
        QTest::addRow("object, newline, kept open") << QByteArray("{\"aps\": {}}\n") << true << true;
        QTest::addRow("not JSON") << QByteArray("secret-looking garbage {") << false << false;
        QTest::addRow("JSON array") << QByteArray("[1, 2]") << false << false;
        QTest::addRow("too large") << QByteArray("{\"a\": \"" + QByteArray(PushService::MaxPayloadBytes, 'x') + "\"}")
                                   << false << false;
    }

    void payloadsOverTheLocalSocket()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, keepOpen);
        QFETCH(bool, delivered);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("push"));
        PushService service;
        service.setAppStateProvider([] { return PushService::AppState::Inactive; });
        QVERIFY(service.startListening(path));
        QVERIFY(service.isListening());
        // Only the owner may open the socket.
        QCOMPARE(QFileInfo(path).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());

        QSignalSpy received(&service, &PushService::received);
        capturedLog.clear();
        const QtMessageHandler previous = qInstallMessageHandler(&captureMessage);
        const auto sender = send(path, bytes, keepOpen);
        QVERIFY(sender);
        // A second, well-formed sender shows that a bad one does not block the channel.
        const auto marker = send(path, R"({"marker": 1})");
        QVERIFY(marker);
        if (delivered) {
            QTRY_COMPARE(received.size(), 2);
        } else {
            QTRY_COMPARE(received.size(), 1);
            QTRY_VERIFY(capturedLog.join(QLatin1Char('\n')).contains(QStringLiteral("dropped")));
        }
        if (keepOpen) // the service ends the connection once the payload is complete
            QTRY_COMPARE(sender->state(), QLocalSocket::UnconnectedState);
        qInstallMessageHandler(previous);

        QList<QVariantMap> payloads;
        for (const QList<QVariant> &arguments : std::as_const(received)) {
            payloads << arguments.constFirst().toMap();
            QCOMPARE(arguments.at(1).value<PushService::AppState>(), PushService::AppState::Inactive);
        }
        QVERIFY(std::any_of(payloads.cbegin(), payloads.cend(),
                            [](const QVariantMap &p) { return p.value(QStringLiteral("marker")).toInt() == 1; }));
        if (delivered) {
            QVERIFY(payloads.contains(QJsonDocument::fromJson(bytes).object().toVariantMap()));
        } else {
            const QString log = capturedLog.join(QLatin1Char('\n'));
            QVERIFY2(!log.contains(QStringLiteral("garbage")) && !log.contains(QStringLiteral("xxxx")),
                     qPrintable(log));
        }
    }

    // The site's tags and entities reach the notifier as the plain text they stand for.
    void notificationBodyIsPlainText_data()
    {
        QTest::addColumn<QVariant>("alert");
        QTest::addColumn<QString>("body");
        QTest::addRow("plain") << QVariant(QStringLiteral("Ana liked your photo")) << "Ana liked your photo";
        QTest::addRow("ampersand entity")
            << QVariant(QStringLiteral("Tom &amp; Jerry commented")) << "Tom & Jerry commented";
        QTest::addRow("bare ampersand") << QVariant(QStringLiteral("Salt & pepper")) << "Salt & pepper";
        QTest::addRow("link and bold") << QVariant(
                                              QStringLiteral("<b>Ana</b> wrote on <a href=\"http://x\">your wall</a>"))
                                       << "Ana wrote on your wall";
        QTest::addRow("image") << QVariant(QStringLiteral("Look <img src=\"http://x/p.png\"> here")) << "Look  here";
        QTest::addRow("escaped tag stays text")
            << QVariant(QStringLiteral("I &lt;3 this &quot;now&quot;")) << "I <3 this \"now\"";
        QTest::addRow("object with body")
            << QVariant(QVariantMap{{QStringLiteral("body"), QStringLiteral("<i>Ben</i> &gt; all")}}) << "Ben > all";
        QTest::addRow("not a text") << QVariant(42) << "";
    }

    void notificationBodyIsPlainText()
    {
        QFETCH(QVariant, alert);
        QFETCH(QString, body);
        const QVariantMap payload{{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), alert}}}};
        QCOMPARE(PushService::notificationBody(payload), body);
    }

    void staleSocketFileIsReplaced()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("push"));
        {
            PushService first;
            QVERIFY(first.startListening(path));
        }
        QFile stale(path);
        if (!stale.exists()) {
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.close();
        }
        PushService second;
        QVERIFY(second.startListening(path));
        QSignalSpy received(&second, &PushService::received);
        QVERIFY(send(path, R"({"aps": {}})"));
        QTRY_COMPARE(received.size(), 1);
        second.stopListening();
        QVERIFY(!second.isListening());
    }

    // A second start finds the first one listening: it leaves the socket (and the pushes) to it
    // and can only ask it to come forward, which is no push.
    void aSecondClientLeavesTheSocketToTheFirst()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("push"));
        PushService first;
        QVERIFY(first.startListening(path));
        QVERIFY(!first.anotherClientListens());
        PushService second;
        QVERIFY(!second.startListening(path));
        QVERIFY(second.anotherClientListens());
        QVERIFY(!second.isListening());

        QSignalSpy received(&first, &PushService::received);
        QSignalSpy activated(&first, &PushService::activationRequested);
        QVERIFY(send(path, R"({"aps": {}})"));
        QTRY_COMPARE(received.size(), 1);
        QVERIFY(PushService::askRunningClientToShow(path));
        QTRY_COMPARE(activated.size(), 1);
        QTest::qWait(100); // nothing more comes
        QCOMPARE(received.size(), 1);

        // A second start given a push hands it over: the first comes forward and opens it as
        // tapped.
        QSignalSpy tapped(&first, &PushService::received);
        const QVariantMap push{{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), QStringLiteral("Hi")}}}};
        QVERIFY(PushService::askRunningClientToShow(path, push));
        QTRY_COMPARE(tapped.size(), 1);
        QCOMPARE(activated.size(), 2);
        QCOMPARE(tapped.first().at(0).toMap(), push);
        QCOMPARE(tapped.first().at(1).value<PushService::AppState>(), PushService::AppState::Inactive);

        first.stopListening();
        QVERIFY(!PushService::askRunningClientToShow(path));
        QVERIFY(second.startListening(path)); // the file left behind is no client
        QVERIFY(!second.anotherClientListens());
    }

    // Two clients started together: the one that took the socket's lock owns the socket even
    // before it listens, so the other neither listens nor removes the socket file from under it.
    void aClientStillStartingKeepsTheSocket()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("push"));
        {
            // A run that ended left its socket file behind.
            PushService ended;
            QVERIFY(ended.startListening(path));
        }
        QLockFile starting(path + QStringLiteral(".lock"));
        QVERIFY(starting.tryLock(0));
        PushService second;
        QVERIFY(!second.startListening(path));
        QVERIFY(second.anotherClientListens());
        QVERIFY(!second.isListening());
        // Once the starting client has gone without listening, the socket is free again.
        starting.unlock();
        QVERIFY(second.startListening(path));
        QVERIFY(!second.anotherClientListens());
    }

    // Taking the socket at start sends nothing to the disk from the window's thread (so nothing
    // there waits for the disk; the kernel counts the bytes a thread gives the storage), whether the lock file is new
    // or left by a run that ended without stopping; the lock is free again once its holder stopped.
    void takingTheSocketWritesNothing_data()
    {
        QTest::addColumn<bool>("leftByAnEndedRun");
        QTest::addRow("no lock file yet") << false;
        QTest::addRow("lock file of a run that ended") << true;
    }

    void takingTheSocketWritesNothing()
    {
        QFETCH(bool, leftByAnEndedRun);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("push"));
        if (leftByAnEndedRun) {
            QFile left(path + QStringLiteral(".lock"));
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write("4242\nquorvia\nhost\n");
        }
        // What the lock file holds, read as another process would.
        const QString lockPath = path + QStringLiteral(".lock");
        const auto held = [&lockPath] {
            QFile lock(lockPath);
            return lock.open(QIODevice::ReadOnly) ? lock.readAll() : QByteArray();
        };
        const QByteArray before = held();
        PushService first;
        QVERIFY(first.startListening(path));
        // The lock is the kernel's on the file: nothing is written into it, so nothing is forced
        // to the disk on the way.
        QVERIFY(QFileInfo::exists(lockPath));
        QCOMPARE(held(), before);
        PushService second;
        QVERIFY(!second.startListening(path));
        QVERIFY(second.anotherClientListens());
        first.stopListening();
        QVERIFY(second.startListening(path));
    }

    // The demo's way of sending a push: the fixture program's "push" command.
    void fixtureProgramDeliversAPush()
    {
        const QString program = QStringLiteral(FIXTURE_SITE_PROGRAM);
        QVERIFY2(QFileInfo::exists(program), qPrintable(program));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("push"));
        PushService service;
        QVERIFY(service.startListening(path));
        QSignalSpy received(&service, &PushService::received);
        const QByteArray payload =
            R"({"aps": {"action": {"route": "mail/thread", "request": {"user_id": 2, "thread_id": 5}}}})";
        QProcess sender;
        sender.start(program, {QStringLiteral("push"), QString::fromUtf8(payload), QStringLiteral("--socket"), path});
        QTRY_COMPARE(received.size(), 1);
        QTRY_COMPARE(sender.state(), QProcess::NotRunning);
        QCOMPARE(sender.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sender.exitCode(), 0);
        QCOMPARE(received.constFirst().constFirst().toMap(), QJsonDocument::fromJson(payload).object().toVariantMap());

        // The program refuses what is not a JSON object, and says so when nobody listens.
        QCOMPARE(QProcess::execute(program,
                                   {QStringLiteral("push"), QStringLiteral("[1]"), QStringLiteral("--socket"), path}),
                 2);
        service.stopListening();
        QCOMPARE(QProcess::execute(program,
                                   {QStringLiteral("push"), QStringLiteral("{}"), QStringLiteral("--socket"), path}),
                 1);
    }

    void defaultPathIsInThePrivateRuntimeFolder()
    {
        const QString path = PushService::defaultSocketPath();
        if (path.isEmpty())
            QSKIP("no runtime folder on this machine");
        QVERIFY(path.endsWith(QStringLiteral("/quorvia-push")));
        const QFileInfo folder(QFileInfo(path).absolutePath());
        QCOMPARE(folder.ownerId(), uint(getuid()));
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestPushService)
#include "tst_pushservice.moc"
