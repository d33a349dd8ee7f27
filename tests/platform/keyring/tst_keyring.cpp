#include "platform/secretstore.h"
#include "platform/settings.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTimer>

namespace {

// The keyring, answering reads late, as one that is still starting or unlocking does.
class SlowKeyring : public SecretStore::Backend
{
public:
    explicit SlowKeyring(const QString &service)
        : m_keyring(SecretStore::keyringBackend(service))
    {
    }
    std::optional<QString> read(const QString &key, bool *ok) override { return m_keyring->read(key, ok); }
    void readLater(const QString &key, ReadDone done) override
    {
        m_keyring->readLater(key, [this, done = std::move(done)](const std::optional<QString> &value, bool ok) {
            QTimer::singleShot(200, &m_context, [done, value, ok] { done(value, ok); });
        });
    }
    void write(const QString &key, const QString &value, Done done) override
    {
        m_keyring->write(key, value, std::move(done));
    }
    void remove(const QString &key, Done done) override { m_keyring->remove(key, std::move(done)); }

private:
    std::unique_ptr<SecretStore::Backend> m_keyring;
    QObject m_context;
};

}

// Runs against a real Secret Service (a throwaway keyring in a private D-Bus session).
class TestKeyring : public QObject
{
    Q_OBJECT

    static std::unique_ptr<SecretStore> freshStore()
    {
        auto store = std::make_unique<SecretStore>(SecretStore::keyringBackend(QStringLiteral("quorvia-test")));
        store->load();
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
            QVERIFY(store->waitForPendingChanges());
        }
        {
            const auto store = freshStore();
            QCOMPARE(store->value(SecretStore::Token), token);
            QCOMPARE(store->value(SecretStore::ChatServerSecret), secret);
            QCOMPARE(store->value(SecretStore::MessageKey), messageKey); // "" stays apart from absent
            store->remove(SecretStore::Token);
            store->remove(SecretStore::Token); // removing what is gone is no failure
            QCOMPARE(store->value(SecretStore::Token), std::nullopt);
            QVERIFY(store->waitForPendingChanges());
        }
        {
            const auto store = freshStore();
            QCOMPARE(store->value(SecretStore::Token), std::nullopt);
            QCOMPARE(store->value(SecretStore::ChatServerSecret), secret);
            store->remove(SecretStore::ChatServerSecret);
            store->remove(SecretStore::MessageKey);
            QVERIFY(store->waitForPendingChanges());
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
        QVERIFY(store->waitForPendingChanges());
        QVERIFY(!store->hasPendingChanges());
        const auto reread = freshStore();
        QCOMPARE(reread->value(SecretStore::Token), QStringLiteral("second"));
        QCOMPARE(reread->value(SecretStore::MessageKey), std::nullopt);

        reread->remove(SecretStore::Token);
        QVERIFY(reread->waitForPendingChanges());
        QCOMPARE(freshStore()->value(SecretStore::Token), std::nullopt);
    }

    // A start-up read runs while the caller goes on; those waiting for it hear once it has ended,
    // in the order they asked, unless they have gone; later ones hear at once.
    void whenLoadedCallsBackOnceTheReadHasEnded()
    {
        {
            const auto store = freshStore();
            store->setValue(SecretStore::Token, QStringLiteral("read-at-start"));
            QVERIFY(store->waitForPendingChanges());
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
        QVERIFY(store.waitForPendingChanges());
    }

    // A secret asked for before the start-up read has ended waits for it; so does one asked for by
    // a timer that runs during that wait, and both waits end with the read.
    void nestedWaitsForTheStartUpReadAllEnd()
    {
        {
            const auto store = freshStore();
            store->setValue(SecretStore::Token, QStringLiteral("nested"));
            QVERIFY(store->waitForPendingChanges());
        }
        SecretStore store(std::make_unique<SlowKeyring>(QStringLiteral("quorvia-test")));
        store.startLoading();
        std::optional<QString> inner;
        QTimer::singleShot(0, this, [&] { inner = store.value(SecretStore::Token); });
        // An outer wait left running would never return: ended here, and counted as the fault.
        bool stuck = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, this, [&] {
            stuck = true;
            QCoreApplication::exit(1);
        });
        watchdog.start(testsupport::EventTimeoutMs);
        const std::optional<QString> outer = store.value(SecretStore::Token);
        QVERIFY(!stuck);
        QCOMPARE(inner, QStringLiteral("nested"));
        QCOMPARE(outer, QStringLiteral("nested"));

        store.remove(SecretStore::Token);
        QVERIFY(store.waitForPendingChanges());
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
        QVERIFY(store->waitForPendingChanges());
    }

    void secretsNeverReachTheSettingsFile()
    {
        const QString token = QStringLiteral("never-in-settings-7f3a");
        Settings::standard().setString(QStringLiteral("accountName"), QStringLiteral("member"));
        SecretStore::shared().setBackend(SecretStore::keyringBackend(QStringLiteral("quorvia-test")));
        SecretStore::shared().load();
        SecretStore::shared().setValue(SecretStore::Token, token);
        QVERIFY(SecretStore::shared().waitForPendingChanges());
        Settings::standard().synchronize();

        QFile file(Settings::standard().fileName());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QByteArray contents = file.readAll();
        QVERIFY(contents.contains("accountName"));
        QVERIFY(!contents.contains(token.toUtf8()));
        QCOMPARE(freshStore()->value(SecretStore::Token), token);
        SecretStore::shared().remove(SecretStore::Token);
        QVERIFY(SecretStore::shared().waitForPendingChanges());
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestKeyring)
#include "tst_keyring.moc"
