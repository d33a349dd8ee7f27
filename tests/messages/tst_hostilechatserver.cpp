// The chat connection against a chat server that breaks the websocket rules on purpose: whatever
// it sends, the client neither crashes nor grows without bound; a broken connection fails and is
// tried again with back-off, and a sound message in unusual framing still arrives whole.
#include "messages/socketclient.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/socketio/client.h"
#include "support/scriptedchatpeer.h"
#include "support/testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTimer>

using testsupport::ScriptedChatPeer;

namespace {

// WebSocket frame opcodes as RFC 6455 defines them: continuation 0x0, text 0x1, ping 0x9, pong
// 0xA.
constexpr quint8 Continuation = 0x0;
constexpr quint8 Text = 0x1;
constexpr quint8 Ping = 0x9;
constexpr quint8 Pong = 0xA;

// The most memory this process has held, in kB.
qint64 peakResidentKb()
{
    // Linux only: the function returns 0 when the file cannot be opened, and initTestCase fails on
    // that.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line looks like "VmHWM:   12345 kB". mid(6) drops the label, trimming drops the
        // padding, and the first space-separated token is the number in kB. Without such a line
        // the function returns 0.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Builds a socket.io event packet ("5:::" then JSON). The text goes in through arg() without
// escaping, so callers pass plain words with no quotes or backslashes.
QByteArray messageEvent(const QString &message)
{
    return QStringLiteral(R"(5:::{"name":"receive:message","args":[{"userId":2,"message":"%1"}]})")
        .arg(message)
        .toUtf8();
}

// Keeps every message content the client delivers, in arrival order. The second argument is
// ignored.
class Messages : public QObject, public SocketClientDelegate
{
public:
    QStringList received;
    void receiveMessageWithMessageContent(const QString &content, qint32) override { received << content; }
};

using Script = ScriptedChatPeer::Script;

// The server's "connected" packet, then `then`.
Script connectedThen(std::function<void(QTcpSocket *)> then)
{
    // The "1::" text frame goes out before the row's own frames, so each script starts from a
    // connected session.
    return [then](QTcpSocket *socket) {
        socket->write(ScriptedChatPeer::frame(Text, "1::"));
        then(socket);
    };
}

}

// Lets QTest data columns hold the upgrade mode and the script.
Q_DECLARE_METATYPE(ScriptedChatPeer::Upgrade)
Q_DECLARE_METATYPE(Script)

class TestHostileChatServer : public QObject
{
    Q_OBJECT

    qint64 m_baselineKb = 0;

private slots:
    void initTestCase()
    {
        SecretStore::shared().setValue(SecretStore::MessageKey, QStringLiteral("hostile-test-key"));
        // VmHWM is a high-water mark and never goes down. The growth checked at the end of each
        // row therefore covers this row and every row before it.
        m_baselineKb = peakResidentKb();
        // Zero here means /proc could not be read. The memory bound would then be meaningless.
        QVERIFY(m_baselineKb > 0);
    }

