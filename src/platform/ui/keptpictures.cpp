/*
 * Holds a kept form's picked pictures as the files they came from and reads them back when the
 * form returns. The state lives in a Holder made a child of the form and found by holderOf(), so
 * it goes with the form. follow() either puts the pictures aside or starts the read-back;
 * readingBack() reports a read under way; bytesOf() weighs what is held; letGo() drops it. The
 * reading flag stays set from the start of the read until loadAside's completion runs, and
 * meanwhile a second return and letGo() do nothing.
 */
#include "platform/ui/keptpictures.h"

#include "platform/ui/alert.h"
#include "platform/ui/drafts.h"
#include "platform/ui/imagepicker.h"
#include "platform/ui/uilogging.h"
#include "platform/ui/viewcontroller.h"

#include <QFileInfo>
#include <QLocale>
#include <QPointer>

#include <utility>

namespace KeptPictures {
namespace {

// One picture put aside: its file, or, with none, the picture itself.
struct Aside
{
    // One or the other is set: a file leaves the picture null, and a picture is kept only when
    // there is no file.
    QString file;
    QImage picture;
};

// What a form put aside, a child of the form so it goes with it.
class Holder : public QObject
{
public:
    using QObject::QObject;
    QList<Aside> pictures;
    bool reading = false;
};

Holder *holderOf(const ViewController *form)
{
    if (!form)
        return nullptr;
    // The first Holder child wins; follow() creates one only when none is found, so there is at
    // most one.
    for (QObject *child : form->children()) {
        if (auto *holder = dynamic_cast<Holder *>(child))
            return holder;
    }
    return nullptr;
}

}

QString unreadableText(const QStringList &fileNames)
{
    const QString names = QLocale().createSeparatedList(fileNames);
    // One name takes the singular sentence; two or more names, joined the locale's way, take the
    // plural.
    return fileNames.size() == 1 ? QStringLiteral("The picture %1 could not be read again.").arg(names)
                                 : QStringLiteral("The pictures %1 could not be read again.").arg(names);
}

void follow(ViewController *form, bool kept, const QList<QImage> &current,
            std::function<void(const QList<QImage> &pictures)> show)
{
    if (!form)
        return;
    Holder *holder = holderOf(form);
    if (kept) {
        // Kept with nothing to hold leaves any earlier Holder as it was and does not call show.
        if (current.isEmpty())
            return;
        // A photo taken is held here too, so that what the kept form holds is counted in one place.
        QList<Aside> aside;
        for (const QImage &picture : current) {
            const QString file = ImagePicker::fileOf(picture);
            // Only the path is held for a picture with a file, so its pixels go once show({})
            // drops the form's copies.
            aside.append(file.isEmpty() ? Aside{{}, picture} : Aside{file, {}});
        }
        if (!holder)
            holder = new Holder(form);
        // Replaces anything put aside earlier.
        holder->pictures = std::move(aside);
        show({});
        return;
    }
    // Nothing to read, or a read already under way: show is not called.
    if (!holder || holder->reading || holder->pictures.isEmpty())
        return;
    // Emptied at once, so during the read bytesOf() is 0 and a second return finds nothing to
    // read.
    const QList<Aside> aside = std::exchange(holder->pictures, {});
    QStringList files;
    for (const Aside &picture : aside) {
        if (!picture.file.isEmpty())
            files << picture.file;
    }
    holder->reading = true;
    // The pictures are the member's again while they are read back.
    Drafts::setKeepsDraft(form, true);
    const QPointer<ViewController> guard(form);
    const QPointer<Holder> guardedHolder(holder);
    // Every file is tried (maxCount is their count); the form as context drops the completion if
    // the form is gone first.
    ImagePicker::loadAside(
        files, int(files.size()), form, [guard, guardedHolder, aside, show](const QList<QImage> &read) {
            if (!guard)
                return;
            if (guardedHolder)
                guardedHolder->reading = false;
            // Read in order, the unreadable ones left out: each is matched to its file.
            QList<QImage> pictures;
            QStringList unreadable;
            qsizetype next = 0;
            for (const Aside &picture : aside) {
                if (picture.file.isEmpty()) {
                    pictures.append(picture.picture);
                } else if (next < read.size() && ImagePicker::fileOf(read.at(next)) == picture.file) {
                    pictures.append(read.at(next++));
                } else {
                    unreadable << QFileInfo(picture.file).fileName();
                }
            }
            show(pictures);
            if (!unreadable.isEmpty()) {
                qCInfo(lcUi) << "a kept form's pictures:" << unreadable.size() << "could not be read again";
                // Shown over the form after show has put the readable pictures back.
                Alert::show(QString(), unreadableText(unreadable), guard);
            }
        });
}

bool readingBack(const ViewController *form)
{
    const Holder *holder = holderOf(form);
    return holder && holder->reading;
}

qint64 bytesOf(const ViewController *form)
{
    const Holder *holder = holderOf(form);
    if (!holder)
        return 0;
    qint64 bytes = 0;
    for (const Aside &picture : holder->pictures)
        bytes += picture.file.size() * qint64(sizeof(QChar)) + picture.picture.sizeInBytes();
    return bytes;
}

qint64 letGo(const ViewController *form)
{
    Holder *holder = holderOf(form);
    // During a read nothing is held, and 0 is returned.
    if (!holder || holder->reading)
        return 0;
    // Weighed before the list is cleared, so the caller learns what was freed.
    const qint64 bytes = bytesOf(form);
    holder->pictures.clear();
    return bytes;
}

}
