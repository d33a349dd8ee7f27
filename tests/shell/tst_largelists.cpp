// Every list the client reads is parsed off the window's thread once its answer is large, whatever
// screen asks for it. The walk opens every route of the catalogue against the demo site, whose
// every list answer is made long (its rows repeated past the size from which answers are read
// aside, and past the rows a table measures at once); each such answer that reaches its parser
// must be parsed on a worker, never on the window's thread, and a module's list takes its rows as
// its table measures them: the turn that lands the list has not worked out every row. Closing the
// screen lets go of its long lists a slice per turn, and every row goes in the end. A screen or
// list operation added later is walked without editing this test. The member's answer, a single
// item holding the list of their pages, is read aside as well when that list is long, and the
// menu works its page rows out as its table measures them and lets go of them the same way. The
// comment screen's move to the last of a long list of comments lands in the turn its comments
// arrive, however many there are.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "longanswers.h"
#include "looktesting.h"
#include "support/onscreen.h"
#include "support/shards.h"
#include "support/testsupport.h"

#include "core/entities.h"
#include "core/entitystore.h"
#include "core/routes.h"
#include "feed/commentviewcontroller.h"
#include "fixture-site/fixturesite.h"
#include "platform/httpclient.h"
#include "platform/slicedadoption.h"
#include "platform/slicedrelease.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/tableview.h"
#include "shell/menurouting.h"
#include "shell/modulelistviewcontroller.h"
#include "shell/newleftviewcontroller.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <optional>
#include <utility>

Q_DECLARE_METATYPE(Route)

using namespace Qt::StringLiterals;

namespace {

// As many rows as a long list has here: more than a table measures at once beyond the rows in
// view, and a few slices more.
constexpr qsizetype LongRows = TableView::MeasureAtOnceRows + 4 * SlicedAdoption::SliceRows;

}

class TestLargeLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = looktesting::startDemo();
        QVERIFY(m_site);
        m_parsedWhere = std::make_unique<longanswers::ParsedWhere>();
        m_site->setShaper([this](const fixture::Request &request, fixture::Response &response) {
            if (request.path != "/api.php"_L1 || response.status != 200)
                return;
            const QJsonDocument document = QJsonDocument::fromJson(response.body);
            if (request.method() == MemberMethod) {
                // The member's pages, as the menu lists them.
                QJsonObject whole = document.object();
                QJsonObject output = whole.value("output"_L1).toObject();
                const QJsonArray pages = output.value("sidebar_item"_L1).toArray();
                if (pages.isEmpty())
                    return;
                output.insert("sidebar_item"_L1, longanswers::repeated(pages, LongRows));
                whole.insert("output"_L1, output);
                response.body = QJsonDocument(whole).toJson(QJsonDocument::Compact);
                return;
            }
            bool isList = false;
            const QString key = longanswers::rowsKey(document.object().value("output"_L1), &isList);
            if (!isList)
                return;
            response.body = longanswers::lengthened(document.object(), key, LongRows);
            m_lengthened.insert(request.method());
            m_walked.insert(request.method());
        });
        m_calls = std::make_unique<looktesting::ApiCalls>(m_site.get());
    }

    void cleanupTestCase()
    {
        QStringList walked = m_walked.values();
        walked.sort();
        qInfo().noquote() << "Long lists walked:" << walked.join(u", "_s);
        m_parsedWhere.reset();
        testsupport::stopSite(m_site);
    }

    // Each row starts with nothing of the one before on its way: no call of its screens unanswered,
    // no answer of theirs still parsed aside.
    void init()
    {
        QUORVIA_SKIP_OUTSIDE_SHARD();
        QVERIFY(testsupport::quietSite(*m_site));
    }

    void everyLongListIsParsedAside_data()
    {
        QTest::addColumn<Route>("route");
        for (const auto &[name, route] : catalogueroutes::everyRoute(m_site->url()))
            QTest::addRow("%s", qPrintable(name)) << route;
    }

    void everyLongListIsParsedAside()
    {
        QFETCH(Route, route);
        m_lengthened.clear();
        m_parsedWhere->seen.clear();
        looktesting::Frame frame;
        QVERIFY(QTest::qWaitForWindowExposed(frame.container.get()));
        QPointer<ViewController> screen = frame.open(route);
        QVERIFY2(screen, "the route opens nothing");
        // What a module's list had worked out in the turn its long list landed in its table.
        struct Landed
        {
            qsizetype rows = 0;
            qsizetype measured = 0;
        };
        QList<std::shared_ptr<std::optional<Landed>>> landings;
        QList<ModuleListViewController *> lists = screen->findChildren<ModuleListViewController *>();
        if (auto *list = qobject_cast<ModuleListViewController *>(screen.data()))
            lists << list;
        for (ModuleListViewController *list : std::as_const(lists)) {
            TableView *table = list->tableView();
            QVERIFY2(table, "a module's list without its table");
            auto landed = std::make_shared<std::optional<Landed>>();
            landings << landed;
            // The first slice of a reload sets the scroll range, in the turn of the reload.
            connect(table->verticalScrollBar(), &QScrollBar::rangeChanged, list, [list, table, landed] {
                const int rows = list->numberOfSections(table);
                if (!*landed && rows >= LongRows)
                    *landed = Landed{rows, list->measuredRowCount()};
            });
        }
        QVERIFY(m_calls->arrive());
        // Every long list the screen was sent reaches its parser, and each is parsed aside.
        QTRY_VERIFY2_WITH_TIMEOUT(parsedAll(), qPrintable(missing()), testsupport::EventTimeoutMs);
        QStringList onMain;
        for (auto it = m_parsedWhere->seen.cbegin(); it != m_parsedWhere->seen.cend(); ++it) {
            if (m_lengthened.contains(it.key()) && it->contains(u"on the main thread"_s))
                onMain << it.key();
        }
        QVERIFY2(onMain.isEmpty(), qPrintable(u"parsed on the window's thread: "_s + onMain.join(u", "_s)));
        // A module's long list lands with only the rows its table measured at once worked out.
        for (const auto &landed : std::as_const(landings)) {
            QTRY_VERIFY2_WITH_TIMEOUT(landed->has_value(), "the long list never landed in its table",
                                      testsupport::EventTimeoutMs);
            QVERIFY2(
                (*landed)->measured < (*landed)->rows,
                qPrintable(
                    u"every row worked out in one turn: %1 of %2"_s.arg((*landed)->measured).arg((*landed)->rows)));
        }
        // Closing the screen hands its long lists' rows over rather than freeing them in the close's
        // turn (a slice's worth of slack for rows a table shows beside its list): they are freed a
        // slice per turn, every one of them in the end.
        QVERIFY(testsupport::waitForSteps([&frame] { return measuredAll(frame); },
                                          [&frame] { return measuredRowsIn(frame); }));
        const qsizetype held = longRowsIn(frame);
        const qsizetype waitingBefore = SlicedRelease::waiting();
        frame.container.reset();
        // Screens the frame let go of later (`deleteLater`) go with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qsizetype handedOver = SlicedRelease::waiting() - waitingBefore;
        QVERIFY2(
            handedOver >= held - SlicedAdoption::SliceRows,
            qPrintable(u"the close let go of %1 of %2 rows of long lists at once"_s.arg(held - handedOver).arg(held)));
        QVERIFY(freedInTheEnd());
        QVERIFY(SlicedRelease::mostInATurn() <= SlicedAdoption::SliceRows);
        apptesting::settle();
        QVERIFY(m_calls->arrive());
    }

    // The menu on a member's answer naming a long list of their pages: the answer is read aside, the
    // turn that lands it in the menu has not worked out every page row, and every page is listed.
    void theMenuTakesALongListOfPagesAside()
    {
        m_parsedWhere->seen.clear();
        auto owned = std::make_unique<NewLeftViewController>();
        NewLeftViewController &menu = *owned;
        menu.resize(ViewController::DefaultSize);
        std::optional<std::pair<qsizetype, qsizetype>> landed; // rows and rows measured
        const auto measuredRows = [&menu] {
            const auto &rows = menu.pageRows();
            return qsizetype(
                std::count_if(rows.cbegin(), rows.cend(), [](const auto &row) { return row.isMeasured(); }));
        };
        menu.show();
        TableView *table = menu.sideBarTableView();
        QVERIFY(table);
        // The first slice of a reload sets the scroll range, in the turn of the reload.
        connect(table->verticalScrollBar(), &QScrollBar::rangeChanged, &menu, [&] {
            const qsizetype rows = qsizetype(menu.pageRows().size());
            if (!landed && rows >= LongRows)
                landed = std::make_pair(rows, measuredRows());
        });
        QTRY_VERIFY(m_parsedWhere->seen.contains(MemberMethod));
        QCOMPARE(m_parsedWhere->seen.value(MemberMethod), QStringList{u"aside"_s});
        QTRY_VERIFY_WITH_TIMEOUT(landed.has_value(), testsupport::EventTimeoutMs);
        QVERIFY2(
            landed->second < landed->first,
            qPrintable(u"every page row worked out in one turn: %1 of %2"_s.arg(landed->second).arg(landed->first)));
        QTRY_VERIFY_WITH_TIMEOUT(table->numberOfRows(MenuRouting::Pages) >= LongRows, testsupport::EventTimeoutMs);
        QVERIFY(testsupport::waitForSteps([&] { return measuredRows() == landed->first; },
                                          [&] { return qint64(measuredRows()); }));
        QVERIFY(m_calls->arrive());
        // Closed, the menu lets go of its page rows a slice per turn.
        const qsizetype waitingBefore = SlicedRelease::waiting();
        owned.reset();
        QVERIFY2(SlicedRelease::waiting() - waitingBefore >= landed->first - SlicedAdoption::SliceRows,
                 "the menu let go of its page rows at once");
        QVERIFY(freedInTheEnd());
    }

    void theCommentScreenLandsOnItsLastComment_data()
    {
        QTest::addColumn<int>("comments");
        QTest::addRow("%d comments", int(4 * LongRows)) << int(4 * LongRows);
        QTest::addRow("%d comments", int(16 * LongRows)) << int(16 * LongRows);
    }

    // The screen opens on its newest comment: the move to it lands in the turn the comments
    // arrive, having measured a few screenfuls and slices whatever the list's length, and shows
    // that comment whole at the bottom, painted.
    void theCommentScreenLandsOnItsLastComment()
    {
        QFETCH(int, comments);
        QJsonArray answer;
        for (int i = 1; i <= comments; ++i) {
            answer.append(QJsonObject{{"comment_id", i},
                                      {"user_id", 2 + i % 50},
                                      {"full_name", "Marco Bellandi"},
                                      {"text", u"Comment %1 on the photo, with a few words more."_s.arg(i)},
                                      {"time_phrase", "2 hours ago"}});
        }
        m_site->scriptNext(u"accountapi.getFeedComments"_s, fixture::Response::output(answer));
        auto feed = EntityStore::shared().create<Feed>();
        feed->fID = 71001;
        feed->fItemID = 71001;
        feed->fType = u"photo"_s;
        feed->fNumberComments = comments;
        feed->fStatus = u"A photo with many comments"_s;
        auto *screen = new CommentViewController;
        screen->setCurrentFeed(feed);
        NavigationController navigation(new ViewController);
        navigation.resize(ViewController::DefaultSize);
        navigation.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigation));
        navigation.pushViewController(screen, false);
        navigation.finishTransition();
        TableView *table = screen->commentTableView();
        // The rows measured when the last comment first came into view.
        std::optional<qint64> landed;
        const auto lastRow = [table] {
            const int sections = table->numberOfSections();
            return IndexPath{sections - 1, table->numberOfRows(sections - 1) - 1};
        };
        connect(table->verticalScrollBar(), &QScrollBar::valueChanged, table, [&] {
            if (!landed && table->numberOfSections() > comments && table->cellForRow(lastRow()))
                landed = table->measuredRowCount();
        });
        QTRY_VERIFY_WITH_TIMEOUT(landed.has_value(), testsupport::EventTimeoutMs);
        QVERIFY2(*landed <= 4 * SlicedAdoption::SliceRows,
                 qPrintable(u"%1 rows measured to show the last of %2"_s.arg(*landed).arg(comments)));
        QTRY_VERIFY_WITH_TIMEOUT(!table->isHidden() && !table->pendingScrollRow(), testsupport::EventTimeoutMs);
        QVERIFY(table->cellForRow(lastRow()));
        QCOMPARE(table->rectForRow(lastRow()).bottom(), table->contentOffset() + table->viewport()->height());
        QTRY_VERIFY2(onscreen::unpaintedRows(table).isEmpty(),
                     qPrintable(onscreen::unpaintedRows(table).join(u", "_s)));
        QVERIFY(m_calls->arrive());
    }

