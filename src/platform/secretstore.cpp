#include "platform/secretstore.h"

#include "platform/applifetime.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <deque>
#include <functional>

#include <qt6keychain/keychain.h>

const QString SecretStore::Token = QStringLiteral("token");
const QString SecretStore::ChatServerSecret = QStringLiteral("chatServerSecret");
const QString SecretStore::MessageKey = QStringLiteral("messageKey");
const QString SecretStore::FacebookAccessToken = QStringLiteral("facebookAccessToken");

namespace {

// Calls each waiter whose context is still there (or that had none).
template<typename Waiters> void tellWaiters(const Waiters &waiters)
{
    for (const auto &waiter : waiters) {
        if (waiter.context || !waiter.withContext)
            waiter.done();
    }
}

// Error texts of the keyring name the key at most, never the value.
void logFailure(const char *what, const QString &key, const QKeychain::Job &job)
{
    qCWarning(lcPlatform).noquote() << "Keyring" << what << "of" << key << "failed:" << job.error()
                                    << job.errorString();
}

// The keyring's own thread. Its client library works from the event loop of the thread that asks
// (the session's key exchange, each answer of the bus): on the window's thread that work would wait
// for whatever the window does, and the window for it (a launch builds its first screen while the
// secrets are read). Ended with the application.
class KeyringThread : public QObject
{
public:
    // An object of the keyring's thread, for the work queued there; null once the application is gone.
    static QObject *context()
    {
        static QPointer<KeyringThread> shared;
        if (!shared) {
            if (!QCoreApplication::instance())
                return nullptr;
            shared = new KeyringThread;
            AppLifetime::deleteBeforeShutdown(shared);
        }
        return shared->m_context;
    }

    ~KeyringThread() override
    {
        m_thread.quit();
        m_thread.wait();
    }

private:
    KeyringThread()
        : m_context(new QObject)
    {
        m_thread.setObjectName(QStringLiteral("keyring"));
        m_context->moveToThread(&m_thread);
        connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }

    QThread m_thread;
    QObject *m_context;
};

class KeyringBackend : public SecretStore::Backend
{
public:
    explicit KeyringBackend(const QString &service)
        : m_service(service)
    {
    }

    void read(const QString &key, ReadDone done) override
    {
        QObject *keyring = KeyringThread::context();
        if (!keyring) {
            qCWarning(lcPlatform) << "The keyring cannot be reached without the application object";
            done(std::nullopt, false);
            return;
        }
        QMetaObject::invokeMethod(keyring, [service = m_service, key, done = std::move(done)] {
            auto *job = new QKeychain::ReadPasswordJob(service);
            job->setKey(key);
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            QObject::connect(job, &QKeychain::Job::finished, job, [key, done](QKeychain::Job *finished) {
                std::optional<QString> value;
                bool ok = true;
                if (finished->error() == QKeychain::NoError) {
                    value = static_cast<QKeychain::ReadPasswordJob *>(finished)->textData();
                } else if (finished->error() != QKeychain::EntryNotFound) {
                    logFailure("read", key, *finished);
                    ok = false;
                }
                AppLifetime::onMainThread([done, value, ok] { done(value, ok); });
            });
            job->start();
        });
    }

    void write(const QString &key, const QString &value, Done done) override
    {
        start(
            [service = m_service, key, value] {
                auto *job = new QKeychain::WritePasswordJob(service);
                job->setKey(key);
                job->setTextData(value);
                return job;
            },
            "write", key, std::move(done));
    }

    void remove(const QString &key, Done done) override
    {
        start(
            [service = m_service, key] {
                auto *job = new QKeychain::DeletePasswordJob(service);
                job->setKey(key);
                return job;
            },
            "removal", key, std::move(done));
    }

private:
    // The job is made, run and told about in the keyring's thread; `done` is called on the main one.
    static void start(std::function<QKeychain::Job *()> make, const char *what, const QString &key, Done done)
    {
        QObject *keyring = KeyringThread::context();
        if (!keyring) {
            qCWarning(lcPlatform) << "The keyring cannot be reached without the application object";
            done(false);
            return;
        }
        QMetaObject::invokeMethod(keyring, [make = std::move(make), what, key, done = std::move(done)] {
            QKeychain::Job *job = make();
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            QObject::connect(job, &QKeychain::Job::finished, job, [what, key, done](QKeychain::Job *finished) {
                // Removing what is not there is no failure.
                const bool ok =
                    finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound;
                if (!ok)
                    logFailure(what, key, *finished);
                AppLifetime::onMainThread([done, ok] { done(ok); });
            });
            job->start();
        });
    }

    QString m_service;
};

class MemoryBackend : public SecretStore::Backend
{
public:
    void read(const QString &key, ReadDone done) override
    {
        const auto found = m_values.constFind(key);
        done(found == m_values.cend() ? std::nullopt : std::optional<QString>(*found), true);
    }

    void write(const QString &key, const QString &value, Done done) override
    {
        m_values.insert(key, value);
        done(true);
    }

    void remove(const QString &key, Done done) override
    {
        m_values.remove(key);
        done(true);
    }

private:
    QHash<QString, QString> m_values;
};

} // namespace

// Changes reach the backend one at a time, in the order they were made, so a removal made after
// a write is never overtaken by it.
struct SecretStore::ChangeQueue
{
    struct Change
    {
        QString key;
        std::optional<QString> value; // none: a removal
    };

    explicit ChangeQueue(std::shared_ptr<Backend> backend)
        : backend(std::move(backend))
    {
    }

