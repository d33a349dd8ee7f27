#include "platform/socketio/client.h"

#include "platform/httpclient.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QWebSocket>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <mutex>

Q_LOGGING_CATEGORY(lcSocketIo, "quorvia.socketio")

namespace socketio {

namespace {

const QString WebSocketTransport = QStringLiteral("websocket");
const QString PollingTransport = QStringLiteral("xhr-polling");
constexpr qsizetype MaxPendingEvents = SessionBounds::of(SessionBounds::Held::ChatEventsWaiting).count;
constexpr qint64 MaxPendingEventBytes = SessionBounds::of(SessionBounds::Held::ChatEventsWaiting).bytes;
// The read buffer of a websocket that stops reading: the socket takes no more from the network
// while it holds a byte it cannot make a whole frame of.
constexpr qint64 PausedReadBytes = 1;

// Milliseconds since 1970 with a fraction, as the protocol's cache-busting parameter.
QString timestampText()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const double ms = std::chrono::duration<double, std::milli>(now).count();
    return QString::number(ms, 'f', 6);
}

// A websocket reads the process's default TLS settings when it is made, and the first to do so
// loads the TLS library: tens of milliseconds. It is loaded on a worker as soon as a chat client
// exists, so the window does not wait for it when the first connection opens its websocket.
void loadTlsAside()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The future is not waited for: the library stays loaded for the process.
        (void)QtConcurrent::run([] {
            if (QSslSocket::supportsSsl())
                (void)QSslConfiguration::defaultConfiguration();
        });
    });
}

// Why an HTTP exchange with the chat server failed, as log lines and signals tell it.
QString failureText(const HttpError &error, const HttpClient::Options &bounds)
{
    switch (error.kind) {
    case HttpError::Kind::TooLarge:
        return QStringLiteral("answer over %1 bytes").arg(bounds.maximumAnswerBytes);
    case HttpError::Kind::Timeout:
        return QStringLiteral("no whole answer within %1 ms").arg(bounds.deadline);
    case HttpError::Kind::Status:
        return QStringLiteral("status %1").arg(error.status);
    case HttpError::Kind::Connection:
    case HttpError::Kind::NotJson:
    case HttpError::Kind::Cancelled:
        break;
    }
    return QStringLiteral("network error");
}

HttpClient::Options bounded(qint64 ceiling, int deadlineMs)
{
    HttpClient::Options options;
    options.maximumAnswerBytes = ceiling;
    options.deadline = deadlineMs;
    return options;
}

// A packet that carries nothing for the member: a noop, or a heartbeat beyond the one the
// protocol asks for now and then.
bool carriesNothing(const QString &text)
{
    if (text.size() > 8)
        return false;
    const std::optional<Packet> packet = decodePacket(text);
    return packet && (packet->type == PacketType::Noop || packet->type == PacketType::Heartbeat);
}

void tell(const QList<Client::Outcome> &outcomes, bool written)
{
    for (const Client::Outcome &outcome : outcomes) {
        if (outcome)
            outcome(written);
    }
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

// One text message read as far as this client acts on it: the packet, and for an event or an
// acknowledgement its JSON. Built on a worker thread for a large message.
struct Client::Decoded
{
    qsizetype length = 0;
    std::optional<Packet> packet;
    std::optional<QJsonObject> event;
    std::optional<Ack> ack;

    static Decoded of(const QString &text)
    {
        Decoded decoded;
        decoded.length = text.size();
        decoded.packet = decodePacket(text);
        if (!decoded.packet)
            return decoded;
        // The packet keeps only what is still needed: a large event's text goes with this.
        if (decoded.packet->type == PacketType::Event) {
            decoded.event = decodeEventData(decoded.packet->data);
            decoded.packet->data.clear();
        } else if (decoded.packet->type == PacketType::Ack) {
            decoded.ack = decodeAckData(decoded.packet->data);
        }
        return decoded;
    }
};

Client::Client(QObject *parent)
    : QObject(parent)
    , m_http(new HttpClient(this))
    , m_allowedTransports{WebSocketTransport, PollingTransport}
{
    // The connection's handshakes and polls go on by themselves: no activity the member waits for.
    m_http->setCountsAsActivity(false);
    m_heartbeatTimer.setSingleShot(true);
    connect(&m_heartbeatTimer, &QTimer::timeout, this,
            [this] { transportFailed(QStringLiteral("heartbeat timeout")); });
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { transportFailed(QStringLiteral("connect timeout")); });
    // QWebSocket answers every ping by itself and buffers without bound what the server does not
    // read; this watch ends such a connection while the buffer is still small.
    m_unwrittenTimer.setInterval(100);
    connect(&m_unwrittenTimer, &QTimer::timeout, this, &Client::checkUnwritten);
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &Client::poll);
    loadTlsAside();
}

