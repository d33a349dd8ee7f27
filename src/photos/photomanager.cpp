/*
 * Builds the site requests for albums and photos, turns their JSON answers into Album and Photo
 * entities, and sends them for a PhotoManagerDelegate. Each *Operation method pairs an API method
 * name and parameters with a parser. Screens run these operations themselves, while the get*
 * methods send them through sendAlbums or sendPhotos. Those pass the parsed list to the delegate's
 * success method, or log a failure through logged before the delegate's error method. Every entity
 * is created through EntityStore. For photos, the id of each one is decided from the whole answer.
 */
#include "photos/photomanager.h"

#include "core/entitystore.h"
#include "core/jsonread.h"
#include "photos/logging.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every album operation uses the first method name and every photo operation the second.
const QString GetAlbums = QStringLiteral("accountapi.getPhotoAlbums");
const QString GetPhotos = QStringLiteral("accountapi.getPhotos");
// Counts the site sends as null read as this, not 0.
constexpr qint32 NullCount = 100;

// The large picture: "1024" inside "photo_sizes"; unset when either is missing or not readable.
std::optional<QString> largePicture(const QJsonObject &object)
{
    // Example: {"photo_sizes": {"1024": "x.jpg"}} gives "x.jpg"; photo_sizes that is missing or an
    // array gives nothing.
    const QJsonValue sizes = object.value("photo_sizes"_L1);
    if (!sizes.isObject())
        return std::nullopt;
    return JsonRead::textOrEmpty(sizes.toObject(), "1024"_L1);
}

Api::Operation<AlbumList> albumsOperation(const ApiParams &params)
{
    return {GetAlbums, params, Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return PhotoManager::parseAlbums(answer.output); }};
}

// `askedAlbumId`: the album the screen asked for, 0 when it asked for no album.
Api::Operation<PhotoList> photosOperation(const ApiParams &params, qint32 askedAlbumId = 0)
{
    // askedAlbumId is captured so the parser can tell the asked album's id from a photo's own id.
    return {GetPhotos, params, Api::WithoutOutput::Success, [askedAlbumId](const Api::Answer &answer) {
                return PhotoManager::parsePhotos(answer.output, askedAlbumId);
            }};
}

template<class Delegate> Api::Failed<Delegate> logged(const char *what, Api::Failed<Delegate> report)
{
    // `what` is captured as a pointer, so it must outlive the request; both callers pass string
    // literals. The warning is written before the delegate hears of the failure.
    return [what, report = std::move(report)](Delegate &target, const Api::Error &error) {
        qCWarning(lcPhotos).noquote() << what << "failed:" << error.description;
        report(target, error);
    };
}

}

PhotoManager &PhotoManager::defaultManager()
{
    // The manager is created on first use and shared by every caller; C++ constructs a
    // function-local static only once.
    static PhotoManager manager;
    return manager;
}

PhotoManager::PhotoManager(QObject *parent)
    : QObject(parent)
{
}

// Operations

Api::Operation<AlbumList> PhotoManager::albumsAroundWorldOperation()
{
    // Without parameters the request lists the site's albums.
    return albumsOperation({});
}

Api::Operation<AlbumList> PhotoManager::albumsByUserOperation(qint32 userId, qint32 page)
{
    // A member's albums are asked for ten to a page; a page's albums carry no limit.
    return albumsOperation({{QStringLiteral("user_id"), QString::number(userId)},
                            {QStringLiteral("limit"), QStringLiteral("10")},
                            {QStringLiteral("page"), QString::number(page)}});
}

Api::Operation<AlbumList> PhotoManager::albumsByPageOperation(qint32 pageId, qint32 pageNumber)
{
    return albumsOperation({{QStringLiteral("page"), QString::number(pageNumber)},
                            {QStringLiteral("module"), QStringLiteral("pages")},
                            {QStringLiteral("item_id"), QString::number(pageId)}});
}

Api::Operation<PhotoList> PhotoManager::photosByAlbumOperation(qint32 albumId)
{
    // Here "page" is the literal text "undefined" rather than a number. The album id also goes to
    // the parser, so it is never taken as a photo's id.
    return photosOperation(
        {{QStringLiteral("album_id"), QString::number(albumId)}, {QStringLiteral("page"), QStringLiteral("undefined")}},
        albumId);
}

Api::Operation<PhotoList> PhotoManager::recentPhotosForUserOperation(qint32 userId, qint32 page)
{
    // Recent-photo requests pass no album id. askedAlbumId stays 0, so only a shared album_id
    // leaves a photo without an id.
    return photosOperation(
        {{QStringLiteral("user_id"), QString::number(userId)}, {QStringLiteral("page"), QString::number(page)}});
}

Api::Operation<PhotoList> PhotoManager::recentPhotosForPageOperation(qint32 pageId, qint32 page)
{
    return photosOperation({{QStringLiteral("item_id"), QString::number(pageId)},
                            {QStringLiteral("module"), QStringLiteral("pages")},
                            {QStringLiteral("page"), QString::number(page)}});
}

Api::Operation<PhotoList> PhotoManager::recentPhotosAroundWorldOperation(qint32 page)
{
    return photosOperation({{QStringLiteral("page"), QString::number(page)}});
}

// Parsing

AlbumList PhotoManager::parseAlbums(const QJsonValue &output)
{
    AlbumList albums;
    const QList<QJsonObject> elements = JsonRead::objects(output);
    albums.reserve(elements.size());
    for (const QJsonObject &object : elements) {
        auto album = EntityStore::shared().create<Album>();
        album->alID = JsonRead::id(object, "album_id"_L1);
        album->alNumberPhotos = JsonRead::count(object, "total_photo"_L1, NullCount);
        album->alDate = JsonRead::textOrEmpty(object, "time_phrase"_L1);
        album->alName = JsonRead::textOrEmpty(object, "name"_L1);
        album->alDescription = JsonRead::textOrEmpty(object, "description"_L1);
        // The album's picture is the large size taken from its photo_sizes.
        album->alImageUrl = largePicture(object);
        albums.append(album);
    }
    return albums;
}

