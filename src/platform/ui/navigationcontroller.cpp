/*
 * Keeps a stack of screens as guarded pointers, shows the top one under a dark bar with a centred
 * title and a Back button, and slides screens in and out as they are pushed or popped. Every
 * change to the stack first ends any running slide, adopts the new screens, rewrites m_stack,
 * refreshes the bar, and hands the old and new top screens to transition. transition loads and
 * raises the incoming screen and brackets the change with appearance hooks while on screen. Then
 * it either finishes at once or animates, and its finishUp step hides the outgoing screen, moves
 * the keyboard and runs the caller's follow-up. Screens taken off go to discard, which deletes
 * them later unless Drafts keeps them.
 */
#include "platform/ui/navigationcontroller.h"

#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/clickguard.h"
#include "platform/ui/drafts.h"
#include "platform/ui/focusreturn.h"
#include "platform/ui/focusring.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/notice.h"
#include "platform/ui/plainlabel.h"

#include <QApplication>
#include <QLabel>
#include <QVariantAnimation>

NavigationController::NavigationController(ViewController *root, QWidget *parent)
    : ViewController(parent)
{
    // Screens open and close under the pointer here: a double click must not act on both.
    ClickGuard::install();
    m_bar = new QWidget(this);
    m_bar->setAutoFillBackground(true);
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Window, QColor(0x27, 0x27, 0x27));
    m_bar->setPalette(palette);
    m_barTitle = new PlainLabel(m_bar);
    m_barTitle->setAlignment(Qt::AlignCenter);
    m_barTitle->setTextFormat(Qt::PlainText);
    m_barTitle->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    m_barBack = new Button(m_bar);
    m_barBack->setImage(QStringLiteral("arrow_left.png"));
    m_barBack->setTitle(tr("Back"));
    m_barBack->setTitleColor(Qt::white);
    m_barBack->setTitleEdgeInsets(QMargins(15, 0, 0, 0));
    connect(m_barBack, &QAbstractButton::clicked, this, [this] { popViewController(true); });
    KeyActions::backKeysPress(m_barBack);
    // The root goes through setViewControllers, so it is adopted like any later screen; updateBar
    // still runs without a root, giving the bar its size and hiding Back.
    if (root)
        setViewControllers({root});
    updateBar();
}

// The area under the bar, or the whole widget while the bar is hidden: a widget 700 high gets a
// content rect 700 - BarHeight high, starting at y = BarHeight.
QRect NavigationController::contentRect() const
{
    const int top = m_barHidden ? 0 : BarHeight;
    return QRect(0, top, width(), height() - top);
}

// m_stack holds QPointers, so a screen deleted elsewhere leaves a null entry; it is skipped here
// rather than removed.
QList<ViewController *> NavigationController::viewControllers() const
{
    QList<ViewController *> result;
    for (const auto &c : m_stack) {
        if (c)
            result.append(c);
    }
    return result;
}

