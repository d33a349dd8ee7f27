#pragma once

#include <QByteArray>
#include <QString>

class QImage;

// Pictures turned into the bytes of an upload.
namespace ImageEncoding {
// The image in `format` ("jpeg", "png") at `quality` (0-100, -1 for the format's default).
// Empty when it cannot be encoded (a null image, for one); the cause is logged and, when `error`
// is given, written there.
QByteArray encode(const QImage &image, const char *format, int quality, QString *error = nullptr);
// The text an upload fails with when a picture could not be encoded; nothing is sent then.
QString failureText();
}
