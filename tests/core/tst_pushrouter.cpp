// Push routing decisions, the device token, the badge counters and the screen factory.
#include "core/badgecounters.h"
#include "core/pushrouter.h"
#include "core/screenfactory.h"
#include "platform/notificationcenter.h"
#include "platform/pushservice.h"
#include "platform/settings.h"
#include "support/testsupport.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

using State = PushService::AppState;

// Parses the JSON text into the map that a push delivers. Text that does not parse, or whose top
// level is not an object, gives an empty map, because QJsonDocument::object() of a null or array
// document is empty.
QVariantMap payload(const char *json)
{
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

// The user_id here is the number 4, while ProfileNotificationPush sends the text "4". The rows
// check that both forms are read as the same member.
const char *const FriendRequestPush =
    R"({"aps": {"notify": "friend", "action": {"route": "user/profile", "request": {"user_id": 4}}}})";
const char *const ProfileNotificationPush =
    R"({"aps": {"notify": "notification", "action": {"route": "user/profile", "request": {"user_id": "4"}}}})";
// The thread_id is the text "15" but the mail row expects notificationThreadId 15 as a number. The
// user_id 2 becomes notificationFriendId.
const char *const MailPush =
    R"({"aps": {"action": {"route": "mail/thread", "request": {"user_id": 2, "thread_id": "15"}}}})";
const char *const PhotoPush =
    R"({"aps": {"notify": "notification", "action": {"route": "photo/view", "request": {"item_id": 55, "type_id": "photo"}}}})";

}

