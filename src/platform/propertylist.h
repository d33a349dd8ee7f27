#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// XML property lists: dict -> QVariantMap, array -> QVariantList, string -> QString,
// integer -> qint64, real -> double, true/false -> bool, date -> QDateTime, data -> QByteArray.
namespace PropertyList {
std::optional<QVariant> parse(const QByteArray &xml);
QByteArray serialize(const QVariant &value);
// Nothing when the file is missing or is not a property list.
std::optional<QVariant> readFile(const QString &path);
// Written atomically: the old file is replaced only once the new one is complete.
bool writeFile(const QString &path, const QVariant &value);
}
