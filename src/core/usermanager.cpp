/*
 * Builds and sends the member's requests (the member's info, friend lists, friend search, friend
 * requests, push registration, a profile picture upload) and parses their answers into User,
 * Module and Page entities made by EntityStore. Each public send method pairs a static Operation
 * factory with Api::send, the member session's context and the delegate captured at call time, so
 * the parsing rules can be used without sending. The member's info is parsed in two stages: the
 * lists are read where the answer is parsed, and the values are filled later into the entity made
 * when the request went out, which m_user already holds. Every friend list goes through
 * friendsFrom; only the picture key differs by source.
 */
#include "core/usermanager.h"

#include "core/apioperation.h"
#include "core/entitystore.h"
#include "core/jsonread.h"
#include "core/logging.h"
#include "core/routes.h"
#include "core/sessionstate.h"
#include "platform/httpclient.h"
#include "platform/imageencoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace {

// The member's requests end with their session, as does the encoding of a new profile picture.
QObject *requestContext()
{
    return MemberSession::context();
}

QString number(qint32 value)
{
    return QString::number(value);
}

// A text of the member answer's "info": null gives "", a missing key or another kind nothing.
std::optional<QString> infoText(const QJsonObject &info, const QString &key)
{
    return JsonRead::text(info, key, QString());
}

