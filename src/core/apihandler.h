#pragma once

#include <QMap>
#include <QString>

// Parameters of a site request: text keys to text values.
using ApiParams = QMap<QString, QString>;

namespace ApiHandler {
// The site URL, "api.php?", then every key "=" value, each percent-encoded, joined by "&".
QString urlWithParams(const ApiParams &params);
// RFC 3986 query component encoding: everything but A-Z a-z 0-9 - . _ ~ becomes %XX (UTF-8).
QString percentEncode(const QString &text);
}
