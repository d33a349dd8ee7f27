#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

// The records parsed from the site's answers. Every attribute starts unset, which stays
// distinguishable from "", 0 and false. Entities are created through EntityStore::create<T>()
// and are never merged: the same member parsed twice is two entities.

enum class AttributeKind { Text, Integer, Flag };

struct AttributeDescription
{
    const char *name;
    AttributeKind kind;
};

class Entity
{
public:
    virtual ~Entity() = default;
    virtual const char *entityName() const = 0;
    virtual const std::vector<AttributeDescription> &attributes() const = 0;
    // Key-value access by attribute name. An unset attribute reads as an invalid QVariant.
    virtual QVariant valueForKey(const QString &key) const = 0;
    // Sets an attribute from a QVariant of a fitting type; an invalid QVariant unsets it.
    // Returns false for an unknown key.
    virtual bool setValueForKey(const QString &key, const QVariant &value) = 0;
    // Every attribute's value in the order of attributes(); unset ones as invalid QVariants.
    virtual QVariantList values() const = 0;
    // The bytes its texts hold (two a character), what a large answer makes it weigh in memory.
    virtual qint64 textBytes() const = 0;

    qint64 storeId = 0; // row id in the store file, 0 until first saved
};

#define QUORVIA_ENTITY_TYPE_Text QString
#define QUORVIA_ENTITY_TYPE_Integer qint32
#define QUORVIA_ENTITY_TYPE_Flag bool
#define QUORVIA_ENTITY_MEMBER(kind, name) std::optional<QUORVIA_ENTITY_TYPE_##kind> name;

#define QUORVIA_DECLARE_ENTITY(Type, ATTRIBUTES)                                                                       \
    const char *entityName() const override                                                                            \
    {                                                                                                                  \
        return #Type;                                                                                                  \
    }                                                                                                                  \
    const std::vector<AttributeDescription> &attributes() const override;                                              \
    QVariant valueForKey(const QString &key) const override;                                                           \
    bool setValueForKey(const QString &key, const QVariant &value) override;                                           \
    QVariantList values() const override;                                                                              \
    qint64 textBytes() const override;                                                                                 \
    static const char *staticEntityName()                                                                              \
    {                                                                                                                  \
        return #Type;                                                                                                  \
    }                                                                                                                  \
    ATTRIBUTES(QUORVIA_ENTITY_MEMBER)

class User;
class Feed;
class Page;
class Photo;
class Album;
class Comment;
class Category;
class Mail;
class MailDetail;
class Message;
class Notification;
class Module;
class FriendRequest;
class BlogFeed;
class ShareInfo;

// clang-format does not settle on one layout for these attribute lists (each run moves them
// again), so the formatting check leaves this part as written.
// clang-format off
#define QUORVIA_USER_ATTRIBUTES(X)                                                                                     \
    X(Integer, uID)                                                                                                    \
    X(Text, uName) X(Text, uFullName) X(Text, uEmail) X(Text, uImage) X(Text, uImage100) X(Text, uImage150)            \
        X(Text, uImage200) X(Text, uCoverImageUrl) X(Text, uAge) X(Text, uBirthday) X(Text, uGender)                   \
            X(Text, uLocation) X(Text, uLastLogin) X(Text, uMemberSince) X(Text, uMembership) X(Text, userInfoDict)    \
                X(Flag, uIsActive) X(Flag, uIsFriend) X(Flag, uIsFriendRequested) X(Integer, uNumberFriends)           \
                    X(Integer, uNumberMails) X(Integer, uNumberNotifications) X(Integer, uNumberMutualFriends)         \
                        X(Integer, uProfileViews) X(Integer, uRSSSucribers)

class User : public Entity
{
public:
    QUORVIA_DECLARE_ENTITY(User, QUORVIA_USER_ATTRIBUTES)
    ~User() override;
    // Relationships in use, kept in the order the entities were added.
    std::vector<std::shared_ptr<Module>> moduleForUser;
    std::vector<std::shared_ptr<Page>> pageForUser;
    // Adding an entity that belongs to another owner moves it here (the inverse stays exact).
    void addModuleForUserObject(const std::shared_ptr<Module> &module);
    void addPageForUserObject(const std::shared_ptr<Page> &page);
    // Takes a list read for this member as added one by one, moving it whole when there is none
    // yet (a long list read aside joins in one move, not a search per entity).
    void takeModules(std::vector<std::shared_ptr<Module>> &&modules);
    void takePages(std::vector<std::shared_ptr<Page>> &&pages);
};

