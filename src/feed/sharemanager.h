#pragma once

#include "core/apioperation.h"
#include "core/entities.h"
#include "core/weakdelegate.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

// Chosen friends keyed by their row in the search result ("0", "1", ...).
using SelectedFriends = QMap<QString, std::shared_ptr<User>>;

// Results of sharing an item again on walls (and of the e-mail share and friend list, which no
// screen uses yet).
class ShareManagerDeleagate
{
public:
    virtual ~ShareManagerDeleagate() = default;
    // YES when the site took the share; NO when it refused it (for instance a recent repeat).
    virtual void shareFeedToYourWallSuccessfully(bool /*taken*/) { }
    virtual void shareFeedToYourWallError(const QString & /*error*/) { }
    virtual void shareFeedOnFriendsWallSuccessfully(bool /*taken*/) { }
    virtual void shareFeedOnFriendsWallError(const QString & /*error*/) { }
    virtual void getFriendsSuccessfullyWith(const UserList & /*friends*/) { }
    virtual void getFriendsError(const QString & /*error*/) { }
    virtual void shareFeedToEmailSuccessfully() { }
    virtual void shareFeedToEmailError(const QString & /*error*/) { }
};

// Sends wall shares ("accountapi.postShare"). Each request answers the delegate set when it was
// sent, while that object exists.
class ShareManager : public QObject
{
public:
    static ShareManager &defaultManager();
    explicit ShareManager(QObject *parent = nullptr);

    void setShareManagerDelegate(ShareManagerDeleagate *delegate) { m_shareManagerDelegate = delegate; }
    ShareManagerDeleagate *shareManagerDelegate() const { return m_shareManagerDelegate.get(); }

    // Shares the item (`itemId` of module `parentModule`) on the member's own wall. `parentFeedId`
    // names the feed entry and is not sent.
    void shareFeedOnYourWallWithPostType(qint32 postType, const QString &postContent, qint32 itemId,
                                         qint32 parentFeedId, const QString &parentModule);
    // Shares the item on the walls of the chosen friends; none chosen sends an empty list.
    void shareFeedOnFriendsWallWithPostType(qint32 postType, const QString &postContent, qint32 itemId,
                                            const QString &parentModule, const SelectedFriends &friends);

    void getFriendsWithUserId(qint32 userId, qint32 page);
    void shareFeedToEmailWithEmailAddress(const QString &to, const QString &subject, const QString &message,
                                          qint32 feedId);

    // The share operations, for callers that take the answer themselves. The own-wall share's
    // result says whether the site took it.
    static Api::Operation<bool> ownWallShareOperation(qint32 postType, const QString &postContent, qint32 itemId,
                                                      const QString &parentModule);
    static Api::Operation<bool> friendsWallShareOperation(qint32 postType, const QString &postContent, qint32 itemId,
                                                          const QString &parentModule, const SelectedFriends &friends);

    // The "friends" field: a JSON array of the friends' ids as decimal texts.
    static QString friendsField(const SelectedFriends &friends);

private:
    WeakDelegate<ShareManagerDeleagate> m_shareManagerDelegate;
};
