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
// and the chat message key ("messageKey"). Values are read once at start, served from memory
// and written through to the system keyring in the background, one change after another in the
// order made. Nothing here waits for the keyring: its answers come back through callbacks on the
// caller's own event loop. Values never reach a log line.
class SecretStore
{
public:
    class Backend
    {
    public:
        virtual ~Backend() = default;
        using Done = std::function<void(bool ok)>;
        using ReadDone = std::function<void(const std::optional<QString> &value, bool ok)>;
        // Start the read and return; `done` is called once, later or at once (`ok` false on
        // failure).
        virtual void read(const QString &key, ReadDone done) = 0;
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

    // Starts reading every known key and returns at once, so start-up goes on while the keyring
    // answers; a first read, write or removal starts it too. Nothing waits for it: until it has
    // ended, `value()` gives only what this session set, and what this session sets or removes
    // meanwhile wins over what the keyring answers.
    void startLoading();
    bool isLoaded() const { return m_loaded; }
    // Calls `done` once the values are in: at once when they are, else when the load ends (the
    // callers in the order they asked), unless `context` has gone by then. A read that failed
    // counts as ended: its keys read as absent. Without a context, `done` is always called.
    void whenLoaded(QObject *context, std::function<void()> done);

    // What the session holds; before the start-up read has ended, only what this session set
    // (whoever needs a stored secret asks `whenLoaded` first).
    std::optional<QString> value(const QString &key) const;
    // The value in memory changes at once and is what the session uses; the keyring follows
    // without blocking the caller. A failed write is logged (key only) and the value is kept for
    // this session.
    void setValue(const QString &key, const QString &value);
    void remove(const QString &key);

    // Changes handed to the keyring that it has not answered yet.
    bool hasPendingChanges() const;
    // Calls `done` once the keyring has answered every change (those made meanwhile included; at
    // once when none is pending), unless `context` has gone by then; without a context, `done` is
    // always called.
    // For the end of the process, where an unsaved removal would leave a secret behind.
    void whenSaved(QObject *context, std::function<void()> done);

    static std::unique_ptr<Backend> keyringBackend(const QString &service = QStringLiteral("quorvia"));
    static std::unique_ptr<Backend> memoryBackend();

private:
    SecretStore();
    struct ChangeQueue;
    struct Loading;
    void ensureLoading() const;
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
    // What this session set (a value) or removed (none) while the start-up read was running.
    QHash<QString, std::optional<QString>> m_changedWhileLoading;
    std::vector<Waiter> m_waiters;
};
