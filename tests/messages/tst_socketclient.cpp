// The chat connection against the real socket.io 0.9.19 chat server.
#include "core/entities.h"
#include "messages/socketclient.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/socketio/client.h"
#include "support/chatserver.h"
#include "support/scriptedchatpeer.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>

using testsupport::ChatServer;
using testsupport::ScriptedChatPeer;

namespace {

// Filled by captureMessage while it is installed as the Qt message handler, and cleared by the
// test that installs it. It is a plain global because a message handler is a bare function pointer
// with no context of its own.
QStringList capturedMessages;

// Keeps only non-debug messages from the client's logging category, so the count of "keeps
// dropping" warnings ignores debug chatter. Nothing is passed on to the previous handler, so these
// messages stay silent while this handler is installed.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && QLatin1String(context.category) == QLatin1String("quorvia.messages"))
        capturedMessages << message;
}

// Builds a control command for the test server by adding the "cmd" key to the given fields. For
// example, cmd("dropNext", {{"count", 3}}) gives {"count":3,"cmd":"dropNext"}. A "cmd" already in
// the fields is overwritten.
QJsonObject cmd(const char *name, QJsonObject fields = {})
{
    fields.insert(QStringLiteral("cmd"), QString::fromLatin1(name));
    return fields;
}

// Records every delegate call as one line, e.g. "message 2 hello".
class Recorder : public QObject, public SocketClientDelegate
{
    Q_OBJECT
public:
    // One string per delegate callback, in the order the callbacks arrive. Tests compare the whole
    // list, so both order and duplicates count.
    QStringList calls;

    // Only the sender's id is recorded, because a composing event carries nothing else the
    // delegate receives.
    void receiveComposingFromChatUserId(qint32 userId) override { record(QStringLiteral("composing %1").arg(userId)); }
    void receiveMessageWithMessageContent(const QString &content, qint32 userId) override
    {
        record(QStringLiteral("message %1 %2").arg(userId).arg(content));
    }
    void receiveStickerWithStickerUrl(const QString &url, qint32 userId) override
    {
        record(QStringLiteral("sticker %1 %2").arg(userId).arg(url));
    }

signals:
    void called();

private:
    // Appends before emitting, so anything reacting to called() already sees the new entry.
    void record(const QString &call)
    {
        calls.append(call);
        emit called();
    }
};

// A screen that only shows messages.
class MessagesOnly : public QObject, public SocketClientDelegate
{
    Q_OBJECT
public:
    // Only message content is collected. The composing and sticker events sent to this delegate
    // must not show up here, which proves a delegate may implement just one method.
    QStringList messages;
    // The sender id is accepted but ignored.
    void receiveMessageWithMessageContent(const QString &content, qint32) override
    {
        messages.append(content);
        emit called();
    }
signals:
    void called();
};

// Fixed recipient with id 2. Its id, name and image are exactly the userId, fullName and avatarUrl
// expected in the outgoingEvents argument JSON.
User friend2()
{
    User user;
    user.uID = 2;
    user.uFullName = QStringLiteral("Marco Bellandi");
    user.uImage = QStringLiteral("http://site.test/pictures/member-2.png");
    return user;
}

}

// All tests share one ChatServer that is started once. init points the settings and stored key at
// it as member 1, and cleanup resets the server's switches so refusals or pending drops cannot
// leak into the next test.
class TestSocketClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void endpoint_data();
    void endpoint();
    void handshakeCarriesKeyAndTime();
    void noKeyNoParametersAndNoRetry();
    void openWhileConnectedOpensNothing();
    void outgoingEvents_data();
    void outgoingEvents();
    void nothingGoesOutUnderZero_data();
    void nothingGoesOutUnderZero();
    void eventsFromAnotherMember();
    void incomingEvents_data();
    void incomingEvents();
    void delegateWithOneMethodAndDestroyedDelegate();
    void droppedConnectionIsReopenedAtOnce_data();
    void droppedConnectionIsReopenedAtOnce();
    void reconnectDelays();
    void serverThatDropsEveryConnectionIsAskedRarely();
    void backoffResetsAfterAConnectionThatStayedUp();
    void disconnectSocketFollowsIsAppExit();
    void refusedHandshakeIsNotRetried();
    void networkFailuresAreRetriedUntilTheServerAnswers_data();
    void networkFailuresAreRetriedUntilTheServerAnswers();
    void chatComesBackAfterTheServerRestarts();
    void signOutDropsWhatWaitsForTheConnection();

