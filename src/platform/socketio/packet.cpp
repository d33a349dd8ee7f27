/*
 * Encodes and decodes the text forms of socket.io revision 1: single packets, event and
 * acknowledgement data, the handshake answer and framed polling bodies. Every decoder checks the
 * whole shape and returns nullopt instead of a partial result, while the encoders build their
 * strings by concatenation. encodeEvent composes encodeEventData and encodePacket into one event
 * packet. decodePayload and encodePayload wrap the same packet strings in length-prefixed frames
 * for polling bodies.
 */
#include "platform/socketio/packet.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace socketio {

namespace {

// The mark placed before and after each length in a framed polling body; a body that does not
// start with it is taken as one packet.
constexpr QChar frameMark(0xfffd);

// True only for a non-empty run of ASCII digits. decodePacket checks for an empty id before
// calling this, so an empty id passes there, while decodeAckData and the length reader refuse it.
bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

}

std::optional<Packet> decodePacket(QStringView text)
{
    // type ':' [id ['+']] ':' [endpoint] [':' data]
    const qsizetype firstColon = text.indexOf(QLatin1Char(':'));
    // The type is a single character, so the first colon must sit at index 1. Text such as "12::"
    // fails here, and so does text with no colon at all (-1), which keeps text.at(0) below in
    // range.
    if (firstColon != 1)
        return std::nullopt;
    const QChar typeChar = text.at(0);
    // Only '0' to '8' are types; "9::" gives nullopt.
    if (typeChar < QLatin1Char('0') || typeChar > QLatin1Char('8'))
        return std::nullopt;

    const qsizetype secondColon = text.indexOf(QLatin1Char(':'), firstColon + 1);
    if (secondColon < 0)
        return std::nullopt;

    Packet packet;
    // Subtracting '0' maps '5' to PacketType::Event, which is 5.
    packet.type = static_cast<PacketType>(typeChar.unicode() - '0');

    QStringView id = text.mid(firstColon + 1, secondColon - firstColon - 1);
    // "5:3+::x" yields id "3+", so ackWithData is set and the id becomes "3"; an id that is only
    // "+" is refused.
    if (id.endsWith(QLatin1Char('+'))) {
        packet.ackWithData = true;
        id.chop(1);
        if (id.isEmpty())
            return std::nullopt;
    }
    // An empty id means no acknowledgement is wanted; any other id must be digits.
    if (!id.isEmpty() && !allDigits(id))
        return std::nullopt;
    packet.id = id.toString();

    const QStringView rest = text.mid(secondColon + 1);
    const qsizetype thirdColon = rest.indexOf(QLatin1Char(':'));
    // Without a third colon there is no data: "0::/chat" gives endpoint "/chat" with hasData
    // false, while "3:::" gives an empty endpoint, empty data and hasData true. Only the first
    // colon after the endpoint splits, so the data may hold colons.
    if (thirdColon < 0) {
        packet.endpoint = rest.toString();
    } else {
        packet.endpoint = rest.first(thirdColon).toString();
        packet.data = rest.mid(thirdColon + 1).toString();
        packet.hasData = true;
    }
    return packet;
}

QString encodePacket(const Packet &packet)
{
    QString text = QString::number(static_cast<int>(packet.type)) + QLatin1Char(':') + packet.id;
    // The "+" is written only after a non-empty id, so an ackWithData packet with no id encodes as
    // "5::".
    if (packet.ackWithData && !packet.id.isEmpty())
        text += QLatin1Char('+');
    text += QLatin1Char(':') + packet.endpoint;
    // Data goes out when hasData is set or it is non-empty, so "3:::" survives a round trip.
    if (packet.hasData || !packet.data.isEmpty())
        text += QLatin1Char(':') + packet.data;
    return text;
}

QString encodeEventData(const QString &name, const QJsonArray &args)
{
    // A one-element array serialises the name as a JSON string with the right escaping.
    const QByteArray quotedName = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    // For the name "say" and the args [1] this gives {"name":"say","args":[1]}.
    return QStringLiteral("{\"name\":") + QString::fromUtf8(quotedName) + QStringLiteral(",\"args\":") +
        QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)) + QLatin1Char('}');
}

std::optional<QJsonObject> decodeEventData(QStringView data)
{
    QJsonParseError error;
    // Any parse error, or a document that is not an object, is refused.
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Only the type of "name" is checked; "args" is not inspected.
    if (!object.value(QLatin1String("name")).isString())
        return std::nullopt;
    return object;
}

