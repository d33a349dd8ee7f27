#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

class QDialog;
class QIODevice;
class QObject;
class QWidget;

// Sound played from bytes, as the media library plays it.
class AudioPlayback
{
public:
    struct Events
    {
        std::function<void(qint64 milliseconds)> durationChanged;
        std::function<void()> ended;
        std::function<void(const QString &error)> failed;
    };

    virtual ~AudioPlayback() = default;
    // The player reads from `device`, which must outlive it; `name` only hints at the container.
    virtual void setSource(QIODevice *device, const QString &name) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 positionMs() const = 0;
    virtual qint64 durationMs() const = 0;
    // The player object itself, for tests that watch it.
    virtual QObject *player() const = 0;
};

// What the media library (libquorvia_media.so, loaded on first use) offers: everything of the
// client that needs Qt Multimedia, so that a start-up that plays nothing never loads it.
class MediaLibrary
{
public:
    static constexpr const char *BaseName = "quorvia_media";

    virtual ~MediaLibrary() = default;
    virtual std::unique_ptr<AudioPlayback> createAudioPlayback(AudioPlayback::Events events) = 0;
    virtual bool hasCamera() = 0;
    // Whether the desktop offers a device to play sound on; without one a song plays unheard.
    virtual bool hasAudioOutput() = 0;
    // A capture window: the camera's picture live, "Take" and "Cancel"; `done` hears the picture
    // taken, or nothing when cancelled. It deletes itself when closed.
    virtual QDialog *createCameraDialog(QWidget *parent, std::function<void(const QList<QImage> &images)> done) = 0;

    // Loaded on first use; null (logged) when the library cannot be found or loaded.
    static MediaLibrary *instance();
};

#define QuorviaMediaLibrary_iid "org.quorvia.MediaLibrary/1"
Q_DECLARE_INTERFACE(MediaLibrary, QuorviaMediaLibrary_iid)
