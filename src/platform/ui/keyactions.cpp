#include "platform/ui/keyactions.h"

#include "platform/ui/alert.h"
#include "platform/ui/clickguard.h"
#include "platform/ui/drafts.h"
#include "platform/ui/focusring.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"
#include "platform/ui/webview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <algorithm>
#include <optional>

namespace KeyActions {
namespace {

// Shown and enabled, and not inside a screen that takes no clicks (one sliding away).
bool pressable(const QAbstractButton *button)
{
    if (!button || !button->isVisible() || !button->isEnabled() || ClickGuard::isHeld(button))
        return false;
    for (const QWidget *w = button; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_TransparentForMouseEvents))
            return false;
    }
    return true;
}

class ReturnFilter : public QObject
{
public:
    ReturnFilter(QWidget *field, QAbstractButton *button)
        : QObject(field)
        , m_button(button)
        , m_multiLine(qobject_cast<QPlainTextEdit *>(field) || qobject_cast<QTextEdit *>(field))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if (m_multiLine && key->modifiers().testFlag(Qt::ShiftModifier))
            return false;
        // Taken even while the button is off (a send under way): Return then does nothing rather
        // than start a new line.
        if (pressable(m_button) && !key->isAutoRepeat())
            m_button->click();
        return true;
    }

private:
    QPointer<QAbstractButton> m_button;
    bool m_multiLine;
};

// The screen a Back button leaves: the one it sits on, or the top of the stack whose bar holds it.
ViewController *screenOf(QWidget *button)
{
    for (QWidget *w = button->parentWidget(); w; w = w->parentWidget()) {
        if (auto *navigation = qobject_cast<NavigationController *>(w))
            return navigation->topViewController();
        if (auto *screen = qobject_cast<ViewController *>(w))
            return screen;
    }
    return nullptr;
}

// Holds back a click (or Space or Return) on a button that leaves a screen holding a draft, and asks first.
class LeavingClickFilter : public QObject
{
public:
    // With no screen, the one the button leaves when it is clicked.
    LeavingClickFilter(QAbstractButton *button, ViewController *screen)
        : QObject(button)
        , m_button(button)
        , m_screen(screen)
        , m_screenGiven(screen != nullptr)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only a release presses the button; other events (a focus lost while the button is being
        // destroyed among them) are not looked at.
        if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::KeyRelease)
            return false;
        if (!m_button || !m_button->isDown())
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton || !m_button->rect().contains(mouse->position().toPoint()))
                return false;
        } else if (event->type() == QEvent::KeyRelease) {
            // Space or Return let go on the focused button, which presses it.
            if (!FocusRing::isActivationKey(static_cast<QKeyEvent *>(event)) ||
                static_cast<QKeyEvent *>(event)->isAutoRepeat())
                return false;
        } else {
            return false;
        }
        ViewController *screen = m_screenGiven ? m_screen.data() : screenOf(m_button);
        if (!Drafts::heldIn(screen))
            return false;
        m_button->setDown(false);
        QPointer<QAbstractButton> button(m_button);
        Drafts::confirmLeaving(screen, [button] {
            if (button && button->isVisible() && button->isEnabled())
                button->click();
        });
        return true;
    }

private:
    QPointer<QAbstractButton> m_button;
    QPointer<ViewController> m_screen;
    bool m_screenGiven;
};

struct CloseButton
{
    QPointer<QAbstractButton> button;
    QPointer<ViewController> screen;
};

QList<CloseButton> &closeButtons()
{
    static QList<CloseButton> buttons;
    buttons.removeIf([](const CloseButton &close) { return !close.button || !close.screen; });
    return buttons;
}

QList<QPointer<QAbstractButton>> &backButtons()
{
    static QList<QPointer<QAbstractButton>> buttons;
    buttons.removeAll(nullptr);
    return buttons;
}

// Something the keys close, and how.
template<typename Target> struct Closable
{
    QPointer<Target> target;
    std::function<void()> close;
};
// A screen laid over another.
using Overlay = Closable<ViewController>;
// A small list or panel open on a screen.
using OpenThing = Closable<QWidget>;
// A widget laid over the whole window, holding the draft of `draftOf` if any.
struct Layer : Closable<QWidget>
{
    QPointer<ViewController> draftOf;
};

// The entries of one kind, each dropped once what it is for went.
template<typename Entry> QList<Entry> &registered()
{
    static QList<Entry> list;
    list.removeIf([](const Entry &entry) { return !entry.target; });
    return list;
}

