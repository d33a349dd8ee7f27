/*
 * Gives every entity type its generated accessors and keeps the User and Feed relationships
 * consistent in both directions. Each header attribute list is expanded once per type into
 * values(), textBytes(), attributes(), valueForKey() and setValueForKey(), so all five walk the
 * same attributes in the same order. Reads turn an unset optional into an invalid QVariant. Writes
 * go through setOrUnset, where an invalid QVariant clears the attribute and any other value is
 * converted by the assign overload for the member's type. The add, take and set methods update a
 * child's back-pointer and its owner's list together, and destructors clear back-pointers that
 * still aim at the dying owner.
 */
#include "core/entities.h"

#include "core/jsonread.h"

#include <algorithm>
#include <limits>

namespace {

// An unset attribute becomes an invalid QVariant, which setOrUnset reads back as unset, so a value
// read and written again round-trips.
QVariant toVariant(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant toVariant(const std::optional<qint32> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant toVariant(const std::optional<bool> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Assignments accept the value's own type and its plain textual or numeric forms; anything else
// leaves the attribute as it was.
bool assign(std::optional<QString> &member, const QVariant &value)
{
    // Text takes strings, byte arrays and whole numbers (Int 42 is stored as "42"); a Double or
    // Bool is refused and the attribute keeps its old value.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        member = value.toString();
        return true;
    default:
        return false;
    }
}

// Every accepted kind is first widened to qint64, so one range check below covers them all; a
// string is trimmed, so " 12 " gives 12, while "1.5" fails toLongLong and is refused.
bool assign(std::optional<qint32> &member, const QVariant &value)
{
    bool ok = false;
    qint64 number = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        number = value.toLongLong(&ok);
        break;
    case QMetaType::Bool:
        number = value.toBool() ? 1 : 0;
        ok = true;
        break;
    // The cast truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
    case QMetaType::Double:
        number = qint64(value.toDouble());
        ok = true;
        break;
    case QMetaType::QString:
        number = value.toString().trimmed().toLongLong(&ok, 10);
        break;
    default:
        return false;
    }
    // A value that parsed but does not fit, such as LongLong 3000000000, is refused and leaves the
    // member as it was.
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        return false;
    member = qint32(number);
    return true;
}

// Each accepted kind is judged by JsonRead::truth on its JSON form; a kind outside this list, such
// as a QByteArray, is refused.
bool assign(std::optional<bool> &member, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        member = JsonRead::truth(QJsonValue::fromVariant(value));
        return true;
    default:
        return false;
    }
}

// An invalid QVariant always succeeds by clearing the attribute, so setValueForKey returns false
// only for an unknown key or a refused value.
template<class Member> bool setOrUnset(Member &member, const QVariant &value)
{
    if (!value.isValid()) {
        member.reset();
        return true;
    }
    return assign(member, value);
}

// Two bytes per QChar: "abc" weighs 6 and an unset text weighs 0. The template below is less
// specialized, so overload resolution picks this one for text and the template for every other
// member type, which weighs 0.
qint64 textBytesOf(const std::optional<QString> &text)
{
    return text ? text->size() * qint64(sizeof(QChar)) : 0;
}

template<class Value> qint64 textBytesOf(const std::optional<Value> &)
{
    return 0;
}

// Removes every entry that holds this exact object, matched by address, and keeps the order of the
// rest.
template<class Child> void detachFrom(std::vector<std::shared_ptr<Child>> &list, const Child *child)
{
    list.erase(std::remove_if(list.begin(), list.end(), [child](const auto &item) { return item.get() == child; }),
               list.end());
}

}

