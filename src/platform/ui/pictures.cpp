#include "platform/ui/pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <algorithm>

// Outside any namespace, as Q_INIT_RESOURCE requires; the resource lives in a static library and
// must be registered explicitly.
static void initPictureResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    Q_UNUSED(done);
}

namespace Pictures {
namespace {

constexpr qreal Scale = 2.0;

QString baseName(QString name)
{
    for (const char *suffix : {".png", ".jpg", ".jpeg", ".svg"}) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) {
            name.chop(int(qstrlen(suffix)));
            break;
        }
    }
    if (name.endsWith(QLatin1String("@2x")))
        name.chop(3);
    return name;
}

QString pathFor(const QString &name)
{
    initPictureResources();
    const QString base = baseName(name);
    if (base.isEmpty() || base.contains(QLatin1Char('/')))
        return {};
    for (const char *ext : {".svg", ".png"}) {
        const QString path = QStringLiteral(":/pictures/") + base + QLatin1String(ext);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

// At `ratio` pixels per point: an SVG is drawn at those pixels, not drawn larger and shrunk.
QImage render(const QString &path, const QSize &points, qreal ratio = Scale)
{
    QImageReader reader(path);
    QSize natural = reader.size();
    // An SVG's size is its size in points; a bitmap is drawn at twice its point size.
    if (!path.endsWith(QLatin1String(".svg")))
        natural = natural / Scale;
    const QSize target = points.isValid() && !points.isEmpty() ? points : natural;
    reader.setScaledSize((QSizeF(target) * ratio).toSize());
    QImage img = reader.read();
    if (img.isNull())
        return img;
    img.setDevicePixelRatio(ratio);
    return img;
}

}

QImage image(const QString &name)
{
    static QHash<QString, QImage> cache;
    const QString key = baseName(name);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const QString path = pathFor(name);
    QImage img = path.isEmpty() ? QImage() : render(path, {});
    cache.insert(key, img);
    return img;
}

QImage image(const QString &name, const QSize &size)
{
    const QString path = pathFor(name);
    return path.isEmpty() ? QImage() : render(path, size);
}

QPixmap pixmap(const QString &name, const QSize &size)
{
    return QPixmap::fromImage(size.isValid() ? image(name, size) : image(name));
}

bool exists(const QString &name)
{
    return !pathFor(name).isEmpty();
}

QImage opaqueWhereItCan(const QImage &image)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return image;
    const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = argb.width();
    const int height = argb.height();
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        if (!std::all_of(line, line + width, [](QRgb pixel) { return qAlpha(pixel) == 255; }))
            return image;
    }
    // Every pixel is opaque, so premultiplied or not the colours read the same.
    return argb.convertToFormat(QImage::Format_RGB32);
}

QImage imageAtRatio(const QString &name, const QSize &size, qreal ratio)
{
    const QString path = pathFor(name);
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    if (path.isEmpty())
        return {};
    if (pixels.isEmpty())
        return image(name, size);
    QImage picture = render(path, size, ratio);
    if (picture.isNull())
        return picture;
    if (picture.size() != pixels)
        picture = picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    return opaqueWhereItCan(picture);
}

QStringList names()
{
    initPictureResources();
    QStringList result;
    for (const QFileInfo &info : QDir(QStringLiteral(":/pictures")).entryInfoList(QDir::Files))
        result.append(info.completeBaseName());
    return result;
}

}