Client::~Client()
{
    teardownTransport(false);
}

void Client::setConnectTimeout(int milliseconds)
{
    m_connectTimeout = milliseconds;
}

void Client::setMaximumServerSilence(int milliseconds)
{
    m_maximumSilenceMs = milliseconds;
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
    ++m_connection;
    // Each connection starts with an empty cookie jar: what a server set during one connection (and
    // so for one member) never rides on the next.
    m_http->networkAccessManager()->setCookieJar(new QNetworkCookieJar);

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
        failHandshake(0, QStringLiteral("invalid address"));
        return;
    }

    setState(State::Handshaking);
    qCInfo(lcSocketIo).noquote() << "handshake with" << describe();
    const HttpClient::Options options = bounded(MaxHandshakeBytes, m_connectTimeout);
    const quint64 connection = m_connection;
    HttpClient::Callbacks callbacks;
    callbacks.failure = [this, connection, options](const HttpError &error) {
        if (connection == m_connection)
            onHandshakeFinished(error.status, failureText(error, options), {});
    };
    callbacks.success = [this, connection](const HttpResponse &response) {
        if (connection == m_connection)
            onHandshakeFinished(response.status, QString(), response.body);
    };
    m_handshakeReply = m_http->get(url, this, std::move(callbacks), HttpClient::Expect::AnyBody, options);
}

