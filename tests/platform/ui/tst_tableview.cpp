#include "support/onscreen.h"
#include "support/testsupport.h"

#include "platform/slicedadoption.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/tableview.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace {

// Rows of a list of sections; each row's height is its value, each cell shows "s/r".
class Rows : public TableViewDataSource, public TableViewDelegate
{
public:
    QList<QList<int>> sections;
    int headerHeight = 0;
    int cellsAsked = 0;
    int reusedCells = 0;
    // A colour of its own shows a row painted wherever it shows, its text or not.
    QColor cellColour;
    QList<IndexPath> selected;
    // The item each row shows, by section, for the rows' identities (0: none); none at all when empty.
    QList<QList<int>> items;

    int numberOfSections(TableView *) override { return int(sections.size()); }
    int numberOfRows(TableView *, int section) override { return int(sections.at(section).size()); }
    qreal heightForRow(TableView *, const IndexPath &p) override { return sections.at(p.section).at(p.row); }
    qreal heightForHeader(TableView *, int) override { return headerHeight; }
    QWidget *viewForHeader(TableView *, int section) override
    {
        auto *label = new QLabel(QString::number(section));
        label->setObjectName(QStringLiteral("header"));
        return label;
    }
    TableViewCell *cellForRow(TableView *table, const IndexPath &p) override
    {
        ++cellsAsked;
        TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (cell)
            ++reusedCells;
        else
            cell = new TableViewCell(QStringLiteral("row"));
        cell->textLabel()->setText(QStringLiteral("%1/%2").arg(p.section).arg(p.row));
        if (cellColour.isValid())
            cell->setBackgroundColor(cellColour);
        return cell;
    }
    void didSelectRow(TableView *, const IndexPath &p) override { selected.append(p); }
    QVariant identityOfRow(TableView *, const IndexPath &p) override
    {
        const int item = itemAt(p);
        return item == 0 ? QVariant() : QVariant(item);
    }
    int itemAt(const IndexPath &p) const { return items.value(p.section).value(p.row); }
};

QList<int> repeated(int count, int height)
{
    return QList<int>(count, height);
}

// `rows` rows of 20 to 26 points (by their place and `step`), in `sectionCount` sections.
QList<QList<int>> varied(int sectionCount, int rowsPerSection, int step = 0)
{
    QList<QList<int>> sections;
    sections.reserve(sectionCount);
    for (int s = 0; s < sectionCount; ++s) {
        QList<int> rows;
        for (int r = 0; r < rowsPerSection; ++r)
            rows << 20 + (s * rowsPerSection + r + step) % 7;
        sections << rows;
    }
    return sections;
}

struct Table
{
    Rows rows;
    TableView table;
    Table(QList<QList<int>> sections, QSize size = {320, 440})
    {
        rows.sections = std::move(sections);
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.resize(size);
        table.show();
        table.reloadData();
    }

    // What is wrong with the rows in view, top to bottom: each right under the one before, at its
    // own height, showing its own row, the view filled; empty when nothing is.
    QString misplacedRows() const
    {
        const QList<TableViewCell *> cells = table.visibleCells();
        if (cells.isEmpty())
            return QStringLiteral("no rows in view");
        QString wrong;
        const TableViewCell *above = nullptr;
        for (TableViewCell *cell : cells) {
            const IndexPath p = cell->indexPath();
            const QString name = QStringLiteral("%1/%2").arg(p.section).arg(p.row);
            if (cell->textLabel()->text() != name)
                wrong += QStringLiteral("row %1 shows %2; ").arg(name, cell->textLabel()->text());
            if (cell->height() != rows.sections.at(p.section).at(p.row))
                wrong += QStringLiteral("row %1 is %2 high; ").arg(name).arg(cell->height());
            if (above && cell->geometry().top() != above->geometry().bottom() + 1)
                wrong += QStringLiteral("row %1 at %2, under a row ending at %3; ")
                             .arg(name)
                             .arg(cell->geometry().top())
                             .arg(above->geometry().bottom() + 1);
            above = cell;
        }
        if (cells.first()->geometry().top() > 0 || above->geometry().bottom() + 1 < table.viewport()->height())
            wrong += QStringLiteral("the rows leave part of the view empty; ");
        return wrong;
    }
    // The first row of the list not right under the one before at its own height, or empty.
    QString rowOutOfPlace() const
    {
        qreal y = 0;
        for (int s = 0; s < rows.sections.size(); ++s) {
            for (int r = 0; r < rows.sections.at(s).size(); ++r) {
                const QRectF rect = table.rectForRow({s, r});
                if (rect.top() != y || rect.height() != rows.sections.at(s).at(r))
                    return QStringLiteral("row %1/%2 at %3, height %4")
                        .arg(s)
                        .arg(r)
                        .arg(rect.top())
                        .arg(rect.height());
                y += rect.height();
            }
        }
        return {};
    }
    // Where the screen shows each row in view.
    QHash<IndexPath, int> shownAt() const
    {
        QHash<IndexPath, int> at;
        for (const TableViewCell *cell : table.visibleCells())
            at.insert(cell->indexPath(), cell->geometry().top());
        return at;
    }
};

