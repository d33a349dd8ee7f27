#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;

// Fonts and colours as the screens name them: sizes in points of the 320-point-wide screen
// (one pixel each), colours as six-digit hexadecimal text.
namespace ShellStyle {
QFont systemFont(qreal size);
QFont boldSystemFont(qreal size);
QColor color(const QString &hex, qreal alpha = 1.0);
// Text colour and background of a label without a style sheet.
void setLabelColors(QLabel *label, const QColor &text, const QColor &background = Qt::transparent);
}
