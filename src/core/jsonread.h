#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Reading site answers by the house rules: an absent key reads as absent; JSON null reads as the
// default the caller's null table gives (absent when it gives none); a value of the wrong kind
// reads as absent. Numbers are accepted as JSON numbers or as numeric text.
namespace JsonRead {
// A text, or a number as its decimal text (sites send ids either way).
std::optional<QString> text(const QJsonObject &object, const QString &key,
                            std::optional<QString> nullValue = std::nullopt);
std::optional<qint32> integer(const QJsonObject &object, const QString &key,
                              std::optional<qint32> nullValue = std::nullopt);
// The one truth reader of the client. Yes: true, a non-zero number, a text whose first character
// after blanks, a sign and leading zeros is "Y", "y", "T", "t" or a digit 1-9 ("1", "true",
// "Yes", " +01"). No: false, 0 and every other text ("0", "false", "no", ""). Absent: null and
// values that are neither (objects, arrays).
std::optional<bool> toFlag(const QJsonValue &value);
std::optional<bool> flag(const QJsonObject &object, const QString &key, std::optional<bool> nullValue = std::nullopt);
// A flag that is no when absent, null or unreadable.
bool truth(const QJsonValue &value);
bool truth(const QJsonObject &object, const QString &key);
// The same with Latin-1 keys ("feed_id"_L1), which parsers of long lists use: finding a Latin-1
// key compares bytes with the answer's keys instead of converting each one.
std::optional<QString> text(const QJsonObject &object, QLatin1StringView key,
                            const std::optional<QString> &nullValue = std::nullopt);
std::optional<qint32> integer(const QJsonObject &object, QLatin1StringView key,
                              std::optional<qint32> nullValue = std::nullopt);
std::optional<bool> flag(const QJsonObject &object, QLatin1StringView key,
                         std::optional<bool> nullValue = std::nullopt);
// The JSON value as an integer: number or numeric text; nothing otherwise.
std::optional<qint32> toInteger(const QJsonValue &value);
std::optional<QString> toText(const QJsonValue &value);
// The objects of an array, skipping elements that are not objects.
QList<QJsonObject> objects(const QJsonValue &value);
}