QString textOnly(const QJsonObject &object, const QString &key)
{
    // Unlike infoText, any non-string (a number, null, a missing key) gives an empty string, so
    // Age and Gender are always overwritten. An Age of 42 sent as a number becomes "".
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

void fillInfo(User &user, const QJsonObject &output)
{
    const QJsonValue infoValue = output.value(QStringLiteral("info"));
    // Without an info object, the location, age, gender and the three dated texts keep whatever
    // the user held before.
    if (!infoValue.isObject())
        return;
    const QJsonObject info = infoValue.toObject();
    // Location is flattened to "" when JsonRead::text gives nothing; the three texts below keep an
    // empty optional then, so screens can tell absent from blank.
    user.uLocation = JsonRead::text(info, QStringLiteral("Location"), QString()).value_or(QString());
    user.uBirthday = textOnly(info, QStringLiteral("Age"));
    user.uGender = textOnly(info, QStringLiteral("Gender"));
    user.uLastLogin = infoText(info, QStringLiteral("Last Login"));
    user.uMemberSince = infoText(info, QStringLiteral("Member Since"));
    user.uMembership = infoText(info, QStringLiteral("Membership"));
}

void fillCounters(User &user, const QJsonObject &answer)
{
    // The counters sit under the answer's quorvia.notify, outside output, which is why fillValues
    // passes the whole answer here.
    const QJsonValue quorvia = answer.value(QStringLiteral("quorvia"));
    if (!quorvia.isObject())
        return;
    const QJsonValue notifyValue = quorvia.toObject().value(QStringLiteral("notify"));
    if (!notifyValue.isObject())
        return;
    const QJsonObject notify = notifyValue.toObject();
    // The site sends null for "too many to count".
    user.uNumberNotifications = JsonRead::integer(notify, QStringLiteral("notification"), 1000).value_or(0);
    user.uNumberMails = JsonRead::integer(notify, QStringLiteral("mail"), 1000).value_or(0);
    user.uNumberFriends = JsonRead::integer(notify, QStringLiteral("friend"), 1000).value_or(0);
}

void fillCover(User &user, const QJsonObject &output)
{
    // Only a null "cover_photo_exists" says there is none; its value is not read as a flag.
    if (output.value(QStringLiteral("cover_photo_exists")).isNull())
        return;
    // Only the 1024 size is read; when cover_photo is not an object, the address stays as it was.
    const QJsonValue cover = output.value(QStringLiteral("cover_photo"));
    if (cover.isObject())
        user.uCoverImageUrl = JsonRead::text(cover.toObject(), QStringLiteral("1024"));
}

// What a member's answer lists (their modules and the pages of their menu), read where the answer
// is parsed: entities of their own, not yet the member's.
struct MemberLists
{
    // Owned here until takeLists moves them into a User; userInfoOperation keeps them behind a
    // shared_ptr so its copyable filler can carry them and move them out once.
    std::vector<std::shared_ptr<Module>> modules;
    std::vector<std::shared_ptr<Page>> pages;
};

std::vector<std::shared_ptr<Module>> readModules(const QJsonObject &output)
{
    std::vector<std::shared_ptr<Module>> read;
    const QJsonValue appMod = output.value(QStringLiteral("appMod"));
    // A missing or non-object appMod reads as an empty object, so the member gets no modules and
    // the log shows 0.
    const QJsonObject modules = appMod.isObject() ? appMod.toObject() : QJsonObject();
    qCDebug(lcCore, "==================User Module  %d==================//", int(modules.size()));
    read.reserve(size_t(modules.size()));
    // QJsonObject iterates in key order, so the modules come out sorted by their keys in the
    // answer, not in the order the site wrote them.
    for (auto it = modules.begin(); it != modules.end(); ++it) {
        // A non-object entry is skipped and leaves no gap in the list.
        if (!it.value().isObject())
            continue;
        const QJsonObject entry = it.value().toObject();
        auto module = EntityStore::shared().create<Module>();
        module->mName = JsonRead::text(entry, QStringLiteral("phrase"), QStringLiteral("phrase"));
        // Only a present link is rewritten through mobileModuleLink; otherwise mLink keeps its
        // default.
        if (const std::optional<QString> link = JsonRead::text(entry, QStringLiteral("link")))
            module->mLink = UserManager::mobileModuleLink(*link);
        module->mImage = JsonRead::text(entry, QStringLiteral("icon"), QStringLiteral("icon"));
        module->mLocalIconName = JsonRead::text(entry, QStringLiteral("mobile_icon"), QStringLiteral("icon"));
        module->mModuleName = JsonRead::text(entry, QStringLiteral("module"), QStringLiteral("module"));
        read.push_back(std::move(module));
    }
    return read;
}

std::vector<std::shared_ptr<Page>> readPages(const QJsonObject &output)
{
    std::vector<std::shared_ptr<Page>> read;
    // Unlike modules, every page text falls back to an empty string rather than to a word, and
    // pages keep the order JsonRead::objects yields.
    for (const QJsonObject &element : JsonRead::objects(output.value(QStringLiteral("sidebar_item")))) {
        auto page = EntityStore::shared().create<Page>();
        page->pID = JsonRead::id(element, QLatin1StringView("page_id"));
        page->pTitle = JsonRead::text(element, QStringLiteral("title"), QString());
        page->pCategory = JsonRead::text(element, QStringLiteral("category_name"), QString());
        page->pImageUrl = JsonRead::text(element, QStringLiteral("icon_image"), QString());
        read.push_back(std::move(page));
    }
    return read;
}

QJsonObject outputOf(const QJsonObject &answer)
{
    const QJsonValue output = answer.value(QStringLiteral("output"));
    // A missing or non-object output gives an empty object, so every key read from it takes its
    // default. An answer that is only a notice gives id 0 and no lists.
    return output.isObject() ? output.toObject() : QJsonObject();
}

MemberLists readLists(const QJsonObject &answer)
{
    const QJsonObject output = outputOf(answer);
    // Only the lists, which can be long, are read here; fillValues reads the rest separately, so
    // userInfoOperation can split the work between the parse and the filler.
    return MemberLists{readModules(output), readPages(output)};
}

// The member's own values (no list among them): a few keys, read where the member is filled.
void fillValues(User &user, const QJsonObject &answer)
{
    const QJsonObject output = outputOf(answer);
    // Null, missing or unreadable: 0, never another member's id.
    user.uID = JsonRead::id(output, QLatin1StringView("user_id"));
    // Each text falls back to the word given here, for example "admin" for a user_name that
    // JsonRead::text cannot read.
    user.uName = JsonRead::text(output, QStringLiteral("user_name"), QStringLiteral("admin"));
    user.uFullName = JsonRead::text(output, QStringLiteral("full_name"), QStringLiteral("full name"));
    user.uEmail = JsonRead::text(output, QStringLiteral("email"), QStringLiteral("email"));
    user.uIsFriend = JsonRead::truth(output, QStringLiteral("is_friend"));
    user.uIsFriendRequested = JsonRead::truth(output, QStringLiteral("is_friend_request"));
    user.uNumberMutualFriends = JsonRead::integer(output, QStringLiteral("total_friend"), 0).value_or(0);
    user.uImage = JsonRead::text(output, QStringLiteral("photo_75px_square"), QStringLiteral("image"));
    user.uImage100 = JsonRead::text(output, QStringLiteral("photo_120px_square"), QStringLiteral("image"));
    // No 150px key is read; the 150 slot takes the 120px address.
    user.uImage150 = user.uImage100;
    user.uImage200 = JsonRead::text(output, QStringLiteral("photo_200px_square"), QStringLiteral("image"));
    fillCover(user, output);
    fillInfo(user, output);
    // The whole answer goes to fillCounters rather than output, because the counters live beside
    // output.
    fillCounters(user, answer);
}

void takeLists(User &user, MemberLists &&lists)
{
    // The vectors are moved out, so the same MemberLists cannot be given to a member again.
    user.takeModules(std::move(lists.modules));
    user.takePages(std::move(lists.pages));
}

QString textOr(const QJsonObject &object, const QString &key, const QString &fallback)
{
    // Collapses an empty optional to the fallback itself, so every field set through it holds
    // text; a missing full_name gives "full name".
    return JsonRead::text(object, key, fallback).value_or(fallback);
}

}