#define QUORVIA_FEED_ATTRIBUTES(X)                                                                                     \
    X(Integer, fID)                                                                                                    \
    X(Integer, fItemID) X(Integer, fParentID) X(Integer, fFriendID) X(Text, fType) X(Text, fParentModule)              \
        X(Text, fUserName) X(Text, fUserImage) X(Text, fTitle) X(Text, fStatus) X(Text, fLink) X(Text, fLinkContent)   \
            X(Text, fImage) X(Text, fIcon) X(Text, fDate) X(Integer, fNumberLikes) X(Integer, fNumberComments)         \
                X(Flag, fIsLiked) X(Flag, fIsLikeEnabled) X(Flag, fIsCommentEnabled) X(Flag, fIsShareEnabled)          \
                    X(Flag, fIsPostedEnabled) X(Flag, fCanDelete)

class Feed : public Entity
{
public:
    QUORVIA_DECLARE_ENTITY(Feed, QUORVIA_FEED_ATTRIBUTES)
    ~Feed() override;
    std::vector<std::shared_ptr<Photo>> photoForFeed; // in creation order
    std::shared_ptr<ShareInfo> shareInfoForFeed;
    // When the site said fDate, so that it shows aged as of when it is shown (Ages).
    QDateTime fDateSaidAt;
    void addPhotoForFeedObject(const std::shared_ptr<Photo> &photo);
    void setShareInfoForFeed(const std::shared_ptr<ShareInfo> &shareInfo);
};

#define QUORVIA_PAGE_ATTRIBUTES(X)                                                                                     \
    X(Integer, pID)                                                                                                    \
    X(Text, pTitle) X(Text, pCategory) X(Text, pImageUrl) X(Text, pCoverImageUrl) X(Integer, pLikeID)                  \
        X(Integer, pNumberLikes) X(Integer, pNumberComments) X(Integer, pOwnerId)

class Page : public Entity
{
public:
    QUORVIA_DECLARE_ENTITY(Page, QUORVIA_PAGE_ATTRIBUTES)
    User *userForPage = nullptr;
};

#define QUORVIA_PHOTO_ATTRIBUTES(X)                                                                                    \
    X(Integer, pID) X(Text, pImageUrl) X(Flag, pIsLiked) X(Integer, pNumberLikes) X(Integer, pNumberComments)

class Photo : public Entity
{
public:
    QUORVIA_DECLARE_ENTITY(Photo, QUORVIA_PHOTO_ATTRIBUTES)
    Feed *feedForPhoto = nullptr;
};

#define QUORVIA_ALBUM_ATTRIBUTES(X)                                                                                    \
    X(Integer, alID)                                                                                                   \
    X(Text, alName) X(Text, alDescription) X(Text, alDate) X(Text, alImageUrl) X(Integer, alNumberPhotos)

class Album : public Entity
{
public:
    QUORVIA_DECLARE_ENTITY(Album, QUORVIA_ALBUM_ATTRIBUTES)
};

#define QUORVIA_COMMENT_ATTRIBUTES(X) X(Text, cUserName) X(Text, cUserImage) X(Text, cContent) X(Text, cDate)

class Comment : public Entity
{
public:
    QUORVIA_DECLARE_ENTITY(Comment, QUORVIA_COMMENT_ATTRIBUTES)
};

#define QUORVIA_CATEGORY_ATTRIBUTES(X) X(Integer, cID) X(Text, cName)

class Category : public Entity
{
public:
    QUORVIA_DECLARE_ENTITY(Category, QUORVIA_CATEGORY_ATTRIBUTES)
};

#define QUORVIA_MAIL_ATTRIBUTES(X)                                                                                     \
    X(Integer, mThreadID)                                                                                              \
    X(Integer, mUserID) X(Text, mUserName) X(Text, mUserImageUrl) X(Text, mText) X(Text, mDate) X(Flag, mIsRead)       \
        X(Flag, mIsUserBlocked)

