#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The text packets of socket.io protocol revision 1: "type:id:endpoint:data", where the id may
// carry a trailing "+" (the sender wants the acknowledgement to carry data). Pure functions, so
// the wire format is tested on its own.
namespace socketio {

enum class PacketType {
    Disconnect = 0,
    Connect = 1,
    Heartbeat = 2,
    Message = 3,
    Json = 4,
    Event = 5,
    Ack = 6,
    Error = 7,
    Noop = 8,
};

struct Packet
{
    PacketType type = PacketType::Noop;
    QString id; // decimal digits, or empty
    bool ackWithData = false; // the "+" after the id
    QString endpoint;
    QString data;
    bool hasData = false; // "3:::" (empty data) differs from "3::" (none)

    bool operator==(const Packet &other) const = default;
};

// nullopt for anything that is not a packet: unknown type, non-digit id, missing separators.
std::optional<Packet> decodePacket(QStringView text);
QString encodePacket(const Packet &packet);

// An event's data: {"name": ..., "args": [...]}. Events are built by hand so that "name" comes
// first on the wire, as peers of this protocol write it.
QString encodeEventData(const QString &name, const QJsonArray &args);
// The event object, or nullopt when the data is not a JSON object with a text "name". "args" is
// left as sent (it may be missing or of the wrong kind; callers decide).
std::optional<QJsonObject> decodeEventData(QStringView data);

// An event packet asking for an acknowledgement with data: "5:<id>+::{...}".
QString encodeEvent(int ackId, const QString &name, const QJsonArray &args);

// The acknowledgement data "<id>" or "<id>+<json array>".
struct Ack
{
    int id = 0;
    QJsonArray args;
};
std::optional<Ack> decodeAckData(QStringView data);

// The handshake answer "<sid>:<heartbeat timeout>:<close timeout>:<transports>"; the timeouts are
// seconds and may be empty (0: none).
struct Handshake
{
    QString sessionId;
    int heartbeatTimeout = 0;
    int closeTimeout = 0;
    QStringList transports;
};
std::optional<Handshake> parseHandshake(QStringView body);

// Polling bodies: several packets framed as "\ufffd<length>\ufffd<packet>", lengths counted in
// UTF-16 code units; a body without framing is one packet. nullopt for a broken frame.
std::optional<QStringList> decodePayload(QStringView body);
QString encodePayload(const QStringList &packets);

}
