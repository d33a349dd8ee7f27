#pragma once

#include "core/apioperation.h"
#include "platform/imageencoding.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

namespace Api {

// Every way the member's picked pictures are sent, one per caller of `preparePictures`, each of
// which names its own: what a sign-out must stop is walked from here (`pictureUploads()`).
enum class PictureUpload {
    WallPhoto, // one photo on the member's wall
    WallPhotos, // several photos on the member's wall
    AlbumPhotos, // photos added to an album
    FriendWallPhotos, // one or several photos on a friend's wall
    PageWallPhoto, // a photo on an event's or a page's wall
    ListingPhotos, // a new listing's photos
    ProfilePicture, // a new profile picture, sent by the member manager
    ProfileScreenPicture, // a new profile picture picked on the profile screen
};
// Every kind, in order.
const QList<PictureUpload> &pictureUploads();
QString name(PictureUpload upload);

// The pictures a request carries and how the site takes them: each one goes as a file part named
// `name` with `fileName`, encoded in `format` ("jpeg", "png") at `quality` (0-100, -1 for the
// format's default). `upload` says which of the member's uploads it is.
struct Pictures
{
    PictureUpload upload;
    QString name;
    QString fileName;
    QList<QImage> images;
    QByteArray format;
    int quality = -1;
};

// Encodes the pictures on worker threads (the window keeps drawing meanwhile), adds them to
// `operation` in their order and, back on the thread of `context`, hands the request to `send`.
// `prepared` hears how many pictures are ready as they finish. A picture that cannot be encoded
// leaves the request unprepared: the transport fails it without sending anything. The encoding
// belongs to the operation's session (when the member acted): once `context` is gone, or that
// session has ended, nothing is sent and nobody hears of it. Every upload of pictures the member
// picked goes through here.
template<class Result>
void preparePictures(Operation<Result> operation, const Pictures &pictures, QObject *context,
                     std::function<void(int done, int total)> prepared,
                     std::function<void(const Operation<Result> &ready)> send)
{
    if (pictures.images.isEmpty()) {
        send(operation);
        return;
    }
    const Session session = operation.request().session;
    ImageEncoding::encodeAside(pictures.images, pictures.format.constData(), pictures.quality, session, context,
                               std::move(prepared),
                               [operation = std::move(operation), name = pictures.name, fileName = pictures.fileName,
                                send = std::move(send)](const QList<QByteArray> &encoded) mutable {
                                   for (const QByteArray &bytes : encoded)
                                       operation.withEncodedImage(name, fileName, bytes);
                                   send(operation);
                               });
}

} // namespace Api
