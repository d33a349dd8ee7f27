#pragma once

#include "platform/ui/focusring.h"

#include <QRect>

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWidget;

// A tap as the phone counts one: a left press and a release inside the same view. While taps are
// off the view lets its mouse events through to the parent (a table row takes them). A view that
// takes taps takes the keyboard's focus from Tab, shows the focus ring, and Return or Space taps it
// once.
class TapGesture
{
public:
    explicit TapGesture(QWidget *view)
        : m_view(view)
    {
    }

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // Feed the view's press; it is taken only when a tap may start.
    void press(QMouseEvent *event);
    // Feed the view's release; true when it completes a tap inside `bounds`.
    bool release(QMouseEvent *event, const QRect &bounds);
    // Feed the view's key press; true when the key taps it.
    bool key(QKeyEvent *event);
    // Draws the ring at the end of the view's paint while it has the focus.
    void paintFocus(QPainter &painter, qreal cornerRadius = 0) const;

private:
    QWidget *m_view;
    bool m_enabled = false;
    bool m_pressed = false;
    FocusRing::KeyActivation m_keyActivation;
};
