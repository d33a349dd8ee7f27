#include "platform/ui/focusring.h"

#include "platform/ui/tableview.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStyleHints>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace FocusRing {

namespace {

// Which the member used last, keys or the mouse. The focus also moves without a key (a screen
// hidden under a new one hands its focus on, a closed panel gives it back): the ring shows where
// the keyboard is only while the member is using keys.
class InputWatch : public QObject
{
public:
    using QObject::QObject;
    bool keys = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // The widget taking the focus is the application's focus widget by the time it hears it;
        // comparing pointers asks nothing of `watched`, which may be an item of a library built
        // without type information (the web engine's).
        if (type == QEvent::FocusIn) {
            QWidget *focus = QApplication::focusWidget();
            if (focus && static_cast<QObject *>(focus) == watched)
                return focusArrived(focus, static_cast<QFocusEvent *>(event)->reason());
        }
        // A list opens its row's context menu from the Menu key itself (TableView): the one the
        // window system makes of that key as well would open it a second time.
        if (type == QEvent::ContextMenu && event->spontaneous() &&
            static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard && insideList(watched))
            return true;
        const bool key = type == QEvent::KeyPress || type == QEvent::ShortcutOverride;
        const bool pointer = type == QEvent::MouseButtonPress || type == QEvent::TouchBegin;
        if ((key && !keys) || (pointer && keys)) {
            keys = key;
            // The control that has the focus shows or drops its ring now.
            if (QWidget *focus = QApplication::focusWidget())
                focus->update();
        }
        return false;
    }

private:
    static bool insideList(QObject *watched)
    {
        for (QObject *o = watched; o; o = o->parent()) {
            if (qobject_cast<TableView *>(o))
                return true;
            if (o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
                break;
        }
        return false;
    }

    // A control the keys reached shows: the scroll areas holding it bring it into view. Tab passes
    // over a control the member would not see (one on a page slid aside) to the next one they
    // would, as it does over a hidden one.
    static bool focusArrived(QWidget *widget, Qt::FocusReason reason)
    {
        const bool byTab = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        if (byTab && !showsWhenFocused(widget)) {
            const bool next = reason == Qt::TabFocusReason;
            for (QWidget *w = next ? widget->nextInFocusChain() : widget->previousInFocusChain(); w && w != widget;
                 w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
                if (w->window() == widget->window() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
                    w->isVisible() && w->isEnabled() && showsWhenFocused(w)) {
                    w->setFocus(reason);
                    return true;
                }
            }
            return false;
        }
        if (byTab || reason == Qt::OtherFocusReason || reason == Qt::ShortcutFocusReason)
            scrollIntoView(widget);
        return false;
    }

    static void scrollIntoView(QWidget *widget)
    {
        // The innermost area first, so that each area out from it shows what the inner one shows.
        for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(w);
            if (area && area->widget() && area->widget()->isAncestorOf(widget))
                area->ensureWidgetVisible(widget);
        }
    }
};

QPointer<InputWatch> &inputWatch()
{
    static QPointer<InputWatch> watch;
    return watch;
}

void watchInput()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && !inputWatch()) {
        inputWatch() = new InputWatch(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(inputWatch());
    }
}

}

// From the start of the application, before any press.
Q_COREAPP_STARTUP_FUNCTION(watchInput)

bool shown()
{
    return inputWatch() && inputWatch()->keys;
}

QColor color()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

void paint(QPainter &painter, const QRectF &bounds, qreal cornerRadius)
{
    if (!shown())
        return;
    painter.save();
    painter.setClipping(false);
    painter.setOpacity(1.0);
    // Unblended, so the ring keeps its colour on any background.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    const auto draw = [&](const QColor &colour, int width, qreal inset) {
        painter.setPen(QPen(colour, width));
        const QRectF ring = bounds.adjusted(inset, inset, -inset, -inset);
        if (cornerRadius > inset)
            painter.drawRoundedRect(ring, cornerRadius - inset, cornerRadius - inset);
        else
            painter.drawRect(ring);
    };
    draw(color(), 2, 1);
    // A white line inside it, so the ring shows on a button of its own colour (a blue send
    // button) as on a white row.
    draw(Qt::white, 1, 2.5);
    painter.restore();
}

bool isActivationKey(const QKeyEvent *key)
{
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
}

bool KeyActivation::accept(const QKeyEvent *key)
{
    if (key->isAutoRepeat())
        return false;
    if (m_last.isValid() && m_last.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval())
        return false;
    m_last.start();
    return true;
}

namespace {
const char *const TabScopeProperty = "quorviaTabScope";
const char *const BarProperty = "quorviaBar";
}

void markBar(QWidget *bar)
{
    if (bar)
        bar->setProperty(BarProperty, true);
}

void keepTabWithin(QWidget *scope)
{
    if (scope)
        scope->setProperty(TabScopeProperty, true);
}

