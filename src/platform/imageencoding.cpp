#include "platform/imageencoding.h"

#include "platform/logging.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

QByteArray ImageEncoding::encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    if (image.isNull()) {
        qCWarning(lcPlatform) << "A picture could not be encoded: there is no picture";
        return bytes;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        qCWarning(lcPlatform).noquote() << "A picture could not be encoded:" << writer.errorString();
        return {};
    }
    return bytes;
}

QString ImageEncoding::failureText()
{
    return QStringLiteral("A picture could not be prepared for sending.");
}
