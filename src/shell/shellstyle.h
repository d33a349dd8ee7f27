#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class Button;
class QLabel;
class QWidget;

// Fonts and colours as the screens name them: sizes in points of the 320-point-wide screen
// (one pixel each), colours as six-digit hexadecimal text.
namespace ShellStyle {
QFont systemFont(qreal size);
QFont boldSystemFont(qreal size);
QColor color(const QString &hex, qreal alpha = 1.0);
// A plain view (or the screen itself) filled with one colour.
void setBackgroundColor(QWidget *view, const QColor &color);
// The common start of the screens with a bar: the screen's grey background and the dark 44-point
// bar across its top, just under the status bar's band. Returns the bar.
QWidget *addTopBar(QWidget *screen);
// The white "Back" button with its arrow at the left end of a top bar.
Button *addBackButton(QWidget *bar);
// Text colour and background of a label without a style sheet.
void setLabelColors(QLabel *label, const QColor &text, const QColor &background = Qt::transparent);
// A label for site text (plain text only) at `frame`, letting taps through to what is under it.
QLabel *plainLabel(QWidget *parent, const QFont &font, const QColor &color, const QRect &frame);
// A bar's title beside a button on its left that ends at `left`: centred on the bar while it fits
// between that button and its mirror image, else from `left` to the bar's end less a margin, and
// only what is longer still ends in an ellipsis.
void setBarTitle(QLabel *label, const QString &text, int left);
// The platform's "add contact" glyph: a plus in a circle, drawn in the tint colour.
QImage contactAddImage(const QColor &tint);
}