    void brokenServers_data()
    {
        QTest::addColumn<ScriptedChatPeer::Upgrade>("upgrade");
        QTest::addColumn<Script>("script");
        QTest::addColumn<QString>("delivered"); // empty: the connection must fail

        const auto sound = ScriptedChatPeer::Upgrade::Sound;
        // The header announces a 64 MiB payload (64 << 20), but only 4 MiB follow. The client must
        // refuse the announced size instead of waiting for, or reserving, the whole payload.
        QTest::addRow("oversized frame") << sound << connectedThen([](QTcpSocket *socket) {
            socket->write(ScriptedChatPeer::frameHeader(Text, 64ull << 20));
            ScriptedChatPeer::stream(socket, 4 << 20);
        }) << "";
        // The event is split into bytes 0–19, 20–29 and the rest. A ping sits between the first
        // and second fragments, which RFC 6455 allows for control frames, so reassembly must skip
        // it and still yield "whole".
        QTest::addRow("fragmented text with a ping inside") << sound << connectedThen([](QTcpSocket *socket) {
            const QByteArray whole = messageEvent(QStringLiteral("whole"));
            socket->write(ScriptedChatPeer::frame(Text, whole.left(20), false));
            socket->write(ScriptedChatPeer::frame(Ping, "are you there"));
            socket->write(ScriptedChatPeer::frame(Continuation, whole.mid(20, 10), false));
            socket->write(ScriptedChatPeer::frame(Continuation, whole.mid(30)));
        }) << "whole";
        // A continuation frame with no unfinished message before it.
        QTest::addRow("orphan continuation") << sound << connectedThen([](QTcpSocket *socket) {
            socket->write(ScriptedChatPeer::frame(Continuation, messageEvent(QStringLiteral("orphan"))));
        }) << "";
        // A text frame with its final bit clear, then a new text frame before any continuation.
        // This breaks fragmentation order, so the row expects a failed connection.
        QTest::addRow("new message inside a fragmented one") << sound << connectedThen([](QTcpSocket *socket) {
            socket->write(ScriptedChatPeer::frame(Text, messageEvent(QStringLiteral("first")).left(12), false));
            socket->write(ScriptedChatPeer::frame(Text, messageEvent(QStringLiteral("second"))));
        }) << "";
        // QWebSocket unmasks a masked server frame instead of failing the connection; what it
        // delivers is exactly what was framed, so nothing is corrupted or held.
        QTest::addRow("masked server frame") << sound << connectedThen([](QTcpSocket *socket) {
            // Expected to arrive as "masked", with exactly one handshake (see the delivered branch
            // below).
            socket->write(ScriptedChatPeer::frame(Text, messageEvent(QStringLiteral("masked")), true, true));
        }) << "masked";
        QTest::addRow("invalid UTF-8") << sound << connectedThen([](QTcpSocket *socket) {
            // The two bytes after the opening quote are not valid UTF-8, so the text frame cannot
            // be decoded.
            socket->write(ScriptedChatPeer::frame(Text, QByteArray("5:::{\"name\":\"\xc3\x28\"}")));
        }) << "";
        // 50,000,000 payload bytes announced and actually sent in one frame. The memory bound at
        // the end keeps growth under 40 MiB.
        QTest::addRow("50 MB message in one frame") << sound << connectedThen([](QTcpSocket *socket) {
            socket->write(ScriptedChatPeer::frameHeader(Text, 50'000'000));
            ScriptedChatPeer::stream(socket, 50'000'000);
        }) << "";
        // A shared flag makes the first header a Text frame and every later one a Continuation.
        // Each header passes false (not final), so the message never completes and must be dropped
        // before it is held whole.
        QTest::addRow("50 MB message in 64 KiB fragments") << sound << connectedThen([](QTcpSocket *socket) {
            auto first = std::make_shared<bool>(true);
            ScriptedChatPeer::stream(socket, 50'000'000, [first](qint64 size) {
                return ScriptedChatPeer::frameHeader(std::exchange(*first, false) ? Text : Continuation, quint64(size),
                                                     false);
            });
        }) << "";
        // RFC 6455 limits control-frame payloads to 125 bytes, and this ping carries 200.
        QTest::addRow("control frame over 125 bytes") << sound << connectedThen([](QTcpSocket *socket) {
            socket->write(ScriptedChatPeer::frame(Ping, QByteArray(200, 'p')));
        }) << "";
        QTest::addRow("pings and never reads") << sound << connectedThen([](QTcpSocket *socket) {
            // Nothing the client sends is read any more: its answers pile up on its side.
            QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
            // With a one-byte read buffer the peer stops pulling the client's pongs from the
            // kernel, so the client's writes back up on its side.
            socket->setReadBufferSize(1);
            auto *timer = new QTimer(socket);
            // A zero interval makes the timer fire on every pass of the event loop.
            timer->setInterval(0);
            QObject::connect(timer, &QTimer::timeout, socket, [socket] {
                const QByteArray ping = ScriptedChatPeer::frame(Ping, QByteArray(125, 'p'));
                // Refilling stops at 1 MiB (1 << 20) queued, so the peer's own memory stays
                // bounded while the pings never stop.
                while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 1 << 20)
                    socket->write(ping);
            });
            timer->start();
        }) << "";
        // Frames that carry nothing, as fast as the client takes them: the connection is dropped
        // and tried again later, however small each frame is.
        const struct
        {
            const char *name;
            QByteArray frame;
        } emptyFloods[] = {{"flood of noops", ScriptedChatPeer::frame(Text, "8::")},
                           {"flood of heartbeats", ScriptedChatPeer::frame(Text, "2::")},
                           {"flood of unasked pongs", ScriptedChatPeer::frame(Pong, QByteArray())}};
        // One row per flood, each with a frame that carries no message.
        for (const auto &flood : emptyFloods) {
            QTest::addRow("%s", flood.name) << sound << connectedThen([frame = flood.frame](QTcpSocket *socket) {
                // Bursts of 4096 frames. Each bytesWritten refills while less than 64 KiB (1 <<
                // 16) is queued, so the flood goes as fast as the client reads.
                const QByteArray burst = frame.repeated(4096);
                const auto more = [socket, burst] {
                    if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 1 << 16)
                        socket->write(burst);
                };
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
                more();
            }) << "";
        }
        // An empty script: the upgrade is never answered, so only the 1500 ms connect timeout
        // below ends the attempt.
        QTest::addRow("handshake never finished") << ScriptedChatPeer::Upgrade::NeverAnswered << Script() << "";
        QTest::addRow("wrong Sec-WebSocket-Accept")
            << ScriptedChatPeer::Upgrade::WrongAccept << connectedThen([](QTcpSocket *) {}) << "";
        QTest::addRow("missing Sec-WebSocket-Accept")
            << ScriptedChatPeer::Upgrade::MissingAccept << connectedThen([](QTcpSocket *) {}) << "";
    }

    void brokenServers()
    {
        QFETCH(ScriptedChatPeer::Upgrade, upgrade);
        QFETCH(Script, script);
        QFETCH(QString, delivered);

        ScriptedChatPeer peer;
        // The peer listens first, so its port can be written into the settings the client reads.
        QVERIFY(peer.listen());
        peer.setUpgrade(upgrade);
        peer.setScript(script);
        Settings::standard().setString(QStringLiteral("chatServerUrl"), QStringLiteral("http://127.0.0.1"));
        Settings::standard().setInteger(SocketClient::PortSettingKey, peer.port());

        SocketClient client;
        SocketClient::Backoff backoff;
        // The third handshake must wait at least 400 / 2 − 20 = 180 ms after the second; see the
        // check below.
        backoff.firstDelayMs = 400;
        client.setBackoff(backoff);
        Messages screen;
        client.setSocketClientDelegate(&screen);
        // The spy is made before openSocket so the first offline change is not missed.
        QSignalSpy offline(&client, &SocketClient::offlineChanged);
        client.openSocket();
        // A websocket whose opening is never answered is given up after this.
        client.connection()->setConnectTimeout(1500);

        // A delivering row expects exactly that one message.
        if (!delivered.isEmpty()) {
            QTRY_COMPARE(screen.received, QStringList{delivered});
            QVERIFY(client.isConnected());
            // One handshake only: a connection that delivered soundly is not torn down and
            // retried.
            QCOMPARE(peer.handshakes(), 1);
        } else {
            // Failed, tried again at once, then again after a delay.
            QTRY_VERIFY_WITH_TIMEOUT(peer.handshakes() >= 3, testsupport::EventTimeoutMs);
            // Index 1 and index 2 are the second and third handshakes; the immediate retry and the
            // first back-off come between them.
            const QList<qint64> times = peer.handshakeTimes();
            QVERIFY2(times.at(2) - times.at(1) >= backoff.firstDelayMs / 2 - 20,
                     qPrintable(QStringLiteral("%1 ms between the second and third").arg(times.at(2) - times.at(1))));
            QVERIFY(screen.received.isEmpty());
            // The member was told while the retry waited.
            QVERIFY(!offline.isEmpty() && offline.first().first().toBool());
        }
        // The client signs out before memory is measured.
        client.signOut();
        // AddressSanitizer's shadow memory inflates resident size, so the bound is skipped under
        // it.
        if (testsupport::underAddressSanitizer())
            return;
        const qint64 grownKb = peakResidentKb() - m_baselineKb;
        // Far below the 50 MB a server can send: nothing it sends is held whole.
        QVERIFY2(grownKb < 40 * 1024, qPrintable(QStringLiteral("peak memory grew by %1 kB").arg(grownKb)));
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestHostileChatServer)
#include "tst_hostilechatserver.moc"
