// The socket.io client against the real socket.io 0.9.19 server of tools/chat-server.
#include "platform/socketio/client.h"
#include "support/chatserver.h"
#include "support/scriptedchatpeer.h"
#include "support/testsupport.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using socketio::Client;
using testsupport::ChatServer;
using testsupport::ScriptedChatPeer;

namespace {

// Builds a control command for the test chat server by adding the "cmd" name to the given fields.
// QJsonObject::insert replaces an existing key, so a "cmd" already among the fields is overwritten
// by the name.
QJsonObject cmd(const char *name, QJsonObject fields = {})
{
    fields.insert(QStringLiteral("cmd"), QString::fromLatin1(name));
    return fields;
}

// Counts the packet records the server has logged with the given type. With an empty sid it counts
// across every session; otherwise only records whose sid matches. For example,
// countPackets(server, "heartbeat", sid) counts heartbeats on that one connection and ignores
// other members'.
int countPackets(const ChatServer &server, const QString &type, const QString &sid = QString())
{
    int count = 0;
    for (const QJsonObject &record : server.records(QStringLiteral("packet"))) {
        if (record.value("type").toString() == type && (sid.isEmpty() || record.value("sid").toString() == sid))
            ++count;
    }
    return count;
}

}

// Each slot drives a real Client. Most use the shared server started once in initTestCase; a slot
// that needs other options or a scripted peer starts its own. cleanup resets the shared server
// after every slot, so no slot sees another's switches or records.
class TestSocketIoClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void handshakeCarriesEncodedParametersAndConnects();
    void connectWhileConnectedOpensNothingNew();
    void eventsBothWaysWithAcknowledgements();
    void messagesOfEveryFrameLength_data();
    void messagesOfEveryFrameLength();
    void eventsWaitWhileConnectingAndDropWhenDisconnected();
    void malformedServerPacketsAreIgnored();
    void serverDrop_data();
    void serverDrop();
    void ownDisconnectIsOneCleanClose();
    void ownDisconnectDuringHandshakeIsReported();
    void failedHandshakes_data();
    void failedHandshakes();
    void heartbeatsAreAnswered();
    void pollingOutlivesTheHeartbeatTimeout();
    void silentServerIsDropped();
    void pollingWhenNoWebSocketIsOffered();
    void pollingWhenTheWebSocketFails();
    void failedTransportAfterHandshakeIsADisconnection();
    void eventsWaitingForAFailedHandshakeAreDropped();
    void outcomesSayWhatWasWritten_data();
    void outcomesSayWhatWasWritten();
    void answersPastTheirCeilingOrDeadlineFail_data();
    void answersPastTheirCeilingOrDeadlineFail();
    void aLargeMessageArrivesWholeAndInOrder();
    void aCookieOfOneConnectionNeverRidesOnTheNext();

private:
    // Returns a client connected as the given member, or null if connected does not fire within
    // the event timeout. Callers must QVERIFY the result before using it.
    std::unique_ptr<Client> connectedClient(ChatServer &server, int member);
    static void verifyStillUp(const ChatServer &server, const Client &client, const QString &sid,
                              const QSignalSpy &disconnected);

    // Shared by every slot that does not start its own server; its records pile up until cleanup
    // clears them.
    ChatServer m_server;
    // Tokens for members 1 and 2, fetched once after the server starts.
    QString m_key1;
    QString m_key2;
};

void TestSocketIoClient::initTestCase()
{
    QVERIFY(m_server.start());
    m_key1 = m_server.keyFor(1);
    m_key2 = m_server.keyFor(2);
    // Only the first key is checked for being non-empty.
    QVERIFY(!m_key1.isEmpty());
}

void TestSocketIoClient::cleanup()
{
    // The switches a slot may turn on are turned back off, so the next slot's handshakes and
    // websocket upgrades succeed again.
    m_server.command(cmd("refuseHandshakes", {{"value", false}}));
    m_server.command(cmd("refuseWebSockets", {{"value", false}}));
    // A disconnect with no member named is sent. The records are then cleared so that counts such
    // as records("handshake").size() in the next slot start from zero.
    m_server.command(cmd("disconnect"));
    m_server.clearRecords();
}

