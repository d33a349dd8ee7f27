#pragma once

class QWidget;
class ViewController;

// Where the keyboard was in a screen that another covers (a screen pushed over it, a side panel
// slid open), and the way back to it once that one goes.
namespace FocusReturn {

// Remembers where the focus is in `screen`, when it is there. A widget in a list stands for the
// list itself: by the time the screen comes back its cell may show another row, while the list
// keeps its current row.
void leave(ViewController *screen);
// Gives the focus back where it was in `screen`, while that is still shown.
void comeBack(ViewController *screen);
// `overlay` is being laid over the window: the keyboard goes back where it is now once the overlay
// goes out of sight, when that is still shown.
void overlaid(QWidget *overlay);

}