// Whether the rows shown at `before` and still in view at `now` moved by `by` points, no more.
QString moved(const QHash<IndexPath, int> &before, const QHash<IndexPath, int> &now, int by)
{
    QString wrong;
    int common = 0;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!now.contains(it.key()))
            continue;
        ++common;
        if (now.value(it.key()) != it.value() + by)
            wrong += QStringLiteral("row %1/%2 from %3 to %4; ")
                         .arg(it.key().section)
                         .arg(it.key().row)
                         .arg(it.value())
                         .arg(now.value(it.key()));
    }
    return common == 0 ? QStringLiteral("no row stayed in view") : wrong;
}

}

class TestTableView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setDurationScale(0); }

    void onlyRowsInViewAreBuilt();
    void cellsMadeAheadServeTheFirstRows();
    void makingCellsAheadStopsAtAStrangeCell();
    void rowsLaidOutFromTheirHeights();
    void anInsetAtTheTopKeepsTheEndInView();
    void reusedRowShowsItsNewRow();
    void stickyHeaderStaysAtTop();
    void pagingTriggers_data();
    void pagingTriggers();
    void pullToRefreshOnceUntilStopped();
    void deleteSectionShiftsRowsBelow();
    void scrollToRow_data();
    void scrollToRow();
    void tapSelectsRow();
    void removedFooterStaysAlive();
    void rowShowsItsBackgroundColour();
    void rowsFilledWhileHiddenPaintWhenShown_data();
    void rowsFilledWhileHiddenPaintWhenShown();
    void longListsAreMeasuredInSlices_data();
    void longListsAreMeasuredInSlices();
    void farMoveMeasuresOnlyWhatItShows_data();
    void farMoveMeasuresOnlyWhatItShows();
    void keysGoThroughRowsNotMeasured();
    void rowsChangedAtTheEndAreMeasuredAlone();
    void theKeyboardRowFollowsItsItem_data();
    void theKeyboardRowFollowsItsItem();
};

void TestTableView::onlyRowsInViewAreBuilt()
{
    Table t({repeated(2000, 44)});
    // 440 points of 44-point rows: ten rows in view.
    QCOMPARE(t.table.indexPathsForVisibleRows().size(), 10);
    QCOMPARE(t.table.createdCellCount(), 10);
    // The rows below the first screenfuls join a slice per turn.
    QTRY_VERIFY(!t.table.isMeasuringRows());
    for (int i = 0; i < 200; ++i)
        t.table.verticalScrollBar()->setValue(t.table.verticalScrollBar()->value() + 37);
    t.table.verticalScrollBar()->setValue(t.table.verticalScrollBar()->maximum());
    QCOMPARE(t.table.indexPathsForVisibleRows().last(), (IndexPath{0, 1999}));
    // Scrolling through thousands of rows builds hardly any new widgets.
    QVERIFY2(t.table.createdCellCount() <= 12, qPrintable(QString::number(t.table.createdCellCount())));
    QCOMPARE(t.table.contentHeight(), 2000.0 * 44);
}

// Cells made ahead wait hidden in the pool; the first rows to show take them, and asking again
// for as many builds nothing.
void TestTableView::cellsMadeAheadServeTheFirstRows()
{
    Table t({QList<int>()});
    QList<TableViewCell *> made;
    const auto make = [&made] {
        made.append(new TableViewCell(QStringLiteral("row")));
        return made.last();
    };
    t.table.prepareReusableCells(QStringLiteral("row"), 10, make);
    QCOMPARE(made.size(), 10);
    QCOMPARE(t.table.createdCellCount(), 10);
    QVERIFY(t.table.visibleCells().isEmpty());
    for (TableViewCell *cell : std::as_const(made)) {
        QCOMPARE(cell->parentWidget(), t.table.viewport());
        QVERIFY(cell->isHidden());
    }
    t.table.prepareReusableCells(QStringLiteral("row"), 10, make);
    QCOMPARE(made.size(), 10);

    // 440 points of 44-point rows: ten rows in view, every one a cell made ahead.
    t.rows.sections = {repeated(100, 44)};
    t.table.reloadData();
    QCOMPARE(t.rows.reusedCells, 10);
    QCOMPARE(t.table.createdCellCount(), 10);
    const QList<TableViewCell *> visible = t.table.visibleCells();
    QCOMPARE(QSet<TableViewCell *>(visible.begin(), visible.end()), QSet<TableViewCell *>(made.begin(), made.end()));
    QCOMPARE(t.table.cellForRow({0, 3})->textLabel()->text(), QStringLiteral("0/3"));
    QVERIFY(t.table.cellForRow({0, 3})->isVisible());
}