private:
    void configure(int member);
    // Counts handshake records since the last clearRecords, so each test sees only its own
    // handshakes.
    int handshakes() const { return m_server.records(QStringLiteral("handshake")).size(); }
    // Returns nullptr when nothing connects within the timeout, so callers must QVERIFY the
    // result.
    std::unique_ptr<SocketClient> connectedClient(int member);

    ChatServer m_server;
};

void TestSocketClient::initTestCase()
{
    // If the server cannot start, every test would fail, so the whole test case stops here.
    QVERIFY(m_server.start());
}

void TestSocketClient::init()
{
    configure(1);
}

void TestSocketClient::cleanup()
{
    // Refusal and pending drops are cleared before the disconnect, otherwise the next test's first
    // connections could be refused or dropped. Records are cleared last, so the disconnect's own
    // record does not reach the next test.
    m_server.command(cmd("refuseHandshakes", {{"value", false}}));
    m_server.command(cmd("dropNext", {{"count", 0}}));
    m_server.command(cmd("disconnect"));
    m_server.clearRecords();
}

void TestSocketClient::configure(int member)
{
    // Only the host comes from this URL. The endpoint rows show that a port inside the URL is
    // ignored, so the socket port is set separately on the next line.
    Settings::standard().setString("chatServerUrl", m_server.url());
    // Overrides the default socket port of 8000, as the "port setting" row of endpoint_data shows.
    Settings::standard().setInteger(SocketClient::PortSettingKey, m_server.port());
    // The server tells members apart by this key: the handshake record reports member 1 for
    // keyFor(1).
    SecretStore::shared().setValue(SecretStore::MessageKey, m_server.keyFor(member));
}

std::unique_ptr<SocketClient> TestSocketClient::connectedClient(int member)
{
    configure(member);
    auto client = std::make_unique<SocketClient>();
    client->openSocket();
    // A null connection means openSocket started nothing. Otherwise the wait is bounded by
    // EventTimeoutMs.
    if (!client->connection() || !QTest::qWaitFor([&] { return client->isConnected(); }, testsupport::EventTimeoutMs))
        return nullptr;
    return client;
}

void TestSocketClient::endpoint_data()
{
    QTest::addColumn<QString>("stored");
    // -1 is turned into std::nullopt when endpointFor is called.
    QTest::addColumn<qint64>("portSetting"); // -1: absent
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("secure");
    // With no port setting, the port is 8000 and the host comes from the URL.
    QTest::addRow("as signed in") << "http://chat.example.org" << qint64(-1) << "chat.example.org" << 8000 << false;
    QTest::addRow("REST port is not the socket port")
        << "http://127.0.0.1:5100" << qint64(-1) << "127.0.0.1" << 8000 << false;
    QTest::addRow("port setting") << "http://127.0.0.1:5100" << qint64(5200) << "127.0.0.1" << 5200 << false;
    // 70000 is beyond the 16-bit port range, so the setting is ignored and 8000 is used.
    QTest::addRow("unusable port setting")
        << "http://chat.example.org" << qint64(70000) << "chat.example.org" << 8000 << false;
    // The scheme is not taken for part of the host; "https" means TLS.
    QTest::addRow("https") << "https://chat.example.org" << qint64(-1) << "chat.example.org" << 8000 << true;
    QTest::addRow("no scheme") << "chat.example.org" << qint64(-1) << "chat.example.org" << 8000 << false;
    // An empty expected host means no endpoint at all (std::nullopt), not an endpoint with an
    // empty host.
    QTest::addRow("nothing stored") << "" << qint64(-1) << "" << 0 << false;
    QTest::addRow("scheme only") << "http://" << qint64(-1) << "" << 0 << false;
}

void TestSocketClient::endpoint()
{
    QFETCH(QString, stored);
    QFETCH(qint64, portSetting);
    QFETCH(QString, host);
    const auto endpoint =
        SocketClient::endpointFor(stored, portSetting < 0 ? std::nullopt : std::optional<qint64>(portSetting));
    // Ties "endpoint expected" to a non-empty host column, so the last two rows check that nothing
    // is returned.
    QCOMPARE(endpoint.has_value(), !host.isEmpty());
    if (!endpoint)
        return;
    QCOMPARE(endpoint->host, host);
    QTEST(int(endpoint->port), "port");
    QTEST(endpoint->secure, "secure");
}