ViewController *NavigationController::topViewController() const
{
    // Searches from the end, so a deleted top screen makes the live one under it the top.
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

QList<ViewController *> NavigationController::appearanceChildren() const
{
    // Of the stacked screens only the top one is listed; other children that are not stack members
    // are listed after it.
    QList<ViewController *> result;
    if (ViewController *top = topViewController())
        result.append(top);
    for (const auto &child : childViewControllers()) {
        if (child && !m_stack.contains(child))
            result.append(child);
    }
    return result;
}

// Called before the screen is appended, so topViewController is still the previous top here and a
// new screen is always hidden; transition shows it later.
void NavigationController::adopt(ViewController *controller)
{
    controller->setParentViewController(this);
    controller->m_stacked = true;
    if (controller->parentWidget() != this)
        controller->setParent(this);
    // Screens under the top stay hidden (and unloaded) until they come to the top.
    if (controller != topViewController())
        controller->hide();
    controller->setGeometry(contentRect());
}

void NavigationController::discard(ViewController *controller)
{
    // A screen that is back on the stack, or already deleted (a null QPointer), is left alone, so
    // a deferred discard after a quick pop and re-push does nothing.
    if (!controller || m_stack.contains(controller))
        return;
    controller->setParentViewController(nullptr);
    controller->hide();
    // A screen being sent lives on out of sight until its answer comes.
    if (Drafts::keepLeft(controller, this))
        return;
    controller->deleteLater();
}

NavigationController::~NavigationController()
{
    // The screens being sent (or whose send failed as they slid away) that this stack holds outlive
    // it: the member's session keeps them, whatever replaced the stack (a menu entry, a push).
    for (ViewController *screen : findChildren<ViewController *>(Qt::FindDirectChildrenOnly)) {
        if (Drafts::keepLeft(screen, this))
            screen->setParentViewController(nullptr);
    }
}

void NavigationController::pushViewController(ViewController *controller, bool animated)
{
    // Null and duplicate pushes are ignored.
    if (!controller || m_stack.contains(controller))
        return;
    // Opening a form whose send failed after the member left it brings that one back, with what
    // they typed and chose.
    ViewController *kept = Drafts::keptFormLike(controller);
    // The fresh form is dropped for the kept one; if the kept one is already stacked, nothing more
    // happens.
    if (kept && kept != controller) {
        controller->deleteLater();
        controller = kept;
        if (m_stack.contains(controller))
            return;
    }
    // Ends any slide first, so `from` is the settled top and adopt sees the final stack.
    finishTransition();
    ViewController *from = topViewController();
    adopt(controller);
    m_stack.append(controller);
    updateBar();
    transition(from, controller, Direction::Push, animated, {});
    if (kept) {
        Drafts::takeBack(kept);
        Notice::showOver(Drafts::OfferedBackNotice, kept);
    }
}

ViewController *NavigationController::popViewController(bool animated)
{
    finishTransition();
    // Counts only live screens: with fewer than two, the root is never popped and null is
    // returned.
    const QList<ViewController *> stack = viewControllers();
    if (stack.size() < 2)
        return nullptr;
    ViewController *from = stack.last();
    ViewController *to = stack.at(stack.size() - 2);
    m_stack.removeAll(from);
    updateBar();
    // discard receives a QPointer, so a screen deleted during the slide arrives as null and is
    // skipped.
    transition(from, to, Direction::Pop, animated, [this, from = QPointer<ViewController>(from)] { discard(from); });
    return from;
}

bool NavigationController::removeViewController(ViewController *controller, bool animated)
{
    const QList<ViewController *> stack = viewControllers();
    const qsizetype index = controller ? stack.indexOf(controller) : -1;
    // Covers both a screen not on the stack (-1) and the root (0).
    if (index < 1)
        return false;
    // The top screen slides away like a pop; a lower one leaves with no transition or appearance
    // hooks.
    if (controller == stack.last())
        return popViewController(animated) == controller;
    finishTransition();
    m_stack.removeAll(controller);
    updateBar();
    discard(controller);
    return true;
}

QList<ViewController *> NavigationController::popToRootViewController(bool animated)
{
    finishTransition();
    QList<ViewController *> stack = viewControllers();
    if (stack.size() < 2)
        return {};
    // The screens above the root, bottom first; setViewControllers discards them through its old
    // list.
    const QList<ViewController *> popped = stack.mid(1);
    setViewControllers({stack.first()}, false);
    Q_UNUSED(animated);
    return popped;
}

void NavigationController::setViewControllers(const QList<ViewController *> &controllers, bool animated)
{
    finishTransition();
    ViewController *from = topViewController();
    // Taken before clearing so dropOld can discard what was left out; discard skips any still on
    // the new stack.
    const QList<ViewController *> old = viewControllers();
    m_stack.clear();
    // A form whose send failed after the member left it comes back in place of the same form
    // opened again (a push's stack as well as a push).
    QList<ViewController *> takenBack;
    for (ViewController *c : controllers) {
        // Only controllers new to the stack are replaced by a kept form.
        if (ViewController *kept = c && !old.contains(c) ? Drafts::keptFormLike(c) : nullptr) {
            if (kept != c)
                c->deleteLater();
            c = kept;
            takenBack.append(kept);
        }
        if (c && !m_stack.contains(c)) {
            adopt(c);
            m_stack.append(c);
        }
    }
    for (ViewController *kept : std::as_const(takenBack)) {
        Drafts::takeBack(kept);
        Notice::showOver(Drafts::OfferedBackNotice, kept);
    }
    ViewController *to = topViewController();
    updateBar();
    auto dropOld = [this, old] {
        for (ViewController *c : old)
            discard(c);
    };
    // Same top: no transition or hooks, just the hiding and showing that adopt would otherwise
    // leave wrong.
    if (from == to) {
        for (const auto &c : m_stack) {
            if (c && c != to)
                c->hide();
        }
        // adopt() hid it while the new stack was being built.
        if (to)
            to->show();
        dropOld();
        return;
    }
    // A new top that was already in the old stack means going back: old [A, B, C], new [A, B]
    // gives B, a Pop.
    transition(from, to, old.contains(to) ? Direction::Pop : Direction::Push, animated, dropOld);
}

void NavigationController::insertViewController(ViewController *controller, int index)
{
    QList<ViewController *> stack = viewControllers();
    // The index is clamped to [0, size]: 10 on three screens appends, the new screen becomes top
    // and enters as a Push without animation.
    stack.insert(qBound(0, index, int(stack.size())), controller);
    setViewControllers(stack, false);
}

void NavigationController::transition(ViewController *from, ViewController *to, Direction direction, bool animated,
                                      std::function<void()> afterwards)
{
    // Captured once so begin and end appearance calls stay paired even if visibility changes
    // during the slide.
    const bool onScreen = isOnScreen();
    // The keyboard was in the screen that goes: on the way back it returns where it was.
    const QWidget *focus = QApplication::focusWidget();
    const bool focusLeaves = from && focus && from->isAncestorOf(focus);
    // On a push the keyboard's place in `from` is recorded; on a pop finishUp returns it to `to`.
    if (focusLeaves && direction == Direction::Push)
        FocusReturn::leave(from);
    if (to) {
        to->setGeometry(contentRect());
        to->loadViewIfNeeded();
    }
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    }
    if (to) {
        to->show();
        to->raise();
    }
    // Captures QPointers so screens deleted during the slide are skipped; `from` is hidden only
    // when it is not the top again.
    auto finishUp = [this, from = QPointer<ViewController>(from), to = QPointer<ViewController>(to), onScreen,
                     restore = focusLeaves && direction == Direction::Pop, opened = direction == Direction::Push,
                     afterwards = std::move(afterwards)] {
        ClickGuard::release(from);
        if (from && from != topViewController()) {
            from->hide();
            // The animation moved the frames; both are put back on the content rect.
            from->setGeometry(contentRect());
        }
        if (to)
            to->setGeometry(contentRect());
        if (restore)
            FocusReturn::comeBack(to);
        // A form opens with the keyboard in its first field.
        if (opened && to && to == topViewController())
            FocusRing::openForm(to);
        if (onScreen) {
            if (from)
                from->endAppearanceTransition();
            if (to)
                to->endAppearanceTransition();
        }
        if (afterwards)
            afterwards();
    };
    // Another screen is under the pointer now: the rest of a double click that opened or closed
    // one reaches nothing.
    ClickGuard::changed();
    // With no slide to show (not animated, an end missing, no direction, or this controller
    // hidden), finishUp runs synchronously.
    if (!animated || !from || !to || direction == Direction::None || !isVisible()) {
        finishUp();
        return;
    }
    // The screen sliding away takes no clicks.
    ClickGuard::hold(from);
    const QRect rest = contentRect();
    const int w = rest.width();
    // Push: the old screen drifts a third of the width left while the new one enters from the
    // right edge; width 390 puts `from` at x = -130 and starts `to` at x = 390.
    if (direction == Direction::Push) {
        Animations::animate(QStringLiteral("push"), from, {}, Animations::ViewState::frame(rest.translated(-w / 3, 0)),
                            TransitionDuration);
        m_running = Animations::animate(QStringLiteral("push"), to, Animations::ViewState::frame(rest.translated(w, 0)),
                                        Animations::ViewState::frame(rest), TransitionDuration, finishUp);
    } else {
        // On a pop the leaving screen is raised so it slides off over the returning one, which
        // comes in from -w/3.
        from->raise();
        Animations::animate(QStringLiteral("pop"), to, Animations::ViewState::frame(rest.translated(-w / 3, 0)),
                            Animations::ViewState::frame(rest), TransitionDuration);
        // Both animations share one duration; only this one carries finishUp and is kept in
        // m_running.
        m_running =
            Animations::animate(QStringLiteral("pop"), from, {}, Animations::ViewState::frame(rest.translated(w, 0)),
                                TransitionDuration, finishUp);
    }
}