// A maker that gives nothing, or a cell of another identifier (dropped), ends the making.
void TestTableView::makingCellsAheadStopsAtAStrangeCell()
{
    Table t({QList<int>()});
    int asked = 0;
    QPointer<TableViewCell> strange;
    t.table.prepareReusableCells(QStringLiteral("row"), 5, [&]() -> TableViewCell * {
        if (++asked < 3)
            return new TableViewCell(QStringLiteral("row"));
        strange = new TableViewCell(QStringLiteral("other"));
        return strange;
    });
    QCOMPARE(asked, 3);
    QVERIFY(!strange);
    QCOMPARE(t.table.createdCellCount(), 2);
    t.table.prepareReusableCells(QStringLiteral("row"), 5, [&]() -> TableViewCell * {
        ++asked;
        return nullptr;
    });
    QCOMPARE(asked, 4);
    QCOMPARE(t.table.createdCellCount(), 2);
    QVERIFY(t.table.dequeueReusableCell(QStringLiteral("row")));
}

void TestTableView::rowsLaidOutFromTheirHeights()
{
    Table t({{100, 30}, {50}});
    t.rows.headerHeight = 25;
    t.table.reloadData();
    QCOMPARE(t.table.rectForRow({0, 0}), QRectF(0, 25, 320, 100));
    QCOMPARE(t.table.rectForRow({0, 1}), QRectF(0, 125, 320, 30));
    QCOMPARE(t.table.rectForRow({1, 0}), QRectF(0, 180, 320, 50));
    QCOMPARE(t.table.cellForRow({1, 0})->geometry(), QRect(0, 180, 320, 50));
    QVERIFY(t.table.rectForRow({2, 0}).isNull());
    QVERIFY(t.table.rectForRow({0, 2}).isNull());
    // A table header moves every row down by its height.
    auto *header = new QWidget;
    header->resize(320, 10);
    t.table.setTableHeaderView(header);
    QCOMPARE(t.table.rectForRow({0, 0}).top(), 35.0);
    QCOMPARE(t.table.contentHeight(), 10.0 + 25 + 130 + 25 + 50);
}

// A strip laid over the top of a list (a notice) moves its rows down by an inset: at the top the
// first row starts under it; at the end the last row stays in view.
void TestTableView::anInsetAtTheTopKeepsTheEndInView()
{
    Table t({repeated(50, 60)});
    t.table.setContentInsetTop(24);
    QCOMPARE(t.table.cellForRow({0, 0})->geometry().top(), 24);
    t.table.setContentInsetTop(0);
    QScrollBar *bar = t.table.verticalScrollBar();
    bar->setValue(bar->maximum());
    t.table.setContentInsetTop(24);
    QCOMPARE(bar->value(), bar->maximum());
    const TableViewCell *last = t.table.cellForRow({0, 49});
    QVERIFY(last);
    QCOMPARE(last->geometry().bottom() + 1, t.table.viewport()->height());
}

void TestTableView::reusedRowShowsItsNewRow()
{
    Table t({repeated(100, 60)});
    QPointer<TableViewCell> first = t.table.cellForRow({0, 0});
    t.table.scrollToRow({0, 50}, TableView::ScrollPosition::Top, false);
    QVERIFY(t.rows.reusedCells > 0);
    for (TableViewCell *cell : t.table.visibleCells()) {
        const IndexPath p = *t.table.indexPathForCell(cell);
        QCOMPARE(cell->indexPath(), p);
        QCOMPARE(cell->textLabel()->text(), QStringLiteral("0/%1").arg(p.row));
        QVERIFY(cell->isVisible());
    }
    // The first row's widget now serves another row (or waits hidden in the pool).
    QVERIFY(first);
    QVERIFY(!t.table.cellForRow({0, 0}));
    QVERIFY(first->indexPath() != (IndexPath{0, 0}));
}

void TestTableView::stickyHeaderStaysAtTop()
{
    Table t({repeated(20, 44), repeated(20, 44)});
    t.rows.headerHeight = 25;
    t.table.reloadData();
    t.table.setContentOffset(300);
    auto headers = t.table.viewport()->findChildren<QLabel *>(QStringLiteral("header"));
    QCOMPARE(headers.size(), 1);
    QCOMPARE(headers.first()->text(), QStringLiteral("0"));
    QCOMPARE(headers.first()->y(), 0);
    // The next section's header pushes it up as it arrives.
    const qreal secondTop = 25 + 20 * 44;
    t.table.setContentOffset(secondTop - 10);
    headers = t.table.viewport()->findChildren<QLabel *>(QStringLiteral("header"));
    QCOMPARE(headers.size(), 2);
    for (QLabel *h : headers)
        QCOMPARE(h->y(), h->text() == QLatin1String("0") ? -15 : 10);
}

void TestTableView::pagingTriggers_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expectedCalls");
    QTest::addRow("scroll bar to the end") << 100 << "bar-end" << 1;
    QTest::addRow("scroll bar short of the end") << 100 << "bar-middle" << 0;
    QTest::addRow("wheel at the end") << 100 << "wheel-end" << 1;
    QTest::addRow("wheel down on a short list") << 3 << "wheel-down" << 1;
    QTest::addRow("wheel up on a short list") << 3 << "wheel-up" << 0;
    QTest::addRow("programmatic scroll to the end") << 100 << "program-end" << 0;
}