bool keepsTabWithin(const QWidget *scope)
{
    return scope && scope->property(TabScopeProperty).toBool();
}

QWidget *tabScopeOf(const QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w->property(TabScopeProperty).toBool())
            return w;
    }
    return nullptr;
}

namespace {

// The controls Tab reaches in `scope` in reading order, leaving out a list's rows, which the list
// takes Tab through itself.
QList<QWidget *> outerTabStopsIn(const QWidget *scope)
{
    QList<QWidget *> stops = tabStopsIn(scope);
    const QList<QWidget *> all = stops;
    stops.removeIf([&all](const QWidget *stop) {
        return std::any_of(all.cbegin(), all.cend(), [stop](const QWidget *outer) {
            return outer != stop && qobject_cast<const TableView *>(outer) && outer->isAncestorOf(stop);
        });
    });
    return stops;
}

bool insideList(const QWidget *widget, const QWidget *scope)
{
    for (const QWidget *w = widget->parentWidget(); w && w != scope; w = w->parentWidget()) {
        if (qobject_cast<const TableView *>(w))
            return true;
    }
    return false;
}

}

bool showsWhenFocused(const QWidget *widget, const QWidget *root)
{
    QRect part = widget->rect();
    for (const QWidget *w = widget; w != root && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *holder = w->parentWidget();
        if (!holder)
            break;
        part.translate(w->pos());
        // What a scroll area scrolls comes into view as it takes the keyboard: the area's own
        // (a QScrollArea's widget, a list's rows and bands) shows in its viewport.
        const auto *area = qobject_cast<const QAbstractScrollArea *>(holder->parentWidget());
        const bool scrolls = area && area->viewport() == holder &&
            (qobject_cast<const TableView *>(area) ||
             (qobject_cast<const QScrollArea *>(area) && static_cast<const QScrollArea *>(area)->widget() == w));
        part = scrolls ? QRect(QPoint(0, 0), part.size().boundedTo(holder->size())) : part & holder->rect();
        if (part.isEmpty())
            return false;
    }
    return true;
}

bool isTypingField(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent))
        return false;
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    return false;
}

void openForm(QWidget *screen)
{
    if (!screen)
        return;
    // A scroll area that holds the form's parts (its fields, a strip of pictures) is no stop of its
    // own: Tab goes to what it holds, and shows it.
    for (QScrollArea *area : screen->findChildren<QScrollArea *>())
        area->setFocusPolicy(Qt::NoFocus);
    const QList<QWidget *> stops = outerTabStopsIn(screen);
    const auto first = std::find_if(stops.cbegin(), stops.cend(), [screen](const QWidget *stop) {
        return isTypingField(stop) && !insideList(stop, screen);
    });
    if (first == stops.cend())
        return;
    // The bar at the top (Back, the send button) comes after the form.
    const auto inBar = [screen](const QWidget *stop) {
        for (const QWidget *w = stop; w && w != screen; w = w->parentWidget()) {
            if (w->property(BarProperty).toBool())
                return true;
        }
        return false;
    };
    QList<QWidget *> chain;
    QList<QWidget *> bar;
    for (QWidget *stop : stops)
        (inBar(stop) ? bar : chain).append(stop);
    chain += bar;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i), chain.at(i + 1));
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || !screen->isAncestorOf(focus) || !isTypingField(focus))
        (*first)->setFocus(Qt::OtherFocusReason);
}

bool tabWithin(QWidget *scope, bool next)
{
    const QList<QWidget *> stops = outerTabStopsIn(scope);
    if (stops.isEmpty()) {
        scope->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    const QWidget *focus = QApplication::focusWidget();
    const auto holding = std::find_if(stops.cbegin(), stops.cend(), [focus](const QWidget *stop) {
        return stop == focus || stop->isAncestorOf(focus);
    });
    qsizetype at = holding == stops.cend() ? (next ? -1 : stops.size()) : holding - stops.cbegin();
    at = (at + (next ? 1 : -1) + stops.size()) % stops.size();
    stops.at(at)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void focusInto(QWidget *scope, Qt::FocusReason reason)
{
    for (TableView *list : scope->findChildren<TableView *>()) {
        if (list->isVisible() && list->isEnabled() && list->focusPolicy() != Qt::NoFocus) {
            list->setFocus(reason);
            return;
        }
    }
    tabStopsIn(scope).value(0, scope)->setFocus(reason);
}

void tabAlong(QWidget *bar)
{
    markBar(bar);
    QList<QWidget *> controls;
    for (QObject *child : bar->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (control && (control->focusPolicy() & Qt::TabFocus))
            controls.append(control);
    }
    std::stable_sort(controls.begin(), controls.end(),
                     [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
    for (qsizetype i = 0; i + 1 < controls.size(); ++i)
        QWidget::setTabOrder(controls.at(i), controls.at(i + 1));
}

}