std::unique_ptr<Client> TestSocketIoClient::connectedClient(ChatServer &server, int member)
{
    auto client = std::make_unique<Client>();
    // The spy is created before connectToHost, so a connected signal emitted early is still
    // counted.
    QSignalSpy connected(client.get(), &Client::connected);
    client->connectToHost(QStringLiteral("127.0.0.1"), server.port(), {{"token", server.keyFor(member)}});
    // On timeout the unique_ptr's client is destroyed here, and only null reaches the caller.
    if (!connected.wait(testsupport::EventTimeoutMs))
        return nullptr;
    return client;
}

// The connection that was set up is the one still up, and neither side saw it drop.
void TestSocketIoClient::verifyStillUp(const ChatServer &server, const Client &client, const QString &sid,
                                       const QSignalSpy &disconnected)
{
    // Checks both the client's own signal and the server's records. It then compares the session
    // id, so a different session standing in for the first would fail.
    QCOMPARE(disconnected.size(), 0);
    QCOMPARE(server.records("disconnect").size(), 0);
    QVERIFY(client.isConnected());
    QCOMPARE(client.sessionId(), sid);
}

void TestSocketIoClient::handshakeCarriesEncodedParametersAndConnects()
{
    Client client;
    QSignalSpy connected(&client, &Client::connected);
    QSignalSpy disconnected(&client, &Client::disconnected);
    client.connectToHost(QStringLiteral("127.0.0.1"), m_server.port(),
                         {{"token", m_key1}, {"t", "1.5"}, {"extra", "a&b=c d+e/f?"}});
    // The state is already Handshaking when connectToHost returns, before the event loop has run.
    QCOMPARE(client.state(), Client::State::Handshaking);
    QVERIFY(connected.wait(testsupport::EventTimeoutMs));
    QCOMPARE(client.state(), Client::State::Connected);
    // The shared server offers websocket, and the client takes it over polling.
    QCOMPARE(client.transportName(), QStringLiteral("websocket"));
    QVERIFY(!client.sessionId().isEmpty());

    const QList<QJsonObject> handshakes = m_server.records("handshake");
    QCOMPARE(handshakes.size(), 1);
    const QJsonObject query = handshakes.first().value("query").toObject();
    QCOMPARE(query.value("token").toString(), m_key1);
    QCOMPARE(query.value("t").toString(), QStringLiteral("1.5"));
    // Reserved characters arrive inside their one value.
    QCOMPARE(query.value("extra").toString(), QStringLiteral("a&b=c d+e/f?"));
    // Three keys prove the value was encoded whole. Sent raw, the '&' would split it into extra=a
    // plus a fourth key "b" with value "c d+e/f?".
    QCOMPARE(query.size(), 3);

    // QTRY because the server may log its connect after the client has already emitted connected.
    QTRY_COMPARE(m_server.records("connect").size(), 1);
    QCOMPARE(m_server.records("connect").first().value("sid").toString(), client.sessionId());
    QCOMPARE(disconnected.size(), 0);
}

void TestSocketIoClient::connectWhileConnectedOpensNothingNew()
{
    auto client = connectedClient(m_server, 1);
    QVERIFY(client);
    const QString sid = client->sessionId();
    // The spy is made after the first connection, so it counts only state changes caused by the
    // second connectToHost.
    QSignalSpy states(client.get(), &Client::stateChanged);
    client->connectToHost(QStringLiteral("127.0.0.1"), m_server.port(), {{"token", m_key1}});
    QCOMPARE(client->state(), Client::State::Connected);
    QCOMPARE(client->sessionId(), sid);
    QCOMPARE(states.size(), 0);
    // A round trip proves no second handshake was on its way.
    QSignalSpy acks(client.get(), &Client::ackReceived);
    // The second connectToHost is given time to act: once this event's ack returns, any second
    // handshake would already be logged.
    client->emitEvent("send:read", {QJsonObject{{"userId", "2"}}});
    QVERIFY(acks.wait(testsupport::EventTimeoutMs));
    QCOMPARE(m_server.records("handshake").size(), 1);
}

