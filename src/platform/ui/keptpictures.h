#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ViewController;

// A form kept out of sight after a failed send (Drafts) holds the pictures the member picked as
// the files they were read from (ImagePicker::fileOf), in their order, not as pixels: a photo of a
// phone's camera decodes to tens of megabytes, and a kept form may wait for the whole session. A
// picture with no file (taken with the camera) is held as it is, and weighed so. When the member
// has the form again the files are read back on a worker thread; one gone or unreadable by then is
// named to the member, and the others come back.
namespace KeptPictures {

// Told over the form, naming the files that could not be read again.
QString unreadableText(const QStringList &fileNames);

// For a form's formKept(kept), with the pictures it holds now (`current`) and how it takes a new
// set of them (`show`: the pictures, their views, what depends on them). Kept: the pictures are put
// aside, those read from files as the files, and `show({})` lets go of the form's own copies and
// views. Back: the files are read aside, and `show` gets the pictures in their first order, less
// those that could not be read.
void follow(ViewController *form, bool kept, const QList<QImage> &current,
            std::function<void(const QList<QImage> &pictures)> show);
// Whether the pictures of `form` are being read back: a send now would go without them.
bool readingBack(const ViewController *form);
// What the pictures put aside for `form` hold, in bytes: the files' names, and the pixels of those
// that have no file.
qint64 bytesOf(const ViewController *form);
// Lets go of the pictures put aside for `form` (it comes back with none); the bytes they held.
qint64 letGo(const ViewController *form);

}
