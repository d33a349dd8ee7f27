#pragma once

#include "core/apioperation.h"
#include "core/entities.h"
#include "core/weakdelegate.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

using AlbumList = QList<std::shared_ptr<Album>>;
using PhotoList = QList<std::shared_ptr<Photo>>;

// Answers of the photo requests. Every method is optional; each request answers through its own
// pair (the site-wide recent photos' error keeps its historical spelling).
class PhotoManagerDelegate
{
public:
    virtual ~PhotoManagerDelegate() = default;
    virtual void getAlbumAroundWorldSuccessfullyWith(const AlbumList & /*albums*/) { }
    virtual void getAlbumAroundWorldErrorWith(const QString & /*error*/) { }
    virtual void getAlbumByUserIDSuccessfullyWith(const AlbumList & /*albums*/) { }
    virtual void getAlbumByUserIDErrorWith(const QString & /*error*/) { }
    virtual void getPhotosByAlbumIDSuccessfullyWith(const PhotoList & /*photos*/) { }
    virtual void getPhotosByAlbumIDErrorWith(const QString & /*error*/) { }
    virtual void getAlbumByPageIDSuccessfullyWith(const AlbumList & /*albums*/) { }
    virtual void getAlbumByPageIDErrorWith(const QString & /*error*/) { }
    virtual void getRecentPhotosForUserSuccessfullyWith(const PhotoList & /*photos*/) { }
    virtual void getRecentPhotosForUserError(const QString & /*error*/) { }
    virtual void getRecentPhotosForPageSuccessfullyWith(const PhotoList & /*photos*/) { }
    virtual void getRecentPhotosForPageError(const QString & /*error*/) { }
    virtual void getRecentPhotosAroundWorldSuccessfullyWith(const PhotoList & /*photos*/) { }
    virtual void getRecenPhotosAroundWorldError(const QString & /*error*/) { }
};

// Albums and photos of the whole site, of a member and of a page. Every answer becomes new Album
// or Photo entities of the shared store, in the site's order; an answer without an array under
// "output" is an empty list. Each request answers the delegate set when it was sent, while that
// object exists, so a screen may use the shared manager or an instance of its own.
class PhotoManager : public QObject
{
public:
    static PhotoManager &defaultManager();
    explicit PhotoManager(QObject *parent = nullptr);

    void setPhotoManagerDelegate(PhotoManagerDelegate *delegate) { m_delegate = delegate; }
    PhotoManagerDelegate *photoManagerDelegate() const { return m_delegate.get(); }

    void getAlbumAroundWorld();
    void getAlbumsByUserID(qint32 userId, qint32 page);
    void getAlbumByPageID(qint32 pageId, qint32 pageNumber);
    // The whole album at once: the site takes the page "undefined" as no paging.
    void getPhotosByAlbumID(qint32 albumId);
    void getRecentPhotosForUserWithUserId(qint32 userId, qint32 page);
    void getRecentPhotosForPageWithPageId(qint32 pageId, qint32 page);
    void getRecentPhotosAroundWorldWithPage(qint32 page);

    // The operations, for screens that keep their own context per request.
    static Api::Operation<AlbumList> albumsAroundWorldOperation();
    static Api::Operation<AlbumList> albumsByUserOperation(qint32 userId, qint32 page);
    static Api::Operation<AlbumList> albumsByPageOperation(qint32 pageId, qint32 pageNumber);
    static Api::Operation<PhotoList> photosByAlbumOperation(qint32 albumId);
    static Api::Operation<PhotoList> recentPhotosForUserOperation(qint32 userId, qint32 page);
    static Api::Operation<PhotoList> recentPhotosForPageOperation(qint32 pageId, qint32 page);
    static Api::Operation<PhotoList> recentPhotosAroundWorldOperation(qint32 page);

    // Parsers of "output": non-object elements are skipped; ids read 0 when null or missing,
    // counts 100 when null and 0 when missing, texts "" when null and unset when missing.
    static AlbumList parseAlbums(const QJsonValue &output);
    // `askedAlbumId`: the album whose photos were asked for (0: none), never taken as a photo's id.
    static PhotoList parsePhotos(const QJsonValue &output, qint32 askedAlbumId = 0);

private:
    void sendAlbums(const Api::Operation<AlbumList> &operation,
                    void (PhotoManagerDelegate::*succeeded)(const AlbumList &),
                    Api::Failed<PhotoManagerDelegate> failed);
    void sendPhotos(const Api::Operation<PhotoList> &operation,
                    void (PhotoManagerDelegate::*succeeded)(const PhotoList &),
                    Api::Failed<PhotoManagerDelegate> failed);

    WeakDelegate<PhotoManagerDelegate> m_delegate;
};