void TestSocketIoClient::eventsBothWaysWithAcknowledgements()
{
    auto alice = connectedClient(m_server, 1);
    auto bob = connectedClient(m_server, 2);
    QVERIFY(alice && bob);
    QSignalSpy aliceAcks(alice.get(), &Client::ackReceived);
    QSignalSpy bobEvents(bob.get(), &Client::eventReceived);

    // Quotes, an accented letter and an emoji (a UTF-16 surrogate pair) check JSON escaping and
    // character encoding end to end.
    QVERIFY(alice->emitEvent("send:message",
                             {QJsonObject{{"userId", "2"}, {"message", "Hello \"Bob\" \u00e9\U0001F600"}}}));
    QVERIFY(alice->emitEvent("send:composing", {QJsonObject{{"userId", "2"}, {"keyCode", 0}}}));

    // eventReceived carries the event name and then the whole event object. The server relays
    // Alice's send: events to Bob under receive: names.
    QTRY_COMPARE(bobEvents.size(), 2);
    QCOMPARE(bobEvents.at(0).at(0).toString(), QStringLiteral("receive:message"));
    const QJsonObject message = bobEvents.at(0).at(1).toJsonObject();
    QCOMPARE(message.value("name").toString(), QStringLiteral("receive:message"));
    const QJsonObject argument = message.value("args").toArray().at(0).toObject();
    // Bob sees the sender, member 1, as a number, not the string "2" that Alice addressed.
    QCOMPARE(argument.value("userId").toInt(), 1);
    QCOMPARE(argument.value("message").toString(), QStringLiteral("Hello \"Bob\" \u00e9\U0001F600"));
    QCOMPARE(bobEvents.at(1).at(0).toString(), QStringLiteral("receive:composing"));

    // Each event asked for an acknowledgement with data, ids counting from 1 on this connection.
    QTRY_COMPARE(aliceAcks.size(), 2);
    QCOMPARE(aliceAcks.at(0).at(0).toInt(), 1);
    // The ack's data is an array whose first object carries an "id".
    QVERIFY(aliceAcks.at(0).at(1).toJsonArray().at(0).toObject().contains("id"));
    QCOMPARE(aliceAcks.at(1).at(0).toInt(), 2);
    const QList<QJsonObject> sent = m_server.events();
    QCOMPARE(sent.size(), 2);
    // The server logs ids as strings. An "ack" of "data" means each event asked for an
    // acknowledgement with data.
    QCOMPARE(sent.at(0).value("id").toString(), QStringLiteral("1"));
    QCOMPARE(sent.at(0).value("ack").toString(), QStringLiteral("data"));
    QCOMPARE(sent.at(1).value("id").toString(), QStringLiteral("2"));
    // keyCode 0 was sent as a number and must not become text.
    QVERIFY(sent.at(1).value("args").toArray().at(0).toObject().value("keyCode").isDouble());
}

// A websocket frame states its length in 7, 16 or 64 bits: messages on each side of both limits
// arrive whole, in both directions.
void TestSocketIoClient::messagesOfEveryFrameLength_data()
{
    QTest::addColumn<int>("length");
    // A frame length fits the 7-bit field up to 125 bytes and the 16-bit field up to 65535. The
    // event wrapper adds bytes around the message, so 10 stays small, 65000 stays under 65535 and
    // 66000 goes past it.
    for (int length : {10, 100, 200, 65000, 66000, 300000})
        QTest::addRow("%d characters", length) << length;
}

void TestSocketIoClient::messagesOfEveryFrameLength()
{
    QFETCH(int, length);
    auto alice = connectedClient(m_server, 1);
    auto bob = connectedClient(m_server, 2);
    QVERIFY(alice && bob);
    QCOMPARE(alice->transportName(), QStringLiteral("websocket"));
    QSignalSpy bobEvents(bob.get(), &Client::eventReceived);
    QString text;
    // The text cycles a to z, so a lost or shifted chunk changes the compared string. For example,
    // i=27 gives 'b'.
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + i % 26);
    QVERIFY(alice->emitEvent("send:message", {QJsonObject{{"userId", "2"}, {"message", text}}}));
    // An explicit timeout replaces QTRY's default of five seconds, which the 300000-character case
    // might outlast.
    QTRY_COMPARE_WITH_TIMEOUT(bobEvents.size(), 1, testsupport::EventTimeoutMs);
    const QJsonObject argument = bobEvents.at(0).at(1).toJsonObject().value("args").toArray().at(0).toObject();
    QCOMPARE(argument.value("message").toString(), text);
    QVERIFY(alice->isConnected() && bob->isConnected());
}

