/*
 * Lists the picture-upload kinds and gives each one a readable English description.
 * `pictureUploads` returns one list built on its first call, in the enum's declaration order, and
 * `name` maps each kind to a fixed phrase through a switch.
 */
#include "core/pictureupload.h"

const QList<Api::PictureUpload> &Api::pictureUploads()
{
    // A function-local static, built once and returned by reference, so every caller walking the
    // kinds gets the same list. A kind added to the enum reaches that walk only if it is listed
    // here too.
    static const QList<PictureUpload> all{PictureUpload::WallPhoto,      PictureUpload::WallPhotos,
                                          PictureUpload::AlbumPhotos,    PictureUpload::FriendWallPhotos,
                                          PictureUpload::PageWallPhoto,  PictureUpload::ListingPhotos,
                                          PictureUpload::ProfilePicture, PictureUpload::ProfileScreenPicture};
    return all;
}

QString Api::name(PictureUpload upload)
{
    switch (upload) {
    case PictureUpload::WallPhoto:
        return QStringLiteral("a photo on the member's wall");
    case PictureUpload::WallPhotos:
        return QStringLiteral("photos on the member's wall");
    case PictureUpload::AlbumPhotos:
        return QStringLiteral("photos added to an album");
    case PictureUpload::FriendWallPhotos:
        return QStringLiteral("photos on a friend's wall");
    case PictureUpload::PageWallPhoto:
        return QStringLiteral("a photo on an event's or a page's wall");
    case PictureUpload::ListingPhotos:
        return QStringLiteral("a new listing's photos");
    case PictureUpload::ProfilePicture:
        return QStringLiteral("a new profile picture");
    case PictureUpload::ProfileScreenPicture:
        return QStringLiteral("a new profile picture from the profile screen");
    }
    // Reached only for a value outside the enumerators, such as one cast from an int; it gives an
    // empty string.
    return {};
}
