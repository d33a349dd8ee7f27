#include "platform/ui/focusreturn.h"

#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

namespace FocusReturn {
namespace {

QHash<const ViewController *, QPointer<QWidget>> &leftIn()
{
    static QHash<const ViewController *, QPointer<QWidget>> left;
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

void comeBack(ViewController *screen)
{
    const QPointer<QWidget> focus = screen ? leftIn().take(screen) : nullptr;
    if (focus && screen->isAncestorOf(focus) && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}

}