QList<Overlay> &overlays()
{
    return registered<Overlay>();
}

// The layer shown last over `window`, or null.
const Layer *layerOver(const QWidget *window)
{
    const Layer *found = nullptr;
    for (const Layer &layer : registered<Layer>()) {
        if (layer.target->window() == window && layer.target->isVisible())
            found = &layer;
    }
    return found;
}

// The live top-level window `watched` is, or null. Key events also reach objects half torn down
// (a web view's inner window as it goes), so the watched object is only compared, never called,
// until it is known to be a live window.
QWidget *liveWindow(QObject *watched)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.cbegin(), windows.cend(),
                                    [watched](QWidget *window) { return static_cast<QObject *>(window) == watched; });
    return found == windows.cend() ? nullptr : *found;
}

// A filter of the application's events, made once; it goes with the application object it
// watches, and a later one gets its own.
template<typename Filter> void installOnce()
{
    static QPointer<Filter> filter;
    if (!filter && qApp) {
        filter = new Filter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

// The screen a widget is part of: the nearest screen among its ancestors (itself included).
const ViewController *screenAround(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *screen = qobject_cast<const ViewController *>(w))
            return screen;
    }
    return nullptr;
}

bool isContainer(const QObject *screen)
{
    return qobject_cast<const NavigationController *>(screen) || qobject_cast<const SidePanelController *>(screen);
}

// The registered overlay laid last over `screen` (shown, inside it and not inside a container of
// its own), or null.
const Overlay *overlayOver(const ViewController *screen)
{
    const Overlay *found = nullptr;
    for (const Overlay &overlay : overlays()) {
        const ViewController *laid = overlay.target;
        if (laid == screen || !laid->isVisible() || !screen->isAncestorOf(laid))
            continue;
        bool own = true;
        for (const QWidget *w = laid->parentWidget(); w && w != screen; w = w->parentWidget())
            own = own && !isContainer(w);
        if (own)
            found = &overlay;
    }
    return found;
}

// The outermost screen of `window`: the window itself, or the last shown screen in it that no
// other screen holds.
ViewController *rootScreenOf(QWidget *window)
{
    if (auto *screen = qobject_cast<ViewController *>(window))
        return screen;
    ViewController *root = nullptr;
    for (ViewController *screen : window->findChildren<ViewController *>()) {
        if (screen->isVisible() && !screenAround(screen->parentWidget()))
            root = screen;
    }
    return root;
}

}

ScreenOnTop screenOnTop(QWidget *window)
{
    ScreenOnTop top;
    ViewController *current = window ? rootScreenOf(window) : nullptr;
    bool laid = false;
    while (current) {
        top.screen = current;
        top.overlay = laid;
        laid = false;
        if (const Overlay *overlay = overlayOver(current)) {
            laid = true;
            current = overlay->target;
            continue;
        }
        if (auto *navigation = qobject_cast<NavigationController *>(current)) {
            // A screen sliding in or out of the stack: no key acts until it is at rest.
            for (const QPointer<ViewController> &child : navigation->childViewControllers())
                top.sliding = top.sliding || (child && child->isVisible() && ClickGuard::isHeld(child));
            current = navigation->topViewController();
        } else if (auto *panels = qobject_cast<SidePanelController *>(current)) {
            switch (panels->visiblePanel()) {
            case SidePanelController::Visible::Center:
                current = panels->centerPanel();
                break;
            case SidePanelController::Visible::Left:
                top.openPanels = panels;
                current = panels->leftPanel();
                break;
            case SidePanelController::Visible::Right:
                top.openPanels = panels;
                current = panels->rightPanel();
                break;
            }
        } else {
            // A stack or panels shown inside the screen (the window's own root).
            ViewController *inner = nullptr;
            for (ViewController *child : current->findChildren<ViewController *>()) {
                if (isContainer(child) && child->isVisible() && screenAround(child->parentWidget()) == current)
                    inner = child;
            }
            current = inner;
        }
    }
    return top;
}

