/*
 * Serves a loopback port that answers one HTTP request per connection the way a test set it up.
 * accept() hands each new socket's readyRead to readRequest(), which waits for a full header,
 * marks the socket handled and chooses an answer. The first counted handshakes get the configured
 * failure and later ones a sound body. Upgrade requests get a 101 that may be withheld or spoiled,
 * after which the script owns the socket. With a forward port set, every non-failing connection is
 * relayed unchanged instead. listen() starts the clock that handshake times count from.
 */
#include "support/scriptedchatpeer.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

namespace {

// The Content-Length matches the body and the connection closes, so the client reads exactly the
// body; answerHandshake disconnects after writing it.
QByteArray httpAnswer(const QByteArray &status, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
}

// The name is matched without regard to case and the first match wins; trimmed() drops the '\r'
// left by splitting on '\n'. An absent header gives an empty value.
QByteArray headerValue(const QByteArray &request, const QByteArray &name)
{
    for (const QByteArray &line : request.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

}

ScriptedChatPeer::ScriptedChatPeer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedChatPeer::accept);
}

ScriptedChatPeer::~ScriptedChatPeer() = default;

bool ScriptedChatPeer::listen()
{
    m_clock.start();
    return m_server.listen(QHostAddress::LocalHost);
}

void ScriptedChatPeer::failHandshakes(int count, Handshake how)
{
    m_failing = count;
    m_failure = how;
}

// Uses the websocket length forms: 200 bytes gives 126 followed by 0x00 0xC8, and 70000 gives 127
// followed by eight big-endian bytes.
QByteArray ScriptedChatPeer::frameHeader(quint8 opcode, quint64 length, bool fin)
{
    QByteArray header;
    header.append(char((fin ? 0x80 : 0) | opcode));
    if (length < 126) {
        header.append(char(length));
    } else if (length < 65536) {
        header.append(char(126));
        header.append(char(length >> 8)).append(char(length & 0xff));
    } else {
        header.append(char(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            header.append(char((length >> shift) & 0xff));
    }
    return header;
}

QByteArray ScriptedChatPeer::frame(quint8 opcode, const QByteArray &payload, bool fin, bool masked)
{
    QByteArray bytes = frameHeader(opcode, quint64(payload.size()), fin);
    if (!masked)
        return bytes + payload;
    // The mask bit lives in byte 1 in all three length forms, so setting it there is enough.
    bytes[1] = char(bytes.at(1) | 0x80);
    const QByteArray mask("\x11\x22\x33\x44", 4);
    bytes += mask;
    for (qsizetype i = 0; i < payload.size(); ++i)
        bytes.append(char(payload.at(i) ^ mask.at(i % 4)));
    return bytes;
}

ScriptedChatPeer::Script ScriptedChatPeer::flood(const QByteArray &event)
{
    // The event frame is built once and copied into the script; one "1::" frame goes out before
    // the flood.
    return [frame = ScriptedChatPeer::frame(0x1, event)](QTcpSocket *socket) {
        socket->write(ScriptedChatPeer::frame(0x1, "1::"));
        const auto more = [socket, frame] {
            // Refills until 4 MiB (4 << 20) wait unsent. bytesWritten calls it again, so the queue
            // stays bounded and the loop stops once the socket leaves the connected state.
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 << 20)
                socket->write(frame);
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    };
}

void ScriptedChatPeer::stream(QTcpSocket *socket, qint64 total, const std::function<QByteArray(qint64)> &wrap)
{
    static constexpr qint64 Chunk = 64 * 1024;
    // The counter is shared because each timer tick runs a copy of the lambda. Parenting the timer
    // to the socket deletes it with the socket.
    auto left = std::make_shared<qint64>(total);
    auto *timer = new QTimer(socket);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, left, wrap, timer] {
        // Only as much as the client takes: the peer's own memory stays small.
        while (*left > 0 && socket->bytesToWrite() < 4 * Chunk && socket->state() == QAbstractSocket::ConnectedState) {
            const qint64 size = std::min(Chunk, *left);
            const QByteArray chunk(size, 'a');
            // wrap receives the chunk size, for example to put a frame header for exactly that
            // many bytes in front.
            socket->write(wrap ? wrap(size) + chunk : chunk);
            *left -= size;
        }
        // EndlessBody passes the largest qint64, so that stream stops only when the socket
        // disconnects.
        if (*left <= 0 || socket->state() != QAbstractSocket::ConnectedState)
            timer->stop();
    });
    timer->start();
}