void TestTableView::pagingTriggers()
{
    QFETCH(int, rowCount);
    QFETCH(QString, how);
    QFETCH(int, expectedCalls);
    Table t({repeated(rowCount, 44)});
    int calls = 0;
    t.table.addInfiniteScrolling([&calls] { ++calls; });
    QScrollBar *bar = t.table.verticalScrollBar();
    const auto wheel = [&t](int delta) {
        QWheelEvent event(QPointF(100, 100), t.table.viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(t.table.viewport(), &event);
    };
    if (how == QLatin1String("bar-end")) {
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
    } else if (how == QLatin1String("bar-middle")) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    } else if (how == QLatin1String("wheel-end")) {
        bar->setValue(bar->maximum());
        wheel(-120);
    } else if (how == QLatin1String("wheel-down")) {
        wheel(-120);
    } else if (how == QLatin1String("wheel-up")) {
        wheel(120);
    } else if (how == QLatin1String("program-end")) {
        t.table.scrollToRow({0, rowCount - 1}, TableView::ScrollPosition::Bottom, false);
    }
    // The load is asked for once the move has landed, right after the action.
    const auto landed = [&t] { QCoreApplication::sendPostedEvents(&t.table, QEvent::MetaCall); };
    landed();
    QCOMPARE(calls, expectedCalls);
    if (expectedCalls == 0)
        return;
    // While the page loads, reaching the end again asks nothing; after it stopped it asks again.
    QVERIFY(t.table.isLoadingMore());
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    wheel(-120);
    landed();
    QCOMPARE(calls, 1);
    t.rows.sections[0].append(repeated(10, 44));
    t.table.reloadData();
    t.table.stopInfiniteScrollingAnimation();
    QVERIFY(!t.table.isLoadingMore());
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    landed();
    QCOMPARE(calls, 2);
    // The move that asked for the page landed: the list's end is in view above the loading strip.
    QCOMPARE(t.table.contentOffset() + t.table.viewport()->height(),
             t.table.contentHeight() - TableView::LoadingStripHeight);
}

void TestTableView::pullToRefreshOnceUntilStopped()
{
    Table t({repeated(50, 44)});
    int refreshes = 0;
    int more = 0;
    t.table.addPullToRefresh([&refreshes] { ++refreshes; });
    t.table.addInfiniteScrolling([&more] { ++more; });
    const auto wheelUp = [&t] {
        QWheelEvent event(QPointF(100, 100), t.table.viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(t.table.viewport(), &event);
    };
    t.table.setContentOffset(200);
    wheelUp(); // scrolls back towards the top
    wheelUp();
    QCOMPARE(refreshes, 0);
    t.table.setContentOffset(0);
    // Still the turn that scrolled: no pull however far it goes.
    wheelUp();
    wheelUp();
    wheelUp();
    QCOMPARE(refreshes, 0);
    // A new turn after a rest, starting at the top.
    QTest::qWait(TableView::WheelRestMs + 50);
    wheelUp();
    QCOMPARE(refreshes, 0);
    wheelUp();
    QCOMPARE(refreshes, 1);
    // The same turn goes on: still one refresh, even once it has ended.
    t.table.stopRefreshAnimation();
    wheelUp();
    wheelUp();
    wheelUp();
    QCOMPARE(refreshes, 1);
    QTest::qWait(TableView::WheelRestMs + 50); // wait-ok: a rest between two turns of the wheel
    wheelUp();
    wheelUp();
    QCOMPARE(refreshes, 2);
    t.table.stopRefreshAnimation();
    QTest::qWait(TableView::WheelRestMs + 50); // wait-ok: a rest between two turns of the wheel
    wheelUp();
    wheelUp();
    QCOMPARE(refreshes, 3);
    QVERIFY(t.table.isRefreshing());
    // The rows make room for the spinner.
    QCOMPARE(t.table.rectForRow({0, 0}).top(), qreal(TableView::LoadingStripHeight));
    QTest::keyClick(&t.table, Qt::Key_F5);
    QCOMPARE(refreshes, 3);
    // No load-more while refreshing.
    t.table.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(more, 0);
    t.table.stopRefreshAnimation();
    QCOMPARE(t.table.rectForRow({0, 0}).top(), 0.0);
    QTest::keyClick(&t.table, Qt::Key_F5);
    QCOMPARE(refreshes, 4);
}

void TestTableView::deleteSectionShiftsRowsBelow()
{
    Table t({{40}, {50}, {60}, {70}});
    t.table.selectRow({3, 0});
    QPointer<TableViewCell> doomed = t.table.cellForRow({1, 0});
    TableViewCell *third = t.table.cellForRow({2, 0});
    t.rows.sections.removeAt(1);
    t.table.deleteSections({1}, TableView::RowAnimation::Top);
    QCOMPARE(t.table.numberOfSections(), 3);
    // The row that was section 2 is now section 1, with the same widget, at its new place.
    QCOMPARE(t.table.cellForRow({1, 0}), third);
    QCOMPARE(third->indexPath(), (IndexPath{1, 0}));
    QCOMPARE(third->geometry(), QRect(0, 40, 320, 60));
    QCOMPARE(t.table.indexPathForSelectedRow(), (IndexPath{2, 0}));
    QVERIFY(!doomed || !doomed->isVisible() || doomed->indexPath().isValid());
    QCOMPARE(t.table.contentHeight(), 40.0 + 60 + 70);
}

void TestTableView::scrollToRow_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expectedOffset");
    // Row 30 of 44-point rows starts at 1320 and ends at 1364; the view is 440 high.
    QTest::addRow("top") << int(TableView::ScrollPosition::Top) << 1320;
    QTest::addRow("middle") << int(TableView::ScrollPosition::Middle) << 1342 - 220;
    QTest::addRow("bottom") << int(TableView::ScrollPosition::Bottom) << 1364 - 440;
    QTest::addRow("none: just into view") << int(TableView::ScrollPosition::None) << 1364 - 440;
}