void Client::onHandshakeFinished(int status, const QString &failure, const QByteArray &body)
{
    m_handshakeReply = nullptr;
    if (m_state != State::Handshaking)
        return;
    const auto fail = [&](const QString &reason) {
        qCWarning(lcSocketIo).noquote() << "handshake with" << describe() << "failed:" << reason;
        failHandshake(status, reason);
    };
    if (!failure.isEmpty()) {
        fail(status > 0 && failure.startsWith(QLatin1String("status")) ? QStringLiteral("HTTP ") + failure : failure);
        return;
    }
    if (status != 200) {
        fail(QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    const std::optional<Handshake> handshake = parseHandshake(QString::fromUtf8(body));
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

void Client::failHandshake(int status, const QString &reason)
{
    setState(State::Disconnected);
    // Nothing waits for a connection that will not come: a later one (perhaps another member's)
    // must never send these.
    dropPendingEvents();
    emit handshakeFailed(status, reason);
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
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(MaxMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(MaxMessageBytes);
    // The socket takes in at most a whole frame of the largest size per turn of the event loop,
    // so however fast a server sends frames (pings it answers by itself included), each turn
    // handles a bounded slice. (It waits for a frame whole, so a smaller buffer would stall it.)
    socket->setReadBufferSize(ReadSliceBytes);
    m_webSocket = socket;
    m_emptyFrames = 0;
    m_emptyWindow.start();
    m_bytesSent = 0;
    m_bytesWritten = 0;
    connect(socket, &QWebSocket::bytesWritten, this, [this](qint64 bytes) { m_bytesWritten += bytes; });
    connect(socket, &QWebSocket::connected, this, [this] {
        // The opening request is no pong.
        m_bytesSent = m_bytesWritten;
        m_webSocketOpened = true;
        m_unwrittenTimer.start();
        armHeartbeatTimer();
    });
    connect(socket, &QWebSocket::textMessageReceived, this, &Client::handleText);
    // This client sends no pings: every pong is unasked for.
    connect(socket, &QWebSocket::pong, this, [this] { countEmptyFrame(); });
    // The transport carries text only.
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this] { transportFailed(QStringLiteral("binary message on a text transport")); });
    connect(socket, &QWebSocket::disconnected, this, &Client::onWebSocketClosed);
    // Qt 6.4 names the signal error(); errorOccurred() comes in 6.5.
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &Client::onWebSocketError);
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
    // A close for a protocol violation or a message over the ceiling says so in its reason.
    const QString why = m_webSocket->closeReason();
    transportFailed(why.isEmpty() ? QStringLiteral("connection closed")
                                  : QStringLiteral("connection closed (%1)").arg(why.left(100)));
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
    // The server sends no heartbeats to polling clients; it answers each poll within its polling
    // duration (20 s by default) instead, so a poll not answered whole much later is a lost one.
    // However long a heartbeat the server announces, a poll waits no longer than the client's cap.
    const HttpClient::Options options =
        bounded(MaxPollingBytes, std::min(std::max(heartbeatMs(), 20 * 1000) + 10 * 1000, m_maximumSilenceMs));
    const quint64 connection = m_connection;
    QElapsedTimer sent;
    sent.start();
    HttpClient::Callbacks callbacks;
    callbacks.failure = [this, connection, options](const HttpError &error) {
        if (connection != m_connection)
            return;
        m_pollReply = nullptr;
        transportFailed(QStringLiteral("polling failed (%1)").arg(failureText(error, options)));
    };
    callbacks.success = [this, connection, sent](const HttpResponse &response) {
        if (connection != m_connection)
            return;
        m_pollReply = nullptr;
        if (response.status != 200) {
            transportFailed(QStringLiteral("polling failed (status %1)").arg(response.status));
            return;
        }
        const std::optional<QStringList> packets = decodePayload(QString::fromUtf8(response.body));
        if (!packets) {
            transportFailed(QStringLiteral("malformed polling payload"));
            return;
        }
        const bool empty = std::all_of(packets->cbegin(), packets->cend(), carriesNothing);
        for (const QString &packet : *packets) {
            handleText(packet);
            if (m_transport != PollingTransport || m_state == State::Disconnected || connection != m_connection)
                return;
        }
        // A server that answers at once with nothing would have a new request from us every few
        // milliseconds: such answers make the next poll wait, longer each time in a row.
        if (empty && sent.elapsed() < QuickPollMs)
            m_pollDelay = std::clamp(m_pollDelay * 2, FirstPollDelayMs, MaximumPollDelayMs);
        else
            m_pollDelay = 0;
        // Past the inbox's bound the next poll waits until the messages are decoded.
        if (!m_pollReply && !m_pollTimer.isActive() && !m_readingPaused)
            m_pollTimer.start(m_pollDelay);
    };
    m_pollReply = m_http->get(sessionUrl(PollingTransport, false), this, std::move(callbacks),
                              HttpClient::Expect::AnyBody, options);
}

QNetworkReply *Client::postPolling(const QByteArray &body, HttpClient::Callbacks callbacks)
{
    return m_http->post(sessionUrl(PollingTransport, false), body, QByteArrayLiteral("text/plain;charset=UTF-8"), this,
                        std::move(callbacks), HttpClient::Expect::AnyBody,
                        bounded(MaxHandshakeBytes, m_connectTimeout));
}

void Client::flushPollingWrites()
{
    if (m_postReply || m_pollingOutbox.isEmpty())
        return;
    const QByteArray body = encodePayload(m_pollingOutbox).toUtf8();
    m_pollingOutbox.clear();
    m_postOutcomes = std::exchange(m_outboxOutcomes, {});
    const quint64 connection = m_connection;
    const HttpClient::Options options = bounded(MaxHandshakeBytes, m_connectTimeout);
    HttpClient::Callbacks callbacks;
    callbacks.failure = [this, connection, options](const HttpError &error) {
        if (connection != m_connection)
            return;
        m_postReply = nullptr;
        transportFailed(QStringLiteral("polling write failed (%1)").arg(failureText(error, options)));
    };
    callbacks.success = [this, connection](const HttpResponse &response) {
        if (connection != m_connection)
            return;
        m_postReply = nullptr;
        if (response.status != 200) {
            transportFailed(QStringLiteral("polling write failed (status %1)").arg(response.status));
            return;
        }
        tell(std::exchange(m_postOutcomes, {}), true);
        flushPollingWrites();
    };
    m_postReply = postPolling(body, std::move(callbacks));
}

int Client::heartbeatMs() const
{
    return int(std::min<qint64>(qint64(m_handshake.heartbeatTimeout) * 1000, m_maximumSilenceMs));
}

void Client::armHeartbeatTimer()
{
    if (m_transport == WebSocketTransport && m_handshake.heartbeatTimeout > 0)
        m_heartbeatTimer.start(heartbeatMs());
}

// A server may send a heartbeat now and then, and a noop when it has nothing else; many of them
// in a second are a flood that would keep this thread busy for nothing.
bool Client::countEmptyFrame()
{
    if (!m_emptyWindow.isValid() || m_emptyWindow.elapsed() >= 1000) {
        m_emptyWindow.start();
        m_emptyFrames = 0;
    }
    if (++m_emptyFrames <= MaxEmptyFramesPerSecond)
        return true;
    transportFailed(QStringLiteral("the server floods the connection with empty frames"));
    return false;
}

void Client::handleText(const QString &text)
{
    if (m_state != State::Opening && m_state != State::Connected)
        return;
    if (carriesNothing(text) && !countEmptyFrame())
        return;
    armHeartbeatTimer();
    m_inbox.append(text);
    m_inboxBytes += text.size() * qint64(sizeof(QChar));
    drainInbox();
}

// Handles the messages in order; a large one is decoded on a worker thread while the ones
// behind it wait.
void Client::drainInbox()
{
    while (!m_decoding && !m_inbox.isEmpty()) {
        if (m_state != State::Opening && m_state != State::Connected) {
            m_inbox.clear();
            m_inboxBytes = 0;
            return;
        }
        QString text = m_inbox.takeFirst();
        const qint64 bytes = text.size() * qint64(sizeof(QChar));
        if (text.size() < OffThreadDecodeChars) {
            m_inboxBytes -= bytes;
            handleDecoded(Decoded::of(text));
            continue;
        }
        m_decoding = true;
        const quint64 connection = m_connection;
        auto *watcher = new QFutureWatcher<Decoded>(this);
        connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher, connection, bytes] {
            watcher->deleteLater();
            if (connection != m_connection)
                return;
            m_decoding = false;
            m_inboxBytes -= bytes;
            handleDecoded(watcher->result());
            drainInbox();
        });
        watcher->setFuture(QtConcurrent::run([text = std::move(text)] { return Decoded::of(text); }));
    }
    followInbox();
}

