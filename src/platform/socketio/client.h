#pragma once

#include "platform/httpclient.h"
#include "platform/sessionbounds.h"
#include "platform/socketio/packet.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>

class QNetworkReply;
class QWebSocket;

namespace socketio {

// A client of socket.io protocol revision 1: the HTTP handshake, then the websocket transport
// (QWebSocket, ws:// or wss://), or xhr-polling when the handshake offers no websocket or the
// websocket cannot be opened; heartbeats, events with acknowledgements, disconnection. Everything
// runs on the thread that owns the object.
//
// A hostile or broken server costs bounded memory and bounded time per turn of the event loop:
// a websocket message over MaxMessageBytes, a handshake answer over MaxHandshakeBytes, a polling
// answer over MaxPollingBytes (each read through HttpClient as it arrives), a write buffer the
// server does not drain past MaxUnwrittenBytes, an HTTP answer past its total deadline, or more
// than MaxEmptyFramesPerSecond frames that carry nothing (unasked pongs, noops, heartbeats) each
// fail the connection. The websocket is read ReadSliceBytes per turn; a large message is decoded
// off this thread; polls answered at once with nothing make the next one wait, longer each time.
// Reading goes only as fast as decoding: past MaxInboxBytes of messages waiting to be decoded the
// websocket stops taking bytes from the network (TCP holds the server back) and no new poll goes
// out, until the messages waiting are decoded. A poll, or a websocket that hears nothing, waits at
// most MaximumServerSilenceMs whatever heartbeat the server announces.
//
// `disconnected` is emitted only for a connection that was up or being set up (after a
// successful handshake, or our own disconnect while handshaking); a failed handshake emits
// `handshakeFailed` instead. Error texts and log lines carry no query, so the handshake
// parameters (which may hold a key) never appear in them.
class Client : public QObject
{
    Q_OBJECT
public:
    enum class State { Disconnected, Handshaking, Opening, Connected };
    Q_ENUM(State)

    using Parameters = QList<QPair<QString, QString>>;
    // Told once per event that emitEvent() accepted: true once the event was written to an open
    // connection, false when it was dropped before (the connection failed or was closed).
    using Outcome = std::function<void(bool written)>;

    // What a member can type is far below this; a bigger message fails the connection.
    static constexpr qint64 MaxMessageBytes = 1024 * 1024;
    static constexpr qint64 MaxHandshakeBytes = 16 * 1024;
    // Several packets may share one polling answer.
    static constexpr qint64 MaxPollingBytes = 2 * MaxMessageBytes;
    // Outgoing bytes (answers to the server's pings included) the server may leave unread while
    // it reads nothing; a server that reads slowly may have sixteen times as much waiting.
    static constexpr qint64 MaxUnwrittenBytes = 256 * 1024;
    static constexpr qint64 ReadSliceBytes = MaxMessageBytes + 16;
    static constexpr qint64 PongBytes = 6;
    static constexpr qint64 FrameOverheadBytes = 14;
    static constexpr int MaxEmptyFramesPerSecond = 50;
    // A poll answered within QuickPollMs with nothing waits FirstPollDelayMs, doubling each time
    // in a row up to MaximumPollDelayMs.
    static constexpr int QuickPollMs = 1000;
    static constexpr int FirstPollDelayMs = 250;
    static constexpr int MaximumPollDelayMs = 10000;
    // Messages at least this long are decoded on a worker thread.
    static constexpr qsizetype OffThreadDecodeChars = 64 * 1024;
    // The text of messages received and not yet decoded (two bytes a character) past which
    // reading stops. What the websocket had already read when it stopped, or the poll answer
    // that passed it, still joins: the inbox never holds more than InboxCeilingBytes.
    static constexpr qint64 InboxCeilingBytes = SessionBounds::of(SessionBounds::Held::ChatInbox).bytes;
    static constexpr qint64 MaxInboxBytes = InboxCeilingBytes - 2 * std::max(ReadSliceBytes, MaxPollingBytes);
    static_assert(MaxInboxBytes >= MaxMessageBytes, "the inbox takes at least one message before it stops reading");
    // The longest the client waits on a poll, or on a silent websocket, whatever the server says.
    static constexpr int MaximumServerSilenceMs = 60 * 1000;

    explicit Client(QObject *parent = nullptr);
    ~Client() override;

    // Starts a connection unless one is up or being set up. `secure` uses https and wss.
    void connectToHost(const QString &host, quint16 port, const Parameters &parameters = {}, bool secure = false);
    // Sends "0::" when a transport is open, closes it and reports `disconnected`. Nothing
    // happens when there is no connection.
    void disconnectFromHost();

    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::Connected; }
    QString sessionId() const { return m_handshake.sessionId; }
    // "websocket" or "xhr-polling" once a transport is chosen.
    QString transportName() const;