void TestSocketIoClient::eventsWaitWhileConnectingAndDropWhenDisconnected()
{
    Client client;
    // With no connection at all, emitEvent refuses the event.
    QVERIFY(!client.emitEvent("send:read", {QJsonObject{{"userId", "2"}}}));

    QSignalSpy acks(&client, &Client::ackReceived);
    client.connectToHost(QStringLiteral("127.0.0.1"), m_server.port(), {{"token", m_key1}});
    // Events given during the handshake are accepted and wait.
    QVERIFY(client.emitEvent("send:read", {QJsonObject{{"userId", "2"}}}));
    QVERIFY(client.emitEvent("commit:delete", {QJsonObject{{"userId", "3"}}}));
    // Both queued events are acknowledged, and the server logs them in the order given.
    QTRY_COMPARE(acks.size(), 2);
    const QList<QJsonObject> sent = m_server.events();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).value("name").toString(), QStringLiteral("send:read"));
    QCOMPARE(sent.at(1).value("name").toString(), QStringLiteral("commit:delete"));
}

void TestSocketIoClient::malformedServerPacketsAreIgnored()
{
    auto client = connectedClient(m_server, 1);
    QVERIFY(client);
    QSignalSpy events(client.get(), &Client::eventReceived);
    QSignalSpy messages(client.get(), &Client::messageReceived);
    QSignalSpy disconnected(client.get(), &Client::disconnected);
    // The list holds unknown and non-digit types, bad event JSON, event data without a name,
    // broken ack data and an empty packet. Only "3:::plain" is a well-formed message.
    for (const char *packet :
         {"9::", "x::", "5:::not json", "5:::[1,2]", "5:::{\"args\":[]}", "6:::x+[", "", "3:::plain"})
        QVERIFY(m_server.command(cmd("packet", {{"member", 1}, {"packet", packet}})).value("ok").toBool());
    // A good event after the bad ones shows the client kept reading. The one message counted comes
    // from "3:::plain".
    m_server.command(
        cmd("emit", {{"member", 1}, {"name", "receive:composing"}, {"args", QJsonArray{QJsonObject{{"userId", 2}}}}}));
    QTRY_COMPARE(events.size(), 1);
    QCOMPARE(events.first().at(0).toString(), QStringLiteral("receive:composing"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(disconnected.size(), 0);
    QVERIFY(client->isConnected());
}

void TestSocketIoClient::serverDrop_data()
{
    QTest::addColumn<QString>("how");
    // The server either sends a socket.io disconnect packet or closes the connection outright.
    QTest::addRow("disconnect packet") << "packet";
    QTest::addRow("connection closed") << "close";
}

void TestSocketIoClient::serverDrop()
{
    QFETCH(QString, how);
    auto client = connectedClient(m_server, 1);
    QVERIFY(client);
    QSignalSpy disconnected(client.get(), &Client::disconnected);
    // The server answers with how many members it dropped, which must be exactly this one.
    QCOMPARE(m_server.command(cmd("disconnect", {{"member", 1}, {"how", how}})).value("disconnected").toInt(), 1);
    QTRY_COMPARE(disconnected.size(), 1);
    QCOMPARE(client->state(), Client::State::Disconnected);
    // The websocket's own close and error signals that follow must not report it again.
    QVERIFY(!disconnected.wait(300));
    // Once disconnected, emitEvent refuses at once rather than queueing.
    QVERIFY(!client->emitEvent("send:read", {QJsonObject{{"userId", "2"}}}));

    // The same object connects again.
    QSignalSpy connected(client.get(), &Client::connected);
    client->connectToHost(QStringLiteral("127.0.0.1"), m_server.port(), {{"token", m_key1}});
    QVERIFY(connected.wait(testsupport::EventTimeoutMs));
}

void TestSocketIoClient::ownDisconnectIsOneCleanClose()
{
    auto client = connectedClient(m_server, 1);
    QVERIFY(client);
    const QString sid = client->sessionId();
    QSignalSpy disconnected(client.get(), &Client::disconnected);
    client->disconnectFromHost();
    // disconnected fires inside disconnectFromHost itself, so no wait is needed. Its first
    // argument is the reason text.
    QCOMPARE(disconnected.size(), 1);
    QCOMPARE(disconnected.first().first().toString(), QStringLiteral("client disconnect"));
    QCOMPARE(client->state(), Client::State::Disconnected);

    // The server heard "0::" and let the member go; the dropped TCP connection that follows
    // is not a second disconnection.
    QTRY_COMPARE(countPackets(m_server, "disconnect", sid), 1);
    QTRY_COMPARE(m_server.records("disconnect").size(), 1);
    QVERIFY(!disconnected.wait(300));

    // A second disconnectFromHost while already disconnected emits nothing more.
    client->disconnectFromHost();
    QCOMPARE(disconnected.size(), 1);
}

void TestSocketIoClient::ownDisconnectDuringHandshakeIsReported()
{
    Client client;
    QSignalSpy disconnected(&client, &Client::disconnected);
    QSignalSpy connected(&client, &Client::connected);
    client.connectToHost(QStringLiteral("127.0.0.1"), m_server.port(), {{"token", m_key1}});
    // Disconnecting before the handshake finishes is reported once as a disconnection.
    client.disconnectFromHost();
    QCOMPARE(disconnected.size(), 1);
    QCOMPARE(client.state(), Client::State::Disconnected);
    // A handshake answer arriving afterwards must not bring the client up.
    QVERIFY(!connected.wait(300));
}

void TestSocketIoClient::failedHandshakes_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("refuseAll");
    QTest::addColumn<bool>("noServer");
    // The HTTP status that handshakeFailed is expected to report; 0 stands where no HTTP answer
    // came at all.
    QTest::addColumn<int>("status");
    QTest::addRow("unknown key") << "1-00000000" << false << false << 403;
    QTest::addRow("no key at all") << "" << false << false << 403;
    QTest::addRow("server refuses everyone") << "valid" << true << false << 403;
    QTest::addRow("nobody listening") << "valid" << false << true << 0;
}

void TestSocketIoClient::failedHandshakes()
{
    QFETCH(QString, token);
    QFETCH(bool, refuseAll);
    QFETCH(bool, noServer);
    QFETCH(int, status);
    if (refuseAll)
        m_server.command(cmd("refuseHandshakes", {{"value", true}}));
    quint16 port = m_server.port();
    if (noServer) {
        // The probe borrows a free local port and stops listening when it leaves this block, so
        // the client's connection to that port is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    Client::Parameters parameters;
    // An empty token sends no parameter at all. "valid" is replaced by member 1's real key.
    if (!token.isEmpty())
        parameters.append({"token", token == QLatin1String("valid") ? m_key1 : token});

    Client client;
    QSignalSpy failed(&client, &Client::handshakeFailed);
    QSignalSpy disconnected(&client, &Client::disconnected);
    client.connectToHost(QStringLiteral("127.0.0.1"), port, parameters);
    QVERIFY(failed.wait(testsupport::EventTimeoutMs));
    QCOMPARE(failed.first().at(0).toInt(), status);
    QCOMPARE(client.state(), Client::State::Disconnected);
    // The failure text must not echo the member's key.
    QVERIFY(!failed.first().at(1).toString().contains(m_key1));
    // The failure is reported once, and a failed handshake is never also a disconnection.
    QVERIFY(!failed.wait(300));
    QCOMPARE(disconnected.size(), 0);
}

void TestSocketIoClient::heartbeatsAreAnswered()
{
    // The server sends a heartbeat every second and drops a client silent for two.
    ChatServer server;
    ChatServer::Options options;
    options.heartbeatInterval = 1;
    options.heartbeatTimeout = 2;
    QVERIFY(server.start(options));
    auto client = connectedClient(server, 1);
    QVERIFY(client);
    QSignalSpy disconnected(client.get(), &Client::disconnected);
    const QString sid = client->sessionId();
    // At least four heartbeats on this session span two full timeouts of two seconds, which a
    // client that did not answer would not survive.
    QTRY_VERIFY_WITH_TIMEOUT(countPackets(server, "heartbeat", sid) >= 4, testsupport::EventTimeoutMs);
    verifyStillUp(server, *client, sid, disconnected);
}

void TestSocketIoClient::pollingOutlivesTheHeartbeatTimeout()
{
    // Polling clients get no heartbeats: each poll is answered within the polling duration
    // (a noop at worst) and must be renewed before the close timeout.
    ChatServer server;
    ChatServer::Options options;
    options.heartbeatTimeout = 2;
    options.closeTimeout = 2;
    options.pollingDuration = 1;
    options.transports = {"xhr-polling"};
    QVERIFY(server.start(options));
    auto client = connectedClient(server, 1);
    QVERIFY(client);
    QSignalSpy disconnected(client.get(), &Client::disconnected);
    const QString sid = client->sessionId();
    // Counts noop packets the server sent to this session; each bool comparison adds 0 or 1.
    const auto noops = [&] {
        int count = 0;
        for (const QJsonObject &record : server.records("sent"))
            count += record.value("sid").toString() == sid && record.value("type").toString() == "noop";
        return count;
    };
    // Four noops at a one-second polling duration take about four seconds, well past both
    // two-second timeouts.
    QTRY_VERIFY_WITH_TIMEOUT(noops() >= 4, testsupport::EventTimeoutMs);
    verifyStillUp(server, *client, sid, disconnected);
}

void TestSocketIoClient::silentServerIsDropped()
{
    // The handshake promises a heartbeat within a second, but the server sends one every ten
    // minutes.
    ChatServer server;
    ChatServer::Options options;
    options.heartbeatInterval = 600;
    options.heartbeatTimeout = 1;
    QVERIFY(server.start(options));
    auto client = connectedClient(server, 1);
    QVERIFY(client);
    QSignalSpy disconnected(client.get(), &Client::disconnected);
    QTRY_COMPARE(disconnected.size(), 1);
    // The client itself drops the connection, with the reason "heartbeat timeout".
    QCOMPARE(disconnected.first().first().toString(), QStringLiteral("heartbeat timeout"));
    QCOMPARE(client->state(), Client::State::Disconnected);
}

void TestSocketIoClient::pollingWhenNoWebSocketIsOffered()
{
    ChatServer server;
    ChatServer::Options options;
    options.transports = {"xhr-polling"};
    QVERIFY(server.start(options));
    auto alice = connectedClient(server, 1);
    auto bob = connectedClient(server, 2);
    QVERIFY(alice && bob);
    // The server offers only xhr-polling, and the client uses it.
    QCOMPARE(alice->transportName(), QStringLiteral("xhr-polling"));

    QSignalSpy acks(alice.get(), &Client::ackReceived);
    QSignalSpy bobEvents(bob.get(), &Client::eventReceived);
    // Several at once go out framed in one body.
    for (int i = 0; i < 3; ++i)
        alice->emitEvent("send:message",
                         {QJsonObject{{"userId", "2"}, {"message", QStringLiteral("m%1 \U0001F600").arg(i)}}});
    // All three events arrive in order with their emoji intact and are each acknowledged.
    QTRY_COMPARE(bobEvents.size(), 3);
    QTRY_COMPARE(acks.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(
            bobEvents.at(i).at(1).toJsonObject().value("args").toArray().at(0).toObject().value("message").toString(),
            QStringLiteral("m%1 \U0001F600").arg(i));
    }

    QSignalSpy disconnected(alice.get(), &Client::disconnected);
    alice->disconnectFromHost();
    QCOMPARE(disconnected.size(), 1);
    // Over polling, too, the client's own disconnect is logged by the server.
    QTRY_COMPARE(server.records("disconnect").size(), 1);
}

void TestSocketIoClient::pollingWhenTheWebSocketFails()
{
    m_server.command(cmd("refuseWebSockets", {{"value", true}}));
    auto client = connectedClient(m_server, 1);
    QVERIFY(client);
    QCOMPARE(client->transportName(), QStringLiteral("xhr-polling"));
    // One refused upgrade and still only one handshake: the client falls back to polling on the
    // session it already has.
    QCOMPARE(m_server.records("upgradeRefused").size(), 1);
    QCOMPARE(m_server.records("handshake").size(), 1);
    QSignalSpy acks(client.get(), &Client::ackReceived);
    client->emitEvent("send:read", {QJsonObject{{"userId", "2"}}});
    // Events flow on the fallback transport.
    QVERIFY(acks.wait(testsupport::EventTimeoutMs));
}

void TestSocketIoClient::failedTransportAfterHandshakeIsADisconnection()
{
    // The handshake succeeds, but the only transport offered cannot be opened: the connection
    // was being set up, so its failure is a disconnection, not a refused handshake.
    ChatServer server;
    ChatServer::Options options;
    options.transports = {"websocket"};
    QVERIFY(server.start(options));
    // The refusal is switched on after start, on this slot's own server, so cleanup does not need
    // to undo it.
    server.command(cmd("refuseWebSockets", {{"value", true}}));
    Client client;
    QSignalSpy failed(&client, &Client::handshakeFailed);
    QSignalSpy disconnected(&client, &Client::disconnected);
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port(), {{"token", server.keyFor(1)}});
    QTRY_COMPARE(disconnected.size(), 1);
    // The handshake itself succeeded, so handshakeFailed stays silent.
    QCOMPARE(failed.size(), 0);
    QCOMPARE(client.state(), Client::State::Disconnected);
    QCOMPARE(server.records("upgradeRefused").size(), 1);
}

// An event given while the handshake is on its way must not outlive it: a later connection (the
// next member's, perhaps) never sends it, and its sender hears it was not sent.
void TestSocketIoClient::eventsWaitingForAFailedHandshakeAreDropped()
{
    ScriptedChatPeer silent;
    QVERIFY(silent.listen());
    // The peer leaves every handshake, up to 1000 of them, unanswered.
    silent.failHandshakes(1000, ScriptedChatPeer::Handshake::NeverAnswered);
    Client client;
    // The client gives up after one second instead of waiting on the silent peer.
    client.setConnectTimeout(1000);
    QSignalSpy failed(&client, &Client::handshakeFailed);
    client.connectToHost(QStringLiteral("127.0.0.1"), silent.port(), {{"token", m_key1}});
    QList<bool> outcomes;
    QVERIFY(client.emitEvent("send:message", {QJsonObject{{"userId", "2"}, {"message", "for member 2 only"}}},
                             [&](bool written) { outcomes << written; }));
    QVERIFY(failed.wait(testsupport::EventTimeoutMs));
    // The waiting event's outcome is called once, with false, when the handshake fails.
    QCOMPARE(outcomes, QList<bool>{false});

    QSignalSpy acks(&client, &Client::ackReceived);
    // The same client now connects to the real server as member 2.
    client.connectToHost(QStringLiteral("127.0.0.1"), m_server.port(), {{"token", m_key2}});
    QVERIFY(client.emitEvent("send:read", {QJsonObject{{"userId", "3"}}}));
    QVERIFY(acks.wait(testsupport::EventTimeoutMs));
    // The server saw only the later send:read and never the dropped message. The old outcome was
    // not called again.
    QCOMPARE(m_server.events("send:message").size(), 0);
    QCOMPARE(m_server.events().size(), 1);
    QCOMPARE(outcomes.size(), 1);
}

void TestSocketIoClient::outcomesSayWhatWasWritten_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addRow("websocket") << "websocket";
    QTest::addRow("xhr-polling") << "xhr-polling";
}

