// The whole client in one process: every place of the catalogue (each route's screen, the screens
// before the shell, the menu, and every sheet, context menu, chooser, pop-up and alert a screen
// lays over itself) opened against the demo site the way the client opens it, its first answer
// painted and looked at as the member sees it (every row in view on the screen, no line of text
// cut at its label's edge), scrolled to the end and back, and closed; and each opened in a frame
// of the smallest phone (568 points), then made as tall as a desktop window (900 points) while it
// shows: what sat at the bottom (or within a few points of it, or past it) is as far from the new
// bottom, what waited below the screen still waits below it, no two parts that were apart overlap,
// every list made taller shows more of its rows, every row in view painted, and every part is
// where it is when the same place is opened at 900 points.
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
#include "platform/ui/webview.h"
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

using catalogueroutes::Entry;
using catalogueroutes::Kind;

namespace {

constexpr int ShortHeight = 568;
constexpr int TallHeight = 900;
// A part ending this close above the bottom, or past it, is held to the bottom: it was placed
// against it, give or take a border.
constexpr int BottomTolerance = 4;

// A part of the screen that does not scroll with a list (bars, buttons, the lists themselves),
// where it is in the frame, and its place among the frame's parts (the same in two frames made
// alike).
struct Piece
{
    QPointer<QWidget> widget;
    QRect rect;
    QString path;
};

// What a list shows: how much of its view its rows cover, whether more rows wait below, and how
// tall its view is.
struct ListView
{
    QPointer<TableView> table;
    int rowsHeight = 0;
    bool moreBelow = false;
    int viewHeight = 0;
};

struct Layout
{
    QHash<QWidget *, Piece> pieces;
    QList<ListView> lists;
    int height = 0;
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

// Each step from the frame down: the part's kind and name, and which of its parent's parts of that
// kind it is.
QString pathOf(const QWidget *widget, const QWidget *frame)
{
    QStringList steps;
    for (const QWidget *w = widget; w && w != frame; w = w->parentWidget()) {
        int index = 0;
        if (const QWidget *parent = w->parentWidget()) {
            for (const QObject *sibling : parent->children()) {
                if (sibling == w)
                    break;
                if (sibling->metaObject() == w->metaObject())
                    ++index;
            }
        }
        steps.prepend(nameOf(w) + QLatin1Char('#') + QString::number(index));
    }
    return steps.join(QLatin1Char('/'));
}

Layout measure(QWidget *frame)
{
    Layout layout;
    layout.height = frame->height();
    for (QWidget *widget : frame->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->width() == 0 || widget->height() == 0 || insideList(widget, frame))
            continue;
        layout.pieces.insert(widget,
                             {widget, QRect(widget->mapTo(frame, QPoint()), widget->size()), pathOf(widget, frame)});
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
        list.viewHeight = view.height();
        layout.lists.append(list);
    }
    return layout;
}

bool related(const QWidget *a, const QWidget *b)
{
    return a->isAncestorOf(b) || b->isAncestorOf(a);
}

// How far above the bottom `rect` ends (negative: past it).
int aboveBottom(const QRect &rect, int height)
{
    return height - (rect.y() + rect.height());
}

// A part held to the bottom at `before` keeps its distance to the bottom at `after`; each fault a
// line naming the part.
QStringList bottomFaults(const QList<QPair<QString, QPair<QRect, QRect>>> &parts, int before, int after)
{
    QStringList faults;
    for (const auto &[name, rects] : parts) {
        const auto &[was, now] = rects;
        if (was.y() < before && aboveBottom(was, before) <= BottomTolerance &&
            aboveBottom(now, after) != aboveBottom(was, before))
            faults << QStringLiteral("not at the bottom: %1 %2 -> %3").arg(name, describe(was), describe(now));
    }
    return faults;
}

// What the member would see go wrong between `before` (the phone's height) and `after` (the
// window's), each fault a line naming the part.
QStringList tallerFaults(const Layout &before, const Layout &after)
{
    QStringList faults;
    QList<QPair<QString, QPair<QRect, QRect>>> moved;
    for (const Piece &was : before.pieces) {
        const auto now = after.pieces.constFind(was.widget.data());
        if (!was.widget || now == after.pieces.constEnd())
            continue;
        const QRect &rect = now->rect;
        moved.append({nameOf(was.widget), {was.rect, rect}});
        // What waited below the screen (a panel the size of the keyboard) is still out of view.
        if (was.rect.y() >= before.height && rect.y() < after.height)
            faults << QStringLiteral("in view from below: ") + nameOf(was.widget) + QLatin1Char(' ') +
                    describe(was.rect) + QStringLiteral(" -> ") + describe(rect);
    }
    // What ended at the screen's bottom ends at the window's: a bar, an input bar, a list.
    faults += bottomFaults(moved, before.height, after.height);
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
    // A list with rows below its view, grown with the window, shows more of them. One that kept
    // its height (a pop-up's box, which the phone sizes in points) was not placed against the
    // bottom: the bottom check holds it.
    for (const ListView &was : before.lists) {
        if (!was.table || !was.moreBelow)
            continue;
        for (const ListView &now : after.lists) {
            if (now.table == was.table && now.viewHeight > was.viewHeight && now.rowsHeight <= was.rowsHeight)
                faults << QStringLiteral("no more rows: %1 (%2 points of rows, then %3)")
                              .arg(nameOf(was.table))
                              .arg(was.rowsHeight)
                              .arg(now.rowsHeight);
        }
    }
    return faults;
}

// Every part of the place opened tall sits where it sits in the place made tall.
QStringList notAsOpenedTall(const Layout &grown, const Layout &tall)
{
    QHash<QString, QRect> grownAt;
    for (const Piece &piece : grown.pieces)
        grownAt.insert(piece.path, piece.rect);
    QStringList faults;
    for (const Piece &piece : tall.pieces) {
        const auto was = grownAt.constFind(piece.path);
        if (was != grownAt.constEnd() && *was != piece.rect)
            faults << QStringLiteral("made tall %1, opened tall %2: %3")
                          .arg(describe(*was), describe(piece.rect), piece.path);
    }
    faults.sort();
    return faults;
}

// A place of the catalogue opened: the frame or root that holds it, and what it names.
struct Opened
{
    std::unique_ptr<looktesting::Frame> frame;
    std::unique_ptr<ViewController> root;
    QPointer<ViewController> screen;
    QPointer<QWidget> shown;