PhotoList PhotoManager::parsePhotos(const QJsonValue &output, qint32 askedAlbumId)
{
    PhotoList photos;
    const QList<QJsonObject> elements = JsonRead::objects(output);
    // Likes and comments go to a photo's id, so it must be the id the site knows the photo by: its
    // "photo_id" when the site sends one. Without it "album_id" may still be the photo's own, but
    // not when it names the album that was asked for, nor when two photos of the answer share it;
    // then the photo has no id and offers no like and no comment.
    QHash<qint32, int> albumIdUses;
    // The first pass counts album_id values, but only among objects without photo_id; an object
    // with photo_id never uses its album_id as an id.
    for (const QJsonObject &object : elements) {
        if (!object.contains("photo_id"_L1))
            ++albumIdUses[JsonRead::id(object, "album_id"_L1)];
    }
    photos.reserve(elements.size());
    for (const QJsonObject &object : elements) {
        auto photo = EntityStore::shared().create<Photo>();
        if (object.contains("photo_id"_L1)) {
            photo->pID = JsonRead::id(object, "photo_id"_L1);
        } else {
            const qint32 albumId = JsonRead::id(object, "album_id"_L1);
            // Example, with no photo_id in the answer and album ids 7, 7 and 9: asked for no
            // album, both 7s get 0 because they share the id, and the 9 gets 9. Asked for album 9,
            // all three get 0.
            const bool ownId = albumId != askedAlbumId && albumIdUses.value(albumId) == 1;
            photo->pID = ownId ? albumId : 0;
        }
        // A count the site sends as null reads as NullCount (100).
        photo->pNumberComments = JsonRead::count(object, "total_comment"_L1, NullCount);
        photo->pNumberLikes = JsonRead::count(object, "total_like"_L1, NullCount);
        photo->pIsLiked = JsonRead::truth(object, u"is_liked"_s);
        photo->pImageUrl = largePicture(object);
        photos.append(photo);
    }
    return photos;
}

// Requests

void PhotoManager::sendAlbums(const Api::Operation<AlbumList> &operation,
                              void (PhotoManagerDelegate::*succeeded)(const AlbumList &),
                              Api::Failed<PhotoManagerDelegate> failed)
{
    // sendAlbums and sendPhotos differ only in the list type and the log label, "Albums" or
    // "Photos".
    Api::send<PhotoManagerDelegate, AlbumList>(operation, this, Api::target(m_delegate), succeeded,
                                               logged("Albums", std::move(failed)));
}

void PhotoManager::sendPhotos(const Api::Operation<PhotoList> &operation,
                              void (PhotoManagerDelegate::*succeeded)(const PhotoList &),
                              Api::Failed<PhotoManagerDelegate> failed)
{
    Api::send<PhotoManagerDelegate, PhotoList>(operation, this, Api::target(m_delegate), succeeded,
                                               logged("Photos", std::move(failed)));
}

void PhotoManager::getAlbumAroundWorld()
{
    // Errors for the site's albums and a member's albums go through Api::description; page albums
    // and every photo request use Api::fullDescription.
    sendAlbums(albumsAroundWorldOperation(), &PhotoManagerDelegate::getAlbumAroundWorldSuccessfullyWith,
               Api::description(&PhotoManagerDelegate::getAlbumAroundWorldErrorWith));
}

void PhotoManager::getAlbumsByUserID(qint32 userId, qint32 page)
{
    sendAlbums(albumsByUserOperation(userId, page), &PhotoManagerDelegate::getAlbumByUserIDSuccessfullyWith,
               Api::description(&PhotoManagerDelegate::getAlbumByUserIDErrorWith));
}

void PhotoManager::getAlbumByPageID(qint32 pageId, qint32 pageNumber)
{
    sendAlbums(albumsByPageOperation(pageId, pageNumber), &PhotoManagerDelegate::getAlbumByPageIDSuccessfullyWith,
               Api::fullDescription(&PhotoManagerDelegate::getAlbumByPageIDErrorWith));
}

void PhotoManager::getPhotosByAlbumID(qint32 albumId)
{
    sendPhotos(photosByAlbumOperation(albumId), &PhotoManagerDelegate::getPhotosByAlbumIDSuccessfullyWith,
               Api::fullDescription(&PhotoManagerDelegate::getPhotosByAlbumIDErrorWith));
}

void PhotoManager::getRecentPhotosForUserWithUserId(qint32 userId, qint32 page)
{
    sendPhotos(recentPhotosForUserOperation(userId, page),
               &PhotoManagerDelegate::getRecentPhotosForUserSuccessfullyWith,
               Api::fullDescription(&PhotoManagerDelegate::getRecentPhotosForUserError));
}

void PhotoManager::getRecentPhotosForPageWithPageId(qint32 pageId, qint32 page)
{
    sendPhotos(recentPhotosForPageOperation(pageId, page),
               &PhotoManagerDelegate::getRecentPhotosForPageSuccessfullyWith,
               Api::fullDescription(&PhotoManagerDelegate::getRecentPhotosForPageError));
}

void PhotoManager::getRecentPhotosAroundWorldWithPage(qint32 page)
{
    sendPhotos(recentPhotosAroundWorldOperation(page),
               &PhotoManagerDelegate::getRecentPhotosAroundWorldSuccessfullyWith,
               Api::fullDescription(&PhotoManagerDelegate::getRecenPhotosAroundWorldError));
}
