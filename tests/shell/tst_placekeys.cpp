// The places of the catalogue that no route opens (the screens before the shell, the menu, and
// what a screen lays over itself: sheets, context menus, choosers, pop-ups, alerts), worked by
// keys: Tab from where the keyboard is reaches every control the place shows, each stop one the
// member sees; and what lies over a screen holds the keys and takes the Back keys before the
// screen beneath.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "keystesting.h"
#include "looktesting.h"
#include "support/testsupport.h"

#include "platform/ui/button.h"
#include "platform/ui/focusring.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/viewcontroller.h"

#include <QSet>
#include <QTest>

using catalogueroutes::Entry;
using catalogueroutes::Kind;
using keystesting::focus;

namespace {

QString describe(const QWidget *control, const QWidget *window)
{
    const auto *button = qobject_cast<const Button *>(control);
    const QRect at(control->mapTo(window, QPoint()), control->size());
    return QStringLiteral("%1 \"%2\" at (%3,%4 %5x%6) in %7")
        .arg(keystesting::nameOf(control), button ? button->title() : control->objectName())
        .arg(at.x())
        .arg(at.y())
        .arg(at.width())
        .arg(at.height())
        .arg(keystesting::nameOf(control->parentWidget()));
}

}

class TestPlaceKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = looktesting::startDemo();
        QVERIFY(m_site);
        m_calls = std::make_unique<looktesting::ApiCalls>(m_site.get());
        for (const Entry &entry : catalogueroutes::everyScreen(*m_site)) {
            if (entry.kind != Kind::Screen)
                m_places.append(entry);
        }
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void tabReachesEveryControl_data()
    {
        QTest::addColumn<int>("place");
        for (qsizetype i = 0; i < m_places.size(); ++i)
            QTest::addRow("%s: %s", qPrintable(kindName(m_places.at(i).kind)), qPrintable(m_places.at(i).name))
                << int(i);
    }

    void tabReachesEveryControl()
    {
        QFETCH(int, place);
        Opened opened;
        open(m_places.at(place), opened);
        if (QTest::currentTestFailed())
            return;
        QWidget *window = opened.window;
        QWidget *shown = opened.shown;
        if (!focus() || !window->isAncestorOf(focus()))
            FocusRing::focusInto(shown);
        QVERIFY(focus());

        // A list laid over the screen is a control of its own; a place with none (the splash) has
        // nothing to reach.
        QList<QWidget *> controls = keystesting::controlsOf(shown);
        if (shown->focusPolicy() & Qt::TabFocus)
            controls.append(shown);
        // Round the window once at least: a list takes Tab through its rows before it lets go.
        QSet<QWidget *> reached{focus()};
        const auto missing = [&] {
            QList<QWidget *> left = controls;
            left.removeIf([&reached](QWidget *control) { return reached.contains(control); });
            return left;
        };
        for (int i = 0; i < 300 && !missing().isEmpty(); ++i) {
            QTest::keyClick(focus(), Qt::Key_Tab);
            QVERIFY(focus());
            QVERIFY2(FocusRing::showsWhenFocused(focus()),
                     qPrintable(QStringLiteral("Tab stops on %1, out of sight").arg(describe(focus(), window))));
            for (QWidget *w = focus(); w; w = w->parentWidget())
                reached.insert(w);
        }
        QStringList missed;
        for (QWidget *control : missing())
            missed << describe(control, window);
        QVERIFY2(missed.isEmpty(),
                 qPrintable(QStringLiteral("Tab never reaches ") + missed.join(QStringLiteral(", "))));

        opened.close();
        apptesting::settle();
        QVERIFY(m_calls->arrive());
    }

    // What lies over a screen (a sheet, a row's menu, an alert, a layer) holds the keyboard as it
    // opens and takes the Back keys before the screen beneath: Escape and Alt+Left close it, and the
    // screen under it stays.
    void anOverlayTakesTheBackKeys_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("escape");
        for (qsizetype i = 0; i < m_places.size(); ++i) {
            const Entry &entry = m_places.at(i);
            if (entry.kind != Kind::Sheet && entry.kind != Kind::ContextMenu && entry.kind != Kind::Alert &&
                entry.kind != Kind::Layer)
                continue;
            for (const bool escape : {true, false}) {
                QTest::addRow("%s: %s/%s", qPrintable(kindName(entry.kind)), qPrintable(entry.name),
                              escape ? "Escape" : "Alt+Left")
                    << int(i) << escape;
            }
        }
    }

    void anOverlayTakesTheBackKeys()
    {
        QFETCH(int, place);
        QFETCH(bool, escape);
        Opened opened;
        open(m_places.at(place), opened);
        if (QTest::currentTestFailed())
            return;
        QWidget *window = opened.window;
        const QPointer<QWidget> shown = opened.shown;
        QVERIFY2(focus() && (focus() == shown || shown->isAncestorOf(focus())),
                 qPrintable(QStringLiteral("the keyboard is in %1").arg(keystesting::nameOf(focus()))));
        const QPointer<ViewController> beneath = KeyActions::screenOnTop(window).screen;
        QVERIFY(beneath);

        QTest::keyClick(focus(), escape ? Qt::Key_Escape : Qt::Key_Left, escape ? Qt::NoModifier : Qt::AltModifier);
        QTRY_VERIFY2_WITH_TIMEOUT(!shown || !shown->isVisible(), "it stayed open", testsupport::EventTimeoutMs);
        apptesting::settle();
        QVERIFY2(beneath, "the screen beneath went with it");
        QCOMPARE(KeyActions::screenOnTop(window).screen, beneath.data());
        QVERIFY(beneath->isVisible());

        opened.close();
        apptesting::settle();
        QVERIFY(m_calls->arrive());
    }

private:
    // A place opened, as the member sees it: in the window that holds it, its answers in.
    struct Opened
    {
        std::unique_ptr<looktesting::Frame> frame;
        std::unique_ptr<ViewController> root;
        QWidget *window = nullptr;
        QPointer<QWidget> shown;

        void close()
        {
            frame.reset();
            root.reset();
        }
    };

    void open(const Entry &entry, Opened &opened)
    {
        if (entry.arrange)
            entry.arrange();
        if (entry.make) {
            opened.root.reset(entry.make());
            opened.root->resize(ViewController::DefaultSize);
            opened.root->show();
            opened.window = opened.root.get();
            QVERIFY(QTest::qWaitForWindowExposed(opened.window));
            QVERIFY(m_calls->arrive());
            opened.shown = entry.open(opened.root.get());
        } else {
            opened.frame = std::make_unique<looktesting::Frame>();
            opened.window = opened.frame->container.get();
            QVERIFY(QTest::qWaitForWindowExposed(opened.window));
            QPointer<ViewController> screen = opened.frame->open(entry.route);
            QVERIFY(screen);
            QVERIFY(m_calls->arrive());
            opened.shown = entry.open(screen);
        }
        QVERIFY2(opened.shown, "the place does not open");
        QVERIFY(m_calls->arrive());
        apptesting::settle();
        opened.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(opened.window));
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
    std::unique_ptr<looktesting::ApiCalls> m_calls;
    QList<Entry> m_places;
};

QUORVIA_TEST_MAIN(TestPlaceKeys)
#include "tst_placekeys.moc"
