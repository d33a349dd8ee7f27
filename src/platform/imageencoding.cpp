#include "platform/imageencoding.h"

#include "platform/logging.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImage>
#include <QImageWriter>
#include <QtConcurrent>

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

void ImageEncoding::encodeAside(const QList<QImage> &images, const char *format, int quality, QObject *context,
                                std::function<void(int done, int total)> progress,
                                std::function<void(const QList<QByteArray> &bytes)> finished)
{
    // The watcher lives with the context: a context gone takes it, and its signals, along.
    auto *watcher = new QFutureWatcher<QByteArray>(context);
    const int total = int(images.size());
    QObject::connect(watcher, &QFutureWatcherBase::progressValueChanged, watcher, [progress, total](int done) {
        if (progress && done > 0)
            progress(done, total);
    });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, finished] {
        const QList<QByteArray> bytes = watcher->future().results();
        watcher->deleteLater();
        if (finished)
            finished(bytes);
    });
    const QByteArray formatName(format);
    watcher->setFuture(QtConcurrent::mapped(
        images, [formatName, quality](const QImage &image) { return encode(image, formatName.constData(), quality); }));
}
