#pragma once

#include "platform/ui/medialibrary.h"

#include <QObject>

// The media library's root object. Built as a library of its own, linked with Qt Multimedia and
// nothing of the client's, and loaded on first use (platform/ui/loadablelibrary.h).
class MediaPlugin : public QObject, public MediaLibrary
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QuorviaMediaLibrary_iid)
    Q_INTERFACES(MediaLibrary)
public:
    std::unique_ptr<AudioPlayback> createAudioPlayback(AudioPlayback::Events events) override;
    bool hasCamera() override;
    bool hasAudioOutput() override;
    QDialog *createCameraDialog(QWidget *parent, std::function<void(const QList<QImage> &images)> done) override;
};
