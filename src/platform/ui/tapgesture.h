#pragma once

#include <QRect>

class QMouseEvent;

// A tap as the phone counts one: a left press and a release inside the same view. While taps are
// off the view lets its mouse events through to the parent (a table row takes them).
class TapGesture
{
public:
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // Feed the view's press; it is taken only when a tap may start.
    void press(QMouseEvent *event);
    // Feed the view's release; true when it completes a tap inside `bounds`.
    bool release(QMouseEvent *event, const QRect &bounds);

private:
    bool m_enabled = false;
    bool m_pressed = false;
};
