// Another member's profile against the fixture site: the member loaded by id, the header that
// appears with the wall, the friend button in every state (with a refused request), the message
// button, the member wall's paging, how every kind of wall ends at its last page, and two profiles
// open at once.
#include "core/entitystore.h"
#include "core/sessionstate.h"
#include "fixture-site/area_pages.h"
#include "people/friendprofileviewcontroller.h"
#include "people/infoviewcontroller.h"
#include "people/pagecontentviewcontroller.h"
#include "people/peoplescreens.h"
#include "people/profileheadercell.h"
#include "people/profilepageviewcontroller.h"
#include "people/profiletabs.h"
#include "peopletesting.h"
#include "platform/notificationcenter.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/textmeasure.h"
#include "shell/pagedlist.h"
#include "shell/textlabel.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QWheelEvent>

Q_DECLARE_METATYPE(ProfileHeader::Kind)

using namespace peopletesting;

namespace {

const QString AddFriend = QStringLiteral("accountapi.addFriendRequest");

enum class WallKind { Own, Member, Page };

// One notch of the wheel down over the table.
void wheelDown(TableView *table)
{
    const QPointF at(table->viewport()->width() / 2.0, table->viewport()->height() / 2.0);
    QWheelEvent event(at, table->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(table->viewport(), &event);
}

QStringList pagesAsked(const fixture::FixtureSite &site)
{
    QStringList pages;
    for (const fixture::Request &request : site.requestsFor(GetFeed))
        pages << request.param(QStringLiteral("page"));
    return pages;
}

}

Q_DECLARE_METATYPE(WallKind)

class TestMemberProfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = start(QStringLiteral("member-token"), &m_member);
        QVERIFY(m_site);
        PeopleScreens::registerScreens();
    }

    void init()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        m_alerts.clear();
    }

    void cleanup() { m_stacks.clear(); }

    // Nothing but the spinner until the member arrives; header and wall come with the first page.
    void memberThenWall()
    {
        auto *screen = open(2, false);
        QCOMPARE(screen->profileFeedTableView()->numberOfSections(), 0);
        QVERIFY(!screen->profileFeedTableView()->isVisibleTo(screen));
        QVERIFY(waitForAnswer(screen->wall()));
        const fixture::Request info = m_site->requestsFor(GetUserInfo).constFirst();
        QCOMPARE(info.param(QStringLiteral("user_id")), QStringLiteral("2"));
        QCOMPARE(info.param(QStringLiteral("login")), QStringLiteral("true"));
        QVERIFY(screen->isUserInfoLoaded());
        QVERIFY(screen->profileFeedTableView()->isVisibleTo(screen));
        QVERIFY(!screen->wall()->activityIndicator()->isAnimating());
        QCOMPARE(screen->profileFeedTableView()->numberOfSections(), 1 + screen->wall()->currentFeeds().size());
        QCOMPARE(wallPagesAsked(*m_site, 2), QStringList{QStringLiteral("1")});
        ProfileHeaderCell *header = screen->headerCell();
        QVERIFY(header);
        QCOMPARE(header->userNameLabel()->text(), fixture::demoMember(2)->fullName);
        // A friend, with the number of friends the site lists for her.
        QCOMPARE(header->friendRequestButton()->title(), QStringLiteral("Friends (11)"));
        QCOMPARE(header->messageButton()->title(), QStringLiteral("Message"));
        QCOMPARE(header->height(), 280);
        // The age line is tall enough for its font, between the buttons and the post buttons.
        const QRect age = header->birthdayLabel()->geometry();
        QVERIFY(age.height() >= header->birthdayLabel()->fontMetrics().height());
        QVERIFY(age.top() > header->friendRequestButton()->geometry().bottom());
        QVERIFY(age.bottom() < header->statusButton()->y());
        QCOMPARE(screen->infoViewController()->valueLabels().at(4)->text(), QStringLiteral("   Registered User"));
        // The bar names the member, not an action.
        QCOMPARE(screen->backButton()->title(), fixture::demoMember(2)->fullName);
    }

    void memberWithoutCover()
    {
        auto *screen = open(3);
        ProfileHeaderCell *header = screen->headerCell();
        QCOMPARE(header->height(), 160);
        QVERIFY(!header->timelineButton()->isVisibleTo(header));
        QCOMPARE(header->profileButton()->y(), 5);
        QCOMPARE(header->friendRequestButton()->y(), 35);
        QCOMPARE(header->statusButton()->y(), 120);
    }

    // A member that cannot be loaded: no spinner for ever, the shared failure text, and a pull asks
    // for the member again and then shows the profile.
    // A header's name shows whole while its room can hold it: a member's name on one line in a
    // smaller font before it is cut, a page's title on two lines; only a name longer than that
    // ends in an ellipsis.
    void headerNamesAreCutOnlyWhenTheyCannotFit_data()
    {
        QTest::addColumn<ProfileHeader::Kind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cut");
        const QString longName = QStringLiteral("Maximiliana Theodora Featherstonehaugh-Wolkenstein of the Harbour");
        const QString pageTitle = QStringLiteral("Harbour Bakery & Tea Room");
        QTest::addRow("member, short") << ProfileHeader::Kind::Member << QStringLiteral("Aiko Tanabe") << 320 << false;
        QTest::addRow("member, longer") << ProfileHeader::Kind::Member << QStringLiteral("Ingrid Halvorsen") << 320
                                        << false;
        QTest::addRow("member, longer, wide")
            << ProfileHeader::Kind::Member << QStringLiteral("Ingrid Halvorsen") << 700 << false;
        QTest::addRow("member, too long") << ProfileHeader::Kind::Member << longName << 320 << true;
        QTest::addRow("own, longer") << ProfileHeader::Kind::Own << QStringLiteral("Ingrid Halvorsen") << 312 << false;
        QTest::addRow("page, two lines") << ProfileHeader::Kind::Page << pageTitle << 312 << false;
        QTest::addRow("page, too long") << ProfileHeader::Kind::Page << longName + QLatin1Char(' ') + longName << 320
                                        << true;
    }
    void headerNamesAreCutOnlyWhenTheyCannotFit()
    {
        QFETCH(ProfileHeader::Kind, kind);
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(bool, cut);
        ProfileHeaderCell cell(kind);
        cell.resize(width, 280);
        if (kind == ProfileHeader::Kind::Page) {
            auto page = std::make_shared<Page>();
            page->pTitle = name;
            cell.showPage(page, QImage());
        } else {
            auto member = std::make_shared<User>();
            member->uFullName = name;
            cell.show(member, QImage());
        }
        TextLabel *label = cell.userNameLabel();
        const QString shown = label->shownText();
        QCOMPARE(shown.endsWith(QChar(0x2026)), cut);
        if (!cut)
            QCOMPARE(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified(), name);
        // Drawn within the label's width (and a page's lines within its height), the label within
        // the row, short of its edge.
        const QSizeF drawn = label->textSize();
        QVERIFY2(drawn.width() <= label->width(),
                 qPrintable(QStringLiteral("%1 in %2").arg(drawn.width()).arg(label->width())));
        if (kind == ProfileHeader::Kind::Page)
            QVERIFY2(drawn.height() <= label->height(),
                     qPrintable(QStringLiteral("%1 in %2").arg(drawn.height()).arg(label->height())));
        QVERIFY(label->geometry().right() < width);
        if (kind == ProfileHeader::Kind::Page)
            QVERIFY(label->geometry().bottom() < cell.likeButton()->y());
        else if (width > 320)
            QCOMPARE(label->font(), TextMeasure::systemFont(20, true)); // the name's full size
    }

    void memberDataFails()
    {
        m_site->scriptNext(GetUserInfo, fixture::Response::text("down", 500));
        auto *screen = open(2, false);
        QSignalSpy loaded(screen, &FriendProfileViewController::memberLoaded);
        QVERIFY(loaded.wait(testsupport::EventTimeoutMs));
        QCOMPARE(loaded.first().first().toBool(), false);
        QCOMPARE(screen->profileFeedTableView()->numberOfSections(), 0);
        QVERIFY(!screen->wall()->activityIndicator()->isAnimating());
        QVERIFY(screen->profileFeedTableView()->isVisibleTo(screen));
        QVERIFY(screen->wall()->noFeedLabel()->isVisibleTo(screen));
        QCOMPARE(screen->wall()->noFeedLabel()->text(), PagedList::FailureText);
        QVERIFY(m_site->requestsFor(GetFeed).isEmpty());
        // The Info tab says so too, never a box of empty facts.
        InfoViewController *info = screen->infoViewController();
        screen->tabs()->infoButtonPressed();
        QVERIFY(info->isVisibleTo(screen));
        QVERIFY(info->failureLabel()->isVisibleTo(info));
        QCOMPARE(info->failureLabel()->text(), PagedList::FailureTextWithTap);
        QVERIFY(!info->infoTableView()->isVisibleTo(info));
        screen->tabs()->wallButtonPressed();

        QSignalSpy answered(screen->wall(), &ProfileWall::answered);
        screen->profileFeedTableView()->triggerPullToRefresh();
        QTRY_COMPARE(m_site->requestsFor(GetUserInfo).size(), 2);
        QTRY_VERIFY(!answered.isEmpty());
        QVERIFY(screen->isUserInfoLoaded());
        QCOMPARE(m_site->requestsFor(GetFeed).size(), 1);
        QVERIFY(screen->profileFeedTableView()->numberOfSections() > 0);
        QVERIFY(screen->wall()->noFeedLabel()->text() != PagedList::FailureText ||
                !screen->wall()->noFeedLabel()->isVisibleTo(screen));
        QVERIFY(!info->failureLabel()->isVisibleTo(info));
        QVERIFY(info->infoTableView()->isVisibleTo(info));
        QVERIFY(!info->valueLabels().at(4)->text().trimmed().isEmpty());
    }

    // A click on the Info tab's failure text asks for the member again, once however often it is
    // clicked, and the facts then fill the box.
    void theInfoTabAsksAgainWhenClicked()
    {
        m_site->scriptNext(GetUserInfo, fixture::Response::text("down", 500));
        auto *screen = open(2, false);
        QSignalSpy loaded(screen, &FriendProfileViewController::memberLoaded);
        QVERIFY(loaded.wait(testsupport::EventTimeoutMs));
        InfoViewController *info = screen->infoViewController();
        screen->tabs()->infoButtonPressed();
        QVERIFY(info->failureLabel()->isVisibleTo(info));
        QTest::mouseClick(info->failureLabel(), Qt::LeftButton);
        QTest::mouseClick(info->failureLabel(), Qt::LeftButton);
        QTRY_COMPARE(loaded.size(), 2);
        QCOMPARE(loaded.last().first().toBool(), true);
        QCOMPARE(m_site->requestsFor(GetUserInfo).size(), 2);
        QVERIFY(info->infoTableView()->isVisibleTo(info));
        QVERIFY(!info->failureLabel()->isVisibleTo(info));
        QCOMPARE(info->valueLabels().at(4)->text(), QStringLiteral("   Registered User"));
    }

    // The friend button by the friendship the site tells, "requested" tested first.
    void friendButton_data()
    {
        QTest::addColumn<int>("memberId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("opensFriends");
        QTest::addRow("friend") << 2 << "Friends (11)" << true;
        QTest::addRow("requested") << 4 << "Pending Friend Confirmation" << false;
        QTest::addRow("friend, requested") << 5 << "Pending Friend Confirmation" << false;
    }

    void friendButton()
    {
        QFETCH(int, memberId);
        QFETCH(QString, title);
        QFETCH(bool, opensFriends);
        auto *screen = open(memberId);
        QCOMPARE(screen->headerCell()->friendRequestButton()->title(), title);
        // The whole title, on as many lines as it takes.
        QCOMPARE(screen->headerCell()->friendRequestButton()->shownTitle(), title);
        QSignalSpy routes(screen->wall(), &ProfileWall::routeOpened);
        screen->headerCell()->friendRequestButton()->click();
        QTRY_COMPARE(routes.size(), opensFriends ? 1 : 0);
        QTest::qWait(50);
        QVERIFY(m_site->requestsFor(AddFriend).isEmpty());
        QCOMPARE(routes.size(), opensFriends ? 1 : 0);
        if (opensFriends) {
            const Route route = routes.first().first().value<Route>();
            QCOMPARE(route.screen, ScreenNames::MemberViewController);
            QCOMPARE(route.values.value(RouteKeys::SuperView).toString(), QStringLiteral("FriendProfileView"));
            QCOMPARE(route.values.value(RouteKeys::CurrentFriendId).toInt(), memberId);
            QCOMPARE(m_stacks.back()->top()->metaObject()->className(), "MemberViewController");
        }
    }

    // A stranger gets one request however often the button is tapped; a refusal puts the button
    // back and tells the member.
    void friendRequest_data()
    {
        QTest::addColumn<int>("memberId");
        QTest::addColumn<bool>("refused");
        QTest::addRow("sent") << 3 << false;
        QTest::addRow("refused") << fixture::RefusingMemberId << true;
    }

    void friendRequest()
    {
        QFETCH(int, memberId);
        QFETCH(bool, refused);
        auto *screen = open(memberId);
        Button *button = screen->headerCell()->friendRequestButton();
        QCOMPARE(button->title(), QStringLiteral("Add to Friends"));
        QSignalSpy finished(screen, &FriendProfileViewController::friendRequestFinished);
        button->click();
        QCOMPARE(button->title(), QStringLiteral("Pending Friend Confirmation"));
        button->click();
        QVERIFY(finished.wait(testsupport::EventTimeoutMs));
        QCOMPARE(finished.first().first().toBool(), !refused);
        // The site received the request before it answered it.
        const QList<fixture::Request> sent = m_site->requestsFor(AddFriend);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().verb, QByteArray("POST"));
        QCOMPARE(sent.first().param(QStringLiteral("user_id")), QString::number(memberId));
        QCOMPARE(screen->currentUser()->uIsFriendRequested.value_or(false), !refused);
        QCOMPARE(button->title(),
                 refused ? QStringLiteral("Add to Friends") : QStringLiteral("Pending Friend Confirmation"));
        QCOMPARE(m_alerts.count(), refused ? 1 : 0);
        if (refused)
            QCOMPARE(m_alerts.last().message, QStringLiteral("This member does not take friend requests."));
    }

    void messageButtonOpensTheConversation()
    {
        auto *screen = open(2);
        QSignalSpy routes(screen->wall(), &ProfileWall::routeOpened);
        screen->headerCell()->messageButton()->click();
        QCOMPARE(routes.size(), 1);
        const Route route = routes.first().first().value<Route>();
        QCOMPARE(route.screen, ScreenNames::ChatViewController);
        QCOMPARE(route.values.value(RouteKeys::CurrentFriend).value<std::shared_ptr<User>>(), screen->currentUser());
        QCOMPARE(route.values.value(RouteKeys::IsUserBlocked).toBool(), false);
    }

    // The member wall asks the next page when it scrolls; a failed load-more asks the same page
    // again, an empty one ends the wall; a pull starts over and the next load-more asks page 2.
    void memberWallPaging()
    {
        auto *screen = open(2);
        ProfileWall *wall = screen->wall();
        const qsizetype first = wall->currentFeeds().size();
        QCOMPARE(first, 10);
        m_site->scriptNext(GetFeed, fixture::Response::text("down", 500));
        wall->loadMore();
        QVERIFY(waitForAnswer(wall));
        QCOMPARE(wall->currentFeeds().size(), first);
        QCOMPARE(wall->page(), 2);
        m_site->scriptNext(GetFeed, fixture::Response::output(QJsonArray()));
        wall->loadMore();
        QVERIFY(waitForAnswer(wall));
        QVERIFY(wall->atEnd());
        QCOMPARE(wallPagesAsked(*m_site, 2), (QStringList{"1", "2", "2"}));

        wall->table()->triggerPullToRefresh();
        QVERIFY(waitForAnswer(wall));
        QCOMPARE(wall->currentFeeds().size(), first);
        wall->loadMore();
        QVERIFY(waitForAnswer(wall));
        QCOMPARE(wallPagesAsked(*m_site, 2).constLast(), QStringLiteral("2"));
        QVERIFY(wall->currentFeeds().size() > first);
    }

    // The wheel turning at the end of a wall, notch after notch: each page is asked once, one at a
    // time, up to the first empty page, and then nothing more until a pull starts the wall over.
    void wheelAtTheWallsEnd_data()
    {
        QTest::addColumn<WallKind>("kind");
        QTest::addColumn<int>("emptyPage"); // the site runs out here (0: where its wall ends)
        QTest::addRow("own wall") << WallKind::Own << 0;
        QTest::addRow("member wall") << WallKind::Member << 0;
        QTest::addRow("member wall empty at 2") << WallKind::Member << 2;
        QTest::addRow("page wall") << WallKind::Page << 0;
    }
    void wheelAtTheWallsEnd()
    {
        QFETCH(WallKind, kind);
        QFETCH(int, emptyPage);
        ViewController *screen = nullptr;
        switch (kind) {
        case WallKind::Own: {
            auto *own = new ProfilePageViewController;
            own->setCurrentUser(m_member);
            screen = own;
            break;
        }
        case WallKind::Member: {
            auto *member = new FriendProfileViewController;
            member->setCurrentUserId(2);
            screen = member;
            break;
        }
        case WallKind::Page: {
            auto *page = new PageContentViewController;
            page->setCurrentPageID(fixture::pages::OwnPageId);
            page->setIsNeededToPushBack(true);
            screen = page;
            break;
        }
        }
        m_stacks.push_back(std::make_unique<screentesting::Stack>(screen));
        ProfileWall *wall = screen->findChild<ProfileWall *>();
        QVERIFY(wall);
        QTRY_VERIFY_WITH_TIMEOUT(!wall->currentFeeds().isEmpty(), testsupport::EventTimeoutMs);
        QVERIFY(testsupport::quietSite(*m_site));
        m_site->clearRequests();
        if (emptyPage == 2)
            m_site->scriptNext(GetFeed, fixture::Response::output(QJsonArray()));

        TableView *table = wall->table();
        const auto turnTheWheel = [table] {
            for (int notch = 0; notch < 10; ++notch) {
                table->setContentOffset(table->contentHeight());
                wheelDown(table);
                QTest::qWait(5); // wait-ok: the wheel's notches come apart, as a member's do
            }
        };
        // Turns of 10 notches each, until the wall's end came. A turn that asked for a page waits
        // for that page's request and answer; one that asked nothing met the rows of the last page
        // still being measured, and the next turn asks.
        for (int turn = 0; turn < 100 && !wall->atEnd(); ++turn) {
            const qsizetype before = pagesAsked(*m_site).size();
            turnTheWheel();
            if (table->isLoadingMore())
                QTRY_VERIFY_WITH_TIMEOUT(pagesAsked(*m_site).size() > before && !table->isLoadingMore(),
                                         testsupport::EventTimeoutMs);
            else
                QTRY_VERIFY_WITH_TIMEOUT(!table->isMeasuringRows(), testsupport::EventTimeoutMs);
        }
        QVERIFY(wall->atEnd());
        const QStringList asked = pagesAsked(*m_site);
        QVERIFY2(!asked.isEmpty(), "the wheel at the end asked nothing");
        QStringList expected;
        for (int page = 2; page < 2 + asked.size(); ++page)
            expected << QString::number(page);
        QCOMPARE(asked, expected);
        if (emptyPage)
            QCOMPARE(asked, QStringList{QString::number(emptyPage)});
        QVERIFY(!table->isLoadingMore());
        // Nothing comes of a turn past the end.
        QTRY_VERIFY_WITH_TIMEOUT(!table->isMeasuringRows() && m_site->isQuiet(), testsupport::EventTimeoutMs);
        turnTheWheel();
        QVERIFY(!table->isLoadingMore());
        QTRY_COMPARE(pagesAsked(*m_site), asked);
        QTest::qWait(100); // wait-ok: nothing more comes
        QCOMPARE(pagesAsked(*m_site), asked);

        // A pull starts the wall over: the wheel at the end asks page 2 again.
        m_site->clearRequests();
        table->setContentOffset(0);
        table->triggerPullToRefresh();
        QTRY_VERIFY_WITH_TIMEOUT(!table->isRefreshing(), testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_site->isQuiet(), testsupport::EventTimeoutMs);
        QCOMPARE(pagesAsked(*m_site), QStringList{QStringLiteral("1")});
        table->setContentOffset(table->contentHeight());
        wheelDown(table);
        QTRY_COMPARE_WITH_TIMEOUT(pagesAsked(*m_site), (QStringList{"1", "2"}), testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_site->isQuiet(), testsupport::EventTimeoutMs);
    }

    // Coming back from a pushed screen reloads the wall from page 1; the member is not asked again.
    void laterAppearanceReloadsTheWall()
    {
        auto *screen = open(2);
        m_stacks.back()->navigation->pushViewController(new ViewController, false);
        m_site->clearRequests();
        m_stacks.back()->navigation->popViewController(false);
        QVERIFY(waitForAnswer(screen->wall()));
        QCOMPARE(wallPagesAsked(*m_site, 2), QStringList{QStringLiteral("1")});
        QVERIFY(m_site->requestsFor(GetUserInfo).isEmpty());
    }

    // Two profiles open at once, both restarting on a new post: each shows its own member and
    // that member's wall only.
    void twoProfilesKeepTheirOwnAnswers()
    {
        auto *first = open(2);
        auto *second = open(6);
        m_site->clearRequests();
        QSignalSpy firstLoaded(first, &FriendProfileViewController::memberLoaded);
        QSignalSpy secondLoaded(second, &FriendProfileViewController::memberLoaded);
        NotificationCenter::defaultCenter().post(QStringLiteral("StatusUploaded"));
        QTRY_VERIFY(!firstLoaded.isEmpty() && !secondLoaded.isEmpty());
        QTRY_VERIFY(!first->wall()->currentFeeds().isEmpty());
        QTRY_VERIFY(!second->wall()->currentFeeds().isEmpty());
        for (const auto &[screen, id] : {std::pair{first, 2}, std::pair{second, 6}}) {
            QCOMPARE(screen->currentUser()->uID, std::optional<qint32>(id));
            QCOMPARE(screen->headerCell()->userNameLabel()->text(), fixture::demoMember(id)->fullName);
            for (const auto &feed : screen->wall()->currentFeeds())
                QCOMPARE(feed->fUserName.value_or(QString()), fixture::demoMember(id)->fullName);
        }
    }

private:
    FriendProfileViewController *open(int memberId, bool waitForWall = true)
    {
        auto *screen = new FriendProfileViewController;
        screen->setCurrentUserId(memberId);
        m_stacks.push_back(std::make_unique<screentesting::Stack>(screen));
        if (waitForWall && !waitForAnswer(screen->wall()))
            qWarning("the wall did not answer");
        return screen;
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
    std::shared_ptr<User> m_member;
    std::vector<std::unique_ptr<screentesting::Stack>> m_stacks;
    RecordingAlertPresenter m_alerts;
};

QUORVIA_TEST_MAIN(TestMemberProfile)
#include "tst_memberprofile.moc"
