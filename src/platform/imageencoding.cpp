#include "platform/imageencoding.h"

#include <QBuffer>
#include <QImageWriter>

QByteArray ImageEncoding::encode(const QImage &image, const char *format, int quality, QString *error)
{
    QByteArray bytes;
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("no picture");
        return bytes;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        if (error)
            *error = writer.errorString();
        return {};
    }
    return bytes;
}
