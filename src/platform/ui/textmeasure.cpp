#include "platform/ui/textmeasure.h"

#include <QApplication>
#include <QFontMetricsF>

namespace TextMeasure {

QString bounded(const QString &text)
{
    if (text.size() <= MaxShownLength)
        return text;
    qsizetype cut = MaxShownLength;
    if (text.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    return text.left(cut) + QChar(0x2026);
}

QSizeF size(const QString &text, const QFont &font, const QSizeF &constraint)
{
    if (text.isEmpty() || constraint.width() <= 0)
        return {0, 0};
    const QFontMetricsF metrics(font);
    const QRectF box = metrics.boundingRect(QRectF(QPointF(0, 0), constraint),
                                            Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop, bounded(text));
    return {qMin(box.width(), constraint.width()), qMin(box.height(), constraint.height())};
}

qreal height(const QString &text, const QFont &font, qreal width, qreal maxHeight)
{
    return size(text, font, QSizeF(width, maxHeight)).height();
}

QFont systemFont(qreal pointSize, bool bold)
{
    QFont font = QApplication::font();
    // Layouts give sizes in points of a 320-point-wide screen; pixels keep them the same on any DPI.
    font.setPixelSize(qMax(1, qRound(pointSize)));
    font.setBold(bold);
    return font;
}

}
