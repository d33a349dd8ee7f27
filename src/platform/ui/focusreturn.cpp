/*
 * Puts keyboard focus back in a screen after another screen or an overlay covered it. leave()
 * stores the focused widget for each screen in a static table. comeBack() takes that entry out, so
 * it is used once, and focuses the widget only if it is still inside the screen, visible and
 * enabled. overlaid() attaches a watcher to the overlay that refocuses the earlier widget when the
 * overlay hides.
 */
#include "platform/ui/focusreturn.h"

#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>

namespace FocusReturn {
namespace {

// Gives the focus back to `before` when the overlay it watches hides.
class BackFromOverlay : public QObject
{
public:
    BackFromOverlay(QWidget *overlay, QWidget *focus)
        : QObject(overlay)
        , before(focus)
    {
        overlay->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched == parent() && before && before->isVisible() &&
            before->isEnabled()) {
            const QWidget *focus = QApplication::focusWidget();
            // Refocuses only when the focus is lost, still on or inside the overlay, or hidden; a
            // focus the member already moved elsewhere is left alone.
            if (!focus || focus == watched || static_cast<QWidget *>(watched)->isAncestorOf(focus) ||
                !focus->isVisible())
                before->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

private:
    QPointer<QWidget> before;
};

QHash<const ViewController *, QPointer<QWidget>> &leftIn()
{
    static QHash<const ViewController *, QPointer<QWidget>> left;
    // Drops entries whose widget was destroyed on every access, so the table never keeps dead
    // widgets.
    left.removeIf([](const auto &entry) { return !entry.value(); });
    return left;
}

}

void leave(ViewController *screen)
{
    QWidget *focus = QApplication::focusWidget();
    if (!screen || !focus || !screen->isAncestorOf(focus))
        return;
    for (QWidget *w = focus->parentWidget(); w && w != screen; w = w->parentWidget()) {
        if (auto *list = qobject_cast<TableView *>(w))
            focus = list;
    }
    leftIn().insert(screen, focus);
}

void overlaid(QWidget *overlay)
{
    QWidget *focus = QApplication::focusWidget();
    if (overlay && focus && focus != overlay && !overlay->isAncestorOf(focus))
        new BackFromOverlay(overlay, focus);
}

void comeBack(ViewController *screen)
{
    const QPointer<QWidget> focus = screen ? leftIn().take(screen) : nullptr;
    if (focus && screen->isAncestorOf(focus) && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}

}
