#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Picking pictures: the library is a multi-select file dialog holding at most a given number, in
// the order chosen; the camera is the first video input of the machine. An empty list means the
// member cancelled. Tests install a Backend that answers at once.
namespace ImagePicker {

enum class Source { PhotoLibrary, Camera };
using Completion = std::function<void(const QList<QImage> &images)>;

inline const QString UnsupportedSourceMessage = QStringLiteral("Device doesn't support this source type");

class Backend
{
public:
    virtual ~Backend() = default;
    virtual bool isSourceAvailable(Source source) = 0;
    virtual void pick(Source source, int maxCount, QWidget *parent, Completion completion) = 0;
};

bool isSourceAvailable(Source source);
// Opens the picker, or, when the source is missing, shows the alert with an empty title,
// UnsupportedSourceMessage and "OK" and calls nothing.
void present(Source source, int maxCount, QWidget *parent, Completion completion);

// Null restores the machine's own pickers.
void setBackend(Backend *backend);

// The pictures of the first `maxCount` readable files, in the order given.
QList<QImage> loadInOrder(const QStringList &paths, int maxCount);

}