void TestSocketClient::handshakeCarriesKeyAndTime()
{
    auto client = connectedClient(1);
    QVERIFY(client);
    const QList<QJsonObject> handshakes = m_server.records("handshake");
    QCOMPARE(handshakes.size(), 1);
    // The server records the handshake's query parameters under "query".
    const QJsonObject query = handshakes.first().value("query").toObject();
    QCOMPARE(query.value("token").toString(), m_server.keyFor(1));
    const QString t = query.value("t").toString();
    // t is a time in milliseconds with a six-digit fraction. The next line checks that it lies
    // within 60000 ms of the current epoch time.
    QVERIFY2(QRegularExpression("^[0-9]{13}\\.[0-9]{6}$").match(t).hasMatch(), qPrintable(t));
    QVERIFY(qAbs(t.toDouble() - double(QDateTime::currentMSecsSinceEpoch())) < 60000);
    // Shows the server resolved the key in the query to member 1.
    QCOMPARE(handshakes.first().value("member").toInt(), 1);
}

void TestSocketClient::noKeyNoParametersAndNoRetry()
{
    // With no stored key, the handshake goes out with an empty query and the server refuses it.
    SecretStore::shared().remove(SecretStore::MessageKey);
    SocketClient client;
    client.openSocket();
    QVERIFY(client.connection());
    // The spy is made before waiting. The clear after Disconnected drops the expected changes, so
    // any later change means a retry.
    QSignalSpy states(client.connection(), &socketio::Client::stateChanged);
    QTRY_COMPARE(handshakes(), 1);
    QCOMPARE(m_server.records("handshake").first().value("query").toObject(), QJsonObject());
    QTRY_COMPARE(client.connection()->state(), socketio::Client::State::Disconnected);
    // Refused (403), and nothing tries again on its own.
    states.clear();
    QVERIFY(!states.wait(1000));
    QCOMPARE(handshakes(), 1);
}

void TestSocketClient::openWhileConnectedOpensNothing()
{
    auto client = connectedClient(1);
    QVERIFY(client);
    // An unchanged session id proves the repeated opens did not replace the connection.
    const QString sid = client->connection()->sessionId();
    client->openSocket();
    client->openSocket();
    QVERIFY(client->isConnected());
    QCOMPARE(client->connection()->sessionId(), sid);
    // While a connection is being set up, a second open starts nothing either.
    SocketClient second;
    second.openSocket();
    second.openSocket();
    QTRY_VERIFY(second.isConnected());
    // Two handshakes in total: one for the first client and one for the second, despite its two
    // opens.
    QCOMPARE(handshakes(), 2);
}

void TestSocketClient::outgoingEvents_data()
{
    // Selects a call in the switch of outgoingEvents. Code 3 is only used in
    // nothingGoesOutUnderZero, where it means an invalid sticker id.
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("argument");
    QTest::addRow("typing") << 0 << "send:composing"
                            << R"({"userId":"2","keyCode":0})";
    QTest::addRow("message")
        << 1 << "send:message"
        << R"({"userId":"2","message":"Hi \"Marco\" & all é","avatarUrl":"http://site.test/pictures/member-2.png","fullName":"Marco Bellandi"})";
    QTest::addRow("sticker, number id")
        << 2 << "send:sticker"
        << R"({"userId":"2","id":3,"avatarUrl":"http://site.test/pictures/member-2.png","fullName":"Marco Bellandi"})";
    // sendEvent carries the boolean passed to blockUserWithUserId.
    QTest::addRow("block") << 4 << "commit:block"
                           << R"({"userId":"7","sendEvent":false})";
    QTest::addRow("unblock") << 5 << "commit:unblock"
                             << R"({"userId":"7","sendEvent":true})";
    QTest::addRow("delete") << 6 << "commit:delete"
                            << R"({"userId":"3"})";
    QTest::addRow("read") << 7 << "send:read"
                          << R"({"userId":"3"})";
}

void TestSocketClient::outgoingEvents()
{
    QFETCH(int, operation);
    auto client = connectedClient(1);
    QVERIFY(client);
    const User user = friend2();
    switch (operation) {
    case 0:
        client->composingMessageTo(user, 0);
        break;
    case 1:
        client->sendMessageToFriend(user, QStringLiteral("Hi \"Marco\" & all é"));
        break;
    case 2:
        client->sendStickerToFriend(user, 3);
        break;
    case 4:
        client->blockUserWithUserId(7, false);
        break;
    case 5:
        client->unblockUserWithUserId(7, true);
        break;
    case 6:
        client->deleteConversationWithUserId(3);
        break;
    case 7:
        client->readConversationWithUserId(3);
        break;
    }
    // Waits until the server has recorded an event, then requires there to be exactly one.
    QTRY_COMPARE(m_server.events().size(), 1);
    const QJsonObject event = m_server.events().first();
    QTEST(event.value("name").toString(), "name");
    QFETCH(QString, argument);
    // Exactly one argument, with exactly these keys and kinds.
    QCOMPARE(event.value("args").toArray(), QJsonArray{QJsonDocument::fromJson(argument.toUtf8()).object()});
    // Every event asks for an acknowledgement, and the server gives one.
    QCOMPARE(event.value("id").toString(), QStringLiteral("1"));
    QCOMPARE(event.value("ack").toString(), QStringLiteral("data"));
    // The server records the acknowledgement it sent back, so one record means the round trip
    // finished.
    QTRY_COMPARE(m_server.records("ack").size(), 1);
}

