#pragma once

#include "core/apioperation.h"
#include "core/weakdelegate.h"
#include "feed/feedparser.h"

#include <QObject>
#include <QString>

#include <optional>

// Home-feed pages and the single item.
class FeedDelegate
{
public:
    virtual ~FeedDelegate() = default;
    virtual void getFeedsFromWebserviceSuccessfullyWith(const FeedList & /*feeds*/) { }
    virtual void getFeedsFromWebserviceError(const QString & /*error*/) { }
    virtual void getFeedWithFeedIDSuccessfullyWith(const std::shared_ptr<Feed> & /*feed*/) { }
    virtual void getFeedWithFeedIDError(const QString & /*error*/) { }
};

// Pages of one member's wall.
class ProfileFeedDelegate
{
public:
    virtual ~ProfileFeedDelegate() = default;
    virtual void getFeedForProfileWithUserIDSuccessfully(const FeedList & /*feeds*/) { }
    virtual void getFeedForProfileWithUserIDError(const QString & /*error*/) { }
};

// Likes, unlikes, comments and deletes of items of any module.
class FeedCellManagerDelegate
{
public:
    virtual ~FeedCellManagerDelegate() = default;
    virtual void getLikeButtonStatusSuccessfully(bool /*liked*/) { }
    virtual void getLikeButtonStatusError(const QString & /*error*/) { }
    virtual void getUnlikeButtonStatusSuccessfully(bool /*unliked*/) { }
    virtual void getUnlikeButtonStatusError(const QString & /*error*/) { }
    virtual void getCommentsForFeedSuccessfully(const CommentList & /*comments*/) { }
    virtual void getCommentsForFeedError(const QString & /*error*/) { }
    virtual void insertCommentIntoFeedSuccessfully(bool /*inserted*/) { }
    virtual void insertCommentIntoFeedError(const QString & /*error*/) { }
    virtual void deleteFeedWithFeedIDSuccessfully() { }
    virtual void deleteFeedWithFeedIDError(const QString & /*error*/) { }
};

// The news feed's data manager; also likes, unlikes and comments on the items of every other
// module, named by item id and type ("marketplace", "video", "music_song", "blog", "photo", ...).
//
// Each request answers the delegate that was set when it was sent, and only while that object
// still exists, so a screen that set itself later never receives another screen's answer.
// A like or unlike as the site answered it: taken, or a like whose answer did not say the site
// recorded it. A refusal (a like answered "like": false among them) fails the request instead.
struct ItemLikeAnswer
{
    bool taken = false;
};

class FeedManager : public QObject
{
public:
    static FeedManager &defaultManager();
    explicit FeedManager(QObject *parent = nullptr);

    void setFeedDelegate(FeedDelegate *delegate) { m_feedDelegate = delegate; }
    FeedDelegate *feedDelegate() const { return m_feedDelegate.get(); }
    void setProfileFeedDelegate(ProfileFeedDelegate *delegate) { m_profileFeedDelegate = delegate; }
    ProfileFeedDelegate *profileFeedDelegate() const { return m_profileFeedDelegate.get(); }
    void setFeedCellManagerDelegate(FeedCellManagerDelegate *delegate) { m_feedCellManagerDelegate = delegate; }
    FeedCellManagerDelegate *feedCellManagerDelegate() const { return m_feedCellManagerDelegate.get(); }

    // A page of the home feed; the site knows the member by the token, so `userId` is not sent.
    void getFeedsFromWebserviceWith(qint32 userId, qint32 page);
    void getFeedForProfileWithUserID(qint32 userId, qint32 page);
    void getFeedWithFeedID(qint32 itemId, const QString &type);
    void isLikeButtonPressedCompletelyWithFeedID(qint32 itemId, const QString &type);
    void unlikeRequestCompletelyWithFeedID(qint32 itemId, const QString &type);
    void getCommentsForFeedWithItemID(qint32 itemId, const QString &type, qint32 page);
    void insertCommentIntoFeedWithItemId(qint32 itemId, const QString &type, const QString &comment);
    void deleteFeedWithFeedId(qint32 itemId, const QString &type);

    // The operations behind them, for callers that take the answer themselves (Api::call).
    static Api::Operation<FeedList> feedPageOperation(qint32 page);
    static Api::Operation<FeedList> profileFeedOperation(qint32 userId, qint32 page);
    // The item asked for, by its id and type; null when the answer holds no item or another one.
    static Api::Operation<std::shared_ptr<Feed>> itemOperation(qint32 itemId, const QString &type);
    static inline const QString NoItemText = Api::NoItemText;
    // A like (true: whether the site says it is liked) or an unlike (always true).
    static Api::Operation<bool> likeOperation(qint32 itemId, const QString &type, bool like);
    // The same request, read for what the site did: screens that show the change use this one.
    static Api::Operation<ItemLikeAnswer> itemLikeOperation(qint32 itemId, const QString &type, bool like);
    static Api::Operation<CommentList> commentsOperation(qint32 itemId, const QString &type, qint32 page);
    static Api::Operation<Api::Done> insertCommentOperation(qint32 itemId, const QString &type, const QString &comment);
    static Api::Operation<Api::Done> deleteOperation(qint32 itemId, const QString &type);
    // What a member is told when the site did not delete an item (the row is back in its place).
    static inline const QString DeleteFailedText = QStringLiteral("The item could not be deleted. Please try again.");

    // Requests in flight run to their end: their answers only reach delegates that still exist,
    // so a screen that went away is never called, and a screen that stays still gets its answer.
    void cancelAllRequests() { }

private:
    WeakDelegate<FeedDelegate> m_feedDelegate;
    WeakDelegate<ProfileFeedDelegate> m_profileFeedDelegate;
    WeakDelegate<FeedCellManagerDelegate> m_feedCellManagerDelegate;
};
