/*
 * Opens a websocket client for socket.io. For wss it hands everything to QWebSocket; for other
 * URLs it speaks the protocol itself over QTcpSocket: it sends the upgrade request once TCP
 * connects, checks the 101 status and the accept hash, then cuts the buffered bytes into frames,
 * joins fragments and emits text messages. Outgoing frames are masked with random keys. Both paths
 * feed the same signals; finish() lets disconnected fire once, and fail() emits errorOccurred
 * before it. open() is called once, then sendTextMessage, close or abort.
 */
#include "platform/socketio/websocketchannel.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtEndian>

#include <array>

namespace socketio {

namespace {

// RFC 6455, 1.3: the server proves it read the key by hashing it with this.
constexpr char AcceptSuffix[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// The cap on bytes buffered while waiting for the blank line that ends the server's upgrade
// answer.
constexpr qsizetype MaxHandshakeBytes = 16 * 1024;

// Each byte is drawn in 0..255 from the global generator; this supplies both the 16-byte key and
// the 4-byte frame masks.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

}

WebSocketChannel::WebSocketChannel(QObject *parent)
    : QObject(parent)
{
}

WebSocketChannel::~WebSocketChannel() = default;

void WebSocketChannel::open(const QUrl &url)
{
    m_url = url;
    // A set m_secure is what routes sendTextMessage, close and abort to QWebSocket; the hand-built
    // path below has no TLS.
    if (url.scheme() == QLatin1String("wss")) {
        auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        m_secure = socket;
        connect(socket, &QWebSocket::connected, this, &WebSocketChannel::connected);
        connect(socket, &QWebSocket::textMessageReceived, this, &WebSocketChannel::textMessageReceived);
        connect(socket, &QWebSocket::disconnected, this, &WebSocketChannel::finish);
        // Qt 6.4 has no errorOccurred.
        connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                &WebSocketChannel::errorOccurred);
        socket->open(url);
        return;
    }
    m_tcp = new QTcpSocket(this);
    connect(m_tcp, &QTcpSocket::connected, this, &WebSocketChannel::onTcpConnected);
    connect(m_tcp, &QTcpSocket::readyRead, this, &WebSocketChannel::onReadyRead);
    connect(m_tcp, &QTcpSocket::disconnected, this, &WebSocketChannel::finish);
    connect(m_tcp, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The server ending the connection is an end, not a failure.
        if (error == QAbstractSocket::RemoteHostClosedError && m_open)
            return;
        fail(error);
    });
    // The port defaults to 80 when the URL gives none, and the Host header uses the same default.
    m_tcp->connectToHost(url.host(), quint16(url.port(80)));
}

void WebSocketChannel::onTcpConnected()
{
    // The key is kept so that readHandshakeAnswer can check the server's hash of it.
    m_key = randomBytes(16).toBase64();
    // The request target is the URL's path and query; an empty path is sent as "/".
    QByteArray request = "GET " + m_url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (m_url.path().isEmpty())
        request += '/';
    request += " HTTP/1.1\r\nHost: " + m_url.host().toUtf8() + ':' + QByteArray::number(m_url.port(80)) +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + m_key +
        "\r\nSec-WebSocket-Version: 13\r\n\r\n";
    m_tcp->write(request);
}

void WebSocketChannel::onReadyRead()
{
    // Frames may span reads, so bytes collect in m_in. Bytes that follow the handshake answer stay
    // in m_in and are read as frames in the same call.
    m_in += m_tcp->readAll();
    if (!m_open && !readHandshakeAnswer())
        return;
    readFrames();
}

bool WebSocketChannel::readHandshakeAnswer()
{
    const qsizetype end = m_in.indexOf("\r\n\r\n");
    if (end < 0) {
        // Below the cap it waits for more bytes; past the cap the answer is refused.
        if (m_in.size() > MaxHandshakeBytes)
            fail(QAbstractSocket::ConnectionRefusedError);
        return false;
    }
    // Lines split on '\n'; trimming the header names and values removes the '\r'. The second word
    // of the status line must be "101".
    const QList<QByteArray> lines = m_in.left(end).split('\n');
    m_in.remove(0, end + 4);
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    QByteArray accept;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0 && lines.at(i).left(colon).trimmed().toLower() == "sec-websocket-accept")
            accept = lines.at(i).mid(colon + 1).trimmed();
    }
    // The expected value is base64(SHA-1(key + suffix)); a mismatched or missing header fails the
    // connection.
    const QByteArray expected =
        QCryptographicHash::hash(QByteArray(m_key + AcceptSuffix), QCryptographicHash::Sha1).toBase64();
    if (status.value(1) != "101" || accept != expected) {
        fail(QAbstractSocket::ConnectionRefusedError);
        return false;
    }
    m_open = true;
    emit connected();
    return true;
}