UserManager &UserManager::defaultManager()
{
    static UserManager manager;
    return manager;
}

void UserManager::setDelegate(UserDelegate *delegate)
{
    m_delegate.set(delegate);
}

UserDelegate *UserManager::delegate() const
{
    return m_delegate.get();
}

std::shared_ptr<User> UserManager::user() const
{
    return m_user;
}

QString UserManager::convertLinkToMobileLink(const QString &link)
{
    return Routes::convertLinkToMobileLink(link);
}

QString UserManager::mobileModuleLink(const QString &link)
{
    // Every "/browse" is cut first. For example, "index.php?do=/blog/browse" becomes
    // "index.php?do=/blog", then "index.php?do=mobile/blog".
    QString result = link;
    result.remove(QStringLiteral("/browse"));
    // Any "do" in the text takes this branch, and each "do=" in it is rewritten.
    if (result.contains(QStringLiteral("do")))
        return result.replace(QStringLiteral("do="), QStringLiteral("do=mobile"));
    // A link with no "do" but a slash goes through the shared route conversion; a bare word comes
    // back as it is.
    if (result.contains(QLatin1Char('/')))
        return convertLinkToMobileLink(result);
    return result;
}

void UserManager::fillUser(User &user, const QJsonObject &answer)
{
    // Values first, then lists, in one call; unlike userInfoOperation, the id stays whatever the
    // answer holds, 0 included.
    fillValues(user, answer);
    takeLists(user, readLists(answer));
}

UserList UserManager::friendsFrom(const QJsonValue &records, FriendSource source, bool mailMode)
{
    QString pictureKey;
    switch (source) {
    case FriendSource::Friends:
        // The friends list names its picture by mode: user_image_path when conversations go
        // through site mail, avatar_url otherwise.
        pictureKey = mailMode ? QStringLiteral("user_image_path") : QStringLiteral("avatar_url");
        break;
    case FriendSource::SearchByText:
        pictureKey = QStringLiteral("user_image");
        break;
    case FriendSource::MemberSearch:
        pictureKey = QStringLiteral("avatar_url");
        break;
    }
    UserList friends;
    // A record with a null value takes the default, as a missing one does.
    for (const QJsonObject &record : JsonRead::objects(records)) {
        auto user = EntityStore::shared().create<User>();
        // Null, missing or unreadable: 0, so no message or profile goes to a made-up member.
        user->uID = JsonRead::id(record, QLatin1StringView("user_id"));
        user->uName = textOr(record, QStringLiteral("user_name"), QStringLiteral("admin"));
        user->uFullName = textOr(record, QStringLiteral("full_name"), QStringLiteral("full name"));
        user->uImage = textOr(record, pictureKey, QStringLiteral("image"));
        // Text search records are not read for isOnline, so uIsActive keeps the new entity's
        // default for them.
        if (source != FriendSource::SearchByText)
            user->uIsActive = JsonRead::truth(record, QStringLiteral("isOnline"));
        friends.push_back(user);
    }
    return friends;
}

