#pragma once

#include "core/entities.h"

#include <QRect>
#include <QString>

// The header row of the two profile screens, as plain values: where each part sits (for a member
// with or without a cover picture), and what the friend button of another member's profile says
// and does.
namespace ProfileHeader {

enum class Kind {
    Own, // the signed-in member: avatar, name, location, birthday and the two post buttons
    Member, // another member: avatar, name, friend and message buttons, birthday, post buttons
    Page, // a page of the site: picture, title, like and members buttons, post buttons
};

struct Geometry
{
    int height = 0;
    QRect cover;
    QRect avatar;
    QRect name;
    QRect location; // own profile only
    QRect birthday;
    QRect friendButton; // member profile only
    QRect messageButton; // member profile only
    QRect likeButton; // page only
    QRect memberButton; // page only
    QRect statusButton;
    QRect photoButton;
};

// A page's name takes up to two lines of this height; a member's name one line, its font shrunk
// from the largest to the smallest size until it fits, then cut with an ellipsis.
inline constexpr int PageNameHeight = 58;
inline constexpr int NameLines = 2;
inline constexpr int LargestNameSize = 20;
inline constexpr int SmallestNameSize = 14;

// A cover counts when the member has one at all, even an empty address.
bool hasCover(const User &member);
Geometry geometry(Kind kind, int width, bool hasCover);
// The header row's height for `member` (none yet: no cover).
int rowHeight(const User *member);

enum class FriendState { Requested, Friend, Stranger };
// "Requested" wins over "friend": a request under way says so whatever else is known.
FriendState friendState(const User &member);
QString friendButtonTitle(const User &member);

// A page's header: "pages.like" while the member does not like the page (a like id below 1),
// else "pages.unlike"; the members button is the phrase without its " ({total})", then the count.
QString pageLikeTitle(const Page &page);
// "Members", the name of a page's member list, and "Members (n)" with the page's count.
QString pageMembersName();
QString pageMembersTitle(const Page &page);
// What a tap on the like button does to a page whose like id is `likeId`, when the page came with
// `loadedLikeId`: a like restores the id the site gave (at least 1), an unlike stores 0.
struct PageLikeChange
{
    qint32 likeId = 0;
    bool like = false;
};
PageLikeChange pageLikeToggled(qint32 likeId, qint32 loadedLikeId);

// The own profile's location line: "Live in " and the decoded place; empty without a place.
QString locationLine(const User &member);

// The line under a member's name from the site's "Age" entry: a bare number says it is the age
// ("Age: 34", with the site's word for age); any other text (a birthday) shows as it is.
QString ageLine(const User &member);

}
