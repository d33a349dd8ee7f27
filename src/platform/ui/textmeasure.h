#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

// Text measuring for row heights and label sizes, wrapping at any character as the phone's
// "character wrapping" does (a long word without spaces still wraps). Empty text measures 0 x 0.
namespace TextMeasure {
// More characters than any label of the window can show. Site text is cut there (with an
// ellipsis) before it is measured or laid out, so a huge text never blocks the window.
constexpr qsizetype MaxShownLength = 5000;
// `text` itself when it is no longer than MaxShownLength; else its start, cut between two
// characters, with "…" after it.
QString bounded(const QString &text);
// Measures the bounded text.
QSizeF size(const QString &text, const QFont &font, const QSizeF &constraint);
qreal height(const QString &text, const QFont &font, qreal width, qreal maxHeight = 40000);
// The system font of the given point size, as layouts name it ("system font 12").
QFont systemFont(qreal pointSize, bool bold = false);
}
