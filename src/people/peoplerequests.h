#pragma once

#include "core/apioperation.h"
#include "core/entities.h"

#include <QImage>
#include <QString>

#include <optional>

// The site requests of the profile screens and member lists that need more than the member
// manager's delegate gives: the friend request and the avatar upload, whose screens undo their
// immediate change when they fail (a refusal among the failures), and a page's members.
namespace PeopleRequests {

// What the site took.
struct Outcome
{
    // The member's new picture address an avatar upload's answer names, if any.
    std::optional<QString> pictureLink;
};

// An answer that carries nothing more than that it was taken.
Outcome outcomeOf(const Api::Answer &answer);

Api::Operation<Outcome> addFriendOperation(qint32 friendId);
// The new avatar ("edit_profile" 1) without its picture, which Api::preparePictures adds
// (UserManager::profilePicture: JPEG at quality 0.2).
Api::Operation<Outcome> uploadProfilePictureOperation();
// One page of the members who like a page.
Api::Operation<UserList> pageMembersOperation(qint32 pageId, qint32 page);
UserList pageMembersFrom(const QJsonValue &records);

}

// The two kinds of member list and what a tapped member opens.
namespace MemberLists {

inline const QString PageView = QStringLiteral("PageView");
inline const QString FriendProfileView = QStringLiteral("FriendProfileView");

// The request of one page in `mode` ("PageView": `pageId`'s members, "FriendProfileView":
// `friendId`'s friends); none for any other mode.
std::optional<Api::Operation<UserList>> membersOperation(const QString &mode, qint32 pageId, qint32 friendId,
                                                         qint32 page);

}
