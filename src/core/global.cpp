/*
 * Collects helpers the screens share: the entity store, colours read from hex texts, site links
 * with or without the stored login token, images scaled to fill a size and cropped, and HTML
 * flattened to text. withLoginToken appends the token only to links that isSiteLink matches
 * against the configured site URL by scheme, host and port, and only when the secret store holds a
 * non-empty token. intFromHexString supplies the numbers that getUIColorObjectFromHexString splits
 * into channels.
 */
#include "core/global.h"

#include "platform/html.h"

#include "core/apihandler.h"
#include "core/config.h"
#include "core/entitystore.h"
#include "core/logging.h"
#include "platform/secretstore.h"

#include <QPainter>
#include <QRegularExpression>
#include <QUrl>
#include <QtMath>

#include <limits>

namespace {

std::optional<QString> storedToken()
{
    std::optional<QString> token = SecretStore::shared().value(SecretStore::Token);
    // An empty stored token counts as none, so links are then returned unchanged.
    if (token && token->isEmpty())
        return std::nullopt;
    return token;
}

// Digits in either case are accepted; -1 for any other character, which ends the scan in
// intFromHexString.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

}

Global &Global::defaultGlobal()
{
    static Global instance;
    return instance;
}

EntityStore &Global::globalManagedObjectContext()
{
    return EntityStore::shared();
}

QColor Global::getUIColorObjectFromHexString(const QString &hex, qreal alpha) const
{
    // Only the low 24 bits are used. For example, "#FF8000" gives 0xFF8000: red 255/255 = 1.0,
    // green 128/255 ≈ 0.502, blue 0. The alpha is passed through as given.
    const quint32 value = intFromHexString(hex);
    return QColor::fromRgbF(float(((value >> 16) & 0xFF) / 255.0), float(((value >> 8) & 0xFF) / 255.0),
                            float((value & 0xFF) / 255.0), float(alpha));
}

// Reads like a text scanner set to skip "#": leading "#" are passed over, an optional "0x" prefix
// is accepted, hexadecimal digits are read up to the first other character, and a value too large
// for 32 bits saturates.
quint32 Global::intFromHexString(const QString &hex) const
{
    qsizetype i = 0;
    while (i < hex.size() && hex.at(i) == u'#')
        ++i;
    // "0x" is skipped only when a digit follows it, so "0x" alone reads as the digit 0 and stops
    // at the "x".
    if (i + 2 < hex.size() && hex.at(i) == u'0' && (hex.at(i + 1) == u'x' || hex.at(i + 1) == u'X') &&
        hexDigit(hex.at(i + 2)) >= 0)
        i += 2;
    quint64 value = 0;
    for (; i < hex.size(); ++i) {
        const int digit = hexDigit(hex.at(i));
        if (digit < 0)
            break;
        value = value * 16 + quint64(digit);
        // Pinning at 2^32 keeps the next "* 16 + digit" well inside 64 bits, however many digits
        // follow.
        if (value > std::numeric_limits<quint32>::max())
            value = quint64(std::numeric_limits<quint32>::max()) + 1; // stays saturated
    }
    // For example, "1FFFFFFFF" passes 32 bits on its last digit and comes back as 0xFFFFFFFF.
    return value > std::numeric_limits<quint32>::max() ? std::numeric_limits<quint32>::max() : quint32(value);
}

QString Global::reportUrlForFeedWithFeedId(qint32 feedId, const QString &type) const
{
    // The site routes on the literal "&loginToken=" after the path; the type is site data and must
    // stay one path segment.
    return withLoginToken(Config::siteUrl() + QStringLiteral("mobile/accountapi/report/type_") +
                          ApiHandler::percentEncode(type) + QStringLiteral("/item_") + QString::number(feedId));
}

QImage Global::imageAfterCrop(const QImage &image, const QSizeF &size, qreal devicePixelRatio) const
{
    if (image.isNull() || size.width() <= 0 || size.height() <= 0) {
        qCWarning(lcCore) << "could not scale image";
        return {};
    }
    // Only a ratio of exactly 2.0 doubles the pixels; any other ratio, such as 1.5 or 3.0, is
    // drawn at scale 1.
    const bool retina = devicePixelRatio == 2.0;
    const qreal scale = retina ? 2.0 : 1.0;
    // The source in points: on a scale-2 screen its pixels count half.
    const QSizeF source(image.width() / scale, image.height() / scale);
    QRectF drawing(QPointF(0, 0), size);
    if (source != size) {
        // The larger of the two ratios makes the source cover the whole target. The drawing starts
        // at the origin, so the overflow is cut from the right and bottom. For example, a 200×100
        // source into 100×100 gives factors 0.5 and 1.0; with 1.0 it is drawn 200×100 and the
        // right half falls outside.
        const qreal factor = std::max(size.width() / source.width(), size.height() / source.height());
        drawing.setSize(source * factor);
    }

    QImage result(qCeil(size.width() * scale), qCeil(size.height() * scale),
                  retina ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (result.isNull()) {
        qCWarning(lcCore) << "could not scale image";
        return {};
    }
    result.fill(retina ? Qt::black : Qt::transparent);
    // With the ratio set, the painter works in points, so the drawing rectangle in points covers
    // the doubled pixels.
    result.setDevicePixelRatio(scale);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(drawing, image);
    painter.end();
    return result;
}

QString Global::flattenHTML(const QString &html) const
{
    return Html::flattenTags(html);
}

bool Global::isSiteLink(const QString &link) const
{
    const QUrl site(Config::siteUrl(), QUrl::StrictMode);
    const QUrl url(link, QUrl::TolerantMode);
    // A relative link has no host, so it is never a site link.
    if (!site.isValid() || site.host().isEmpty() || !url.isValid() || url.host().isEmpty())
        return false;
    const auto defaultPort = [](const QUrl &u) {
        if (u.scheme() == u"https")
            return 443;
        if (u.scheme() == u"http")
            return 80;
        return -1;
    };
    return url.scheme() == site.scheme() && url.host() == site.host() &&
        url.port(defaultPort(url)) == site.port(defaultPort(site));
}

QString Global::withoutLoginToken(const QString &link) const
{
    // Each "&loginToken=<value>" goes with its "&"; a first query item gives its "?" to what follows.
    static const QRegularExpression afterPath(QStringLiteral("&loginToken=[^&#]*"));
    static const QRegularExpression firstItemOfMore(QStringLiteral("\\?loginToken=[^&#]*&"));
    static const QRegularExpression onlyItem(QStringLiteral("\\?loginToken=[^&#]*"));
    QString result = link;
    // The order matters. For "a?loginToken=x&b=1&loginToken=y", the first step leaves
    // "a?loginToken=x&b=1" and the second leaves "a?b=1". The third step handles a token that is
    // the only item. Values stop at "&" or "#", so a fragment is kept.
    result.remove(afterPath);
    result.replace(firstItemOfMore, QStringLiteral("?"));
    result.remove(onlyItem);
    return result;
}

QString Global::withLoginToken(const QString &link, const QString &format) const
{
    if (!isSiteLink(link))
        return link;
    const std::optional<QString> token = storedToken();
    if (!token)
        return link;
    // The link fills %1 of the format and the percent-encoded token fills %2.
    return format.arg(link, ApiHandler::percentEncode(*token));
}