Api::Operation<std::shared_ptr<User>> UserManager::userInfoOperation(qint32 userId, const std::shared_ptr<User> &user)
{
    // An answer without the member (no "user_id" at all: a notice) is a failure, never a blank
    // member, and so is one about another member; the member is the one asked for. Its lists are
    // read where the answer is parsed (aside when long); the entity made when it was asked is
    // filled on its own thread, taking what was read.
    return Api::Operation<std::shared_ptr<User>>::staged(
               QStringLiteral("accountapi.getUserInfo"),
               {{QStringLiteral("user_id"), number(userId)}, {QStringLiteral("login"), QStringLiteral("true")}},
               Api::WithoutOutput::Success,
               [user, userId](const Api::Answer &answer) -> Api::Filler<std::shared_ptr<User>> {
                   // Runs where the answer is parsed: only the lists are read here, and the
                   // shared_ptr lets the filler lambda stay copyable while still moving the lists
                   // out once.
                   auto lists = std::make_shared<MemberLists>(readLists(answer.document.object()));
                   // The filler holds its own copy of the answer object and the entity made at
                   // send time, so it needs nothing from the parse once it runs.
                   return [user, userId, lists, answer = answer.document.object()] {
                       fillValues(*user, answer);
                       takeLists(*user, std::move(*lists));
                       // Set after fillValues, so the member keeps the id it was asked by even
                       // where fillValues read 0 from the answer.
                       user->uID = userId;
                       return user;
                   };
               })
        .needingItem(QLatin1StringView("user_id"), userId);
}

Api::Operation<UserList> UserManager::friendsOperation(qint32 userId, qint32 page)
{
    // The mode is read when the operation is built, not when the answer comes, so a mode change in
    // between does not change the picture key.
    const bool mailMode = SessionState::shared().isMailModuleExisted;
    return Api::Operation<UserList>(
        QStringLiteral("accountapi.getFriends"),
        {{QStringLiteral("user_id"), number(userId)}, {QStringLiteral("page"), number(page)}},
        Api::WithoutOutput::Success,
        [mailMode](const Api::Answer &answer) { return friendsFrom(answer.output, FriendSource::Friends, mailMode); });
}

Api::Operation<UserList> UserManager::friendsByTextOperation(const QString &searchString)
{
    return Api::Operation<UserList>(
        QStringLiteral("accountapi.searchFriend"), {{QStringLiteral("search_for"), searchString}},
        Api::WithoutOutput::Success,
        [](const Api::Answer &answer) { return friendsFrom(answer.output, FriendSource::SearchByText, false); });
}

Api::Operation<UserList> UserManager::memberSearchOperation(qint32 userId, const QString &searchString)
{
    ApiParams extra{{QStringLiteral("user_id"), number(userId)}};
    // A null search string sends only user_id; an empty but non-null one still sends find with no
    // text.
    if (!searchString.isNull())
        extra.insert(QStringLiteral("find"), searchString);
    return {QStringLiteral("accountapi.getSearchFriend"), extra, Api::WithoutOutput::Success,
            [](const Api::Answer &answer) {
                // The site says "nothing found" with a text in place of the list.
                const QJsonValue results = answer.output.toObject().value(QStringLiteral("aSearchResults"));
                return friendsFrom(results, FriendSource::MemberSearch, false);
            }};
}

void UserManager::userInfoFromWebserviceWith(qint32 userId)
{
    // The entity exists from now on, whatever the answer; this request fills this one.
    auto user = EntityStore::shared().create<User>();
    // m_user points at the new, still unfilled entity at once, so user() returns it while the
    // request runs. A later call replaces it even if the earlier answer then fills the old one.
    m_user = user;
    Api::send<UserDelegate, std::shared_ptr<User>>(userInfoOperation(userId, user), requestContext(),
                                                   m_delegate.capture(),
                                                   &UserDelegate::getUserInfoFromWebserviceSuccessfullyWith,
                                                   Api::description(&UserDelegate::getUserInfoFromWebserviceError));
}

void UserManager::getAllFriendsWithUserId(qint32 userId, qint32 page)
{
    Api::send<UserDelegate, UserList>(friendsOperation(userId, page), requestContext(), m_delegate.capture(),
                                      &UserDelegate::getFriendsSuccessfullyWith,
                                      Api::description(&UserDelegate::getFriendsError));
}

