#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The secure credential store: the login token ("token"), the chat secret ("chatServerSecret")
// and the chat message key ("messageKey"). Values are loaded once at start, served from memory
// and written through to the system keyring. Values never reach a log line.
class SecretStore
{
public:
    class Backend
    {
    public:
        virtual ~Backend() = default;
        // Blocking reads and writes; false on failure (the caller logs without the value).
        virtual std::optional<QString> read(const QString &key, bool *ok) = 0;
        virtual bool write(const QString &key, const QString &value) = 0;
        virtual bool remove(const QString &key) = 0;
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

    std::optional<QString> value(const QString &key) const;
    // Written through to the keyring at once. The keyring answers asynchronously, so these wait in
    // a local event loop: other timers and network answers may be delivered meanwhile. A failed
    // write is logged (key only) and the value is kept for this session.
    void setValue(const QString &key, const QString &value);
    void remove(const QString &key);

    static std::unique_ptr<Backend> keyringBackend(const QString &service = QStringLiteral("quorvia"));
    static std::unique_ptr<Backend> memoryBackend();

private:
    SecretStore();
    void ensureLoaded() const;

    std::unique_ptr<Backend> m_backend;
    QHash<QString, QString> m_values;
    bool m_loaded = false;
};
