#pragma once

#include "platform/ui/drafts.h"

#include <QString>

#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;
class SidePanelController;
class TableView;
class ViewController;

// The desktop's keys for what the phone does with a tap: Return presses the send button of the
// field being typed in, and Escape or Alt+Left presses the Back button of the screen on top. A key
// presses its button only while it is shown and enabled and no screen on the way slides, so a
// quick second key never acts twice. Before Back, Escape closes a small list open on the screen,
// and a screen holding a draft asks whether to throw it away (Drafts).
namespace KeyActions {

// The question a key asks before it leaves a draft; the Discard button is 1.
using Drafts::DiscardButton;
using Drafts::DiscardMessage;
using Drafts::DiscardTitle;
using Drafts::KeepButton;

// Return and Enter in `field` press `button` and never reach the field. In a multi-line field
// Shift+Return still starts a new line.
void returnPresses(QWidget *field, QAbstractButton *button);

// Escape and the desktop's Back key (Alt+Left) press `back` while its screen is the one on top. The
// keys go first to the widget with the focus, so a field, a viewer or an alert that uses them keeps
// them.
// A click on `back` (or Space or Return on it) while its screen holds a draft asks first, as the keys do.
void backKeysPress(QAbstractButton *back);
// A click on `button` (or Space or Return on it) leaves `screen`: while the screen holds a draft, the draft
// question comes first and the button acts only once the member threw the draft away.
void asksBeforeLeaving(QAbstractButton *button, ViewController *screen);
// The shown button that leaves `screen`: its Back button, or the close button of a screen laid
// over the window; null when it has none.
QAbstractButton *leavingButton(const ViewController *screen);

// Escape and Alt+Left close `overlay`, a screen laid over the whole window whose close button may
// be hidden (a viewer whose controls fade away), while it is the screen on top: Escape first closes a list open
// on it (its closeOpenList), then `close` runs (after the draft question when it holds a draft). They reach it wherever
// the focus is, unless a widget on the way took the key.
void backKeysClose(ViewController *overlay, std::function<void()> close);

// Escape and Alt+Left take `layer` away, a widget laid over the whole window that is no screen (a
// zoomed picture, a sheet), while it is shown: `close` runs, never the Back of the screen under it.
// When `draftOf` is given, the layer holds that screen's draft and the draft question comes first.
// They reach it wherever the focus is, unless a widget on the way took the key.
void backKeysCloseLayer(QWidget *layer, std::function<void()> close, ViewController *draftOf = nullptr);

// Escape closes `open` (a small list or panel a screen shows over its content: a choice list, the
// sticker panel) by `close` while it is shown, before the screen goes Back or asks its draft
// question. It counts as closed once `close` has hidden it.
void escapeCloses(QWidget *open, std::function<void()> close);
// Closes what is open in `scope` (registered with escapeCloses and shown); whether something was.
bool closeOpenIn(QWidget *scope);

// The screen on top of `window`, as its containers say: from the window's own screen down through
// the screen laid over it last (a viewer, the search), a stack's top screen and a side-panel
// shell's panel in view. The keys act on it, wherever it was opened from.
struct ScreenOnTop
{
    ViewController *screen = nullptr;
    // The screen is one laid over another (registered with backKeysClose).
    bool overlay = false;
    // The side panels slid open on the way to it, if any.
    SidePanelController *openPanels = nullptr;
    // A screen on the way slides in or out.
    bool sliding = false;
};
ScreenOnTop screenOnTop(QWidget *window);

// Presses the Back button of `window`'s screen shown, as Escape would when it reaches the window;
// false when none could take a click. For a view that keeps every key for itself (a web page).
bool pressBack(QWidget *window);

// F5 and Ctrl+R, the desktop's reload keys, pull `table` to refresh while it is the list on screen
// (shown, on the screen on top, not sliding away), wherever the focus is in its window, unless a
// widget on the way took the key.
void reloadKeysPull(TableView *table);
// Whether `key` is one of the reload keys.
bool isReloadKey(const QKeyEvent *key);

}