void TestSocketIoClient::outcomesSayWhatWasWritten()
{
    QFETCH(QString, transport);
    ChatServer server;
    ChatServer::Options options;
    options.transports = {transport};
    QVERIFY(server.start(options));
    Client client;
    QSignalSpy connected(&client, &Client::connected);
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port(), {{"token", server.keyFor(1)}});
    QList<QString> written;
    // Returns an outcome callback that records the name, with "!" appended on failure. For
    // example, a failed "live" would be recorded as "live!".
    const auto note = [&](const QString &name) {
        return [&written, name](bool ok) { written << name + (ok ? "" : "!"); };
    };
    // Waiting for the connection: written once it is up, not before.
    QVERIFY(client.emitEvent("send:read", {QJsonObject{{"userId", "2"}}}, note("queued")));
    QVERIFY(written.isEmpty());
    QVERIFY(connected.wait(testsupport::EventTimeoutMs));
    // QTRY because the queued event is written only after connected has fired.
    QTRY_COMPARE(written, QList<QString>{"queued"});
    QVERIFY(client.emitEvent("send:read", {QJsonObject{{"userId", "3"}}}, note("live")));
    // An event given while connected is also reported once it is written.
    QTRY_COMPARE(written, (QList<QString>{"queued", "live"}));
    // Both events reached the server, whichever transport the row chose.
    QTRY_COMPARE(server.events("send:read").size(), 2);
    // No connection: refused at once, and the outcome is not called.
    client.disconnectFromHost();
    QVERIFY(!client.emitEvent("send:read", {QJsonObject{{"userId", "4"}}}, note("offline")));
    QCOMPARE(written.size(), 2);
}

