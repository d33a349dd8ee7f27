#include "platform/socketio/client.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <chrono>

Q_LOGGING_CATEGORY(lcSocketIo, "quorvia.socketio")

namespace socketio {

namespace {

const QString WebSocketTransport = QStringLiteral("websocket");
const QString PollingTransport = QStringLiteral("xhr-polling");
constexpr int MaxPendingEvents = 200;

// Milliseconds since 1970 with a fraction, as the protocol's cache-busting parameter.
QString timestampText()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const double ms = std::chrono::duration<double, std::milli>(now).count();
    return QString::number(ms, 'f', 6);
}

// Whether a polling exchange succeeded; the status goes into failure texts.
bool succeeded(QNetworkReply *reply, int *status)
{
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->error() == QNetworkReply::NoError && *status == 200;
}

QString encodedQuery(const Client::Parameters &parameters)
{
    QString query;
    for (const auto &[key, value] : parameters) {
        if (!query.isEmpty())
            query += QLatin1Char('&');
        query += QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
            QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return query;
}

}

Client::Client(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_allowedTransports{WebSocketTransport, PollingTransport}
{
    m_heartbeatTimer.setSingleShot(true);
    connect(&m_heartbeatTimer, &QTimer::timeout, this,
            [this] { transportFailed(QStringLiteral("heartbeat timeout")); });
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { transportFailed(QStringLiteral("connect timeout")); });
}

Client::~Client()
{
    teardownTransport(false);
}

void Client::setConnectTimeout(int milliseconds)
{
    m_connectTimeout = milliseconds;
}

void Client::setTransports(const QStringList &transports)
{
    m_allowedTransports = transports;
}

QString Client::transportName() const
{
    return m_transport;
}

QString Client::describe() const
{
    // Host and port only: the handshake query may hold the member's key.
    return (m_secure ? QStringLiteral("https://") : QStringLiteral("http://")) + m_host + QLatin1Char(':') +
        QString::number(m_port);
}

void Client::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Client::connectToHost(const QString &host, quint16 port, const Parameters &parameters, bool secure)
{
    if (m_state != State::Disconnected)
        return;
    m_host = host;
    m_port = port;
    m_secure = secure;
    m_handshake = {};
    m_transport.clear();
    m_nextAckId = 0;

    QUrl url;
    url.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(QStringLiteral("/socket.io/1/"));
    const QString query = encodedQuery(parameters);
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    if (!url.isValid() || host.isEmpty()) {
        qCWarning(lcSocketIo) << "handshake not sent: the chat server address is not usable";
        emit handshakeFailed(0, QStringLiteral("invalid address"));
        return;
    }

    setState(State::Handshaking);
    qCInfo(lcSocketIo).noquote() << "handshake with" << describe();
    QNetworkRequest request(url);
    request.setTransferTimeout(m_connectTimeout);
    m_handshakeReply = m_network->get(request);
    connect(m_handshakeReply, &QNetworkReply::finished, this, &Client::onHandshakeFinished);
}

void Client::onHandshakeFinished()
{
    QNetworkReply *reply = m_handshakeReply;
    m_handshakeReply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    if (m_state != State::Handshaking)
        return;

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto fail = [&](const QString &reason) {
        setState(State::Disconnected);
        qCWarning(lcSocketIo).noquote() << "handshake with" << describe() << "failed:" << reason;
        emit handshakeFailed(status, reason);
    };
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        fail(QStringLiteral("network error %1").arg(int(reply->error())));
        return;
    }
    if (status != 200) {
        fail(QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    const std::optional<Handshake> handshake = parseHandshake(QString::fromUtf8(reply->readAll()));
    if (!handshake) {
        fail(QStringLiteral("malformed handshake answer"));
        return;
    }
    m_handshake = *handshake;
    bool usable = false;
    for (const QString &transport : std::as_const(m_allowedTransports))
        usable = usable || offers(transport);
    if (!usable) {
        fail(QStringLiteral("no transport in common"));
        return;
    }
    setState(State::Opening);
    startTransport();
}

bool Client::offers(const QString &transport) const
{
    return m_handshake.transports.contains(transport) && m_allowedTransports.contains(transport);
}

void Client::startTransport()
{
    m_connectTimer.start(m_connectTimeout);
    for (const QString &transport : std::as_const(m_allowedTransports)) {
        if (!offers(transport))
            continue;
        if (transport == WebSocketTransport) {
            openWebSocket();
            return;
        }
        if (transport == PollingTransport) {
            openPolling();
            return;
        }
    }
}

QUrl Client::sessionUrl(const QString &transport, bool websocket) const
{
    QUrl url;
    if (websocket)
        url.setScheme(m_secure ? QStringLiteral("wss") : QStringLiteral("ws"));
    else
        url.setScheme(m_secure ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(m_host);
    url.setPort(m_port);
    url.setPath(QStringLiteral("/socket.io/1/") + transport + QLatin1Char('/') + m_handshake.sessionId);
    if (!websocket)
        url.setQuery(QStringLiteral("t=") + timestampText());
    return url;
}

void Client::openWebSocket()
{
    m_transport = WebSocketTransport;
    m_webSocketOpened = false;
    auto *socket = new WebSocketChannel(this);
    m_webSocket = socket;
    connect(socket, &WebSocketChannel::connected, this, [this] {
        m_webSocketOpened = true;
        armHeartbeatTimer();
    });
    connect(socket, &WebSocketChannel::textMessageReceived, this, &Client::handleText);
    connect(socket, &WebSocketChannel::disconnected, this, &Client::onWebSocketClosed);
    connect(socket, &WebSocketChannel::errorOccurred, this, &Client::onWebSocketError);
    socket->open(sessionUrl(WebSocketTransport, true));
}

void Client::onWebSocketError(QAbstractSocket::SocketError error)
{
    if (sender() != m_webSocket)
        return;
    transportFailed(QStringLiteral("websocket error %1").arg(int(error)));
}

void Client::onWebSocketClosed()
{
    if (sender() != m_webSocket)
        return;
    transportFailed(QStringLiteral("connection closed"));
}

void Client::transportFailed(const QString &reason)
{
    if (m_state == State::Disconnected || m_state == State::Handshaking)
        return;
    // A websocket that cannot be opened gives way to polling on the same session.
    if (m_state == State::Opening && m_transport == WebSocketTransport && offers(PollingTransport)) {
        qCInfo(lcSocketIo).noquote() << "websocket to" << describe() << "failed (" << reason << "), using xhr-polling";
        teardownTransport(false);
        m_connectTimer.start(m_connectTimeout);
        openPolling();
        return;
    }
    drop(reason);
}

void Client::openPolling()
{
    m_transport = PollingTransport;
    m_heartbeatTimer.stop();
    poll();
}

void Client::poll()
{
    QNetworkRequest request(sessionUrl(PollingTransport, false));
    // The server sends no heartbeats to polling clients; it answers each poll within its polling
    // duration (20 s by default) instead, so a poll that stays silent much longer is a lost one.
    request.setTransferTimeout((std::max(m_handshake.heartbeatTimeout, 20) + 10) * 1000);
    QNetworkReply *reply = m_network->get(request);
    m_pollReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != m_pollReply)
            return;
        m_pollReply = nullptr;
        int status = 0;
        if (!succeeded(reply, &status)) {
            transportFailed(QStringLiteral("polling failed (status %1)").arg(status));
            return;
        }
        const std::optional<QStringList> packets = decodePayload(QString::fromUtf8(reply->readAll()));
        if (!packets) {
            transportFailed(QStringLiteral("malformed polling payload"));
            return;
        }
        for (const QString &packet : *packets) {
            handleText(packet);
            if (m_transport != PollingTransport || m_state == State::Disconnected)
                return;
        }
        if (!m_pollReply)
            poll();
    });
}

