#include "platform/ui/viewcontroller.h"

#include "platform/ui/drafts.h"
#include "platform/ui/focusring.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"

#include <QShowEvent>

#include <algorithm>

ViewController::ViewController(QWidget *parent)
    : QWidget(parent)
{
    resize(DefaultSize);
    // The keyboard follows the focus from the first screen on.
    Keyboard::shared();
    // Screens paint their own background, as a phone's views do.
    setAutoFillBackground(true);
}

ViewController::~ViewController()
{
    if (m_parentViewController)
        m_parentViewController->forgetChild(this);
    // The children are destroyed after this body with the widget tree; they must not reach back.
    for (const auto &child : std::as_const(m_children)) {
        if (child)
            child->m_parentViewController = nullptr;
    }
    m_children.clear();
}

void ViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    m_viewLoaded = true;
    viewDidLoad();
    // Its fields exist now: what failed to go from another screen of its kind, about the same
    // subject, after the member left it comes back in them.
    Drafts::offerBack(this);
}

bool ViewController::focusNextPrevChild(bool next)
{
    // A screen laid over the window keeps Tab among its own controls (while it shows: one going
    // out of sight lets the focus leave as usual).
    if (isVisible() && FocusRing::keepsTabWithin(this))
        return FocusRing::tabWithin(this, next);
    return QWidget::focusNextPrevChild(next);
}

NavigationController *ViewController::navigationController() const
{
    for (ViewController *p = m_parentViewController; p; p = p->m_parentViewController) {
        if (auto *nav = qobject_cast<NavigationController *>(p))
            return nav;
    }
    return nullptr;
}

SidePanelController *ViewController::sidePanelController() const
{
    for (ViewController *p = m_parentViewController; p; p = p->m_parentViewController) {
        if (auto *panels = qobject_cast<SidePanelController *>(p))
            return panels;
    }
    return nullptr;
}

void ViewController::setParentViewController(ViewController *parent)
{
    if (m_parentViewController == parent)
        return;
    if (m_parentViewController)
        m_parentViewController->forgetChild(this);
    m_parentViewController = parent;
    if (parent)
        parent->m_children.append(this);
}

void ViewController::forgetChild(ViewController *child)
{
    m_children.removeIf([child](const QPointer<ViewController> &c) { return c.isNull() || c == child; });
}

void ViewController::addChildViewController(ViewController *child, QWidget *host)
{
    if (!child || child == this)
        return;
    child->setParentViewController(this);
    child->setParent(host ? host : this);
    child->show();
    child->loadViewIfNeeded();
    if (isOnScreen()) {
        child->beginAppearanceTransition(true, false);
        child->endAppearanceTransition();
    }
}

void ViewController::removeFromParentViewController(bool keep)
{
    if (isOnScreen()) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
    QPointer<ViewController> parent = m_parentViewController;
    setParentViewController(nullptr);
    hide();
    if (keep) {
        setParent(nullptr);
        return;
    }
    // A screen being sent lives on out of sight until its answer comes, and shows again where it was.
    QPointer<QWidget> host = parentWidget();
    QPointer<ViewController> self(this);
    const auto showAgain = [self, parent, host] {
        if (self && parent && host)
            parent->addChildViewController(self, host);
    };
    if (!Drafts::keepLeft(this, parentWidget(), parent ? std::function<void()>(showAgain) : nullptr))
        deleteLater();
}

QList<ViewController *> ViewController::appearanceChildren() const
{
    QList<ViewController *> result;
    for (const auto &child : m_children) {
        if (child)
            result.append(child);
    }
    return result;
}

bool ViewController::hasLeftStack() const
{
    if (!m_stacked)
        return false;
    const NavigationController *navigation = navigationController();
    return !navigation || !navigation->viewControllers().contains(const_cast<ViewController *>(this));
}

namespace {

// Whether a field or a screen under `parent`, down to the screens in it and not into them (each
// screen answers for itself), holds a draft.
bool draftUnder(const QObject *parent)
{
    for (const QObject *child : parent->children()) {
        if (auto *screen = qobject_cast<const ViewController *>(child)) {
            if (Drafts::heldIn(screen))
                return true;
            continue;
        }
        if (auto *widget = qobject_cast<const QWidget *>(child); widget && Drafts::typedInto(widget))
            return true;
        if (draftUnder(child))
            return true;
    }
    return false;
}

}

bool ViewController::holdsDraft() const
{
    // What the member made here: typed into a field of this screen, kept aside by it, or held by a
    // screen inside it.
    return Drafts::keepsDraft(this) || draftUnder(this);
}

bool ViewController::closeOpenList()
{
    if (KeyActions::closeOpenIn(this))
        return true;
    const QList<ViewController *> shown = appearanceChildren();
    return std::any_of(shown.cbegin(), shown.cend(), [](ViewController *child) { return child->closeOpenList(); });
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        if (isOnScreen())
            return;
        loadViewIfNeeded();
        m_appearance = Appearance::Appearing;
        m_animatedTransition = animated;
        viewWillAppear(animated);
    } else {
        if (!isOnScreen())
            return;
        m_appearance = Appearance::Disappearing;
        m_animatedTransition = animated;
        viewWillDisappear(animated);
    }
    for (ViewController *child : appearanceChildren())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_animatedTransition);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_animatedTransition);
    } else {
        return;
    }
    // Children that were not part of this transition are in a settled state and ignore the call.
    const auto children = m_children;
    for (const auto &child : children) {
        if (child)
            child->endAppearanceTransition();
    }
}

void ViewController::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void ViewController::showEvent(QShowEvent *event)
{
    if (!m_viewLoaded) {
        loadViewIfNeeded();
        // Qt showed the children before this event: show the ones viewDidLoad just made, unless it
        // hid them on purpose.
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
        }
    }
    // A screen shown as a window has no container to tell it; it tells itself.
    if (isWindow() && !event->spontaneous()) {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    }
    QWidget::showEvent(event);
}

void ViewController::hideEvent(QHideEvent *event)
{
    if (isWindow() && !event->spontaneous()) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
    QWidget::hideEvent(event);
}
