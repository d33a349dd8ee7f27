#include "platform/ui/textmeasure.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QStaticText>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace TextMeasure {

QTextOption::WrapMode wrapModeFor(const QString &text)
{
    if (text.isEmpty())
        return WrapMode;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    return breaks.toNextBoundary() >= text.size() ? QTextOption::WrapAnywhere : WrapMode;
}

namespace {

// The bounded text as the labels lay it out: line breaks as line separators, wrapped as they wrap.
void prepareLayout(QTextLayout &layout, const QString &text, const QFont &font)
{
    QString shown = bounded(text);
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(wrapModeFor(shown));
    layout.setTextOption(option);
}

}

QSizeF size(const QString &text, const QFont &font, const QSizeF &constraint)
{
    if (text.isEmpty() || constraint.width() <= 0)
        return {0, 0};
    // Laid out as QFontMetrics lays out text (leading between lines), with the labels' wrap mode.
    QTextLayout layout;
    prepareLayout(layout, text, font);
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(constraint.width());
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = qMax(width, line.naturalTextWidth());
    }
    layout.endLayout();
    return {qMin(width, constraint.width()), qMin(qMax(height, 0.0), constraint.height())};
}

qreal height(const QString &text, const QFont &font, qreal width, qreal maxHeight)
{
    return size(text, font, QSizeF(width, maxHeight)).height();
}

void prepareStatic(QStaticText &staticText, const QString &text, const QFont &font, qreal width,
                   QTextOption::WrapMode wrapMode, Qt::Alignment alignment)
{
    // Static text lays out one paragraph: line breaks become line separators, as size() has them.
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextOption option;
    option.setAlignment(alignment & Qt::AlignHorizontal_Mask);
    if (width < 0)
        wrapMode = QTextOption::NoWrap;
    else if (wrapMode == WrapMode)
        wrapMode = wrapModeFor(shown);
    option.setWrapMode(wrapMode);
    staticText.setTextFormat(Qt::PlainText);
    staticText.setTextOption(option);
    staticText.setTextWidth(width < 0 ? -1 : width);
    staticText.setText(shown);
    staticText.setPerformanceHint(QStaticText::AggressiveCaching);
    staticText.prepare(QTransform(), font);
}

QString elidedLines(const QString &text, const QFont &font, qreal width, int lines)
{
    if (text.isEmpty() || width <= 0 || lines <= 0)
        return QString();
    QTextLayout layout;
    prepareLayout(layout, text, font);
    const QString shown = layout.text();
    layout.beginLayout();
    int count = 0;
    int lastStart = 0;
    bool more = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (count == lines) {
            more = true;
            break;
        }
        line.setLineWidth(width);
        lastStart = line.textStart();
        ++count;
    }
    layout.endLayout();
    if (!more)
        return text;
    // The last line shown takes the rest of the text, cut to the line with an ellipsis; a line
    // break inside it would start a line that does not show.
    QString rest = shown.mid(lastStart);
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    const QString last = QFontMetricsF(font).elidedText(rest + QChar(0x2026), Qt::ElideRight, width);
    QString head = shown.left(lastStart);
    head.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return head + (last.endsWith(QChar(0x2026)) ? last : last + QChar(0x2026));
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
