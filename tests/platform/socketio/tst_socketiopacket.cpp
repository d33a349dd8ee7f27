/*
 * Table-driven tests for the socket.io text codec. They check packets of the form
 * type:id:endpoint:data, which must decode into their fields and encode back to the same text, and
 * malformed ones, which must decode to nothing. Further slots check the parsing of event JSON, ack
 * data and handshake bodies. Payload framing joins several packets as mark, length, mark and
 * packet, counting the length in UTF-16 units. Each _data slot feeds rows to the slot of the same
 * name; the slots share no state.
 */
#include "platform/socketio/packet.h"
#include "support/testsupport.h"

#include <QJsonDocument>

using namespace socketio;

// Registers PacketType so it can serve as a QTest column.
Q_DECLARE_METATYPE(socketio::PacketType)

class TestSocketIoPacket : public QObject
{
    Q_OBJECT

private slots:
    void decodesGoodPackets_data();
    void decodesGoodPackets();
    void rejectsMalformedPackets_data();
    void rejectsMalformedPackets();
    void eventsCarryNameFirstAndAskForData();
    void eventData_data();
    void eventData();
    void ackData_data();
    void ackData();
    void handshake_data();
    void handshake();
    void payloadFraming_data();
    void payloadFraming();
    void payloadEncodingFramesOnlySeveralPackets();
};

void TestSocketIoPacket::decodesGoodPackets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PacketType>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("ackWithData");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<bool>("hasData");
    QTest::addColumn<QString>("data");

    // Packets without an id, endpoint or data decode those fields as empty, and hasData is false.
    QTest::addRow("disconnect") << "0::" << PacketType::Disconnect << "" << false << "" << false << "";
    QTest::addRow("connect") << "1::" << PacketType::Connect << "" << false << "" << false << "";
    QTest::addRow("connect with endpoint")
        << "1::/chat" << PacketType::Connect << "" << false << "/chat" << false << "";
    QTest::addRow("heartbeat") << "2::" << PacketType::Heartbeat << "" << false << "" << false << "";
    QTest::addRow("message") << "3:::hello" << PacketType::Message << "" << false << "" << true << "hello";
    QTest::addRow("empty message") << "3:::" << PacketType::Message << "" << false << "" << true << "";
    QTest::addRow("message with id") << "3:1::hi" << PacketType::Message << "1" << false << "" << true << "hi";
    // Only the first three colons separate fields, so the endpoint is "/chat" and the data keeps
    // its own colons.
    QTest::addRow("data holding colons") << "3::/chat:a:b:c" << PacketType::Message << "" << false << "/chat" << true
                                         << "a:b:c";
    QTest::addRow("json") << "4:::{\"a\":1}" << PacketType::Json << "" << false << "" << true << "{\"a\":1}";
    // "12+" gives id 12 with an ack asking for data. Colons inside the JSON are left alone.
    QTest::addRow("event asking for data ack")
        << "5:12+::{\"name\":\"x:y\",\"args\":[{\"k\":\"v:w\"}]}" << PacketType::Event << "12" << true << "" << true
        << "{\"name\":\"x:y\",\"args\":[{\"k\":\"v:w\"}]}";
    // Ack and error data stay raw here; decodeAckData parses the ack part separately.
    QTest::addRow("ack with data") << "6:::1+[\"ok\"]" << PacketType::Ack << "" << false << "" << true << "1+[\"ok\"]";
    QTest::addRow("error") << "7:::1+0" << PacketType::Error << "" << false << "" << true << "1+0";
    QTest::addRow("noop") << "8::" << PacketType::Noop << "" << false << "" << false << "";
    QTest::addRow("non-ASCII data") << QStringLiteral("3:::h\u00e9\U0001F600") << PacketType::Message << "" << false
                                    << "" << true << QStringLiteral("h\u00e9\U0001F600");
}

void TestSocketIoPacket::decodesGoodPackets()
{
    QFETCH(QString, text);
    const std::optional<Packet> packet = decodePacket(text);
    QVERIFY(packet);
    QTEST(packet->type, "type");
    QTEST(packet->id, "id");
    QTEST(packet->ackWithData, "ackWithData");
    QTEST(packet->endpoint, "endpoint");
    QTEST(packet->hasData, "hasData");
    QTEST(packet->data, "data");
    // What we decode we write back the same way.
    QCOMPARE(encodePacket(*packet), text);
}

