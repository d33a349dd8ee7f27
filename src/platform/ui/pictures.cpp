#include "platform/ui/pictures.h"

#include "platform/folderbudget.h"
#include "platform/paths.h"
#include "platform/sessionbounds.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QSaveFile>
#include <QThreadPool>

#include <algorithm>
#include <memory>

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

// Rendered artwork is kept on disk across launches, so a launch draws its first screen without
// parsing vector artwork or loading the image plugins that do. One file per picture, size and
// ratio, so there are only as many as the client draws; each holds the digest of the artwork and
// the Qt that drew it, and pixels drawn from other artwork, or a file cut short or unreadable, are
// drawn again and the file replaced.
namespace Kept {

constexpr char Magic[] = "quorvia-artwork-1";

bool keepable(QImage::Format format)
{
    return format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_ARGB32 ||
        format == QImage::Format_RGB32;
}

QString fileFor(const QString &path, const QSize &points, qreal ratio)
{
    const QString size = points.isValid() && !points.isEmpty()
        ? QString::number(points.width()) + QLatin1Char('x') + QString::number(points.height())
        : QStringLiteral("natural");
    return AppPaths::cacheDir() + QStringLiteral("/artwork/") + QFileInfo(path).fileName() + QLatin1Char('-') + size +
        QLatin1Char('@') + QString::number(qRound(ratio * 100)) + QStringLiteral(".px");
}

QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(qVersion()));
    hash.addData(file.readAll());
    return hash.result();
}

QImage read(const QString &kept, const QByteArray &digest)
{
    QFile file(kept);
    if (digest.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    QByteArray magic;
    QByteArray drawnFrom;
    qint32 width = 0;
    qint32 height = 0;
    qint32 format = 0;
    double ratio = 0;
    in >> magic >> drawnFrom >> width >> height >> format >> ratio;
    if (in.status() != QDataStream::Ok || magic != Magic || drawnFrom != digest || width <= 0 || height <= 0 ||
        width > 8192 || height > 8192 || !keepable(QImage::Format(format)) || !(ratio > 0))
        return {};
    QImage image(width, height, QImage::Format(format));
    if (image.isNull() || file.size() - file.pos() != image.sizeInBytes())
        return {};
    if (in.readRawData(reinterpret_cast<char *>(image.bits()), int(image.sizeInBytes())) != image.sizeInBytes())
        return {};
    image.setDevicePixelRatio(ratio);
    return image;
}

// The budget of the artwork folder at `folder`, one per folder the process writes to.
FolderBudget &budgetOf(const QString &folder)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<FolderBudget>> budgets;
    const QMutexLocker lock(&mutex);
    std::shared_ptr<FolderBudget> &budget = budgets[folder];
    if (!budget) {
        constexpr SessionBounds::Bound bound = SessionBounds::of(SessionBounds::Held::ArtworkDisk);
        budget = std::make_shared<FolderBudget>(folder, bound.count, bound.bytes);
    }
    return *budget;
}

// On a worker: the window does not wait for the disk. The folder makes room first, so it stays
// within its row of the table of bounds however many sizes are drawn.
void keep(const QString &kept, const QByteArray &digest, const QImage &image)
{
    if (digest.isEmpty() || image.isNull() || !keepable(image.format()))
        return;
    QThreadPool::globalInstance()->start([kept, digest, image] {
        const QString folder = QFileInfo(kept).absolutePath();
        QDir().mkpath(folder);
        FolderBudget &budget = budgetOf(folder);
        // The header is a few dozen bytes beside the pixels.
        budget.makeRoom(kept, image.sizeInBytes() + 128);
        QSaveFile file(kept);
        if (!file.open(QIODevice::WriteOnly)) {
            budget.forget(kept);
            return;
        }
        QDataStream out(&file);
        out.setVersion(QDataStream::Qt_6_0);
        out << QByteArray(Magic) << digest << qint32(image.width()) << qint32(image.height()) << qint32(image.format())
            << double(image.devicePixelRatio());
        out.writeRawData(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
        if (out.status() != QDataStream::Ok || !file.commit())
            budget.forget(kept);
    });
}

}

QImage draw(const QString &path, const QSize &points, qreal ratio);

// At `ratio` pixels per point: an SVG is drawn at those pixels, not drawn larger and shrunk.
QImage render(const QString &path, const QSize &points, qreal ratio = Scale)
{
    const QString kept = Kept::fileFor(path, points, ratio);
    const QByteArray digest = Kept::digestOf(path);
    if (QImage image = Kept::read(kept, digest); !image.isNull())
        return image;
    QImage image = draw(path, points, ratio);
    Kept::keep(kept, digest, image);
    return image;
}

QImage draw(const QString &path, const QSize &points, qreal ratio)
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
