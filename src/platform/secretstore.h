#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The secure credential store: the login token ("token"), the chat secret ("chatServerSecret")
// and the chat message key ("messageKey"). Values are loaded once at start, served from memory
// and written through to the system keyring in the background, one change after another in the
// order made. Values never reach a log line.
class SecretStore
{
public:
    class Backend
    {
    public:
        virtual ~Backend() = default;
        using Done = std::function<void(bool ok)>;
        using ReadDone = std::function<void(const std::optional<QString> &value, bool ok)>;
        // A blocking read, used only by `load()`; `*ok` is false on failure.
        virtual std::optional<QString> read(const QString &key, bool *ok) = 0;
        // Starts a read and returns; `done` is called once, later or at once. By default the
        // blocking read, at once.
        virtual void readLater(const QString &key, ReadDone done)
        {
            bool ok = false;
            const std::optional<QString> value = read(key, &ok);
            done(value, ok);
        }
        // Start the change and return; `done` is called once, later or at once, with the outcome
        // (failures are logged here, by key only).
        virtual void write(const QString &key, const QString &value, Done done) = 0;
        virtual void remove(const QString &key, Done done) = 0;
    };

    static const QString Token; // "token"
    static const QString ChatServerSecret; // "chatServerSecret"
    static const QString MessageKey; // "messageKey"
    static const QString FacebookAccessToken; // "facebookAccessToken": the Facebook session's cached token

    static SecretStore &shared();

    // A store of its own over `backend` (tests, tools); the process uses `shared()`.
    explicit SecretStore(std::unique_ptr<Backend> backend);
    ~SecretStore();

    // "token", "chatServerSecret", "messageKey", "facebookAccessToken": what `load()` reads.
    static QStringList knownKeys();

    // Replaces the backend. The default one is the system keyring (Secret Service);
    // `useMemoryBackend()` keeps values in memory only, for tests that do not exercise the keyring.
    void setBackend(std::unique_ptr<Backend> backend);
    void useMemoryBackend();

    // Reads every known key from the backend into memory; blocks until done. A first read,
    // write or removal before it loads implicitly.
    void load();
    // Starts reading every known key and returns at once, so start-up goes on while the keyring
    // answers. A read, write or removal before the values are in waits for the rest of it.
    void startLoading();
    bool isLoaded() const { return m_loaded; }
    // Calls `done` once the values are in: at once when they are, else when the load ends (the
    // callers in the order they asked), unless `context` has gone by then. A read that failed
    // counts as ended: its keys read as absent. Without a context, `done` is always called.
    void whenLoaded(QObject *context, std::function<void()> done);

    std::optional<QString> value(const QString &key) const;
    // The value in memory changes at once and is what the session uses; the keyring follows
    // without blocking the caller. A failed write is logged (key only) and the value is kept for
    // this session.
    void setValue(const QString &key, const QString &value);
    void remove(const QString &key);

    // Changes handed to the keyring that it has not answered yet.
    bool hasPendingChanges() const;
    // Waits (running the event loop) until the keyring has answered every change, at most
    // `timeoutMs`; true when none is left. For the end of the process, where an unsaved removal
    // would leave a secret behind, and for tests.
    bool waitForPendingChanges(int timeoutMs = 5000);

    static std::unique_ptr<Backend> keyringBackend(const QString &service = QStringLiteral("quorvia"));
    static std::unique_ptr<Backend> memoryBackend();

private:
    SecretStore();
    struct ChangeQueue;
    struct Loading;
    void ensureLoaded() const;
    void finishLoading(const std::shared_ptr<Loading> &loading);
    void abandonLoading();
    void enqueue(const QString &key, const std::optional<QString> &value);
    void tellLoaded();

    struct Waiter
    {
        QPointer<QObject> context;
        bool withContext = false;
        std::function<void()> done;
    };

    // Holds the backend; shared with the callbacks of changes in flight, which may outlive a
    // replaced backend or a store of a test.
    std::shared_ptr<ChangeQueue> m_changes;
    QHash<QString, QString> m_values;
    bool m_loaded = false;
    std::shared_ptr<Loading> m_loading;
    std::vector<Waiter> m_waiters;
};
