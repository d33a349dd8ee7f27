// The search overlay against the fixture site: the one-second wait after typing, the two tabs and
// what each sends, the rows with and without a picture, the empty answer, answers that arrive out
// of order, a failure, a tapped hit pushed over the shell, and closing.

#include "../feed/screentesting.h"
#include "feed/commentviewcontroller.h"
#include "feed/feedscreens.h"
#include "people/newsearchviewcontroller.h"
#include "people/searchscreens.h"
#include "platform/slicedadoption.h"
#include "platform/slicedrelease.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>

namespace {

const QString SiteSearch = QStringLiteral("accountapi.getSearchResult");
const QColor Selected(0x00, 0x84, 0xc9);

// The shell with the overlay over it, as the menu's search entry opens it: the side-panel
// container at the root of the window's stack, the overlay a child of the container.
struct Shell
{
    std::unique_ptr<NavigationController> navigation;
    SidePanelController *container = new SidePanelController;
    QPointer<NewSearchViewController> search;

    // `menuOpen`: the menu is slid open under the overlay, as when the member opened the search
    // from it.
    explicit Shell(bool menuOpen = false)
    {
        container->setCenterPanel(new ViewController);
        if (menuOpen) {
            container->setLeftPanel(new ViewController);
            container->showLeftPanel(false);
        }
        navigation = std::make_unique<NavigationController>(container);
        navigation->setNavigationBarHidden(true);
        navigation->resize(ViewController::DefaultSize);
        navigation->show();
        search = qobject_cast<NewSearchViewController *>(RouteOpener::makeScreen(Routes::search()));
        container->addOverlay(search);
    }
    TableView *table() const { return search->selectedTableView(); }
    int rows() const { return table()->numberOfRows(0); }
    SearchCell *cell(int row) const { return qobject_cast<SearchCell *>(table()->cellForRow({0, row})); }
    QStringList titles() const
    {
        QStringList list;
        for (const auto &row : search->currentSearchResults())
            list << row->measured().title;
        return list;
    }
    QStringList typeLines() const
    {
        QStringList list;
        for (const auto &row : search->currentSearchResults())
            list << row->measured().type;
        return list;
    }
};

QColor background(Button *tab)
{
    return tab->backgroundColor();
}

}

class TestSearchScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    // Each search as "type/page/query".
    QStringList asked() const
    {
        QStringList result;
        for (const fixture::Request &request : m_site->requestsFor(SiteSearch))
            result << QStringLiteral("%1/%2/%3").arg(request.param("type"), request.param("page"), request.param("q"));
        return result;
    }
    // Types `text` into the field as the member would.
    static void type(Shell &shell, const QString &text) { QTest::keyClicks(shell.search->searchTextField(), text); }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(QStringLiteral("search-screen-token"));
        QVariantMap phrases;
        for (auto it = Phrases::phraseDict()->cbegin(); it != Phrases::phraseDict()->cend(); ++it)
            phrases.insert(it.key(), it.value());
        phrases.insert(QStringLiteral("search.all_results"), QStringLiteral("All &amp; Everything"));
        phrases.insert(QStringLiteral("search.members"), QStringLiteral("Members"));
        phrases.insert(QStringLiteral("search.no_search_results_found"), QStringLiteral("No results &amp; no luck."));
        Phrases::setPhraseDict(phrases);
        SearchScreens::registerScreens();
        FeedScreens::registerScreens();
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // Over the open menu, Escape acts on the overlay first, wherever the key lands: once it clears
    // the query and its results, then it closes the overlay and the menu under it shows whole;
    // only the next one closes the menu.
    void escapeClearsThenClosesOverTheOpenMenu_data()
    {
        QTest::addColumn<bool>("inTheField");
        QTest::addRow("in the field") << true;
        QTest::addRow("focus nowhere") << false;
    }
    void escapeClearsThenClosesOverTheOpenMenu()
    {
        QFETCH(bool, inTheField);
        Shell shell(true);
        QPointer<NewSearchViewController> search = shell.search;
        SidePanelController *container = shell.container;
        ViewController *menu = container->leftPanel();
        const auto escape = [&] {
            QWidget *receiver = search && inTheField ? static_cast<QWidget *>(search->searchTextField())
                                                     : static_cast<QWidget *>(shell.navigation.get());
            QTest::keyClick(receiver, Qt::Key_Escape);
        };
        type(shell, QStringLiteral("rowing"));
        QTRY_COMPARE_WITH_TIMEOUT(shell.rows(), 6, testsupport::EventTimeoutMs);

        escape();
        QVERIFY(search);
        QVERIFY(search->isVisible());
        QVERIFY(search->searchTextField()->text().isEmpty());
        QVERIFY(search->currentSearchResults().isEmpty());
        QVERIFY(!search->searchAllTableView()->isVisible());
        QVERIFY(!search->searchMemberTableView()->isVisible());
        QVERIFY(!search->isSearchPending());
        QCOMPARE(container->visiblePanel(), SidePanelController::Visible::Left);

        escape();
        QTRY_VERIFY(!search || !search->parentViewController());
        QCOMPARE(container->visiblePanel(), SidePanelController::Visible::Left);
        QVERIFY(menu->isVisible());
        // What the member sees and clicks there is the menu again, nothing left over it.
        for (const QPoint &point : {menu->geometry().center(), menu->geometry().topLeft() + QPoint(5, 5),
                                    menu->geometry().bottomRight() - QPoint(5, 5)}) {
            QWidget *hit = container->childAt(point);
            QVERIFY2(hit == menu || menu->isAncestorOf(hit), hit ? hit->metaObject()->className() : "nothing");
        }
        // The one search typed was sent; the query cleared is not searched again a second later.
        QTRY_COMPARE(m_site->requestsFor(SiteSearch).size(), 1);
        QTest::qWait(1200);
        QCOMPARE(m_site->requestsFor(SiteSearch).size(), 1);

        escape();
        QTRY_COMPARE(container->visiblePanel(), SidePanelController::Visible::Center);
    }

    // The overlay opens on the all-results tab, with nothing shown and nothing asked; a tab
    // tapped before anything was typed only swaps the colours.
    void opensQuietly()
    {
        Shell shell;
        NewSearchViewController *search = shell.search;
        QVERIFY(search);
        QVERIFY(search->isVisible());
        QVERIFY(search->isAllResultShow());
        QVERIFY(search->searchAllTableView()->isHidden());
        QVERIFY(search->searchMemberTableView()->isHidden());
        QVERIFY(!search->activityIndicator()->isAnimating());
        QCOMPARE(search->allResultsButton()->title(), QStringLiteral("All & Everything"));
        QCOMPARE(search->searchTextField()->placeholderText(), QStringLiteral("Search"));
        QCOMPARE(search->noAllResultLabel()->text(), QStringLiteral("  No results & no luck."));

        search->allMembersButton()->click();
        QVERIFY(!search->isAllResultShow());
        QCOMPARE(search->allMembersButton()->title(Button::Normal), QStringLiteral("Members"));
        search->allResultButtonPressed();
        QVERIFY(search->isAllResultShow());
        QTest::qWait(200);
        QVERIFY(asked().isEmpty());
    }

    // Quick edits send one request, a second after the last; emptying the field or a line feed
    // sends nothing.
    void oneRequestAfterThePause()
    {
        Shell shell;
        NewSearchViewController *search = shell.search;
        QElapsedTimer sinceLastKey;
        for (const QString &letter : {QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("l")}) {
            // Started before the key, so a pause of this process between the two cannot make the
            // wait look shorter than it was.
            sinceLastKey.start();
            type(shell, letter);
            QTest::qWait(250);
        }
        QVERIFY(search->isSearchPending());
        QVERIFY(asked().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(asked().size(), 1, testsupport::EventTimeoutMs);
        // A timer may fire up to 5% early (Qt's coarse timers).
        QVERIFY2(sinceLastKey.elapsed() >= NewSearchViewController::SearchDelayMs * 95 / 100,
                 qPrintable(QString::number(sinceLastKey.elapsed())));
        QCOMPARE(asked(), QStringList{"all/1/cel"});
        QTRY_COMPARE(shell.rows(), 4);
        QVERIFY(!search->activityIndicator()->isAnimating());
        QVERIFY(search->searchAllTableView()->isVisible());

        // Emptying the field during the wait cancels the search.
        type(shell, QStringLiteral("x"));
        QVERIFY(search->isSearchPending());
        search->searchTextField()->selectAll();
        QTest::keyClick(search->searchTextField(), Qt::Key_Backspace);
        QCOMPARE(search->currentSearchString(), QString());
        QVERIFY(!search->isSearchPending());
        // A line feed in the query schedules nothing.
        search->searchTextEdited(QStringLiteral("cel\nlo"));
        QVERIFY(!search->isSearchPending());
        QTRY_COMPARE(asked().size(), 1);
        QTest::qWait(NewSearchViewController::SearchDelayMs + 300);
        QCOMPARE(asked().size(), 1);
    }

    // The members tab asks for "user" and page 0, the all-results tab for "all" and page 1; with
    // a query a tab searches at once, without the spinner, and its table shows the answer.
    void tabsSearchAtOnce()
    {
        Shell shell;
        NewSearchViewController *search = shell.search;
        search->searchTextEdited(QStringLiteral("lena"));
        search->searchWithString(QStringLiteral("lena"));
        // Lena: no item of the demo names her.
        QTRY_COMPARE(shell.rows(), 1);
        // The table behind the other tab holds no rows, so it builds no row widgets.
        QCOMPARE(search->searchMemberTableView()->numberOfRows(0), 0);
        QVERIFY(search->searchMemberTableView()->visibleCells().isEmpty());
        search->allMembersButton()->click();
        QVERIFY(!search->activityIndicator()->isAnimating());
        // Until the members' answer comes, the rows on screen stay.
        QVERIFY(search->searchAllTableView()->isVisible());
        QCOMPARE(search->searchAllTableView()->visibleCells().size(), 1);
        QTRY_COMPARE(asked(), (QStringList{"all/1/lena", "user/0/lena"}));
        QCOMPARE(background(search->allMembersButton()), Selected);
        QCOMPARE(background(search->allResultsButton()), QColor(Qt::white));
        QTRY_VERIFY(search->searchMemberTableView()->isVisible());
        QVERIFY(search->searchAllTableView()->isHidden());
        QCOMPARE(shell.titles(), QStringList{"Lena Vogt"});
        QCOMPARE(search->searchMemberTableView()->visibleCells().size(), 1);
        QCOMPARE(search->searchAllTableView()->numberOfRows(0), 0);
        QVERIFY(search->searchAllTableView()->visibleCells().isEmpty());

        search->allResultsButton()->click();
        QTRY_COMPARE(asked().size(), 3);
        QCOMPARE(asked().last(), QStringLiteral("all/1/lena"));
        QCOMPARE(background(search->allResultsButton()), Selected);
        QTRY_VERIFY(search->searchAllTableView()->isVisible());
        QVERIFY(search->searchMemberTableView()->isHidden());
    }

    // A hit with a picture is 169 points high and shows it; one without is 89 high, its picture
    // hidden and its date line 5 points under its type line. Site text is decoded plain text.
    void rowsWithAndWithoutPicture()
    {
        Shell shell;
        shell.search->searchWithString(QStringLiteral("rowing"));
        QTRY_COMPARE(shell.rows(), 6);
        TableView *table = shell.table();
        QCOMPARE(table->rectForRow({0, 1}).height(), qreal(SearchCell::RowHeightWithoutPicture));
        QCOMPARE(table->rectForRow({0, 2}).height(), qreal(SearchCell::RowHeightWithPicture));

        SearchCell *status = shell.cell(1);
        QVERIFY(status);
        QCOMPARE(shell.titles().at(1), QStringLiteral("Rowing at dawn again & loving it"));
        // A title longer than its line ends in an ellipsis.
        QVERIFY2(status->titleLabel()->text().startsWith(QStringLiteral("Rowing at dawn again & ")),
                 qPrintable(status->titleLabel()->text()));
        QVERIFY(status->titleLabel()->text().endsWith(QChar(0x2026)));
        QCOMPARE(status->titleLabel()->textFormat(), Qt::PlainText);
        // Each hit's type in the member's words, never the site's internal name.
        QCOMPARE(status->typeLabel()->text(), QStringLiteral("Status"));
        QCOMPARE(shell.typeLines(), (QStringList{"Page", "Status", "Photo", "Link", "Blog", "Video"}));
        // The site's phrase as sent: the status is one of the demo's older posts, days before its start.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+ days ago$")).match(status->dateLabel()->text()).hasMatch(),
                 qPrintable(status->dateLabel()->text()));
        QVERIFY(!status->isSubImageExisted());
        QVERIFY(status->subImageView()->isHidden());
        const QRect typeLine = status->typeLabel()->geometry();
        QCOMPARE(status->dateLabel()->x(), typeLine.x());
        QCOMPARE(status->dateLabel()->y(), typeLine.y() + typeLine.height() + 5);

        SearchCell *photo = shell.cell(2);
        QVERIFY(photo->isSubImageExisted());
        QVERIFY(photo->subImageView()->isVisible());
        QVERIFY(photo->dateLabel()->y() > photo->subImageView()->geometry().bottom());
        // Scrolling the results puts the keyboard away.
        shell.navigation->activateWindow();
        QApplication::setActiveWindow(shell.navigation.get());
        shell.search->searchTextField()->setFocus();
        QTRY_VERIFY(shell.search->searchTextField()->hasFocus());
        table->setContentOffset(200);
        QVERIFY(!shell.search->searchTextField()->hasFocus());
        // An answer that shortens the list moves it too, but leaves the member typing.
        shell.search->searchTextField()->setFocus();
        QTRY_VERIFY(shell.search->searchTextField()->hasFocus());
        shell.search->searchWithString(QStringLiteral("lena"));
        QTRY_COMPARE(shell.rows(), 1);
        QCOMPARE(table->contentOffset(), 0.0);
        QVERIFY(shell.search->searchTextField()->hasFocus());
        shell.search->searchWithString(QStringLiteral("rowing"));
        QTRY_COMPARE(shell.rows(), 6);

        // The pictures arrive from the site, cropped to their views.
        QTRY_COMPARE(photo->subImageView()->image().size(), photo->subImageView()->size());
        QTRY_COMPARE(photo->userImageView()->image().size(), photo->userImageView()->size());
    }

    // While the member types, the overlay readies a screenful of rows for the tab shown; the
    // first answer shows in them and builds none of its own.
    void firstAnswerTakesTheReadiedRows()
    {
        Shell shell;
        TableView *table = shell.table();
        QTRY_VERIFY_WITH_TIMEOUT(table->createdCellCount() > 0, testsupport::EventTimeoutMs);
        const int readied = table->createdCellCount();
        QVERIFY(table->visibleCells().isEmpty());
        shell.search->searchWithString(QStringLiteral("rowing"));
        QTRY_COMPARE_WITH_TIMEOUT(shell.rows(), 6, testsupport::EventTimeoutMs);
        QVERIFY(!table->visibleCells().isEmpty());
        QCOMPARE(table->createdCellCount(), readied);
        QCOMPARE(shell.cell(0)->typeLabel()->text(), QStringLiteral("Page"));
    }

    // A site that answers a search with thousands of hits: the turn that lands them in the table
    // has not worked out every row, the rows below join as the table measures them, and the next
    // answer lets go of them a slice per turn.
    void aLongAnswerIsWorkedOutAsItIsShown()
    {
        const int hits = TableView::MeasureAtOnceRows + 4 * int(SlicedAdoption::SliceRows);
        QJsonArray rows;
        for (int i = 0; i < hits; ++i)
            rows.append(QJsonObject{{"item_title", QStringLiteral("Rowing club &amp; friends %1").arg(i)},
                                    {"item_type_id", "pages"},
                                    {"item_time_stamp", "2 hours ago"}});
        m_site->scriptNext(SiteSearch,
                           fixture::Response::output(QJsonObject{{"count", hits}, {"aSearchResults", rows}}));
        Shell shell;
        TableView *table = shell.table();
        std::optional<qsizetype> measuredOnLanding;
        const auto measured = [&shell] {
            const auto &results = shell.search->currentSearchResults();
            return qsizetype(
                std::count_if(results.cbegin(), results.cend(), [](const auto &row) { return row->isMeasured(); }));
        };
        // The first slice of a reload sets the scroll range, in the turn of the reload.
        connect(table->verticalScrollBar(), &QScrollBar::rangeChanged, table, [&] {
            if (!measuredOnLanding && shell.search->currentSearchResults().size() == hits)
                measuredOnLanding = measured();
        });
        shell.search->searchWithString(QStringLiteral("rowing"));
        QTRY_VERIFY(measuredOnLanding.has_value());
        QVERIFY2(
            *measuredOnLanding < hits,
            qPrintable(QStringLiteral("every row worked out in one turn: %1 of %2").arg(*measuredOnLanding).arg(hits)));
        QVERIFY(testsupport::waitForSteps([&] { return measured() == hits; }, [&] { return qint64(measured()); }));
        QCOMPARE(shell.cell(0)->titleLabel()->text(), QStringLiteral("Rowing club & friends 0"));

        // What waited to be freed is gone; the rows the next answer replaces wait, in its turn.
        QVERIFY(testsupport::waitForSteps([] { return SlicedRelease::waiting() == 0; },
                                          [] { return qint64(SlicedRelease::waiting()); }));
        std::optional<qsizetype> waitingOnReplacing;
        connect(table->verticalScrollBar(), &QScrollBar::rangeChanged, table, [&] {
            if (!waitingOnReplacing && shell.search->currentSearchResults().size() == 4)
                waitingOnReplacing = SlicedRelease::waiting();
        });
        shell.search->searchWithString(QStringLiteral("cello"));
        QTRY_VERIFY(waitingOnReplacing.has_value());
        QVERIFY2(*waitingOnReplacing >= hits, "the rows of the long answer were let go of at once");
    }

    // The site's popular hits beside "count" 0 are no hits: the table shows its no-result line.
    void noResults()
    {
        Shell shell;
        shell.search->searchWithString(QStringLiteral("zzz"));
        QTRY_VERIFY(shell.search->searchAllTableView()->isVisible());
        QCOMPARE(shell.rows(), 0);
        QVERIFY(shell.search->viewForNoAllResult()->isVisible());
        QVERIFY(!shell.search->activityIndicator()->isAnimating());

        // Hits found later hide it.
        shell.search->searchWithString(QStringLiteral("cello"));
        QTRY_COMPARE(shell.rows(), 4);
        QVERIFY(shell.search->viewForNoAllResult()->isHidden());
    }

    // Return on an empty field says nothing was found rather than leave a blank area, and asks
    // nothing; the magnifier shows while typing and searches at once.
    void emptySearchAndTheMagnifier()
    {
        Shell shell;
        QLineEdit *field = shell.search->searchTextField();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(shell.search->viewForNoAllResult()->isVisible());
        QVERIFY(shell.search->searchAllTableView()->isVisible());
        QCOMPARE(shell.rows(), 0);
        QVERIFY(asked().isEmpty());

        type(shell, QStringLiteral("cello"));
        QVERIFY(shell.search->searchButton()->isVisible());
        shell.search->searchButton()->click();
        QTRY_COMPARE(asked(), QStringList{QStringLiteral("all/1/cello")});
        QTRY_COMPARE(shell.rows(), 4);
        QVERIFY(shell.search->viewForNoAllResult()->isHidden());
    }

    // An older query's answer that arrives last, or an answer for the tab left since, never
    // replaces the rows of the newer request.
    void staleAnswersAreDropped()
    {
        Shell shell;
        NewSearchViewController *search = shell.search;
        search->searchWithString(QStringLiteral("slow rowing"));
        search->searchWithString(QStringLiteral("cello"));
        QTRY_COMPARE(shell.rows(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(SiteSearch).size(), 2, testsupport::EventTimeoutMs);
        QTRY_VERIFY(testsupport::clientIdle()); // the slow answer has come and gone
        QCOMPARE(shell.rows(), 4);
        QCOMPARE(shell.titles().first(), QStringLiteral("Cello Lovers"));

        // The all-results answer arrives after the member switched to the members tab.
        fixture::Response late = fixture::Response::output(
            QJsonObject{{"count", 1},
                        {"aSearchResults", QJsonArray{QJsonObject{{"item_title", "Late"}, {"item_type_id", "blog"}}}}});
        late.delayMs = 600;
        m_site->scriptNext(SiteSearch, late);
        search->searchTextEdited(QStringLiteral("lena"));
        search->searchWithString(QStringLiteral("lena"));
        search->allMembersButtonPressed();
        QTRY_COMPARE(shell.titles(), QStringList{"Lena Vogt"});
        QTRY_VERIFY(testsupport::clientIdle()); // the late answer has come
        QCOMPARE(shell.titles(), QStringList{"Lena Vogt"});
        QVERIFY(search->searchMemberTableView()->isVisible());
        QVERIFY(search->searchAllTableView()->isHidden());
    }

    // A failed search, typed or a tab switch's, empties the rows and says on the tab shown that it
    // failed (never the no-result line, never a blank area); the next search that works takes the
    // failure text away, and one that finds nothing says so again.
    void failureSaysSo_data()
    {
        QTest::addColumn<bool>("afterTabSwitch");
        QTest::addColumn<fixture::Response>("answer");
        const fixture::Response down = fixture::Response::html("<b>down</b>", 500);
        QTest::newRow("typed") << false << down;
        QTest::newRow("tab switch") << true << down;
        // An answer that is no search answer brought no list: the search failed, it found nothing.
        QTest::newRow("no output") << false << fixture::Response::json(QJsonObject{{"api", 1}});
        QTest::newRow("a notice for output")
            << false << fixture::Response::output(QJsonObject{{"notice", "Search is busy."}});
        QTest::newRow("hits counted, no list")
            << false << fixture::Response::output(QJsonObject{{"count", 2}, {"aSearchResults", "none"}});
        QTest::newRow("refused") << true << fixture::Response::output(QJsonObject{{"error", "Not allowed."}});
    }
    void failureSaysSo()
    {
        QFETCH(bool, afterTabSwitch);
        QFETCH(fixture::Response, answer);
        Shell shell;
        NewSearchViewController *search = shell.search;
        search->searchTextEdited(QStringLiteral("lena"));
        search->searchWithString(QStringLiteral("lena"));
        QTRY_COMPARE_WITH_TIMEOUT(shell.rows(), 1, testsupport::EventTimeoutMs);
        m_site->scriptNext(SiteSearch, answer);
        if (afterTabSwitch) {
            search->allMembersButton()->click();
        } else {
            search->searchWithString(QStringLiteral("lena"));
            QVERIFY(search->activityIndicator()->isAnimating());
        }
        QWidget *footer = afterTabSwitch ? search->viewForNoMemberResult() : search->viewForNoAllResult();
        QLabel *label = afterTabSwitch ? search->noMemberResultLabel() : search->noAllResultLabel();
        QTRY_VERIFY_WITH_TIMEOUT(footer->isVisible(), testsupport::EventTimeoutMs);
        QCOMPARE(label->text(), NewSearchViewController::failureText());
        QVERIFY(label->text().contains(PagedList::FailureText));
        QCOMPARE(shell.rows(), 0);
        QVERIFY(search->selectedTableView()->isVisible());
        QVERIFY(search->otherTableView()->isHidden());
        QVERIFY(!search->activityIndicator()->isAnimating());

        search->searchWithString(QStringLiteral("lena"));
        QTRY_VERIFY_WITH_TIMEOUT(shell.rows() > 0, testsupport::EventTimeoutMs);
        QVERIFY(footer->isHidden());
        QVERIFY(search->selectedTableView()->isVisible());

        search->searchWithString(QStringLiteral("zzz"));
        QTRY_VERIFY_WITH_TIMEOUT(footer->isVisible(), testsupport::EventTimeoutMs);
        QCOMPARE(shell.rows(), 0);
        QCOMPARE(label->text(), NewSearchViewController::noResultText());
    }

    // A failed search is asked again as a failed list is: a click on its text, F5, Ctrl+R or a
    // pull; a search that worked is not sent again that way.
    void aFailedSearchRetries_data()
    {
        QTest::addColumn<QString>("retry");
        for (const char *retry : {"click", "F5", "Ctrl+R", "pull"})
            QTest::newRow(retry) << QString::fromLatin1(retry);
    }
    void aFailedSearchRetries()
    {
        QFETCH(QString, retry);
        Shell shell;
        NewSearchViewController *search = shell.search;
        m_site->scriptNext(SiteSearch, fixture::Response::text("down", 500));
        search->searchTextEdited(QStringLiteral("lena"));
        search->searchWithString(QStringLiteral("lena"));
        QLabel *label = search->noAllResultLabel();
        QTRY_VERIFY_WITH_TIMEOUT(search->viewForNoAllResult()->isVisible(), testsupport::EventTimeoutMs);
        QCOMPARE(label->text(), NewSearchViewController::failureText());
        const auto again = [&] {
            if (retry == QLatin1StringView("click"))
                QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
            else if (retry == QLatin1StringView("F5"))
                QTest::keyClick(shell.navigation.get(), Qt::Key_F5);
            else if (retry == QLatin1StringView("Ctrl+R"))
                QTest::keyClick(shell.navigation.get(), Qt::Key_R, Qt::ControlModifier);
            else
                shell.table()->triggerPullToRefresh();
        };
        again();
        QTRY_VERIFY_WITH_TIMEOUT(shell.rows() > 0, testsupport::EventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(SiteSearch).size(), 2, testsupport::EventTimeoutMs);
        QVERIFY(search->viewForNoAllResult()->isHidden());
        QTRY_VERIFY(testsupport::clientIdle());
        again();
        QTRY_VERIFY(testsupport::clientIdle());
        QTest::qWait(200); // wait-ok: the retry above was answered; a search that worked asks nothing more
        QCOMPARE(m_site->requestsFor(SiteSearch).size(), 2);
    }

    // A tab switch searches without hiding the table on screen; when that search fails, the table
    // still shown drops its rows with the results it is drawn from, and scrolling it reads none.
    void failureAfterTabSwitchEmptiesTheShownTable()
    {
        Shell shell;
        NewSearchViewController *search = shell.search;
        search->searchTextEdited(QStringLiteral("rowing"));
        search->searchWithString(QStringLiteral("rowing"));
        QTRY_COMPARE_WITH_TIMEOUT(shell.rows(), 6, testsupport::EventTimeoutMs);
        TableView *shown = search->searchAllTableView();
        QVERIFY(shown->isVisible());
        m_site->scriptNext(SiteSearch, fixture::Response::html("<b>down</b>", 500));
        search->allMembersButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(search->currentSearchResults().isEmpty(), testsupport::EventTimeoutMs);
        for (TableView *table : {search->searchAllTableView(), search->searchMemberTableView()})
            QCOMPARE(table->numberOfRows(0), 0);
        shown->setContentOffset(400);
        QCoreApplication::processEvents();
        QVERIFY(shown->visibleCells().isEmpty());
    }

    // A tapped hit opens its screen on the stack that holds the shell; going back shows the
    // overlay as it was. Closing removes the overlay.
    void tappedHitAndClosing()
    {
        Shell shell;
        NewSearchViewController *search = shell.search;
        search->searchWithString(QStringLiteral("rowing"));
        QTRY_COMPARE(shell.rows(), 6);
        search->didSelectRow(shell.table(), {0, 1});
        shell.navigation->finishTransition();
        QCOMPARE(shell.navigation->viewControllers().size(), 2);
        ViewController *opened = shell.navigation->topViewController();
        QVERIFY(qobject_cast<CommentViewController *>(opened));
        QCOMPARE(qobject_cast<CommentViewController *>(opened)->itemID(), 50340);

        shell.navigation->popViewController(false);
        shell.navigation->finishTransition();
        QVERIFY(search->isVisible());
        QCOMPARE(shell.rows(), 6);

        search->backButton()->click();
        QTRY_VERIFY(!search || search->parentViewController() == nullptr);
        QVERIFY(!shell.container->childViewControllers().contains(search));
    }
};

QUORVIA_TEST_MAIN(TestSearchScreen)
#include "tst_searchscreen.moc"