void TestSocketIoClient::answersPastTheirCeilingOrDeadlineFail_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("reason");
    // The column holds the Handshake value as an int. The reason is a substring expected in the
    // failure text.
    QTest::addRow("endless handshake answer") << int(ScriptedChatPeer::Handshake::EndlessBody) << "answer over";
    QTest::addRow("handshake never answered") << int(ScriptedChatPeer::Handshake::NeverAnswered) << "no whole answer";
}

void TestSocketIoClient::answersPastTheirCeilingOrDeadlineFail()
{
    QFETCH(int, how);
    QFETCH(QString, reason);
    ScriptedChatPeer peer;
    QVERIFY(peer.listen());
    // Only the first handshake is scripted to fail, in the row's way.
    peer.failHandshakes(1, ScriptedChatPeer::Handshake(how));
    Client client;
    // 1500 ms bounds how long the client waits for a whole answer.
    client.setConnectTimeout(1500);
    QSignalSpy failed(&client, &Client::handshakeFailed);
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port(), {{"token", m_key1}});
    QVERIFY(failed.wait(testsupport::EventTimeoutMs));
    // On a mismatch the actual failure text is printed.
    QVERIFY2(failed.first().at(1).toString().contains(reason), qPrintable(failed.first().at(1).toString()));
    QCOMPARE(client.state(), Client::State::Disconnected);
}

