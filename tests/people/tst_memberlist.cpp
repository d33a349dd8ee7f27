// The member lists against the fixture site: a member's friends and a page's members, page by
// page, what a tapped member opens, and the empty and failed lists.
#include "core/entitystore.h"
#include "core/sessionstate.h"
#include "feed/friendcell.h"
#include "people/memberviewcontroller.h"
#include "people/peoplescreens.h"
#include "people/profilepageviewcontroller.h"
#include "peopletesting.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "shell/pagedlist.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

using namespace peopletesting;

namespace {

// The site method a member's friends come from; modes_data pairs it with the "user_id" key.
const QString GetFriends = QStringLiteral("accountapi.getFriends");
// The site method a page's members come from, keyed by "item_id" and asked with type "pages".
const QString GetLikes = QStringLiteral("accountapi.getLikes");

}

// Each function opens a fresh member list on its own stack against the one fixture site the suite
// shares, and cleanup drops that stack.
class TestMemberList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Started once for the whole suite with the demo member signed in; m_member receives that
        // member, which tapOpensTheMember compares a route's user against.
        m_site = start(QStringLiteral("list-token"), &m_member);
        QVERIFY(m_site);
        // Registered before any screen opens, so a route from a tapped row can put its screen on
        // the stack.
        PeopleScreens::registerScreens();
    }

    // A function runs only once quietSite holds for the shared site, so the requests it reads come
    // from its own screen.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }
    // Dropping the stack closes the last screen before the next function opens its own.
    void cleanup() { m_stack.reset(); }

    // Each row pairs the super view a screen is given with the site method it must call, the
    // parameter that carries the id, and the title on the back button.
    void modes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("idKey");
        QTest::addColumn<QString>("title");
        QTest::addRow("friends") << "FriendProfileView" << GetFriends << "user_id"
                                 << "Friends";
        QTest::addRow("page members") << "PageView" << GetLikes << "item_id"
                                      << "Members";
    }

    // Page 1, then the next page at the end; a pull keeps only the new page 1 and the next
    // load-more asks page 2 again.
    void modes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, method);
        QFETCH(QString, idKey);
        QFETCH(QString, title);
        // open puts 4 into both the page id and the friend id, so either mode sends "4" under its
        // own key.
        MemberViewController *screen = open(mode, 4);
        // The bar names the list.
        QCOMPARE(screen->backButton()->title(), title);
        // The first page holds ten members, each in a section of its own in the table.
        QTRY_COMPARE(screen->currentUsers().size(), 10);
        const fixture::Request first = m_site->requestsFor(method).constFirst();
        QCOMPARE(first.param(idKey), QStringLiteral("4"));
        QCOMPARE(first.param(QStringLiteral("page")), QStringLiteral("1"));
        if (method == GetLikes)
            QCOMPARE(first.param(QStringLiteral("type")), QStringLiteral("pages"));
        QVERIFY(!screen->activityIndicator()->isAnimating());
        QVERIFY(screen->memberTableView()->isVisibleTo(screen));
        QCOMPARE(screen->memberTableView()->numberOfSections(), 10);
        auto *cell = qobject_cast<FriendCell *>(screen->memberTableView()->cellForRow(IndexPath{0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->friendNameLabel()->text(), screen->currentUsers().first()->uFullName.value_or(QString()));

        // Load-more adds one member (10 to 11) and asks page 2; the pull drops back to the ten of
        // page 1, so the next load-more asks page 2 again rather than page 3.
        screen->memberTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(screen->currentUsers().size(), 11);
        QCOMPARE(m_site->requestsFor(method).constLast().param(QStringLiteral("page")), QStringLiteral("2"));
        screen->memberTableView()->triggerPullToRefresh();
        QTRY_COMPARE(screen->currentUsers().size(), 10);
        screen->memberTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(screen->currentUsers().size(), 11);
        QCOMPARE(m_site->requestsFor(method).constLast().param(QStringLiteral("page")), QStringLiteral("2"));
    }

    // The names shown go with the rows a pull replaced: a list left open and pulled all session
    // keeps the members it shows, not every member it ever showed.
    void aPullLetsGoOfTheMembersItReplaced()
    {
        MemberViewController *screen = open(QStringLiteral("FriendProfileView"), 4);
        QTRY_COMPARE(screen->currentUsers().size(), 10);
        TableView *table = screen->memberTableView();
        QTRY_VERIFY(table->cellForRow(IndexPath{0, 0}));
        // Held weakly so the test itself does not keep the replaced member alive.
        const std::weak_ptr<User> shown = screen->currentUsers().first();
        table->triggerPullToRefresh();
        // Both in one wait: the list is back to ten and its first member is a different object.
        QTRY_VERIFY(screen->currentUsers().size() == 10 && screen->currentUsers().first() != shown.lock());
        QTRY_VERIFY(table->cellForRow(IndexPath{0, 0}));
        // The store lets go of what it wrote.
        QVERIFY(EntityStore::shared().save());
        // The replaced member is expected to expire only once the store has saved.
        QTRY_VERIFY(shown.expired());
    }

    void unknownModeAsksNothing()
    {
        // "SidebarView" is no mode the screen fetches for: the spinner keeps turning, neither list
        // method is asked, and the table stays hidden.
        MemberViewController *screen = open(QStringLiteral("SidebarView"), 4);
        QTRY_VERIFY(screen->activityIndicator()->isAnimating());
        // A fixed wait gives a stray request time to reach the site before the checks that none
        // did.
        QTest::qWait(100);
        QVERIFY(m_site->requestsFor(GetFriends).isEmpty());
        QVERIFY(m_site->requestsFor(GetLikes).isEmpty());
        QVERIFY(screen->activityIndicator()->isAnimating());
        QVERIFY(!screen->memberTableView()->isVisibleTo(screen));
    }

    void emptyOrFailedFirstPage_data()
    {
        // fails picks a 500 answer over an empty array; either way the no-friend label shows its
        // text above a visible table with no sections.
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("text");
        QTest::addRow("no friends") << false << QStringLiteral("  No Feeds Found");
        QTest::addRow("failed") << true << PagedList::FailureText;
    }

    void emptyOrFailedFirstPage()
    {
        QFETCH(bool, fails);
        QFETCH(QString, text);
        // Scripted before the screen opens, so its very first friends request gets this answer.
        m_site->scriptNext(GetFriends,
                           fails ? fixture::Response::text("down", 500) : fixture::Response::output(QJsonArray()));
        MemberViewController *screen = open(QStringLiteral("FriendProfileView"), 4);
        QTRY_VERIFY(screen->noFriendLabel()->isVisibleTo(screen));
        QCOMPARE(screen->noFriendLabel()->text(), text);
        QVERIFY(screen->memberTableView()->isVisibleTo(screen));
        QVERIFY(!screen->activityIndicator()->isAnimating());
        QCOMPARE(screen->memberTableView()->numberOfSections(), 0);
    }

    // Every row shows the placeholder picture until its own arrives, and keeps it when the picture
    // fails or there is none.
    void placeholderPictures()
    {
        // A URL on the fixture site with no picture behind it, for a picture that fails.
        const QString missing = m_site->url() + QStringLiteral("missing/member.png");
        const auto member = [](int id, const QString &picture) {
            return QJsonObject{{QStringLiteral("user_id"), id},
                               {QStringLiteral("full_name"), QStringLiteral("Member %1").arg(id)},
                               {QStringLiteral("avatar_url"), picture},
                               {QStringLiteral("user_image_path"), picture}};
        };
        // Three members: one whose picture the site serves, one with the missing URL, one with an
        // empty picture string.
        m_site->scriptNext(GetFriends,
                           fixture::Response::output(QJsonArray{
                               member(71, m_site->pictureUrl(QStringLiteral("member-71"))),
                               member(72, missing),
                               member(73, QString()),
                           }));
        MemberViewController *screen = open(QStringLiteral("FriendProfileView"), 4);
        QTRY_COMPARE(screen->currentUsers().size(), 3);
        const auto pictureOf = [screen](int row) {
            auto *cell = qobject_cast<FriendCell *>(screen->memberTableView()->cellForRow(IndexPath{row, 0}));
            return cell ? cell->friendImageView()->image() : QImage();
        };
        QTRY_VERIFY(!pictureOf(0).isNull());
        // Row 1's picture never arrives, so what it shows is taken as the placeholder; row 2, with
        // no picture at all, must show the same image.
        const QImage placeholder = pictureOf(1);
        QVERIFY(!placeholder.isNull());
        QCOMPARE(pictureOf(2), placeholder);

        // Row 0 changes once its own picture arrives; rows 1 and 2 keep the placeholder after the
        // missing picture was asked for and 300 ms later still.
        QTRY_VERIFY(pictureOf(0) != placeholder);
        QTRY_VERIFY(!m_site->requestsFor(QStringLiteral("/missing/member.png")).isEmpty());
        QTRY_COMPARE(pictureOf(1), placeholder);
        QTRY_COMPARE(pictureOf(2), placeholder);
        QTest::qWait(300);
        QCOMPARE(pictureOf(1), placeholder);
        QCOMPARE(pictureOf(2), placeholder);
    }

    // The signed-in member in a list opens the own profile, pushed; anyone else their profile.
    void tapOpensTheMember()
    {
        // A friend of the signed-in member: she is in the list.
        MemberViewController *screen = open(QStringLiteral("FriendProfileView"), 2);
        QTRY_COMPARE(screen->currentUsers().size(), 10);
        QSignalSpy routes(screen, &MemberViewController::routeOpened);
        const auto &users = screen->currentUsers();
        // own is the signed-in member's row; it would equal users.size() if she were absent, which
        // the next check rules out.
        const qsizetype own = std::distance(users.cbegin(), std::find_if(users.cbegin(), users.cend(), [](auto &u) {
                                                return u->uID.value_or(0) == fixture::demoAccount().id;
                                            }));
        QVERIFY(own < users.size());
        // Any row but her own: row 1 when hers is row 0, otherwise row 0.
        const int other = own == 0 ? 1 : 0;

        // One tap emits one route: the profile page, pushed, carrying the very member object the
        // session signed in.
        screen->didSelectRow(screen->memberTableView(), IndexPath{int(own), 0});
        QCOMPARE(routes.size(), 1);
        Route route = routes.at(0).first().value<Route>();
        QCOMPARE(route.screen, ScreenNames::ProfilePageViewController);
        QCOMPARE(route.presentation, Route::Presentation::Push);
        QCOMPARE(route.values.value(RouteKeys::CurrentUser).value<std::shared_ptr<User>>(), m_member);
        auto *ownProfile = qobject_cast<ProfilePageViewController *>(m_stack->top());
        QVERIFY(ownProfile);
        // Pushed over the list, the own profile has a way back.
        QVERIFY(ownProfile->backButton() && ownProfile->backButton()->isVisibleTo(ownProfile));
        // Going back leaves the list on top again before the second tap.
        ownProfile->backButton()->click();
        QTRY_COMPARE(m_stack->top(), screen);

        // Anyone else's row routes to the friend profile with that member's id instead of the
        // member object.
        screen->didSelectRow(screen->memberTableView(), IndexPath{other, 0});
        route = routes.at(1).first().value<Route>();
        QCOMPARE(route.screen, ScreenNames::FriendProfileViewController);
        QCOMPARE(route.values.value(RouteKeys::CurrentUserId).toInt(), users.at(other)->uID.value_or(0));
    }

private:
    // Sets the mode and gives the same id as both page id and friend id, so either mode finds it,
    // then roots a new stack on the screen, which replaces any earlier stack.
    MemberViewController *open(const QString &mode, int id)
    {
        auto *screen = new MemberViewController;
        screen->setSuperView(mode);
        screen->setCurrentPageId(id);
        screen->setCurrentFriendId(id);
        m_stack = std::make_unique<screentesting::Stack>(screen);
        return screen;
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
    std::shared_ptr<User> m_member;
    // One stack at a time: each open replaces it and cleanup resets it.
    std::unique_ptr<screentesting::Stack> m_stack;
};

QUORVIA_TEST_MAIN(TestMemberList)
#include "tst_memberlist.moc"