// A server may send faster than messages are decoded: past the bound, the websocket's read buffer
// shrinks to a byte, so the socket leaves the rest in the network's buffers and the server's
// writes wait, and the next poll waits; both resume once the inbox is back under the bound.
void Client::followInbox()
{
    const bool pause = m_inboxBytes > MaxInboxBytes;
    if (pause == m_readingPaused || m_state == State::Disconnected)
        return;
    m_readingPaused = pause;
    if (m_webSocket)
        m_webSocket->setReadBufferSize(pause ? PausedReadBytes : ReadSliceBytes);
    if (!pause && m_transport == PollingTransport && !m_pollReply && !m_pollTimer.isActive())
        m_pollTimer.start(m_pollDelay);
}

void Client::handleDecoded(const Decoded &decoded)
{
    if (m_state != State::Opening && m_state != State::Connected)
        return;
    if (!decoded.packet) {
        qCWarning(lcSocketIo) << "ignored a malformed packet of" << decoded.length << "characters";
        return;
    }
    const Packet &packet = *decoded.packet;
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
        const std::optional<QJsonObject> &event = decoded.event;
        if (!event) {
            qCWarning(lcSocketIo) << "ignored an event that is not a JSON object with a name";
            break;
        }
        emit eventReceived(event->value(QLatin1String("name")).toString(), *event);
        break;
    }
    case PacketType::Ack: {
        const std::optional<Ack> &ack = decoded.ack;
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

// Hands one packet to the open transport. The outcome hears true once the packet was written
// to the websocket, or once the polling write that carries it was taken by the server.
void Client::sendRaw(const QString &packet, Outcome outcome)
{
    if (m_transport == WebSocketTransport && m_webSocket && m_webSocketOpened) {
        // The frame's header and mask are at most FrameOverheadBytes.
        m_bytesSent += packet.toUtf8().size() + FrameOverheadBytes;
        m_webSocket->sendTextMessage(packet);
        if (outcome)
            outcome(true);
    } else if (m_transport == PollingTransport) {
        m_pollingOutbox.append(packet);
        if (outcome)
            m_outboxOutcomes.append(std::move(outcome));
        flushPollingWrites();
    } else if (outcome) {
        outcome(false);
    }
}

// A large message of our own may wait in the buffer for a moment; a server that reads nothing
// lets the buffer stand still or grow.
void Client::checkUnwritten()
{
    if (!m_webSocket)
        return;
    // QWebSocket answers pings by itself: what it wrote beyond our own frames is pongs, each at
    // least PongBytes long, and counts as frames that carry nothing.
    const qint64 unasked = m_bytesWritten - m_bytesSent;
    if (unasked >= PongBytes) {
        m_bytesSent = m_bytesWritten;
        for (qint64 pongs = std::min<qint64>(unasked / PongBytes, MaxEmptyFramesPerSecond + 1); pongs > 0; --pongs) {
            if (!countEmptyFrame())
                return;
        }
    }
    const qint64 unwritten = m_webSocket->bytesToWrite();
    const qint64 before = std::exchange(m_unwritten, unwritten);
    if (unwritten > MaxUnwrittenBytes * 16 || (before > MaxUnwrittenBytes && unwritten >= before))
        transportFailed(QStringLiteral("the server reads nothing of what is sent"));
}

bool Client::emitEvent(const QString &name, const QJsonArray &args, Outcome outcome)
{
    switch (m_state) {
    case State::Connected:
        sendRaw(encodeEvent(++m_nextAckId, name, args), std::move(outcome));
        return true;
    case State::Handshaking:
    case State::Opening: {
        const qint64 bytes = (name.size() + QJsonDocument(args).toJson(QJsonDocument::Compact).size()) * 2;
        if (m_pendingEvents.size() >= MaxPendingEvents || m_pendingEventBytes + bytes > MaxPendingEventBytes) {
            qCWarning(lcSocketIo).noquote() << "dropped event" << name << ": too many waiting for the connection";
            return false;
        }
        m_pendingEvents.append({name, args, std::move(outcome), bytes});
        m_pendingEventBytes += bytes;
        return true;
    }
    case State::Disconnected:
        break;
    }
    qCInfo(lcSocketIo).noquote() << "dropped event" << name << ": not connected";
    return false;
}

void Client::flushQueue()
{
    const auto pending = std::exchange(m_pendingEvents, {});
    m_pendingEventBytes = 0;
    for (const PendingEvent &event : pending) {
        // An earlier one may have failed the connection (a server that reads nothing).
        if (m_state != State::Connected) {
            if (event.outcome)
                event.outcome(false);
            continue;
        }
        sendRaw(encodeEvent(++m_nextAckId, event.name, event.args), event.outcome);
    }
}

void Client::dropPendingEvents()
{
    QList<Outcome> outcomes;
    for (PendingEvent &event : m_pendingEvents)
        outcomes.append(std::move(event.outcome));
    if (!m_pendingEvents.isEmpty())
        qCInfo(lcSocketIo) << "dropped" << m_pendingEvents.size() << "events that waited for the connection";
    m_pendingEvents.clear();
    m_pendingEventBytes = 0;
    tell(outcomes, false);
}

void Client::disconnectFromHost()
{
    if (m_state == State::Disconnected) {
        dropPendingEvents();
        return;
    }
    qCInfo(lcSocketIo).noquote() << "disconnecting from" << describe();
    teardownTransport(true);
    setState(State::Disconnected);
    dropPendingEvents();
    emit disconnected(QStringLiteral("client disconnect"));
}

void Client::drop(const QString &reason)
{
    if (m_state == State::Disconnected)
        return;
    qCInfo(lcSocketIo).noquote() << "connection to" << describe() << "dropped:" << reason;
    teardownTransport(false);
    setState(State::Disconnected);
    dropPendingEvents();
    emit disconnected(reason);
}

void Client::teardownTransport(bool sayGoodbye)
{
    m_heartbeatTimer.stop();
    m_connectTimer.stop();
    m_unwrittenTimer.stop();
    m_unwritten = 0;
    m_inbox.clear();
    m_inboxBytes = 0;
    m_readingPaused = false;
    m_decoding = false;
    ++m_connection;
    HttpClient::abandon(std::exchange(m_handshakeReply, nullptr));
    if (QWebSocket *socket = m_webSocket) {
        m_webSocket = nullptr;
        disconnect(socket, nullptr, this, nullptr);
        if (sayGoodbye && m_webSocketOpened) {
            // The server drops the TCP connection on "0::" without a close frame; the retired
            // socket's error about that reaches nobody.
            socket->sendTextMessage(QStringLiteral("0::"));
            socket->close();
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(3000, socket, &QObject::deleteLater);
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
    m_webSocketOpened = false;
    HttpClient::abandon(std::exchange(m_pollReply, nullptr));
    m_pollTimer.stop();
    m_pollDelay = 0;
    if (m_postReply) {
        // A write in flight finishes on its own; its answer is no longer ours.
        m_postReply = nullptr;
    }
    m_pollingOutbox.clear();
    // Events not known to have reached the server count as not sent.
    tell(std::exchange(m_postOutcomes, {}) + std::exchange(m_outboxOutcomes, {}), false);
    if (sayGoodbye && m_transport == PollingTransport) {
        postPolling(QByteArrayLiteral("0::"), {});
    }
    m_transport.clear();
}

}
