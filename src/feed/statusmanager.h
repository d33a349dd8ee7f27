#pragma once

#include "core/apioperation.h"
#include "core/pictureupload.h"
#include "core/weakdelegate.h"
#include "feed/feedparser.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

// Results of posts to a wall, and the upload progress of the posts that carry pictures.
class StatusManagerDelegate
{
public:
    virtual ~StatusManagerDelegate() = default;
    virtual void postStatusWithPrivacyIDSuccessully() { }
    virtual void postStatusWithPrivacyIDError(const QString & /*error*/) { }
    virtual void postStatusWithImagesSuccessfully() { }
    virtual void postStatusWithImagesError(const QString & /*error*/) { }
    virtual void postStatusWithAlbumIDSuccessfully() { }
    virtual void postStatusWithAlbumIDError(const QString & /*error*/) { }
    virtual void postStatusForPageSuccessfullyWith(const QString & /*message*/) { }
    virtual void postStatusForPageErrorWith(const QString & /*message*/) { }
    // How many of the post's pictures are ready to go, as they are encoded before the upload starts.
    virtual void preparedPictures(int /*done*/, int /*total*/) { }
    // The fraction of the upload sent, 0.0 to 1.0; it never goes back and reaches 1.0 before the result.
    virtual void updateProcessWithPercentage(double /*fraction*/) { }
};

// The member's own albums.
class AlbumManagerDelegate
{
public:
    virtual ~AlbumManagerDelegate() = default;
    virtual void getUserAlbumsSuccessfullyWithAlbums(const AlbumList & /*albums*/) { }
    virtual void getUserAlbumsError(const QString & /*error*/) { }
    virtual void addUserAlbumSuccessFully() { }
    virtual void addUserAlbumError(const QString & /*error*/) { }
};

// Posts statuses and photos to the member's own wall, a friend's wall, a page or an event, and
// lists and creates the member's albums. Pictures are encoded at full pixel size on worker threads
// before the request starts (the delegate hears how many are ready), then uploaded. Each request
// answers the delegate set when it was sent, while it exists.
class StatusManager : public QObject
{
public:
    static StatusManager &defaultManager();
    explicit StatusManager(QObject *parent = nullptr);

    void setStatusManagerDelegate(StatusManagerDelegate *delegate) { m_statusManagerDelegate = delegate; }
    StatusManagerDelegate *statusManagerDelegate() const { return m_statusManagerDelegate.get(); }
    void setAlbumManagerDelegate(AlbumManagerDelegate *delegate) { m_albumManagerDelegate = delegate; }
    AlbumManagerDelegate *albumManagerDelegate() const { return m_albumManagerDelegate.get(); }

    // Own wall.
    void postStatusWithPrivacyID(qint32 privacy, const QString &statusInfo);
    void postStatusWithPrivacyID(qint32 privacy, const QImage &image, const QString &statusInfo);
    // Several pictures, or pictures into an album: a text the member typed goes with them as
    // "status_info" (as it does on a friend's wall); without one the request holds no text.
    void postStatusWithImages(const QList<QImage> &images, const QString &statusInfo = {});
    void postStatusWithAlbumID(qint32 albumId, const QList<QImage> &images, const QString &statusInfo = {});

    // A friend's wall: `ownerId` is the member who writes, `parentId` the friend.
    void postStatusForFriendWithOwnerId(qint32 ownerId, const QString &status, qint32 privacy, qint32 parentId);
    void postStatusForFriendWithOwnerId(qint32 ownerId, const QString &status, qint32 privacy, qint32 parentId,
                                        const QImage &image);
    void postStatusForFriendWithOwnerId(qint32 ownerId, const QString &status, qint32 privacy, qint32 parentId,
                                        const QList<QImage> &images);

    // A page's or an event's wall; `type` is "pages" or "event".
    void postStatusForPageWithPageId(qint32 pageId, const QString &status, const QString &statusInfo, qint32 ownerId,
                                     const QString &type);
    void postStatusForPageWithPageId(qint32 pageId, const QString &status, const QString &statusInfo, qint32 ownerId,
                                     const QImage &image, const QString &type);

    void getUserAlbums();
    static Api::Operation<AlbumList> userAlbumsOperation();
    void addUserAlbumWithTitle(const QString &title, const QString &description, const QString &privacy,
                               const QString &privacyComment);

private:
    void post(const Api::Operation<Api::Done> &operation, void (StatusManagerDelegate::*succeeded)(),
              Api::Failed<StatusManagerDelegate> failed);
    void postWithPictures(Api::Operation<Api::Done> operation, const Api::Pictures &pictures,
                          Api::Delivered<StatusManagerDelegate, Api::Done> succeeded,
                          Api::Failed<StatusManagerDelegate> failed);
    void postWithPictures(Api::Operation<Api::Done> operation, const Api::Pictures &pictures,
                          void (StatusManagerDelegate::*succeeded)(), Api::Failed<StatusManagerDelegate> failed);
    void postStatusForFriendWithOwnerId(qint32 ownerId, const QString &status, qint32 privacy, qint32 parentId,
                                        const QList<QImage> &images, bool several);
    void postToPage(qint32 pageId, const QString &status, const QString &statusInfo, qint32 ownerId,
                    const QString &type, const QImage *image);

    WeakDelegate<StatusManagerDelegate> m_statusManagerDelegate;
    WeakDelegate<AlbumManagerDelegate> m_albumManagerDelegate;
};
