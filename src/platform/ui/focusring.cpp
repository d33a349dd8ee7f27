#include "platform/ui/focusring.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QStyleHints>
#include <QWidget>

#include <algorithm>

namespace FocusRing {

QColor color()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

void paint(QPainter &painter, const QRectF &bounds, qreal cornerRadius)
{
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