namespace {

// Sees a key when it reaches a window, that is when no widget on the way from the focus took it;
// and the key of a widget left in a screen under the one on top, which that screen no longer shows.
class BackKeyFilter : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        if (!escape && !key->matches(QKeySequence::Back))
            return false;
        QWidget *window = liveWindow(watched);
        // The platform's Back may also name Backspace, which fields use: only Alt+Left goes early.
        const bool altLeft = key->key() == Qt::Key_Left && (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
        if (!window && altLeft)
            window = backKeyOfTheFocus(watched);
        if (!window)
            window = focusUnderTheTop(watched);
        if (!window)
            return false;
        // A held key goes back once.
        return goBackIn(window, escape, !key->isAutoRepeat());
    }

public:
    // Takes the key for the screen on top of the window: an overlay closes, a side panel slid
    // open closes unless its screen has a Back button, else the screen's Back button is pressed.
    // Escape first closes a list open on the screen; a screen holding a draft asks first.
    static bool goBackIn(QWidget *window, bool escape, bool act)
    {
        const ScreenOnTop top = screenOnTop(window);
        ViewController *screen = top.screen;
        if (!screen)
            return pressBackOutsideScreens(window, act);
        // An alert shown answers its own keys, the Back key as its cancel button (before the key
        // reaches it: the filter sees Alt+Left at the focus); nothing under it moves meanwhile.
        const QList<AlertOverlay *> alerts = window->findChildren<AlertOverlay *>();
        if (std::any_of(alerts.cbegin(), alerts.cend(), [](const AlertOverlay *alert) { return alert->isVisible(); })) {
            if (AlertOverlay *asking = AlertOverlay::askingIn(window); asking && act)
                asking->cancel();
            return true;
        }
        // A layer over the whole window goes first, whatever screen lies under it.
        if (const Layer *layer = layerOver(window)) {
            if (act) {
                QWidget *scope = layer->draftOf ? static_cast<QWidget *>(layer->draftOf.data()) : layer->target.data();
                Drafts::confirmLeaving(scope, layer->close);
            }
            return true;
        }
        // While a screen slides no key acts, so a quick second key never acts twice.
        if (top.sliding || ClickGuard::isHeld(screen))
            return true;
        if (top.overlay) {
            const Overlay *overlay = registered(screen);
            if (!overlay || !act)
                return true;
            if (escape && screen->closeOpenList())
                return true;
            Drafts::confirmLeaving(screen, overlay->close);
            return true;
        }
        QAbstractButton *back = backButtonOn(screen);
        if (!back) {
            // A side panel slid open (the menu, the chat list) closes first.
            if (!top.openPanels)
                return false;
            if (act)
                top.openPanels->showCenterPanel(true);
            return true;
        }
        if (!act || !pressable(back))
            return true;
        if (escape && screen->closeOpenList())
            return true;
        QPointer<QAbstractButton> button(back);
        Drafts::confirmLeaving(screen, [button] {
            if (pressable(button))
                button->click();
        });
        return true;
    }

private:
    static const Overlay *registered(const ViewController *screen)
    {
        for (const Overlay &overlay : overlays()) {
            if (overlay.target == screen)
                return &overlay;
        }
        return nullptr;
    }

    // A window with no screen in it (a plain dialog) has only Back buttons of its own.
    static bool pressBackOutsideScreens(QWidget *window, bool act)
    {
        for (const QPointer<QAbstractButton> &back : backButtons()) {
            if (back->window() != window || !back->isVisible() || !back->isEnabled() || screenOf(back))
                continue;
            if (act && pressable(back))
                back->click();
            return true;
        }
        return false;
    }

    // The shown and enabled Back button that leaves `screen`.
    static QAbstractButton *backButtonOn(const ViewController *screen)
    {
        for (const QPointer<QAbstractButton> &back : backButtons()) {
            if (back->isVisible() && back->isEnabled() && screenOf(back) == screen)
                return back;
        }
        return nullptr;
    }

    // The window of the focus widget `watched` for Alt+Left, which no widget of the client uses for
    // anything else (a list or a form would take it as a step sideways): it goes Back from
    // wherever the focus is, but a web page gets it first, as it gets Escape.
    static QWidget *backKeyOfTheFocus(QObject *watched)
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || static_cast<QObject *>(focus) != watched)
            return nullptr;
        for (const QWidget *w = focus; w; w = w->parentWidget()) {
            if (qobject_cast<const WebView *>(w))
                return nullptr;
        }
        return focus->window();
    }

    // The window of the focus widget `watched` when it lies in a screen under the one on top (a
    // field of a screen another was pushed over), which would otherwise keep the key.
    static QWidget *focusUnderTheTop(QObject *watched)
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || static_cast<QObject *>(focus) != watched)
            return nullptr;
        const ViewController *around = screenAround(focus);
        const ScreenOnTop top = screenOnTop(focus->window());
        if (!around || !top.screen || around == top.screen || top.screen->isAncestorOf(around) ||
            around->isAncestorOf(top.screen))
            return nullptr;
        return focus->window();
    }
};