// Each of these macros is applied to the (kind, name) pairs of one attribute list, so the getter
// and setter chains compare the key against every attribute name in list order.
#define QUORVIA_DESCRIBE_ATTRIBUTE(kind, name) AttributeDescription{#name, AttributeKind::kind},
#define QUORVIA_GET_ATTRIBUTE(kind, name)                                                                              \
    if (key == QLatin1String(#name))                                                                                   \
        return toVariant(name);
#define QUORVIA_SET_ATTRIBUTE(kind, name)                                                                              \
    if (key == QLatin1String(#name))                                                                                   \
        return setOrUnset(name, value);

// Appended in attribute-list order, which is the order attributes() reports.
#define QUORVIA_APPEND_ATTRIBUTE(kind, name) list.append(toVariant(name));
#define QUORVIA_ADD_TEXT_BYTES(kind, name) bytes += textBytesOf(name);

// An unknown key reads as an invalid QVariant, the same as an unset attribute; only setValueForKey
// tells the two apart, by returning false.
#define QUORVIA_DEFINE_ENTITY(Type, ATTRIBUTES)                                                                        \
    QVariantList Type::values() const                                                                                  \
    {                                                                                                                  \
        QVariantList list;                                                                                             \
        list.reserve(qsizetype(attributes().size()));                                                                  \
        ATTRIBUTES(QUORVIA_APPEND_ATTRIBUTE)                                                                           \
        return list;                                                                                                   \
    }                                                                                                                  \
    qint64 Type::textBytes() const                                                                                     \
    {                                                                                                                  \
        qint64 bytes = 0;                                                                                              \
        ATTRIBUTES(QUORVIA_ADD_TEXT_BYTES)                                                                             \
        return bytes;                                                                                                  \
    }                                                                                                                  \
    const std::vector<AttributeDescription> &Type::attributes() const                                                  \
    {                                                                                                                  \
        static const std::vector<AttributeDescription> list{ATTRIBUTES(QUORVIA_DESCRIBE_ATTRIBUTE)};                   \
        return list;                                                                                                   \
    }                                                                                                                  \
    QVariant Type::valueForKey(const QString &key) const                                                               \
    {                                                                                                                  \
        ATTRIBUTES(QUORVIA_GET_ATTRIBUTE)                                                                              \
        return {};                                                                                                     \
    }                                                                                                                  \
    bool Type::setValueForKey(const QString &key, const QVariant &value)                                               \
    {                                                                                                                  \
        ATTRIBUTES(QUORVIA_SET_ATTRIBUTE)                                                                              \
        return false;                                                                                                  \
    }

QUORVIA_DEFINE_ENTITY(User, QUORVIA_USER_ATTRIBUTES)
QUORVIA_DEFINE_ENTITY(Feed, QUORVIA_FEED_ATTRIBUTES)
QUORVIA_DEFINE_ENTITY(Page, QUORVIA_PAGE_ATTRIBUTES)
QUORVIA_DEFINE_ENTITY(Photo, QUORVIA_PHOTO_ATTRIBUTES)
QUORVIA_DEFINE_ENTITY(Album, QUORVIA_ALBUM_ATTRIBUTES)
QUORVIA_DEFINE_ENTITY(Comment, QUORVIA_COMMENT_ATTRIBUTES)
QUORVIA_DEFINE_ENTITY(Category, QUORVIA_CATEGORY_ATTRIBUTES)
QUORVIA_DEFINE_ENTITY(Mail, QUORVIA_MAIL_ATTRIBUTES)
QUORVIA_DEFINE_ENTITY(MailDetail, QUORVIA_MAILDETAIL_ATTRIBUTES)
QUORVIA_DEFINE_ENTITY(Message, QUORVIA_MESSAGE_ATTRIBUTES)
QUORVIA_DEFINE_ENTITY(Notification, QUORVIA_NOTIFICATION_ATTRIBUTES)
QUORVIA_DEFINE_ENTITY(Module, QUORVIA_MODULE_ATTRIBUTES)
QUORVIA_DEFINE_ENTITY(FriendRequest, QUORVIA_FRIENDREQUEST_ATTRIBUTES)
QUORVIA_DEFINE_ENTITY(BlogFeed, QUORVIA_BLOGFEED_ATTRIBUTES)
QUORVIA_DEFINE_ENTITY(ShareInfo, QUORVIA_SHAREINFO_ATTRIBUTES)

// Relationships keep their inverse: an entity added to a new owner leaves its former owner, and
// an owner that goes away clears the back-pointers of what it held.

User::~User()
{
    // Only back-pointers that still aim at this user are cleared. The children themselves stay
    // alive as long as other shared_ptrs hold them.
    for (const auto &module : moduleForUser)
        if (module->userForModule == this)
            module->userForModule = nullptr;
    for (const auto &page : pageForUser)
        if (page->userForPage == this)
            page->userForPage = nullptr;
}

void User::addModuleForUserObject(const std::shared_ptr<Module> &module)
{
    // A null entity, or one this user already owns, is ignored, so an entity never appears twice
    // in the list.
    if (!module || module->userForModule == this)
        return;
    // The entity is removed from its former owner's list before it is pointed here, so exactly one
    // list holds it.
    if (module->userForModule)
        detachFrom(module->userForModule->moduleForUser, module.get());
    module->userForModule = this;
    moduleForUser.push_back(module);
}

void User::addPageForUserObject(const std::shared_ptr<Page> &page)
{
    if (!page || page->userForPage == this)
        return;
    if (page->userForPage)
        detachFrom(page->userForPage->pageForUser, page.get());
    page->userForPage = this;
    pageForUser.push_back(page);
}

namespace {

// Moves `taken` into `held` (an owner's relationship) as `add` would one by one: whole when the
// owner holds none yet and none of them has an owner.
template<class Item, class Add>
void takeInto(std::vector<std::shared_ptr<Item>> &held, std::vector<std::shared_ptr<Item>> &&taken, User *owner,
              User *Item::*back, Add add)
{
    // The fast path needs an empty list here and no taken item that is null or already owned. For
    // example, three fresh modules handed to a user with none have their back-pointers set and the
    // vector moved in whole. Otherwise every item goes through add, which skips nulls and detaches
    // owned items. Either way, taken ends up empty.
    const bool whole = held.empty() &&
        std::all_of(taken.cbegin(), taken.cend(), [back](const auto &item) { return item && !((*item).*back); });
    if (!whole) {
        for (const auto &item : taken)
            add(item);
        taken.clear();
        return;
    }
    // The back-pointers are set before the move, while taken still holds the items.
    for (const auto &item : taken)
        (*item).*back = owner;
    held = std::move(taken);
}

}

void User::takeModules(std::vector<std::shared_ptr<Module>> &&modules)
{
    takeInto(moduleForUser, std::move(modules), this, &Module::userForModule,
             [this](const std::shared_ptr<Module> &module) { addModuleForUserObject(module); });
}

void User::takePages(std::vector<std::shared_ptr<Page>> &&pages)
{
    takeInto(pageForUser, std::move(pages), this, &Page::userForPage,
             [this](const std::shared_ptr<Page> &page) { addPageForUserObject(page); });
}

Feed::~Feed()
{
    for (const auto &photo : photoForFeed)
        if (photo->feedForPhoto == this)
            photo->feedForPhoto = nullptr;
    if (shareInfoForFeed && shareInfoForFeed->feedForShareInfo == this)
        shareInfoForFeed->feedForShareInfo = nullptr;
}

void Feed::addPhotoForFeedObject(const std::shared_ptr<Photo> &photo)
{
    if (!photo || photo->feedForPhoto == this)
        return;
    if (photo->feedForPhoto)
        detachFrom(photo->feedForPhoto->photoForFeed, photo.get());
    photo->feedForPhoto = this;
    photoForFeed.push_back(photo);
}

void Feed::setShareInfoForFeed(const std::shared_ptr<ShareInfo> &shareInfo)
{
    // Setting the same object again changes nothing, so the back-pointer is not cleared and then
    // set again.
    if (shareInfo == shareInfoForFeed)
        return;
    // The share info being replaced stops pointing here, but only if it still named this feed.
    if (shareInfoForFeed && shareInfoForFeed->feedForShareInfo == this)
        shareInfoForFeed->feedForShareInfo = nullptr;
    // A share info taken from another feed is removed from that feed, so the relationship stays
    // one-to-one. For example, with S held by feed A, B->setShareInfoForFeed(S) leaves A with none
    // and S pointing at B.
    if (shareInfo && shareInfo->feedForShareInfo && shareInfo->feedForShareInfo != this)
        shareInfo->feedForShareInfo->shareInfoForFeed.reset();
    shareInfoForFeed = shareInfo;
    if (shareInfo)
        shareInfo->feedForShareInfo = this;
}
