#include "platform/secretstore.h"
#include "platform/settings.h"
#include "support/testsupport.h"

#include <QFile>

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
        }
        {
            const auto store = freshStore();
            QCOMPARE(store->value(SecretStore::Token), token);
            QCOMPARE(store->value(SecretStore::ChatServerSecret), secret);
            QCOMPARE(store->value(SecretStore::MessageKey), messageKey); // "" stays apart from absent
            store->remove(SecretStore::Token);
            store->remove(SecretStore::Token); // removing what is gone is no failure
            QCOMPARE(store->value(SecretStore::Token), std::nullopt);
        }
        {
            const auto store = freshStore();
            QCOMPARE(store->value(SecretStore::Token), std::nullopt);
            QCOMPARE(store->value(SecretStore::ChatServerSecret), secret);
            store->remove(SecretStore::ChatServerSecret);
            store->remove(SecretStore::MessageKey);
        }
    }

    void secretsNeverReachTheSettingsFile()
    {
        const QString token = QStringLiteral("never-in-settings-7f3a");
        Settings::standard().setString(QStringLiteral("accountName"), QStringLiteral("member"));
        SecretStore::shared().setBackend(SecretStore::keyringBackend(QStringLiteral("quorvia-test")));
        SecretStore::shared().load();
        SecretStore::shared().setValue(SecretStore::Token, token);
        Settings::standard().synchronize();

        QFile file(Settings::standard().fileName());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QByteArray contents = file.readAll();
        QVERIFY(contents.contains("accountName"));
        QVERIFY(!contents.contains(token.toUtf8()));
        QCOMPARE(freshStore()->value(SecretStore::Token), token);
        SecretStore::shared().remove(SecretStore::Token);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestKeyring)
#include "tst_keyring.moc"
