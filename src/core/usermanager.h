#pragma once

#include "core/apioperation.h"
#include "core/delegateslot.h"
#include "core/entities.h"
#include "core/pictureupload.h"

#include <QImage>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <vector>

class UserDelegate
{
public:
    virtual ~UserDelegate() = default;
    virtual void getUserInfoFromWebserviceSuccessfullyWith(const std::shared_ptr<User> &user) { Q_UNUSED(user) }
    virtual void getUserInfoFromWebserviceError(const QString &error) { Q_UNUSED(error) }
    virtual void getFriendsSuccessfullyWith(const UserList &friends) { Q_UNUSED(friends) }
    virtual void getFriendsError(const QString &error) { Q_UNUSED(error) }
    virtual void searchFriendsSuccessfullyWithFriends(const UserList &friends) { Q_UNUSED(friends) }
    virtual void searchFriendsError(const QString &error) { Q_UNUSED(error) }
    virtual void registerForNotificationSuccessfully() { }
    virtual void registerForNotificationError(const QString &error) { Q_UNUSED(error) }
    virtual void addFriendSuccessfully() { }
    virtual void addFriendError(const QString &error) { Q_UNUSED(error) }
    // The whole body of the upload answer.
    virtual void uploadProfileSuccessfullyWithProfileUrl(const QString &body) { Q_UNUSED(body) }
    virtual void uploadProfileError(const QString &error) { Q_UNUSED(error) }
};

// Member data: one member with modules, pages and badge counters, friend lists and searches,
// the device registration for pushes, friend requests and the profile-picture upload.
class UserManager
{
public:
    static UserManager &defaultManager();

    void setDelegate(UserDelegate *delegate);
    UserDelegate *delegate() const;

    // The member entity of the most recent member request.
    std::shared_ptr<User> user() const;

    void userInfoFromWebserviceWith(qint32 userId);
    void getAllFriendsWithUserId(qint32 userId, qint32 page);
    void getAllFriendsWithSearchString(const QString &searchString);
    void searchFriendsWithUserId(qint32 userId, const QString &searchString);
    void addFriendWithFriendId(qint32 friendId);
    void registerForNotificationWith(qint32 userId, const std::optional<QString> &email, const QString &deviceToken);
    // The picture is encoded on worker threads first, then sent.
    void uploadProfileImageWithImage(const QImage &image, qint32 editProfile);
    // A picture as the site takes it for the member: JPEG at quality 20 under "image".
    static Api::Pictures profilePicture(const QImage &image);
    // The avatar upload without its picture; its result is the answer's whole body.
    static Api::Operation<QString> profilePictureOperation(qint32 editProfile);

    // The operations behind them, for callers that take the answer themselves.
    static Api::Operation<std::shared_ptr<User>> userInfoOperation(qint32 userId, const std::shared_ptr<User> &user);
    static Api::Operation<UserList> friendsOperation(qint32 userId, qint32 page);
    static Api::Operation<UserList> friendsByTextOperation(const QString &searchString);
    static Api::Operation<UserList> memberSearchOperation(qint32 userId, const QString &searchString);

    // The mobile form of a site link, as Routes::convertLinkToMobileLink makes it.
    static QString convertLinkToMobileLink(const QString &link);
    // The module link rule: "/browse" removed; then "do=" becomes "do=mobile" when the link holds
    // "do" anywhere, else a link with "/" gets its mobile form; otherwise it stays.
    static QString mobileModuleLink(const QString &link);

    // Fills `user` from a member answer ("output" and "quorvia"), adding its modules and pages.
    static void fillUser(User &user, const QJsonObject &answer);
    // Friend-list records; `pictureKey` names the picture field of the operation.
    enum class FriendSource { Friends, SearchByText, MemberSearch };
    static UserList friendsFrom(const QJsonValue &records, FriendSource source, bool mailMode);

private:
    UserManager() = default;
    DelegateSlot<UserDelegate> m_delegate;
    std::shared_ptr<User> m_user;
};