class Mail : public Entity
{
public:
    QUORVIA_DECLARE_ENTITY(Mail, QUORVIA_MAIL_ATTRIBUTES)
};

#define QUORVIA_MAILDETAIL_ATTRIBUTES(X)                                                                               \
    X(Integer, mdID) X(Integer, mdUserID) X(Text, mdText) X(Text, mdUserImageUrl) X(Text, mDate)

class MailDetail : public Entity
{
public:
    QUORVIA_DECLARE_ENTITY(MailDetail, QUORVIA_MAILDETAIL_ATTRIBUTES)
};

#define QUORVIA_MESSAGE_ATTRIBUTES(X)                                                                                  \
    X(Text, mID) X(Text, mFrom) X(Text, mTo) X(Text, mText) X(Text, mImageUrl) X(Flag, mIsComposing)

class Message : public Entity
{
public:
    QUORVIA_DECLARE_ENTITY(Message, QUORVIA_MESSAGE_ATTRIBUTES)
};

#define QUORVIA_NOTIFICATION_ATTRIBUTES(X)                                                                             \
    X(Integer, nID)                                                                                                    \
    X(Text, nText) X(Text, nIcon) X(Text, nDate) X(Text, nUserImageUrl) X(Integer, nUserID) X(Integer, nItemID)        \
        X(Text, nItemType) X(Text, nLink)

class Notification : public Entity
{
public:
    QUORVIA_DECLARE_ENTITY(Notification, QUORVIA_NOTIFICATION_ATTRIBUTES)
};

#define QUORVIA_MODULE_ATTRIBUTES(X)                                                                                   \
    X(Text, mName)                                                                                                     \
    X(Text, mModuleName) X(Text, mLink) X(Text, mImage) X(Text, mLocalIconName) X(Text, mPageName) X(Text, mPageImage)

class Module : public Entity
{
public:
    QUORVIA_DECLARE_ENTITY(Module, QUORVIA_MODULE_ATTRIBUTES)
    User *userForModule = nullptr;
};

#define QUORVIA_FRIENDREQUEST_ATTRIBUTES(X)                                                                            \
    X(Text, fRequestID) X(Integer, fUserID) X(Text, fName) X(Text, fImage) X(Text, fNotice) X(Text, fTime)

class FriendRequest : public Entity
{
public:
    QUORVIA_DECLARE_ENTITY(FriendRequest, QUORVIA_FRIENDREQUEST_ATTRIBUTES)
};

#define QUORVIA_BLOGFEED_ATTRIBUTES(X)                                                                                 \
    X(Integer, bID)                                                                                                    \
    X(Text, bTitle) X(Text, bContent) X(Text, bDate) X(Text, bImageUrl) X(Integer, bNumberLikes)                       \
        X(Integer, bNumberComments) X(Flag, bIsLiked)

class BlogFeed : public Entity
{
public:
    QUORVIA_DECLARE_ENTITY(BlogFeed, QUORVIA_BLOGFEED_ATTRIBUTES)
};

#define QUORVIA_SHAREINFO_ATTRIBUTES(X)                                                                                \
    X(Text, sTitle)                                                                                                    \
    X(Text, sContent) X(Text, sImage) X(Text, sLink) X(Text, sInfo) X(Text, sType) X(Text, sUserFullName)

class ShareInfo : public Entity
{
public:
    QUORVIA_DECLARE_ENTITY(ShareInfo, QUORVIA_SHAREINFO_ATTRIBUTES)
    Feed *feedForShareInfo = nullptr;
};

// A list of members, as the friend and search answers give them.
using UserList = QList<std::shared_ptr<User>>;

// Every entity type, for code that walks them all (the store's schema, tests).
#define QUORVIA_FOR_EACH_ENTITY(X)                                                                                     \
    X(User)                                                                                                            \
    X(Feed) X(Page) X(Photo) X(Album) X(Comment) X(Category) X(Mail) X(MailDetail) X(Message) X(Notification)          \
        X(Module) X(FriendRequest) X(BlogFeed) X(ShareInfo)
// clang-format on
