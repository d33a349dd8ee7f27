/*
 * Holds the demo community the fixture site serves: twelve active members, five quiet ones, fixed
 * friendships and friend requests, comment lines, and text helpers. Friendships and requests made
 * while the site runs are kept as dynamic properties on the FixtureSite object. Each query reads
 * the fixed tables and those properties together, and a call with a null site sees only the
 * tables. Members who signed up come from DemoStore's joined list and are looked up after the
 * fixed ones. The text helpers move between what a member types, what the site stores
 * (entity-escaped, with "<br />") and what readers see, and turn "pic:" and "site:" addresses into
 * the site's URLs.
 */
#include "fixture-site/demodata.h"

#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <iterator>

namespace fixture {

namespace {

// The e-mail is the user name plus "@quorvia.test", and the picture path is
// "pictures/member-<id>.png".
DemoMember member(int id, const char *fullName, const char *userName)
{
    const QString user = QString::fromLatin1(userName);
    return {id, QString::fromUtf8(fullName), user, user + QStringLiteral("@quorvia.test"),
            QStringLiteral("pictures/member-%1.png").arg(id)};
}

}

// Each name in the loop gets the "accountapi." prefix; the two paths after the loop are added as
// they are.
QStringList demoPostMethods()
{
    QStringList methods;
    for (const char *method :
         {"updateStatus", "addPhoto", "addMultiPhoto", "addAlbum", "postShare", "comment", "like", "unlike",
          "deleteFeed", "postEvent", "updateRSVP", "sendEmail", "addThread", "addPost", "addListing",
          "addFriendRequest", "approveFriendRequest", "denyFriendRequest", "uploadProfilePic",
          // Reads that mark something seen or read: the badges stay as the member left them.
          "getNotifications", "getPendingFriendRequest", "getThread"})
        methods.append(QStringLiteral("accountapi.") + QLatin1StringView(method));
    // The chat server reports a conversation read.
    methods.append(QStringLiteral("/chat/read/"));
    // A member signs up on the site's page.
    methods.append(QStringLiteral("/mobile/user/register/"));
    return methods;
}

// An unknown type, such as "user_status", falls back to onPosts. For a video with itemId 800,
// index 0 picks 2400 % 6 = 0, "Watched it twice already.", and index 1 picks the next line.
QString demoCommentText(const QString &type, int itemId, int index)
{
    // What members write under each kind of item, so a blog entry and a video never open on the
    // same line.
    static const QHash<QString, QStringList> byKind{
        {QStringLiteral("photo"),
         {"What a light! Where was this taken?", "Love the colours in this one.", "This should be framed.",
          "Is that the old pier? It looks so different now.", "Great shot, the sky is unreal.",
          "I remember that day, so much fun.", "You all look so happy here.", "Which camera do you use?"}},
        {QStringLiteral("blog"),
         {"Lovely read, thank you for writing it down.", "I laughed at the part about the neighbour.",
          "Saving this for the weekend.", "You should write more often!", "This is exactly what I needed today.",
          "Did you ever try it the other way round?", "Beautifully put."}},
        {QStringLiteral("video"),
         {"Watched it twice already.", "The music fits so well.", "How long did the editing take?", "That ending!",
          "Sharing this with my brother, he will love it.", "The light at the start is magic."}},
        {QStringLiteral("music_song"),
         {"On repeat all morning.", "The bridge gives me goosebumps.", "Is there a live version?",
          "Perfect for the drive home.", "Who plays the guitar part?"}},
        {QStringLiteral("music_album"),
         {"The whole album flows so well.", "Track three is my favourite.", "When is the next concert?",
          "Bought it on vinyl too."}},
        {QStringLiteral("marketplace"),
         {"Is this still available?", "Would you take a little less?", "Can I pick it up on Saturday?",
          "Does it come with the original box?", "Sent you a message."}},
        {QStringLiteral("event"),
         {"Count me in!", "Can I bring a friend?", "Is there parking nearby?", "See you there!",
          "Wish I could come, have fun!"}},
    };
    static const QStringList onPosts{"Thanks for sharing, good to know.", "Haha, same here.",
                                     "I'll bring coffee next time.",      "Sounds lovely, wish I'd been there.",
                                     "Congratulations, well deserved!",   "Let me know if you need a hand.",
                                     "See you on Saturday then.",         "Agreed, the new place is great.",
                                     "Oh no, hope it gets better soon."};
    const QStringList lines = byKind.value(type, onPosts);
    // The item's id picks the first line, so two items seldom open on the same comment.
    return lines.at((itemId * 3 + index) % lines.size());
}

// "user_status" has no entry in byKind, so any item that is not a photo gets the onPosts lines.
QString demoCommentText(bool photo, int itemId, int index)
{
    return demoCommentText(photo ? QStringLiteral("photo") : QStringLiteral("user_status"), itemId, index);
}

// The order matters: demoAccount returns the first entry, member 1.
const QList<DemoMember> &demoMembers()
{
    static const QList<DemoMember> members = [] {
        QList<DemoMember> list{
            member(1, "Dana Whitfield", "demo"),
            member(2, "Marco Bellandi", "marco.bellandi"),
            member(3, "Aiko Tanabe", "aiko.tanabe"),
            member(4, "Priya Raman", "priya.raman"),
            member(5, "Tomás Ferreira", "tomas.ferreira"),
            member(6, "Lena Vogt", "lena.vogt"),
            member(7, "Samuel Okafor", "samuel.okafor"),
            member(8, "Ingrid Halvorsen", "ingrid.halvorsen"),
            member(9, "Yusuf Demir", "yusuf.demir"),
            member(10, "Chloé Marchand", "chloe.marchand"),
            member(11, "Nikolai Petrov", "nikolai.petrov"),
            member(12, "Grace O'Connell", "grace.oconnell"),
        };
        return list;
    }();
    return members;
}

// Ids 13 to 17, kept apart from the active members. demoFriendsOf and demoMember search both
// lists.
const QList<DemoMember> &demoQuietMembers()
{
    static const QList<DemoMember> members{
        member(13, "Elif Kaya", "elif.kaya"),     member(14, "Rosa Lindqvist", "rosa.lindqvist"),
        member(15, "Omar Haddad", "omar.haddad"), member(16, "Beatriz Santos", "beatriz.santos"),
        member(17, "Jonas Weber", "jonas.weber"),
    };
    return members;
}

namespace {

// Site properties: friendships made on the site ("<lower id>:<higher id>"), and the members whose
// friend requests are still open.
constexpr const char *AddedFriendshipsProperty = "demoAddedFriendships";
// Holds the open requests for one recipient; askersProperty picks the property name.
constexpr const char *FriendAskersProperty = "demoFriendAskers";
// A string list of "<from>><to>" entries that demoAskFriend adds and demoRelation reads.
constexpr const char *AskedProperty = "demoAskedFriends";

// The key does not depend on order: (7, 3) and (3, 7) both give "3:7".
QString friendshipKey(int first, int second)
{
    return QStringLiteral("%1:%2").arg(qMin(first, second)).arg(qMax(first, second));
}

}

// Appends without a duplicate check; a repeated pair changes nothing in demoAreFriends, which only
// tests contains.
void demoBefriend(FixtureSite &site, int first, int second)
{
    QStringList pairs = site.property(AddedFriendshipsProperty).toStringList();
    pairs.append(friendshipKey(first, second));
    site.setProperty(AddedFriendshipsProperty, pairs);
}

namespace {
// The demo account's askers sit under the bare name and any other member's under
// "demoFriendAskers/<id>"; member 7 gives "demoFriendAskers/7".
QByteArray askersProperty(int recipient)
{
    return recipient == demoAccount().id ? QByteArray(FriendAskersProperty)
                                         : QByteArray(FriendAskersProperty) + '/' + QByteArray::number(recipient);
}
}

// Once the property is set, even to an empty list, it replaces the defaults. Before that, the demo
// account has requests from 4, 9 and 11 and everyone else has none. A null site always gives the
// defaults.
QList<int> demoFriendAskers(const FixtureSite *site, int recipient)
{
    if (site && site->property(askersProperty(recipient).constData()).isValid()) {
        QList<int> askers;
        for (const QVariant &id : site->property(askersProperty(recipient).constData()).toList())
            askers.append(id.toInt());
        return askers;
    }
    return recipient == demoAccount().id ? QList<int>{4, 9, 11} : QList<int>{};
}

// Replaces the whole list; an empty list still counts as set, so the defaults do not come back.
void demoSetFriendAskers(FixtureSite &site, const QList<int> &askers, int recipient)
{
    QVariantList ids;
    for (int id : askers)
        ids.append(id);
    site.setProperty(askersProperty(recipient).constData(), ids);
}

// Records the request as "<from>><memberId>"; asking twice appends a second entry.
void demoAskFriend(FixtureSite &site, int memberId, int from)
{
    QStringList asked = site.property(AskedProperty).toStringList();
    asked.append(QStringLiteral("%1>%2").arg(from).arg(memberId));
    site.setProperty(AskedProperty, asked);
}

bool demoAreFriends(int first, int second, const FixtureSite *site)
{
    if (first != second && site &&
        site->property(AddedFriendshipsProperty).toStringList().contains(friendshipKey(first, second)))
        return true;
    // Each friendship once, by the lower id. The demo account (1), Marco (2) and Priya (4) have
    // eleven friends each, so their lists run to a second page.
    static const QSet<std::pair<int, int>> friendships = [] {
        QSet<std::pair<int, int>> pairs;
        // Stores each pair lower id first, so the lookup below matches either argument order.
        const auto befriend = [&pairs](int a, std::initializer_list<int> others) {
            for (int b : others)
                pairs.insert({qMin(a, b), qMax(a, b)});
        };
        befriend(1, {2, 5, 6, 8, 10, 12, 13, 14, 15, 16, 17});
        befriend(2, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        befriend(4, {3, 5, 6, 7, 8, 9, 10, 11, 12, 13});
        befriend(3, {9, 11});
        befriend(6, {8, 10, 14});
        befriend(13, {14, 15});
        befriend(16, {17});
        return pairs;
    }();
    // The static set holds no site data, so it is built once for every site.
    return first != second && friendships.contains({qMin(first, second), qMax(first, second)});
}

// Returns active members, then quiet ones, then joined ones. For the demo account that is 2, 5, 6,
// 8, 10, 12, then 13 to 17. A null site skips joined members and added friendships.
QList<const DemoMember *> demoFriendsOf(int memberId, const FixtureSite *site)
{
    QList<const DemoMember *> friends;
    for (const QList<DemoMember> *list : {&demoMembers(), &demoQuietMembers()}) {
        for (const DemoMember &member : *list) {
            if (demoAreFriends(memberId, member.id, site))
                friends.append(&member);
        }
    }
    if (site) {
        for (const DemoMember *member : DemoStore::of(*site).joinedMembers()) {
            if (demoAreFriends(memberId, member->id, site))
                friends.append(member);
        }
    }
    return friends;
}

// Member 1, the first entry of demoMembers.
const DemoMember &demoAccount()
{
    return demoMembers().first();
}

QString demoPassword()
{
    return QStringLiteral("demo1234");
}

// Examples for hasCover: member 5 and member 6 (6 % 3 == 0) have no cover, member 7 has one. For
// the viewer's own id, only hasCover is set. A request counts in either direction, and so does the
// fixed open request between the demo account and member 5.
DemoRelation demoRelation(int id, const FixtureSite *site, int viewer)
{
    DemoRelation relation;
    // A member who signed up has put up no cover yet.
    relation.hasCover = id != 5 && id % 3 != 0 && !(site && DemoStore::of(*site).joined(id));
    const int me = viewer;
    if (id == me)
        return relation;
    relation.isFriend = demoAreFriends(me, id, site);
    // A request either way, not answered yet.
    const QStringList asked = site ? site->property(AskedProperty).toStringList() : QStringList();
    relation.isFriendRequested = (me == demoAccount().id && id == 5) || demoFriendAskers(site, me).contains(id) ||
        demoFriendAskers(site, id).contains(me) || asked.contains(QStringLiteral("%1>%2").arg(me).arg(id));
    // Counts the target's friends who are also the viewer's friends. The viewer is never counted,
    // since demoAreFriends(me, me) is false.
    for (const DemoMember *other : demoFriendsOf(id, site))
        relation.mutualFriends += demoAreFriends(me, other->id, site) ? 1 : 0;
    return relation;
}

// The fixed lists are searched first, so a fixed member wins over a joined one with the same id.
// Without a site, joined members are not found.
const DemoMember *demoMember(int id, const FixtureSite *site)
{
    for (const QList<DemoMember> *list : {&demoMembers(), &demoQuietMembers()}) {
        for (const DemoMember &m : *list) {
            if (m.id == id)
                return &m;
        }
    }
    return site ? DemoStore::of(*site).joined(id) : nullptr;
}

// An asking member no list knows falls back to the demo account.
const DemoMember &demoAsker(const FixtureSite &site)
{
    const DemoMember *member = demoMember(site.askingMember(), &site);
    return member ? *member : demoAccount();
}

// Strips every leading slash, so "/x", "//x" and "x" all give site.url() + "x".
QString absolute(const FixtureSite &site, const QString &relative)
{
    QString path = relative;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return site.url() + path;
}

// 0 minutes gives "A few seconds", with no "ago". 1 gives "1 minute ago" and 150 gives "2 hours
// ago". Divisions truncate, so anything under a day counts in whole hours.
QString timePhrase(int minutesAgo)
{
    const auto phrase = [](int count, const QString &unit) {
        return QStringLiteral("%1 %2%3 ago").arg(count).arg(unit, count == 1 ? QString() : QStringLiteral("s"));
    };
    // The words the client shows on what the member just sent, so a moment reads the same before
    // and after the site answers.
    if (minutesAgo < 1)
        return QStringLiteral("A few seconds");
    if (minutesAgo < 60)
        return phrase(minutesAgo, QStringLiteral("minute"));
    if (minutesAgo < MinutesPerDay)
        return phrase(minutesAgo / 60, QStringLiteral("hour"));
    return phrase(minutesAgo / MinutesPerDay, QStringLiteral("day"));
}

// Site text as its readers see it: markup gone, the entities the demo writes decoded.
QString plainText(const QString &siteText)
{
    // Tags become spaces, so the words on either side stay apart; a stored "<br />" reads as a
    // space.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression numeric(QStringLiteral("&#(\\d+);"));
    QString text = siteText;
    text.replace(tags, QStringLiteral(" "));
    // Replaces one numeric entity at a time and searches again from the start, so "&#039;" becomes
    // an apostrophe. Each value becomes a single UTF-16 unit.
    for (QRegularExpressionMatch match = numeric.match(text); match.hasMatch(); match = numeric.match(text))
        text.replace(match.capturedStart(), match.capturedLength(), QChar(char16_t(match.captured(1).toInt())));
    // "&amp;" comes last, so "&amp;lt;" ends as "&lt;" and not "<".
    static const QList<QPair<QString, QString>> named{
        {QStringLiteral("&quot;"), QStringLiteral("\"")},      {QStringLiteral("&eacute;"), QStringLiteral("\u00e9")},
        {QStringLiteral("&ndash;"), QStringLiteral("\u2013")}, {QStringLiteral("&lt;"), QStringLiteral("<")},
        {QStringLiteral("&gt;"), QStringLiteral(">")},         {QStringLiteral("&amp;"), QStringLiteral("&")},
    };
    for (const auto &[entity, character] : named)
        text.replace(entity, character);
    return text;
}

// toHtmlEscaped handles <, >, & and the double quote, and the apostrophe becomes "&#039;". CRLF is
// turned into LF before LF becomes "<br />", so "a\r\nb" gives "a<br />b" with a single break.
QString storedForm(const QString &typed)
{
    QString kept = typed.toHtmlEscaped();
    kept.replace(QLatin1Char('\''), QStringLiteral("&#039;"));
    kept.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    kept.replace(QLatin1Char('\n'), QStringLiteral("<br />"));
    return kept;
}

// Walks arrays and objects recursively. "site:pictures/member-2.png" becomes site.url() +
// "pictures/member-2.png", with no slash trimming, unlike absolute(). Other strings and non-string
// values come back unchanged.
QJsonValue resolveAddresses(const QJsonValue &value, const FixtureSite &site)
{
    if (value.isString()) {
        const QString text = value.toString();
        if (text.startsWith(QLatin1StringView("pic:")))
            return site.pictureUrl(text.mid(4));
        if (text.startsWith(QLatin1StringView("site:")))
            return QString(site.url() + text.mid(5));
        return value;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array[i] = resolveAddresses(array.at(i), site);
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = resolveAddresses(it.value(), site);
        return object;
    }
    return value;
}

}
