/*
 * Gives the media library its two pieces: audio playback, where a QMediaPlayer plays into a
 * QAudioOutput and hands duration, end-of-media and error signals to the caller's callbacks, and a
 * camera dialog that previews the default video input and hands back one captured picture or an
 * empty list. The factory methods below build both, and the device checks only ask whether Qt
 * Multimedia lists any input or output.
 */
#include "mediaplugin.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCamera>
#include <QDialog>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

class Playback : public AudioPlayback
{
public:
    explicit Playback(Events events)
    {
        m_player.setAudioOutput(&m_output);
        // Each callback is moved into a lambda whose context is the player, so it dies with the
        // player; any callback may be empty, hence the checks.
        QObject::connect(&m_player, &QMediaPlayer::durationChanged, &m_player,
                         [durationChanged = std::move(events.durationChanged)](qint64 milliseconds) {
                             if (durationChanged)
                                 durationChanged(milliseconds);
                         });
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player,
                         [ended = std::move(events.ended)](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::EndOfMedia && ended)
                                 ended();
                         });
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player,
                         [failed = std::move(events.failed)](QMediaPlayer::Error error, const QString &text) {
                             if (failed)
                                 failed(QStringLiteral("%1 (%2)").arg(text).arg(int(error)));
                         });
    }
    ~Playback() override
    {
        // Its owner is going: nothing more reaches it.
        QObject::disconnect(&m_player, nullptr, &m_player, nullptr);
        m_player.stop();
        // Once the source is cleared, the player holds no pointer to a device the caller may
        // delete after this object.
        m_player.setSourceDevice(nullptr);
    }

    // The name becomes a URL passed alongside the device, which Qt may use to tell the stream's
    // format.
    void setSource(QIODevice *device, const QString &name) override { m_player.setSourceDevice(device, QUrl(name)); }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void stop() override { m_player.stop(); }
    bool isPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    qint64 positionMs() const override { return m_player.position(); }
    qint64 durationMs() const override { return m_player.duration(); }
    // The interface asks for a non-const QObject from a const method, hence the cast.
    QObject *player() const override { return const_cast<QMediaPlayer *>(&m_player); }

private:
    // The player plays into the output, so the output goes after it.
    QAudioOutput m_output;
    QMediaPlayer m_player;
};

class CameraDialog : public QDialog
{
public:
    // The dialog deletes itself when closed, and its completion runs at most once: a picture, or
    // an empty list on cancel, error or rejection.
    CameraDialog(QWidget *parent, std::function<void(const QList<QImage> &)> completion)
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
        // Each frame is scaled to the label, keeping its aspect; a frame that gives no image is
        // skipped.
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            const QImage image = frame.toImage();
            if (!image.isNull())
                m_preview->setPixmap(QPixmap::fromImage(image.scaled(m_preview->size(), Qt::KeepAspectRatio)));
        });
        connect(m_capture, &QImageCapture::imageCaptured, this, [this](int, const QImage &image) { finish({image}); });
        connect(m_capture, &QImageCapture::errorOccurred, this, [this] { finish({}); });
        connect(take, &QPushButton::clicked, m_capture, [this] { m_capture->capture(); });
        connect(cancel, &QPushButton::clicked, this, [this] { finish({}); });
        // finish() calls close(), which may reject the dialog again; the completion already taken
        // makes that second call return at once.
        connect(this, &QDialog::rejected, this, [this] { finish({}); });
        m_camera->start();
    }

private:
    void finish(const QList<QImage> &images)
    {
        if (!m_completion)
            return;
        // A moved-from std::function is left in an unspecified state, so it is emptied explicitly
        // before anything else can re-enter.
        auto completion = std::move(m_completion);
        m_completion = nullptr;
        m_camera->stop();
        close();
        // The completion runs last, after the camera stopped and the window closed; the dialog
        // itself is deleted later, not here.
        completion(images);
    }

    std::function<void(const QList<QImage> &)> m_completion;
    QLabel *m_preview;
    QCamera *m_camera;
    QImageCapture *m_capture;
    QVideoSink *m_sink;
    QMediaCaptureSession m_session;
};

}

std::unique_ptr<AudioPlayback> MediaPlugin::createAudioPlayback(AudioPlayback::Events events)
{
    return std::make_unique<Playback>(std::move(events));
}

bool MediaPlugin::hasCamera()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

bool MediaPlugin::hasAudioOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

// The dialog comes back unshown; the caller shows it, and it deletes itself on close.
QDialog *MediaPlugin::createCameraDialog(QWidget *parent, std::function<void(const QList<QImage> &images)> done)
{
    return new CameraDialog(parent, std::move(done));
}
