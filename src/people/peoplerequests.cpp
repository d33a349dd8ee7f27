#include "people/peoplerequests.h"

#include "core/entitystore.h"
#include "core/jsonread.h"
#include "core/usermanager.h"

#include <QJsonObject>

namespace PeopleRequests {

Outcome outcomeOf(const Api::Answer &)
{
    return {};
}

Api::Operation<Outcome> addFriendOperation(qint32 friendId)
{
    Api::Operation<Outcome> operation(QStringLiteral("accountapi.addFriendRequest"),
                                      {{QStringLiteral("user_id"), QString::number(friendId)}},
                                      Api::WithoutOutput::Success, &outcomeOf);
    operation.sentAs(Api::Form::Post);
    return operation;
}

Api::Operation<Outcome> uploadProfilePictureOperation()
{
    Api::Operation<Outcome> operation(
        QStringLiteral("accountapi.uploadProfilePic"), {{QStringLiteral("edit_profile"), QStringLiteral("1")}},
        Api::WithoutOutput::Success, [](const Api::Answer &answer) {
            return Outcome{JsonRead::text(answer.output.toObject(), QStringLiteral("user_image"))};
        });
    operation.sentAs(Api::Form::Multipart);
    return operation;
}

UserList pageMembersFrom(const QJsonValue &records)
{
    UserList members;
    for (const QJsonObject &record : JsonRead::objects(records)) {
        auto user = EntityStore::shared().create<User>();
        // Only a missing key takes the default; a null id reads 0 and opens nothing.
        user->uID = JsonRead::id(record, QLatin1StringView("user_id"));
        user->uName = JsonRead::text(record, QStringLiteral("user_name"), QString()).value_or(QStringLiteral("admin"));
        user->uFullName =
            JsonRead::text(record, QStringLiteral("full_name"), QString()).value_or(QStringLiteral("full name"));
        user->uImage =
            JsonRead::text(record, QStringLiteral("user_image_path"), QString()).value_or(QStringLiteral("image"));
        members.push_back(user);
    }
    return members;
}

Api::Operation<UserList> pageMembersOperation(qint32 pageId, qint32 page)
{
    return {QStringLiteral("accountapi.getLikes"),
            {{QStringLiteral("item_id"), QString::number(pageId)},
             {QStringLiteral("type"), QStringLiteral("pages")},
             {QStringLiteral("page"), QString::number(page)}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return pageMembersFrom(answer.output); }};
}

}

namespace MemberLists {

std::optional<Api::Operation<UserList>> membersOperation(const QString &mode, qint32 pageId, qint32 friendId,
                                                         qint32 page)
{
    if (mode == PageView)
        return PeopleRequests::pageMembersOperation(pageId, page);
    if (mode == FriendProfileView)
        return UserManager::friendsOperation(friendId, page);
    return std::nullopt;
}

}
