#include "platform/ui/tapgesture.h"

#include <QMouseEvent>

void TapGesture::press(QMouseEvent *event)
{
    if (!m_enabled || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
}

bool TapGesture::release(QMouseEvent *event, const QRect &bounds)
{
    if (!m_enabled) {
        event->ignore();
        return false;
    }
    const bool wasPressed = m_pressed;
    m_pressed = false;
    event->accept();
    return wasPressed && bounds.contains(event->position().toPoint());
}
