/*
 * Draws one line of plain text cut short with "…" on the right, to fit the label's width. The cut
 * string is cached by text and width. paintEvent hands over to QLabel whenever nothing was cut.
 * changeEvent drops the cache on a font or style change, since the same width then measures
 * differently.
 */
#include "platform/ui/plainlabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

PlainLabel::PlainLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

int PlainLabel::textWidth() const
{
    // The margin counts on both sides. The width is clamped at 0 so that a label narrower than its
    // margins never measures against a negative width.
    return qMax(0, contentsRect().width() - 2 * margin());
}

QString PlainLabel::shownText() const
{
    const QString whole = text();
    if (wordWrap() || textFormat() != Qt::PlainText || whole.contains(QLatin1Char('\n')))
        return whole;
    const int width = textWidth();
    // Measured again when either the text or the width differs. The -1 set by changeEvent always
    // counts as different.
    if (width != m_shownWidth || whole != m_shownFor) {
        m_shownFor = whole;
        m_shownWidth = width;
        m_shown = fontMetrics().elidedText(whole, Qt::ElideRight, width);
    }
    return m_shown;
}

void PlainLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    // The same inset as textWidth, so the text is drawn in exactly the width it was cut for.
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shown, foregroundRole());
}

void PlainLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_shownWidth = -1;
    QLabel::changeEvent(event);
}
