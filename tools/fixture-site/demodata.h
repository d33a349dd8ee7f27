#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace fixture {

class FixtureSite;

// An English phrase dictionary holding every phrase key the client's screens look up.
QJsonObject demoPhrases();

// The API methods (and paths) by which the member adds or changes something on the demo site (posts,
// comments, likes, mail, events, answers, lists and threads seen): what a demo site with a data
// folder keeps across restarts.
QStringList demoPostMethods();

// The text of a demo comment made up for an item the member had not commented on yet: the
// index-th comment on a photo or on another item, as members write them.
QString demoCommentText(bool photo, int itemId, int index);
// The same, under an item of `type` ("blog", "video", "event", ...): each kind has lines of its own.
QString demoCommentText(const QString &type, int itemId, int index);

// The demo site's members, shared by the areas that need people. The first is the demo account.
struct DemoMember
{
    int id;
    QString fullName;
    QString userName;
    QString email;
    QString picture; // relative to the site: "pictures/member-<id>.png"
};

const QList<DemoMember> &demoMembers();
// Members who are only friends of others on the demo site: they post nothing the demo shows.
const QList<DemoMember> &demoQuietMembers();
// Who is a friend of whom: the one table the friend lists, the member answer's friend state and
// the chat friends all read. Friendship goes both ways; no one is their own friend.
// With a site, the friendships made on it since it started count too (demoBefriend()).
bool demoAreFriends(int first, int second, const FixtureSite *site = nullptr);
// A member's friends, by id, among all the demo site's members (with a site, those who signed up
// on it too).
QList<const DemoMember *> demoFriendsOf(int memberId, const FixtureSite *site = nullptr);
// A friendship made on `site` (a friend request confirmed), over the demo's table.
void demoBefriend(FixtureSite &site, int first, int second);
const DemoMember &demoAccount();
// The demo account's password on the demo site (demo data, not a credential of the client).
QString demoPassword();
// The members whose friend requests wait for `recipient` (the demo account unless named), oldest
// last: none of them a friend. With a site, those of its requests not answered yet
// (demoSetFriendAskers()).
QList<int> demoFriendAskers(const FixtureSite *site = nullptr, int recipient = 1);
void demoSetFriendAskers(FixtureSite &site, const QList<int> &askers, int recipient = 1);
// A friend request `from` sent `memberId` on `site`: the member's answer says it is asked.
void demoAskFriend(FixtureSite &site, int memberId, int from = 1);
// How the demo account stands with another member, and whether that member has a cover picture:
// friends as demoAreFriends() says (member 2 one with a cover, 5 one with a request still open and
// no cover), 3 a stranger without a cover, the askers (4 among them, with a cover) strangers who
// asked to be friends; covers where the id is not a multiple of 3. The mutual friends are the
// friends the two share.
struct DemoRelation
{
    bool isFriend = false;
    bool isFriendRequested = false;
    bool hasCover = true;
    int mutualFriends = 0;
};
// `viewer` names whose point of view (the demo account unless named); the demo's fixed facts are the
// demo account's.
DemoRelation demoRelation(int id, const FixtureSite *site = nullptr, int viewer = 1);
// The member who turns every friend request down.
constexpr int RefusingMemberId = 7;

// nullptr when no member (of either list, or with a site, of those who signed up there) has that id.
const DemoMember *demoMember(int id, const FixtureSite *site = nullptr);
// The member who sent the request `site` answers now (FixtureSite::askingMember()): the demo account
// when it names nobody the site knows.
const DemoMember &demoAsker(const FixtureSite &site);

constexpr int MinutesPerDay = 24 * 60;
// How the site words a time, the one wording of every demo area: "A few seconds" under a minute (as
// the client words what the member just sent), then "1 minute ago", "5 minutes ago", "1 hour ago",
// "3 days ago". Inside a sentence it reads in lower case ("by Dana, a few seconds").
QString timePhrase(int minutesAgo);

// A site-relative path ("pictures/x.png") as an absolute URL of `site`.
QString absolute(const FixtureSite &site, const QString &relative);
// Site text as its readers see it ("Tea &amp; cake" reads "Tea & cake"): markup gone, the entities
// the demo writes decoded.
QString plainText(const QString &siteText);
// What a member sent, as the site keeps it and sends it back in every answer and page: escaped as
// the site's own texts are ("Tom & Jerry" is kept "Tom &amp; Jerry", a typed "&amp;" is
// "&amp;amp;", quotes and angle brackets too), a new line kept as "<br />". Every area stores the
// member's words through this, so they read back as typed once the client decodes them.
QString storedForm(const QString &typed);
// Texts "pic:<name>" and "site:<path>" anywhere in `value` as the site's own addresses.
QJsonValue resolveAddresses(const QJsonValue &value, const FixtureSite &site);

}