// Member 0 and sticker 0 are ids nobody gave: no event names them, whichever sends it.
void TestSocketClient::nothingGoesOutUnderZero_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("id");
    // Both zero and a negative id are checked for every operation.
    for (const int id : {0, -1}) {
        QTest::addRow("typing to %d", id) << 0 << id;
        QTest::addRow("message to %d", id) << 1 << id;
        QTest::addRow("sticker to %d", id) << 2 << id;
        QTest::addRow("sticker %d", id) << 3 << id;
        QTest::addRow("block %d", id) << 4 << id;
        QTest::addRow("unblock %d", id) << 5 << id;
        QTest::addRow("delete %d", id) << 6 << id;
        QTest::addRow("read %d", id) << 7 << id;
    }
}

void TestSocketClient::nothingGoesOutUnderZero()
{
    QFETCH(int, operation);
    QFETCH(int, id);
    auto client = connectedClient(1);
    QVERIFY(client);
    User nobody = friend2();
    nobody.uID = id;
    // A call that is rejected must not invoke its outcome callback. The return value is its only
    // answer.
    bool told = false;
    const auto outcome = [&told](bool) { told = true; };
    // Starts true, so an operation code with no case would make the test fail.
    bool sent = true;
    switch (operation) {
    case 0:
        sent = client->composingMessageTo(nobody, 0);
        break;
    case 1:
        sent = client->sendMessageToFriend(nobody, QStringLiteral("Hi"), outcome);
        break;
    case 2:
        sent = client->sendStickerToFriend(nobody, 3, outcome);
        break;
    case 3:
        sent = client->sendStickerToFriend(friend2(), id, outcome);
        break;
    case 4:
        sent = client->blockUserWithUserId(id, false, outcome);
        break;
    case 5:
        sent = client->unblockUserWithUserId(id, false, outcome);
        break;
    case 6:
        sent = client->deleteConversationWithUserId(id);
        break;
    case 7:
        sent = client->readConversationWithUserId(id, outcome);
        break;
    }
    QVERIFY(!sent);
    // An event sent after it is the first the server hears.
    QVERIFY(client->readConversationWithUserId(3));
    QTRY_COMPARE(m_server.events().size(), 1);
    QCOMPARE(m_server.events().first().value("name").toString(), QStringLiteral("send:read"));
    QVERIFY(!told);
}

void TestSocketClient::eventsFromAnotherMember()
{
    auto mine = connectedClient(1);
    QVERIFY(mine);
    Recorder recorder;
    // The delegate is set before the other member connects, so none of that member's events can
    // arrive unobserved.
    mine->setSocketClientDelegate(&recorder);
    auto theirs = connectedClient(2);
    QVERIFY(theirs);

    User me;
    me.uID = 1;
    // Member 2 addresses member 1 by id, and the server routes the events to member 1's
    // connection.
    theirs->composingMessageTo(me, 0);
    theirs->sendMessageToFriend(me, QStringLiteral("Ciao Dana"));
    theirs->sendStickerToFriend(me, 4);
    // The three calls must arrive in the order member 2 sent them.
    QTRY_COMPARE(recorder.calls.size(), 3);
    QCOMPARE(recorder.calls.at(0), QStringLiteral("composing 2"));
    QCOMPARE(recorder.calls.at(1), QStringLiteral("message 2 Ciao Dana"));
    // The server builds the sticker URL from sticker id 4 with its own address. The port changes
    // from run to run, so a pattern is matched.
    QVERIFY2(QRegularExpression("^sticker 2 http://127\\.0\\.0\\.1:[0-9]+/pictures/face-4\\.png$")
                 .match(recorder.calls.at(2))
                 .hasMatch(),
             qPrintable(recorder.calls.at(2)));
}

