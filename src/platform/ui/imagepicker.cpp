#include "platform/ui/imagepicker.h"

#include "platform/ui/alert.h"
#include "platform/ui/uilogging.h"

#include <QCamera>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QImageReader>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace ImagePicker {
namespace {

// A small capture window: the camera's picture live, "Take" and "Cancel".
class CameraDialog : public QDialog
{
public:
    CameraDialog(QWidget *parent, Completion completion)
        : QDialog(parent)
        , m_completion(std::move(completion))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(tr("Camera"));
        auto *layout = new QVBoxLayout(this);
        m_preview = new QLabel(this);
        m_preview->setMinimumSize(300, 225);
        m_preview->setAlignment(Qt::AlignCenter);
        m_preview->setStyleSheet(QStringLiteral("background: black;"));
        layout->addWidget(m_preview);
        auto *buttons = new QHBoxLayout;
        auto *cancel = new QPushButton(tr("Cancel"), this);
        auto *take = new QPushButton(tr("Take"), this);
        buttons->addWidget(cancel);
        buttons->addStretch();
        buttons->addWidget(take);
        layout->addLayout(buttons);

        m_camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
        m_capture = new QImageCapture(this);
        m_sink = new QVideoSink(this);
        m_session.setCamera(m_camera);
        m_session.setImageCapture(m_capture);
        m_session.setVideoSink(m_sink);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            const QImage image = frame.toImage();
            if (!image.isNull())
                m_preview->setPixmap(QPixmap::fromImage(image.scaled(m_preview->size(), Qt::KeepAspectRatio)));
        });
        connect(m_capture, &QImageCapture::imageCaptured, this, [this](int, const QImage &image) { finish({image}); });
        connect(m_capture, &QImageCapture::errorOccurred, this, [this] { finish({}); });
        connect(take, &QPushButton::clicked, m_capture, [this] { m_capture->capture(); });
        connect(cancel, &QPushButton::clicked, this, [this] { finish({}); });
        connect(this, &QDialog::rejected, this, [this] { finish({}); });
        m_camera->start();
    }

private:
    void finish(const QList<QImage> &images)
    {
        if (!m_completion)
            return;
        auto completion = std::move(m_completion);
        m_completion = nullptr;
        m_camera->stop();
        close();
        completion(images);
    }

    Completion m_completion;
    QLabel *m_preview;
    QCamera *m_camera;
    QImageCapture *m_capture;
    QVideoSink *m_sink;
    QMediaCaptureSession m_session;
};

class SystemBackend : public Backend
{
public:
    bool isSourceAvailable(Source source) override
    {
        return source == Source::PhotoLibrary || !QMediaDevices::videoInputs().isEmpty();
    }

    void pick(Source source, int maxCount, QWidget *parent, Completion completion) override
    {
        if (source == Source::Camera) {
            auto *dialog = new CameraDialog(parent, std::move(completion));
            dialog->open();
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
