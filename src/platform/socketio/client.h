#pragma once

#include "platform/socketio/packet.h"
#include "platform/socketio/websocketchannel.h"

#include <QAbstractSocket>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace socketio {

// A client of socket.io protocol revision 1: the HTTP handshake, then the websocket transport,
// or xhr-polling when the handshake offers no websocket or the websocket cannot be opened;
// heartbeats, events with acknowledgements, disconnection. Everything runs on the thread that
// owns the object.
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
    // up; with no connection it is dropped. Returns false when dropped.
    bool emitEvent(const QString &name, const QJsonArray &args);

    // Time allowed from the handshake answer to the server's "1::" before the transport counts
    // as failed. Default 10 000 ms.
    void setConnectTimeout(int milliseconds);
    // Transports the client may use, in order of preference (default: websocket, xhr-polling).
    void setTransports(const QStringList &transports);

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
    void setState(State state);
    void onHandshakeFinished();
    void startTransport();
    bool offers(const QString &transport) const;
    void openWebSocket();
    void openPolling();
    void onWebSocketError(QAbstractSocket::SocketError error);
    void onWebSocketClosed();
    void transportFailed(const QString &reason);
    void handleText(const QString &text);
    void handlePacket(const Packet &packet);
    void sendRaw(const QString &packet);
    void flushQueue();
    void poll();
    void flushPollingWrites();
    QNetworkReply *postPolling(const QByteArray &body);
    void drop(const QString &reason);
    void teardownTransport(bool sayGoodbye);
    void armHeartbeatTimer();
    QUrl sessionUrl(const QString &transport, bool websocket) const;
    QString describe() const;

    QNetworkAccessManager *m_network;
    State m_state = State::Disconnected;
    QString m_host;
    quint16 m_port = 0;
    bool m_secure = false;
    QStringList m_allowedTransports;
    Handshake m_handshake;
    QString m_transport;
    int m_nextAckId = 0;
    QList<QPair<QString, QJsonArray>> m_pendingEvents;
    int m_connectTimeout = 10000;

    QPointer<QNetworkReply> m_handshakeReply;
    QPointer<WebSocketChannel> m_webSocket;
    bool m_webSocketOpened = false;
    QPointer<QNetworkReply> m_pollReply;
    QPointer<QNetworkReply> m_postReply;
    QStringList m_pollingOutbox;

    QTimer m_heartbeatTimer;
    QTimer m_connectTimer;
};

}
