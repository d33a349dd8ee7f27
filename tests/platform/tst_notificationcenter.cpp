/*
 * Tests NotificationCenter, which keeps handlers keyed by observer QObject and notification name,
 * and calls them with a NamedNotification that carries the name, the sender object and a user-info
 * map. The cases check that delivery follows registration order, and that removal works for one
 * name or for every name. They also check that destroying the observer drops its entries and frees
 * the handler, and what a handler may do to the centre while a post is running. The last case
 * checks that defaultCenter hands out one shared instance.
 */
#include "platform/notificationcenter.h"
#include "support/testsupport.h"

#include <memory>

class TestNotificationCenter : public QObject
{
    Q_OBJECT

    const QString badge = QStringLiteral("updateMailBadge");
    const QString other = QStringLiteral("StatusUploaded");

private slots:
    // The same observer registered twice for one name gives two entries, not one. The expected
    // "second", "first", "second again" shows that delivery follows registration order rather than
    // grouping by observer, and observerCount counts entries, so it is 3.
    void deliversInOrderWithObjectAndUserInfo()
    {
        NotificationCenter center;
        QObject first, second, third, sender;
        QStringList calls;
        const QVariantMap info{{QStringLiteral("id"), 7}};
        center.addObserver(&second, badge, [&](const NamedNotification &n) {
            calls << QStringLiteral("second");
            QCOMPARE(n.name, badge);
            QCOMPARE(n.object, &sender);
            QCOMPARE(n.userInfo, info);
        });
        center.addObserver(&first, badge, [&](const NamedNotification &) { calls << QStringLiteral("first"); });
        // Registered under the other name, so the badge post below must not reach it.
        center.addObserver(&third, other, [&](const NamedNotification &) { calls << QStringLiteral("other"); });
        center.addObserver(&second, badge, [&](const NamedNotification &) { calls << QStringLiteral("second again"); });

        center.post(badge, &sender, info);
        QCOMPARE(calls, (QStringList{"second", "first", "second again"}));
        QCOMPARE(center.observerCount(badge), 3);
        QCOMPARE(center.observerCount(QStringLiteral("nobody")), 0);
        // A post with no observers must simply return without calling anything.
        center.post(QStringLiteral("nobody"));
    }

    // Removing with a name drops only that name's entry for that observer; removing without a name
    // drops all of that observer's entries; other observers are never affected.
    void removal()
    {
        NotificationCenter center;
        QObject screen, keeper;
        int screenCalls = 0, keeperCalls = 0;
        center.addObserver(&screen, badge, [&](const NamedNotification &) { ++screenCalls; });
        center.addObserver(&screen, other, [&](const NamedNotification &) { ++screenCalls; });
        center.addObserver(&keeper, badge, [&](const NamedNotification &) { ++keeperCalls; });

        center.removeObserver(&screen, other);
        center.post(other);
        QCOMPARE(screenCalls, 0);
        center.post(badge);
        QCOMPARE(screenCalls, 1);

        center.addObserver(&screen, other, [&](const NamedNotification &) { ++screenCalls; });
        center.removeObserver(&screen); // every name
        center.post(badge);
        center.post(other);
        // screen stays at 1 because both of its entries are gone, while keeper saw both badge
        // posts, so it reached 2.
        QCOMPARE(screenCalls, 1);
        QCOMPARE(keeperCalls, 2);
        QCOMPARE(center.observerCount(badge), 1);
    }

    // The handler captures a shared_ptr by value, so the later use_count check proves that the
    // centre deletes the stored handler when the observer dies, rather than just skipping it.
    void destroyedObserverIsForgotten()
    {
        NotificationCenter center;
        int calls = 0;
        auto shared = std::make_shared<int>(0);
        {
            QObject screen;
            center.addObserver(&screen, badge, [&calls, shared](const NamedNotification &) { ++calls; });
            QCOMPARE(center.observerCount(badge), 1);
        }
        QCOMPARE(center.observerCount(badge), 0);
        center.post(badge);
        QCOMPARE(calls, 0);
        QCOMPARE(shared.use_count(), 1); // the handler itself was released

        // A new object at the same address is a new observer, with nothing left over.
        auto reused = std::make_unique<QObject>();
        center.addObserver(reused.get(), badge, [&](const NamedNotification &) { ++calls; });
        center.post(badge);
        QCOMPARE(calls, 1);
    }

