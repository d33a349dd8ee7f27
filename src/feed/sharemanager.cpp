/*
 * Builds and sends the site's share, friend-list and e-mail requests. Each public method builds an
 * Api::Operation and hands it to Api::send, with this object as context and the delegate as
 * target. A success value goes to one delegate method and an error description to another. Both
 * wall shares start from the same four fields in shareFields. The friends' share adds a JSON list
 * of ids and goes as multipart, while the own-wall share goes as a post form. The two wall-share
 * builders are static, so callers can send them and read the answer themselves.
 */
#include "feed/sharemanager.h"

#include "core/apioperation.h"
#include "core/entitystore.h"
#include "core/jsonread.h"
#include "feed/logging.h"

#include <QJsonArray>

using ApiRequest::Form;

namespace {

// itemId travels as parent_feed_id and the module as parent_module_id; the feed entry's own id is
// not among these fields.
ApiParams shareFields(qint32 postType, const QString &postContent, qint32 itemId, const QString &parentModule)
{
    return {{QStringLiteral("post_content"), postContent},
            {QStringLiteral("post_type"), QString::number(postType)},
            {QStringLiteral("parent_feed_id"), QString::number(itemId)},
            {QStringLiteral("parent_module_id"), parentModule}};
}

} // namespace

ShareManager &ShareManager::defaultManager()
{
    // A function-local static, so it is built on first use and the same instance serves every
    // caller for the rest of the process.
    static ShareManager manager;
    return manager;
}

ShareManager::ShareManager(QObject *parent)
    : QObject(parent)
{
}

QString ShareManager::friendsField(const SelectedFriends &friends)
{
    // The array follows QMap's key order, which is text order: rows "0", "1", "10", "2" come out
    // in that order, not by row number.
    QJsonArray ids;
    // Null users, users without an id and ids of zero or below are all left out, so a selection
    // with none usable still sends "[]".
    for (const std::shared_ptr<User> &user : friends) {
        // A friend the site gave no id for is nobody to share with.
        if (user && user->uID.value_or(0) > 0)
            ids.append(QString::number(*user->uID));
    }
    // Friends with ids 12 and 7 under rows "0" and "1" give the indented JSON text of ["12", "7"].
    return QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Indented));
}

Api::Operation<bool> ShareManager::ownWallShareOperation(qint32 postType, const QString &postContent, qint32 itemId,
                                                         const QString &parentModule)
{
    // The result is read from the answer, so a refusal reaches the delegate as a false success,
    // not through the error method.
    Api::Operation<bool> operation(QStringLiteral("accountapi.postShare"),
                                   shareFields(postType, postContent, itemId, parentModule),
                                   Api::WithoutOutput::Success, [](const Api::Answer &answer) {
                                       // The site answers a share it took with a null "output"; anything else is a
                                       // refusal.
                                       const bool taken = answer.output.isNull();
                                       qCDebug(lcFeed) << "Own-wall share taken:" << taken;
                                       return taken;
                                   });
    // Sent as a post form; the friends' share below goes as multipart instead.
    operation.sentAs(Form::Post);
    return operation;
}

Api::Operation<bool> ShareManager::friendsWallShareOperation(qint32 postType, const QString &postContent, qint32 itemId,
                                                             const QString &parentModule,
                                                             const SelectedFriends &friends)
{
    qCDebug(lcFeed) << "Sharing on the walls of" << friends.size() << "friends";
    ApiParams fields = shareFields(postType, postContent, itemId, parentModule);
    // The friend list goes as one text field next to the four shared ones.
    fields.insert(QStringLiteral("friends"), friendsField(friends));
    // Every answer that reaches this parser yields true: unlike the own-wall share, nothing in the
    // answer is read.
    Api::Operation<bool> operation(QStringLiteral("accountapi.postShare"), fields, Api::WithoutOutput::Success,
                                   [](const Api::Answer &) { return true; });
    operation.sentAs(Form::Multipart);
    return operation;
}

