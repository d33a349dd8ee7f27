/*
 * Builds GET addresses for the site. QMap iterates in key order, so parameters always appear
 * sorted by key.
 */
#include "core/apihandler.h"

#include "core/config.h"

#include <QUrl>

QString ApiHandler::percentEncode(const QString &text)
{
    // With no exceptions Qt leaves exactly the unreserved set (letters, digits, "-", ".", "_", "~").
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString ApiHandler::urlWithParams(const ApiParams &params)
{
    QString address = Config::siteUrl() + QStringLiteral("api.php?");
    // Adds "&" before every pair except the first, so the address never ends with a separator; no
    // parameters leave it ending in "?".
    bool first = true;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        if (!first)
            address += QLatin1Char('&');
        first = false;
        address += percentEncode(it.key()) + QLatin1Char('=') + percentEncode(it.value());
    }
    return address;
}
