#pragma once

#include "core/weakdelegate.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class User;

namespace socketio {
class Client;
}

// Receiver of the chat events the server pushes. Every method is optional: a delegate that does
// not override one silently loses that kind of event.
class SocketClientDelegate
{
public:
    virtual ~SocketClientDelegate() = default;
    virtual void receiveComposingFromChatUserId(qint32 userId) { Q_UNUSED(userId) }
    virtual void receiveMessageWithMessageContent(const QString &content, qint32 userId)
    {
        Q_UNUSED(content)
        Q_UNUSED(userId)
    }
    virtual void receiveStickerWithStickerUrl(const QString &stickerUrl, qint32 userId)
    {
        Q_UNUSED(stickerUrl)
        Q_UNUSED(userId)
    }
};

// The application's one live connection to the chat server. It sends the chat events and hands
// the three incoming kinds to its one delegate. A dropped connection, or a connection attempt that
// failed on the network (no answer, a 5xx, a broken answer), is tried again for as long as
// `isAppExit` says the member is signed in: at once the first time, then after a back-off that
// doubles with each failure (with jitter, at most a minute), back to at once after a connection
// that stayed up. A refused key (403) is not retried until the next `openSocket`.
//
// While a retry waits, or after a refused key, chat is offline (`isOffline`, `offlineChanged`):
// screens say so. Events given while offline are not sent (the send methods return false);
// events given while a connection is being set up wait for it and are dropped if it fails.
//
// Where it connects: the host of the stored "chatServerUrl" (an "https" address uses TLS), on the
// port in the setting "chatServerPort" (8000 when absent); the handshake carries the stored
// "messageKey" as "token".
class SocketClient : public QObject
{
    Q_OBJECT
public:
    static const QString PortSettingKey; // "chatServerPort"
    static constexpr quint16 DefaultPort = 8000;

    static SocketClient &defaultManager();
    // Makes ChatSocket::open() and ChatSocket::closeForGood() act on the default client.
    static void installAsChatSocket();

    struct Endpoint
    {
        QString host;
        quint16 port = DefaultPort;
        bool secure = false;
    };
    // Where the socket goes for a stored "chatServerUrl" and port setting: the address's host
    // (its port, if any, is the REST port and is not used), TLS for "https". nullopt without a host.
    static std::optional<Endpoint> endpointFor(const QString &chatServerUrl, std::optional<qint64> portSetting);

    explicit SocketClient(QObject *parent = nullptr);
    ~SocketClient() override;

    void openSocket();
    // Forced disconnection; it is followed by a new connection unless `isAppExit` is set.
    void disconnectSocket();
    // The member signs out: no more retries, the connection closed, every event still waiting
    // dropped (its sender hears it was not sent), the back-off and the offline state forgotten,
    // the delegate let go. The next member starts from nothing.
    void signOut();

    // A connection failed and the next attempt waits, or the key was refused, or the member's
    // chat key is still to come (`waitForKey`).
    bool isOffline() const { return m_offline; }
    // The member is signed in for chat but the chat key's registration has not reached the chat
    // server yet: chat is offline until the key comes and a connection is up.
    void waitForKey();

    bool isAppExit() const { return m_isAppExit; }
    void setIsAppExit(bool isAppExit);

    struct Backoff
    {
        int firstDelayMs = 1000; // the delay after the second drop in a row; it doubles after that
        int maximumDelayMs = 60000;
        int stableAfterMs = 10000; // a connection up this long resets the back-off
    };
    void setBackoff(const Backoff &backoff) { m_backoff = backoff; }
    // The wait before reconnecting after `failures` drops in a row (0: at once), jitter included.
    static int reconnectDelayMs(const Backoff &backoff, int failures);

    // The delegate is held weakly: when it is a QObject that has been destroyed, events are
    // dropped instead of reaching it.
    SocketClientDelegate *socketClientDelegate() const { return m_delegate.get(); }
    void setSocketClientDelegate(SocketClientDelegate *delegate) { m_delegate = delegate; }

    // Told once per event accepted by a send method: true once the event was written to an open
    // connection, false when it was dropped first (the connection attempt failed). Possibly called
    // before the send method returns. An event of a session that has ended (the member signed
    // out) tells nobody.
    using SendOutcome = std::function<void(bool written)>;

    // Each returns false when the event was dropped because no connection is up or being set up
    // (an event given while one is being set up waits for it), or because it names no member or
    // sticker (id 0: nothing goes out under it); the outcome is then not called.
    bool composingMessageTo(const User &friendUser, int keyCode);
    bool sendMessageToFriend(const User &friendUser, const QString &message, SendOutcome outcome = {});
    bool sendStickerToFriend(const User &friendUser, qint32 stickerId, SendOutcome outcome = {});
    bool blockUserWithUserId(qint32 userId, bool isBlockedUsedFeedBack, SendOutcome outcome = {});
    bool unblockUserWithUserId(qint32 userId, bool isBlockedUsedFeedBack, SendOutcome outcome = {});
    bool deleteConversationWithUserId(qint32 userId, SendOutcome outcome = {});
    bool readConversationWithUserId(qint32 userId, SendOutcome outcome = {});

    bool isConnected() const;
    // The socket.io connection, for observers (state changes, tests); null before the first open.
    socketio::Client *connection() const { return m_client; }

    // Hands one incoming event ({"name": ..., "args": [...]}) to the delegate. Malformed events
    // (no "args", an empty one, a first element that is not an object, an id that is not a
    // number) are dropped.
    void dispatchEvent(const QJsonObject &event);

signals:
    void offlineChanged(bool offline);

private:
    bool emitEvent(const QString &name, const QJsonObject &argument, SendOutcome outcome = {});
    void onDisconnected(const QString &reason);
    void onHandshakeFailed(int status, const QString &reason);
    void retryLater();
    void setOffline(bool offline);

    socketio::Client *m_client = nullptr;
    WeakDelegate<SocketClientDelegate> m_delegate;
    bool m_isAppExit = false;
    Backoff m_backoff;
    QTimer m_reconnectTimer;
    QElapsedTimer m_connectedFor; // valid while connected
    int m_failures = 0; // failed attempts and drops in a row of connections that did not stay up
    bool m_failuresLogged = false;
    bool m_offline = false;
};