void ShareManager::shareFeedOnYourWallWithPostType(qint32 postType, const QString &postContent, qint32 itemId,
                                                   qint32 parentFeedId, const QString &parentModule)
{
    // On success shareFeedToYourWallSuccessfully receives the operation's bool; on failure
    // shareFeedToYourWallError receives the description.
    Q_UNUSED(parentFeedId)
    Api::send<ShareManagerDeleagate, bool>(ownWallShareOperation(postType, postContent, itemId, parentModule), this,
                                           Api::target(m_shareManagerDelegate),
                                           &ShareManagerDeleagate::shareFeedToYourWallSuccessfully,
                                           Api::description(&ShareManagerDeleagate::shareFeedToYourWallError));
}

void ShareManager::shareFeedOnFriendsWallWithPostType(qint32 postType, const QString &postContent, qint32 itemId,
                                                      const QString &parentModule, const SelectedFriends &friends)
{
    // Same path as the own-wall share, built by friendsWallShareOperation and answered through the
    // friends'-wall delegate methods.
    Api::send<ShareManagerDeleagate, bool>(
        friendsWallShareOperation(postType, postContent, itemId, parentModule, friends), this,
        Api::target(m_shareManagerDelegate), &ShareManagerDeleagate::shareFeedOnFriendsWallSuccessfully,
        Api::description(&ShareManagerDeleagate::shareFeedOnFriendsWallError));
}

void ShareManager::getFriendsWithUserId(qint32 userId, qint32 page)
{
    // Each object in the output becomes a User made by the EntityStore; texts the site left out
    // get fixed placeholders rather than staying unset.
    Api::Operation<UserList> operation(
        QStringLiteral("accountapi.getFriends"),
        {{QStringLiteral("user_id"), QString::number(userId)}, {QStringLiteral("page"), QString::number(page)}},
        Api::WithoutOutput::Success, [](const Api::Answer &answer) {
            UserList friends;
            // When the output yields no objects, the loop adds nothing and an empty list still
            // goes to getFriendsSuccessfullyWith.
            for (const QJsonObject &object : JsonRead::objects(answer.output)) {
                auto user = EntityStore::shared().create<User>();
                // The site's placeholders for a missing value, absent or null alike.
                user->uID = JsonRead::id(object, QLatin1StringView("user_id"));
                // textOr falls back to the placeholder both when JsonRead::text returns nothing
                // and when it returns the placeholder itself, so each of the four text fields
                // always ends set.
                const auto textOr = [&object](const char *key, const char *fallback) {
                    const QString placeholder = QString::fromLatin1(fallback);
                    return JsonRead::text(object, QString::fromLatin1(key), placeholder).value_or(placeholder);
                };
                // An object holding only user_id 5 gives a friend with id 5 and the four
                // placeholder texts exactly as written here.
                user->uName = textOr("user_name", "admin");
                user->uFullName = textOr("full_name", "addmin full name");
                user->uEmail = textOr("email", "email");
                user->uImage = textOr("user_image_path", "image");
                friends.append(user);
            }
            return friends;
        });
    Api::send<ShareManagerDeleagate, UserList>(operation, this, Api::target(m_shareManagerDelegate),
                                               &ShareManagerDeleagate::getFriendsSuccessfullyWith,
                                               Api::description(&ShareManagerDeleagate::getFriendsError));
}

void ShareManager::shareFeedToEmailWithEmailAddress(const QString &to, const QString &subject, const QString &message,
                                                    qint32 feedId)
{
    // The e-mail fields are sent as given, with no checks on the address; feedId travels as
    // thread_id.
    Api::Operation<Api::Done> operation(QStringLiteral("accountapi.sendEmail"),
                                        {{QStringLiteral("to"), to},
                                         {QStringLiteral("subject"), subject},
                                         {QStringLiteral("message"), message},
                                         {QStringLiteral("thread_id"), QString::number(feedId)}},
                                        Api::WithoutOutput::Success, Api::nothing);
    // The success lambda drops the Done value, because shareFeedToEmailSuccessfully takes no
    // argument.
    Api::send<ShareManagerDeleagate, Api::Done>(
        operation.sentAs(Form::Post), this, Api::target(m_shareManagerDelegate),
        [](ShareManagerDeleagate &target, const Api::Done &) { target.shareFeedToEmailSuccessfully(); },
        Api::description(&ShareManagerDeleagate::shareFeedToEmailError));
}
