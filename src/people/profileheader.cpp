#include "people/profileheader.h"

#include "core/phrases.h"
#include "platform/html.h"

namespace ProfileHeader {

namespace {

constexpr int CoverHeight = 150;
constexpr int PostButtonHeight = 40;
constexpr int PhoneWidth = 320;

}

bool hasCover(const User &member)
{
    return member.uCoverImageUrl.has_value();
}

Geometry geometry(Kind kind, int width, bool withCover)
{
    Geometry g;
    // A row wider than the phone's gives the member's name the extra room.
    const int wider = qMax(0, width - PhoneWidth);
    g.height = withCover ? 280 : 160;
    g.cover = QRect(0, 0, width, CoverHeight);
    const int postY = withCover ? 240 : 120;
    // The two post buttons split the row; the right one takes the half point the left leaves.
    const int half = width / 2;
    g.statusButton = QRect(0, postY, half, PostButtonHeight);
    g.photoButton = QRect(half, postY, width - half, PostButtonHeight);
    if (kind == Kind::Page) {
        g.height = 160;
        g.statusButton.moveTop(120);
        g.photoButton.moveTop(120);
        g.avatar = QRect(5, 5, 98, 98);
        // A long name takes a second line above the first rather than being cut: the name's
        // area reaches up from the line over the buttons, and its text sits at its bottom.
        g.name = QRect(110, 40 + 22 - PageNameHeight, qMax(0, width - 120), PageNameHeight);
        // The like and members buttons share the name's line width, 3 points apart, and end
        // where the name ends.
        const int buttonWidth = qMax(0, (g.name.width() - 3) / 2);
        g.likeButton = QRect(g.name.x(), 67, buttonWidth, 25);
        g.memberButton = QRect(g.name.right() + 1 - buttonWidth, 67, buttonWidth, 25);
    } else if (kind == Kind::Own) {
        const int lift = withCover ? 0 : 120;
        g.avatar = QRect(15, 125 - lift, 98, 98);
        // The name ends 10 short of the row's edge, as the page's does.
        g.name = QRect(120, 160 - lift, qMax(0, width - 130), 22);
        g.location = QRect(122, 185 - lift, 200, 15);
        g.birthday = QRect(122, 205 - lift, 200, 10);
    } else {
        const int avatarLift = withCover ? 0 : 120;
        const int lift = withCover ? 0 : 150;
        g.avatar = QRect(15, 125 - avatarLift, 98, 98);
        g.name = QRect(125, 155 - lift, 180 + wider, 22);
        g.friendButton = QRect(125, 185 - lift, 90, 32);
        g.messageButton = QRect(218, 185 - lift, 90, 32);
        g.birthday = QRect(125, 227 - lift, 200, 10);
    }
    return g;
}

int rowHeight(const User *member)
{
    return member && hasCover(*member) ? 280 : 160;
}

FriendState friendState(const User &member)
{
    if (member.uIsFriendRequested.value_or(false))
        return FriendState::Requested;
    if (member.uIsFriend.value_or(false))
        return FriendState::Friend;
    return FriendState::Stranger;
}

QString friendButtonTitle(const User &member)
{
    switch (friendState(member)) {
    case FriendState::Requested:
        return Phrases::decodedPhrase(QStringLiteral("profile.pending_friend_confirmation"));
    case FriendState::Friend:
        return QStringLiteral("%1 (%2)")
            .arg(Phrases::decodedPhrase(QStringLiteral("profile.friends")))
            .arg(member.uNumberMutualFriends.value_or(0));
    case FriendState::Stranger:
        break;
    }
    return Phrases::decodedPhrase(QStringLiteral("profile.add_to_friends"));
}

QString pageLikeTitle(const Page &page)
{
    return Phrases::decodedPhrase(page.pLikeID.value_or(0) < 1 ? QStringLiteral("pages.like")
                                                               : QStringLiteral("pages.unlike"));
}

QString pageMembersName()
{
    QString phrase = Phrases::phrase(QStringLiteral("pages.members_total"));
    phrase.remove(QStringLiteral(" ({total})"));
    return phrase;
}

QString pageMembersTitle(const Page &page)
{
    return QStringLiteral("%1 (%2)").arg(pageMembersName()).arg(page.pNumberLikes.value_or(0));
}

PageLikeChange pageLikeToggled(qint32 likeId, qint32 loadedLikeId)
{
    if (likeId < 1)
        return {loadedLikeId >= 1 ? loadedLikeId : 1, true};
    return {0, false};
}

QString locationLine(const User &member)
{
    // The place follows after a space; a member without one gets no line rather than a bare "Live in".
    const QString place = Html::plainText(member.uLocation.value_or(QString())).trimmed();
    return place.isEmpty() ? QString() : QStringLiteral("Live in ") + place;
}

QString ageLine(const User &member)
{
    const QString age = Html::plainText(member.uBirthday.value_or(QString())).trimmed();
    bool isNumber = false;
    age.toUInt(&isNumber);
    if (!isNumber)
        return age;
    return QStringLiteral("%1: %2").arg(Phrases::decodedPhraseOr(QStringLiteral("profile.age"), QStringLiteral("Age")),
                                        age);
}

}
