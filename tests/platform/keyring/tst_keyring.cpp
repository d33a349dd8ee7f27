#include "platform/secretstore.h"
#include "platform/settings.h"
#include "support/testsupport.h"

#include <QFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// The keyring, answering late, as one that is still starting, unlocking or busy does: every
// answer comes 200 ms after the real keyring gave it.
class SlowKeyring : public SecretStore::Backend
{
public:
    explicit SlowKeyring(const QString &service)
        : m_keyring(SecretStore::keyringBackend(service))
    {
    }
    void read(const QString &key, ReadDone done) override
    {
        m_keyring->read(key, [this, done = std::move(done)](const std::optional<QString> &value, bool ok) {
            QTimer::singleShot(200, &m_context, [done, value, ok] { done(value, ok); });
        });
    }
    void write(const QString &key, const QString &value, Done done) override
    {
        m_keyring->write(key, value, later(std::move(done)));
    }
    void remove(const QString &key, Done done) override { m_keyring->remove(key, later(std::move(done))); }

private:
    Done later(Done done)
    {
        return
            [this, done = std::move(done)](bool ok) { QTimer::singleShot(200, &m_context, [done, ok] { done(ok); }); };
    }

    std::unique_ptr<SecretStore::Backend> m_keyring;
    QObject m_context;
};

// Waits, running the test's own loop, for the store's start-up read to end.
bool loaded(SecretStore &store)
{
    store.startLoading();
    return QTest::qWaitFor([&] { return store.isLoaded(); }, testsupport::EventTimeoutMs);
}

// Waits, running the test's own loop, until the keyring has answered every change of `store`.
bool saved(SecretStore &store)
{
    bool done = false;
    store.whenSaved(nullptr, [&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, testsupport::EventTimeoutMs);
}

// The store's operations, each started as a caller on the GUI thread starts it: `start` returns
// at once and calls `done` with what the caller gets once the keyring has answered.
using Operation = std::function<void(SecretStore &store, std::function<void(QString)> done)>;

QString tokenOf(const SecretStore &store)
{
    return store.value(SecretStore::Token).value_or(QStringLiteral("<absent>"));
}

}

Q_DECLARE_METATYPE(Operation)

// Runs against a real Secret Service (a throwaway keyring in a private D-Bus session).
class TestKeyring : public QObject
{
    Q_OBJECT

