// The tabbed list every module's home screen is: what it asks for on opening, on scrolling, on a
// tab change and a refresh; where late answers go; what an empty list, no list and a failure show;
// and where a tap leads. Then every module's list against the fixture site: its empty text, a
// refresh the site answers with an empty list or with none, a failed first page, and a late answer
// for a tab left and come back to; and the walls and forum lists whose load fails.

#include "application.h"
#include "core/apiverdict.h"
#include "core/badgecounters.h"
#include "core/screenfactory.h"
#include "feed/screentesting.h"
#include "fixture-site/area_forums.h"
#include "fixture-site/area_pages.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/httpclient.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/modulelistviewcontroller.h"
#include "shell/pagedlist.h"
#include "shelltesting.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

namespace {

struct Row : MeasuredRow<Row>
{
    explicit Row(int id = 0)
        : id(id)
    {
    }
    int id = 0;
    void measure() { }
};

using Rows = QList<std::shared_ptr<Row>>;
using Request = ModuleListViewController::Request;

Rows rows(int count, int firstId)
{
    Rows result;
    for (int i = 0; i < count; ++i)
        result.append(std::make_shared<Row>(Row{firstId + i}));
    return result;
}

// A list whose requests wait for the test to answer them.
class TestList : public ModuleList<Row>
{
public:
    struct Asked
    {
        Request request;
        Reply reply;
    };
    QList<Asked> asked;

    TestList()
        : ModuleList<Row>(declaration(this))
    {
    }

    QList<int> ids() const
    {
        QList<int> result;
        for (const auto &row : this->rows())
            result << row->id;
        return result;
    }
    QString lastAsked() const
    {
        return asked.isEmpty() ? QString()
                               : QStringLiteral("%1/%2").arg(asked.last().request.tab).arg(asked.last().request.page);
    }

private:
    static Declaration declaration(TestList *self)
    {
        Declaration declaration;
        declaration.chrome.tabTitles = {QStringLiteral("All"), QStringLiteral("Mine"), QStringLiteral("Friends")};
        declaration.chrome.emptyText = QStringLiteral("Nothing found");
        declaration.chrome.barButtonRoute = [] { return Routes::newListing(); };
        declaration.fetch = [self](const Request &request, QObject *, const Reply &reply) {
            self->asked.append({request, reply});
        };
        declaration.cellIdentifier = QStringLiteral("RowID");
        declaration.makeCell = [] { return new TableViewCell(QStringLiteral("RowID")); };
        declaration.fillCell = [](TableViewCell *cell, const Row &row) {
            cell->textLabel()->setText(QString::number(row.id));
        };
        declaration.rowHeight = [](const Row &row) { return 40.0 + row.id % 3; };
        declaration.route = [](const Row &row) -> std::optional<Route> {
            if (row.id == 0)
                return std::nullopt;
            return Routes::item(QStringLiteral("marketplace"), row.id, QString());
        };
        return declaration;
    }
};

// A module's list, made by its registered name.
struct SiteList
{
    std::unique_ptr<screentesting::Stack> stack;
    ModuleListViewController *list = nullptr;

    SiteList(const QString &screen, const QVariantMap &values)
    {
        list = qobject_cast<ModuleListViewController *>(ScreenFactory::shared().make({screen, values}));
        if (list)
            stack = std::make_unique<screentesting::Stack>(list);
    }
    int rows() const { return list->tableView()->numberOfSections(); }
    bool loading() const
    {
        return list->activityIndicator()->isAnimating() || list->tableView()->isRefreshing() ||
            list->tableView()->isLoadingMore();
    }
    // The text under the table, or a null string when none shows.
    QString footer() const
    {
        const QLabel *label = list->emptyLabel();
        return label->isVisibleTo(list) ? label->text() : QString();
    }
};

// The forums send their rows under "output"."thread"; the other lists as "output" itself.
fixture::Response emptyListFor(const QString &method)
{
    if (method.contains(QStringLiteral("Threads")))
        return fixture::Response::json(QJsonObject{{"output", QJsonObject{{"thread", QJsonArray()}}}});
    return fixture::Response::json(QJsonObject{{"output", QJsonArray()}});
}

fixture::Response emptyList(int delayMs = 0)
{
    fixture::Response response = fixture::Response::json(QJsonObject{{"output", QJsonArray()}});
    response.delayMs = delayMs;
    return response;
}

// The texts a screen shows now: its visible labels and button titles.
QStringList shownTexts(const QWidget *screen)
{
    QStringList texts;
    for (const QLabel *label : screen->findChildren<QLabel *>()) {
        if (label->isVisibleTo(screen) && !label->text().isEmpty())
            texts << label->text();
    }
    for (const Button *button : screen->findChildren<Button *>()) {
        if (button->isVisibleTo(screen) && !button->title().isEmpty())
            texts << button->title();
    }
    return texts;
}

fixture::Response noList()
{
    return fixture::Response::json(QJsonObject{{"output", QJsonValue::Null}});
}

fixture::Response refusal()
{
    return fixture::Response::output(QJsonObject{{"error", "Not allowed."}});
}

}

