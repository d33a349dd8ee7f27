/*
 * Holds a centre screen and optional left and right panels, and slides the centre aside by
 * PanelWidth to uncover one panel at a time. m_visible names what is uncovered, and layoutPanels
 * derives every geometry and visibility from it. replacePanel and reveal run the appearance
 * transitions around each change. Only one slide runs at a time: every change first ends the
 * running one through finishTransition. Overlays and other child controllers cover the whole area
 * above the panels. A background-less catcher over the centre's uncovered strip brings the centre
 * back on a tap.
 */
#include "platform/ui/sidepanelcontroller.h"

#include "platform/ui/animations.h"
#include "platform/ui/clickguard.h"
#include "platform/ui/drafts.h"
#include "platform/ui/focusreturn.h"
#include "platform/ui/tableview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVariantAnimation>

SidePanelController::SidePanelController(QWidget *parent)
    : ViewController(parent)
{
    // Screens open and close under the pointer here: a double click must not act on both.
    ClickGuard::install();
    // Only the container's own background is dark: a palette made from the colour would hand
    // dark text boxes to every screen in the panels.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x23, 0x23, 0x23));
    setPalette(dark);
    // Over the centre while a side panel is shown: a tap on the centre's visible strip brings it back.
    m_tapCatcher = new QWidget(this);
    // With no background of its own, the centre strip stays seen beneath it while it takes the
    // taps.
    m_tapCatcher->setAttribute(Qt::WA_NoSystemBackground);
    // Its mouse releases are handled in eventFilter below.
    m_tapCatcher->installEventFilter(this);
    m_tapCatcher->hide();
}

// Moved by one panel width, so only the rest of the centre stays in view. For example, with a
// PanelWidth of 300, a 400-wide centre moves to x 300..700 when the left panel shows, leaving a
// strip 100 wide.
QRect SidePanelController::centerGeometry(Visible visible) const
{
    switch (visible) {
    case Visible::Left:
        return rect().translated(PanelWidth, 0);
    case Visible::Right:
        return rect().translated(-PanelWidth, 0);
    case Visible::Center:
        break;
    }
    return rect();
}

// Center falls through to the left edge as well. The right panel sits against the right edge.
QRect SidePanelController::sideGeometry(Visible side) const
{
    if (side == Visible::Right)
        return QRect(width() - PanelWidth, 0, PanelWidth, height());
    return QRect(0, 0, PanelWidth, height());
}

ViewController *SidePanelController::panelFor(Visible side) const
{
    switch (side) {
    case Visible::Left:
        return m_left;
    case Visible::Right:
        return m_right;
    case Visible::Center:
        return m_center;
    }
    return nullptr;
}

// Lists the centre, then the uncovered side panel only, then the overlays and other children. A
// side panel lying under the centre is left out.
QList<ViewController *> SidePanelController::appearanceChildren() const
{
    QList<ViewController *> result;
    if (m_center)
        result.append(m_center);
    if (m_visible != Visible::Center) {
        if (ViewController *side = panelFor(m_visible))
            result.append(side);
    }
    for (const auto &child : childViewControllers()) {
        if (child && child != m_left && child != m_center && child != m_right)
            result.append(child);
    }
    return result;
}

void SidePanelController::replacePanel(QPointer<ViewController> &slot, ViewController *panel, Visible side)
{
    // The same panel again does nothing, so no transition runs for it.
    if (slot == panel)
        return;
    // A slide still running is ended before the slot changes under it.
    finishTransition();
    ViewController *old = slot;
    // Transitions run only when the change can be seen: the controller is on screen and the slot
    // is the centre or the side now uncovered.
    const bool inView = isOnScreen() && (side == Visible::Center || m_visible == side);
    if (inView)
        ClickGuard::changed();
    slot = panel;
    // A covered side panel is parented and placed, but it is loaded and shown only once reveal
    // uncovers it.
    if (panel) {
        panel->setParentViewController(this);
        panel->setParent(this);
        panel->setGeometry(side == Visible::Center ? centerGeometry(m_visible) : sideGeometry(side));
        if (side == Visible::Center || m_visible == side) {
            panel->loadViewIfNeeded();
            panel->show();
        }
    }
    // Order: the old and new panels both begin, then the old one hides and ends, then the new one
    // ends.
    if (inView) {
        if (old)
            old->beginAppearanceTransition(false, false);
        if (panel)
            panel->beginAppearanceTransition(true, false);
    }
    if (old) {
        old->hide();
        if (inView)
            old->endAppearanceTransition();
        // Always detached from this controller. Drafts::keepLeft decides whether the old panel
        // lives on or is deleted later.
        old->setParentViewController(nullptr);
        // A panel being sent lives on out of sight until its answer comes.
        if (!Drafts::keepLeft(old, this))
            old->deleteLater();
    }
    if (inView && panel)
        panel->endAppearanceTransition();
    layoutPanels();
}

void SidePanelController::setLeftPanel(ViewController *panel)
{
    replacePanel(m_left, panel, Visible::Left);
}

void SidePanelController::setRightPanel(ViewController *panel)
{
    replacePanel(m_right, panel, Visible::Right);
}

void SidePanelController::setCenterPanel(ViewController *panel)
{
    replacePanel(m_center, panel, Visible::Center);
    // The new centre comes into view with a short slide when a side panel covered the screen.
    if (m_visible != Visible::Center)
        reveal(Visible::Center, true, ReplaceDuration);
}