void TestSocketClient::incomingEvents_data()
{
    QTest::addColumn<QString>("raw");
    // An empty value means the event must produce no delegate call at all.
    QTest::addColumn<QString>("call"); // empty: dropped
    QTest::addRow("message, id as number") << R"({"name":"receive:message","args":[{"userId":42,"message":"hi"}]})"
                                           << "message 42 hi";
    // userId is accepted either as a number or as numeric text.
    QTest::addRow("message, id as text") << R"({"name":"receive:message","args":[{"userId":"42","message":"hi"}]})"
                                         << "message 42 hi";
    QTest::addRow("typing") << R"({"name":"receive:composing","args":[{"userId":"7"}]})"
                            << "composing 7";
    // The URL is read from the nested sticker object, and the top-level url is ignored.
    QTest::addRow("sticker url inside sticker")
        << R"({"name":"receive:sticker","args":[{"userId":3,"url":"wrong","sticker":{"id":2,"url":"http://s/2.png"}}]})"
        << "sticker 3 http://s/2.png";
    QTest::addRow("extra arguments") << R"({"name":"receive:message","args":[{"userId":5,"message":"a"},"x"]})"
                                     << "message 5 a";
    QTest::addRow("unknown name") << R"({"name":"receive:poke","args":[{"userId":1}]})"
                                  << "";
    QTest::addRow("args missing") << R"({"name":"receive:message"})"
                                  << "";
    QTest::addRow("args empty") << R"({"name":"receive:composing","args":[]})"
                                << "";
    QTest::addRow("args not an array") << R"({"name":"receive:message","args":{"userId":1,"message":"x"}})"
                                       << "";
    QTest::addRow("first argument not an object") << R"({"name":"receive:sticker","args":["x"]})"
                                                  << "";
    QTest::addRow("id not a number") << R"({"name":"receive:message","args":[{"userId":"abc","message":"x"}]})"
                                     << "";
    QTest::addRow("no id") << R"({"name":"receive:composing","args":[{}]})"
                           << "";
    QTest::addRow("sticker without url") << R"({"name":"receive:sticker","args":[{"userId":1,"sticker":{}}]})"
                                         << "";
    QTest::addRow("sticker not an object") << R"({"name":"receive:sticker","args":[{"userId":1,"sticker":"x"}]})"
                                           << "";
}

void TestSocketClient::incomingEvents()
{
    QFETCH(QString, raw);
    QFETCH(QString, call);
    auto client = connectedClient(1);
    QVERIFY(client);
    Recorder recorder;
    client->setSocketClientDelegate(&recorder);
    // delivered equal to 1 confirms that member 1's connection received the raw packet.
    QCOMPARE(m_server.command(cmd("emit", {{"member", 1}, {"raw", raw}})).value("delivered").toInt(), 1);
    // A well-formed event sent after it marks the point by which the first was handled.
    m_server.command(cmd("emit", {{"member", 1}, {"raw", R"({"name":"receive:composing","args":[{"userId":999}]})"}}));
    QTRY_VERIFY(recorder.calls.contains(QStringLiteral("composing 999")));
    QStringList expected;
    if (!call.isEmpty())
        expected << call;
    expected << QStringLiteral("composing 999");
    // Comparing the whole list also catches a malformed event that was delivered twice or partly.
    QCOMPARE(recorder.calls, expected);
    // Malformed events are dropped without closing the connection.
    QVERIFY(client->isConnected());
}

void TestSocketClient::delegateWithOneMethodAndDestroyedDelegate()
{
    auto client = connectedClient(1);
    QVERIFY(client);
    const auto emitRaw = [&](const char *raw) { m_server.command(cmd("emit", {{"member", 1}, {"raw", raw}})); };

    MessagesOnly screen;
    client->setSocketClientDelegate(&screen);
    // Composing and sticker events go to a delegate that implements neither, and only the message
    // below may be recorded.
    emitRaw(R"({"name":"receive:composing","args":[{"userId":2}]})");
    emitRaw(R"({"name":"receive:sticker","args":[{"userId":2,"sticker":{"url":"u"}}]})");
    emitRaw(R"({"name":"receive:message","args":[{"userId":2,"message":"only this"}]})");
    QTRY_COMPARE(screen.messages, QStringList{"only this"});

    {
        // Destroyed at the end of this block while still set as the client's delegate.
        Recorder gone;
        client->setSocketClientDelegate(&gone);
    }
    // The last delegate was destroyed: events are dropped, not sent to freed memory.
    QCOMPARE(client->socketClientDelegate(), nullptr);
    // Sent with no delegate set. Since next sees only "you", this event is not replayed later.
    emitRaw(R"({"name":"receive:message","args":[{"userId":2,"message":"nobody"}]})");
    Recorder next;
    client->setSocketClientDelegate(&next);
    emitRaw(R"({"name":"receive:message","args":[{"userId":2,"message":"you"}]})");
    QTRY_COMPARE(next.calls, QStringList{"message 2 you"});
    // The earlier delegate no longer receives anything once it has been replaced.
    QCOMPARE(screen.messages, QStringList{"only this"});
}