void NavigationController::finishTransition()
{
    // m_running is a QPointer, so a finished and deleted animation reads as null; it is cleared
    // either way.
    if (m_running)
        Animations::finish(m_running);
    m_running = nullptr;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    Q_UNUSED(animated);
    // Unchanged state does nothing; otherwise every live screen is resized to the new content
    // rect.
    if (m_barHidden == hidden)
        return;
    m_barHidden = hidden;
    updateBar();
    for (const auto &c : m_stack) {
        if (c)
            c->setGeometry(contentRect());
    }
}

void NavigationController::updateBar()
{
    m_bar->setVisible(!m_barHidden);
    m_bar->setGeometry(0, 0, width(), BarHeight);
    m_barBack->setGeometry(-18, 7, 90, 30);
    // Back shows only above the root.
    m_barBack->setVisible(m_stack.size() > 1);
    // The title keeps 70 px clear on each side: width 390 gives a 250 px title at x = 70; below
    // 140 the width stays 0.
    m_barTitle->setGeometry(70, 0, qMax(0, width() - 140), BarHeight);
    ViewController *top = topViewController();
    m_barTitle->setText(top ? top->title() : QString());
    // Raised last so the bar stays above screens, which are raised as they come in.
    m_bar->raise();
}

void NavigationController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // The bar and every live screen follow the new size.
    updateBar();
    for (const auto &c : m_stack) {
        if (c)
            c->setGeometry(contentRect());
    }
}