    QWidget *window() const { return frame ? static_cast<QWidget *>(frame->container.get()) : root.get(); }
    void close()
    {
        frame.reset();
        root.reset();
    }
};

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
        m_catalogue = catalogueroutes::everyScreen(*m_site);
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void everyScreenOpensPaintsScrollsAndCloses_data()
    {
        QTest::addColumn<int>("entry");
        for (qsizetype i = 0; i < m_catalogue.size(); ++i) {
            const Entry &entry = m_catalogue.at(i);
            QTest::addRow("%s%s",
                          entry.kind == Kind::Screen ? "" : qPrintable(kindName(entry.kind) + QStringLiteral(": ")),
                          qPrintable(entry.name))
                << int(i);
        }
    }

    void everyScreenOpensPaintsScrollsAndCloses()
    {
        QFETCH(int, entry);
        Opened opened;
        QVERIFY(open(m_catalogue.at(entry), ShortHeight, opened));
        QWidget *window = opened.window();

        // Its first answer, painted.
        QVERIFY(answersArrive());
        QVERIFY(opened.shown);
        QVERIFY(!window->grab().isNull());
        // As the member sees it.
        QTRY_VERIFY2_WITH_TIMEOUT(looktesting::unpaintedRows(window).isEmpty(),
                                  qPrintable(looktesting::unpaintedRows(window).join(QStringLiteral(", "))),
                                  testsupport::EventTimeoutMs);
        const QStringList cut = looktesting::cutLabels(window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));

        // Scrolled to the end (a list may ask for its next page there) and back.
        for (QAbstractScrollArea *area : opened.shown->findChildren<QAbstractScrollArea *>()) {
            QScrollBar *bar = area->verticalScrollBar();
            if (!area->isVisible() || bar->maximum() == 0)
                continue;
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            window->grab();
            QVERIFY(answersArrive());
            if (!area->isVisible())
                continue;
            bar->setValue(bar->minimum());
            window->grab();
        }