    // A store over the test keyring, its start-up read ended.
    static std::unique_ptr<SecretStore> freshStore()
    {
        auto store = std::make_unique<SecretStore>(SecretStore::keyringBackend(QStringLiteral("quorvia-test")));
        if (!loaded(*store))
            qWarning("The test keyring did not answer the start-up read");
        return store;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("QUORVIA_TEST_KEYRING"))
            QSKIP("needs the private keyring of scripts/with-keyring");
    }

    void nothingStoredReadsAbsent()
    {
        const auto store = freshStore();
        for (const QString &key : SecretStore::knownKeys())
            QCOMPARE(store->value(key), std::nullopt);
    }

    void valuesSurviveInTheKeyringAndCanBeRemoved()
    {
        const QString token = QStringLiteral("tok-ÄÖ-%1").arg(QCoreApplication::applicationPid());
        const QString secret = QStringLiteral("chat secret with spaces & symbols");
        const QString messageKey = QString();
        {
            const auto store = freshStore();
            store->setValue(SecretStore::Token, token);
            store->setValue(SecretStore::ChatServerSecret, secret);
            store->setValue(SecretStore::MessageKey, messageKey);
            QCOMPARE(store->value(SecretStore::Token), token); // served from memory at once
            QVERIFY(saved(*store));
        }
        {
            const auto store = freshStore();
            QCOMPARE(store->value(SecretStore::Token), token);
            QCOMPARE(store->value(SecretStore::ChatServerSecret), secret);
            QCOMPARE(store->value(SecretStore::MessageKey), messageKey); // "" stays apart from absent
            store->remove(SecretStore::Token);
            store->remove(SecretStore::Token); // removing what is gone is no failure
            QCOMPARE(store->value(SecretStore::Token), std::nullopt);
            QVERIFY(saved(*store));
        }
        {
            const auto store = freshStore();
            QCOMPARE(store->value(SecretStore::Token), std::nullopt);
            QCOMPARE(store->value(SecretStore::ChatServerSecret), secret);
            store->remove(SecretStore::ChatServerSecret);
            store->remove(SecretStore::MessageKey);
            QVERIFY(saved(*store));
        }
    }

    // A write or removal inside a sign-in answer or a sign-out must not let other answers, timers
    // or pushes run in the middle of it.
    void changesNeverWaitInANestedEventLoop()
    {
        const auto store = freshStore();
        bool timerRan = false;
        QTimer::singleShot(0, this, [&] { timerRan = true; });
        store->setValue(SecretStore::Token, QStringLiteral("first"));
        store->setValue(SecretStore::Token, QStringLiteral("second"));
        store->setValue(SecretStore::MessageKey, QStringLiteral("key"));
        store->remove(SecretStore::MessageKey);
        QVERIFY(!timerRan);
        QCOMPARE(store->value(SecretStore::Token), QStringLiteral("second"));
        QCOMPARE(store->value(SecretStore::MessageKey), std::nullopt);
        QVERIFY(store->hasPendingChanges());

        // The keyring ends as the memory did: the changes arrive in the order they were made.
        QVERIFY(saved(*store));
        QVERIFY(!store->hasPendingChanges());
        const auto reread = freshStore();
        QCOMPARE(reread->value(SecretStore::Token), QStringLiteral("second"));
        QCOMPARE(reread->value(SecretStore::MessageKey), std::nullopt);

        reread->remove(SecretStore::Token);
        QVERIFY(saved(*reread));
        QCOMPARE(freshStore()->value(SecretStore::Token), std::nullopt);
    }

    // A start-up read runs while the caller goes on; those waiting for it hear once it has ended,
    // in the order they asked, unless they have gone; later ones hear at once.
    void whenLoadedCallsBackOnceTheReadHasEnded()
    {
        {
            const auto store = freshStore();
            store->setValue(SecretStore::Token, QStringLiteral("read-at-start"));
            QVERIFY(saved(*store));
        }
        SecretStore store(SecretStore::keyringBackend(QStringLiteral("quorvia-test")));
        store.startLoading();
        QVERIFY(!store.isLoaded());
        QStringList heard;
        QObject first;
        auto gone = std::make_unique<QObject>();
        store.whenLoaded(
            &first, [&] { heard << QStringLiteral("first:") + store.value(SecretStore::Token).value_or(QString()); });
        store.whenLoaded(gone.get(), [&] { heard << QStringLiteral("gone"); });
        store.whenLoaded(nullptr, [&] { heard << QStringLiteral("no context"); });
        gone.reset();
        QVERIFY(heard.isEmpty());
        QTRY_VERIFY(store.isLoaded());
        QCOMPARE(heard, (QStringList{QStringLiteral("first:read-at-start"), QStringLiteral("no context")}));
        store.whenLoaded(&first, [&] { heard << QStringLiteral("later"); });
        QCOMPARE(heard.last(), QStringLiteral("later"));
        store.remove(SecretStore::Token);
        QVERIFY(saved(store));
    }

    void operationsLetTheCallersLoopRun_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("keyringAfter");
        QTest::addColumn<bool>("fromLoaded"); // else from a store whose start-up read has not begun

        QTest::addRow("start-up read") << Operation([](SecretStore &store, std::function<void(QString)> done) {
            store.startLoading();
            store.whenLoaded(nullptr, [&store, done] { done(tokenOf(store)); });
        }) << "stored"
                                       << "stored" << false;
        // A secret asked for before the keyring has answered: the caller waits for the read
        // through its own loop, never inside the store.
        QTest::addRow("read before the start-up read ended")
            << Operation([](SecretStore &store, std::function<void(QString)> done) {
                   store.startLoading();
                   if (store.value(SecretStore::Token))
                       return done(QStringLiteral("<served before the keyring answered>"));
                   store.whenLoaded(nullptr, [&store, done] { done(tokenOf(store)); });
               })
            << "stored"
            << "stored" << false;
        QTest::addRow("write") << Operation([](SecretStore &store, std::function<void(QString)> done) {
            store.setValue(SecretStore::Token, QStringLiteral("written"));
            store.whenSaved(nullptr, [&store, done] { done(tokenOf(store)); });
        }) << "written"
                               << "written" << true;
        QTest::addRow("removal") << Operation([](SecretStore &store, std::function<void(QString)> done) {
            store.remove(SecretStore::Token);
            store.whenSaved(nullptr, [&store, done] { done(tokenOf(store)); });
        }) << "<absent>"
                                 << "<absent>" << true;
        // A sign-in answered while the keyring still reads: the member's new token wins.
        QTest::addRow("write during the start-up read")
            << Operation([](SecretStore &store, std::function<void(QString)> done) {
                   store.startLoading();
                   store.setValue(SecretStore::Token, QStringLiteral("newer"));
                   store.whenLoaded(
                       nullptr, [&store, done] { store.whenSaved(nullptr, [&store, done] { done(tokenOf(store)); }); });
               })
            << "newer"
            << "newer" << false;
        // A sign-out while the keyring still reads: the old token does not come back.
        QTest::addRow("removal during the start-up read")
            << Operation([](SecretStore &store, std::function<void(QString)> done) {
                   store.startLoading();
                   store.remove(SecretStore::Token);
                   store.whenLoaded(
                       nullptr, [&store, done] { store.whenSaved(nullptr, [&store, done] { done(tokenOf(store)); }); });
               })
            << "<absent>"
            << "<absent>" << false;
    }

    // Each operation returns at once; while the keyring has not answered, the caller's own loop
    // goes on (its timer ticks, at the caller's level: no loop is run inside the store), and
    // the result arrives through it.
    void operationsLetTheCallersLoopRun()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, result);
        QFETCH(QString, keyringAfter);
        QFETCH(bool, fromLoaded);
        {
            const auto store = freshStore();
            store->setValue(SecretStore::Token, QStringLiteral("stored"));
            QVERIFY(saved(*store));
        }
        SecretStore store(std::make_unique<SlowKeyring>(QStringLiteral("quorvia-test")));
        if (fromLoaded)
            QVERIFY(loaded(store));

        const int callersLevel = QThread::currentThread()->loopLevel();
        int ticksWhilePending = 0;
        int deepestTick = callersLevel;
        std::optional<QString> arrived;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, this, [&] {
            deepestTick = std::max(deepestTick, QThread::currentThread()->loopLevel());
            if (!arrived)
                ++ticksWhilePending;
        });
        ticker.start();
        bool returned = false;
        operation(store, [&](const QString &value) {
            QVERIFY2(returned, "answered before the operation returned: it waited inside");
            arrived = value;
        });
        returned = true;
        QVERIFY2(!arrived, "answered before the keyring did");
        QTRY_VERIFY(arrived.has_value());
        QCOMPARE(*arrived, result);
        QVERIFY2(ticksWhilePending > 0, "the caller's timer did not tick while the keyring answered");
        QCOMPARE(deepestTick, callersLevel);

        QCOMPARE(tokenOf(*freshStore()), keyringAfter);
        const auto cleanup = freshStore();
        cleanup->remove(SecretStore::Token);
        QVERIFY(saved(*cleanup));
    }

    // A store dropped while its changes are in flight still lands them.
    void changesOutliveTheirStore()
    {
        {
            const auto store = freshStore();
            store->setValue(SecretStore::ChatServerSecret, QStringLiteral("outlives"));
        }
        QTRY_COMPARE(freshStore()->value(SecretStore::ChatServerSecret), QStringLiteral("outlives"));
        const auto store = freshStore();
        store->remove(SecretStore::ChatServerSecret);
        QVERIFY(saved(*store));
    }

    void secretsNeverReachTheSettingsFile()
    {
        const QString token = QStringLiteral("never-in-settings-7f3a");
        Settings::standard().setString(QStringLiteral("accountName"), QStringLiteral("member"));
        SecretStore::shared().setBackend(SecretStore::keyringBackend(QStringLiteral("quorvia-test")));
        QVERIFY(loaded(SecretStore::shared()));
        SecretStore::shared().setValue(SecretStore::Token, token);
        QVERIFY(saved(SecretStore::shared()));
        Settings::standard().flush();

        QFile file(Settings::standard().fileName());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QByteArray contents = file.readAll();
        QVERIFY(contents.contains("accountName"));
        QVERIFY(!contents.contains(token.toUtf8()));
        QCOMPARE(freshStore()->value(SecretStore::Token), token);
        SecretStore::shared().remove(SecretStore::Token);
        QVERIFY(saved(SecretStore::shared()));
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestKeyring)
#include "tst_keyring.moc"
