#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

#include <optional>
#include <vector>

class QKeyEvent;
class QWidget;

// The member's zoom of the whole client, in percent of the desktop's own scale. Qt widgets take a
// scale only when the application object is made (the public QT_SCALE_FACTOR), so the keys change
// a remembered setting and say that it applies at the next start; the start applies it, unless the
// member's own environment already sets a scale.
namespace Zoom {

// The settings key of the remembered zoom ("zoomPercent"); absent: 100.
extern const QString SettingsKey;
constexpr int DefaultPercent = 100;

// The steps the keys move through, from 50 to 200.
const std::vector<int> &steps();
// The remembered zoom, on a step (an unreadable or out-of-range value reads as the nearest one).
int stored();
// The step after `percent` going up (`direction` > 0), down (< 0), or 100 (0); held at the ends.
int next(int percent, int direction);

// Ctrl+plus (or Ctrl+=), Ctrl+minus and Ctrl+0 that reach `window` (no widget on the way took them)
// change the remembered zoom by a step, or back to 100, and say at once in a notice that the new
// size applies at the next start.
void keysChangeZoom(QWidget *window);
// 1 for a zoom-in key, -1 for zoom-out, 0 for the reset key; none for any other key.
std::optional<int> directionOf(const QKeyEvent *key);

// The environment variables a member sets to scale Qt applications; with any of them set (and not
// empty), the remembered zoom is left alone.
const std::vector<const char *> &scaleVariables();
// What QT_SCALE_FACTOR should be at start for the remembered zoom in `environment`: none at 100 %
// or when the environment sets any scale variable; else the factor ("1.25").
std::optional<QByteArray> scaleFactorForStart(const QProcessEnvironment &environment);
// Before the application object exists: applies the remembered zoom as above. Reads the settings
// file, so the organisation and application names must be set first.
void applyAtStart();

}
