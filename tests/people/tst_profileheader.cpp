// The profile header as values: where its parts sit with and without a cover, the friend
// button's state and title, and the own profile's location line.
#include "core/entitystore.h"
#include "core/phrases.h"
#include "people/profileheader.h"
#include "support/testsupport.h"

#include <QTest>

using ProfileHeader::FriendState;
using ProfileHeader::Kind;

// Declaring both enums as metatypes lets QTest::addColumn and QFETCH carry them as data columns,
// which the data functions below need.
Q_DECLARE_METATYPE(ProfileHeader::Kind)
Q_DECLARE_METATYPE(ProfileHeader::FriendState)

class TestProfileHeader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Site phrases arrive HTML-escaped, so the "&amp;" here checks that friendButtonTitle
        // decodes them; ageLineSaysItIsTheAge swaps and clears this dictionary, and QTest runs it
        // after friendButton because slots run in declaration order.
        Phrases::setPhraseDict(QVariantMap{
            {QStringLiteral("profile.pending_friend_confirmation"), QStringLiteral("Pending Friend Confirmation")},
            {QStringLiteral("profile.friends"), QStringLiteral("Friends &amp; Family")},
            {QStringLiteral("profile.add_to_friends"), QStringLiteral("Add to Friends")},
        });
    }

    // Each row fixes the rectangles at width 320. Without a cover the own header rises 120 points
    // (avatar 125 to 5, post row 240 to 120, height 280 to 160), but the member's name, birthday
    // and friend button rise 150 (name 155 to 5, button 185 to 35), so the two kinds do not shift
    // alike.
    void geometry_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("cover");
        QTest::addColumn<int>("height");
        QTest::addColumn<QRect>("avatar");
        QTest::addColumn<QRect>("name");
        QTest::addColumn<QRect>("birthday");
        QTest::addColumn<QRect>("middle"); // location (own) or friend button (member)
        QTest::addColumn<int>("postY");
        // Own with cover: the name ends at 120 + 190 = 310, 10 short of the edge, and the birthday
        // at 205 sits 5 under the 15-high location at 185.
        QTest::addRow("own, cover") << Kind::Own << true << 280 << QRect(15, 125, 98, 98) << QRect(120, 160, 190, 22)
                                    << QRect(122, 205, 200, 10) << QRect(122, 185, 200, 15) << 240;
        QTest::addRow("own, no cover") << Kind::Own << false << 160 << QRect(15, 5, 98, 98) << QRect(120, 40, 190, 22)
                                       << QRect(122, 85, 200, 10) << QRect(122, 65, 200, 15) << 120;
        // Member with cover: the friend button spans x 125 to 215 and is 32 high, so the birthday
        // at 227 is 10 under it (185 + 32 + 10).
        QTest::addRow("member, cover") << Kind::Member << true << 280 << QRect(15, 125, 98, 98)
                                       << QRect(125, 155, 180, 22) << QRect(125, 227, 200, 10)
                                       << QRect(125, 185, 90, 32) << 240;
        QTest::addRow("member, no cover")
            << Kind::Member << false << 160 << QRect(15, 5, 98, 98) << QRect(125, 5, 180, 22) << QRect(125, 77, 200, 10)
            << QRect(125, 35, 90, 32) << 120;
    }

    void geometry()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, cover);
        QFETCH(int, height);
        QFETCH(QRect, avatar);
        QFETCH(QRect, name);
        QFETCH(QRect, birthday);
        QFETCH(QRect, middle);
        QFETCH(int, postY);
        const ProfileHeader::Geometry g = ProfileHeader::geometry(kind, 320, cover);
        QCOMPARE(g.height, height);
        // The cover rectangle is expected even when cover is false, so geometry reports it whether
        // or not a cover is drawn.
        QCOMPARE(g.cover, QRect(0, 0, 320, 150));
        QCOMPARE(g.avatar, avatar);
        QCOMPARE(g.name, name);
        QCOMPARE(g.birthday, birthday);
        QCOMPARE(kind == Kind::Own ? g.location : g.friendButton, middle);
        // The friend button is 90 wide, so a message button moved 93 to the right leaves a 3-point
        // gap between them.
        if (kind == Kind::Member)
            QCOMPARE(g.messageButton, middle.translated(93, 0));
        // The two post buttons split the row's width between them.
        QCOMPARE(g.statusButton, QRect(0, postY, 160, 40));
        // Both post buttons are 40 high, so their bottom, postY + 40, equals the header height in
        // every row.
        QCOMPARE(g.photoButton, QRect(160, postY, 160, 40));
    }

    // A page's like and members buttons share the name's line: they start where it starts, end
    // where it ends (10 points short of the row's edge), and keep 3 points apart, at the phone's
    // width and in a list narrowed by its scroll bar.
    void pageButtonsEndWhereTheNameEnds_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("phone") << 320;
        // 8 points narrower than the phone, so the name must end at 302 instead of 310.
        QTest::addRow("beside a scroll bar") << 312;
    }

    void pageButtonsEndWhereTheNameEnds()
    {
        QFETCH(int, width);
        const ProfileHeader::Geometry g = ProfileHeader::geometry(Kind::Page, width, false);
        // QRect::right() is x + width - 1, hence the + 1 to reach the edge where the name stops.
        QCOMPARE(g.name.right() + 1, width - 10);
        QCOMPARE(g.likeButton.x(), g.name.x());
        QCOMPARE(g.memberButton.right(), g.name.right());
        QCOMPARE(g.likeButton.width(), g.memberButton.width());
        // With both ends fixed and the two buttons equally wide, the room left over may be odd, so
        // the gap may be 3 or 4 points.
        QVERIFY(g.memberButton.x() - g.likeButton.right() - 1 >= 3);
        QVERIFY(g.memberButton.x() - g.likeButton.right() - 1 <= 4);
        QCOMPARE(g.likeButton.top(), g.memberButton.top());
    }

    // Only a cover the site did not send is no cover: an empty address still takes the room.
    void anEmptyCoverAddressIsACover()
    {
        User member;
        // A default User leaves uCoverImageUrl unset; assigning even a null QString sets it, and
        // being set alone decides hasCover.
        QVERIFY(!ProfileHeader::hasCover(member));
        member.uCoverImageUrl = QString();
        QVERIFY(ProfileHeader::hasCover(member));
    }

    void friendButton_data()
    {
        QTest::addColumn<bool>("isFriend");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<FriendState>("state");
        QTest::addColumn<QString>("title");
        QTest::addRow("stranger") << false << false << FriendState::Stranger << "Add to Friends";
        // The friend title is the decoded "Friends &amp; Family" phrase followed by
        // uNumberMutualFriends in parentheses; the stranger and requested titles show no count.
        QTest::addRow("friend") << true << false << FriendState::Friend << "Friends & Family (3)";
        QTest::addRow("requested") << false << true << FriendState::Requested << "Pending Friend Confirmation";
        // A request under way wins over the friendship.
        QTest::addRow("friend and requested")
            << true << true << FriendState::Requested << "Pending Friend Confirmation";
    }

    void friendButton()
    {
        QFETCH(bool, isFriend);
        QFETCH(bool, requested);
        QFETCH(FriendState, state);
        QFETCH(QString, title);
        User member;
        member.uIsFriend = isFriend;
        member.uIsFriendRequested = requested;
        member.uNumberMutualFriends = 3;
        QCOMPARE(ProfileHeader::friendState(member), state);
        QCOMPARE(ProfileHeader::friendButtonTitle(member), title);
    }

    void locationLineSpacesThePlace()
    {
        User member;
        member.uLocation = QStringLiteral("Porto &amp; Braga");
        QCOMPARE(ProfileHeader::locationLine(member), QStringLiteral("Live in Porto & Braga"));
        // A default User and a location of spaces alone both give an empty line, so the "Live in"
        // prefix never shows without a place.
        QCOMPARE(ProfileHeader::locationLine(User()), QString());
        member.uLocation = QStringLiteral("  ");
        QCOMPARE(ProfileHeader::locationLine(member), QString());
    }

    void ageLineSaysItIsTheAge_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("line");
        // Only an entry that is a number once trimmed gets the "Age: " prefix; others show decoded
        // as they are, so "4 &amp; 5" becomes "4 & 5" with no prefix.
        QTest::addRow("a number is the age") << "34"
                                             << "Age: 34";
        QTest::addRow("spaces around it") << " 7 "
                                          << "Age: 7";
        QTest::addRow("a birthday shows as it is") << "May 4"
                                                   << "May 4";
        QTest::addRow("decoded") << "4 &amp; 5"
                                 << "4 & 5";
        QTest::addRow("nothing") << ""
                                 << "";
    }

    void ageLineSaysItIsTheAge()
    {
        QFETCH(QString, entry);
        QFETCH(QString, line);
        User member;
        member.uBirthday = entry;
        // With no dictionary, ageLine falls back on the built-in word "Age".
        Phrases::setPhraseDict(std::nullopt);
        QCOMPARE(ProfileHeader::ageLine(member), line);
        // The site's own word for age where it has one.
        Phrases::setPhraseDict(QVariantMap{{QStringLiteral("profile.age"), QStringLiteral("&Acirc;ge")}});
        // The phrase decodes to "Âge"; replace leaves lines without "Age" unchanged, so the same
        // expected line serves the rows that have no prefix.
        QCOMPARE(ProfileHeader::ageLine(member), QString(line).replace(QStringLiteral("Age"), QStringLiteral("Âge")));
        Phrases::setPhraseDict(std::nullopt);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestProfileHeader)
#include "tst_profileheader.moc"