    // What handlers may do to the centre while a post is under way.
    void reentrancy_data()
    {
        // Each row gives the action that observer a takes on its first call, and the calls
        // expected on the first and second badge posts. A removal or destruction of a later
        // observer takes effect within the same post. An observer added during a post waits for
        // the next post. A nested post is delivered at once, in the middle of the outer one.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("firstPost");
        QTest::addColumn<QStringList>("secondPost");

        QTest::addRow("removes itself") << "remove self" << QStringList{"a", "b", "c"} << QStringList{"b", "c"};
        QTest::addRow("removes a later one") << "remove c" << QStringList{"a", "b"} << QStringList{"a", "b"};
        QTest::addRow("adds another") << "add d" << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c", "d"};
        QTest::addRow("destroys itself") << "delete self" << QStringList{"a", "b", "c"} << QStringList{"b", "c"};
        QTest::addRow("destroys a later one") << "delete c" << QStringList{"a", "b"} << QStringList{"a", "b"};
        QTest::addRow("posts again") << "post nested" << QStringList{"a", "nested", "b", "c"}
                                     << QStringList{"a", "nested", "b", "c"};
    }

    void reentrancy()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, firstPost);
        QFETCH(QStringList, secondPost);

        NotificationCenter center;
        // The observers are held by unique_ptr so that a's handler can destroy a or c in the
        // middle of a post through reset.
        auto a = std::make_unique<QObject>();
        auto b = std::make_unique<QObject>();
        auto c = std::make_unique<QObject>();
        QObject d, nested;
        QStringList calls;
        bool acted = false;
        center.addObserver(a.get(), badge, [&](const NamedNotification &) {
            calls << QStringLiteral("a");
            // acted makes the action happen only once, so the second post shows its lasting
            // effect.
            if (acted)
                return;
            acted = true;
            if (action == QLatin1String("remove self"))
                center.removeObserver(a.get(), badge);
            else if (action == QLatin1String("remove c"))
                center.removeObserver(c.get());
            else if (action == QLatin1String("add d"))
                center.addObserver(&d, badge, [&](const NamedNotification &) { calls << QStringLiteral("d"); });
            else if (action == QLatin1String("delete self"))
                a.reset();
            else if (action == QLatin1String("delete c"))
                c.reset();
            else if (action == QLatin1String("post nested"))
                center.post(other);
        });
        center.addObserver(b.get(), badge, [&](const NamedNotification &) { calls << QStringLiteral("b"); });
        center.addObserver(c.get(), badge, [&](const NamedNotification &) { calls << QStringLiteral("c"); });
        center.addObserver(&nested, other, [&](const NamedNotification &) { calls << QStringLiteral("nested"); });

        center.post(badge);
        QCOMPARE(calls, firstPost);
        calls.clear();
        // Only the nested post is re-armed, so the second post repeats the same four calls.
        if (action == QLatin1String("post nested"))
            acted = false;
        center.post(badge);
        QCOMPARE(calls, secondPost);
    }

    void defaultCenterIsOneObject()
    {
        // The observer dies at the end of this function, and by the rule tested above, that also
        // clears it from the shared centre.
        QCOMPARE(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
        QObject observer;
        int calls = 0;
        NotificationCenter::defaultCenter().addObserver(&observer, badge, [&](const NamedNotification &) { ++calls; });
        NotificationCenter::defaultCenter().post(badge);
        QCOMPARE(calls, 1);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestNotificationCenter)
#include "tst_notificationcenter.moc"
