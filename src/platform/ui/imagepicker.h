#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

// Picking pictures: the library is a multi-select file dialog holding at most a given number, in
// the order chosen, read on a worker thread; the camera is the first video input of the machine.
// An empty list means the member cancelled. More pictures chosen than the picker holds: the first
// ones are kept and the member is told so (KeptFirstText). Tests install a Backend that answers
// at once.
namespace ImagePicker {

enum class Source { PhotoLibrary, Camera };
using Completion = std::function<void(const QList<QImage> &images)>;
// What a backend picked (at most the number it was given) and how many the member chose.
using Picked = std::function<void(const QList<QImage> &images, int chosen)>;

inline const QString UnsupportedSourceMessage = QStringLiteral("Device doesn't support this source type");
// Told when the member chose more pictures than the picker holds.
QString keptFirstText(int maxCount);

class Backend
{
public:
    virtual ~Backend() = default;
    virtual bool isSourceAvailable(Source source) = 0;
    virtual void pick(Source source, int maxCount, QWidget *parent, Picked picked) = 0;
};

bool isSourceAvailable(Source source);
// Opens the picker, or, when the source is missing, shows the alert with an empty title,
// UnsupportedSourceMessage and "OK" and calls nothing.
void present(Source source, int maxCount, QWidget *parent, Completion completion);

// Null restores the machine's own pickers.
void setBackend(Backend *backend);

// What a screen shows of the pictures the member picked: each of `images` cropped to fill `size`
// points at `ratio` pixels per point, made on worker threads so a large photo never holds the
// window up. `ready(index, thumbnail)` runs on the thread of `context` as each one is made, unless
// the context is gone by then.
using ThumbnailReady = std::function<void(int index, const QImage &thumbnail)>;
void thumbnailsAside(const QList<QImage> &images, const QSize &size, qreal ratio, QObject *context,
                     ThumbnailReady ready);

// The file `image` was read from by loadInOrder, or nothing (a picture taken, or made).
QString fileOf(const QImage &image);
// The pictures of the first `maxCount` readable files, in the order given.
QList<QImage> loadInOrder(const QStringList &paths, int maxCount);
// The same, read on a worker thread; `completion` runs on the thread of `context`, unless the
// context is gone by then.
void loadAside(const QStringList &paths, int maxCount, QObject *context, Completion completion);

}
