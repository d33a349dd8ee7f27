#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ImageEncoding {
// The image in `format` ("jpeg", "png") at `quality` (0-100, -1 for the format's default).
// Empty when it cannot be encoded (a null image, for one); `error` then says why.
QByteArray encode(const QImage &image, const char *format, int quality, QString *error = nullptr);
}
