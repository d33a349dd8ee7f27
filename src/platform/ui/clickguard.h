#pragma once

class QWidget;

// The one defence against a double click acting twice. A double click is two clicks on one thing:
// when the first click changed what lies under the pointer (a screen opened or closed, a panel
// slid, a row went away), the rest of that click run (the second and a third click, each within
// the double-click interval of the last) reaches nothing. A double click on a widget that stays
// (a word in a field, a picture to zoom) is delivered whole. A screen moving away takes no clicks.
namespace ClickGuard {

// Watches the application's mouse clicks from now on; a second call does nothing. Installed again
// on a new application object.
void install();

// What lies under the pointer has just changed: the rest of the click run under way, if any,
// reaches nothing. Called by whatever opens, closes or removes something under the pointer.
void changed();

// `widget` and its children take no clicks and no keys' buttons until released (a screen sliding
// away); changed() as well.
void hold(QWidget *widget);
void release(QWidget *widget);
// Whether `widget` is held, or inside a held widget.
bool isHeld(const QWidget *widget);

}
