// The event lists and the category panel against the fixture site: what each tab asks for, the
// total that ends paging, the rows' texts, a like that lands on its own event after the member
// switched tab, a failed like, the panel's choice opening that category's events, a panel whose
// categories failed saying so and asking again, and the bar's buttons.

#include "../feed/screentesting.h"
#include "events/evenlistviewcontroller.h"
#include "events/eventcategoryviewcontroller.h"
#include "events/eventcreatnewvc.h"
#include "events/eventitemviewcontroller.h"
#include "events/eventsscreens.h"
#include "fixture-site/area_events.h"
#include "fixture-site/demostore.h"
#include "platform/html.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/pagedlist.h"
#include "shell/textlabel.h"
#include "support/countcaption.h"

#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QSignalSpy>

#include <algorithm>

using namespace fixture::events;

namespace {

const QString Events = QStringLiteral("accountapi.getEventsV2");
const QString Like = QStringLiteral("accountapi.like");

// The shell's panels: the event list in a bar-less stack in the centre, the category panel on the
// right, shown.
struct Shell
{
    std::unique_ptr<SidePanelController> container = std::make_unique<SidePanelController>();
    EvenListViewController *list = new EvenListViewController;
    NavigationController *navigation = new NavigationController(list);
    EventCategoryViewController *panel = new EventCategoryViewController;

    Shell()
    {
        navigation->setNavigationBarHidden(true);
        container->resize(ViewController::DefaultSize);
        container->setCenterPanel(navigation);
        container->setRightPanel(panel);
        container->show();
    }
};

int rows(const ModuleListViewController *list)
{
    return list->tableView()->numberOfSections();
}

EventListCell *cellAt(EvenListViewController *list, int section)
{
    list->tableView()->scrollToRow({section, 0}, TableView::ScrollPosition::Top, false);
    return qobject_cast<EventListCell *>(list->tableView()->cellForRow({section, 0}));
}

} // namespace

Q_DECLARE_METATYPE(fixture::Response)

class TestEventLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    QStringList asked() const
    {
        QStringList result;
        for (const fixture::Request &request : m_site->requestsFor(Events))
            result << QStringLiteral("%1/%2/%3")
                          .arg(request.param("view"), request.param("category"), request.param("page"));
        return result;
    }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(QStringLiteral("event-lists-token"));
        Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
        EventsScreens::registerScreens();
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void tabsAndPaging()
    {
        Shell shell;
        EvenListViewController *list = shell.list;
        QTRY_COMPARE(rows(list), PageSize);
        QCOMPARE(asked(), QStringList{"all/0/1"});
        QCOMPARE(list->leftBottomButton()->title(), QStringLiteral("All Events"));
        QCOMPARE(list->rightButtonButton()->title(), QStringLiteral("Friends' Events"));
        QVERIFY(list->searchButton()->isHidden());

        EventListCell *cell = cellAt(list, 0);
        QVERIFY(cell);
        // Titles are decoded and, when too long for the row, cut with an ellipsis.
        QCOMPARE(cell->labelTitleEvent()->text(), QStringLiteral("Harbour summer party"));
        QVERIFY(list->rowAt(1)->title.startsWith(QStringLiteral("Five-a-side")));
        QCOMPARE(cell->labelTitleEvent()->textFormat(), Qt::PlainText);
        QVERIFY(cell->labelPostedBy()->text().startsWith(QStringLiteral("by ")));
        // The first event lies ahead of the demo's "now".
        const QDateTime start = fixture::DemoStore::of(*m_site).startedAt().addDays(fixture::events::FirstEventInDays);
        QCOMPARE(cell->labelStartDate()->text(),
                 QLocale::c().toString(start, QStringLiteral("MMMM d, yyyy")) + QStringLiteral(" 7:30 pm"));
        QVERIFY(cell->labelDescription()->text().contains(QStringLiteral("friends & snacks")));
        QCOMPARE(cell->likeButton()->title(), QStringLiteral("Like"));
        QCOMPARE(cellAt(list, 1)->likeButton()->title(), QStringLiteral("Unlike")); // "is_liked": 1
        // The likes count says what it counts.
        QCOMPARE(testsupport::countCaption(cell->totalLike()), QStringLiteral("photo_like"));

        list->loadMoreList();
        QTRY_COMPARE(rows(list), 2 * PageSize);
        list->loadMoreList();
        QTRY_COMPARE(rows(list), EventCount);
        // All of the total are there: nothing more is asked.
        list->loadMoreList();
        QTRY_COMPARE(asked(), (QStringList{"all/0/1", "all/0/2", "all/0/3"}));
        QTest::qWait(200);
        QCOMPARE(asked(), (QStringList{"all/0/1", "all/0/2", "all/0/3"}));

        // The member's own events fit one page and its total: the end of the table asks nothing.
        list->centerBottomButton()->click();
        QTRY_COMPARE(asked().last(), QStringLiteral("my/0/1"));
        QTRY_COMPARE(rows(list), 8);
        list->loadMoreList();
        list->rightButtonButton()->click();
        QTRY_COMPARE(asked().last(), QStringLiteral("friend/0/1"));
        // The tab shown does nothing.
        list->rightButtonButton()->click();
        QTRY_COMPARE(asked().size(), 5);
        QTest::qWait(100);
        QCOMPARE(asked().size(), 5);
    }

    // A description longer than the row's two lines ends the second in an ellipsis, drawn
    // within the label; one that fits shows whole.
    void descriptionsEndInAnEllipsisWhenCut()
    {
        Shell shell;
        EvenListViewController *list = shell.list;
        QTRY_COMPARE(rows(list), PageSize);
        int cut = 0;
        for (int section = 0; section < 4; ++section) {
            EventListCell *cell = cellAt(list, section);
            QVERIFY(cell);
            TextLabel *label = cell->labelDescription();
            const QString whole = Html::plainText(list->rowAt(section)->event.eDescription);
            QCOMPARE(label->text(), whole);
            const QString shown = label->shownText();
            if (shown != whole) {
                ++cut;
                QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
                QVERIFY(whole.startsWith(shown.chopped(1).trimmed()));
            }
            // What is drawn takes the label's width and fits its height.
            QVERIFY2(label->textSize().height() <= label->height(), qPrintable(shown));
            QVERIFY(label->textSize().width() <= label->width());
            QVERIFY(label->geometry().right() < label->parentWidget()->width());
        }
        // "Five-a-side tournament" has more than two lines of description.
        QVERIFY(cut >= 1);
    }

    // A like sent on one tab lands on its own event, whatever the member shows when it comes back;
    // while it runs, the row takes no other press.
    void likeLandsOnItsEventAfterATabSwitch()
    {
        Shell shell;
        EvenListViewController *list = shell.list;
        QTRY_COMPARE(rows(list), PageSize);
        list->centerBottomButton()->click();
        QTRY_COMPARE(list->rowAt(2) ? list->rowAt(2)->event.eEventID : 0, FirstEventId + 6);
        const qint32 liked = FirstEventId + 6;
        const int before = list->rowAt(2)->event.eTotalLike;
        QVERIFY(!list->rowAt(2)->event.eIsLiked);

        fixture::Response late = fixture::Response::output(QJsonObject{{"like", true}});
        // Answered once the all-events tab shows, where the event is the seventh row.
        late.heldUntil = [list = QPointer<EvenListViewController>(list), liked] {
            return !list || (list->rowAt(6) && list->rowAt(6)->event.eEventID == liked);
        };
        m_site->scriptNext(Like, late);
        QSignalSpy answered(list, &EventListBase::likeAnswered);
        cellAt(list, 2)->likeButton()->click();
        QVERIFY(!cellAt(list, 2)->likeButton()->isEnabled());
        list->likeEvent(liked); // a second press while the first runs
        list->leftBottomButton()->click();
        QTRY_COMPARE(rows(list), PageSize);
        QTRY_COMPARE(answered.size(), 1);

        const QList<fixture::Request> likes = m_site->requestsFor(Like);
        QCOMPARE(likes.size(), 1);
        QCOMPARE(likes.first().param("item_id"), QString::number(liked));
        QCOMPARE(likes.first().param("type"), QStringLiteral("event"));
        // On the all-events tab: that event follows, the row at its old place does not.
        QCOMPARE(list->rowAt(6)->event.eEventID, liked);
        QVERIFY(list->rowAt(6)->event.eIsLiked);
        QCOMPARE(list->rowAt(6)->event.eTotalLike, before + 1);
        QCOMPARE(cellAt(list, 6)->likeButton()->title(), QStringLiteral("Unlike"));
        QCOMPARE(cellAt(list, 6)->totalLike()->text(), QString::number(before + 1));
        QCOMPARE(list->rowAt(2)->event.eEventID, FirstEventId + 2);
        QVERIFY(!list->rowAt(2)->event.eIsLiked);
    }

    // An unlike the site refuses changes nothing and says so.
    void failedUnlike()
    {
        RecordingAlertPresenter alerts;
        Shell shell;
        EvenListViewController *list = shell.list;
        QTRY_COMPARE(rows(list), PageSize);
        const EventObject before = list->rowAt(1)->event;
        QVERIFY(before.eIsLiked);
        m_site->scriptNext(QStringLiteral("accountapi.unlike"), fixture::Response::text("down", 500));
        QSignalSpy answered(list, &EventListBase::likeAnswered);
        cellAt(list, 1)->likeButton()->click();
        QTRY_COMPARE(answered.size(), 1);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().message, EventListBase::RetryText);
        QCOMPARE(list->rowAt(1)->event, before);
        QVERIFY(cellAt(list, 1)->likeButton()->isEnabled());
    }

    void rowsAndButtonsOpenTheirScreens()
    {
        Shell shell;
        EvenListViewController *list = shell.list;
        QTRY_COMPARE(rows(list), PageSize);
        // The event screen on top shows this event; back to the list.
        const auto openedThenBack = [&shell](qint32 eventId) {
            shell.navigation->finishTransition();
            auto *event = qobject_cast<EventItemViewController *>(shell.navigation->topViewController());
            const bool opened = event && event->eventID() == eventId;
            shell.navigation->popViewController(false);
            shell.navigation->finishTransition();
            return opened;
        };
        // A click on a row's title opens its event, as one on its picture does.
        EventListCell *cell = cellAt(list, 2);
        QLabel *title = cell->labelTitleEvent();
        QWidget *window = cell->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          title->mapTo(window, QPoint(10, title->height() / 2)));
        QVERIFY(openedThenBack(FirstEventId + 2));
        list->didSelectRow(list->tableView(), IndexPath{3, 0});
        QVERIFY(openedThenBack(FirstEventId + 3));

        QVERIFY(list->barButton());
        QVERIFY(list->categoryButton());
        QVERIFY(list->barButton()->geometry().left() >= list->categoryButton()->geometry().right());
        // Clear of the notification count too.
        QVERIFY(!list->categoryButton()->geometry().intersects(list->numberNotificationsLabel()->geometry()));
        list->barButton()->click();
        shell.navigation->finishTransition();
        QVERIFY(qobject_cast<EventCreatNewVC *>(shell.navigation->topViewController()));
    }

    // The panel lists the event categories; a choice opens that category's events, whose every
    // request carries its id.
    void categoryPanel()
    {
        Shell shell;
        QTRY_COMPARE(rows(shell.list), PageSize);
        shell.list->showCategoryMenu();
        shell.container->finishTransition();
        QTRY_COMPARE(shell.panel->arrayCategory().size(), 6);
        QCOMPARE(shell.panel->arrayCategory().at(2)->cName, QStringLiteral("Arts & Crafts"));
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.getEventCategories")).first().param("category"),
                 QStringLiteral("0"));

        shell.panel->didSelectRow(shell.panel->categoryTableView(), IndexPath{0, 2});
        shell.container->finishTransition();
        shell.navigation->finishTransition();
        auto *category = qobject_cast<EventCategoryItemVC *>(shell.navigation->topViewController());
        QVERIFY(category);
        QCOMPARE(category->categoryID(), 3);
        QCOMPARE(category->categoryLabel()->text(), QStringLiteral("Arts & Crafts"));
        QVERIFY(category->sidebarButton()->isHidden());
        QVERIFY(!category->barButton());
        QTRY_COMPARE(asked().last(), QStringLiteral("all/3/1"));
        QTRY_VERIFY(rows(category) > 0);
        for (const auto &row : category->rows())
            QVERIFY(row->event.eCategory.value_or(QString()).startsWith(QStringLiteral("Arts"))); // category 3
        category->centerBottomButton()->click();
        QTRY_COMPARE(asked().last(), QStringLiteral("my/3/1"));
    }

    // Categories that failed, or came without their list, say so on a row of their own, never a
    // blank panel; a tap on that row asks again and the categories come.
    void failedCategoriesSayItAndRetry_data()
    {
        QTest::addColumn<fixture::Response>("answer");
        QTest::newRow("status 500") << fixture::Response::text("down", 500);
        QTest::newRow("no list") << fixture::Response::json(QJsonObject{{"output", QJsonValue::Null}});
    }
    void failedCategoriesSayItAndRetry()
    {
        QFETCH(fixture::Response, answer);
        const QString method = QStringLiteral("accountapi.getEventCategories");
        m_site->scriptNext(method, answer);
        Shell shell;
        shell.list->showCategoryMenu();
        shell.container->finishTransition();
        TableView *table = shell.panel->categoryTableView();
        QTRY_VERIFY(shell.panel->hasFailed());
        QVERIFY(!shell.panel->activityIndicator()->isAnimating());
        QVERIFY(table->isVisibleTo(shell.panel));
        QCOMPARE(table->numberOfRows(0), 1);
        QTRY_VERIFY(table->cellForRow(IndexPath{0, 0}));
        const QList<QLabel *> labels = table->cellForRow(IndexPath{0, 0})->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel *label) { return label->text() == PagedList::FailureTextWithTap; }));

        const qsizetype asked = m_site->requestsFor(method).size();
        shell.panel->didSelectRow(table, IndexPath{0, 0});
        QCOMPARE(shell.container->visiblePanel(), SidePanelController::Visible::Right);
        QTRY_COMPARE(shell.panel->arrayCategory().size(), 6);
        QCOMPARE(m_site->requestsFor(method).size(), asked + 1);
        QVERIFY(!shell.panel->hasFailed());
        QCOMPARE(table->numberOfRows(0), 6);
        QVERIFY(!shell.panel->activityIndicator()->isAnimating());
    }

    // An answer without a list is no empty list: the load failed.
    void noListSaysTheLoadFailed()
    {
        m_site->scriptNext(Events, fixture::Response::json(QJsonObject{{"output", QJsonValue::Null}}));
        Shell shell;
        QTRY_COMPARE(shell.list->emptyLabel()->text(), PagedList::FailureText);
        QVERIFY(shell.list->emptyLabel()->isVisible());
    }
};

QUORVIA_TEST_MAIN(TestEventLists)
#include "tst_eventlists.moc"
