// Pushes shown on the desktop through the freedesktop notification service of a private session
// bus: a stand-in of the service lives in the test process. Without the service, a push only
// raises its badge; with it, the click on the notification delivers the push as tapped.
#include "support/testsupport.h"

#include "platform/desktopnotifier.h"
#include "platform/pushservice.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <optional>

namespace {

// Exported on the session bus with each public slot as a method of the notifications interface;
// every Notify call is recorded so the test can check what reached the service, and QDBusContext
// lets GetCapabilities answer with an error instead of a value.
class NotificationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown
    {
        QString summary;
        QString body;
        QStringList actions;
    };
    // One entry per Notify call, in the order the calls arrived.
    QList<Shown> shown;
    // What the service says it can do; a service without them leaves the question unanswered.
    std::optional<QStringList> capabilities;

public slots:
    // When capabilities is unset, sendErrorReply makes the caller receive an UnknownMethod error,
    // and the empty list returned afterwards is not sent as the reply.
    QStringList GetCapabilities()
    {
        if (!capabilities)
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("no capabilities here"));
        return capabilities.value_or(QStringList());
    }

    // Ids start at 101: the first call appends, size becomes 1, and 100 + 1 is returned, which is
    // the id the ActionInvoked signals in arrivingPush name.
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &, int)
    {
        shown.append({summary, body, actions});
        return uint(100 + shown.size());
    }
};

// `stand` is the session's notification service while this lives.
class OnTheBus
{
public:
    // Claims the service name first, then exports the slots of stand at the notifier's path;
    // registered() is true only if both steps succeed, so it is false if the name is already owned
    // on the bus.
    explicit OnTheBus(NotificationService *stand)
        : m_bus(QDBusConnection::sessionBus())
    {
        m_registered = m_bus.registerService(DesktopNotifier::Service) &&
            m_bus.registerObject(DesktopNotifier::Path, stand, QDBusConnection::ExportAllSlots);
    }
    // Releasing the path and the name lets a later test row or test function register again, or
    // run with no service at all.
    ~OnTheBus()
    {
        m_bus.unregisterObject(DesktopNotifier::Path);
        m_bus.unregisterService(DesktopNotifier::Service);
    }
    bool registered() const { return m_registered; }

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};

// The alert text becomes the notification body, and the whole object is what the tapped delivery
// must carry back.
const QByteArray MailPush =
    R"({"aps":{"alert":"New message","action":{"route":"mail/thread","request":{"user_id":2,"thread_id":1}}}})";

// Returns false only when no connection is made within the timeout; the bytes are flushed before
// the disconnect.
bool send(const QString &path, const QByteArray &bytes)
{
    QLocalSocket sender;
    sender.connectToServer(path);
    if (!sender.waitForConnected(testsupport::EventTimeoutMs))
        return false;
    sender.write(bytes);
    sender.flush();
    sender.disconnectFromServer();
    return true;
}

// Sent from the test's own session connection with the notifier's path and interface, so it
// arrives like a signal of the notification service.
void emitSignal(const QString &name, const QVariantList &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(DesktopNotifier::Path, DesktopNotifier::Interface, name);
    signal.setArguments(arguments);
    QDBusConnection::sessionBus().send(signal);
}

}

class TestDesktopNotifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void arrivingPush_data()
    {
        QTest::addColumn<bool>("service");
        QTest::addRow("no notification service: badge only") << false;
        QTest::addRow("notification service: its click is the tap") << true;
    }

    void arrivingPush()
    {
        // In the badge-only row onTheBus stays empty, so nobody owns the service name.
        QFETCH(bool, service);
        NotificationService stand;
        std::optional<OnTheBus> onTheBus;
        if (service) {
            onTheBus.emplace(&stand);
            QVERIFY(onTheBus->registered());
        }

        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("push"));
        PushService pushes;
        QVERIFY(pushes.startListening(path));
        QSignalSpy received(&pushes, &PushService::received);
        QSignalSpy notified(pushes.desktopNotifier(), &DesktopNotifier::notified);
        QVERIFY(send(path, MailPush));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.constFirst().at(1).value<PushService::AppState>(), PushService::AppState::Active);
        QTRY_COMPARE(notified.size(), 1);
        // The first argument of notified is true only when the service took the notification.
        QCOMPARE(notified.constFirst().at(0).toBool(), service);
        if (!service) {
            // The short wait shows that nothing delivers the push a second time when there is no
            // service.
            QTest::qWait(50);
            QCOMPARE(received.size(), 1);
            return;
        }
        QCOMPARE(stand.shown.size(), 1);
        QCOMPARE(stand.shown.constFirst().body, QStringLiteral("New message"));
        QVERIFY(stand.shown.constFirst().actions.contains(QStringLiteral("default")));

        // Another application's notification, or another action, is not ours to route.
        emitSignal(QStringLiteral("ActionInvoked"), {uint(999), QStringLiteral("default")});
        // Id 101 is the one Notify returned for the only notification shown, but the action is not
        // the default one.
        emitSignal(QStringLiteral("ActionInvoked"), {uint(101), QStringLiteral("other")});
        // The click: delivered again, as tapped, with the same payload; then closed.
        emitSignal(QStringLiteral("ActionInvoked"), {uint(101), QStringLiteral("default")});
        emitSignal(QStringLiteral("NotificationClosed"), {uint(101), uint(2)});
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received.at(1).at(1).value<PushService::AppState>(), PushService::AppState::Inactive);
        QCOMPARE(received.at(1).at(0).toMap(), QJsonDocument::fromJson(MailPush).object().toVariantMap());
        // After the close for id 101, the notifier holds nothing more for it.
        QTRY_COMPARE(pushes.desktopNotifier()->pendingCount(), 0);
        // The wait shows that the stray signals and the close add no further delivery.
        QTest::qWait(50);
        QCOMPARE(received.size(), 2);
    }

    // The site's text reaches the service as it reads the body: escaped where it reads markup (or
    // does not say), as written where it shows the text as it is.
    void bodyAsTheServiceReadsIt_data()
    {
        // An invalid QVariant stands for a service that answers GetCapabilities with an error.
        QTest::addColumn<QVariant>("capabilities");
        QTest::addColumn<QString>("body");
        // Traced from the alert sent below: the <i> tags are dropped and the entities are read,
        // giving "Tom & Jerry <3 now <b>", which is escaped again for a service that reads markup.
        const QString escaped = QStringLiteral("Tom &amp; Jerry &lt;3 now &lt;b&gt;");
        QTest::addRow("reads markup") << QVariant(QStringList{QStringLiteral("actions"), QStringLiteral("body"),
                                                              QStringLiteral("body-markup")})
                                      << escaped;
        QTest::addRow("shows text as it is") << QVariant(QStringList{QStringLiteral("actions"), QStringLiteral("body")})
                                             << QStringLiteral("Tom & Jerry <3 now <b>");
        QTest::addRow("does not say") << QVariant() << escaped;
    }

    void bodyAsTheServiceReadsIt()
    {
        QFETCH(QVariant, capabilities);
        QFETCH(QString, body);
        NotificationService stand;
        if (capabilities.isValid())
            stand.capabilities = capabilities.toStringList();
        const OnTheBus onTheBus(&stand);
        QVERIFY(onTheBus.registered());

        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("push"));
        PushService pushes;
        QVERIFY(pushes.startListening(path));
        // The push has an alert but no action, so only the body is checked here.
        const QJsonObject alert{
            {QStringLiteral("alert"), QStringLiteral("Tom &amp; Jerry &lt;3 <i>now</i> &lt;b&gt;")}};
        QVERIFY(send(path, QJsonDocument(QJsonObject{{QStringLiteral("aps"), alert}}).toJson(QJsonDocument::Compact)));
        // Waited for, since Notify reaches the service only through the event loop after the push
        // has arrived.
        QTRY_COMPARE(stand.shown.size(), 1);
        QCOMPARE(stand.shown.constFirst().body, body);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"