void TestSocketClient::droppedConnectionIsReopenedAtOnce_data()
{
    QTest::addColumn<QString>("how");
    // How the server ends each dropped connection: "packet" sends a disconnect packet, "close"
    // closes the connection.
    QTest::addRow("server says goodbye") << "packet";
    QTest::addRow("connection cut") << "close";
}

void TestSocketClient::droppedConnectionIsReopenedAtOnce()
{
    QFETCH(QString, how);
    // The server drops the next three connections right after they are set up.
    m_server.command(cmd("dropNext", {{"count", 3}, {"how", how}}));
    SocketClient client;
    client.openSocket();
    // Four connects: three dropped and one that stays. The waits between tries grow (0, 0.5–1, 1–2
    // s), hence the longer timeout.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.records("connect").size(), 4, testsupport::EventTimeoutMs);
    QTRY_VERIFY(client.isConnected());
    QCOMPARE(m_server.records("drop").size(), 3);
    // Every reconnection makes a full new handshake, one per connect.
    QCOMPARE(handshakes(), 4);
    // The connection that stayed is usable.
    client.readConversationWithUserId(2);
    QTRY_COMPARE(m_server.events("send:read").size(), 1);
}

void TestSocketClient::reconnectDelays()
{
    // With default settings, zero failures give 0 ms. Otherwise the ceiling is
    // 1000·2^(failures−1), capped at 60000, and each delay must lie between half the ceiling and
    // the ceiling. For example, 3 failures give 2000–4000 ms, and 7 failures give 64000, capped to
    // 60000.
    const SocketClient::Backoff backoff;
    QCOMPARE(SocketClient::reconnectDelayMs(backoff, 0), 0); // the first reconnection is at once
    for (int failures = 1; failures < 40; ++failures) {
        // Above 10 failures the shift is skipped: 1000 << 39 would overflow int.
        const int ceiling = std::min(60000, failures > 10 ? 60000 : 1000 << (failures - 1));
        // Each failure count is drawn 20 times, so a delay that varies within its range is checked
        // more than once.
        for (int draw = 0; draw < 20; ++draw) {
            const int delay = SocketClient::reconnectDelayMs(backoff, failures);
            QVERIFY2(delay >= ceiling / 2 && delay <= ceiling, qPrintable(QString::number(delay)));
        }
    }
}

void TestSocketClient::serverThatDropsEveryConnectionIsAskedRarely()
{
    capturedMessages.clear();
    // Installed before the drops start, and restored before the assertions so failures print
    // normally.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    // A count far above any number of connects in this test, so every connection is dropped.
    m_server.command(cmd("dropNext", {{"count", 10000}, {"how", "close"}}));
    SocketClient client;
    client.openSocket();
    // The first drop is answered at once.
    QTRY_COMPARE_WITH_TIMEOUT(handshakes(), 2, testsupport::EventTimeoutMs);
    // In a fixed time, a handful of handshakes instead of thousands: 0, 0.5-1, 1-2, 2-4 s apart.
    QTest::qWait(4000);
    // Making the exit final before disconnecting stops any further retry, so the handshake count
    // below is fixed.
    client.setIsAppExit(true);
    client.disconnectSocket();
    qInstallMessageHandler(previous);
    const int count = handshakes();
    // After about 4 s of 0, 0.5–1, 1–2 and 2–4 s gaps, only a few handshakes fit. The range leaves
    // room for timing.
    QVERIFY2(count >= 3 && count <= 6, qPrintable(QString::number(count)));
    // Said once, not at every drop.
    QCOMPARE(capturedMessages.filter(QStringLiteral("keeps dropping")).size(), 1);
    // Bounds all warnings, not only the drop warning.
    QVERIFY2(capturedMessages.size() <= 4, qPrintable(capturedMessages.join(QLatin1Char('\n'))));
}