    // Sends an event asking for an acknowledgement ("5:<n>+::..."), <n> counting from 1 per
    // connection. While the connection is being set up the event waits and goes out once it is
    // up; when that fails, or the connection is closed first, it is dropped, never kept for a
    // later connection. With no connection it is dropped at once and false is returned (the
    // outcome is then never called); otherwise `outcome`, if given, is called exactly once,
    // possibly before this returns.
    bool emitEvent(const QString &name, const QJsonArray &args, Outcome outcome = {});
    // Drops every event waiting for the connection, telling their outcomes.
    void dropPendingEvents();

    // Time allowed from the handshake answer to the server's "1::" before the transport counts
    // as failed. Default 10 000 ms.
    void setConnectTimeout(int milliseconds);
    // A cap tighter than MaximumServerSilenceMs, for connections made from now on.
    void setMaximumServerSilence(int milliseconds);
    // Transports the client may use, in order of preference (default: websocket, xhr-polling).
    void setTransports(const QStringList &transports);
    // The bytes of HTTP answers (handshake, polls) held right now.
    qint64 bytesHeld() const { return m_http->bytesHeld(); }
    // The text of messages received and not yet decoded, in bytes.
    qint64 inboxBytes() const { return m_inboxBytes; }

signals:
    void connected();
    void disconnected(const QString &reason);
    void handshakeFailed(int httpStatus, const QString &reason);
    void eventReceived(const QString &name, const QJsonObject &event);
    void messageReceived(const QString &data);
    void jsonReceived(const QString &data);
    void ackReceived(int id, const QJsonArray &args);
    void errorReceived(const QString &reason);
    void stateChanged(socketio::Client::State state);

private:
    struct Decoded;

    void setState(State state);
    void onHandshakeFinished(int status, const QString &failure, const QByteArray &body);
    void startTransport();
    bool offers(const QString &transport) const;
    void openWebSocket();
    void openPolling();
    void onWebSocketError(QAbstractSocket::SocketError error);
    void onWebSocketClosed();
    void transportFailed(const QString &reason);
    void handleText(const QString &text);
    // False when the frame was one too many and the connection has been failed.
    bool countEmptyFrame();
    void drainInbox();
    // Stops or resumes reading while the inbox is past MaxInboxBytes.
    void followInbox();
    // The heartbeat timeout the server announced, as far as this client waits for it.
    int heartbeatMs() const;
    void handleDecoded(const Decoded &decoded);
    void sendRaw(const QString &packet, Outcome outcome = {});
    void checkUnwritten();
    void flushQueue();
    void poll();
    void flushPollingWrites();
    QNetworkReply *postPolling(const QByteArray &body, HttpClient::Callbacks callbacks);
    void drop(const QString &reason);
    void failHandshake(int status, const QString &reason);
    void teardownTransport(bool sayGoodbye);
    void armHeartbeatTimer();
    QUrl sessionUrl(const QString &transport, bool websocket) const;
    QString describe() const;

    HttpClient *m_http;
    State m_state = State::Disconnected;
    QString m_host;
    quint16 m_port = 0;
    bool m_secure = false;
    QStringList m_allowedTransports;
    Handshake m_handshake;
    QString m_transport;
    int m_nextAckId = 0;
    struct PendingEvent
    {
        QString name;
        QJsonArray args;
        Outcome outcome;
    };
    QList<PendingEvent> m_pendingEvents;
    int m_connectTimeout = 10000;
    int m_maximumSilenceMs = MaximumServerSilenceMs;

    QPointer<QNetworkReply> m_handshakeReply;
    QPointer<QWebSocket> m_webSocket;
    bool m_webSocketOpened = false;
    QPointer<QNetworkReply> m_pollReply;
    QPointer<QNetworkReply> m_postReply;
    QStringList m_pollingOutbox;
    QList<Outcome> m_outboxOutcomes; // of the packets in m_pollingOutbox that have one
    QList<Outcome> m_postOutcomes; // of the write in flight
    // Text messages not handled yet; one at a time is decoded off this thread.
    QStringList m_inbox;
    qint64 m_inboxBytes = 0; // of m_inbox and the message being decoded
    bool m_readingPaused = false;
    bool m_decoding = false;
    quint64 m_connection = 0; // counts connections, so a late decode of an old one is dropped

    QTimer m_heartbeatTimer;
    QTimer m_connectTimer;
    QTimer m_unwrittenTimer;
    QTimer m_pollTimer;
    int m_pollDelay = 0;
    QElapsedTimer m_emptyWindow; // the second in which m_emptyFrames are counted
    int m_emptyFrames = 0;
    qint64 m_bytesSent = 0; // by our own frames, as an upper bound
    qint64 m_bytesWritten = 0; // by the websocket, pongs included
    qint64 m_unwritten = 0; // bytesToWrite() at the last look
};

}
