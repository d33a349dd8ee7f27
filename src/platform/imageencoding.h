#pragma once

#include <QByteArray>
#include <QString>

class QImage;

// Pictures turned into the bytes of an upload.
namespace ImageEncoding {
// Empty when the image cannot be encoded (a null image, for one); the cause is logged.
QByteArray encode(const QImage &image, const char *format, int quality);
// The text an upload fails with when a picture could not be encoded; nothing is sent then.
QString failureText();
}
