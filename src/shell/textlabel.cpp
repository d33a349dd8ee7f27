/*
 * Lays out plain text into a QStaticText only when needed. Setters that change the layout call
 * invalidate, which clears m_prepared and schedules a repaint. prepare then rebuilds m_static and
 * the drawing origin m_origin on the next paint or size query. Colour changes only repaint.
 * Presses, releases and keys go to TapGesture, and the label emits tapped() when it reports a tap.
 */
#include "shell/textlabel.h"

#include "platform/ui/textmeasure.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QTextOption>

TextLabel::TextLabel(QWidget *parent)
    : QWidget(parent)
{
    // Mouse events must reach the label so its TapGesture can see presses and releases.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void TextLabel::setText(const QString &text)
{
    const QString shown = TextMeasure::bounded(text);
    // The comparison is made after bounding, so a text that bounds to the one already shown causes
    // no relayout.
    if (shown == m_text)
        return;
    m_text = shown;
    invalidate();
}

void TextLabel::setTextColor(const QColor &color)
{
    // Colour does not change the layout, so the cached text is only repainted.
    m_color = color;
    update();
}

void TextLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    invalidate();
}

void TextLabel::setWrap(Wrap wrap)
{
    m_wrap = wrap;
    invalidate();
}

void TextLabel::setMaximumLines(int lines)
{
    // Negative counts become 0, which means no limit.
    m_maximumLines = qMax(0, lines);
    invalidate();
}

void TextLabel::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

QSizeF TextLabel::textSize()
{
    prepare();
    return m_static.size();
}

QString TextLabel::shownText()
{
    prepare();
    QString shown = m_static.text();
    // The unwrapped layout stores line breaks as QChar::LineSeparator. They are turned back into
    // '\n' here so the result reads like the text that was set.
    shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return shown;
}

void TextLabel::invalidate()
{
    m_prepared = false;
    update();
}

void TextLabel::prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    const QFont f = font();
    if (m_wrap == Wrap::None) {
        // Elided as laid out: line breaks as line separators.
        QString shown = m_text;
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        const QString elided = QFontMetricsF(f).elidedText(shown, Qt::ElideRight, width());
        TextMeasure::prepareStatic(m_static, elided, f, -1, QTextOption::NoWrap, m_alignment);
    } else if (m_maximumLines > 0) {
        // Laid out in the mode the text was cut in, so it takes no more lines than it was cut to.
        TextMeasure::prepareStatic(m_static, TextMeasure::elidedLines(m_text, f, width(), m_maximumLines), f, width(),
                                   TextMeasure::WrapMode, m_alignment);
    } else {
        TextMeasure::prepareStatic(m_static, m_text, f, width(),
                                   m_wrap == Wrap::Words ? QTextOption::WordWrap : TextMeasure::WrapMode, m_alignment);
    }

    const QSizeF size = m_static.size();
    qreal x = 0;
    // Only the unwrapped layout is made without a width (-1), so its horizontal alignment is
    // applied here. Wrapped layouts get the width and alignment from prepareStatic.
    if (m_wrap == Wrap::None) {
        if (m_alignment & Qt::AlignHCenter)
            x = (width() - size.width()) / 2;
        else if (m_alignment & Qt::AlignRight)
            x = width() - size.width();
    }
    // For example, a label 30 high with text 18 high gives y = 6 with AlignVCenter and 12 with
    // AlignBottom. A text taller than the label gives a negative y, and paintEvent's clip cuts off
    // the overflow.
    qreal y = 0;
    if (m_alignment & Qt::AlignVCenter)
        y = (height() - size.height()) / 2;
    else if (m_alignment & Qt::AlignBottom)
        y = height() - size.height();
    m_origin = QPointF(x, y);
}

void TextLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The default background is an invalid QColor, so nothing is filled until a colour is set.
    if (m_background.isValid())
        painter.fillRect(rect(), m_background);
    // Empty text skips layout entirely, but the tap focus is still painted.
    if (!m_text.isEmpty()) {
        prepare();
        painter.setFont(font());
        painter.setPen(m_color);
        painter.setClipRect(rect());
        painter.drawStaticText(m_origin, m_static);
    }
    m_tap.paintFocus(painter);
}

void TextLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every resize invalidates the layout, not only a width change, because the height moves the
    // vertical origin.
    invalidate();
}

void TextLabel::changeEvent(QEvent *event)
{
    // A new font changes every measurement, so the layout is redone.
    if (event->type() == QEvent::FontChange)
        invalidate();
    QWidget::changeEvent(event);
}

void TextLabel::mousePressEvent(QMouseEvent *event)
{
    m_tap.press(event);
}

void TextLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // tapped() is emitted only when TapGesture counts the release as a tap within the label's
    // rect.
    if (m_tap.release(event, rect()))
        emit tapped();
}

void TextLabel::keyPressEvent(QKeyEvent *event)
{
    if (m_tap.key(event))
        emit tapped();
}
