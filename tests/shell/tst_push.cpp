// Pushes reaching a running client: in front they only raise a badge; tapped while signed in
// they open a fresh shell with the named screen above it; tapped while signed out nothing happens.
#include "apptesting.h"
#include "support/testsupport.h"

#include "application.h"
#include "core/badgecounters.h"
#include "core/routes.h"
#include "fixture-site/fixturesite.h"
#include "platform/pushservice.h"
#include "platform/ui/animations.h"
#include "shell/appdelegate.h"
#include "shell/splashviewcontroller.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace apptesting;
using State = PushService::AppState;

namespace {

// A view controller that only keeps the screen name and the values it was built with. The router's
// request can then be checked without building the real screen behind that name.
class NamedScreen : public ViewController
{
public:
    NamedScreen(const QString &name, const QVariantMap &values)
        : name(name)
        , values(values)
    {
    }
    QString name;
    QVariantMap values;
};

// Parses a JSON literal and returns its top-level object as a variant map, the form
// PushService::deliver takes. If the text is not a JSON object, Qt gives an empty map.
QVariantMap payload(const char *json)
{
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

// This push carries a notify kind and a numeric user id. The signed-in table expects it to open
// only a fresh shell, and the in-front table expects it to raise the Friends counter.
const char *const FriendRequestPush =
    R"({"aps": {"notify": "friend", "action": {"route": "user/profile", "request": {"user_id": 4}}}})";
// Here the user id arrives as the string "4", not as a number. The table compares the profile
// screen's currentUserId against QVariant(4).
const char *const ProfilePush =
    R"({"aps": {"notify": "notification", "action": {"route": "user/profile", "request": {"user_id": "4"}}}})";
// This push has no notify key. The tables expect its thread_id on the chat screen as
// notificationThreadId and a raise of the Mails counter.
const char *const MailPush =
    R"({"aps": {"action": {"route": "mail/thread", "request": {"user_id": 2, "thread_id": 15}}}})";
// The table expects type_id to reach the comment screen as itemType, and this push to raise the
// Notifications counter.
const char *const PhotoPush =
    R"({"aps": {"action": {"route": "photo/view", "request": {"item_id": 55, "type_id": "photo"}}}})";

}

class TestPush : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Animations::setDurationScale(0);
        Application::registerScreens();
        // Stand-ins record what the router asked for, also in place of screens that are built.
        for (const char *name : {"FriendProfileViewController", "ChatViewController", "CommentViewController"}) {
            // The name is captured by value so that each factory keeps its own screen name once
            // the loop moves on.
            const QString screen = QLatin1String(name);
            ScreenFactory::shared().registerScreen(
                screen, [screen](const QVariantMap &values) { return new NamedScreen(screen, values); });
        }
        m_site = testsupport::startSite();
    }

    // Runs before every test function. The site must be quiet, and stored settings are wiped so
    // that a member signed in by one test does not carry over; the signed-out test depends on
    // this.
    void init()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        clearSettings();
    }

    void tappedWhileSignedIn_data()
    {
        QTest::addColumn<QByteArray>("push");
        // The app state is kept as an int column and turned back with State(state).
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("screen"); // "" : the shell alone
        QTest::addColumn<QString>("valueKey");
        QTest::addColumn<QVariant>("value");
        QTest::addRow("member profile, inactive")
            << QByteArray(ProfilePush) << int(State::Inactive) << "FriendProfileViewController"
            << "currentUserId" << QVariant(4);
        QTest::addRow("mail thread, background")
            << QByteArray(MailPush) << int(State::Background) << "ChatViewController"
            << "notificationThreadId" << QVariant(15);
        QTest::addRow("item, inactive") << QByteArray(PhotoPush) << int(State::Inactive) << "CommentViewController"
                                        << "itemType" << QVariant(QStringLiteral("photo"));
        // An empty screen, an empty key and an invalid value mean the test expects a stack of one
        // and skips the screen check.
        QTest::addRow("friend request: the shell alone") << QByteArray(FriendRequestPush) << int(State::Inactive) << ""
                                                         << "" << QVariant();
    }

    void tappedWhileSignedIn()
    {
        QFETCH(QByteArray, push);
        QFETCH(int, state);
        QFETCH(QString, screen);
        QFETCH(QString, valueKey);
        QFETCH(QVariant, value);
        storeSignedInMember();
        PushService service;
        AppDelegate delegate(&service);
        // With a stored member, launching puts a shell on top. It is held in a QPointer, which
        // becomes null when that controller is deleted.
        delegate.didFinishLaunching();
        NavigationController *root = delegate.rootNavigationController();
        QPointer<ViewController> firstShell = root->topViewController();
        QSignalSpy opened(&delegate, &AppDelegate::pushShellOpened);

        // The count is checked right after deliver returns, with no event loop run in between. So
        // the shell must be opened within this call.
        service.deliver(payload(push.constData()), State(state));
        QCOMPARE(opened.size(), 1);
        const QList<ViewController *> stack = root->viewControllers();
        // For the mail row the stack holds two entries, the new container and ChatViewController
        // above it. For the friend request row it holds only the container.
        QCOMPARE(stack.size(), screen.isEmpty() ? 1 : 2);
        auto *container = qobject_cast<SidePanelController *>(stack.at(0));
        QVERIFY(container);
        QVERIFY(container != firstShell);
        // The delegate's navigation controller must now be the new container's centre panel, so
        // that later navigation lands in the new shell.
        QCOMPARE(delegate.navigationController(), container->centerPanel());
        if (!screen.isEmpty()) {
            auto *named = dynamic_cast<NamedScreen *>(root->topViewController());
            QVERIFY(named);
            QCOMPARE(named->name, screen);
            QCOMPARE(named->values.value(valueKey), value);
        }
        // The old shell is only gone once pending work has run. Before settle() the QPointer may
        // still hold it.
        settle();
        QVERIFY(!firstShell); // the previous shell is gone with the old stack
    }

    // No member is stored, because init cleared the settings, so launching shows the splash alone.
    // A tapped mail push must leave exactly that one-entry stack.
    void tappedWhileSignedOutIsIgnored()
    {
        PushService service;
        AppDelegate delegate(&service);
        delegate.didFinishLaunching();
        NavigationController *root = delegate.rootNavigationController();
        ViewController *splash = root->topViewController();
        service.deliver(payload(MailPush), State::Inactive);
        QCOMPARE(root->viewControllers(), QList<ViewController *>{splash});
        QVERIFY(qobject_cast<SplashViewController *>(splash));
    }

    void inFrontOnlyRaisesABadge_data()
    {
        QTest::addColumn<QByteArray>("push");
        // The counter kind is kept as an int and cast back to BadgeCounters::Kind in the test.
        QTest::addColumn<int>("counter");
        QTest::addRow("friend request") << QByteArray(FriendRequestPush) << int(BadgeCounters::Kind::Friends);
        QTest::addRow("mail") << QByteArray(MailPush) << int(BadgeCounters::Kind::Mails);
        QTest::addRow("item") << QByteArray(PhotoPush) << int(BadgeCounters::Kind::Notifications);
    }

    void inFrontOnlyRaisesABadge()
    {
        QFETCH(QByteArray, push);
        QFETCH(int, counter);
        storeSignedInMember();
        PushService service;
        AppDelegate delegate(&service);
        delegate.didFinishLaunching();
        NavigationController *root = delegate.rootNavigationController();
        const QList<ViewController *> before = root->viewControllers();
        const auto kind = BadgeCounters::Kind(counter);
        // The counter is reset first, so a value of exactly 1 proves one increment from this push
        // with the app active.
        BadgeCounters::shared().reset(kind);
        service.deliver(payload(push.constData()), State::Active);
        QCOMPARE(BadgeCounters::shared().value(kind), 1);
        QCOMPARE(root->viewControllers(), before);
    }

    // Over the socket, with the window open but not focused: the push counts as in front, so it
    // raises the badge and keeps the open screens (the click on its desktop notification taps it).
    void unfocusedWindowKeepsItsScreens()
    {
        storeSignedInMember();
        // The temporary directory gives each run its own socket path and is removed when the test
        // ends.
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("push"));
        PushService service;
        // The service must be listening before the sender connects, or waitForConnected fails.
        QVERIFY(service.startListening(path));
        AppDelegate delegate(&service);
        delegate.didFinishLaunching();
        NavigationController *root = delegate.rootNavigationController();
        // Checks the precondition that no window has focus, so this really is the unfocused case.
        QVERIFY(QApplication::activeWindow() == nullptr);
        const QList<ViewController *> before = root->viewControllers();
        BadgeCounters::shared().reset(BadgeCounters::Kind::Mails);
        QSignalSpy received(&service, &PushService::received);
        QLocalSocket sender;
        sender.connectToServer(path);
        QVERIFY(sender.waitForConnected(testsupport::EventTimeoutMs));
        // The raw JSON bytes are written with no framing. Flushing before disconnecting makes sure
        // they are sent.
        sender.write(MailPush);
        sender.flush();
        sender.disconnectFromServer();
        // Socket delivery is asynchronous, so QTRY_COMPARE runs the event loop until the spy sees
        // the signal or times out.
        QTRY_COMPARE(received.size(), 1);
        // The signal's second argument is the state the service chose, which for a socket push
        // here is Active.
        QCOMPARE(received.constFirst().at(1).value<State>(), State::Active);
        // The shell's own badge answer may land too: the push raised the counter, whatever it was.
        QVERIFY(BadgeCounters::shared().value(BadgeCounters::Kind::Mails) >= 1);
        QCOMPARE(root->viewControllers(), before);
    }

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestPush)
#include "tst_push.moc"
