#include "platform/ui/focusring.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QStyleHints>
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
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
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
    painter.setPen(QPen(color(), 2));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring = bounds.adjusted(1, 1, -1, -1);
    if (cornerRadius > 1)
        painter.drawRoundedRect(ring, cornerRadius - 1, cornerRadius - 1);
    else
        painter.drawRect(ring);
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

void tabAlong(QWidget *bar)
{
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
