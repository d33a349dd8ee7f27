#include "platform/ui/keyactions.h"

#include "platform/ui/alert.h"
#include "platform/ui/clickguard.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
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

// Where a click on the button's middle would land: on the button, not on whatever covers it.
bool uncovered(QAbstractButton *button)
{
    QWidget *window = button->window();
    const QWidget *hit = window->childAt(button->mapTo(window, button->rect().center()));
    return hit == button || button->isAncestorOf(hit);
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

QList<QPointer<QAbstractButton>> &backButtons()
{
    static QList<QPointer<QAbstractButton>> buttons;
    buttons.removeAll(nullptr);
    return buttons;
}

struct Overlay
{
    QPointer<ViewController> screen;
    std::function<void()> close;
};

QList<Overlay> &overlays()
{
    static QList<Overlay> list;
    list.removeIf([](const Overlay &overlay) { return !overlay.screen; });
    return list;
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

// Sees a key when it reaches a window, that is when no widget on the way from the focus took it.
class BackKeyFilter : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        QWidget *window = liveWindow(watched);
        if (!window)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        if (!escape && !key->matches(QKeySequence::Back))
            return false;
        // A held key goes back once.
        return goBackIn(window, escape, !key->isAutoRepeat());
    }

public:
    // Takes the key for the one Back button a click could reach (none while a screen of the window
    // slides): Escape first closes an open list, a screen holding a draft asks, else it goes back.
    static bool goBackIn(QWidget *window, bool escape, bool act)
    {
        // An overlay on top of everything closes first.
        if (const std::optional<Overlay> overlay = overlayOnTop(window)) {
            if (!act)
                return true;
            if (escape && overlay->screen->closeOpenList())
                return true;
            overlay->close();
            return true;
        }
        bool held = false;
        QAbstractButton *target = nullptr;
        if (SidePanelController *panels = openSidePanels(window)) {
            // A side panel slid open (the menu, the chat list) closes first, unless it shows a Back
            // button of its own (the screen beside it takes no clicks meanwhile).
            target = reachableBack(window, &held, openSide(panels));
            if (!target && !held) {
                if (act)
                    panels->showCenterPanel(true);
                return true;
            }
        } else {
            target = reachableBack(window, &held, nullptr);
        }
        if (held)
            return true;
        if (!target)
            return false;
        if (!act)
            return true;
        ViewController *screen = screenOf(target);
        if (screen && escape && screen->closeOpenList())
            return true;
        if (screen && screen->holdsDraft()) {
            askBeforeLeaving(screen, target);
            return true;
        }
        target->click();
        return true;
    }

private:
    // The overlay shown in `window` whose middle no other widget covers.
    static std::optional<Overlay> overlayOnTop(QWidget *window)
    {
        for (const Overlay &overlay : overlays()) {
            ViewController *screen = overlay.screen;
            if (screen->window() != window || !screen->isVisible() || ClickGuard::isHeld(screen))
                continue;
            const QWidget *hit = window->childAt(screen->mapTo(window, screen->rect().center()));
            if (hit == screen || screen->isAncestorOf(hit))
                return overlay;
        }
        return std::nullopt;
    }

    static SidePanelController *openSidePanels(QWidget *window)
    {
        QList<SidePanelController *> all = window->findChildren<SidePanelController *>();
        if (auto *itself = qobject_cast<SidePanelController *>(window))
            all.prepend(itself);
        for (SidePanelController *panels : all) {
            if (panels->isVisible() && panels->visiblePanel() != SidePanelController::Visible::Center)
                return panels;
        }
        return nullptr;
    }

    // The side panel that is open.
    static ViewController *openSide(SidePanelController *panels)
    {
        return panels->visiblePanel() == SidePanelController::Visible::Left ? panels->leftPanel()
                                                                            : panels->rightPanel();
    }

    // The one Back button of the window (of `within` only, when given) a click could reach.
    static QAbstractButton *reachableBack(QWidget *window, bool *held, QWidget *within)
    {
        QAbstractButton *target = nullptr;
        for (const QPointer<QAbstractButton> &back : backButtons()) {
            if (!back || back->window() != window || !back->isVisible() || !back->isEnabled())
                continue;
            if (within && !within->isAncestorOf(back))
                continue;
            if (!pressable(back)) {
                *held = true;
                return nullptr;
            }
            if (!uncovered(back))
                continue;
            if (target) {
                *held = false;
                return nullptr;
            }
            target = back;
        }
        return target;
    }

    // The screen a Back button leaves: the one it sits on, or the top of the stack whose bar holds it.
    static ViewController *screenOf(QWidget *button)
    {
        for (QWidget *w = button->parentWidget(); w; w = w->parentWidget()) {
            if (auto *navigation = qobject_cast<NavigationController *>(w))
                return navigation->topViewController();
            if (auto *screen = qobject_cast<ViewController *>(w))
                return screen;
        }
        return nullptr;
    }

    static void askBeforeLeaving(ViewController *screen, QAbstractButton *back)
    {
        QPointer<QAbstractButton> button(back);
        Alert::showCautious(DiscardTitle, DiscardMessage, screen, KeepButton, {DiscardButton}, [button](int index) {
            if (index == 1 && pressable(button))
                button->click();
        });
    }
};

QList<QPointer<TableView>> &reloadableTables()
{
    static QList<QPointer<TableView>> tables;
    tables.removeAll(nullptr);
    return tables;
}

// The screen a widget is part of: the nearest screen among its ancestors.
const ViewController *screenAround(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *screen = qobject_cast<const ViewController *>(w))
            return screen;
    }
    return nullptr;
}

// The list on screen in `window`: a table that takes pulls, shown, not sliding away, whose
// middle lies on its own screen (not under a panel, an alert or a screen pushed over it). Where
// two qualify, the one holding the focus.
TableView *listOnScreen(QWidget *window)
{
    TableView *found = nullptr;
    const QWidget *focus = QApplication::focusWidget();
    for (const QPointer<TableView> &table : reloadableTables()) {
        if (table->window() != window || !table->isVisible() || !table->isEnabled() || ClickGuard::isHeld(table))
            continue;
        const QWidget *hit = window->childAt(table->mapTo(window, table->rect().center()));
        if (!hit || screenAround(hit) != screenAround(table))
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
}

void backKeysClose(ViewController *overlay, std::function<void()> close)
{
    if (!overlay || !close)
        return;
    installOnce<BackKeyFilter>();
    overlays().append({overlay, std::move(close)});
}

bool pressBack(QWidget *window)
{
    return window && BackKeyFilter::goBackIn(window, true, true);
}

}
