#pragma once

#include <QColor>
#include <QElapsedTimer>

class QKeyEvent;
class QPainter;
class QRectF;
class QWidget;

// Where the keyboard is: a ring in the palette's highlight colour around the button, link or row
// that Return or Space would act on. Controls take this focus from Tab only, never from a click,
// so a click leaves the focus where the member was typing.
namespace FocusRing {

QColor color();
// Whether rings show: from the member's key press until their next mouse press, as desktops show
// where the keyboard is only to a member using keys.
bool shown();
// Draws the ring just inside `bounds`, with the control's own corner radius, while rings show.
void paint(QPainter &painter, const QRectF &bounds, qreal cornerRadius = 0);

// Return, Enter or Space with no modifier (the keypad's Enter too).
bool isActivationKey(const QKeyEvent *key);

// Tab takes the controls of `bar` (a row of controls side by side, whoever added them) in the
// order they sit in, left to right.
void tabAlong(QWidget *bar);

// Return, Enter and Space act once on a focused control: the repeats of a held key do nothing, and
// neither does a second press within the double-click interval, as a double click acts once.
class KeyActivation
{
public:
    // For a key that would activate the control now: true when it may act.
    bool accept(const QKeyEvent *key);

private:
    QElapsedTimer m_last;
};

}
