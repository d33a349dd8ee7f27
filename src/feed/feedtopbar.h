#pragma once

#include "platform/ui/textmeasure.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <optional>

class Button;
class QWidget;

// The top bar that the item, composer and share screens draw themselves (they hide the
// navigation bar): the bar picture, a back button with the screen's title and, optionally, the
// blue done button at the right.
namespace FeedTopBar {

struct TopBarParts
{
    QWidget *bar = nullptr;
    Button *backButton = nullptr;
    Button *doneButton = nullptr; // null unless asked for
};

// A bar at (0, y, width, 44) inside `parent`. `backGeometry` is the back button's frame in the
// bar; `titleInsetLeft` moves the title right of the arrow. With a `doneTitle`, even an empty one
// (a phrase the site did not send), a 60-point done button fills the bar's right end.
TopBarParts build(QWidget *parent, int y, const QString &backTitle, const QRect &backGeometry, int titleInsetLeft,
                  const std::optional<QString> &doneTitle = std::nullopt);

// The screen's name on its back button, shown plain: the button widens to the bar's free width and
// a longer name ends in an ellipsis.
void setScreenTitle(Button *back, const QString &title);

// Done as the screens show it: half transparent and not touchable while there is nothing to send.
void setDoneEnabled(Button *done, bool enabled);

// Fills `widget` with `colour` (a view's background colour).
void setBackgroundColor(QWidget *widget, const QColor &colour);

// A font of the platform's system family at a size in points.
using TextMeasure::systemFont;

}