void TestSocketIoPacket::rejectsMalformedPackets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("empty") << "";
    QTest::addRow("type only") << "5";
    QTest::addRow("one separator") << "5:";
    QTest::addRow("unknown type") << "9::";
    // The type must be a single digit with a known meaning, as the rows from "9::" to "no type"
    // show.
    QTest::addRow("two-digit type") << "10::";
    QTest::addRow("letter type") << "x::";
    QTest::addRow("negative type") << "-1::";
    QTest::addRow("leading space") << " 5::";
    QTest::addRow("no type") << ":::";
    QTest::addRow("letter id") << "5:a::{}";
    // A '+' is accepted only after a numeric id.
    QTest::addRow("plus without id") << "5:+::{}";
    QTest::addRow("plus inside id") << "5:1+2::{}";
}

void TestSocketIoPacket::rejectsMalformedPackets()
{
    QFETCH(QString, text);
    QVERIFY(!decodePacket(text));
}

void TestSocketIoPacket::eventsCarryNameFirstAndAskForData()
{
    const QJsonArray args{QJsonObject{{"userId", "7"}, {"message", "say \"hi\" \u00e9"}, {"keyCode", 0}}};
    const QString text = encodeEvent(3, QStringLiteral("send:message"), args);
    // Id 3 encodes as "5:3+::", with no endpoint, and the event object begins with its name.
    QVERIFY2(text.startsWith(QLatin1String("5:3+::{\"name\":\"send:message\",\"args\":[")), qPrintable(text));

    const std::optional<Packet> packet = decodePacket(text);
    QVERIFY(packet);
    const std::optional<QJsonObject> event = decodeEventData(packet->data);
    QVERIFY(event);
    QCOMPARE(event->value("name").toString(), QStringLiteral("send:message"));
    QCOMPARE(event->value("args").toArray(), args);
    // Numbers stay numbers on the wire.
    QVERIFY(event->value("args").toArray().at(0).toObject().value("keyCode").isDouble());
}

void TestSocketIoPacket::eventData_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("valid");
    QTest::addRow("name and args") << "{\"name\":\"receive:message\",\"args\":[{\"userId\":1}]}" << true;
    QTest::addRow("no args") << "{\"name\":\"receive:message\"}" << true;
    // Only a text "name" is required; args of any kind pass.
    QTest::addRow("args not an array") << "{\"name\":\"receive:message\",\"args\":5}" << true;
    QTest::addRow("no name") << "{\"args\":[]}" << false;
    QTest::addRow("name not text") << "{\"name\":5}" << false;
    QTest::addRow("array") << "[1]" << false;
    QTest::addRow("not JSON") << "receive:message" << false;
    QTest::addRow("cut short") << "{\"name\":\"a\",\"args\":[" << false;
}

void TestSocketIoPacket::eventData()
{
    QFETCH(QString, data);
    QFETCH(bool, valid);
    QCOMPARE(decodeEventData(data).has_value(), valid);
}

void TestSocketIoPacket::ackData_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("argsJson");
    // With no '+' the args are an empty array.
    QTest::addRow("id only") << "1" << true << 1 << "[]";
    QTest::addRow("with data") << "12+[\"ok\"]" << true << 12 << "[\"ok\"]";
    QTest::addRow("object data") << "4+[{\"id\":3512}]" << true << 4 << "[{\"id\":3512}]";
    QTest::addRow("empty") << "" << false << 0 << "";
    QTest::addRow("letter id") << "x" << false << 0 << "";
    QTest::addRow("plus, no data") << "1+" << false << 0 << "";
    QTest::addRow("object, not array") << "1+{}" << false << 0 << "";
    QTest::addRow("broken JSON") << "1+[" << false << 0 << "";
    QTest::addRow("no id") << "+[]" << false << 0 << "";
    // 12345678901 is larger than an int can hold (2147483647).
    QTest::addRow("id too long") << "12345678901" << false << 0 << "";
}

void TestSocketIoPacket::ackData()
{
    QFETCH(QString, data);
    QFETCH(bool, valid);
    const std::optional<Ack> ack = decodeAckData(data);
    QCOMPARE(ack.has_value(), valid);
    if (!valid)
        return;
    QTEST(ack->id, "id");
    QFETCH(QString, argsJson);
    // The expected args are parsed from the row's JSON so that the arrays are compared as values.
    QCOMPARE(ack->args, QJsonDocument::fromJson(argsJson.toUtf8()).array());
}