void WebSocketChannel::readFrames()
{
    // Each complete frame in m_in is handled in turn. When a header or payload is still incomplete
    // it returns and keeps the bytes for the next readyRead.
    while (m_tcp && m_open) {
        if (m_in.size() < 2)
            return;
        const auto *bytes = reinterpret_cast<const uchar *>(m_in.constData());
        const bool fin = bytes[0] & 0x80;
        const auto opcode = Opcode(bytes[0] & 0x0F);
        const bool masked = bytes[1] & 0x80;
        qsizetype header = 2;
        // A 7-bit length of 126 means a 16-bit length follows, and 127 means a 64-bit one. For
        // example 0x7E followed by 0x01 0x00 gives length 256 with a 4-byte header.
        quint64 length = bytes[1] & 0x7F;
        if (length == 126) {
            header += 2;
            if (m_in.size() < header)
                return;
            length = qFromBigEndian<quint16>(bytes + 2);
        } else if (length == 127) {
            header += 8;
            if (m_in.size() < header)
                return;
            length = qFromBigEndian<quint64>(bytes + 2);
        }
        // The size is checked before the payload is awaited, so an oversized frame fails at once
        // instead of being buffered. The second test counts the fragments already joined.
        if (length > quint64(MaxMessageBytes) || quint64(m_message.size()) + length > quint64(MaxMessageBytes)) {
            fail(QAbstractSocket::DatagramTooLargeError);
            return;
        }
        const qsizetype maskAt = header;
        if (masked)
            header += 4;
        if (quint64(m_in.size()) < quint64(header) + length)
            return;
        QByteArray payload = m_in.mid(header, qsizetype(length));
        if (masked) {
            // Each byte is unmasked by XOR with key byte i % 4.
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = char(payload.at(i) ^ m_in.at(maskAt + i % 4));
        }
        m_in.remove(0, header + qsizetype(length));

        switch (opcode) {
        case Text:
        case Binary:
            // A new Text or Binary frame starts a fresh message and discards any unfinished
            // fragments.
            m_messageIsText = opcode == Text;
            m_message = payload;
            break;
        case Continuation:
            m_message += payload;
            break;
        // The Pong echoes the Ping payload. Control frames leave m_message alone, so they may
        // arrive between fragments.
        case Ping:
            sendFrame(Pong, payload);
            continue;
        case Pong:
            continue;
        // The peer's status code, its first two bytes, is echoed unless our Close went first. The
        // TCP disconnect then reaches finish().
        case Close:
            if (!m_closeSent)
                sendFrame(Close, payload.left(2));
            m_closeSent = true;
            m_tcp->disconnectFromHost();
            return;
        default:
            fail(QAbstractSocket::UnknownSocketError);
            return;
        }
        // std::exchange empties m_message, so the size limit counts from zero for the next
        // message. Text is decoded as UTF-8.
        if (fin) {
            const QByteArray message = std::exchange(m_message, {});
            // Binary messages have no place in this protocol.
            if (m_messageIsText)
                emit textMessageReceived(QString::fromUtf8(message));
        }
    }
}

void WebSocketChannel::sendTextMessage(const QString &text)
{
    if (m_secure) {
        m_secure->sendTextMessage(text);
        return;
    }
    // Text goes out only while open and before any Close frame.
    if (m_open && !m_closeSent)
        sendFrame(Text, text.toUtf8());
}

void WebSocketChannel::sendFrame(Opcode opcode, const QByteArray &payload)
{
    if (!m_tcp)
        return;
    QByteArray frame;
    frame.reserve(payload.size() + 14);
    frame += char(0x80 | opcode);
    // Lengths under 126 fit in the second byte, up to 65535 use 16 bits and larger ones 64 bits.
    // The 0x80 bit marks the frame as masked. A 300-byte payload gives 0xFE followed by 0x01 0x2C.
    if (payload.size() < 126) {
        frame += char(0x80 | payload.size());
    } else if (payload.size() <= 0xFFFF) {
        frame += char(0x80 | 126);
        std::array<uchar, 2> length;
        qToBigEndian<quint16>(quint16(payload.size()), length.data());
        frame.append(reinterpret_cast<const char *>(length.data()), 2);
    } else {
        frame += char(0x80 | 127);
        std::array<uchar, 8> length;
        qToBigEndian<quint64>(quint64(payload.size()), length.data());
        frame.append(reinterpret_cast<const char *>(length.data()), 8);
    }
    // Each frame gets a fresh mask, and the payload is XORed with it after the header.
    const QByteArray mask = randomBytes(4);
    frame += mask;
    const qsizetype start = frame.size();
    frame += payload;
    for (qsizetype i = 0; i < payload.size(); ++i)
        frame[start + i] = char(frame.at(start + i) ^ mask.at(i % 4));
    m_tcp->write(frame);
}

void WebSocketChannel::close()
{
    if (m_secure) {
        m_secure->close();
        return;
    }
    if (!m_tcp)
        return;
    // The Close frame with code 1000 is sent once; m_closeSent then stops further text frames.
    if (m_open && !m_closeSent) {
        QByteArray normal(2, Qt::Uninitialized);
        qToBigEndian<quint16>(1000, normal.data());
        sendFrame(Close, normal);
        m_closeSent = true;
    }
    // Leaves once what is written has gone out.
    m_tcp->disconnectFromHost();
}

void WebSocketChannel::abort()
{
    // Drops the connection at once, with no Close frame.
    if (m_secure)
        m_secure->abort();
    else if (m_tcp)
        m_tcp->abort();
}

void WebSocketChannel::fail(QAbstractSocket::SocketError error)
{
    // Once finished, a later failure emits nothing.
    if (m_finished)
        return;
    emit errorOccurred(error);
    if (m_tcp)
        m_tcp->abort();
    finish();
}

void WebSocketChannel::finish()
{
    // A disconnect that follows fail() or a Close reaches this again; the flag keeps disconnected
    // to one emission.
    if (m_finished)
        return;
    m_finished = true;
    m_open = false;
    emit disconnected();
}

}