void TestTableView::scrollToRow()
{
    QFETCH(int, position);
    QFETCH(int, expectedOffset);
    Table t({repeated(100, 44)});
    t.table.scrollToRow({0, 30}, TableView::ScrollPosition(position), true);
    QCOMPARE(t.table.contentOffset(), qreal(expectedOffset));
    QVERIFY(t.table.cellForRow({0, 30}));
    // Beyond the end the offset stops at the last page.
    t.table.scrollToRow({0, 99}, TableView::ScrollPosition::Top, false);
    QCOMPARE(t.table.contentOffset(), 100.0 * 44 - 440);
}

void TestTableView::tapSelectsRow()
{
    Table t({repeated(10, 44), repeated(10, 44)});
    t.table.setContentOffset(400);
    // Rows of section 1 start at 440; at offset 400 the view's point 100 lies in its second row.
    QTest::mouseClick(t.table.viewport()->childAt(100, 100), Qt::LeftButton);
    QCOMPARE(t.rows.selected, (QList<IndexPath>{{1, 1}}));
    QCOMPARE(t.table.indexPathForSelectedRow(), (IndexPath{1, 1}));
}

void TestTableView::removedFooterStaysAlive()
{
    Table t({repeated(3, 44)});
    QPointer<QLabel> footer = new QLabel(QStringLiteral("No Feeds"));
    footer->resize(320, 40);
    t.table.setTableFooterView(footer);
    QCOMPARE(footer->geometry(), QRect(0, 132, 320, 40));
    t.table.setTableFooterView(nullptr);
    QVERIFY(footer);
    QVERIFY(!footer->isVisible());
    QCOMPARE(t.table.contentHeight(), 132.0);
    t.table.setTableFooterView(footer);
    QVERIFY(footer->isVisible());
}

// A row's own colour shows, not the white of the list it lies in.
void TestTableView::rowShowsItsBackgroundColour()
{
    Table t({repeated(3, 44)});
    t.table.setBackgroundColor(Qt::white);
    TableViewCell *cell = t.table.cellForRow(IndexPath{0, 1});
    QVERIFY(cell);
    cell->setBackgroundColor(QColor(0xdd, 0xdd, 0xdd));
    QCOMPARE(t.table.viewport()->grab().toImage().pixelColor(300, 44 + 2), QColor(0xdd, 0xdd, 0xdd));
}

// A list filled while hidden (a chooser that opens on a press) shows every row once shown, in the
// window's own pixels, whatever else in the window is half transparent: a half transparent button
// renders itself through an effect, and that render lays out the hidden list with its updates off.
void TestTableView::rowsFilledWhileHiddenPaintWhenShown_data()
{
    QTest::addColumn<qreal>("buttonAlpha");
    QTest::addRow("beside a half transparent button") << 0.5;
    QTest::addRow("beside an opaque button") << 1.0;
}

void TestTableView::rowsFilledWhileHiddenPaintWhenShown()
{
    QFETCH(qreal, buttonAlpha);
    QWidget window;
    window.resize(320, 300);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::white));
    auto *button = new Button(&window);
    button->setTitle(QStringLiteral("Done"));
    button->setTitleColor(Qt::black);
    button->setGeometry(240, 10, 70, 30);
    Animations::setAlpha(button, buttonAlpha);
    Rows rows;
    rows.sections = {repeated(4, 44)};
    auto *table = new TableView(&window);
    table->setGeometry(0, 60, 320, 4 * 44);
    table->setBackgroundColor(Qt::white);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->hide();
    table->reloadData();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    table->show();
    table->reloadData();
    QTRY_COMPARE(table->visibleCells().size(), 4);
    QTRY_VERIFY2(onscreen::unpaintedRows(table).isEmpty(),
                 qPrintable(onscreen::unpaintedRows(table).join(QStringLiteral(", "))));
}

void TestTableView::longListsAreMeasuredInSlices_data()
{
    QTest::addColumn<int>("sectionCount");
    QTest::addColumn<int>("rowsPerSection");
    QTest::addRow("one section of 100,000 rows") << 1 << 100000;
    QTest::addRow("100,000 sections of one row, as a feed") << 100000 << 1;
}

