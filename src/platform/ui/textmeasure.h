#pragma once

#include "platform/boundedtext.h"

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextOption>

class QStaticText;

// Text measuring for row heights and label sizes. Lines break between words, and inside a word
// only when it is longer than the line; labels draw with the same `WrapMode`, so a row is as tall
// as its text. Empty text measures 0 x 0.
namespace TextMeasure {
inline constexpr QTextOption::WrapMode WrapMode = QTextOption::WrapAtWordBoundaryOrAnywhere;
// The mode that gives `text` the lines WrapMode gives it, at less cost: a text with no place to
// break between words (a long link, a key held down) is broken anywhere at once, instead of each
// line first being tried at word boundaries across the whole rest of the text.
QTextOption::WrapMode wrapModeFor(const QString &text);
// Measures the bounded text.
QSizeF size(const QString &text, const QFont &font, const QSizeF &constraint);
qreal height(const QString &text, const QFont &font, qreal width, qreal maxHeight = 40000);
// Lays `text` out into `staticText` once, so drawing it never shapes again: line breaks kept,
// wrapped at `width` with `wrapMode` (by default the mode size() measures with, so the text
// drawn takes exactly the lines measured); a `width` below 0 keeps it on one line.
void prepareStatic(QStaticText &staticText, const QString &text, const QFont &font, qreal width,
                   QTextOption::WrapMode wrapMode = WrapMode, Qt::Alignment alignment = Qt::AlignLeft);
// The text as it shows in at most `lines` lines of `width`: whole when it fits, else cut after the
// last line that shows, that line ending in an ellipsis.
QString elidedLines(const QString &text, const QFont &font, qreal width, int lines);
// The system font of the given point size, as layouts name it ("system font 12").
QFont systemFont(qreal pointSize, bool bold = false);
}
