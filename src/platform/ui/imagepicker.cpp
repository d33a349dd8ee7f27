#include "platform/ui/imagepicker.h"

#include "platform/ui/alert.h"
#include "platform/ui/medialibrary.h"
#include "platform/ui/uilogging.h"

#include <QDialog>
#include <QFileDialog>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>

namespace ImagePicker {
namespace {

class SystemBackend : public Backend
{
public:
    bool isSourceAvailable(Source source) override
    {
        if (source == Source::PhotoLibrary)
            return true;
        MediaLibrary *media = MediaLibrary::instance();
        return media && media->hasCamera();
    }

    void pick(Source source, int maxCount, QWidget *parent, Completion completion) override
    {
        if (source == Source::Camera) {
            MediaLibrary *media = MediaLibrary::instance();
            if (!media)
                return completion({});
            media->createCameraDialog(parent, std::move(completion))->open();
            return;
        }
        auto *dialog =
            new QFileDialog(parent, maxCount == 1 ? QObject::tr("Choose a photo") : QObject::tr("Choose photos"),
                            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(maxCount == 1 ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
        dialog->setNameFilter(QObject::tr("Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
        QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [completion, maxCount](const QStringList &files) {
            if (files.size() > maxCount)
                qCInfo(lcUi) << "picker: kept the first" << maxCount << "of" << files.size() << "pictures";
            completion(loadInOrder(files, maxCount));
        });
        QObject::connect(dialog, &QFileDialog::rejected, dialog, [completion] { completion({}); });
        dialog->open();
    }
};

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
    backend().pick(
        source, qMax(1, maxCount), parent,
        [guard, hadParent = parent != nullptr, completion = std::move(completion)](const QList<QImage> &images) {
            if ((!hadParent || guard) && completion)
                completion(images);
        });
}

void setBackend(Backend *b)
{
    installed() = b;
}

QList<QImage> loadInOrder(const QStringList &paths, int maxCount)
{
    QList<QImage> images;
    for (const QString &path : paths) {
        if (images.size() >= maxCount)
            break;
        QImageReader reader(path);
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (!image.isNull())
            images.append(image);
    }
    return images;
}

}