void UserManager::getAllFriendsWithSearchString(const QString &searchString)
{
    Api::send<UserDelegate, UserList>(friendsByTextOperation(searchString), requestContext(), m_delegate.capture(),
                                      &UserDelegate::getFriendsSuccessfullyWith,
                                      Api::description(&UserDelegate::getFriendsError));
}

void UserManager::searchFriendsWithUserId(qint32 userId, const QString &searchString)
{
    Api::send<UserDelegate, UserList>(memberSearchOperation(userId, searchString), requestContext(),
                                      m_delegate.capture(), &UserDelegate::searchFriendsSuccessfullyWithFriends,
                                      Api::description(&UserDelegate::searchFriendsError));
}

void UserManager::addFriendWithFriendId(qint32 friendId)
{
    Api::Operation<Api::Done> operation(QStringLiteral("accountapi.addFriendRequest"),
                                        {{QStringLiteral("user_id"), number(friendId)}}, Api::WithoutOutput::Success,
                                        Api::nothing);
    // Adding a friend goes as a POST form; the read requests above keep the operation's default
    // way of sending.
    operation.sentAs(Api::Form::Post);
    // Api::Done carries nothing, so the success lambda ignores it and calls the delegate's method
    // that takes no argument.
    Api::send<UserDelegate, Api::Done>(
        operation, requestContext(), m_delegate.capture(),
        [](UserDelegate &target, const Api::Done &) { target.addFriendSuccessfully(); },
        Api::fullDescription(&UserDelegate::addFriendError));
}

void UserManager::registerForNotificationWith(qint32 userId, const std::optional<QString> &email,
                                              const QString &deviceToken)
{
    // This call names its parameter userId, not the user_id the other requests send.
    ApiParams extra{{QStringLiteral("userId"), number(userId)}};
    // The email goes only when given; an empty text that is given is still sent.
    if (email)
        extra.insert(QStringLiteral("email"), *email);
    Api::Operation<Api::Done> operation(QStringLiteral("accountapi.registerAPNS"), extra, Api::WithoutOutput::Success,
                                        Api::nothing);
    // The device token travels as file data under token_apns, its content the token's UTF-8 bytes,
    // rather than as a plain parameter.
    operation.withFile({QStringLiteral("token_apns"), QString(), QString(), deviceToken.toUtf8()});
    Api::send<UserDelegate, Api::Done>(
        operation, requestContext(), m_delegate.capture(),
        [](UserDelegate &target, const Api::Done &) { target.registerForNotificationSuccessfully(); },
        Api::fullDescription(&UserDelegate::registerForNotificationError));
}

Api::Operation<QString> UserManager::profilePictureOperation(qint32 editProfile)
{
    // The site answers with the new picture's address as plain text: the answer counts whatever
    // its body (a refusal aside), and its body is the result.
    Api::Operation<QString> operation(QStringLiteral("accountapi.uploadProfilePic"),
                                      {{QStringLiteral("edit_profile"), number(editProfile)}},
                                      Api::WithoutOutput::Success, [](const Api::Answer &answer) {
                                          // The body is decoded as UTF-8 and returned untrimmed,
                                          // so any whitespace the site puts around the address
                                          // stays in the result.
                                          const QString body = QString::fromUtf8(answer.body);
                                          qCDebug(lcCore).noquote() << body;
                                          return body;
                                      });
    operation.acceptingAnyBody();
    return operation;
}

void UserManager::uploadProfileImageWithImage(const QImage &image, qint32 editProfile)
{
    // The delegate is captured before the picture is encoded, and the later send reports to that
    // one, even if another is set while encoding runs.
    const auto target = m_delegate.capture();
    Api::preparePictures<QString>(
        profilePictureOperation(editProfile), profilePicture(Api::PictureUpload::ProfilePicture, image),
        requestContext(), {}, [target](const Api::Operation<QString> &ready) {
            // requestContext() is called again at send time rather than captured, so the send is
            // tied to the member session that is current when encoding ends.
            Api::send<UserDelegate, QString>(ready, requestContext(), target,
                                             &UserDelegate::uploadProfileSuccessfullyWithProfileUrl,
                                             Api::description(&UserDelegate::uploadProfileError));
        });
}

Api::Pictures UserManager::profilePicture(Api::PictureUpload upload, const QImage &image)
{
    return {upload, QStringLiteral("image"), QStringLiteral("myImage.jpeg"), {image}, "JPEG", 20};
}
