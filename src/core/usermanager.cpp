#include "core/usermanager.h"

#include "core/apirequest.h"
#include "core/config.h"
#include "core/entitystore.h"
#include "core/jsonread.h"
#include "core/logging.h"
#include "core/sessionstate.h"
#include "platform/httpclient.h"
#include "platform/imageencoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace {

QObject *requestContext()
{
    return &HttpClient::shared();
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
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

void fillInfo(User &user, const QJsonObject &output)
{
    const QJsonValue infoValue = output.value(QStringLiteral("info"));
    if (!infoValue.isObject())
        return;
    const QJsonObject info = infoValue.toObject();
    user.uLocation = JsonRead::text(info, QStringLiteral("Location"), QString()).value_or(QString());
    user.uBirthday = textOnly(info, QStringLiteral("Age"));
    user.uGender = textOnly(info, QStringLiteral("Gender"));
    user.uLastLogin = infoText(info, QStringLiteral("Last Login"));
    user.uMemberSince = infoText(info, QStringLiteral("Member Since"));
    user.uMembership = infoText(info, QStringLiteral("Membership"));
}

void fillCounters(User &user, const QJsonObject &answer)
{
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
    const QJsonValue cover = output.value(QStringLiteral("cover_photo"));
    if (cover.isObject())
        user.uCoverImageUrl = JsonRead::text(cover.toObject(), QStringLiteral("1024"));
}

void addModules(User &user, const QJsonObject &output)
{
    const QJsonValue appMod = output.value(QStringLiteral("appMod"));
    const QJsonObject modules = appMod.isObject() ? appMod.toObject() : QJsonObject();
    qCDebug(lcCore, "==================User Module  %d==================//", int(modules.size()));
    for (auto it = modules.begin(); it != modules.end(); ++it) {
        if (!it.value().isObject())
            continue;
        const QJsonObject entry = it.value().toObject();
        auto module = EntityStore::shared().create<Module>();
        module->mName = JsonRead::text(entry, QStringLiteral("phrase"), QStringLiteral("phrase"));
        if (const std::optional<QString> link = JsonRead::text(entry, QStringLiteral("link")))
            module->mLink = UserManager::mobileModuleLink(*link);
        module->mImage = JsonRead::text(entry, QStringLiteral("icon"), QStringLiteral("icon"));
        module->mLocalIconName = JsonRead::text(entry, QStringLiteral("mobile_icon"), QStringLiteral("icon"));
        module->mModuleName = JsonRead::text(entry, QStringLiteral("module"), QStringLiteral("module"));
        user.addModuleForUserObject(module);
    }
}

void addPages(User &user, const QJsonObject &output)
{
    for (const QJsonObject &element : JsonRead::objects(output.value(QStringLiteral("sidebar_item")))) {
        auto page = EntityStore::shared().create<Page>();
        page->pID = JsonRead::integer(element, QStringLiteral("page_id"), 0).value_or(0);
        page->pTitle = JsonRead::text(element, QStringLiteral("title"), QString());
        page->pCategory = JsonRead::text(element, QStringLiteral("category_name"), QString());
        page->pImageUrl = JsonRead::text(element, QStringLiteral("icon_image"), QString());
        user.addPageForUserObject(page);
    }
}

QString textOr(const QJsonObject &object, const QString &key, const QString &fallback)
{
    return JsonRead::text(object, key, fallback).value_or(fallback);
}

HttpClient::Fields fieldsOf(const ApiParams &params)
{
    HttpClient::Fields fields;
    for (auto it = params.begin(); it != params.end(); ++it)
        fields.append({it.key(), it.value()});
    return fields;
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
    const QString site = Config::siteUrl();
    if (site.isEmpty())
        return link;
    QString result = link;
    return result.replace(site, site + QStringLiteral("mobile/"));
}

QString UserManager::mobileModuleLink(const QString &link)
{
    QString result = link;
    result.remove(QStringLiteral("/browse"));
    if (result.contains(QStringLiteral("do")))
        return result.replace(QStringLiteral("do="), QStringLiteral("do=mobile"));
    if (result.contains(QLatin1Char('/')))
        return convertLinkToMobileLink(result);
    return result;
}

void UserManager::fillUser(User &user, const QJsonObject &answer)
{
    const QJsonValue outputValue = answer.value(QStringLiteral("output"));
    const QJsonObject output = outputValue.isObject() ? outputValue.toObject() : QJsonObject();
    user.uID = JsonRead::integer(output, QStringLiteral("user_id"), 1).value_or(0);
    user.uName = JsonRead::text(output, QStringLiteral("user_name"), QStringLiteral("admin"));
    user.uFullName = JsonRead::text(output, QStringLiteral("full_name"), QStringLiteral("full name"));
    user.uEmail = JsonRead::text(output, QStringLiteral("email"), QStringLiteral("email"));
    user.uIsFriend = JsonRead::truth(output, QStringLiteral("is_friend"));
    user.uIsFriendRequested = JsonRead::truth(output, QStringLiteral("is_friend_request"));
    user.uNumberMutualFriends = JsonRead::integer(output, QStringLiteral("total_friend"), 0).value_or(0);
    user.uImage = JsonRead::text(output, QStringLiteral("photo_75px_square"), QStringLiteral("image"));
    user.uImage100 = JsonRead::text(output, QStringLiteral("photo_120px_square"), QStringLiteral("image"));
    user.uImage150 = user.uImage100;
    user.uImage200 = JsonRead::text(output, QStringLiteral("photo_200px_square"), QStringLiteral("image"));
    fillCover(user, output);
    fillInfo(user, output);
    fillCounters(user, answer);
    addModules(user, output);
    addPages(user, output);
}

UserList UserManager::friendsFrom(const QJsonValue &records, FriendSource source, bool mailMode)
{
    QString pictureKey;
    switch (source) {
    case FriendSource::Friends:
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
        user->uID = JsonRead::integer(record, QStringLiteral("user_id"), 1).value_or(1);
        user->uName = textOr(record, QStringLiteral("user_name"), QStringLiteral("admin"));
        user->uFullName = textOr(record, QStringLiteral("full_name"), QStringLiteral("full name"));
        user->uImage = textOr(record, pictureKey, QStringLiteral("image"));
        if (source != FriendSource::SearchByText)
            user->uIsActive = JsonRead::truth(record, QStringLiteral("isOnline"));
        friends.push_back(user);
    }
    return friends;
}

void UserManager::userInfoFromWebserviceWith(qint32 userId)
{
    const ApiParams params = ApiRequest::params(
        QStringLiteral("accountapi.getUserInfo"),
        {{QStringLiteral("user_id"), number(userId)}, {QStringLiteral("login"), QStringLiteral("true")}});
    // The entity exists from now on, whatever the answer; this request fills this one.
    auto user = EntityStore::shared().create<User>();
    m_user = user;
    const auto delegate = m_delegate.capture();
    ApiRequest::sendRaw(
        ApiRequest::Form::Get, params, requestContext(),
        [delegate, user](const QJsonDocument &document) {
            fillUser(*user, document.object());
            if (UserDelegate *target = delegate->get())
                target->getUserInfoFromWebserviceSuccessfullyWith(user);
        },
        [delegate](const ApiRequest::Error &error) {
            if (UserDelegate *target = delegate->get())
                target->getUserInfoFromWebserviceError(error.description);
        });
}

void UserManager::getAllFriendsWithUserId(qint32 userId, qint32 page)
{
    const ApiParams params =
        ApiRequest::params(QStringLiteral("accountapi.getFriends"),
                           {{QStringLiteral("user_id"), number(userId)}, {QStringLiteral("page"), number(page)}});
    const auto delegate = m_delegate.capture();
    const bool mailMode = SessionState::shared().isMailModuleExisted;
    ApiRequest::sendRaw(
        ApiRequest::Form::Get, params, requestContext(),
        [delegate, mailMode](const QJsonDocument &document) {
            const UserList friends =
                friendsFrom(document.object().value(QStringLiteral("output")), FriendSource::Friends, mailMode);
            if (UserDelegate *target = delegate->get())
                target->getFriendsSuccessfullyWith(friends);
        },
        [delegate](const ApiRequest::Error &error) {
            if (UserDelegate *target = delegate->get())
                target->getFriendsError(error.description);
        });
}

void UserManager::getAllFriendsWithSearchString(const QString &searchString)
{
    const ApiParams params =
        ApiRequest::params(QStringLiteral("accountapi.searchFriend"), {{QStringLiteral("search_for"), searchString}});
    const auto delegate = m_delegate.capture();
    ApiRequest::sendRaw(
        ApiRequest::Form::Get, params, requestContext(),
        [delegate](const QJsonDocument &document) {
            const UserList friends =
                friendsFrom(document.object().value(QStringLiteral("output")), FriendSource::SearchByText, false);
            if (UserDelegate *target = delegate->get())
                target->getFriendsSuccessfullyWith(friends);
        },
        [delegate](const ApiRequest::Error &error) {
            if (UserDelegate *target = delegate->get())
                target->getFriendsError(error.description);
        });
}

void UserManager::searchFriendsWithUserId(qint32 userId, const QString &searchString)
{
    ApiParams extra{{QStringLiteral("user_id"), number(userId)}};
    if (!searchString.isNull())
        extra.insert(QStringLiteral("find"), searchString);
    const ApiParams params = ApiRequest::params(QStringLiteral("accountapi.getSearchFriend"), extra);
    const auto delegate = m_delegate.capture();
    ApiRequest::sendRaw(
        ApiRequest::Form::Get, params, requestContext(),
        [delegate](const QJsonDocument &document) {
            const QJsonValue output = document.object().value(QStringLiteral("output"));
            // The site says "nothing found" with a text in place of the list.
            const QJsonValue results = output.toObject().value(QStringLiteral("aSearchResults"));
            const UserList friends = friendsFrom(results, FriendSource::MemberSearch, false);
            if (UserDelegate *target = delegate->get())
                target->searchFriendsSuccessfullyWithFriends(friends);
        },
        [delegate](const ApiRequest::Error &error) {
            if (UserDelegate *target = delegate->get())
                target->searchFriendsError(error.description);
        });
}

void UserManager::addFriendWithFriendId(qint32 friendId)
{
    const ApiParams params = ApiRequest::params(QStringLiteral("accountapi.addFriendRequest"),
                                                {{QStringLiteral("user_id"), number(friendId)}});
    const auto delegate = m_delegate.capture();
    ApiRequest::sendRaw(
        ApiRequest::Form::Post, params, requestContext(),
        [delegate](const QJsonDocument &) {
            if (UserDelegate *target = delegate->get())
                target->addFriendSuccessfully();
        },
        [delegate](const ApiRequest::Error &error) {
            if (UserDelegate *target = delegate->get())
                target->addFriendError(error.fullDescription);
        });
}

void UserManager::registerForNotificationWith(qint32 userId, const std::optional<QString> &email,
                                              const QString &deviceToken)
{
    ApiParams extra{{QStringLiteral("userId"), number(userId)}};
    if (email)
        extra.insert(QStringLiteral("email"), *email);
    const ApiParams params = ApiRequest::params(QStringLiteral("accountapi.registerAPNS"), extra);
    const HttpFilePart tokenPart{QStringLiteral("token_apns"), QString(), QString(), deviceToken.toUtf8()};
    const auto delegate = m_delegate.capture();
    ApiRequest::sendRaw(
        ApiRequest::Form::Multipart, params, requestContext(),
        [delegate](const QJsonDocument &) {
            if (UserDelegate *target = delegate->get())
                target->registerForNotificationSuccessfully();
        },
        [delegate](const ApiRequest::Error &error) {
            if (UserDelegate *target = delegate->get())
                target->registerForNotificationError(error.fullDescription);
        },
        {tokenPart});
}

void UserManager::uploadProfileImageWithImage(const QImage &image, qint32 editProfile)
{
    const ApiParams params = ApiRequest::params(QStringLiteral("accountapi.uploadProfilePic"),
                                                {{QStringLiteral("edit_profile"), number(editProfile)}});
    const QByteArray jpeg = ImageEncoding::encode(image, "JPEG", 20);
    const auto delegate = m_delegate.capture();
    if (jpeg.isEmpty()) {
        // Nothing is sent; the failure comes from the event loop, as every other result does.
        QTimer::singleShot(0, requestContext(), [delegate] {
            if (UserDelegate *target = delegate->get())
                target->uploadProfileError(ImageEncoding::failureText());
        });
        return;
    }
    const HttpFilePart picture{QStringLiteral("image"), QStringLiteral("myImage.jpeg"), QStringLiteral("jpg/png"),
                               jpeg};

    HttpClient::Callbacks callbacks;
    callbacks.success = [delegate](const HttpResponse &response) {
        const QString body = QString::fromUtf8(response.body);
        qCDebug(lcCore).noquote() << body;
        if (UserDelegate *target = delegate->get())
            target->uploadProfileSuccessfullyWithProfileUrl(body);
    };
    callbacks.failure = [delegate](const HttpError &error) {
        if (UserDelegate *target = delegate->get())
            target->uploadProfileError(error.description);
    };
    callbacks.uploadProgress = [](qint64 sent, qint64 total) {
        qCDebug(lcCore, "Sent %lld of %lld bytes", static_cast<long long>(sent), static_cast<long long>(total));
    };
    HttpClient::shared().postMultipart(ApiRequest::apiUrl(), fieldsOf(params), {picture}, requestContext(), callbacks,
                                       HttpClient::Expect::AnyBody);
}