// A message far above what a member types, but under the ceiling, is decoded away from this
// thread; it and the small one right behind it arrive whole and in the order sent.
void TestSocketIoClient::aLargeMessageArrivesWholeAndInOrder()
{
    auto client = connectedClient(m_server, 1);
    QVERIFY(client);
    QSignalSpy events(client.get(), &Client::eventReceived);
    QString large;
    // Numbered words are added until the text reaches 900 × 1024 = 921600 characters, so any lost
    // or reordered piece changes it.
    for (int i = 0; large.size() < 900 * 1024; ++i)
        large += QStringLiteral("word%1 ").arg(i);
    m_server.command(cmd("emit",
                         {{"member", 1},
                          {"name", "receive:message"},
                          {"args", QJsonArray{QJsonObject{{"userId", 2}, {"message", large}}}}}));
    // A small event is sent right behind the large one, to check the order.
    m_server.command(
        cmd("emit", {{"member", 1}, {"name", "receive:composing"}, {"args", QJsonArray{QJsonObject{{"userId", 2}}}}}));
    QTRY_COMPARE(events.size(), 2);
    QCOMPARE(events.at(0).at(0).toString(), QStringLiteral("receive:message"));
    QCOMPARE(events.at(0).at(1).toJsonObject().value("args").toArray().at(0).toObject().value("message").toString(),
             large);
    QCOMPARE(events.at(1).at(0).toString(), QStringLiteral("receive:composing"));
    QVERIFY(client->isConnected());
}

