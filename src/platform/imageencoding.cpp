#include "platform/imageencoding.h"

#include "platform/logging.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImage>
#include <QImageWriter>
#include <QtConcurrent>

#include <memory>

QByteArray ImageEncoding::encode(const QImage &image, const char *format, int quality, QString *error)
{
    QByteArray bytes;
    if (image.isNull()) {
        qCWarning(lcPlatform) << "A picture could not be encoded: there is no picture";
        if (error)
            *error = QStringLiteral("no picture");
        return bytes;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        qCWarning(lcPlatform).noquote() << "A picture could not be encoded:" << writer.errorString();
        if (error)
            *error = writer.errorString();
        return {};
    }
    return bytes;
}

QString ImageEncoding::failureText()
{
    return QStringLiteral("A picture could not be prepared for sending.");
}

void ImageEncoding::encodeAside(const QList<QImage> &images, const char *format, int quality, MemberSession::Id session,
                                QObject *context, std::function<void(int done, int total)> progress,
                                std::function<void(const QList<QByteArray> &bytes)> finished)
{
    // The watcher lives with the context: a context gone takes it, and its signals, along.
    auto *watcher = new QFutureWatcher<QByteArray>(context);
    const int total = int(images.size());
    QObject::connect(watcher, &QFutureWatcherBase::progressValueChanged, watcher, [progress, total, session](int done) {
        if (progress && done > 0 && MemberSession::goesOn(session))
            progress(done, total);
    });
    auto landed = std::make_shared<bool>(false);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, finished, session, landed] {
        const QList<QByteArray> bytes = watcher->future().results();
        watcher->deleteLater();
        *landed = true;
        if (MemberSession::lands(MemberSession::Work::EncodedPictures, session) && finished)
            finished(bytes);
    });
    // A context that goes with the session (MemberSession::context()) takes the watcher before the
    // pictures are ready: they went nowhere all the same, and are counted so.
    QObject::connect(watcher, &QObject::destroyed, [session, landed] {
        if (!*landed)
            MemberSession::lands(MemberSession::Work::EncodedPictures, session);
    });
    const QByteArray formatName(format);
    watcher->setFuture(QtConcurrent::mapped(images, [formatName, quality, session](const QImage &image) {
        // Pictures of a member who signed out meanwhile are not worth the cores.
        if (!MemberSession::goesOn(session))
            return QByteArray();
        return encode(image, formatName.constData(), quality);
    }));
}
