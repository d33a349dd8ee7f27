#include "platform/secretstore.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <qt6keychain/keychain.h>

const QString SecretStore::Token = QStringLiteral("token");
const QString SecretStore::ChatServerSecret = QStringLiteral("chatServerSecret");
const QString SecretStore::MessageKey = QStringLiteral("messageKey");
const QString SecretStore::FacebookAccessToken = QStringLiteral("facebookAccessToken");

namespace {

// Waits for a keychain job in a local event loop: the values are needed before the first
// request, so the start-up blocks on them once.
bool runBlocking(QKeychain::Job &job)
{
    if (!QCoreApplication::instance()) {
        qCWarning(lcPlatform) << "The keyring cannot be reached before the application object exists";
        return false;
    }
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    bool done = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    job.start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return true;
}

// Error texts of the keyring name the key at most, never the value.
void logFailure(const char *what, const QString &key, const QKeychain::Job &job)
{
    qCWarning(lcPlatform).noquote() << "Keyring" << what << "of" << key << "failed:" << job.error()
                                    << job.errorString();
}

class KeyringBackend : public SecretStore::Backend
{
public:
    explicit KeyringBackend(const QString &service)
        : m_service(service)
    {
    }

    std::optional<QString> read(const QString &key, bool *ok) override
    {
        QKeychain::ReadPasswordJob job(m_service);
        job.setKey(key);
        if (!runBlocking(job)) {
            *ok = false;
            return std::nullopt;
        }
        if (job.error() == QKeychain::EntryNotFound) {
            *ok = true;
            return std::nullopt;
        }
        if (job.error() != QKeychain::NoError) {
            logFailure("read", key, job);
            *ok = false;
            return std::nullopt;
        }
        *ok = true;
        return job.textData();
    }

    bool write(const QString &key, const QString &value) override
    {
        QKeychain::WritePasswordJob job(m_service);
        job.setKey(key);
        job.setTextData(value);
        if (!runBlocking(job))
            return false;
        if (job.error() != QKeychain::NoError) {
            logFailure("write", key, job);
            return false;
        }
        return true;
    }

    bool remove(const QString &key) override
    {
        QKeychain::DeletePasswordJob job(m_service);
        job.setKey(key);
        if (!runBlocking(job))
            return false;
        if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) {
            logFailure("removal", key, job);
            return false;
        }
        return true;
    }

private:
    QString m_service;
};

class MemoryBackend : public SecretStore::Backend
{
public:
    std::optional<QString> read(const QString &key, bool *ok) override
    {
        *ok = true;
        const auto found = m_values.constFind(key);
        if (found == m_values.cend())
            return std::nullopt;
        return *found;
    }

    bool write(const QString &key, const QString &value) override
    {
        m_values.insert(key, value);
        return true;
    }

    bool remove(const QString &key) override
    {
        m_values.remove(key);
        return true;
    }

private:
    QHash<QString, QString> m_values;
};

} // namespace

SecretStore::SecretStore()
    : m_backend(keyringBackend())
{
}

SecretStore::SecretStore(std::unique_ptr<Backend> backend)
    : m_backend(std::move(backend))
{
}

SecretStore::~SecretStore() = default;

SecretStore &SecretStore::shared()
{
    static SecretStore store;
    return store;
}

QStringList SecretStore::knownKeys()
{
    return {Token, ChatServerSecret, MessageKey, FacebookAccessToken};
}

void SecretStore::setBackend(std::unique_ptr<Backend> backend)
{
    m_backend = std::move(backend);
    m_values.clear();
    m_loaded = false;
}

void SecretStore::useMemoryBackend()
{
    setBackend(memoryBackend());
}

void SecretStore::load()
{
    m_loaded = true;
    m_values.clear();
    if (!m_backend)
        return;
    for (const QString &key : knownKeys()) {
        bool ok = false;
        const std::optional<QString> value = m_backend->read(key, &ok);
        if (value)
            m_values.insert(key, *value);
        else if (!ok)
            qCWarning(lcPlatform) << "The secret" << key << "could not be loaded; it reads as absent";
    }
}

void SecretStore::ensureLoaded() const
{
    // Start-up loads explicitly; this only covers a read that comes first.
    if (!m_loaded)
        const_cast<SecretStore *>(this)->load();
}

std::optional<QString> SecretStore::value(const QString &key) const
{
    ensureLoaded();
    const auto found = m_values.constFind(key);
    if (found == m_values.cend())
        return std::nullopt;
    return *found;
}

void SecretStore::setValue(const QString &key, const QString &value)
{
    ensureLoaded();
    m_values.insert(key, value);
    if (m_backend && !m_backend->write(key, value))
        qCWarning(lcPlatform) << "The secret" << key << "is kept for this session only: the keyring refused it";
}

void SecretStore::remove(const QString &key)
{
    ensureLoaded();
    m_values.remove(key);
    if (m_backend && !m_backend->remove(key))
        qCWarning(lcPlatform) << "The secret" << key << "could not be removed from the keyring";
}

std::unique_ptr<SecretStore::Backend> SecretStore::keyringBackend(const QString &service)
{
    return std::make_unique<KeyringBackend>(service);
}

std::unique_ptr<SecretStore::Backend> SecretStore::memoryBackend()
{
    return std::make_unique<MemoryBackend>();
}
