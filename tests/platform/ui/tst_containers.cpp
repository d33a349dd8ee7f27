/*
 * Tests the two screen containers, a navigation stack and a side-panel controller with left,
 * centre and right slots, mainly by the order in which they fire each screen's lifecycle hooks.
 * Probe appends every hook it receives to a shared string list, and split turns a space-separated
 * expected sequence into the list compared against it. initTestCase sets the animation duration
 * scale to zero so animated transitions end at once. Tests that need a visible slide raise the
 * scale and set it back to zero afterwards. Further tests check visibility, geometry, deletion of
 * popped screens, clicks blocked during a slide, inherited palettes and height anchoring.
 */
#include "support/testsupport.h"

#include "platform/ui/animations.h"
#include "platform/ui/heightanchors.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

// A screen that writes each lifecycle hook into a shared log as "<name>:<hook>".
class Probe : public ViewController
{
public:
    // The log is not owned. Each test declares its list before the container, so the list outlives
    // the container and any hooks fired while it tears its screens down.
    Probe(const QString &name, QStringList *log)
        : m_name(name)
        , m_log(log)
    {
    }

protected:
    // The animated flag is ignored, so one expected sequence fits both animated and instant
    // transitions.
    void viewDidLoad() override { *m_log << m_name + QStringLiteral(":load"); }
    void viewWillAppear(bool) override { *m_log << m_name + QStringLiteral(":willAppear"); }
    void viewDidAppear(bool) override { *m_log << m_name + QStringLiteral(":didAppear"); }
    void viewWillDisappear(bool) override { *m_log << m_name + QStringLiteral(":willDisappear"); }
    void viewDidDisappear(bool) override { *m_log << m_name + QStringLiteral(":didDisappear"); }

private:
    QString m_name;
    QStringList *m_log;
};

// SkipEmptyParts drops the empty pieces that doubled or trailing spaces would leave, so split("")
// gives an empty list and "left:willDisappear " joined with "left:didDisappear" still yields two
// entries.
QStringList split(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}

class TestContainers : public QObject
{
    Q_OBJECT

private slots:
    // Scale 0 lets tests that pass animated=true, or that rely on the default, see their
    // transitions already finished when the call returns.
    void initTestCase() { Animations::setDurationScale(0); }

    void navigationLifecycle_data();
    void navigationLifecycle();
    void animatedPushFinishesWithHooksInOrder();
    void theLeavingScreenTakesNoClicksDuringTheSlide();
    void stackChangesWhileOffScreenFireNothingUntilShown();
    void poppedScreensAreDeleted();
    void insertAtBottomKeepsTopInView();
    void accessorsFindTheirContainers();
    void sidePanelLifecycle_data();
    void sidePanelLifecycle();
    void overlayCoversContainerAndLeaves();
    void tapOnUncoveredCentreBringsItBack();
    void panelsKeepTheLightPalette();
    void partsFollowTheScreensHeight_data();
    void partsFollowTheScreensHeight();
};

void TestContainers::navigationLifecycle_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");
    // Each transition runs in three steps: the incoming screen loads (only the first time), then
    // both will-hooks fire, then both did-hooks fire. In each pair the leaving screen's hook comes
    // before the arriving screen's.
    QTest::addRow("push") << "push" << split("b:load a:willDisappear b:willAppear a:didDisappear b:didAppear");
    QTest::addRow("pop") << "pop" << split("b:willDisappear a:willAppear b:didDisappear a:didAppear");
    QTest::addRow("replace top") << "replace"
                                 << split("c:load b:willDisappear c:willAppear b:didDisappear c:didAppear");
    // With a two-screen stack, popping to the root removes exactly one screen, so the log matches
    // the plain pop.
    QTest::addRow("pop to root") << "root" << split("b:willDisappear a:willAppear b:didDisappear a:didAppear");
}

