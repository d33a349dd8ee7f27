/*
 * Lets the app ask for pictures from the photo library or the camera through a backend that can be
 * swapped with setBackend, otherwise the system one built on QFileDialog and MediaLibrary. present
 * checks that the source is available and wraps the caller's completion: it is skipped once a
 * given parent is gone, it trims the pictures to the limit, and it warns when more were chosen.
 * loadAside reads files off the main thread and tags each picture with its path for fileOf.
 * thumbnailsAside crops pictures on workers. Both drop their results when the member's session has
 * ended since the call.
 */
#include "platform/ui/imagepicker.h"

#include "platform/membersession.h"
#include "platform/ui/alert.h"
#include "platform/ui/medialibrary.h"
#include "platform/ui/uilogging.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent>

namespace ImagePicker {
namespace {

class SystemBackend : public Backend
{
public:
    // The photo library always counts as available; the camera counts only when a MediaLibrary
    // instance exists and reports one.
    bool isSourceAvailable(Source source) override
    {
        if (source == Source::PhotoLibrary)
            return true;
        MediaLibrary *media = MediaLibrary::instance();
        return media && media->hasCamera();
    }

    void pick(Source source, int maxCount, QWidget *parent, Picked picked) override
    {
        // For the camera, `chosen` is the number of pictures it returned, so present warns only if
        // that exceeds the limit.
        if (source == Source::Camera) {
            MediaLibrary *media = MediaLibrary::instance();
            if (!media)
                return picked({}, 0);
            media
                ->createCameraDialog(parent,
                                     [picked](const QList<QImage> &images) { picked(images, int(images.size())); })
                ->open();
            return;
        }
        // A pictures folder that is not there would be taken for a file name: the home folder
        // stands in for it.
        QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!QFileInfo(folder).isDir())
            folder = QDir::homePath();
        auto *dialog = new QFileDialog(
            parent, maxCount == 1 ? QObject::tr("Choose a photo") : QObject::tr("Choose photos"), folder);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(maxCount == 1 ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
        dialog->setNameFilter(QObject::tr("Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
        // The dialog closes (and goes) as the files are read: the answer comes back to the app.
        QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [picked, maxCount](const QStringList &files) {
            const int chosen = int(files.size());
            loadAside(files, maxCount, qApp, [picked, chosen](const QList<QImage> &images) { picked(images, chosen); });
        });
        QObject::connect(dialog, &QFileDialog::rejected, dialog, [picked] { picked({}, 0); });
        dialog->open();
    }
};

// Returns a reference to the static pointer so setBackend can write it; null means the system
// backend is used.
Backend *&installed()
{
    static Backend *backend = nullptr;
    return backend;
}

Backend &backend()
{
    static SystemBackend system;
    return installed() ? *installed() : system;
}

}

bool isSourceAvailable(Source source)
{
    return backend().isSourceAvailable(source);
}

void present(Source source, int maxCount, QWidget *parent, Completion completion)
{
    if (!backend().isSourceAvailable(source)) {
        Alert::show(QString(), UnsupportedSourceMessage, parent);
        return;
    }
    QPointer<QWidget> guard(parent);
    // A limit of zero or below becomes 1, which gives a single-file dialog and keeps one picture.
    const int holds = qMax(1, maxCount);
    backend().pick(source, holds, parent,
                   [guard, hadParent = parent != nullptr, holds,
                    completion = std::move(completion)](const QList<QImage> &images, int chosen) {
                       // Runs when no parent was given; skips everything when a parent was given
                       // and has since been destroyed.
                       if (hadParent && !guard)
                           return;
                       if (completion)
                           completion(images.mid(0, holds));
                       // With 7 files picked and a limit of 4, the completion gets the first 4 and
                       // this alert names 4; guard may be null here.
                       if (chosen > holds) {
                           qCInfo(lcUi) << "picker: kept the first" << holds << "of" << chosen << "pictures";
                           Alert::show(QString(), keptFirstText(holds), guard);
                       }
                   });
}

QString keptFirstText(int maxCount)
{
    return maxCount == 1 ? QStringLiteral("Only one photo can be added: the first one chosen was kept.")
                         : QStringLiteral("You can add up to %1 photos: the first %1 chosen were kept.").arg(maxCount);
}

void setBackend(Backend *b)
{
    installed() = b;
}

namespace {
// The image text key under which loadInOrder stores each picture's source path.
const QString FileKey = QStringLiteral("quorviaFile");
}

QString fileOf(const QImage &image)
{
    return image.text(FileKey);
}

QList<QImage> loadInOrder(const QStringList &paths, int maxCount)
{
    QList<QImage> images;
    for (const QString &path : paths) {
        // Only readable pictures count toward the limit: with a limit of 2 and paths bad, b, c, d
        // the result is b and c.
        if (images.size() >= maxCount)
            break;
        QImageReader reader(path);
        // Applies the file's orientation metadata, so rotated photos come out upright.
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (image.isNull())
            continue;
        image.setText(FileKey, path);
        images.append(image);
    }
    return images;
}

void loadAside(const QStringList &paths, int maxCount, QObject *context, Completion completion)
{
    auto *watcher = new QFutureWatcher<QList<QImage>>(context);
    // The session is taken at the call; if it no longer lands when reading ends, the completion
    // does not run, but the watcher is still deleted.
    const MemberSession::Id session = MemberSession::current();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, completion, session] {
        const QList<QImage> images = watcher->result();
        watcher->deleteLater();
        if (completion && MemberSession::lands(MemberSession::Work::LoadedPicture, session))
            completion(images);
    });
    watcher->setFuture(QtConcurrent::run([paths, maxCount] { return loadInOrder(paths, maxCount); }));
}

namespace {

// One picture cropped to fill `size` points at `ratio` pixels per point (what the workers do).
QImage thumbnail(const QImage &image, const QSize &size, qreal ratio)
{
    // A size of 40×30 points at ratio 2 gives 80×60 pixels.
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    if (image.isNull() || pixels.isEmpty())
        return {};
    // Smoothed in 32 bits whatever the file held: a 1-bit or palette picture scaled in its own
    // format comes out as a grey dither.
    const QImage source = image.depth() == 32
        ? image
        : image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const QImage scaled = source.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Centred crop: a 200×100 picture filling 80×60 scales to 120×60, so 20 pixels are cut from
    // each side.
    QImage cropped = scaled.copy((scaled.width() - pixels.width()) / 2, (scaled.height() - pixels.height()) / 2,
                                 pixels.width(), pixels.height());
    // The ratio makes the thumbnail paint at `size` points, not at its pixel size.
    cropped.setDevicePixelRatio(ratio);
    return cropped;
}

}

void thumbnailsAside(const QList<QImage> &images, const QSize &size, qreal ratio, QObject *context,
                     ThumbnailReady ready)
{
    // An empty list starts no work, so `ready` is never called.
    if (images.isEmpty())
        return;
    auto *watcher = new QFutureWatcher<QImage>(context);
    const MemberSession::Id session = MemberSession::current();
    // `context` is the receiver, so `ready` runs on its thread and not at all once it is gone;
    // `at` is the picture's index in `images`.
    QObject::connect(watcher, &QFutureWatcherBase::resultReadyAt, context,
                     [watcher, ready = std::move(ready), session](int at) {
                         if (MemberSession::lands(MemberSession::Work::LoadedPicture, session))
                             ready(at, watcher->resultAt(at));
                     });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(
        QtConcurrent::mapped(images, [size, ratio](const QImage &image) { return thumbnail(image, size, ratio); }));
}

}