void TestSocketIoPacket::handshake_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("sessionId");
    QTest::addColumn<int>("heartbeat");
    QTest::addColumn<int>("close");
    QTest::addColumn<QStringList>("transports");
    const QStringList all{"websocket", "htmlfile", "xhr-polling", "jsonp-polling"};
    // Fields are session id, heartbeat timeout, close timeout and a comma-separated list of
    // transports.
    QTest::addRow("usual") << "SZZSjgTP5HnX__Yg2s_B:60:60:websocket,htmlfile,xhr-polling,jsonp-polling" << true
                           << "SZZSjgTP5HnX__Yg2s_B" << 60 << 60 << all;
    // A trailing newline is dropped, and '-' and '_' are allowed in the id.
    QTest::addRow("dash in id, newline") << "a-b_c:25:10:websocket\n"
                                         << true << "a-b_c" << 25 << 10 << QStringList{"websocket"};
    // Empty timeouts read as 0.
    QTest::addRow("heartbeats off") << "sid:::xhr-polling" << true << "sid" << 0 << 0 << QStringList{"xhr-polling"};
    QTest::addRow("no transports") << "sid:60:60:" << true << "sid" << 60 << 60 << QStringList{};
    QTest::addRow("empty") << "" << false << "" << 0 << 0 << QStringList{};
    // Exactly four fields are required, neither three nor five.
    QTest::addRow("three fields") << "sid:60:60" << false << "" << 0 << 0 << QStringList{};
    QTest::addRow("five fields") << "sid:60:60:websocket:x" << false << "" << 0 << 0 << QStringList{};
    QTest::addRow("empty id") << ":60:60:websocket" << false << "" << 0 << 0 << QStringList{};
    QTest::addRow("letter timeout") << "sid:x:60:websocket" << false << "" << 0 << 0 << QStringList{};
    // A '/' is not allowed in the id.
    QTest::addRow("slash in id") << "s/id:60:60:websocket" << false << "" << 0 << 0 << QStringList{};
    QTest::addRow("HTML error page") << "<html>403</html>" << false << "" << 0 << 0 << QStringList{};
}

void TestSocketIoPacket::handshake()
{
    QFETCH(QString, body);
    QFETCH(bool, valid);
    const std::optional<Handshake> handshake = parseHandshake(body);
    QCOMPARE(handshake.has_value(), valid);
    if (!valid)
        return;
    QTEST(handshake->sessionId, "sessionId");
    QTEST(handshake->heartbeatTimeout, "heartbeat");
    QTEST(handshake->closeTimeout, "close");
    QTEST(handshake->transports, "transports");
}

void TestSocketIoPacket::payloadFraming_data()
{
    // The mark character that opens and closes each frame's length.
    const QString mark(QChar(0xfffd));
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("packets");
    QTest::addRow("unframed") << "1::" << true << QStringList{"1::"};
    // Each frame is mark, length, mark, packet: "3" frames "1::" and then "2::".
    QTest::addRow("two frames") << mark + "3" + mark + "1::" + mark + "3" + mark + "2::" << true
                                << QStringList{"1::", "2::"};
    // The length counts UTF-16 code units: the emoji is two.
    QTest::addRow("surrogate pair") << mark + "6" + mark + QStringLiteral("3:::\U0001F600") + mark + "3" + mark +
            "8::" << true << QStringList{QStringLiteral("3:::\U0001F600"), "8::"};
    // A length of 5 covers "3:::" and the mark after it, so that mark is data, not a new frame.
    QTest::addRow("frame holding the mark") << mark + "5" + mark + "3:::" + mark << true << QStringList{"3:::" + mark};
    // A length of 9 reaches past the three characters left.
    QTest::addRow("length past the end") << mark + "9" + mark + "1::" << false << QStringList{};
    QTest::addRow("letter length") << mark + "x" + mark + "1::" << false << QStringList{};
    // After a frame, only another mark may follow.
    QTest::addRow("junk after a frame") << mark + "3" + mark + "1::junk" << false << QStringList{};
    QTest::addRow("no closing mark") << mark + "3" << false << QStringList{};
}

void TestSocketIoPacket::payloadFraming()
{
    QFETCH(QString, body);
    QFETCH(bool, valid);
    const std::optional<QStringList> packets = decodePayload(body);
    QCOMPARE(packets.has_value(), valid);
    // Invalid rows leave packets empty; their column is unused.
    if (valid)
        QTEST(*packets, "packets");
}

void TestSocketIoPacket::payloadEncodingFramesOnlySeveralPackets()
{
    // A single packet is written unframed.
    QCOMPARE(encodePayload({"2::"}), QStringLiteral("2::"));
    const QStringList packets{"2::", QStringLiteral("3:::\U0001F600"), "5:1+::{\"name\":\"a\",\"args\":[]}"};
    const QString body = encodePayload(packets);
    QVERIFY(body.startsWith(QChar(0xfffd)));
    // Several packets are framed, and decoding gives back the same list in order.
    QCOMPARE(decodePayload(body), std::optional<QStringList>(packets));
}

QUORVIA_TEST_GUILESS_MAIN(TestSocketIoPacket)
#include "tst_socketiopacket.moc"