void ScriptedChatPeer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // The socket deletes itself on disconnect.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
    }
}

void ScriptedChatPeer::readRequest(QTcpSocket *socket)
{
    // Only the first complete request on a socket is answered.
    if (socket->property("handled").toBool())
        return;
    // peek leaves the bytes buffered until the blank line ending the header has arrived.
    const QByteArray request = socket->peek(socket->bytesAvailable());
    if (!request.contains("\r\n\r\n"))
        return;
    socket->setProperty("handled", true);
    const QByteArray path = request.split(' ').value(1);
    const bool upgrade = path.startsWith("/socket.io/1/websocket/");
    // The time is appended before the failing check, so handshakes() counts this request: with
    // failHandshakes(2, …) the first two fail and the third is sound.
    if (!upgrade)
        m_handshakeTimes.append(m_clock.elapsed());
    const bool failing = !upgrade && handshakes() <= m_failing;
    // Failing handshakes are answered here even when forwarding; upgrades are piped too.
    if (m_forward != 0 && !failing) {
        pipe(socket, socket->readAll());
        return;
    }
    socket->readAll();
    if (upgrade)
        answerUpgrade(socket, request);
    else
        answerHandshake(socket, failing ? m_failure : Handshake::Sound);
}

void ScriptedChatPeer::answerHandshake(QTcpSocket *socket, Handshake how)
{
    switch (how) {
    case Handshake::Sound:
        // Session ids differ per sound handshake; the first is "peer1".
        socket->write(httpAnswer("200 OK", "peer" + QByteArray::number(++m_sessions) + ":60:60:websocket"));
        break;
    case Handshake::Status500:
        socket->write(httpAnswer("500 Internal Server Error", "down"));
        break;
    case Handshake::Status503:
        socket->write(httpAnswer("503 Service Unavailable", "restarting"));
        break;
    case Handshake::Status403:
        socket->write(httpAnswer("403 Forbidden", "handshake unauthorized"));
        break;
    case Handshake::Garbage:
        socket->write(httpAnswer("200 OK", "\x01\x02 not a handshake"));
        break;
    case Handshake::NeverAnswered:
        return;
    case Handshake::ClosedAtOnce:
        socket->abort();
        return;
    case Handshake::EndlessBody:
        // Without a Content-Length the body lasts until the close, and stream keeps it going.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\nsid:60:60:websocket");
        stream(socket, std::numeric_limits<qint64>::max());
        return;
    }
    socket->disconnectFromHost();
}

void ScriptedChatPeer::answerUpgrade(QTcpSocket *socket, const QByteArray &request)
{
    // Counted even when the upgrade goes unanswered.
    ++m_upgrades;
    if (m_upgrade == Upgrade::NeverAnswered)
        return;
    // The accept value of RFC 6455: SHA-1 of the client key followed by the protocol's fixed GUID,
    // then base64.
    QByteArray accept = QCryptographicHash::hash(QByteArray(headerValue(request, "Sec-WebSocket-Key") +
                                                            "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"),
                                                 QCryptographicHash::Sha1)
                            .toBase64();
    if (m_upgrade == Upgrade::WrongAccept)
        accept = QByteArray("dGhlIHNhbXBsZSBub25jZQ==");
    QByteArray answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n";
    if (m_upgrade != Upgrade::MissingAccept)
        answer += "Sec-WebSocket-Accept: " + accept + "\r\n";
    socket->write(answer + "\r\n");
    // What the client sends from now on is read and dropped unless the script says otherwise.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    if (m_script)
        m_script(socket);
}

void ScriptedChatPeer::pipe(QTcpSocket *socket, const QByteArray &already)
{
    // Parented to the client socket, so it is deleted with it.
    auto *upstream = new QTcpSocket(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    connect(socket, &QTcpSocket::readyRead, upstream, [socket, upstream] {
        // Bytes that arrive before upstream connects stay buffered and go out with `already` in
        // the connected handler.
        if (upstream->state() == QAbstractSocket::ConnectedState)
            upstream->write(socket->readAll());
    });
    connect(upstream, &QTcpSocket::readyRead, socket, [socket, upstream] { socket->write(upstream->readAll()); });
    // A close on either side closes the other.
    connect(upstream, &QTcpSocket::disconnected, socket, &QTcpSocket::disconnectFromHost);
    connect(socket, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
    connect(upstream, &QTcpSocket::connected, socket,
            [socket, upstream, already] { upstream->write(already + socket->readAll()); });
    upstream->connectToHost(QHostAddress::LocalHost, m_forward);
}

}