class TestModuleList : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    // One row per module list: the screen and its values, the tab tried and the operation that
    // fills it, and the text an empty first page shows (none: an empty table).
    static void moduleLists()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("emptyText");
        const QVariantMap none;
        const QVariantMap category{{RouteKeys::CategoryID, 1}, {RouteKeys::NameCategory, QStringLiteral("One")}};
        const QString listings = QStringLiteral("accountapi.getListings");
        const QString videos = QStringLiteral("accountapi.getVideos");
        const QString songs = QStringLiteral("accountapi.getAllSongs");
        const QString blogs = QStringLiteral("accountapi.getBlogs");
        const QString events = QStringLiteral("accountapi.getEventsV2");
        QTest::newRow("listings") << ScreenNames::MarketPlaceViewController << none << 0 << listings << QString();
        QTest::newRow("videos") << ScreenNames::VideoListViewController << none << 0 << videos
                                << QStringLiteral("No video found");
        QTest::newRow("video category") << ScreenNames::VideoCategoryItemVC << category << 0 << videos
                                        << QStringLiteral("No video found");
        QTest::newRow("songs") << ScreenNames::MusicViewController << none << 0 << songs
                               << QStringLiteral("No song found");
        QTest::newRow("genre") << ScreenNames::GenreDetailViewController
                               << QVariantMap{{RouteKeys::GenreID, 1}, {RouteKeys::NameGenre, QStringLiteral("One")}}
                               << 0 << songs << QStringLiteral("No song found");
        QTest::newRow("blogs") << ScreenNames::BlogViewController << none << 0 << blogs
                               << QStringLiteral("  No Blogs Found");
        QTest::newRow("blog category") << ScreenNames::BlogCategoryItemViewController << category << 0 << blogs
                                       << QStringLiteral("  No Blogs Found");
        QTest::newRow("events") << ScreenNames::EvenListViewController << none << 0 << events
                                << QStringLiteral("No event found");
        QTest::newRow("event category") << ScreenNames::EventCategoryItemVC << category << 0 << events
                                        << QStringLiteral("No event found");
        QTest::newRow("forum threads") << ScreenNames::ForumViewController << none << 1
                                       << QStringLiteral("accountapi.getMyThreads")
                                       << QStringLiteral("  No Threads Found");
    }

    // Opens the list on `tab`, its first page answered by `answer` when one is given.
    std::unique_ptr<SiteList> open(const QString &screen, const QVariantMap &values, int tab, const QString &method,
                                   const std::optional<fixture::Response> &answer = std::nullopt)
    {
        if (answer && tab == 0)
            m_site->scriptNext(method, *answer);
        const qsizetype asked = m_site->requestsFor(method).size();
        auto opened = std::make_unique<SiteList>(screen, values);
        if (!opened->list)
            return nullptr;
        if (tab != 0) {
            if (!QTest::qWaitFor([&] { return opened->rows() > 0 && !opened->loading(); }, testsupport::EventTimeoutMs))
                return nullptr;
            if (answer)
                m_site->scriptNext(method, *answer);
            opened->list->switchToTab(tab);
        }
        if (!QTest::qWaitFor([&] { return m_site->requestsFor(method).size() > asked && !opened->loading(); },
                             testsupport::EventTimeoutMs))
            return nullptr;
        return opened;
    }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(QStringLiteral("module-lists-token"));
        Application::registerScreens();
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void openingAsksOnceAndPagesToTheTotal()
    {
        shelltesting::Hosted<TestList> hosted;
        TestList *list = hosted.screen;
        QCOMPARE(list->asked.size(), 1);
        QCOMPARE(list->lastAsked(), QStringLiteral("0/1"));
        QVERIFY(list->activityIndicator()->isAnimating());
        QVERIFY(list->tableView()->isHidden());

        list->asked.last().reply.answered(rows(10, 100), 25);
        QCOMPARE(list->tableView()->numberOfSections(), 10);
        QVERIFY(!list->activityIndicator()->isAnimating());
        QVERIFY(list->tableView()->isVisible());
        QCOMPARE(list->tableView()->rectForRow({3, 0}).height(), 41.0);

        list->loadMoreList();
        QCOMPARE(list->lastAsked(), QStringLiteral("0/2"));
        list->asked.last().reply.answered(rows(10, 200), 25);
        list->loadMoreList();
        QCOMPARE(list->lastAsked(), QStringLiteral("0/3"));
        list->asked.last().reply.answered(rows(5, 300), 25);
        QCOMPARE(list->ids().size(), 25);
        const int before = int(list->asked.size());
        list->loadMoreList();
        QCOMPARE(list->asked.size(), before);
        QVERIFY(!list->tableView()->isLoadingMore());
    }

    void tabsStartOverAndLateAnswersStayInTheirTab()
    {
        shelltesting::Hosted<TestList> hosted;
        TestList *list = hosted.screen;
        list->asked.last().reply.answered(rows(3, 1), 3);

        // The tab shown does nothing.
        list->leftBottomButton()->click();
        QCOMPARE(list->asked.size(), 1);

        list->centerBottomButton()->click();
        QCOMPARE(list->bottomButtonStatus(), 1);
        QCOMPARE(list->lastAsked(), QStringLiteral("1/1"));
        const TestList::Reply mine = list->asked.last().reply;
        list->rightButtonButton()->click();
        QCOMPARE(list->lastAsked(), QStringLiteral("2/1"));
        // The answer for the tab left arrives now: it is not filed under the tab shown.
        mine.answered(rows(4, 50), 4);
        QVERIFY(list->ids().isEmpty());
        QVERIFY(list->activityIndicator()->isAnimating());
        list->asked.last().reply.answered(rows(2, 70), 2);
        QCOMPARE(list->ids(), (QList<int>{70, 71}));

        // Coming back to a tab empties it and asks for its page 1 again.
        list->leftBottomButton()->click();
        QVERIFY(list->ids().isEmpty());
        QCOMPARE(list->lastAsked(), QStringLiteral("0/1"));
        list->asked.last().reply.answered(rows(3, 1), 3);
        QCOMPARE(list->ids(), (QList<int>{1, 2, 3}));

        // A refresh asks for page 1 of the tab shown and replaces its rows.
        list->reloadList();
        QCOMPARE(list->lastAsked(), QStringLiteral("0/1"));
        list->asked.last().reply.answered(rows(2, 9), 2);
        QCOMPARE(list->ids(), (QList<int>{9, 10}));
    }

    void emptyListNoListAndFailure()
    {
        {
            // An empty list shows the empty text, as the list declares by default.
            shelltesting::Hosted<TestList> hosted;
            hosted.screen->asked.last().reply.answered({}, 0);
            QVERIFY(hosted.screen->tableView()->isVisible());
            QVERIFY(hosted.screen->emptyLabel()->isVisible());
            QCOMPARE(hosted.screen->emptyLabel()->text(), QStringLiteral("Nothing found"));
        }
        {
            // No list at all is no empty list: the load failed.
            shelltesting::Hosted<TestList> hosted;
            hosted.screen->asked.last().reply.answeredWithoutList();
            QVERIFY(hosted.screen->emptyLabel()->isVisible());
            QCOMPARE(hosted.screen->emptyLabel()->text(), PagedList::FailureText);
        }
        {
            // A failure stops the spinner and says so; a pull tries again.
            shelltesting::Hosted<TestList> hosted;
            TestList *list = hosted.screen;
            list->asked.last().reply.failed(QStringLiteral("The server answered with status 503."));
            QVERIFY(!list->activityIndicator()->isAnimating());
            QVERIFY(list->emptyLabel()->isVisible());
            QCOMPARE(list->emptyLabel()->text(), PagedList::FailureText);
            list->reloadList();
            QCOMPARE(list->asked.size(), 2);
            list->asked.last().reply.answered(rows(1, 5), 1);
            QVERIFY(list->emptyLabel()->isHidden());
            QCOMPARE(list->ids(), QList<int>{5});
        }
    }

    void aTapOpensTheRowsRoute()
    {
        shelltesting::Registration item(ScreenNames::MarketItemViewController);
        shelltesting::Hosted<TestList> hosted;
        TestList *list = hosted.screen;
        list->asked.last().reply.answered(Rows{std::make_shared<Row>(Row{0}), std::make_shared<Row>(Row{42})}, 2);
        // A row without id opens nothing.
        list->didSelectRow(list->tableView(), {0, 0});
        QCOMPARE(hosted.navigation->viewControllers().size(), 1);
        list->didSelectRow(list->tableView(), {1, 0});
        hosted.navigation->finishTransition();
        QCOMPARE(hosted.navigation->viewControllers().size(), 2);
        auto *opened = dynamic_cast<shelltesting::RegisteredScreen *>(hosted.navigation->topViewController());
        QVERIFY(opened);
        QCOMPARE(opened->values.value(RouteKeys::ListingID).toInt(), 42);
        QVERIFY(list->barButton());
    }

    // Each module list as the menu opens it, beside its right panel. Where that panel is the
    // chat-friend list, the bar's chat button is the only way to it: it shows, uncovered by the
    // bar's other buttons, and a click brings the panel in. Where the panel is the module's
    // category panel, the category button leads there and the chat button stays hidden.
    void theChatButtonLeadsToTheChatFriendPanel_data()
    {
        QTest::addColumn<QString>("module");
        for (const char *module : {"marketplace", "forum", "video", "music", "blog", "event"})
            QTest::newRow(module) << QString::fromLatin1(module);
    }
    void theChatButtonLeadsToTheChatFriendPanel()
    {
        QFETCH(QString, module);
        const PanelRoutes panels = Routes::module(module, m_site->url());
        auto *list = qobject_cast<ModuleListViewController *>(ScreenFactory::shared().make(panels.center.request()));
        auto *right = qobject_cast<ViewController *>(ScreenFactory::shared().make(panels.right.request()));
        QVERIFY(list && right);
        auto *centre = new NavigationController(list);
        centre->setNavigationBarHidden(true);
        SidePanelController container;
        container.setCenterPanel(centre);
        container.setRightPanel(right);
        container.resize(ViewController::DefaultSize);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));

        Button *chat = list->searchButton();
        const bool chatPanel = panels.right.screen == ScreenNames::ChatFriendListViewController;
        QCOMPARE(chat->isVisible(), chatPanel);
        if (!chatPanel) {
            QTRY_VERIFY(!list->activityIndicator()->isAnimating());
            return;
        }
        QCOMPARE(container.childAt(chat->mapTo(&container, chat->rect().center())), chat);
        QTest::mouseClick(chat, Qt::LeftButton);
        container.finishTransition();
        QCOMPARE(container.visiblePanel(), SidePanelController::Visible::Right);
        QVERIFY(right->isVisible());
        // Nothing of this list is left on its way to take an answer scripted for the next test.
        QTRY_VERIFY(!list->activityIndicator()->isAnimating());
    }

    // Each bar's badge counts stay clear of the buttons the list adds on the bar's right (the
    // chat button, the category button, the add button), at the phone's width and a wide one.
    void theBadgeCountsStayClearOfTheBarsOwnButtons_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<int>("width");
        for (const char *module : {"marketplace", "forum", "video", "music", "blog", "event"}) {
            QTest::addRow("%s phone", module) << QString::fromLatin1(module) << ViewController::DefaultSize.width();
            QTest::addRow("%s wide", module) << QString::fromLatin1(module) << 700;
        }
    }
    void theBadgeCountsStayClearOfTheBarsOwnButtons()
    {
        QFETCH(QString, module);
        QFETCH(int, width);
        BadgeCounters::shared().setValue(BadgeCounters::Kind::Friends, 88);
        BadgeCounters::shared().setValue(BadgeCounters::Kind::Mails, 88);
        BadgeCounters::shared().setValue(BadgeCounters::Kind::Notifications, 88);
        const auto resetCounts = qScopeGuard([] { BadgeCounters::shared().resetAll(); });
        const PanelRoutes panels = Routes::module(module, m_site->url());
        auto *list = qobject_cast<ModuleListViewController *>(ScreenFactory::shared().make(panels.center.request()));
        QVERIFY(list);
        NavigationController centre(list);
        centre.setNavigationBarHidden(true);
        centre.resize(width, ViewController::DefaultSize.height());
        centre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&centre));

        QWidget *bar = list->navigationbarBackground();
        QList<QLabel *> counts = {list->numberFriendRequestsLabel(), list->numberMailsLabel(),
                                  list->numberNotificationsLabel()};
        QList<Button *> badgeButtons = {list->friendButton(), list->mailButton(), list->notificationButton()};
        for (QLabel *count : counts)
            QVERIFY(count->isVisible());
        for (Button *button : bar->findChildren<Button *>(Qt::FindDirectChildrenOnly)) {
            if (!button->isVisible() || badgeButtons.contains(button) || button == list->sidebarButton())
                continue;
            for (QLabel *count : counts)
                QVERIFY2(!count->geometry().intersects(button->geometry()),
                         qPrintable(QStringLiteral("count at %1..%2, button at %3..%4")
                                        .arg(count->x())
                                        .arg(count->geometry().right())
                                        .arg(button->x())
                                        .arg(button->geometry().right())));
        }
        // The three stay in their order, apart from one another and from the menu button.
        QVERIFY(list->friendButton()->x() > list->sidebarButton()->geometry().right());
        QVERIFY(list->mailButton()->x() > list->friendButton()->geometry().right());
        QVERIFY(list->notificationButton()->x() > list->mailButton()->geometry().right());
        QTRY_VERIFY(!list->activityIndicator()->isAnimating());
    }

    // The clear gap above each row, and above the first where a list keeps it apart.
    void sectionGaps_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<qreal>("first");
        QTest::addColumn<qreal>("others");
        QTest::newRow("listings") << ScreenNames::MarketPlaceViewController << 15.0 << 15.0;
        QTest::newRow("videos") << ScreenNames::VideoListViewController << 10.0 << 10.0;
        QTest::newRow("songs") << ScreenNames::MusicViewController << 5.0 << 15.0;
        QTest::newRow("blogs") << ScreenNames::BlogViewController << 0.0 << 15.0;
        QTest::newRow("events") << ScreenNames::EvenListViewController << 10.0 << 10.0;
    }
    void sectionGaps()
    {
        QFETCH(QString, screen);
        QFETCH(qreal, first);
        QFETCH(qreal, others);
        SiteList opened(screen, {});
        QVERIFY(opened.list);
        TableView *table = opened.list->tableView();
        QCOMPARE(opened.list->heightForHeader(table, 0), first);
        QCOMPARE(opened.list->heightForHeader(table, 1), others);
        QCOMPARE(opened.list->heightForHeader(table, 7), others);
        // Nothing of this list is left on its way to take an answer scripted for the next test.
        QTRY_VERIFY(!opened.loading());
    }

    // An empty first page shows the module's own text; the listings show an empty table.
    void anEmptyFirstPageShowsTheModulesText_data() { moduleLists(); }
    void anEmptyFirstPageShowsTheModulesText()
    {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, values);
        QFETCH(int, tab);
        QFETCH(QString, method);
        QFETCH(QString, emptyText);
        const auto opened = open(screen, values, tab, method, emptyListFor(method));
        QVERIFY(opened);
        QCOMPARE(opened->rows(), 0);
        QVERIFY(opened->list->tableView()->isVisible());
        QCOMPARE(opened->footer(), emptyText);
    }

    // A refresh answered with no list keeps the rows; one answered with an empty list empties
    // the list, as the site says its rows are gone.
    void aRefreshReplacesTheRowsByTheListTheSiteSends_data() { moduleLists(); }
    void aRefreshReplacesTheRowsByTheListTheSiteSends()
    {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, values);
        QFETCH(int, tab);
        QFETCH(QString, method);
        QFETCH(QString, emptyText);
        const auto opened = open(screen, values, tab, method);
        QVERIFY(opened);
        const int before = opened->rows();
        QVERIFY(before > 0);
        qsizetype asked = m_site->requestsFor(method).size();

        for (const fixture::Response &answer : {noList(), refusal()}) {
            m_site->scriptNext(method, answer);
            opened->list->reloadList();
            QTRY_VERIFY_WITH_TIMEOUT(m_site->requestsFor(method).size() > asked && !opened->loading(),
                                     testsupport::EventTimeoutMs);
            QCOMPARE(opened->rows(), before);
            QCOMPARE(opened->footer(), QString());
            asked = m_site->requestsFor(method).size();
        }

        m_site->scriptNext(method, emptyListFor(method));
        opened->list->reloadList();
        QTRY_VERIFY_WITH_TIMEOUT(m_site->requestsFor(method).size() > asked && !opened->loading(),
                                 testsupport::EventTimeoutMs);
        QCOMPARE(opened->rows(), 0);
        QVERIFY(opened->list->tableView()->isVisible());
        QCOMPARE(opened->footer(), emptyText);
    }

    // A pull or a load-more that fails over rows keeps them and tells the member with the shared
    // notice, never passing for a refresh that worked.
    void aFailureOverRowsIsTold_data() { moduleLists(); }
    void aFailureOverRowsIsTold()
    {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, values);
        QFETCH(int, tab);
        QFETCH(QString, method);
        const auto opened = open(screen, values, tab, method);
        QVERIFY(opened);
        const int before = opened->rows();
        QVERIFY(before > 0);
        QVERIFY(!Notice::current(opened->list));
        for (const bool pull : {true, false}) {
            const qsizetype asked = m_site->requestsFor(method).size();
            m_site->scriptNext(method, pull ? refusal() : fixture::Response::text("down", 500));
            if (pull) {
                opened->list->reloadList();
            } else {
                opened->list->loadMoreList();
                // A list that holds all its rows (a short category) has no load-more to fail.
                if (!opened->list->tableView()->isLoadingMore()) {
                    m_site->forgetScripts(method);
                    continue;
                }
            }
            QTRY_VERIFY_WITH_TIMEOUT(m_site->requestsFor(method).size() > asked && !opened->loading(),
                                     testsupport::EventTimeoutMs);
            QTRY_VERIFY(Notice::current(opened->list));
            QCOMPARE(Notice::current(opened->list)->text(), Api::FailureNotice);
            QCOMPARE(opened->rows(), before);
            QCOMPARE(opened->footer(), QString());
            delete Notice::current(opened->list);
        }
    }

    // A pull drops the load-more still on its way for the rows it starts over: the new rows ask
    // for their next page at once, and the old answer is cut off as soon as it starts.
    void aPullDropsTheLoadMoreOfTheOldRows_data() { moduleLists(); }
    void aPullDropsTheLoadMoreOfTheOldRows()
    {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, values);
        QFETCH(int, tab);
        QFETCH(QString, method);
        const auto opened = open(screen, values, tab, method);
        QVERIFY(opened);
        QTRY_COMPARE_WITH_TIMEOUT(m_site->endlessAnswersOpen(), 0, testsupport::EventTimeoutMs);
        const qsizetype asked = m_site->requestsFor(method).size();

        // The load-more's answer waits at the site until released, then never ends.
        bool released = false;
        fixture::Response held = fixture::Response::text("{\"output\":[", 200, "application/json");
        held.endless = true;
        held.heldUntil = [&released] { return released; };
        m_site->scriptNext(method, held);
        opened->list->loadMoreList();
        // A list that holds all its rows (a short category) has no load-more to drop.
        if (!opened->list->tableView()->isLoadingMore()) {
            m_site->forgetScripts(method);
            QSKIP("this list holds all its rows");
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(method).size(), asked + 1, testsupport::EventTimeoutMs);

        opened->list->reloadList();
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(method).size(), asked + 2, testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!opened->list->tableView()->isRefreshing(), testsupport::EventTimeoutMs);
        const int rows = opened->rows();
        QVERIFY(rows > 0);

        // The old load-more is still held at the site, yet the new rows ask for their next page.
        opened->list->loadMoreList();
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(method).size(), asked + 3, testsupport::EventTimeoutMs);
        QCOMPARE(m_site->requestsFor(method).at(asked + 2).param(QStringLiteral("page")),
                 m_site->requestsFor(method).at(asked).param(QStringLiteral("page")));
        QTRY_VERIFY_WITH_TIMEOUT(!opened->loading(), testsupport::EventTimeoutMs);
        QVERIFY(opened->rows() >= rows);

        const qint64 sentBefore = m_site->endlessBytesSent();
        released = true;
        QTRY_VERIFY_WITH_TIMEOUT(m_site->endlessBytesSent() > sentBefore, testsupport::EventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_site->endlessAnswersOpen(), 0, testsupport::EventTimeoutMs);
        // Cut off as it started, far below the answer ceiling a screen still waiting would reach.
        QVERIFY(m_site->endlessBytesSent() - sentBefore < HttpClient::shared().maximumAnswerBytes() / 2);
        QTRY_COMPARE_WITH_TIMEOUT(HttpClient::shared().bytesHeld(), 0, testsupport::EventTimeoutMs);
        QVERIFY(!Notice::current(opened->list));
    }

    // An empty first page is asked once: reaching the end of the table again asks nothing until a
    // pull starts the list over.
    void anEmptyListIsAskedOncePerPull_data() { moduleLists(); }
    void anEmptyListIsAskedOncePerPull()
    {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, values);
        QFETCH(int, tab);
        QFETCH(QString, method);
        const auto opened = open(screen, values, tab, method, emptyListFor(method));
        QVERIFY(opened);
        QCOMPARE(opened->rows(), 0);
        const qsizetype asked = m_site->requestsFor(method).size();
        for (int turn = 0; turn < 3; ++turn)
            opened->list->loadMoreList();
        QTRY_COMPARE(m_site->requestsFor(method).size(), asked);
        QTest::qWait(200); // wait-ok: the empty first page was answered; nothing more may be asked
        QCOMPARE(m_site->requestsFor(method).size(), asked);
        opened->list->reloadList();
        QTRY_COMPARE(m_site->requestsFor(method).size(), asked + 1);
        QTRY_VERIFY(!opened->loading());
    }

    // A first page that failed, was refused inside a 200 or came without a list says it failed,
    // never the empty text; a pull tries again.
    void aFailedFirstPageSaysItFailed_data() { moduleLists(); }
    void aFailedFirstPageSaysItFailed()
    {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, values);
        QFETCH(int, tab);
        QFETCH(QString, method);
        const QList<std::pair<const char *, fixture::Response>> answers{
            {"status 500", fixture::Response::text("down", 500)},
            {"error key", fixture::Response::json(QJsonObject{{"error", "Not allowed."}})},
            {"error in output", refusal()},
            {"no list", noList()},
            {"empty body", fixture::Response::text("", 200)},
        };
        for (const auto &[name, answer] : answers) {
            const auto opened = open(screen, values, tab, method, answer);
            QVERIFY2(opened, name);
            QVERIFY2(opened->footer() == PagedList::FailureText, name);
            opened->list->reloadList();
            QTRY_VERIFY_WITH_TIMEOUT(opened->rows() > 0, testsupport::EventTimeoutMs);
            QCOMPARE(opened->footer(), QString());
            QTRY_VERIFY_WITH_TIMEOUT(!opened->loading(), testsupport::EventTimeoutMs);
        }
    }

    // Leaving a tab and coming back starts it over: the late answer of the first visit does not
    // stop the spinner of the load under way.
    void aLateAnswerLeavesTheCurrentSpinner_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("method");
        QTest::newRow("listings") << ScreenNames::MarketPlaceViewController << QStringLiteral("accountapi.getListings");
        QTest::newRow("videos") << ScreenNames::VideoListViewController << QStringLiteral("accountapi.getVideos");
        QTest::newRow("songs") << ScreenNames::MusicViewController << QStringLiteral("accountapi.getAllSongs");
        QTest::newRow("blogs") << ScreenNames::BlogViewController << QStringLiteral("accountapi.getBlogs");
        QTest::newRow("events") << ScreenNames::EvenListViewController << QStringLiteral("accountapi.getEventsV2");
    }
    void aLateAnswerLeavesTheCurrentSpinner()
    {
        QFETCH(QString, screen);
        QFETCH(QString, method);
        const qsizetype before = m_site->requestsFor(method).size();
        m_site->scriptNext(method, emptyList(300)); // tab 0, first visit
        m_site->scriptNext(method, emptyList(5000)); // tab 1
        m_site->scriptNext(method, emptyList(5000)); // tab 0 again
        SiteList opened(screen, {});
        QVERIFY(opened.list);
        opened.list->switchToTab(1);
        opened.list->switchToTab(0);
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(method).size(), before + 3, testsupport::EventTimeoutMs);
        // Long enough for the first visit's answer, well before the current one.
        QTest::qWait(1500); // wait-ok: the first visit's late answer must leave the spinner
        QVERIFY(opened.list->activityIndicator()->isAnimating());
        QVERIFY(opened.list->tableView()->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(!opened.list->activityIndicator()->isAnimating(), testsupport::EventTimeoutMs);
        QCOMPARE(opened.footer().isNull(), screen == ScreenNames::MarketPlaceViewController);
    }

    // A wall, a page or a forum list whose load fails says so (one text, pull to retry) and shows
    // nothing that reads as an empty result.
    // F5 and Ctrl+R reload the list on screen, as a pull does, wherever the focus is: the site is
    // asked for the first page again. A list covered by a screen pushed over it asks nothing.
    void reloadKeysAskForTheFirstPageAgain_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("tableFocused");
        const QString events = QStringLiteral("accountapi.getEventsV2");
        const QString feed = QStringLiteral("accountapi.getFeed");
        const QVariantMap none;
        const QVariantMap wall{{RouteKeys::CurrentUserId, fixture::demoAccount().id}};
        QTest::newRow("events, F5") << ScreenNames::EvenListViewController << none << events << int(Qt::Key_F5)
                                    << int(Qt::NoModifier) << false;
        QTest::newRow("events, Ctrl+R") << ScreenNames::EvenListViewController << none << events << int(Qt::Key_R)
                                        << int(Qt::ControlModifier) << false;
        QTest::newRow("events, Ctrl+R in the table") << ScreenNames::EvenListViewController << none << events
                                                     << int(Qt::Key_R) << int(Qt::ControlModifier) << true;
        QTest::newRow("own wall, F5") << ScreenNames::ProfilePageViewController << wall << feed << int(Qt::Key_F5)
                                      << int(Qt::NoModifier) << false;
        QTest::newRow("sub-forums, Ctrl+R")
            << ScreenNames::SubForumViewController
            << QVariantMap{{RouteKeys::ForumID, fixture::forums::ForumWithSubForums}}
            << QStringLiteral("accountapi.getSubForums") << int(Qt::Key_R) << int(Qt::ControlModifier) << false;
    }
    void reloadKeysAskForTheFirstPageAgain()
    {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, values);
        QFETCH(QString, method);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, tableFocused);
        auto *opened = qobject_cast<ViewController *>(ScreenFactory::shared().make({screen, values}));
        QVERIFY(opened);
        screentesting::Stack stack(opened);
        const auto settled = [&] {
            return !m_site->requestsFor(method).isEmpty() && testsupport::clientIdle() && m_site->isQuiet();
        };
        QTRY_VERIFY(settled());
        const auto table = [opened] {
            for (TableView *candidate : opened->findChildren<TableView *>()) {
                if (candidate->isVisible())
                    return candidate;
            }
            return static_cast<TableView *>(nullptr);
        };
        QTRY_VERIFY(table());
        QWidget *target = stack.navigation.get();
        if (tableFocused) {
            table()->setFocus();
            target = table();
        } else if (QWidget *focus = QApplication::focusWidget()) {
            focus->clearFocus();
        }
        const qsizetype asked = m_site->requestsFor(method).size();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(m_site->requestsFor(method).size(), asked + 1);
        // The first page again (a list the site sends whole names no page).
        const QString page = m_site->requestsFor(method).constLast().param(QStringLiteral("page"));
        QVERIFY2(page.isEmpty() || page == QLatin1StringView("1"), qPrintable(page));
        QTRY_VERIFY(settled() && !table()->isRefreshing());

        // Under a screen pushed over it, the list is not on screen.
        stack.navigation->pushViewController(new ViewController, false);
        stack.navigation->finishTransition();
        QTest::keyClick(stack.navigation.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(m_site->requestsFor(method).size(), asked + 1);
        QTest::qWait(200); // wait-ok: the list was reloaded once above; a covered one asks nothing more
        QCOMPARE(m_site->requestsFor(method).size(), asked + 1);
    }

    void failedLoadsSayTheyFailed_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("neverShown");
        const QStringList noFeeds{QStringLiteral("  No Feeds Found")};
        int member = 0;
        for (const fixture::DemoMember &demo : fixture::demoMembers()) {
            if (demo.id != fixture::demoAccount().id) {
                member = demo.id;
                break;
            }
        }
        const QString feed = QStringLiteral("accountapi.getFeed");
        QTest::newRow("own wall") << ScreenNames::ProfilePageViewController
                                  << QVariantMap{{RouteKeys::CurrentUserId, fixture::demoAccount().id}} << feed
                                  << noFeeds;
        QTest::newRow("member wall") << ScreenNames::FriendProfileViewController
                                     << QVariantMap{{RouteKeys::CurrentUserId, member}} << feed << noFeeds;
        QTest::newRow("page wall") << ScreenNames::PageContentViewController
                                   << QVariantMap{{RouteKeys::CurrentPageID, fixture::pages::OtherPageId}} << feed
                                   << noFeeds;
        QTest::newRow("page read") << ScreenNames::PageContentViewController
                                   << QVariantMap{{RouteKeys::CurrentPageID, fixture::pages::OtherPageId}}
                                   << QStringLiteral("accountapi.getItem")
                                   << QStringList{noFeeds.first(), QStringLiteral("Members (0)")};
        QTest::newRow("sub-forums") << ScreenNames::SubForumViewController
                                    << QVariantMap{{RouteKeys::ForumID, fixture::forums::ForumWithSubForums}}
                                    << QStringLiteral("accountapi.getSubForums")
                                    << QStringList{QStringLiteral("NO SUB FORUM"), QStringLiteral("NO THREAD")};
    }
    void failedLoadsSayTheyFailed()
    {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, values);
        QFETCH(QString, method);
        QFETCH(QStringList, neverShown);
        // The screen may start over once its member or page has come: every try fails.
        for (int i = 0; i < 3; ++i)
            m_site->scriptNext(method, fixture::Response::text("down", 500));
        auto *opened = qobject_cast<ViewController *>(ScreenFactory::shared().make({screen, values}));
        QVERIFY(opened);
        screentesting::Stack stack(opened);
        QTRY_VERIFY_WITH_TIMEOUT(shownTexts(opened).contains(PagedList::FailureText), testsupport::EventTimeoutMs);
        QTest::qWait(200);
        m_site->forgetScripts(method);
        const QStringList shown = shownTexts(opened);
        for (const QString &text : neverShown)
            QVERIFY2(!shown.contains(text), qPrintable(text));
    }
};

QUORVIA_TEST_MAIN(TestModuleList)
#include "tst_modulelist.moc"