class TestPushRouter : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a push, the app state and the signed-in flag, then the expected action, badge
    // notification name, friend-request flag, screen name and screen values. An empty screen name
    // means no screen may be set, and then the values column is not read.
    void routes_data()
    {
        QTest::addColumn<QVariantMap>("push");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("friendRequests");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("values");
        // States and actions are stored as int because the data columns are declared as int.
        // routes() casts them back to State or compares against int(actual.action).
        const int active = int(State::Active), inactive = int(State::Inactive), background = int(State::Background);
        const int ignore = int(PushRoute::Action::Ignore), post = int(PushRoute::Action::PostBadge),
                  open = int(PushRoute::Action::OpenShell);
        const QVariantMap none;

        // While the app is active every push only posts a badge notification. A notify of "friend"
        // picks the friend-request badge, the mail/thread route picks the mail badge, and anything
        // else falls back to the notification badge.
        QTest::addRow("active: friend request") << payload(FriendRequestPush) << active << true << post
                                                << "updateFriendRequestBadge" << false << "" << none;
        QTest::addRow("active: mail") << payload(MailPush) << active << true << post << "updateMailBadge" << false << ""
                                      << none;
        // The signed-in flag does not change the active case: a signed-out member still gets the
        // badge posted.
        QTest::addRow("active: item, signed out")
            << payload(PhotoPush) << active << false << post << "updateNotificationBadge" << false << "" << none;
        QTest::addRow("active: profile notification") << payload(ProfileNotificationPush) << active << true << post
                                                      << "updateNotificationBadge" << false << "" << none;
        // An empty map still counts as a push and takes the notification badge rather than being
        // ignored.
        QTest::addRow("active: empty payload")
            << QVariantMap() << active << true << post << "updateNotificationBadge" << false << "" << none;

        // Inactive means the member tapped the push. The mail route builds ChatViewController from
        // user_id 2 and the thread id text "15", read as the integer 15.
        QTest::addRow("tapped: mail thread")
            << payload(MailPush) << inactive << true << open << "" << false << "ChatViewController"
            << QVariantMap{{"notificationFriendId", 2}, {"notificationThreadId", 15}};
        // Background is handled the same as inactive: the tapped item push opens
        // CommentViewController with item_id 55 and type_id "photo".
        QTest::addRow("tapped: item") << payload(PhotoPush) << background << true << open << "" << false
                                      << "CommentViewController" << QVariantMap{{"itemID", 55}, {"itemType", "photo"}};
        // A tapped friend request sets needToShowFriendRequest and names no screen. The next row
        // shows that the user/profile route alone, with no notify key, is enough.
        QTest::addRow("tapped: friend request")
            << payload(FriendRequestPush) << inactive << true << open << "" << true << "" << none;
        QTest::addRow("tapped: friend request, no notify")
            << payload(R"({"aps": {"action": {"route": "user/profile"}}})") << inactive << true << open << "" << true
            << "" << none;
        // With notify "notification" the same user/profile route opens a profile screen instead,
        // with currentUserId 4 read from the text "4".
        QTest::addRow("tapped: profile notification")
            << payload(ProfileNotificationPush) << inactive << true << open << "" << false
            << "FriendProfileViewController" << QVariantMap{{"currentUserId", 4}};
        // A tapped push while signed out is the only row whose action is Ignore.
        QTest::addRow("tapped: signed out")
            << payload(MailPush) << inactive << false << ignore << "" << false << "" << none;
        // Null route and null ids still open the shell, but with no screen.
        QTest::addRow("tapped: nulls and missing")
            << payload(R"({"aps": {"action": {"route": null, "request": {"item_id": null, "type_id": null}}}})")
            << inactive << true << open << "" << false << "" << none;
        // Without ids the push opens the shell alone: no item or member is ever made up.
        QTest::addRow("tapped: mail without ids") << payload(R"({"aps": {"action": {"route": "mail/thread"}}})")
                                                  << inactive << true << open << "" << false << "" << none;
        // An aps that is a string rather than an object is still a tapped push: the shell opens
        // with no screen.
        QTest::addRow("tapped: aps of another kind")
            << payload(R"({"aps": "hello"})") << inactive << true << open << "" << false << "" << none;
        // A user_id that cannot be read as a number ("abc") gives no screen at all, rather than a
        // profile for member 0.
        QTest::addRow("tapped: profile of an unreadable member")
            << payload(
                   R"({"aps": {"notify": "notification", "action": {"route": "user/profile", "request": {"user_id": "abc"}}}})")
            << inactive << true << open << "" << false << "" << none;
    }

    // PushRouter::route is called directly, with no service attached, so each row checks only the
    // returned decision.
    void routes()
    {
        QFETCH(QVariantMap, push);
        QFETCH(int, state);
        QFETCH(bool, signedIn);
        QFETCH(int, action);
        QFETCH(QString, badge);
        QFETCH(bool, friendRequests);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, values);
        const PushRoute actual = PushRouter::route(push, State(state), signedIn);
        QCOMPARE(int(actual.action), action);
        QCOMPARE(actual.notificationName, badge);
        QCOMPARE(actual.needToShowFriendRequest, friendRequests);
        // A screen must be present exactly when the row names one. Its name and values are
        // compared only in that case.
        QCOMPARE(actual.screen.has_value(), !screen.isEmpty());
        if (actual.screen) {
            QCOMPARE(actual.screen->screen, screen);
            QCOMPARE(actual.screen->values, values);
        }
    }

    // The description form "<0a1b2c3d 4e5f6a7b>" loses its angle brackets and the space. Raw bytes
    // are written as lowercase hex, so 0x0A gives "0a". Empty input gives empty text in both
    // forms.
    void deviceTokenText()
    {
        QCOMPARE(PushRouter::deviceTokenFromDescription(QStringLiteral("<0a1b2c3d 4e5f6a7b>")),
                 QStringLiteral("0a1b2c3d4e5f6a7b"));
        QCOMPARE(PushRouter::deviceTokenFromDescription(QString()), QString());
        const QByteArray bytes = QByteArray::fromHex("0A1B2C3D4E5F6A7B");
        QCOMPARE(PushRouter::deviceTokenText(bytes), QStringLiteral("0a1b2c3d4e5f6a7b"));
        QCOMPARE(PushRouter::deviceTokenText(QByteArray()), QString());
    }

    // The stored token is removed first, so whatever is found afterwards was written by this
    // registration.
    void registrationStoresTheToken()
    {
        Settings::standard().removeObject(QStringLiteral("deviceToken"));
        PushService service;
        PushRouter::shared().attach(service);
        QSignalSpy registered(&service, &PushService::registered);
        service.registerForRemoteNotifications();
        QVERIFY(registered.wait(testsupport::EventTimeoutMs));
        const QString stored = Settings::standard().stringForKey(QStringLiteral("deviceToken")).value_or(QString());
        // 64 hex characters hold 32 bytes. Decoding the stored text must give exactly the bytes
        // carried by the first registered signal.
        QCOMPARE(stored.size(), 64);
        QCOMPARE(stored, stored.toLower());
        QCOMPARE(QByteArray::fromHex(stored.toLatin1()), registered.constFirst().constFirst().toByteArray());

        // A failed registration leaves the stored token as it was.
        service.failNextRegistration(QStringLiteral("no service"));
        QSignalSpy failed(&service, &PushService::registrationFailed);
        service.registerForRemoteNotifications();
        QVERIFY(failed.wait(testsupport::EventTimeoutMs));
        // The optional read back is compared with the text saved by the successful registration,
        // so the failure must neither clear nor overwrite it.
        QCOMPARE(Settings::standard().stringForKey(QStringLiteral("deviceToken")), stored);
    }

    // Two screens observe the badge notifications; the shared counter still rises once a push.
    void activePushesRaiseEachCounterOnce()
    {
        // BadgeCounters and PushRouter are shared across test functions, so all three counters are
        // reset before counting.
        PushService service;
        PushRouter &router = PushRouter::shared();
        router.attach(service);
        BadgeCounters &counters = BadgeCounters::shared();
        counters.reset(BadgeCounters::Kind::Friends);
        counters.reset(BadgeCounters::Kind::Mails);
        counters.reset(BadgeCounters::Kind::Notifications);
        // Both screens observe updateMailBadge. Two mail pushes times two observers gives the 4
        // checked below, while the mail counter rises only to 2.
        QObject firstScreen, secondScreen;
        int seen = 0;
        for (QObject *screen : {&firstScreen, &secondScreen})
            NotificationCenter::defaultCenter().addObserver(screen, QStringLiteral("updateMailBadge"),
                                                            [&seen](const auto &) { ++seen; });
        QSignalSpy routed(&router, &PushRouter::routed);
        bool shellOpened = false;
        router.setShellOpener([&shellOpened](const PushRoute &) { shellOpened = true; });

        // Three active pushes: two mail and one friend request. That gives 3 routed signals, mails
        // 2, friends 1 and notifications 0, and none of them may open the shell.
        service.deliver(payload(MailPush), State::Active);
        service.deliver(payload(MailPush), State::Active);
        service.deliver(payload(FriendRequestPush), State::Active);
        QCOMPARE(routed.size(), 3);
        QCOMPARE(seen, 4);
        QCOMPARE(counters.numberMails(), 2);
        QCOMPARE(counters.numberFriends(), 1);
        QCOMPARE(counters.numberNotifications(), 0);
        QVERIFY(!shellOpened);
        counters.reset(BadgeCounters::Kind::Mails);
        QCOMPARE(counters.numberMails(), 0);
        // The shared router would otherwise keep a lambda that refers to this function's local
        // flag after it returns.
        router.setShellOpener({});
    }

    void tappedPushesOpenTheShellOnlyWhenSignedIn()
    {
        PushService service;
        PushRouter &router = PushRouter::shared();
        router.attach(service);
        QList<PushRoute> opened;
        router.setShellOpener([&opened](const PushRoute &route) { opened << route; });

        // The signed-in state is read from the isUserLoginCompleted setting, not passed in. With
        // it false, a tapped push opens nothing.
        Settings::standard().setBool(QStringLiteral("isUserLoginCompleted"), false);
        service.deliver(payload(MailPush), State::Inactive);
        QVERIFY(opened.isEmpty());

        service.setLaunchPayload(payload(MailPush));
        // routeLaunchPayload returns true because a launch payload is there, even though nothing
        // is opened while signed out.
        QVERIFY(router.routeLaunchPayload(service));
        QVERIFY(opened.isEmpty());

        Settings::standard().setBool(QStringLiteral("isUserLoginCompleted"), true);
        // The same launch payload is routed again once signed in, so it is still held after the
        // first, signed-out attempt.
        QVERIFY(router.routeLaunchPayload(service));
        QCOMPARE(opened.size(), 1);
        // takeFirst empties the list, so the single entry checked next is the photo push delivered
        // afterwards.
        QCOMPARE(opened.takeFirst().screen->screen, QStringLiteral("ChatViewController"));
        service.deliver(payload(PhotoPush), State::Inactive);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.constFirst().screen->screen, QStringLiteral("CommentViewController"));

        // The screen it names is built by whoever registered it.
        QObject *made = ScreenFactory::shared().make(opened.constFirst().screen->request());
        // Nothing is registered under CommentViewController yet, so the factory returns null.
        QVERIFY(!made);
        // The registered builder copies itemID and itemType from the route's values, so the built
        // object shows what the push carried (55 and "photo").
        ScreenFactory::shared().registerScreen(QStringLiteral("CommentViewController"), [](const QVariantMap &values) {
            auto *object = new QObject;
            object->setProperty("itemID", values.value(QStringLiteral("itemID")));
            object->setProperty("itemType", values.value(QStringLiteral("itemType")));
            return object;
        });
        // The caller owns the object the factory returns, so it is held in a unique_ptr.
        std::unique_ptr<QObject> comment(ScreenFactory::shared().make(opened.constFirst().screen->request()));
        QVERIFY(comment);
        QCOMPARE(comment->property("itemID").toInt(), 55);
        QCOMPARE(comment->property("itemType").toString(), QStringLiteral("photo"));
        // The registration, the opener and the login setting are all undone because the factory,
        // router and settings are shared with other tests.
        ScreenFactory::shared().unregisterScreen(QStringLiteral("CommentViewController"));
        router.setShellOpener({});
        Settings::standard().removeObject(QStringLiteral("isUserLoginCompleted"));
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestPushRouter)
#include "tst_pushrouter.moc"