QString encodeEvent(int ackId, const QString &name, const QJsonArray &args)
{
    Packet packet;
    packet.type = PacketType::Event;
    // encodeEvent(3, "say", {}) gives "5:3+::{\"name\":\"say\",\"args\":[]}", with an empty
    // endpoint.
    packet.id = QString::number(ackId);
    packet.ackWithData = true;
    packet.data = encodeEventData(name, args);
    packet.hasData = true;
    return encodePacket(packet);
}

std::optional<Ack> decodeAckData(QStringView data)
{
    const qsizetype plus = data.indexOf(QLatin1Char('+'));
    const QStringView id = plus < 0 ? data : data.first(plus);
    // The nine-digit cap keeps toInt within int (999999999 is below 2^31). "12+[1]" gives id 12
    // with args [1], "12" gives id 12 with empty args, and "+[]" is refused for its empty id.
    if (!allDigits(id) || id.size() > 9)
        return std::nullopt;
    Ack ack;
    ack.id = id.toInt();
    if (plus >= 0) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(data.mid(plus + 1).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isArray())
            return std::nullopt;
        ack.args = document.array();
    }
    return ack;
}

std::optional<Handshake> parseHandshake(QStringView body)
{
    // trimmed() drops surrounding whitespace such as a trailing newline. Exactly four fields are
    // needed, as in "abc:60:60:websocket,xhr-polling", so an extra colon anywhere fails.
    const QList<QStringView> fields = body.trimmed().split(QLatin1Char(':'));
    if (fields.size() != 4 || fields.at(0).isEmpty())
        return std::nullopt;
    const auto seconds = [](QStringView field) -> std::optional<int> {
        if (field.isEmpty())
            return 0;
        // An empty field counts as 0. Six digits at most, so no more than 999999 seconds, which
        // int holds.
        if (!allDigits(field) || field.size() > 6)
            return std::nullopt;
        return field.toInt();
    };
    const std::optional<int> heartbeat = seconds(fields.at(1));
    const std::optional<int> close = seconds(fields.at(2));
    if (!heartbeat || !close)
        return std::nullopt;
    // Session ids are what the server made them; refuse only what could break a URL path.
    for (QChar c : fields.at(0)) {
        // Only ASCII letters and digits, '-' and '_' may appear in the session id.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return std::nullopt;
    }
    Handshake handshake;
    handshake.sessionId = fields.at(0).toString();
    handshake.heartbeatTimeout = *heartbeat;
    handshake.closeTimeout = *close;
    // Empty entries, as between ",,", are skipped, and each name is trimmed.
    for (QStringView transport : fields.at(3).split(QLatin1Char(','), Qt::SkipEmptyParts))
        handshake.transports.append(transport.trimmed().toString());
    return handshake;
}

std::optional<QStringList> decodePayload(QStringView body)
{
    // An unframed body is returned whole as one packet, even when it is empty.
    if (!body.startsWith(frameMark))
        return QStringList{body.toString()};
    QStringList packets;
    qsizetype position = 0;
    while (position < body.size()) {
        if (body.at(position) != frameMark)
            return std::nullopt;
        const qsizetype lengthEnd = body.indexOf(frameMark, position + 1);
        if (lengthEnd < 0)
            return std::nullopt;
        const QStringView lengthText = body.mid(position + 1, lengthEnd - position - 1);
        // The length must be digits, at most nine of them, so the sum below cannot overflow
        // qsizetype.
        if (!allDigits(lengthText) || lengthText.size() > 9)
            return std::nullopt;
        const qsizetype length = lengthText.toLongLong();
        // A frame that claims more than the body holds fails the whole body. Mark, "3", mark,
        // "2::" reads exactly to the end and yields one packet, "2::".
        if (lengthEnd + 1 + length > body.size())
            return std::nullopt;
        packets.append(body.mid(lengthEnd + 1, length).toString());
        // The loop must land exactly on a mark or on the end; any stray character fails at the
        // mark check.
        position = lengthEnd + 1 + length;
    }
    return packets;
}

QString encodePayload(const QStringList &packets)
{
    // One packet is sent unframed, as decodePayload expects, and an empty list gives an empty
    // body. Lengths are QString::size, in UTF-16 code units.
    if (packets.size() == 1)
        return packets.first();
    QString body;
    for (const QString &packet : packets)
        body += frameMark + QString::number(packet.size()) + frameMark + packet;
    return body;
}

}