void TestSocketIoClient::aCookieOfOneConnectionNeverRidesOnTheNext()
{
    // A server that sets a cookie on its handshake answer and refuses it; what each handshake
    // carried is kept.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QList<QByteArray> requests;
    // Every pending connection gets a handler that answers each request head with a 403 that sets
    // a cookie, then closes.
    connect(&server, &QTcpServer::newConnection, this, [&server, &requests] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &requests] {
                const QByteArray head = socket->readAll();
                if (!head.contains("\r\n\r\n"))
                    return;
                requests.append(head);
                socket->write("HTTP/1.1 403 Forbidden\r\nSet-Cookie: member=first; Path=/\r\n"
                              "Content-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        }
    });

    Client client;
    QSignalSpy failed(&client, &Client::handshakeFailed);
    // Two attempts on the same client. Each waits for its own failure and for the Disconnected
    // state before the next begins.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        client.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort(), {{"token", m_key1}});
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), attempt, testsupport::EventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), Client::State::Disconnected, testsupport::EventTimeoutMs);
    }
    QCOMPARE(requests.size(), 2);
    // The head is lowercased so any spelling of the header matches. The leading CRLF matches a
    // Cookie header but not Set-Cookie.
    QVERIFY2(!requests.at(1).toLower().contains("\r\ncookie:"), requests.at(1).constData());
}

QUORVIA_TEST_GUILESS_MAIN(TestSocketIoClient)
#include "tst_socketioclient.moc"
