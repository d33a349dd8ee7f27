#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QTcpSocket;
class QWebSocket;

namespace socketio {

// The websocket under the transport. A "ws" address is spoken here, over a plain TCP socket
// (RFC 6455, text frames, client frames masked): QWebSocket sets up TLS in its constructor
// whatever the address, which loads the TLS library for a chat server on loopback. A "wss"
// address goes to QWebSocket.
//
// `connected` once the opening handshake is answered; `textMessageReceived` per whole text
// message; a failure reports `errorOccurred` and then `disconnected`; the end of the connection
// (the server's, or ours after close()) reports `disconnected` once.
class WebSocketChannel : public QObject
{
    Q_OBJECT
public:
    // A bigger message from the server ends the connection.
    static constexpr qint64 MaxMessageBytes = 64 * 1024 * 1024;

    explicit WebSocketChannel(QObject *parent = nullptr);
    ~WebSocketChannel() override;

    void open(const QUrl &url);
    void sendTextMessage(const QString &text);
    // Sends the close frame after what is queued, then ends the connection.
    void close();
    // Ends the connection at once.
    void abort();

signals:
    void connected();
    void textMessageReceived(const QString &message);
    void disconnected();
    void errorOccurred(QAbstractSocket::SocketError error);

private:
    enum Opcode : quint8 { Continuation = 0x0, Text = 0x1, Binary = 0x2, Close = 0x8, Ping = 0x9, Pong = 0xA };

    void onTcpConnected();
    void onReadyRead();
    bool readHandshakeAnswer();
    void readFrames();
    void sendFrame(Opcode opcode, const QByteArray &payload);
    void fail(QAbstractSocket::SocketError error);
    void finish();

    QPointer<QWebSocket> m_secure;
    QTcpSocket *m_tcp = nullptr;
    QUrl m_url;
    QByteArray m_key;
    QByteArray m_in;
    QByteArray m_message;
    bool m_open = false;
    bool m_messageIsText = false;
    bool m_closeSent = false;
    bool m_finished = false;
};

}
