#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace testsupport {

// A chat server on loopback that breaks the rules on purpose, for what the real one never does:
// handshakes answered with an error, garbage, an endless body or nothing, and websockets that
// send what RFC 6455 forbids. The first `failing` handshakes are answered as told; after them, when
// a real chat server is named, every connection is piped to it unchanged, else the handshake is
// sound ("<sid>:60:60:websocket") and the websocket upgrade is answered as told, then the script
// runs on the open socket.
class ScriptedChatPeer : public QObject
{
    Q_OBJECT
public:
    enum class Handshake { Sound, Status500, Status503, Status403, Garbage, NeverAnswered, ClosedAtOnce, EndlessBody };
    enum class Upgrade { Sound, NeverAnswered, WrongAccept, MissingAccept };
    // Runs once the upgrade was answered; the socket stays the peer's.
    using Script = std::function<void(QTcpSocket *socket)>;

    explicit ScriptedChatPeer(QObject *parent = nullptr);
    ~ScriptedChatPeer() override;

    bool listen();
    quint16 port() const { return m_server.serverPort(); }

    void failHandshakes(int count, Handshake how);
    void forwardTo(quint16 chatServerPort) { m_forward = chatServerPort; }
    void setUpgrade(Upgrade upgrade) { m_upgrade = upgrade; }
    void setScript(Script script) { m_script = std::move(script); }

    int handshakes() const { return int(m_handshakeTimes.size()); }
    // Milliseconds since listen() at which each handshake arrived.
    const QList<qint64> &handshakeTimes() const { return m_handshakeTimes; }
    int upgrades() const { return m_upgrades; }

    // One websocket frame as a server sends it (unmasked unless told).
    static QByteArray frame(quint8 opcode, const QByteArray &payload, bool fin = true, bool masked = false);
    // A frame's header alone, announcing `length` bytes of payload.
    static QByteArray frameHeader(quint8 opcode, quint64 length, bool fin = true);
    // A script that says "connected" and then writes `event` (a socket.io packet) in a frame again
    // and again, as fast as the connection takes it.
    static Script flood(const QByteArray &event);
    // Writes `total` bytes of 'a' as the socket drains, never holding much of it in memory.
    static void stream(QTcpSocket *socket, qint64 total, const std::function<QByteArray(qint64 chunk)> &wrap = {});

private:
    void accept();
    void readRequest(QTcpSocket *socket);
    void answerHandshake(QTcpSocket *socket, Handshake how);
    void answerUpgrade(QTcpSocket *socket, const QByteArray &request);
    void pipe(QTcpSocket *socket, const QByteArray &already);

    QTcpServer m_server;
    QElapsedTimer m_clock;
    QList<qint64> m_handshakeTimes;
    int m_failing = 0;
    Handshake m_failure = Handshake::Sound;
    quint16 m_forward = 0;
    Upgrade m_upgrade = Upgrade::Sound;
    Script m_script;
    int m_upgrades = 0;
    int m_sessions = 0;
};

}