        // Closed, with whatever it still waits for arriving after it is gone.
        opened.close();
        apptesting::settle();
        QVERIFY(answersArrive());
    }

    void everyScreenTakesTheWindowsHeight_data() { everyScreenOpensPaintsScrollsAndCloses_data(); }

    // Opened at the phone's height and made tall: it follows the window as a screen opened tall
    // is laid out.
    void everyScreenTakesTheWindowsHeight()
    {
        QFETCH(int, entry);
        Layout grown;
        {
            Opened opened;
            QVERIFY(open(m_catalogue.at(entry), ShortHeight, opened));
            QWidget *window = opened.window();
            QCOMPARE(window->height(), ShortHeight);
            QVERIFY(shownWhole(window));
            const Layout before = measure(window);

            window->resize(window->width(), TallHeight);
            QTRY_COMPARE(window->height(), TallHeight);
            QVERIFY(opened.shown);
            QVERIFY(shownWhole(window));
            grown = measure(window);
            // Told while the parts are there: they are known by their widgets.
            const QStringList faults = tallerFaults(before, grown);
            QVERIFY(close(opened));
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
        }

        Opened tall;
        QVERIFY(open(m_catalogue.at(entry), TallHeight, tall));
        QVERIFY(shownWhole(tall.window()));
        const QStringList moved = notAsOpenedTall(grown, measure(tall.window()));
        QVERIFY(close(tall));
        QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QStringLiteral("\n"))));
    }

    // The bottom check itself: what ended at the bottom, a few points above it or past it is held
    // to it, what ended higher is not.
    void aPartNearTheBottomIsHeldToIt_data()
    {
        QTest::addColumn<QRect>("was");
        QTest::addColumn<QRect>("now");
        QTest::addColumn<bool>("fault");
        const int w = ViewController::DefaultSize.width();
        const int grow = TallHeight - ShortHeight;
        QTest::addRow("at the bottom, followed") << QRect(0, 524, w, 44) << QRect(0, 524 + grow, w, 44) << false;
        QTest::addRow("at the bottom, left behind") << QRect(0, 524, w, 44) << QRect(0, 524, w, 44) << true;
        QTest::addRow("stretched to the bottom") << QRect(0, 64, w, 504) << QRect(0, 64, w, 504 + grow) << false;
        QTest::addRow("within the tolerance, left behind")
            << QRect(0, 524 - BottomTolerance, w, 44) << QRect(0, 524 - BottomTolerance, w, 44) << true;
        QTest::addRow("within the tolerance, followed")
            << QRect(0, 524 - BottomTolerance, w, 44) << QRect(0, 524 - BottomTolerance + grow, w, 44) << false;
        QTest::addRow("past the bottom, left behind") << QRect(0, 531, w, 40) << QRect(0, 531, w, 40) << true;
        QTest::addRow("past the bottom, now at it") << QRect(0, 531, w, 40) << QRect(0, 860, w, 40) << true;
        QTest::addRow("past the bottom, followed") << QRect(0, 531, w, 40) << QRect(0, 531 + grow, w, 40) << false;
        QTest::addRow("above the tolerance, stays")
            << QRect(0, 523 - BottomTolerance, w, 44) << QRect(0, 523 - BottomTolerance, w, 44) << false;
        QTest::addRow("below the screen, stays") << QRect(0, 600, w, 216) << QRect(0, 932, w, 216) << false;
    }
    void aPartNearTheBottomIsHeldToIt()
    {
        QFETCH(QRect, was);
        QFETCH(QRect, now);
        QFETCH(bool, fault);
        const QStringList faults = bottomFaults({{QStringLiteral("bar"), {was, now}}}, ShortHeight, TallHeight);
        QVERIFY2(faults.isEmpty() != fault, qPrintable(faults.join(QStringLiteral("\n"))));
    }

private:
    bool answersArrive() { return m_calls->arrive(); }

    // Opens `entry` in a frame `height` points tall as the client opens it; what lies over a
    // screen once the screen has its answers, as a member opens it after looking.
    bool open(const Entry &entry, int height, Opened &opened)
    {
        const QSize size(ViewController::DefaultSize.width(), height);
        if (entry.arrange)
            entry.arrange();
        if (entry.make) {
            opened.root.reset(entry.make());
            opened.root->resize(size);
            opened.root->show();
            if (!QTest::qWaitForWindowExposed(opened.root.get()))
                return false;
            opened.shown = entry.open(opened.root.get());
            return opened.shown;
        }
        opened.frame = std::make_unique<looktesting::Frame>();
        SidePanelController *container = opened.frame->container.get();
        container->resize(size);
        if (!QTest::qWaitForWindowExposed(container))
            return false;
        opened.screen = opened.frame->open(entry.route);
        if (!opened.screen) {
            qWarning("the route opens nothing");
            return false;
        }
        if (!entry.isOverlay()) {
            opened.shown = opened.screen;
            return true;
        }
        if (!shownWhole(container))
            return false;
        opened.shown = entry.open(opened.screen);
        if (!opened.shown)
            qWarning("the screen opens no %s", qPrintable(kindName(entry.kind)));
        return opened.shown;
    }

    bool close(Opened &opened)
    {
        opened.close();
        apptesting::settle();
        return answersArrive();
    }

    // Its answers in, its pages loaded and every row in view painted.
    bool shownWhole(QWidget *frame)
    {
        if (!answersArrive())
            return false;
        const auto loading = [frame] {
            const QList<WebView *> pages = frame->findChildren<WebView *>();
            return std::any_of(pages.cbegin(), pages.cend(), [](const WebView *page) { return page->isLoading(); });
        };
        if (!QTest::qWaitFor([&] { return !loading(); }, testsupport::EventTimeoutMs)) {
            qWarning("a page is still loading");
            return false;
        }
        apptesting::settle();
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
    QList<Entry> m_catalogue;
};

QUORVIA_TEST_MAIN(TestScreenWalk)
#include "tst_screenwalk.moc"