void SidePanelController::showLeftPanel(bool animated)
{
    reveal(Visible::Left, animated, SlideDuration);
}

void SidePanelController::showRightPanel(bool animated)
{
    reveal(Visible::Right, animated, SlideDuration);
}

void SidePanelController::showCenterPanel(bool animated)
{
    reveal(Visible::Center, animated, SlideDuration);
}

void SidePanelController::reveal(Visible target, bool animated, int duration)
{
    finishTransition();
    if (target == m_visible)
        return;
    // A side with no panel cannot be uncovered. The centre always can, even with no m_center.
    if (target != Visible::Center && !panelFor(target))
        return;
    const bool onScreen = isOnScreen();
    ViewController *leaving = m_visible == Visible::Center ? nullptr : panelFor(m_visible);
    ViewController *arriving = target == Visible::Center ? nullptr : panelFor(target);
    // Set before the slide, so that panelFor and layoutPanels in done already see the target.
    m_visible = target;
    ClickGuard::changed();
    // The keyboard goes with the member's eyes: into a panel slid open (and back where it was in
    // the centre once the centre shows whole again).
    const QWidget *focus = QApplication::focusWidget();
    // Focus counts as in the centre when it is anywhere in this controller outside the leaving
    // panel.
    const bool focusInCenter = focus && isAncestorOf(focus) && !(leaving && leaving->isAncestorOf(focus));
    const bool focusInLeaving = leaving && focus && leaving->isAncestorOf(focus);
    // Remembered only when a panel arrives. A slide back to the centre gives focus back through
    // focusBack instead.
    if (arriving && focusInCenter)
        FocusReturn::leave(this);

    if (arriving) {
        arriving->setGeometry(sideGeometry(target));
        arriving->loadViewIfNeeded();
        arriving->show();
    }
    if (onScreen) {
        if (leaving)
            leaving->beginAppearanceTransition(false, animated);
        if (arriving)
            arriving->beginAppearanceTransition(true, animated);
    }
    // The panel that is coming into view lies under the centre; the one leaving stays shown until
    // the slide has ended.
    if (arriving && leaving)
        leaving->hide();
    // Held as QPointers, since a panel can be deleted before done runs at the slide's end.
    auto done = [this, leaving = QPointer<ViewController>(leaving), arriving = QPointer<ViewController>(arriving),
                 onScreen, focusIn = arriving && focusInCenter, focusBack = !arriving && focusInLeaving] {
        // Not hidden if it is the uncovered panel again by the time done runs.
        if (leaving && leaving != panelFor(m_visible))
            leaving->hide();
        layoutPanels();
        if (focusIn && arriving)
            FocusRing::focusInto(arriving);
        if (focusBack)
            FocusReturn::comeBack(this);
        if (onScreen) {
            if (leaving)
                leaving->endAppearanceTransition();
            if (arriving)
                arriving->endAppearanceTransition();
        }
    };
    // With no centre to move, no animation asked for, or the controller hidden, the centre jumps
    // to its place and done runs at once.
    if (!m_center || !animated || !isVisible()) {
        if (m_center)
            m_center->setGeometry(centerGeometry(target));
        done();
        return;
    }
    // Raised so that the centre slides over the side panels, not under them.
    m_center->raise();
    // Kept in m_running so that a later change or resize can end it through finishTransition. done
    // runs when it ends.
    m_running = Animations::animate(QStringLiteral("slide panels"), m_center, {},
                                    Animations::ViewState::frame(centerGeometry(target)), duration, done);
}

void SidePanelController::finishTransition()
{
    if (m_running)
        Animations::finish(m_running);
    // Cleared in every case, so a finished slide is never finished twice.
    m_running = nullptr;
}

void SidePanelController::addOverlay(ViewController *overlay)
{
    if (!overlay)
        return;
    // Covers the whole controller. layoutPanels keeps it full size and on top after every change.
    overlay->setGeometry(rect());
    ClickGuard::changed();
    addChildViewController(overlay);
    overlay->raise();
}

void SidePanelController::layoutPanels()
{
    if (m_left) {
        m_left->setGeometry(sideGeometry(Visible::Left));
        m_left->setVisible(m_visible == Visible::Left);
    }
    if (m_right) {
        m_right->setGeometry(sideGeometry(Visible::Right));
        m_right->setVisible(m_visible == Visible::Right);
    }
    if (m_center) {
        m_center->setGeometry(centerGeometry(m_visible));
        m_center->raise();
    }
    // The catcher follows the centre and is raised above it, so a tap on the visible strip reaches
    // the catcher and not the centre. Overlays are raised after it.
    m_tapCatcher->setGeometry(centerGeometry(m_visible));
    m_tapCatcher->setVisible(m_visible != Visible::Center);
    m_tapCatcher->raise();
    for (const auto &child : childViewControllers()) {
        if (child && child != m_left && child != m_center && child != m_right) {
            child->setGeometry(rect());
            child->raise();
        }
    }
}

void SidePanelController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // A slide running during a resize heads for a frame of the old size, so it is ended and
    // everything is laid out again at the new size.
    finishTransition();
    layoutPanels();
}

bool SidePanelController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tapCatcher && event->type() == QEvent::MouseButtonRelease) {
        showCenterPanel(true);
        // Consumed here, so the release opens the centre and never also acts on the centre
        // beneath.
        return true;
    }
    return ViewController::eventFilter(watched, event);
}
