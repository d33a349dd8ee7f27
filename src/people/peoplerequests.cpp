/*
 * Builds the site requests for PeopleRequests and MemberLists. Each one returns an Api::Operation
 * that carries the API method, its parameters and a reader, which turns the answer into an Outcome
 * or a UserList. The friend request and the member list count an answer without output as a
 * success. The avatar upload reuses the profile-picture request and reads its plain-text body
 * instead. MemberLists picks one of two member requests from the list's mode string.
 */
#include "people/peoplerequests.h"

#include "core/entitystore.h"
#include "core/jsonread.h"
#include "core/usermanager.h"

#include <QJsonObject>

namespace PeopleRequests {

// The answer is ignored: the operation's success alone is the result, so pictureLink stays empty.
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
    // The answer is the new picture's address as plain text; any other body is taken without one.
    return {UserManager::profilePictureOperation(1).request(), [](const Api::Answer &answer) {
                const QString text = QString::fromUtf8(answer.body).trimmed();
                // StrictMode refuses text with characters a URL may not hold, so a markup or error
                // body does not pass as a link.
                const QUrl link(text, QUrl::StrictMode);
                const QString scheme = link.scheme().toLower();
                Outcome outcome;
                if (link.isValid() && !link.host().isEmpty() &&
                    (scheme == QLatin1StringView("http") || scheme == QLatin1StringView("https")))
                    outcome.pictureLink = text;
                return outcome;
            }};
}

UserList pageMembersFrom(const QJsonValue &records)
{
    UserList members;
    for (const QJsonObject &record : JsonRead::objects(records)) {
        // One new User from the shared store for each object in records.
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
    // A page's members are the users who like it: getLikes for the item of type "pages", one page
    // of them at a time.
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
    // The mode must match one of the two names exactly, so "pageview" gives nullopt. Only the id
    // the mode uses is read, and the other is ignored.
    if (mode == PageView)
        return PeopleRequests::pageMembersOperation(pageId, page);
    if (mode == FriendProfileView)
        return UserManager::friendsOperation(friendId, page);
    return std::nullopt;
}

}