void TestContainers::navigationLifecycle()
{
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    QStringList log;
    auto *a = new Probe(QStringLiteral("a"), &log);
    auto *b = new Probe(QStringLiteral("b"), &log);
    NavigationController nav(a);
    nav.show();
    QCOMPARE(log, split("a:load a:willAppear a:didAppear"));
    // Every action except push starts from the stack {a, b}. The log is cleared afterwards so that
    // only the action's own hooks are compared.
    if (action != QLatin1String("push"))
        nav.pushViewController(b, false);
    log.clear();

    if (action == QLatin1String("push")) {
        nav.pushViewController(b, false);
        QCOMPARE(nav.topViewController(), b);
        QVERIFY(b->isVisible());
        QVERIFY(!a->isVisible());
    } else if (action == QLatin1String("pop")) {
        QCOMPARE(nav.popViewController(false), b);
        QCOMPARE(nav.topViewController(), a);
        QVERIFY(a->isVisible());
    } else if (action == QLatin1String("replace")) {
        auto *c = new Probe(QStringLiteral("c"), &log);
        // Going from {a, b} to {a, c} replaces only the top. c loads and takes b's place, and a
        // fires nothing because it stays below the top.
        nav.setViewControllers({a, c});
        QCOMPARE(nav.viewControllers(), (QList<ViewController *>{a, c}));
    } else {
        // popToRootViewController returns the screens it removed, which here is only b.
        QCOMPARE(nav.popToRootViewController(false).size(), 1);
    }
    QCOMPARE(log, expected);
}

void TestContainers::animatedPushFinishesWithHooksInOrder()
{
    // A small but nonzero scale keeps the slide running long enough to see the mid-transition
    // state, yet short enough for QTRY to wait it out.
    Animations::setDurationScale(0.05);
    QStringList log;
    auto *a = new Probe(QStringLiteral("a"), &log);
    auto *b = new Probe(QStringLiteral("b"), &log);
    NavigationController nav(a);
    nav.show();
    log.clear();
    nav.pushViewController(b, true);
    // The slide is running: both screens are in their transitions.
    QCOMPARE(log, split("b:load a:willDisappear b:willAppear"));
    QCOMPARE(b->appearance(), ViewController::Appearance::Appearing);
    QTRY_COMPARE(b->appearance(), ViewController::Appearance::Appeared);
    QCOMPARE(log, split("b:load a:willDisappear b:willAppear a:didDisappear b:didAppear"));
    // Once the slide has ended, the new top fills the container's content area.
    QCOMPARE(b->geometry(), nav.contentRect());

    // A second push during a slide ends the first slide before starting.
    auto *c = new Probe(QStringLiteral("c"), &log);
    log.clear();
    // The pop and the push are issued back to back, so the push arrives while the pop's slide is
    // still running.
    nav.popViewController(true);
    nav.pushViewController(c, true);
    // The pop's did-hooks are already in the first four entries, which shows the pop was finished
    // before the push began.
    QCOMPARE(log.mid(0, 4), split("b:willDisappear a:willAppear b:didDisappear a:didAppear"));
    QTRY_COMPARE(c->appearance(), ViewController::Appearance::Appeared);
    // a came back with the pop and leaves again when c is pushed over it.
    QCOMPARE(a->appearance(), ViewController::Appearance::Disappeared);
    // Restores instant animations for the tests that follow.
    Animations::setDurationScale(0);
}