void TestSocketClient::backoffResetsAfterAConnectionThatStayedUp()
{
    SocketClient client;
    SocketClient::Backoff backoff;
    // A 4000 ms first delay makes the second reconnection wait 2–4 s. A connection that stays up
    // for 300 ms counts as stable.
    backoff.firstDelayMs = 4000;
    backoff.stableAfterMs = 300;
    client.setBackoff(backoff);
    // Two drops: at once, then 2-4 s later the third connection stays.
    m_server.command(cmd("dropNext", {{"count", 2}, {"how", "close"}}));
    client.openSocket();
    // A dropped connection can be up for a moment before the server closes it: wait for the one
    // that stays.
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected() && handshakes() >= 3, testsupport::EventTimeoutMs);
    // Exactly three: two dropped and the one that stayed.
    QCOMPARE(handshakes(), 3);
    QTest::qWait(backoff.stableAfterMs + 100); // wait-ok: the connection stays up this long

    // It stayed up: its drop is answered at once again. Had the back-off kept its count, the next
    // try would now wait minutes, far past any wait here.
    backoff.firstDelayMs = 10 * 60 * 1000;
    backoff.maximumDelayMs = 20 * 60 * 1000;
    client.setBackoff(backoff);
    // Closed by the server, not by the client, so the client treats it as a drop.
    m_server.command(cmd("disconnect", {{"how", "close"}}));
    QTRY_COMPARE(handshakes(), 4);
    QTRY_VERIFY(client.isConnected());
}

void TestSocketClient::disconnectSocketFollowsIsAppExit()
{
    auto client = connectedClient(1);
    QVERIFY(client);
    QSignalSpy states(client->connection(), &socketio::Client::stateChanged);

    // With the flag false, disconnectSocket reconnects right away, so the state is already
    // Handshaking when the next line checks it.
    client->setIsAppExit(false);
    client->disconnectSocket();
    // Reopened at once: a new handshake is already on its way.
    QCOMPARE(client->connection()->state(), socketio::Client::State::Handshaking);
    QTRY_VERIFY(client->isConnected());
    QCOMPARE(handshakes(), 2);

    // Sign-out: the disconnection is final.
    client->setIsAppExit(true);
    client->disconnectSocket();
    QCOMPARE(client->connection()->state(), socketio::Client::State::Disconnected);
    // Two disconnect records: the one from the reconnect above and this final one.
    QTRY_COMPARE(m_server.records("disconnect").size(), 2);
    states.clear();
    QVERIFY(!states.wait(1000));
    QCOMPARE(handshakes(), 2);
    // Events given now are dropped, not queued for a later connection.
    client->readConversationWithUserId(2);
    QVERIFY(!client->isConnected());

    // The next sign-in opens it again.
    client->setIsAppExit(false);
    client->openSocket();
    QTRY_VERIFY(client->isConnected());
    QCOMPARE(m_server.events("send:read").size(), 0);
}

void TestSocketClient::refusedHandshakeIsNotRetried()
{
    // Handshakes are refused until cleanup or the switch below turns this off.
    m_server.command(cmd("refuseHandshakes", {{"value", true}}));
    SocketClient client;
    client.openSocket();
    QTRY_COMPARE(handshakes(), 1);
    QTRY_COMPARE(client.connection()->state(), socketio::Client::State::Disconnected);
    QSignalSpy states(client.connection(), &socketio::Client::stateChanged);
    QVERIFY(!states.wait(1000));
    QCOMPARE(handshakes(), 1);
    // The member is told chat is offline.
    QVERIFY(client.isOffline());

    // Until the next open.
    m_server.command(cmd("refuseHandshakes", {{"value", false}}));
    client.openSocket();
    QTRY_VERIFY(client.isConnected());
    QCOMPARE(handshakes(), 2);
}

// A chat server restarting, unreachable or answering nonsense at the moment of sign-in does not end
// live chat for the session: the handshake is tried again with back-off until one succeeds, and
// the member is told chat is offline meanwhile and when it is back.
void TestSocketClient::networkFailuresAreRetriedUntilTheServerAnswers_data()
{
    QTest::addColumn<int>("how");
    QTest::addRow("500") << int(ScriptedChatPeer::Handshake::Status500);
    QTest::addRow("503") << int(ScriptedChatPeer::Handshake::Status503);
    QTest::addRow("garbage") << int(ScriptedChatPeer::Handshake::Garbage);
    QTest::addRow("never answered") << int(ScriptedChatPeer::Handshake::NeverAnswered);
    QTest::addRow("connection closed at once") << int(ScriptedChatPeer::Handshake::ClosedAtOnce);
}