void TestTableView::longListsAreMeasuredInSlices()
{
    QFETCH(int, sectionCount);
    QFETCH(int, rowsPerSection);
    const auto rowsOf = [&](int step) { return varied(sectionCount, rowsPerSection, step); };
    Table t({});
    int asked = 0;
    t.table.addInfiniteScrolling([&asked] { ++asked; });
    const auto allMeasured = [&] { return !t.table.isMeasuringRows(); };
    const auto progress = [&t] { return t.table.measuredRowCount(); };
    // A timer ticking on every turn of the event loop: it fires while the rows are being measured.
    int ticksWhileMeasuring = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, &t.table, [&] {
        if (!allMeasured())
            ++ticksWhileMeasuring;
    });
    tick.start(0);
    t.rows.sections = rowsOf(0);
    t.table.reloadData();
    QVERIFY(t.table.cellForRow({0, 0}));
    QVERIFY(!allMeasured());
    // The end of the rows measured so far is not the end of the list: nothing more is asked.
    QScrollBar *bar = t.table.verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCoreApplication::sendPostedEvents(&t.table, QEvent::MetaCall);
    QCOMPARE(asked, 0);
    // A reload meanwhile (new heights) starts over: no row keeps the height of the list before.
    QTRY_VERIFY(ticksWhileMeasuring > 0);
    t.rows.sections = rowsOf(3);
    t.table.reloadData();
    // Each wait is for the next slice, not for the whole list.
    QVERIFY(testsupport::waitForSteps(allMeasured, progress));
    QVERIFY(ticksWhileMeasuring > 1);
    // Every row in order, each under the one before, at its own height.
    QVERIFY2(t.rowOutOfPlace().isEmpty(), qPrintable(t.rowOutOfPlace()));
    QCOMPARE(t.table.contentHeight(), t.table.rectForRow({sectionCount - 1, rowsPerSection - 1}).bottom());
    // Once all are in, the end of the list asks for more; a reload keeps the member's place.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCoreApplication::sendPostedEvents(&t.table, QEvent::MetaCall);
    QCOMPARE(asked, 1);
    t.table.stopInfiniteScrollingAnimation();
    bar->setValue(bar->maximum() / 2);
    const qreal place = t.table.contentOffset();
    t.table.reloadData();
    QCOMPARE(t.table.contentOffset(), place);
}

void TestTableView::farMoveMeasuresOnlyWhatItShows_data()
{
    QTest::addColumn<int>("sectionCount");
    QTest::addColumn<int>("rowsPerSection");
    QTest::addRow("one section of 100,000 rows") << 1 << 100000;
    QTest::addRow("one section of 200,000 rows") << 1 << 200000;
    QTest::addRow("100,000 sections of one row") << 100000 << 1;
    QTest::addRow("200,000 sections of one row") << 200000 << 1;
}

// A move to the last row of a long list, in the turn of its reload, lands there having measured a
// slice and what the view shows, however long the list; the rows in view are the right ones, in
// place and painted, and they stay put on the screen as the slices measure the rows above them,
// as the member scrolls up through rows not measured yet, and through a reload.
void TestTableView::farMoveMeasuresOnlyWhatItShows()
{
    QFETCH(int, sectionCount);
    QFETCH(int, rowsPerSection);
    Table t({});
    QVERIFY(QTest::qWaitForWindowExposed(&t.table));
    t.rows.cellColour = QColor(0xd0, 0xe0, 0xff);
    t.rows.sections = varied(sectionCount, rowsPerSection);
    const qint64 before = t.table.measuredRowCount();
    t.table.reloadData();
    const IndexPath last{sectionCount - 1, rowsPerSection - 1};
    t.table.scrollToRow(last, TableView::ScrollPosition::Bottom, false);
    // A slice, the first screenful and a screenful around the row, whatever the list's length.
    const int viewRows = t.table.viewport()->height() / 20 + 1;
    const qint64 bound = SlicedAdoption::SliceRows + 2 * viewRows + 2;
    QVERIFY2(t.table.measuredRowCount() - before <= bound,
             qPrintable(QStringLiteral("%1 rows measured").arg(t.table.measuredRowCount() - before)));
    QVERIFY(t.table.isMeasuringRows());
    QVERIFY(!t.table.pendingScrollRow());
    QVERIFY(t.table.cellForRow(last));
    QCOMPARE(t.table.rectForRow(last).bottom(), t.table.contentOffset() + t.table.viewport()->height());
    QVERIFY2(t.misplacedRows().isEmpty(), qPrintable(t.misplacedRows()));
    QTRY_VERIFY2(onscreen::unpaintedRows(&t.table).isEmpty(),
                 qPrintable(onscreen::unpaintedRows(&t.table).join(QStringLiteral(", "))));

    // Up a step at a time, a turn of the slices after each: each step moves the rows by the step,
    // and the slices move nothing the member sees.
    QScrollBar *bar = t.table.verticalScrollBar();
    const int step = bar->singleStep();
    for (int i = 0; i < 60; ++i) {
        QHash<IndexPath, int> shown = t.shownAt();
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QString wrong = moved(shown, t.shownAt(), step) + t.misplacedRows();
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(i).arg(wrong)));
        shown = t.shownAt();
        const qint64 measured = t.table.measuredRowCount();
        QTRY_VERIFY(t.table.measuredRowCount() > measured);
        wrong = moved(shown, t.shownAt(), 0) + t.misplacedRows();
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("slice after step %1: %2").arg(i).arg(wrong)));
    }
    QVERIFY(t.table.isMeasuringRows());
    QTRY_VERIFY2(onscreen::unpaintedRows(&t.table).isEmpty(),
                 qPrintable(onscreen::unpaintedRows(&t.table).join(QStringLiteral(", "))));

    // A reload meanwhile keeps what is in view where it was, at the rows' new heights.
    const QList<IndexPath> inView = t.table.indexPathsForVisibleRows();
    const QHash<IndexPath, int> shown = t.shownAt();
    t.rows.sections = varied(sectionCount, rowsPerSection, 3);
    t.table.reloadData();
    QCOMPARE(t.table.indexPathsForVisibleRows().first(), inView.first());
    QCOMPARE(t.shownAt().value(inView.first()), shown.value(inView.first()));
    QVERIFY2(t.misplacedRows().isEmpty(), qPrintable(t.misplacedRows()));

    // Once every row is measured, every row lies under the one before.
    QVERIFY(testsupport::waitForSteps([&t] { return !t.table.isMeasuringRows(); },
                                      [&t] { return t.table.measuredRowCount(); }));
    QCOMPARE(t.shownAt().value(inView.first()), shown.value(inView.first()));
    QVERIFY2(t.rowOutOfPlace().isEmpty(), qPrintable(t.rowOutOfPlace()));
}

