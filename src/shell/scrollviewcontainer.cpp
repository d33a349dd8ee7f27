/*
 * Re-sends wheel and mouse events that reach the container to the viewport of the scroll area it
 * holds, so drags and wheels on its empty area scroll that view. The scroll area is held by
 * QPointer, so it becomes null once destroyed. Each handler tries forward first and falls back to
 * QWidget's default when there is no scroll view.
 */
#include "shell/scrollviewcontainer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

ScrollViewContainer::ScrollViewContainer(QWidget *parent)
    : QWidget(parent)
{
}

// point is in the container's coordinates. An empty spot maps to the scroll view even when the
// scroll view lies elsewhere in the box.
QWidget *ScrollViewContainer::hitTest(const QPoint &point) const
{
    if (!rect().contains(point))
        return nullptr;
    QWidget *hit = childAt(point);
    if (!hit)
        return m_scrollView;
    return hit;
}

// Positions are remapped through the global position because the viewport's origin differs from
// the container's. Returns sendEvent's result, or false when no scroll view is set or it has been
// destroyed.
bool ScrollViewContainer::forward(QEvent *event)
{
    if (!m_scrollView)
        return false;
    QWidget *target = m_scrollView->viewport();
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPointF local = target->mapFromGlobal(wheel->globalPosition());
        QWheelEvent copy(local, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                         wheel->modifiers(), wheel->phase(), wheel->inverted());
        return QApplication::sendEvent(target, &copy);
    }
    // Any non-wheel event is treated as a mouse event; only the three mouse handlers pass one in.
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF local = target->mapFromGlobal(mouse->globalPosition());
    QMouseEvent copy(mouse->type(), local, mouse->globalPosition(), mouse->button(), mouse->buttons(),
                     mouse->modifiers());
    return QApplication::sendEvent(target, &copy);
}

void ScrollViewContainer::wheelEvent(QWheelEvent *event)
{
    if (!forward(event))
        QWidget::wheelEvent(event);
}

void ScrollViewContainer::mousePressEvent(QMouseEvent *event)
{
    if (!forward(event))
        QWidget::mousePressEvent(event);
}

void ScrollViewContainer::mouseMoveEvent(QMouseEvent *event)
{
    if (!forward(event))
        QWidget::mouseMoveEvent(event);
}

void ScrollViewContainer::mouseReleaseEvent(QMouseEvent *event)
{
    if (!forward(event))
        QWidget::mouseReleaseEvent(event);
}
