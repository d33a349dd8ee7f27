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
// order they sit in, left to right. It is marked as a bar (markBar).
void tabAlong(QWidget *bar);
// Marks `bar` as a screen's bar at the top, whose controls Tab reaches after a form's (openForm).
void markBar(QWidget *bar);

// Tab and Shift+Tab go round the controls of `scope` (a pop-up or a sheet laid over the screens)
// and never leave it for the screen under it. The scope's focusNextPrevChild() calls tabWithin().
void keepTabWithin(QWidget *scope);
// Whether `scope` was told to keep Tab within it.
bool keepsTabWithin(const QWidget *scope);
// The nearest scope around `widget` that Tab keeps within, or null.
QWidget *tabScopeOf(const QWidget *widget);
// Moves the focus to the next (or previous) control of `scope` in reading order, round from its
// last to its first; a list counts as one control (its rows take Tab themselves). Always true.
bool tabWithin(QWidget *scope, bool next);
// Gives the keyboard to `scope`: its list when it shows one, else the first control Tab reaches in
// it, else the scope itself. With Tab as the reason, a list makes its first row in view current.
void focusInto(QWidget *scope, Qt::FocusReason reason = Qt::TabFocusReason);

// Whether the member sees `widget` once it has the keyboard: its rectangle shows through the
// rectangle of everything that holds it up to `root` (the window when null), where what a scroll
// area scrolls counts wherever it lies, since the area brings a control into view as it takes the
// keyboard (scrollToFocus). A page of a paged view slid aside, or a part cut off by its holder,
// does not show. Tab never stops where this is false.
bool showsWhenFocused(const QWidget *widget, const QWidget *root = nullptr);

// A screen that holds a form (a field to type in, outside its lists) opens with the keyboard in
// its first field, and Tab goes through the form in reading order, field to field and on to its
// other controls, then to the controls of its bar at the top. Other screens are left as they are.
void openForm(QWidget *screen);
// A field the member types into: a text field or area, not shown read-only, not the editor of a
// date or a choice.
bool isTypingField(const QWidget *widget);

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