void TestContainers::theLeavingScreenTakesNoClicksDuringTheSlide()
{
    // A double click on what pushes a screen pushes it once.
    Animations::setDurationScale(1);
    // The later tests want their animations to end at once, even when a check here fails.
    const auto instant = qScopeGuard([] { Animations::setDurationScale(0); });
    QStringList log;
    auto *a = new Probe(QStringLiteral("a"), &log);
    auto *button = new QPushButton(QStringLiteral("Open"), a);
    // The button is placed at y 100, so the point (5, 20) in button coordinates is (5, 120) in the
    // container.
    button->setGeometry(0, 100, 320, 40);
    NavigationController nav(a);
    nav.resize(320, 568);
    nav.show();
    QVERIFY(QTest::qWaitForWindowExposed(&nav, testsupport::EventTimeoutMs));
    int pushes = 0;
    QObject::connect(button, &QPushButton::clicked, &nav, [&] {
        ++pushes;
        nav.pushViewController(new Probe(QStringLiteral("b%1").arg(pushes), &log), true);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(pushes, 1);
    // Mid-slide, a click where the button still shows reaches nothing: the screen sliding away is
    // held by the click guard.
    const QPoint spot = nav.mapFromGlobal(button->mapToGlobal(QPoint(5, 20)));
    // The test clicks whatever widget the container reports at that point, or the container itself
    // if there is none. It passes as long as the click does not reach the button.
    QWidget *under = nav.childAt(spot);
    QTest::mouseClick(under ? under : &nav, Qt::LeftButton, {}, under ? under->mapFrom(&nav, spot) : spot);
    QCOMPARE(pushes, 1);
    QCOMPARE(nav.viewControllers().size(), 2);
    // Ends the running slide at once, so the pop below starts from a settled two-screen stack.
    nav.finishTransition();
    // Once the slide is over, the screen below takes clicks again when it comes back.
    nav.popViewController(false);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(pushes, 2);
    nav.finishTransition();
}

void TestContainers::stackChangesWhileOffScreenFireNothingUntilShown()
{
    QStringList log;
    auto *a = new Probe(QStringLiteral("a"), &log);
    auto *b = new Probe(QStringLiteral("b"), &log);
    // This container is never shown. The test checks that off-screen stack changes only load
    // screens and fire no appearance hooks.
    NavigationController nav;
    nav.setViewControllers({a, b});
    // c is pushed and popped while nothing is on screen. It loads because it reaches the top, but
    // it never appears or disappears.
    nav.pushViewController(new Probe(QStringLiteral("c"), &log), false);
    nav.popViewController(false);
    // Only the screen that comes to the top is ever loaded; nothing appears off screen.
    QCOMPARE(log, split("b:load c:load"));
    log.clear();
    nav.show();
    // Showing the container makes only the current top, b, appear.
    QCOMPARE(log, split("b:willAppear b:didAppear"));
    log.clear();
    nav.popViewController(false);
    // a loads only now, the first time it reaches the top.
    QCOMPARE(log, split("a:load b:willDisappear a:willAppear b:didDisappear a:didAppear"));
    log.clear();
    nav.hide();
    // Hiding the container makes the top screen disappear in turn.
    QCOMPARE(log, split("a:willDisappear a:didDisappear"));
}

void TestContainers::poppedScreensAreDeleted()
{
    QStringList log;
    // QPointer becomes null once its object is destroyed, which lets the test watch for deletion.
    // QTRY_VERIFY allows the deletion to happen later in the event loop rather than inside the
    // call.
    QPointer<ViewController> a = new Probe(QStringLiteral("a"), &log);
    QPointer<ViewController> b = new Probe(QStringLiteral("b"), &log);
    QPointer<ViewController> c = new Probe(QStringLiteral("c"), &log);
    NavigationController nav(a);
    nav.pushViewController(b, false);
    nav.popViewController(false);
    // Replacing the stack with {c} removes a, the old root, and a is deleted like a popped screen.
    nav.setViewControllers({c});
    QTRY_VERIFY(b.isNull());
    QTRY_VERIFY(a.isNull());
    QVERIFY(!c.isNull());
    // Popping the root does nothing.
    QCOMPARE(nav.popViewController(false), nullptr);
    QCOMPARE(nav.viewControllers().size(), 1);
}

void TestContainers::insertAtBottomKeepsTopInView()
{
    QStringList log;
    auto *shell = new Probe(QStringLiteral("shell"), &log);
    NavigationController nav(shell);
    nav.show();
    log.clear();
    auto *login = new Probe(QStringLiteral("login"), &log);
    // Inserting at index 0 puts login below the visible top. It fires no hooks and stays hidden
    // until the pop brings it up, and only then does it load.
    nav.insertViewController(login, 0);
    QCOMPARE(nav.viewControllers(), (QList<ViewController *>{login, shell}));
    QVERIFY(log.isEmpty());
    QVERIFY(!login->isVisible());
    nav.popViewController(true);
    QCOMPARE(log, split("login:load shell:willDisappear login:willAppear shell:didDisappear login:didAppear"));
}

void TestContainers::accessorsFindTheirContainers()
{
    QStringList log;
    auto *screen = new Probe(QStringLiteral("s"), &log);
    // The navigation controller is handed to the side-panel controller as its centre panel, and
    // the test never deletes it.
    auto *nav = new NavigationController(screen);
    SidePanelController panels;
    panels.setCenterPanel(nav);
    auto *child = new Probe(QStringLiteral("child"), &log);
    screen->addChildViewController(child);
    // The accessors follow the container chain upward: the child finds the navigation controller
    // through its parent screen, and both the child and the navigation controller find the side
    // panels. A navigation controller does not report itself as its own navigationController.
    QCOMPARE(screen->navigationController(), nav);
    QCOMPARE(child->navigationController(), nav);
    QCOMPARE(child->sidePanelController(), &panels);
    QCOMPARE(nav->sidePanelController(), &panels);
    QCOMPARE(nav->navigationController(), nullptr);
    Probe loose(QStringLiteral("loose"), &log);
    // A screen in no container gets null from both accessors.
    QCOMPARE(loose.navigationController(), nullptr);
    QCOMPARE(loose.sidePanelController(), nullptr);
}

void TestContainers::sidePanelLifecycle_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    // The centre stays in view while a side panel slides out from under it.
    QTest::addRow("left opens lazily") << split("left") << split("left:load left:willAppear left:didAppear");
    QTest::addRow("left then centre") << split("left centre")
                                      << split("left:load left:willAppear left:didAppear left:willDisappear "
                                               "left:didDisappear");
    // Switching straight from left to right runs one transition: right loads, both will-hooks
    // fire, then both did-hooks fire, with the centre silent throughout.
    QTest::addRow("left to right") << split("left right")
                                   << split("left:load left:willAppear left:didAppear right:load left:willDisappear "
                                            "right:willAppear left:didDisappear right:didAppear");
    // The replacement centre swaps in with its own transition first, and then the open left panel
    // closes.
    QTest::addRow("replace centre from the menu")
        << split("left newcentre")
        << split("left:load left:willAppear left:didAppear new:load centre:willDisappear new:willAppear "
                 "centre:didDisappear new:didAppear left:willDisappear left:didDisappear");
    // Replacing a right panel that was never shown fires nothing, since neither the old panel nor
    // the new one has loaded.
    QTest::addRow("replace hidden right panel") << split("newright") << QStringList();
    QTest::addRow("replace shown right panel")
        << split("right newright")
        << split("right:load right:willAppear right:didAppear new:load right:willDisappear new:willAppear "
                 "right:didDisappear new:didAppear");
}

void TestContainers::sidePanelLifecycle()
{
    // steps names the calls to make, in order, after the centre has appeared. Both replacements
    // use the name "new", so the checks below reach the panels through leftPanel() and
    // rightPanel() rather than by name.
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QStringList log;
    SidePanelController panels;
    panels.setLeftPanel(new Probe(QStringLiteral("left"), &log));
    panels.setRightPanel(new Probe(QStringLiteral("right"), &log));
    panels.setCenterPanel(new Probe(QStringLiteral("centre"), &log));
    panels.show();
    QCOMPARE(log, split("centre:load centre:willAppear centre:didAppear"));
    log.clear();
    for (const QString &step : steps) {
        if (step == QLatin1String("left"))
            panels.showLeftPanel(true);
        else if (step == QLatin1String("right"))
            panels.showRightPanel(true);
        else if (step == QLatin1String("centre"))
            panels.showCenterPanel(true);
        else if (step == QLatin1String("newcentre"))
            panels.setCenterPanel(new Probe(QStringLiteral("new"), &log));
        else if (step == QLatin1String("newright"))
            panels.setRightPanel(new Probe(QStringLiteral("new"), &log));
    }
    QCOMPARE(log, expected);
    // After any switch exactly one side (or none) is shown, and the centre sits where it says.
    const auto visible = panels.visiblePanel();
    QCOMPARE(panels.leftPanel()->isVisible(), visible == SidePanelController::Visible::Left);
    QCOMPARE(panels.rightPanel()->isVisible(), visible == SidePanelController::Visible::Right);
    // Worked values: with Left shown the centre sits at x = PanelWidth, with Right shown at x =
    // -PanelWidth, and with only the centre shown at 0. The "left centre" row therefore ends at 0.
    const int expectedX = visible == SidePanelController::Visible::Left ? SidePanelController::PanelWidth
        : visible == SidePanelController::Visible::Right                ? -SidePanelController::PanelWidth
                                                                        : 0;
    QCOMPARE(panels.centerPanel()->x(), expectedX);
}

void TestContainers::overlayCoversContainerAndLeaves()
{
    QStringList log;
    SidePanelController panels;
    panels.resize(320, 568);
    panels.setCenterPanel(new Probe(QStringLiteral("centre"), &log));
    panels.show();
    log.clear();
    QPointer<ViewController> overlay = new Probe(QStringLiteral("overlay"), &log);
    // The overlay takes the container's full rect and its point (160, 300), goes through a normal
    // appearance sequence, and reaches the side-panel controller through the accessor.
    panels.addOverlay(overlay);
    QCOMPARE(overlay->geometry(), panels.rect());
    QCOMPARE(overlay->sidePanelController(), &panels);
    QCOMPARE(panels.childAt(160, 300), overlay.data());
    QCOMPARE(log, split("overlay:load overlay:willAppear overlay:didAppear"));
    log.clear();
    // Removing the overlay fires its disappear hooks, and the overlay is later deleted. Once it is
    // gone, some other widget is found at the same point.
    overlay->removeFromParentViewController();
    QCOMPARE(log, split("overlay:willDisappear overlay:didDisappear"));
    QTRY_VERIFY(overlay.isNull());
    QVERIFY(panels.childAt(160, 300) != nullptr);
}

void TestContainers::tapOnUncoveredCentreBringsItBack()
{
    QStringList log;
    SidePanelController panels;
    panels.resize(320, 568);
    auto *screen = new Probe(QStringLiteral("feed"), &log);
    auto *nav = new NavigationController(screen);
    nav->setNavigationBarHidden(true);
    panels.setLeftPanel(new Probe(QStringLiteral("menu"), &log));
    panels.setCenterPanel(nav);
    panels.show();
    // Passing animated=false opens the menu without a slide, so the hit test below sees the final
    // layout.
    panels.showLeftPanel(false);
    // The strip of the centre still in view (x 255..320) takes the tap, not the screen under it.
    QWidget *hit = panels.childAt(300, 300);
    QVERIFY(hit);
    // The widget hit is neither the feed screen nor inside it: the uncovered strip of the centre
    // is covered by a widget of the container.
    QVERIFY(hit != screen && !screen->isAncestorOf(hit));
    log.clear();
    QTest::mouseClick(hit, Qt::LeftButton);
    QCOMPARE(panels.visiblePanel(), SidePanelController::Visible::Center);
    // Only the menu fires hooks. The centre never left view, so closing the menu does not make it
    // appear again.
    QCOMPARE(log, split("menu:willDisappear menu:didDisappear"));
    // With the menu closed the cover is gone, and the same point reaches the feed screen directly.
    QCOMPARE(panels.childAt(300, 300), screen);
    // A push inside the centre's stack concerns only that stack.
    log.clear();
    nav->pushViewController(new Probe(QStringLiteral("item"), &log), true);
    // The side panels add no hooks of their own to a push inside the centre's stack.
    QCOMPARE(log, split("item:load feed:willDisappear item:willAppear feed:didDisappear item:didAppear"));
}

// The container paints a dark background of its own, but the screens in its panels keep the
// application's light palette: a text box there is light with dark text on any desktop.
void TestContainers::panelsKeepTheLightPalette()
{
    SidePanelController container;
    // A bare ViewController is enough for the centre, since the test only reads the palette its
    // child inherits.
    auto *center = new ViewController;
    auto *box = new QPlainTextEdit(center);
    container.setCenterPanel(center);
    QCOMPARE(container.palette().color(QPalette::Window), QColor(0x23, 0x23, 0x23));
    // Lightness ranges from 0 to 255. Above 200 counts as light and below 100 as dark.
    QVERIFY(box->palette().color(QPalette::Base).lightness() > 200);
    QVERIFY(box->palette().color(QPalette::Text).lightness() < 100);
}

// A screen placed its parts once, for the phone's height; the window then changes its height, in
// turns, some while the screen is hidden (where Qt hands the resizes over as one, without the old
// size): the bar stays at the bottom, the list reaches down to it, the spinner keeps to the middle
// without drifting a point per turn, and a screen laid over the whole takes it all.
void TestContainers::partsFollowTheScreensHeight_data()
{
    QTest::addColumn<QList<int>>("heights");
    // heights are applied one after another, and only the last one is checked. With hidden set,
    // every resize happens while the screen is hidden.
    QTest::addColumn<bool>("hidden");
    QTest::addRow("taller") << QList<int>{900} << false;
    QTest::addRow("taller, shorter, taller by odd steps") << QList<int>{901, 603, 777, 569, 900} << false;
    QTest::addRow("while hidden") << QList<int>{700, 901} << true;
}

void TestContainers::partsFollowTheScreensHeight()
{
    QFETCH(QList<int>, heights);
    QFETCH(bool, hidden);
    // Initial layout at height 568: the list spans y 64 with height 455 (568 - 64 - 49), the bar
    // starts at y 519, and the spinner top is at 274 (284 - 10).
    constexpr int BarHeight = 49;
    ViewController screen;
    screen.resize(320, 568);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    auto *list = new QWidget(&screen);
    list->setGeometry(0, 64, 320, 568 - 64 - BarHeight);
    auto *bar = new QWidget(&screen);
    bar->setGeometry(0, 568 - BarHeight, 320, BarHeight);
    auto *spinner = new QWidget(&screen);
    spinner->setGeometry(150, 568 / 2 - 10, 20, 20);
    auto *cover = new QWidget(&screen);
    cover->setGeometry(screen.rect());
    // HeightAnchors::of returns one instance per widget, and the check below confirms that a
    // second call gives the same object.
    HeightAnchors &anchors = HeightAnchors::of(&screen);
    anchors.add({list}, HeightAnchors::Anchor::Stretch);
    anchors.add({bar}, HeightAnchors::Anchor::Bottom);
    anchors.add({spinner}, HeightAnchors::Anchor::Middle);
    anchors.add({cover}, HeightAnchors::Anchor::Fill);
    QCOMPARE(&HeightAnchors::of(&screen), &anchors);

    if (hidden)
        screen.hide();
    // For 901 the expected spinner top is 901 / 2 - 10 = 440, using integer division. Each turn of
    // 901, 603, 777, 569, 900 must land on its own height's value, with no rounding carried over
    // from earlier turns.
    for (int height : std::as_const(heights))
        screen.resize(320, height);
    if (hidden)
        screen.show();
    const int height = heights.last();
    // QTRY waits for the window system to apply the last resize to the top-level window.
    QTRY_COMPARE(screen.height(), height);
    QCOMPARE(bar->geometry(), QRect(0, height - BarHeight, 320, BarHeight));
    QCOMPARE(list->geometry(), QRect(0, 64, 320, height - 64 - BarHeight));
    QCOMPARE(spinner->geometry(), QRect(150, height / 2 - 10, 20, 20));
    QCOMPARE(cover->geometry(), QRect(0, 0, 320, height));
}

QUORVIA_TEST_MAIN(TestContainers)
#include "tst_containers.moc"
