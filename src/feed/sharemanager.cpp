#include "feed/sharemanager.h"

#include "core/entitystore.h"
#include "core/jsonread.h"
#include "feed/delegaterequest.h"
#include "feed/logging.h"

#include <QJsonArray>

using ApiRequest::Form;

namespace {

QString decimal(qint32 value)
{
    return QString::number(value);
}

ApiParams shareFields(qint32 postType, const QString &postContent, qint32 itemId, const QString &parentModule)
{
    return {{QStringLiteral("post_content"), postContent},
            {QStringLiteral("post_type"), decimal(postType)},
            {QStringLiteral("parent_feed_id"), decimal(itemId)},
            {QStringLiteral("parent_module_id"), parentModule}};
}

} // namespace

ShareManager &ShareManager::defaultManager()
{
    static ShareManager manager;
    return manager;
}

ShareManager::ShareManager(QObject *parent)
    : QObject(parent)
{
}

QString ShareManager::friendsField(const SelectedFriends &friends)
{
    QJsonArray ids;
    for (const std::shared_ptr<User> &user : friends) {
        if (user && user->uID)
            ids.append(decimal(*user->uID));
    }
    return QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Indented));
}

void ShareManager::shareFeedOnYourWallWithPostType(qint32 postType, const QString &postContent, qint32 itemId,
                                                   qint32 parentFeedId, const QString &parentModule)
{
    Q_UNUSED(parentFeedId)
    DelegateRequest::send<ShareManagerDeleagate>(
        Form::Post,
        ApiRequest::params(QStringLiteral("accountapi.postShare"),
                           shareFields(postType, postContent, itemId, parentModule)),
        this, m_shareManagerDelegate,
        [](ShareManagerDeleagate &target, const QJsonDocument &answer) {
            // The site answers a share it took with a null "output"; anything else is a refusal.
            const QJsonObject object = answer.object();
            const auto output = object.constFind(QLatin1StringView("output"));
            const bool taken = output != object.constEnd() && output->isNull();
            qCDebug(lcFeed) << "Own-wall share taken:" << taken;
            target.shareFeedToYourWallSuccessfully(taken);
        },
        &ShareManagerDeleagate::shareFeedToYourWallError);
}

void ShareManager::shareFeedOnFriendsWallWithPostType(qint32 postType, const QString &postContent, qint32 itemId,
                                                      const QString &parentModule, const SelectedFriends &friends)
{
    qCDebug(lcFeed) << "Sharing on the walls of" << friends.size() << "friends";
    ApiParams fields = shareFields(postType, postContent, itemId, parentModule);
    fields.insert(QStringLiteral("friends"), friendsField(friends));
    DelegateRequest::send<ShareManagerDeleagate>(
        Form::Multipart, ApiRequest::params(QStringLiteral("accountapi.postShare"), fields), this,
        m_shareManagerDelegate,
        [](ShareManagerDeleagate &target, const QJsonDocument &) { target.shareFeedOnFriendsWallSuccessfully(true); },
        &ShareManagerDeleagate::shareFeedOnFriendsWallError);
}

void ShareManager::getFriendsWithUserId(qint32 userId, qint32 page)
{
    DelegateRequest::send<ShareManagerDeleagate>(
        Form::Get,
        ApiRequest::params(QStringLiteral("accountapi.getFriends"),
                           {{QStringLiteral("user_id"), decimal(userId)}, {QStringLiteral("page"), decimal(page)}}),
        this, m_shareManagerDelegate,
        [](ShareManagerDeleagate &target, const QJsonDocument &answer) {
            UserList friends;
            for (const QJsonObject &object : JsonRead::objects(DelegateRequest::output(answer))) {
                auto user = EntityStore::shared().create<User>();
                // The site's placeholders for a missing value, absent or null alike.
                user->uID = JsonRead::integer(object, QStringLiteral("user_id"), 1).value_or(1);
                const auto textOr = [&object](const char *key, const char *fallback) {
                    const QString placeholder = QString::fromLatin1(fallback);
                    return JsonRead::text(object, QString::fromLatin1(key), placeholder).value_or(placeholder);
                };
                user->uName = textOr("user_name", "admin");
                user->uFullName = textOr("full_name", "addmin full name");
                user->uEmail = textOr("email", "email");
                user->uImage = textOr("user_image_path", "image");
                friends.append(user);
            }
            target.getFriendsSuccessfullyWith(friends);
        },
        &ShareManagerDeleagate::getFriendsError);
}

void ShareManager::shareFeedToEmailWithEmailAddress(const QString &to, const QString &subject, const QString &message,
                                                    qint32 feedId)
{
    DelegateRequest::send<ShareManagerDeleagate>(
        Form::Post,
        ApiRequest::params(QStringLiteral("accountapi.sendEmail"),
                           {{QStringLiteral("to"), to},
                            {QStringLiteral("subject"), subject},
                            {QStringLiteral("message"), message},
                            {QStringLiteral("thread_id"), decimal(feedId)}}),
        this, m_shareManagerDelegate,
        [](ShareManagerDeleagate &target, const QJsonDocument &) { target.shareFeedToEmailSuccessfully(); },
        &ShareManagerDeleagate::shareFeedToEmailError);
}