// The keys work a long list in the turn of its reload, through rows not measured yet: End shows
// the last row at the bottom, Page Up a screen above, Up the rows above one by one, Home the top;
// the rows in view are always the right ones in place.
void TestTableView::keysGoThroughRowsNotMeasured()
{
    Table t({});
    t.table.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.table));
    t.table.setFocus();
    QTRY_VERIFY(t.table.hasFocus());
    t.rows.sections = varied(1, 100000);
    t.table.reloadData();
    QTest::keyClick(&t.table, Qt::Key_End);
    const IndexPath last{0, 99999};
    QVERIFY(t.table.cellForRow(last));
    QCOMPARE(t.table.cellForRow(last)->geometry().bottom() + 1, t.table.viewport()->height());
    QVERIFY2(t.misplacedRows().isEmpty(), qPrintable(t.misplacedRows()));

    const IndexPath top = t.table.indexPathsForVisibleRows().first();
    QTest::keyClick(&t.table, Qt::Key_PageUp);
    QVERIFY2(t.misplacedRows().isEmpty(), qPrintable(t.misplacedRows()));
    QVERIFY(t.table.indexPathsForVisibleRows().last() <= top);
    QVERIFY(t.table.indexPathsForVisibleRows().last().row >= top.row - 1);

    QTest::keyClick(&t.table, Qt::Key_Down);
    QVERIFY(t.table.currentRow());
    const IndexPath first = *t.table.currentRow();
    QCOMPARE(first.section, 0);
    QVERIFY(first.row > top.row - 30);
    for (int i = 1; i <= 40; ++i) {
        QTest::keyClick(&t.table, Qt::Key_Up);
        QCOMPARE(t.table.currentRow()->row, first.row - i);
        QVERIFY(t.table.cellForRow(*t.table.currentRow()));
        QVERIFY2(t.misplacedRows().isEmpty(), qPrintable(t.misplacedRows()));
    }
    QTest::keyClick(&t.table, Qt::Key_Home);
    QCOMPARE(t.table.contentOffset(), 0.0);
    QCOMPARE(t.table.indexPathsForVisibleRows().first(), (IndexPath{0, 0}));
    QVERIFY2(t.misplacedRows().isEmpty(), qPrintable(t.misplacedRows()));
}

// Rows added at the end of the last section (its last row replaced, as a conversation's typing row
// by a message) are measured alone: the rows above keep their measures and their cells, the rows
// come in order at their own heights, and dropping rows at the end shortens the list.
void TestTableView::rowsChangedAtTheEndAreMeasuredAlone()
{
    Table t({{30}, repeated(20, 40)});
    QPointer<TableViewCell> kept = t.table.cellForRow({1, 0});
    QVERIFY(kept);
    const qint64 measured = t.table.measuredRowCount();
    t.rows.sections[1].removeLast();
    t.rows.sections[1] << 10 << 20 << 30 << 40 << 50 << 60;
    t.table.reloadRowsFrom(1, 19);
    QCOMPARE(t.table.measuredRowCount() - measured, 6);
    QCOMPARE(t.table.numberOfRows(1), 25);
    QCOMPARE(t.table.cellForRow({1, 0}), kept.data());
    QCOMPARE(t.table.rectForRow({1, 19}), QRectF(0, 30 + 19 * 40, 320, 10));
    QCOMPARE(t.table.rectForRow({1, 24}), QRectF(0, 30 + 19 * 40 + 150, 320, 60));
    QCOMPARE(t.table.contentHeight(), 30.0 + 19 * 40 + 210);
    t.table.scrollToRow({1, 24}, TableView::ScrollPosition::Bottom, false);
    QCOMPARE(t.table.cellForRow({1, 24})->textLabel()->text(), QStringLiteral("1/24"));

    t.rows.sections[1].resize(3);
    t.table.reloadRowsFrom(1, 3);
    QCOMPARE(t.table.numberOfRows(1), 3);
    QCOMPARE(t.table.contentHeight(), 30.0 + 3 * 40);
    QVERIFY(t.table.cellForRow({1, 2}));
    QVERIFY(!t.table.cellForRow({1, 3}));
    QVERIFY(t.table.rectForRow({1, 3}).isNull());
}

