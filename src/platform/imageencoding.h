#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/membersession.h"

#include <functional>

class QImage;
class QObject;

// Pictures turned into the bytes of an upload.
namespace ImageEncoding {
// The image in `format` ("jpeg", "png") at `quality` (0-100, -1 for the format's default).
// Empty when it cannot be encoded (a null image, for one); the cause is logged and, when `error`
// is given, written there.
QByteArray encode(const QImage &image, const char *format, int quality, QString *error = nullptr);
// Encodes `images` on worker threads for the member's `session` (taken when they acted). Back on
// the thread of `context`, `progress` hears how many are done as they finish and `finished` the
// bytes in the pictures' order (an empty entry for one that could not be encoded). Once `context`
// is gone, or the session has ended, nothing is heard.
void encodeAside(const QList<QImage> &images, const char *format, int quality, MemberSession::Id session,
                 QObject *context, std::function<void(int done, int total)> progress,
                 std::function<void(const QList<QByteArray> &bytes)> finished);
// The text an upload fails with when a picture could not be encoded; nothing is sent then.
QString failureText();
}
