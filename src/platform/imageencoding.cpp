#include "platform/imageencoding.h"

#include "platform/logging.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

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
