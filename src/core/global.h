#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

class EntityStore;

// Process-wide utilities: colours, cropping, tag removal, the report address, the shared store.
class Global
{
public:
    static Global &defaultGlobal();

    EntityStore &globalManagedObjectContext();

    QColor getUIColorObjectFromHexString(const QString &hex, qreal alpha) const;
    quint32 intFromHexString(const QString &hex) const;
    // Site URL + "mobile/accountapi/report/type_<type>/item_<id>&loginToken=<token>", the type and
    // token percent-encoded; without a stored token the address ends at the item.
    QString reportUrlForFeedWithFeedId(qint32 feedId, const QString &type) const;
    // Scales the image to fill `size` and keeps the top-left part. `devicePixelRatio` is the
    // screen's scale (1 or 2). A null image in gives a null image out ("could not scale image").
    QImage imageAfterCrop(const QImage &image, const QSizeF &size, qreal devicePixelRatio = 1.0) const;
    // Removes every "<...>" run and trims the ends.
    QString flattenHTML(const QString &html) const;

    // The login token appended as "&loginToken=<token>" only when `link` is on the configured site
    // (same scheme, host and port); any other link comes back unchanged.
    QString withLoginToken(const QString &link, const QString &format = QStringLiteral("%1&loginToken=%2")) const;
    // `link` without its login token, in either form withLoginToken() writes ("&loginToken=<token>"
    // after the path or a "loginToken" query item), for an address that leaves the application.
    QString withoutLoginToken(const QString &link) const;
    // Whether `link` points at the configured site (scheme, host and port).
    bool isSiteLink(const QString &link) const;

private:
    Global() = default;
};