void TestSocketClient::networkFailuresAreRetriedUntilTheServerAnswers()
{
    QFETCH(int, how);
    ScriptedChatPeer front;
    QVERIFY(front.listen());
    // The first two handshakes fail in the chosen way. The third is forwarded to the real server.
    front.failHandshakes(2, ScriptedChatPeer::Handshake(how));
    front.forwardTo(m_server.port());
    // The client connects to the scripted peer instead of to the server.
    Settings::standard().setInteger(SocketClient::PortSettingKey, front.port());

    SocketClient client;
    SocketClient::Backoff backoff;
    // A short first delay keeps the retries within the test's timeouts.
    backoff.firstDelayMs = 300;
    client.setBackoff(backoff);
    QSignalSpy offline(&client, &SocketClient::offlineChanged);
    client.openSocket();
    // Bounds the wait for an unanswered handshake, so "never answered" becomes a failure that is
    // retried.
    client.connection()->setConnectTimeout(1500);
    QTRY_VERIFY(client.isConnected());
    // Two failed handshakes plus the one that succeeded.
    QCOMPARE(front.handshakes(), 3);
    // offlineChanged fires once going offline and once coming back, not once per failed attempt.
    QCOMPARE(offline.size(), 2);
    QCOMPARE(offline.at(0).at(0).toBool(), true);
    QCOMPARE(offline.at(1).at(0).toBool(), false);
    QVERIFY(!client.isOffline());
    client.readConversationWithUserId(2);
    QTRY_COMPARE(m_server.events("send:read").size(), 1);
    client.signOut();
}

void TestSocketClient::chatComesBackAfterTheServerRestarts()
{
    // A separate server, so it can be stopped without touching the shared one.
    ChatServer server;
    QVERIFY(server.start());
    ChatServer::Options options;
    // The restart below reuses the port the client already knows.
    options.port = server.port();
    Settings::standard().setInteger(SocketClient::PortSettingKey, server.port());
    SecretStore::shared().setValue(SecretStore::MessageKey, server.keyFor(1));

    SocketClient client;
    SocketClient::Backoff backoff;
    backoff.firstDelayMs = 200;
    backoff.maximumDelayMs = 1000;
    client.setBackoff(backoff);
    client.openSocket();
    QTRY_VERIFY(client.isConnected());
    // Made after connecting, so it counts only the offline and back-online changes.
    QSignalSpy offline(&client, &SocketClient::offlineChanged);

    server.stop();
    QTRY_VERIFY(client.isOffline());
    QVERIFY(!client.isConnected());
    // Down for a while: several attempts fail, none of them ends the retrying.
    QTest::qWait(2000); // wait-ok: the server stays down while attempts fail; none may end the retrying
    QVERIFY(client.isOffline());
    QVERIFY(server.start(options));
    QTRY_VERIFY(client.isConnected());
    QVERIFY(!client.isOffline());
    // The failed attempts during the 2 s down time add no further changes.
    QCOMPARE(offline.size(), 2);
    client.signOut();
}

// Sign-out: nothing given to the connection while it was being set up goes out later, under the
// next member's key.
void TestSocketClient::signOutDropsWhatWaitsForTheConnection()
{
    // Answers no handshake, so the connection stays in setup and the message stays queued.
    ScriptedChatPeer silent;
    QVERIFY(silent.listen());
    silent.failHandshakes(1000, ScriptedChatPeer::Handshake::NeverAnswered);
    Settings::standard().setInteger(SocketClient::PortSettingKey, silent.port());
    SocketClient client;
    client.openSocket();
    QList<bool> outcomes;
    // Accepted while the connection is still being set up, so the call returns true.
    QVERIFY(client.sendMessageToFriend(friend2(), QStringLiteral("for Marco only"),
                                       [&](bool written) { outcomes << written; }));
    QTRY_COMPARE(silent.handshakes(), 1);
    client.signOut();
    // Signing out reports the queued message as not written, once and before signOut returns.
    QCOMPARE(outcomes, QList<bool>{false});
    QVERIFY(!client.isOffline());

    // Member 3's key, plus the URL and port of the shared server.
    configure(3);
    client.setIsAppExit(false);
    client.openSocket();
    QTRY_VERIFY(client.isConnected());
    client.readConversationWithUserId(2);
    QTRY_COMPARE(m_server.events("send:read").size(), 1);
    // The message queued under member 1 never goes out on member 3's connection, and its callback
    // is not called again.
    QCOMPARE(m_server.events("send:message").size(), 0);
    QCOMPARE(outcomes.size(), 1);
    client.signOut();
}

QUORVIA_TEST_GUILESS_MAIN(TestSocketClient)
#include "tst_socketclient.moc"
