/*
 * Turns a view's mouse presses, releases and activation keys into taps, and draws its focus ring.
 * A left press sets a mark, and a release reports a tap only when that mark was set and the
 * release point lies inside the bounds. While disabled, every event is ignored so that it reaches
 * the parent.
 */
#include "platform/ui/tapgesture.h"

#include "platform/ui/clickguard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

void TapGesture::setEnabled(bool enabled)
{
    m_enabled = enabled;
    m_view->setFocusPolicy(enabled ? Qt::TabFocus : Qt::NoFocus);
}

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
    // The mark is cleared on every enabled release, so a second release without a new press gives
    // no tap.
    m_pressed = false;
    event->accept();
    return wasPressed && bounds.contains(event->position().toPoint());
}

bool TapGesture::key(QKeyEvent *event)
{
    if (!m_enabled || !FocusRing::isActivationKey(event)) {
        event->ignore();
        return false;
    }
    // The activation key is accepted even when it gives no tap, so it never reaches the parent.
    event->accept();
    return !ClickGuard::isHeld(m_view) && m_keyActivation.accept(event);
}

void TapGesture::paintFocus(QPainter &painter, qreal cornerRadius) const
{
    if (m_enabled && m_view->hasFocus())
        FocusRing::paint(painter, QRectF(m_view->rect()), cornerRadius);
}
