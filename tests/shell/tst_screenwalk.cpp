// The whole client in one process: every route of the catalogue opened against the demo site the
// way the shell opens it, its first answer painted and looked at as the member sees it (every row
// in view on the screen, no line of text cut at its label's edge), scrolled to the end and back,
// and closed; and each opened in a frame of the smallest phone (568 points), then made as tall as
// a desktop window (900 points) while it shows: what sat at the bottom is at the new bottom, what
// waited below the screen still waits below it, no two parts that were apart overlap, and every
// list shows more of its rows, every row in view painted.
// Every module's screens run side by side here, so the sanitized twin of this suite is where two
// modules' code that cannot live in one program (two types of one name) shows.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "looktesting.h"
#include "support/testsupport.h"

#include "application.h"
#include "core/routes.h"
#include "fixture-site/fixturesite.h"
#include "platform/httpclient.h"
#include "platform/ui/animations.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/tableview.h"
#include "shell/loginviewcontroller.h"
#include "shell/routeopener.h"
#include "shell/sidepanelshell.h"
#include "shell/splashviewcontroller.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

Q_DECLARE_METATYPE(Route)

namespace {

constexpr int ShortHeight = 568;
constexpr int TallHeight = 900;

// A part of the screen that does not scroll with a list (bars, buttons, the lists themselves),
// where it is in the frame.
struct Piece
{
    QPointer<QWidget> widget;
    QRect rect;
};

// What a list shows: how much of its view its rows cover, and whether more rows wait below.
struct ListView
{
    QPointer<TableView> table;
    int rowsHeight = 0;
    bool moreBelow = false;
};

struct Layout
{
    QHash<QWidget *, Piece> pieces;
    QList<ListView> lists;
};

QString nameOf(const QWidget *widget)
{
    const QString name = widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) +
        (name.isEmpty() ? QString() : QLatin1Char(' ') + name);
}

QString describe(const QRect &rect)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

bool insideList(const QWidget *widget, const QWidget *frame)
{
    for (const QWidget *up = widget->parentWidget(); up && up != frame; up = up->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget());
        if (area && area->viewport() == up)
            return true;
    }
    return false;
}

Layout measure(QWidget *frame)
{
    Layout layout;
    for (QWidget *widget : frame->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->width() == 0 || widget->height() == 0 || insideList(widget, frame))
            continue;
        layout.pieces.insert(widget, {widget, QRect(widget->mapTo(frame, QPoint()), widget->size())});
        auto *table = qobject_cast<TableView *>(widget);
        if (!table)
            continue;
        ListView list{table};
        const QRect view = table->viewport()->rect();
        for (const TableViewCell *cell : table->visibleCells()) {
            if (cell->isVisible())
                list.rowsHeight += cell->geometry().intersected(view).height();
        }
        list.moreBelow = table->verticalScrollBar()->value() < table->verticalScrollBar()->maximum();
        layout.lists.append(list);
    }
    return layout;
}

bool related(const QWidget *a, const QWidget *b)
{
    return a->isAncestorOf(b) || b->isAncestorOf(a);
}

// What the member would see go wrong between `before` (the phone's height) and `after` (the
// window's), each fault a line naming the part.
QStringList tallerFaults(const Layout &before, const Layout &after)
{
    QStringList faults;
    for (const Piece &was : before.pieces) {
        const auto now = after.pieces.constFind(was.widget.data());
        if (!was.widget || now == after.pieces.constEnd())
            continue;
        const QRect &rect = now->rect;
        const QString name =
            nameOf(was.widget) + QLatin1Char(' ') + describe(was.rect) + QStringLiteral(" -> ") + describe(rect);
        // What ended at the screen's bottom ends at the window's: a bar, an input bar, a list.
        if (was.rect.y() < ShortHeight && was.rect.y() + was.rect.height() == ShortHeight &&
            rect.y() + rect.height() != TallHeight)
            faults << QStringLiteral("not at the bottom: ") + name;
        // What waited below the screen (a panel the size of the keyboard) is still out of view.
        if (was.rect.y() >= ShortHeight && rect.y() < TallHeight)
            faults << QStringLiteral("in view from below: ") + name;
    }
    // No two parts apart at the phone's height overlap at the window's.
    const QList<Piece> pieces = after.pieces.values();
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        for (qsizetype j = i + 1; j < pieces.size(); ++j) {
            const Piece &a = pieces.at(i);
            const Piece &b = pieces.at(j);
            if (!a.widget || !b.widget || related(a.widget, b.widget) || !a.rect.intersects(b.rect))
                continue;
            const Piece wasA = before.pieces.value(a.widget.data());
            const Piece wasB = before.pieces.value(b.widget.data());
            if (wasA.widget && wasB.widget && !wasA.rect.intersects(wasB.rect))
                faults << QStringLiteral("overlap: %1 %2 and %3 %4")
                              .arg(nameOf(a.widget), describe(a.rect), nameOf(b.widget), describe(b.rect));
        }
    }
    // A list with rows below its view shows more of them.
    for (const ListView &was : before.lists) {
        if (!was.table || !was.moreBelow)
            continue;
        for (const ListView &now : after.lists) {
            if (now.table == was.table && now.rowsHeight <= was.rowsHeight)
                faults << QStringLiteral("no more rows: %1 (%2 points of rows, then %3)")
                              .arg(nameOf(was.table))
                              .arg(was.rowsHeight)
                              .arg(now.rowsHeight);
        }
    }
    return faults;
}

}

class TestScreenWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = looktesting::startDemo();
        QVERIFY(m_site);
        m_calls = std::make_unique<looktesting::ApiCalls>(m_site.get());
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void everyScreenOpensPaintsScrollsAndCloses_data()
    {
        QTest::addColumn<Route>("route");
        for (const auto &[name, route] : catalogueroutes::everyRoute(m_site->url()))
            QTest::addRow("%s", qPrintable(name)) << route;
    }

    void everyScreenOpensPaintsScrollsAndCloses()
    {
        QFETCH(Route, route);
        looktesting::Frame frame;
        QVERIFY(QTest::qWaitForWindowExposed(frame.container.get()));
        QPointer<ViewController> screen = frame.open(route);
        QVERIFY2(screen, "the route opens nothing");
        const std::unique_ptr<SidePanelController> &container = frame.container;

        // Its first answer, painted.
        QVERIFY(answersArrive());
        QVERIFY(screen);
        QVERIFY(!container->grab().isNull());
        // As the member sees it.
        QTRY_VERIFY2_WITH_TIMEOUT(looktesting::unpaintedRows(container.get()).isEmpty(),
                                  qPrintable(looktesting::unpaintedRows(container.get()).join(QStringLiteral(", "))),
                                  testsupport::EventTimeoutMs);
        const QStringList cut = looktesting::cutLabels(container.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));

        // Scrolled to the end (a list may ask for its next page there) and back.
        for (QAbstractScrollArea *area : screen->findChildren<QAbstractScrollArea *>()) {
            QScrollBar *bar = area->verticalScrollBar();
            if (!area->isVisible() || bar->maximum() == 0)
                continue;
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            container->grab();
            QVERIFY(answersArrive());
            if (!area->isVisible())
                continue;
            bar->setValue(bar->minimum());
            container->grab();
        }

        // Closed, with whatever it still waits for arriving after it is gone.
        frame.container.reset();
        apptesting::settle();
        QVERIFY(answersArrive());
    }

    void everyScreenTakesTheWindowsHeight_data() { everyScreenOpensPaintsScrollsAndCloses_data(); }

    void everyScreenTakesTheWindowsHeight()
    {
        QFETCH(Route, route);
        looktesting::Frame frame;
        SidePanelController *container = frame.container.get();
        QCOMPARE(container->height(), ShortHeight);
        QVERIFY(QTest::qWaitForWindowExposed(container));
        QPointer<ViewController> screen = frame.open(route);
        QVERIFY2(screen, "the route opens nothing");
        QVERIFY(shownWhole(container));
        const Layout before = measure(container);

        container->resize(container->width(), TallHeight);
        QTRY_COMPARE(container->height(), TallHeight);
        QVERIFY(screen);
        QVERIFY(shownWhole(container));
        const Layout after = measure(container);

        const QStringList faults = tallerFaults(before, after);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));

        frame.container.reset();
        apptesting::settle();
        QVERIFY(answersArrive());
    }

    // The screens the catalogue does not open: the splash and the sign-in screen a newcomer meets
    // first, and the menu in the shell's left panel.
    void screensOutsideTheCatalogueTakeTheWindowsHeight_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char *screen : {"splash", "sign-in", "menu"})
            QTest::addRow("%s", screen) << QString::fromLatin1(screen);
    }

    void screensOutsideTheCatalogueTakeTheWindowsHeight()
    {
        QFETCH(QString, screen);
        std::unique_ptr<ViewController> frame;
        if (screen == QLatin1String("menu")) {
            const SidePanelShell shell = SidePanelShell::build();
            frame.reset(shell.container);
            shell.container->showLeftPanel(false);
            shell.container->finishTransition();
        } else {
            auto *first = screen == QLatin1String("splash") ? static_cast<ViewController *>(new SplashViewController)
                                                            : new LoginViewController;
            auto *root = new NavigationController(first);
            root->setNavigationBarHidden(true);
            frame.reset(root);
        }
        frame->resize(ViewController::DefaultSize);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        QVERIFY(shownWhole(frame.get()));
        const Layout before = measure(frame.get());
        frame->resize(frame->width(), TallHeight);
        QVERIFY(shownWhole(frame.get()));
        const QStringList faults = tallerFaults(before, measure(frame.get()));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));

        frame.reset();
        apptesting::settle();
        QVERIFY(answersArrive());
    }

private:
    bool answersArrive() { return m_calls->arrive(); }

    // Its answers in and every row in view painted.
    bool shownWhole(QWidget *frame)
    {
        if (!answersArrive())
            return false;
        apptesting::settle();
        if (QTest::qWaitFor([frame] { return looktesting::unpaintedRows(frame).isEmpty(); },
                            testsupport::EventTimeoutMs))
            return true;
        qWarning().noquote() << "rows in view not painted:"
                             << looktesting::unpaintedRows(frame).join(QStringLiteral(", "));
        return false;
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
    std::unique_ptr<looktesting::ApiCalls> m_calls;
};

QUORVIA_TEST_MAIN(TestScreenWalk)
#include "tst_screenwalk.moc"
