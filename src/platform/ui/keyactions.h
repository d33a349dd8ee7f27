#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;
class TableView;
class ViewController;

// The desktop's keys for what the phone does with a tap: Return presses the send button of the
// field being typed in, and Escape or Alt+Left presses the Back button of the screen shown. A key
// presses its button only where a click could: shown, enabled, not covered and not on a screen that
// is sliding away, so a quick second key never acts twice. Before Back, Escape closes a small list
// open on the screen, and a screen holding a draft asks whether to throw it away.
namespace KeyActions {

// The question a key asks before it leaves a draft; the Discard button is 1.
inline const QString DiscardTitle = QStringLiteral("Discard your draft?");
inline const QString DiscardMessage = QStringLiteral("What you typed or chose here will be lost.");
inline const QString KeepButton = QStringLiteral("Keep");
inline const QString DiscardButton = QStringLiteral("Discard");

// Return and Enter in `field` press `button` and never reach the field. In a multi-line field
// Shift+Return still starts a new line.
void returnPresses(QWidget *field, QAbstractButton *button);

// Escape and the desktop's Back key (Alt+Left) press `back` while a click could reach it. The keys
// go first to the widget with the focus, so a field, a viewer or an alert that uses them keeps them.
void backKeysPress(QAbstractButton *back);

// Escape and Alt+Left close `overlay`, a screen laid over the whole window whose close button may
// be hidden (a viewer whose controls fade away), while it is on top: Escape first closes a list open
// on it (its closeOpenList), then `close` runs. They reach it wherever the focus is, unless a
// widget on the way took the key.
void backKeysClose(ViewController *overlay, std::function<void()> close);

// Presses the Back button of `window`'s screen shown, as Escape would when it reaches the window;
// false when none could take a click. For a view that keeps every key for itself (a web page).
bool pressBack(QWidget *window);

// F5 and Ctrl+R, the desktop's reload keys, pull `table` to refresh while it is the list on screen
// (shown, on the screen a click at its middle would reach, not sliding away), wherever the focus
// is in its window, unless a widget on the way took the key.
void reloadKeysPull(TableView *table);
// Whether `key` is one of the reload keys.
bool isReloadKey(const QKeyEvent *key);

}