QNetworkReply *Client::postPolling(const QByteArray &body)
{
    QNetworkRequest request(sessionUrl(PollingTransport, false));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain;charset=UTF-8"));
    return m_network->post(request, body);
}

void Client::flushPollingWrites()
{
    if (m_postReply || m_pollingOutbox.isEmpty())
        return;
    const QByteArray body = encodePayload(m_pollingOutbox).toUtf8();
    m_pollingOutbox.clear();
    QNetworkReply *reply = postPolling(body);
    m_postReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != m_postReply)
            return;
        m_postReply = nullptr;
        int status = 0;
        if (!succeeded(reply, &status)) {
            transportFailed(QStringLiteral("polling write failed (status %1)").arg(status));
            return;
        }
        flushPollingWrites();
    });
}

void Client::armHeartbeatTimer()
{
    if (m_transport == WebSocketTransport && m_handshake.heartbeatTimeout > 0)
        m_heartbeatTimer.start(m_handshake.heartbeatTimeout * 1000);
}

void Client::handleText(const QString &text)
{
    if (m_state != State::Opening && m_state != State::Connected)
        return;
    armHeartbeatTimer();
    const std::optional<Packet> packet = decodePacket(text);
    if (!packet) {
        qCWarning(lcSocketIo) << "ignored a malformed packet of" << text.size() << "characters";
        return;
    }
    handlePacket(*packet);
}

