// The event screen against the fixture site: opened by id, the header and RSVP button it fills,
// the RSVP sheet and its answers, the wall (row heights, paging that stops at an empty page,
// actions on the very item after a refresh, site and outside links, reports), the Member tab, and
// the posting buttons.

#include "../feed/screentesting.h"
#include "core/apiverdict.h"
#include "events/eventheaderview.h"
#include "events/eventitemviewcontroller.h"
#include "fixture-site/area_events.h"
#include "fixture-site/demodata.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/notice.h"
#include "shell/pagedlist.h"
#include "support/failuretable.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>

using screentesting::Stack;
using namespace fixture::events;

namespace {

const QString Token = QStringLiteral("event-screen-token-42");
const QString Detail = QStringLiteral("accountapi.getEventV2");
const QString Wall = QStringLiteral("accountapi.getFeed");

EventItemViewController *makeScreen(qint32 eventId)
{
    auto *screen = new EventItemViewController;
    screen->setEventID(eventId);
    return screen;
}

QString linkOf(const Route &route)
{
    return route.values.value(RouteKeys::LinkForWebView).toString();
}

} // namespace

class TestEventScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    // The screen on a stack, its event and first wall page in.
    static bool shown(EventItemViewController *screen, bool wall = true)
    {
        return QTest::qWaitFor(
            [screen, wall] { return screen->eventObj() && (!wall || screen->currentFeeds().size() > 0); },
            testsupport::EventTimeoutMs);
    }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(Token);
        Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // Opened with an id only, every request names that id, and the wall goes with its callback.
    void opensByIdAndFillsTheHeader()
    {
        EventItemViewController *screen = makeScreen(WallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen));
        const QList<fixture::Request> details = m_site->requestsFor(Detail);
        QCOMPARE(details.size(), 1);
        QCOMPARE(details.first().param("event_id"), QString::number(WallEventId));
        const QList<fixture::Request> walls = m_site->requestsFor(Wall);
        QCOMPARE(walls.size(), 1);
        QCOMPARE(walls.first().param("page"), QStringLiteral("1"));
        QVERIFY(
            walls.first().param("callback").contains(QStringLiteral("\"callback_item_id\": \"%1\"").arg(WallEventId)));

        const EventHeaderView *header = screen->headerView();
        QCOMPARE(header->labelTitle()->text(), QStringLiteral("Harbour summer party"));
        QCOMPARE(header->labelLocation()->text(), QStringLiteral("Community Hall & Garden"));
        QCOMPARE(header->labelLocation()->textFormat(), Qt::PlainText);
        QCOMPARE(header->labelCategory()->text(), QStringLiteral("Parties"));
        QCOMPARE(header->buttonUpdateRSVP()->title(), QStringLiteral("Submit your RSVP"));
        QCOMPARE(screen->eventTableview()->tableHeaderView(), header);
        QCOMPARE(screen->currentFeeds().size(), 6);
        QVERIFY(screen->noFeedLabel()->isHidden());
    }

    // The row heights by item: one picture, three pictures, a link, any other type; a status adds
    // its height.
    void wallRowHeights()
    {
        EventItemViewController *screen = makeScreen(WallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen));
        TableView *table = screen->eventTableview();
        QVERIFY(screen->heightForRow(table, {0, 0}) > 360);
        QCOMPARE(screen->heightForRow(table, {1, 0}), 405.0);
        QCOMPARE(screen->heightForRow(table, {2, 0}), 220.0);
        QCOMPARE(screen->heightForRow(table, {5, 0}), 159.0);
        QCOMPARE(screen->heightForHeader(table, 1), 10.0);
        QVERIFY(screen->heightForHeader(table, 0) > 70);
        QVERIFY(screen->offersPosting());
    }

    // Runs before the RSVP tests below: an RSVP adds the member to one of the groups.
    void memberTab_data()
    {
        QTest::addColumn<int>("eventId");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("three groups") << WallEventId << QStringList{"ATTENDING", "MAYBE ATTENDING", "NOT & NEVER"}
                                      << QList<int>{3, 2, 1};
        QTest::newRow("only attending") << InvitedEventId << QStringList{"ATTENDING", "", ""} << QList<int>{2, 0, 0};
        QTest::newRow("null heading, empty list")
            << MaybeEventId << QStringList{"ATTENDING", "MAYBE", ""} << QList<int>{0, 1, 0};
    }
    void memberTab()
    {
        QFETCH(int, eventId);
        QFETCH(QStringList, headings);
        QFETCH(QList<int>, rows);
        EventItemViewController *screen = makeScreen(eventId);
        Stack stack(screen);
        QVERIFY(shown(screen, false));
        QSignalSpy shownMembers(screen, &EventItemViewController::membersShown);
        QTest::mouseClick(screen->memberButton(), Qt::LeftButton);
        QTRY_COMPARE(shownMembers.size(), 1);
        QCOMPARE(m_site->requestsFor("accountapi.getEventMemberV2").first().param("event_id"),
                 QString::number(eventId));
        TableView *table = screen->eventTableview();
        QCOMPARE(screen->bottomButtonStatus(), int(EventItemViewController::MemberTab));
        QVERIFY(screen->memberButton()->isSelected());
        QCOMPARE(table->tableHeaderView(), nullptr);
        QCOMPARE(screen->numberOfSections(table), 3);
        QStringList gotHeadings;
        QList<int> gotRows;
        for (int section = 0; section < 3; ++section) {
            std::unique_ptr<QWidget> header(screen->viewForHeader(table, section));
            gotHeadings << header->findChild<QLabel *>()->text();
            gotRows << screen->numberOfRows(table, section);
        }
        QCOMPARE(gotHeadings, headings);
        QCOMPARE(gotRows, rows);

        // Info brings the event back, with its header.
        QSignalSpy shownEvent(screen, &EventItemViewController::itemShown);
        QTest::mouseClick(screen->infoButton(), Qt::LeftButton);
        QTRY_COMPARE(shownEvent.size(), 1);
        QCOMPARE(table->tableHeaderView(), screen->headerView());
    }

    void rsvpTitles_data()
    {
        QTest::addColumn<int>("eventId");
        QTest::addColumn<QString>("title");
        QTest::newRow("no answer") << WallEventId << "Submit your RSVP";
        QTest::newRow("invited") << InvitedEventId << "Invited";
        QTest::newRow("maybe") << MaybeEventId << "Maybe Attending";
    }
    void rsvpTitles()
    {
        QFETCH(int, eventId);
        QFETCH(QString, title);
        EventItemViewController *screen = makeScreen(eventId);
        Stack stack(screen);
        QVERIFY(shown(screen, false));
        QCOMPARE(screen->headerView()->buttonUpdateRSVP()->title(), title);
    }

    // Choosing "maybe" sends 2; the button takes the answer once the site took it, and the site's
    // notice is shown. Cancelling sends nothing.
    void rsvpChoice()
    {
        RecordingAlertPresenter alerts;
        EventItemViewController *screen = makeScreen(WallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen, false));
        Button *button = screen->headerView()->buttonUpdateRSVP();

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, QStringLiteral("Your RSVP"));
        QCOMPARE(alerts.last().otherButtons, (QStringList{"Attending", "Maybe Attending", "Not Attending"}));
        alerts.tapButton(QStringLiteral("Cancel"));
        QTest::qWait(100);
        QVERIFY(m_site->requestsFor("accountapi.updateRSVP").isEmpty());

        QTest::mouseClick(button, Qt::LeftButton);
        alerts.tap(1);
        QTRY_COMPARE(alerts.count(), 3);
        const fixture::Request sent = m_site->requestsFor("accountapi.updateRSVP").first();
        QCOMPARE(sent.param("rsvp_id"), QStringLiteral("2"));
        QCOMPARE(sent.param("event_id"), QString::number(WallEventId));
        QCOMPARE(alerts.last().message, QStringLiteral("Your RSVP & note were saved."));
        QCOMPARE(button->title(), QStringLiteral("Maybe Attending"));
        QCOMPARE(screen->rsvpID(), 2);
    }

    // A refused answer keeps the one the site knew and says so; a success without a notice still
    // retitles the button.
    void rsvpRefusedOrSilent()
    {
        RecordingAlertPresenter alerts;
        EventItemViewController *refused = makeScreen(NoWallEventId);
        Stack stack(refused);
        QVERIFY(shown(refused, false));
        const QString before = refused->headerView()->buttonUpdateRSVP()->title();
        const int known = refused->rsvpID();
        QTest::mouseClick(refused->headerView()->buttonUpdateRSVP(), Qt::LeftButton);
        alerts.tap(0);
        QTRY_COMPARE(alerts.count(), 2);
        QCOMPARE(alerts.last().message, EventItemViewController::RetryText);
        QCOMPARE(refused->headerView()->buttonUpdateRSVP()->title(), before);
        QCOMPARE(refused->rsvpID(), known);
        QVERIFY(refused->headerView()->buttonUpdateRSVP()->isEnabled());

        EventItemViewController *silent = makeScreen(InvitedEventId);
        stack.navigation->pushViewController(silent, false);
        stack.navigation->finishTransition();
        QVERIFY(shown(silent, false));
        QTest::mouseClick(silent->headerView()->buttonUpdateRSVP(), Qt::LeftButton);
        alerts.tap(2);
        QTRY_COMPARE(silent->rsvpID(), 3);
        QCOMPARE(silent->headerView()->buttonUpdateRSVP()->title(), QStringLiteral("Not Attending"));
        QCOMPARE(alerts.count(), 3); // the sheet only: no notice, no alert
    }

    // Each scroll to the end asks for the next page; an empty page ends the wall until a refresh.
    void wallPaging()
    {
        EventItemViewController *screen = makeScreen(WallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen));
        QSignalSpy answers(screen, &EventItemViewController::wallAnswered);
        screen->insertRowAtBottom();
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(screen->currentFeeds().size(), 8);
        screen->insertRowAtBottom();
        QTRY_COMPARE(answers.size(), 2);
        QCOMPARE(answers.last().first().value<PagerBase::Outcome>(), PagerBase::Outcome::End);
        QCOMPARE(screen->currentFeeds().size(), 8);
        screen->insertRowAtBottom();
        QTest::qWait(200);
        QStringList pages;
        for (const fixture::Request &request : m_site->requestsFor(Wall))
            pages << request.param("page");
        QCOMPARE(pages, (QStringList{"1", "2", "3"}));
    }

    // A pull answered with a wall list replaces the rows, an empty list too; one without a list,
    // a refusal or a failure keeps them.
    void wallPullAnswers_data() { testsupport::addListAnswerRows(); }
    void wallPullAnswers()
    {
        QFETCH(fixture::Response, answer);
        QFETCH(bool, listed);
        EventItemViewController *screen = makeScreen(WallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen));
        const FeedList before = screen->currentFeeds();
        QVERIFY(!before.isEmpty());
        QSignalSpy answers(screen, &EventItemViewController::wallAnswered);
        m_site->scriptNext(Wall, answer);
        screen->insertRowAtTop();
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(screen->currentFeeds().size(), listed ? 0 : before.size());
    }

    // A cell filled before a refresh still acts on its own item, not on whatever took its place.
    void actionsFollowTheItemAfterARefresh()
    {
        EventItemViewController *screen = makeScreen(WallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen));
        const std::shared_ptr<Feed> before = screen->currentFeeds().at(1);
        QSignalSpy answers(screen, &EventItemViewController::wallAnswered);
        screen->insertRowAtTop();
        QTRY_COMPARE(answers.size(), 1);
        QVERIFY(screen->currentFeeds().at(1) != before);
        QCOMPARE(m_site->requestsFor(Detail).size(), 2);

        QSignalSpy routes(screen, &EventItemViewController::routeOpened);
        screen->commentButtonPressedAtFeedIndex(1, before);
        QCOMPARE(routes.size(), 1);
        const Route comments = routes.last().first().value<Route>();
        QCOMPARE(comments.screen, ScreenNames::CommentViewController);
        QCOMPARE(comments.values.value(RouteKeys::CurrentFeed).value<std::shared_ptr<Feed>>(), before);

        // The photo viewer pairs the tapped picture with its own photo.
        screen->galleryTappedWithImages(before->fImage->split(';'), 2, before);
        const Route viewer = routes.last().first().value<Route>();
        QCOMPARE(viewer.screen, ScreenNames::PhotoViewerController);
        QCOMPARE(viewer.values.value(RouteKeys::ImageIndex).toInt(), 2);
        // A picture without its Photo opens too (the viewer offers no like and no comment for it);
        // past the last picture nothing opens.
        auto bare = EntityStore::shared().create<Feed>();
        bare->fImage = QStringLiteral("http://127.0.0.1:1/bare.png");
        screen->photoTappedWith(*bare->fImage, bare);
        QCOMPARE(routes.size(), 3);
        const Route alone = routes.last().first().value<Route>();
        QCOMPARE(alone.screen, ScreenNames::PhotoViewerController);
        QCOMPARE(alone.values.value(RouteKeys::ImageLinks).toStringList(), QStringList{*bare->fImage});
        QVERIFY(alone.values.value(RouteKeys::PhotoInfos).value<std::vector<std::shared_ptr<Photo>>>().empty());
        screen->galleryTappedWithImages(before->fImage->split(';'), int(before->fImage->split(';').size()), before);
        QCOMPARE(routes.size(), 3);

        // An item the site gave no id offers neither comments nor a row to open.
        const std::shared_ptr<Feed> unknown = screen->currentFeeds().at(4);
        QCOMPARE(unknown->fItemID, 0);
        screen->commentButtonPressedAtFeedIndex(4, unknown);
        screen->didSelectRow(screen->eventTableview(), {4, 0});
        QCOMPARE(routes.size(), 3);
    }

    // The token goes only to the site: a link to another host opens as it is.
    void linksCarryTheTokenOnlyOnTheSite()
    {
        EventItemViewController *screen = makeScreen(WallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen));
        QSignalSpy routes(screen, &EventItemViewController::routeOpened);

        screen->linkImageTappedWith(*screen->currentFeeds().at(2)->fLink);
        const QString site = linkOf(routes.last().first().value<Route>());
        QVERIFY2(site.startsWith(m_site->url()) && site.contains(QStringLiteral("mobile/index.php?do=/link/55/")),
                 qPrintable(site));
        QVERIFY2(site.contains(QStringLiteral("loginToken=") + Token), qPrintable(site));

        screen->linkImageTappedWith(*screen->currentFeeds().at(3)->fLink);
        QCOMPARE(linkOf(routes.last().first().value<Route>()),
                 QStringLiteral("https://elsewhere.example/article?id=3"));

        // A row of a type without a screen here opens its site page, mobile form and token.
        screen->didSelectRow(screen->eventTableview(), {5, 0});
        const QString page = linkOf(routes.last().first().value<Route>());
        QVERIFY2(page.contains(QStringLiteral("/mobile/index.php?do=/event/%1/").arg(InvitedEventId)),
                 qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("loginToken=") + Token), qPrintable(page));
    }

    // Reports are offered only for an item with an id and a type that stays one path segment.
    void reports()
    {
        RecordingAlertPresenter alerts;
        EventItemViewController *screen = makeScreen(WallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen));
        QSignalSpy routes(screen, &EventItemViewController::routeOpened);

        screen->reportButtonPressedAtFeed(screen->currentFeeds().at(0));
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().otherButtons, QStringList{"Report"});
        alerts.tap(0);
        const QString report = linkOf(routes.last().first().value<Route>());
        QVERIFY2(report.contains(QStringLiteral("mobile/accountapi/report/type_photo/item_7001&loginToken=")),
                 qPrintable(report));

        auto unsafe = EntityStore::shared().create<Feed>();
        unsafe->fItemID = 5;
        unsafe->fType = QStringLiteral("photo/../x?y");
        screen->reportButtonPressedAtFeed(unsafe);
        screen->reportButtonPressedAtFeed(screen->currentFeeds().at(4)); // no id
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(routes.size(), 1);
    }

    // The Member tab's spinner turns until the members are in: a wall page answering meanwhile
    // leaves it turning.
    void aWallAnswerLeavesTheMemberSpinnerTurning()
    {
        fixture::Response wall = fixture::Response::json(QJsonObject{{"output", QJsonArray()}});
        wall.delayMs = 2000;
        m_site->scriptNext(Wall, wall);
        EventItemViewController *screen = makeScreen(WallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen, false));
        const QJsonObject member{{"full_name", "Ana"}, {"user_image", ""}};
        fixture::Response members = fixture::Response::output(
            QJsonObject{{"attending", QJsonObject{{"phrase", "Attending"}, {"value", QJsonArray{member}}}}});
        members.delayMs = 6000;
        m_site->scriptNext(QStringLiteral("accountapi.getEventMemberV2"), members);
        QSignalSpy wallAnswers(screen, &EventItemViewController::wallAnswered);
        QSignalSpy shownMembers(screen, &EventItemViewController::membersShown);
        QTest::mouseClick(screen->memberButton(), Qt::LeftButton);
        QVERIFY(wallAnswers.wait(testsupport::EventTimeoutMs));
        QCOMPARE(shownMembers.size(), 0);
        QVERIFY(screen->activityIndicator()->isAnimating());
        QVERIFY(shownMembers.wait(testsupport::EventTimeoutMs));
        QVERIFY(!screen->activityIndicator()->isAnimating());
    }

    // Loads that fail say so, never "No Feeds Found" or an empty table: the wall, the Member tab,
    // and Info again after Member, which brings the event known before back with the failure under it.
    void failedLoadsSayTheyFailed()
    {
        const QString members = QStringLiteral("accountapi.getEventMemberV2");
        m_site->scriptNext(Wall, fixture::Response::text("down", 500));
        EventItemViewController *screen = makeScreen(WallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen, false));
        QLabel *footer = screen->noFeedLabel();
        TableView *table = screen->eventTableview();
        QTRY_COMPARE(footer->text(), PagedList::FailureText);
        QVERIFY(footer->isVisibleTo(screen));
        QCOMPARE(table->tableFooterView(), footer);

        m_site->scriptNext(members, fixture::Response::text("down", 500));
        QTest::mouseClick(screen->memberButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen->activityIndicator()->isAnimating());
        QCOMPARE(footer->text(), PagedList::FailureText);
        QCOMPARE(table->tableFooterView(), footer);
        QVERIFY(table->isVisibleTo(screen));

        m_site->scriptNext(Detail, fixture::Response::text("down", 500));
        QTest::mouseClick(screen->infoButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen->activityIndicator()->isAnimating());
        QTRY_VERIFY(table->isVisibleTo(screen));
        QCOMPARE(table->tableHeaderView(), screen->headerView());
        QCOMPARE(table->tableFooterView(), footer);
        QCOMPARE(footer->text(), PagedList::FailureText);
    }

    // The site goes down while the event is shown, on the Member tab or before it: Info brings back
    // the event known before (header, description, posting buttons, wall) and says the reload
    // failed, and a pull on it asks again and says so again.
    void infoWithTheSiteDown_data()
    {
        QTest::addColumn<bool>("membersFirst");
        QTest::addRow("down on the Member tab") << true;
        QTest::addRow("down before the Member tab") << false;
    }
    void infoWithTheSiteDown()
    {
        QFETCH(bool, membersFirst);
        std::unique_ptr<fixture::FixtureSite> site = testsupport::startSignedIn(Token);
        const auto restore = qScopeGuard([this] { testsupport::useSiteUrl(m_site->url()); });
        EventItemViewController *screen = makeScreen(WallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen));
        const int wallRows = int(screen->currentFeeds().size());
        TableView *table = screen->eventTableview();
        QLabel *footer = screen->noFeedLabel();
        QSignalSpy shownMembers(screen, &EventItemViewController::membersShown);
        if (membersFirst) {
            QTest::mouseClick(screen->memberButton(), Qt::LeftButton);
            QVERIFY(shownMembers.wait(testsupport::EventTimeoutMs));
            testsupport::stopSite(site);
        } else {
            testsupport::stopSite(site);
            QTest::mouseClick(screen->memberButton(), Qt::LeftButton);
            QTRY_VERIFY(!screen->activityIndicator()->isAnimating());
            QVERIFY(table->isVisibleTo(screen));
            QCOMPARE(table->tableFooterView(), footer);
            QCOMPARE(footer->text(), PagedList::FailureText);
        }

        const auto showsTheEvent = [&] {
            QVERIFY(table->isVisibleTo(screen));
            QCOMPARE(table->tableHeaderView(), screen->headerView());
            QVERIFY(screen->headerView()->isVisibleTo(screen));
            QCOMPARE(table->numberOfSections(), wallRows);
            std::unique_ptr<QWidget> description(screen->viewForHeader(table, 0));
            QVERIFY(description);
            QVERIFY(description->findChild<Button *>(QStringLiteral("statusButton")));
            QVERIFY(!footer->isVisibleTo(screen));
            QVERIFY(!screen->failureLabel()->isVisibleTo(screen));
            QTRY_VERIFY(Notice::current(screen));
            QCOMPARE(Notice::current(screen)->text(), Api::FailureNotice);
        };
        QTest::mouseClick(screen->infoButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen->activityIndicator()->isAnimating());
        showsTheEvent();

        // A pull asks again, and its failure is told again over the same event.
        delete Notice::current(screen);
        QVERIFY(!Notice::current(screen));
        table->triggerPullToRefresh();
        QVERIFY(table->isRefreshing());
        QTRY_VERIFY(!table->isRefreshing());
        showsTheEvent();
    }

    // A pull on the Member tab that fails keeps the members shown and tells the member, as a failed
    // refresh keeps any list's rows.
    void aFailedMemberPullKeepsTheMembers()
    {
        const QString members = QStringLiteral("accountapi.getEventMemberV2");
        EventItemViewController *screen = makeScreen(WallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen));
        QSignalSpy shownMembers(screen, &EventItemViewController::membersShown);
        QTest::mouseClick(screen->memberButton(), Qt::LeftButton);
        QVERIFY(shownMembers.wait(testsupport::EventTimeoutMs));
        const RSVPList before = screen->arrayMembers();
        QVERIFY(!before.isEmpty());
        TableView *table = screen->eventTableview();
        const int sections = table->numberOfSections();

        const qsizetype asked = m_site->requestsFor(members).size();
        m_site->scriptNext(members, fixture::Response::text("down", 500));
        table->triggerPullToRefresh();
        QTRY_COMPARE(m_site->requestsFor(members).size(), asked + 1);
        QTRY_VERIFY(Notice::current(screen));
        QCOMPARE(Notice::current(screen)->text(), Api::FailureNotice);
        QTRY_VERIFY(!table->isRefreshing());
        QCOMPARE(screen->arrayMembers().size(), before.size());
        QCOMPARE(table->numberOfSections(), sections);
        QVERIFY(!screen->noFeedLabel()->isVisibleTo(screen));
    }

    // The event's answer, coming while the Member tab waits for its members, leaves that tab's
    // spinner turning.
    void anEventAnswerLeavesTheMemberSpinnerTurning()
    {
        EventItemViewController *screen = makeScreen(NoWallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen, false));
        bool release = false;
        fixture::Response members = fixture::Response::output(QJsonObject());
        members.heldUntil = [&release] { return release; };
        m_site->scriptNext(QStringLiteral("accountapi.getEventMemberV2"), members);
        QTest::mouseClick(screen->memberButton(), Qt::LeftButton);
        QVERIFY(screen->activityIndicator()->isAnimating());
        QSignalSpy shownEvent(screen, &EventItemViewController::itemShown);
        screen->reloadItem();
        QVERIFY(shownEvent.wait(testsupport::EventTimeoutMs));
        QVERIFY(screen->activityIndicator()->isAnimating());
        release = true;
        QTRY_VERIFY(!screen->activityIndicator()->isAnimating());
    }

    // The posting buttons open the composers on the event's wall; an event closed to the member
    // shows its description alone.
    void posting()
    {
        EventItemViewController *screen = makeScreen(WallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen));
        std::unique_ptr<QWidget> header(screen->viewForHeader(screen->eventTableview(), 0));
        auto *status = header->findChild<Button *>(QStringLiteral("statusButton"));
        QVERIFY(status);
        QSignalSpy routes(screen, &EventItemViewController::routeOpened);
        QTest::mouseClick(status, Qt::LeftButton);
        QCOMPARE(routes.size(), 1);
        const Route composer = routes.last().first().value<Route>();
        QCOMPARE(composer.screen, ScreenNames::StatusViewController);
        QCOMPARE(composer.values.value(RouteKeys::ParentViewString).toString(), WallKinds::EventStatus);
        QCOMPARE(composer.values.value(RouteKeys::CurrentEventID).toInt(), WallEventId);
        QCOMPARE(composer.values.value(RouteKeys::CurrentEventOwnerID).toInt(), 1);

        EventItemViewController *closed = makeScreen(MaybeEventId);
        stack.navigation->pushViewController(closed, false);
        stack.navigation->finishTransition();
        QVERIFY(shown(closed, false));
        QVERIFY(!closed->offersPosting());
        std::unique_ptr<QWidget> plain(closed->viewForHeader(closed->eventTableview(), 0));
        QCOMPARE(plain->findChild<Button *>(), nullptr);
    }

    // Coming back to the screen asks for the event and the first wall page again.
    void reloadsOnEveryAppearance()
    {
        EventItemViewController *screen = makeScreen(WallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen));
        stack.navigation->pushViewController(new ViewController, false);
        stack.navigation->finishTransition();
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        QTRY_COMPARE(m_site->requestsFor(Wall).size(), 2);
        QCOMPARE(m_site->requestsFor(Detail).size(), 2);
        QCOMPARE(m_site->requestsFor(Wall).last().param("page"), QStringLiteral("1"));
    }

    // An event without a wall shows itself and "No Feeds Found", and asks for no wall.
    void eventWithoutAWall()
    {
        EventItemViewController *screen = makeScreen(NoWallEventId);
        Stack stack(screen);
        QVERIFY(shown(screen, false));
        QTRY_COMPARE(screen->noFeedLabel()->text(), EventItemViewController::NoFeedsText);
        QTest::qWait(200);
        QVERIFY(m_site->requestsFor(Wall).isEmpty());
        QVERIFY(!screen->noFeedLabel()->isHidden());
        QCOMPARE(screen->noFeedLabel()->text(), EventItemViewController::NoFeedsText);
        screen->insertRowAtBottom();
        QTest::qWait(100);
        QVERIFY(m_site->requestsFor(Wall).isEmpty());
    }

    // After an RSVP the Member tab lists the member in the group answered.
    void rsvpListsTheMember()
    {
        RecordingAlertPresenter alerts;
        EventItemViewController *screen = makeScreen(MaybeEventId);
        Stack stack(screen);
        QVERIFY(shown(screen, false));
        QTest::mouseClick(screen->headerView()->buttonUpdateRSVP(), Qt::LeftButton);
        alerts.tap(0);
        QTRY_COMPARE_WITH_TIMEOUT(screen->rsvpID(), 1, testsupport::EventTimeoutMs);

        QSignalSpy shownMembers(screen, &EventItemViewController::membersShown);
        QTest::mouseClick(screen->memberButton(), Qt::LeftButton);
        QVERIFY(shownMembers.wait(testsupport::EventTimeoutMs));
        const RSVPList &groups = screen->arrayMembers();
        QVERIFY(!groups.isEmpty());
        QVERIFY(groups.first().rArrayMember && !groups.first().rArrayMember->isEmpty());
        QCOMPARE(groups.first().rArrayMember->first().mMemberName, fixture::demoAccount().fullName);
    }
};

QUORVIA_TEST_MAIN(TestEventScreen)
#include "tst_eventscreen.moc"