private:
    static inline const QString MemberMethod = u"accountapi.getUserInfo"_s;
    static QList<TableView *> tablesOf(const looktesting::Frame &frame)
    {
        return frame.container ? frame.container->findChildren<TableView *>() : QList<TableView *>();
    }
    // The rows the frame's tables have worked out so far.
    static qint64 measuredRowsIn(const looktesting::Frame &frame)
    {
        qint64 rows = 0;
        for (TableView *table : tablesOf(frame))
            rows += table->measuredRowCount();
        return rows;
    }
    // Every row let go of is freed, a slice at a time, however long a busy machine takes.
    static bool freedInTheEnd()
    {
        return testsupport::waitForSteps([] { return SlicedRelease::waiting() == 0; },
                                         [] { return qint64(SlicedRelease::waiting()); });
    }
    // Every table has worked out all its rows (their texts made, as the member scrolls to them).
    static bool measuredAll(const looktesting::Frame &frame)
    {
        const QList<TableView *> tables = tablesOf(frame);
        return std::none_of(tables.cbegin(), tables.cend(), [](TableView *table) { return table->isMeasuringRows(); });
    }
    // The items of the frame's tables that show a long list: a list shows an item a section (a
    // feed item's rows under it) or a row of one section.
    static qsizetype longRowsIn(const looktesting::Frame &frame)
    {
        qsizetype held = 0;
        for (TableView *table : tablesOf(frame)) {
            qsizetype items = table->numberOfSections();
            for (int section = 0; section < table->numberOfSections(); ++section)
                items = std::max<qsizetype>(items, table->numberOfRows(section));
            if (items >= LongRows)
                held += items;
        }
        return held;
    }
    bool parsedAll() const
    {
        return std::all_of(m_lengthened.cbegin(), m_lengthened.cend(),
                           [this](const QString &method) { return m_parsedWhere->seen.contains(method); });
    }
    QString missing() const
    {
        QStringList methods;
        for (const QString &method : m_lengthened) {
            if (!m_parsedWhere->seen.contains(method))
                methods << method;
        }
        return u"long lists never parsed: "_s + methods.join(u", "_s);
    }
    std::unique_ptr<fixture::FixtureSite> m_site;
    QSet<QString> m_lengthened; // the methods whose list answers were made long for this row
    QSet<QString> m_walked; // and for every row
    std::unique_ptr<looktesting::ApiCalls> m_calls;
    std::unique_ptr<longanswers::ParsedWhere> m_parsedWhere;
};

QUORVIA_TEST_MAIN(TestLargeLists)
#include "tst_largelists.moc"