// Items numbered from `first`, `count` rows in one section, or a section each.
QList<QList<int>> items(int first, int count, bool sectionEach = false)
{
    QList<QList<int>> sections(sectionEach ? 0 : 1);
    for (int item = first; item < first + count; ++item) {
        if (sectionEach)
            sections << QList<int>{item};
        else
            sections[0] << item;
    }
    return sections;
}

// The keyboard's row follows the item it is on as rows come or go above it, whichever way the
// list tells the table (a reload, rows reloaded from a row, sections deleted), far or near, and is
// let go with an item that is gone; a list that tells no identities keeps the row's number.
void TestTableView::theKeyboardRowFollowsItsItem_data()
{
    QTest::addColumn<QList<QList<int>>>("before");
    QTest::addColumn<QList<QList<int>>>("after");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("presses");
    // The item Down goes to after the change; 0: the row was let go.
    QTest::addColumn<int>("next");
    const QList<QList<int>> five = items(1, 5);
    QTest::addRow("rows added above") << five << QList<QList<int>>{{8, 9, 1, 2, 3, 4, 5}} << "reload" << 3 << 4;
    QTest::addRow("sections added above")
        << items(1, 5, true) << (QList<QList<int>>{{9}} + items(1, 5, true)) << "reload" << 2 << 3;
    QTest::addRow("rows dropped above, the rest reloaded from the first")
        << items(1, 6) << items(3, 5) << "reload from the first" << 4 << 5;
    QTest::addRow("a section deleted above") << items(1, 5, true) << items(2, 4, true) << "delete the first" << 3 << 4;
    QTest::addRow("its item gone") << five << QList<QList<int>>{{9, 1, 2, 4, 5}} << "reload" << 3 << 0;
    QTest::addRow("rows added far above a long list") << items(1, 5000) << items(-2999, 8000) << "reload" << 3 << 4;
    QTest::addRow("no identities: by number")
        << five << QList<QList<int>>{{0, 0, 0, 0, 0, 0, 0}} << "reload" << 3 << -1;
}

void TestTableView::theKeyboardRowFollowsItsItem()
{
    QFETCH(QList<QList<int>>, before);
    QFETCH(QList<QList<int>>, after);
    QFETCH(QString, change);
    QFETCH(int, presses);
    QFETCH(int, next);
    const auto heights = [](const QList<QList<int>> &items) {
        QList<QList<int>> sections;
        for (const QList<int> &section : items)
            sections << repeated(int(section.size()), 40);
        return sections;
    };
    const bool byNumber = next < 0;
    Table t(heights(before));
    t.rows.items = byNumber ? QList<QList<int>>() : before;
    t.table.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.table));
    t.table.setFocus();
    QTRY_VERIFY(t.table.hasFocus());
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(&t.table, Qt::Key_Down);
    QVERIFY(t.table.currentRow());
    const IndexPath was = *t.table.currentRow();
    QCOMPARE(before.value(was.section).value(was.row), presses);
    // The row a tap chose (its highlight) rides along the same way.
    t.table.selectRow(was, false, TableView::ScrollPosition::None);

    t.rows.sections = heights(after);
    if (!byNumber)
        t.rows.items = after;
    if (change == u"reload from the first")
        t.table.reloadRowsFrom(0, 0);
    else if (change == u"delete the first")
        t.table.deleteSections({0}, TableView::RowAnimation::None);
    else
        t.table.reloadData();
    if (byNumber) {
        QCOMPARE(t.table.currentRow(), std::optional<IndexPath>(was));
        QCOMPARE(t.table.indexPathForSelectedRow(), std::optional<IndexPath>(was));
        return;
    }
    if (next == 0) {
        QCOMPARE(t.table.currentRow(), std::nullopt);
        QCOMPARE(t.table.indexPathForSelectedRow(), std::nullopt);
        return;
    }
    QVERIFY(t.table.currentRow());
    QCOMPARE(t.rows.itemAt(*t.table.currentRow()), presses);
    QCOMPARE(t.table.indexPathForSelectedRow(), t.table.currentRow());
    for (TableViewCell *cell : t.table.visibleCells()) // the highlight is on that row alone
        QCOMPARE(cell->isSelected(), t.table.indexPathForCell(cell) == t.table.currentRow());
    QTest::keyClick(&t.table, Qt::Key_Down);
    QVERIFY(t.table.currentRow());
    QCOMPARE(t.rows.itemAt(*t.table.currentRow()), next);
    QVERIFY(t.table.cellForRow(*t.table.currentRow()));
    QVERIFY(t.table.showsCurrentRow());
}

QUORVIA_TEST_MAIN(TestTableView)
#include "tst_tableview.moc"