QList<QPointer<TableView>> &reloadableTables()
{
    static QList<QPointer<TableView>> tables;
    tables.removeAll(nullptr);
    return tables;
}

// The list on screen in `window`: a table that takes pulls, shown, not sliding away, on the screen
// on top (or in a window without screens). Where two qualify, the one holding the focus.
TableView *listOnScreen(QWidget *window)
{
    TableView *found = nullptr;
    const QWidget *focus = QApplication::focusWidget();
    const ScreenOnTop top = screenOnTop(window);
    for (const QPointer<TableView> &table : reloadableTables()) {
        if (table->window() != window || !table->isVisible() || !table->isEnabled() || ClickGuard::isHeld(table))
            continue;
        const bool onTop = top.screen ? top.screen->isAncestorOf(table) : screenAround(table) == nullptr;
        if (!onTop || top.sliding)
            continue;
        if (focus && (focus == table || table->isAncestorOf(focus)))
            return table;
        if (!found)
            found = table;
    }
    return found;
}

// Sees a key when it reaches a window, that is when no widget on the way from the focus took it.
class ReloadKeyFilter : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !isReloadKey(static_cast<QKeyEvent *>(event)))
            return false;
        QWidget *window = liveWindow(watched);
        TableView *table = window ? listOnScreen(window) : nullptr;
        if (!table)
            return false;
        // A held key reloads once.
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat())
            table->triggerPullToRefresh();
        return true;
    }
};

}

bool isReloadKey(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_F5 && modifiers == Qt::NoModifier) ||
        (key->key() == Qt::Key_R && modifiers == Qt::ControlModifier) || key->matches(QKeySequence::Refresh);
}

void reloadKeysPull(TableView *table)
{
    if (!table)
        return;
    installOnce<ReloadKeyFilter>();
    if (!reloadableTables().contains(table))
        reloadableTables().append(table);
}

void returnPresses(QWidget *field, QAbstractButton *button)
{
    if (field && button)
        field->installEventFilter(new ReturnFilter(field, button));
}

void backKeysPress(QAbstractButton *back)
{
    if (!back)
        return;
    installOnce<BackKeyFilter>();
    backButtons().append(back);
    // What holds a Back button is the screen's bar, which Tab reaches after a form.
    if (QWidget *bar = back->parentWidget(); bar && !qobject_cast<ViewController *>(bar))
        FocusRing::markBar(bar);
    back->installEventFilter(new LeavingClickFilter(back, nullptr));
}

void asksBeforeLeaving(QAbstractButton *button, ViewController *screen)
{
    if (!button || !screen)
        return;
    button->installEventFilter(new LeavingClickFilter(button, screen));
    closeButtons().append({button, screen});
}

QAbstractButton *leavingButton(const ViewController *screen)
{
    if (!screen)
        return nullptr;
    for (const QPointer<QAbstractButton> &back : backButtons()) {
        if (back->isVisible() && screenOf(back) == screen)
            return back;
    }
    for (const CloseButton &close : closeButtons()) {
        if (close.screen == screen && close.button->isVisible())
            return close.button;
    }
    return nullptr;
}

void backKeysClose(ViewController *overlay, std::function<void()> close)
{
    if (!overlay || !close)
        return;
    installOnce<BackKeyFilter>();
    overlays().append({overlay, std::move(close)});
}

void backKeysCloseLayer(QWidget *layer, std::function<void()> close, ViewController *draftOf)
{
    if (!layer || !close)
        return;
    installOnce<BackKeyFilter>();
    Layer entry;
    entry.target = layer;
    entry.close = std::move(close);
    entry.draftOf = draftOf;
    registered<Layer>().append(entry);
}

void escapeCloses(QWidget *open, std::function<void()> close)
{
    if (open && close)
        registered<OpenThing>().append({open, std::move(close)});
}

bool closeOpenIn(QWidget *scope)
{
    if (!scope)
        return false;
    for (const OpenThing &thing : QList<OpenThing>(registered<OpenThing>())) {
        if (!thing.target || !thing.target->isVisible() || !scope->isAncestorOf(thing.target))
            continue;
        const QPointer<QWidget> open = thing.target;
        thing.close();
        // One that stays shown (a list that is always there) is nothing open.
        if (!open || !open->isVisible())
            return true;
    }
    return false;
}

bool pressBack(QWidget *window)
{
    return window && BackKeyFilter::goBackIn(window, true, true);
}

}