void Client::handlePacket(const Packet &packet)
{
    // Packets that ask for an acknowledgement get an empty one: this client offers no handler
    // that could answer with data.
    if (!packet.id.isEmpty() &&
        (packet.type == PacketType::Message || packet.type == PacketType::Json || packet.type == PacketType::Event)) {
        sendRaw(QStringLiteral("6:::") + packet.id + (packet.ackWithData ? QStringLiteral("+[]") : QString()));
    }

    switch (packet.type) {
    case PacketType::Disconnect:
        if (packet.endpoint.isEmpty()) {
            qCInfo(lcSocketIo).noquote() << "server" << describe() << "closed the connection";
            drop(QStringLiteral("server disconnect"));
        }
        break;
    case PacketType::Connect:
        if (packet.endpoint.isEmpty() && m_state == State::Opening) {
            m_connectTimer.stop();
            setState(State::Connected);
            qCInfo(lcSocketIo).noquote() << "connected to" << describe() << "by" << m_transport;
            flushQueue();
            if (m_state == State::Connected)
                emit connected();
        }
        break;
    case PacketType::Heartbeat:
        sendRaw(QStringLiteral("2::"));
        break;
    case PacketType::Message:
        emit messageReceived(packet.data);
        break;
    case PacketType::Json:
        emit jsonReceived(packet.data);
        break;
    case PacketType::Event: {
        const std::optional<QJsonObject> event = decodeEventData(packet.data);
        if (!event) {
            qCWarning(lcSocketIo) << "ignored an event that is not a JSON object with a name";
            break;
        }
        emit eventReceived(event->value(QLatin1String("name")).toString(), *event);
        break;
    }
    case PacketType::Ack: {
        const std::optional<Ack> ack = decodeAckData(packet.data);
        if (!ack) {
            qCWarning(lcSocketIo) << "ignored a malformed acknowledgement";
            break;
        }
        emit ackReceived(ack->id, ack->args);
        break;
    }
    case PacketType::Error:
        qCWarning(lcSocketIo).noquote() << "server reported an error:" << packet.data.left(200);
        emit errorReceived(packet.data);
        break;
    case PacketType::Noop:
        break;
    }
}

void Client::sendRaw(const QString &packet)
{
    if (m_transport == WebSocketTransport && m_webSocket && m_webSocketOpened) {
        m_webSocket->sendTextMessage(packet);
    } else if (m_transport == PollingTransport) {
        m_pollingOutbox.append(packet);
        flushPollingWrites();
    }
}

bool Client::emitEvent(const QString &name, const QJsonArray &args)
{
    switch (m_state) {
    case State::Connected:
        sendRaw(encodeEvent(++m_nextAckId, name, args));
        return true;
    case State::Handshaking:
    case State::Opening:
        if (m_pendingEvents.size() >= MaxPendingEvents) {
            qCWarning(lcSocketIo).noquote() << "dropped event" << name << ": too many waiting for the connection";
            return false;
        }
        m_pendingEvents.append({name, args});
        return true;
    case State::Disconnected:
        break;
    }
    qCInfo(lcSocketIo).noquote() << "dropped event" << name << ": not connected";
    return false;
}

void Client::flushQueue()
{
    const auto pending = std::exchange(m_pendingEvents, {});
    for (const auto &[name, args] : pending)
        sendRaw(encodeEvent(++m_nextAckId, name, args));
}

void Client::disconnectFromHost()
{
    if (m_state == State::Disconnected)
        return;
    qCInfo(lcSocketIo).noquote() << "disconnecting from" << describe();
    teardownTransport(true);
    setState(State::Disconnected);
    m_pendingEvents.clear();
    emit disconnected(QStringLiteral("client disconnect"));
}

void Client::drop(const QString &reason)
{
    if (m_state == State::Disconnected)
        return;
    qCInfo(lcSocketIo).noquote() << "connection to" << describe() << "dropped:" << reason;
    teardownTransport(false);
    setState(State::Disconnected);
    m_pendingEvents.clear();
    emit disconnected(reason);
}

void Client::teardownTransport(bool sayGoodbye)
{
    m_heartbeatTimer.stop();
    m_connectTimer.stop();
    if (m_handshakeReply) {
        QNetworkReply *reply = m_handshakeReply;
        m_handshakeReply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    if (WebSocketChannel *socket = m_webSocket) {
        m_webSocket = nullptr;
        disconnect(socket, nullptr, this, nullptr);
        if (sayGoodbye && m_webSocketOpened) {
            // The server drops the TCP connection on "0::" without a close frame; the retired
            // socket's error about that reaches nobody.
            socket->sendTextMessage(QStringLiteral("0::"));
            socket->close();
            connect(socket, &WebSocketChannel::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(3000, socket, &QObject::deleteLater);
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
    m_webSocketOpened = false;
    if (m_pollReply) {
        QNetworkReply *reply = m_pollReply;
        m_pollReply = nullptr;
        reply->abort();
    }
    if (m_postReply) {
        // A write in flight finishes on its own; its answer is no longer ours.
        m_postReply = nullptr;
    }
    m_pollingOutbox.clear();
    if (sayGoodbye && m_transport == PollingTransport) {
        QNetworkReply *reply = postPolling(QByteArrayLiteral("0::"));
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }
    m_transport.clear();
}

}