    static void startNext(const std::shared_ptr<ChangeQueue> &queue)
    {
        if (queue->running)
            return;
        if (queue->waiting.empty()) {
            // Taken first: a caller may change the store again from its callback.
            tellWaiters(std::exchange(queue->idleWaiters, {}));
            return;
        }
        Change change = std::move(queue->waiting.front());
        queue->waiting.pop_front();
        queue->running = true;
        auto done = [queue, key = change.key, removal = !change.value](bool ok) {
            if (!ok) {
                if (removal)
                    qCWarning(lcPlatform) << "The secret" << key << "could not be removed from the keyring";
                else
                    qCWarning(lcPlatform)
                        << "The secret" << key << "is kept for this session only: the keyring refused it";
            }
            queue->running = false;
            startNext(queue);
        };
        if (change.value)
            queue->backend->write(change.key, *change.value, std::move(done));
        else
            queue->backend->remove(change.key, std::move(done));
    }

    std::shared_ptr<Backend> backend;
    std::deque<Change> waiting;
    bool running = false;
    std::vector<Waiter> idleWaiters;
};

// The reads of startLoading() in flight. Left behind (`abandoned`) when the store changes its
// backend or goes: late answers then change nothing.
struct SecretStore::Loading
{
    int remaining = 0;
    QHash<QString, QString> values;
    bool abandoned = false;
};

SecretStore::SecretStore()
    : SecretStore(keyringBackend())
{
}

SecretStore::SecretStore(std::unique_ptr<Backend> backend)
    : m_changes(std::make_shared<ChangeQueue>(std::move(backend)))
{
}

SecretStore::~SecretStore()
{
    abandonLoading();
}

void SecretStore::abandonLoading()
{
    if (const std::shared_ptr<Loading> loading = std::exchange(m_loading, nullptr))
        loading->abandoned = true;
    m_changedWhileLoading.clear();
}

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
    m_changes = std::make_shared<ChangeQueue>(std::move(backend));
    m_values.clear();
    m_loaded = false;
    abandonLoading();
}

void SecretStore::useMemoryBackend()
{
    setBackend(memoryBackend());
}

void SecretStore::whenLoaded(QObject *context, std::function<void()> done)
{
    if (!done)
        return;
    if (m_loaded) {
        done();
        return;
    }
    m_waiters.push_back({context, context != nullptr, std::move(done)});
}

void SecretStore::tellLoaded()
{
    // Taken first: a caller may ask again, or change the store, from its callback.
    tellWaiters(std::exchange(m_waiters, {}));
}

void SecretStore::startLoading()
{
    if (m_loaded || m_loading)
        return;
    if (!m_changes->backend) {
        m_loaded = true;
        tellLoaded();
        return;
    }
    auto loading = std::make_shared<Loading>();
    m_loading = loading;
    const QStringList keys = knownKeys();
    loading->remaining = int(keys.size());
    const std::shared_ptr<Backend> backend = m_changes->backend;
    for (const QString &key : keys) {
        backend->read(key, [this, loading, key](const std::optional<QString> &value, bool ok) {
            if (loading->abandoned)
                return;
            if (value)
                loading->values.insert(key, *value);
            else if (!ok)
                qCWarning(lcPlatform) << "The secret" << key << "could not be loaded; it reads as absent";
            if (--loading->remaining == 0)
                finishLoading(loading);
        });
    }
}

void SecretStore::finishLoading(const std::shared_ptr<Loading> &loading)
{
    // What this session changed meanwhile is newer than what the keyring held.
    m_values = loading->values;
    for (auto it = m_changedWhileLoading.cbegin(); it != m_changedWhileLoading.cend(); ++it) {
        if (it.value())
            m_values.insert(it.key(), *it.value());
        else
            m_values.remove(it.key());
    }
    m_changedWhileLoading.clear();
    m_loaded = true;
    m_loading.reset();
    tellLoaded();
}

void SecretStore::ensureLoading() const
{
    // Start-up starts the read; this covers a store used before (tests, tools). A backend that
    // answers at once has loaded on return.
    if (!m_loaded && !m_loading)
        const_cast<SecretStore *>(this)->startLoading();
    if (!m_loaded)
        qCDebug(lcPlatform) << "A secret was used before the keyring answered: only this session's changes count yet";
}

std::optional<QString> SecretStore::value(const QString &key) const
{
    ensureLoading();
    const auto found = m_values.constFind(key);
    if (found == m_values.cend())
        return std::nullopt;
    return *found;
}

void SecretStore::setValue(const QString &key, const QString &value)
{
    ensureLoading();
    m_values.insert(key, value);
    if (m_loading)
        m_changedWhileLoading.insert(key, value);
    enqueue(key, value);
}

void SecretStore::remove(const QString &key)
{
    ensureLoading();
    m_values.remove(key);
    if (m_loading)
        m_changedWhileLoading.insert(key, std::nullopt);
    enqueue(key, std::nullopt);
}

void SecretStore::enqueue(const QString &key, const std::optional<QString> &value)
{
    if (!m_changes->backend)
        return;
    m_changes->waiting.push_back({key, value});
    ChangeQueue::startNext(m_changes);
}

bool SecretStore::hasPendingChanges() const
{
    return m_changes->running || !m_changes->waiting.empty();
}

void SecretStore::whenSaved(QObject *context, std::function<void()> done)
{
    if (!done)
        return;
    if (!hasPendingChanges()) {
        done();
        return;
    }
    m_changes->idleWaiters.push_back({context, context != nullptr, std::move(done)});
}

std::unique_ptr<SecretStore::Backend> SecretStore::keyringBackend(const QString &service)
{
    return std::make_unique<KeyringBackend>(service);
}

std::unique_ptr<SecretStore::Backend> SecretStore::memoryBackend()
{
    return std::make_unique<MemoryBackend>();
}
