#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

// Text measuring for row heights and label sizes, wrapping at any character as the phone's
// "character wrapping" does (a long word without spaces still wraps). Empty text measures 0 x 0.
namespace TextMeasure {
QSizeF size(const QString &text, const QFont &font, const QSizeF &constraint);
qreal height(const QString &text, const QFont &font, qreal width, qreal maxHeight = 40000);
// The system font of the given point size, as layouts name it ("system font 12").
QFont systemFont(qreal pointSize, bool bold = false);
}
