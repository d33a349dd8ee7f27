#pragma once

// A double click is two clicks on one thing. When the first click changed what lies under the
// pointer (a screen opened from a menu or a row, a panel closed, a row went away), the second
// click is not delivered to whatever is there now, so a quick double click never acts twice.
// A double click on the same widget (a word in a field, a picture to zoom) is delivered as ever.
namespace ClickGuard {

// Watches the application's mouse clicks from now on; a second call does nothing.
void install();

}
