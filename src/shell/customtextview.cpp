#include "shell/customtextview.h"

#include <QPainter>
#include <QTextOption>

CustomTextView::CustomTextView(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_placeholderColor(QColor::fromRgbF(0.702f, 0.702f, 0.702f, 1.0f))
{
    setFrameShape(QFrame::NoFrame);
    // Tab goes on to the form's next control, as in every other field of a form.
    setTabChangesFocus(true);
    // Each change of the text redraws, so the placeholder hides and returns at once.
    connect(this, &QPlainTextEdit::textChanged, viewport(), qOverload<>(&QWidget::update));
}

void CustomTextView::setPlaceholder(const QString &placeholder)
{
    if (placeholder == m_placeholder && placeholder.isNull() == m_placeholder.isNull())
        return;
    m_placeholder = placeholder;
    viewport()->update();
}

void CustomTextView::setContentInset(const QMargins &inset)
{
    m_contentInset = inset;
    setViewportMargins(inset);
    viewport()->update();
}

void CustomTextView::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
    viewport()->update();
}

void CustomTextView::setText(const QString &text)
{
    setPlainText(text);
    viewport()->update();
}

QRectF CustomTextView::placeholderRectForBounds(const QRectF &bounds) const
{
    return QRectF(bounds.x() + m_contentInset.left(), bounds.y() + m_contentInset.top(),
                  bounds.width() - m_contentInset.left() - m_contentInset.right(),
                  bounds.height() - m_contentInset.top() - m_contentInset.bottom());
}

QRectF CustomTextView::placeholderDrawRect() const
{
    return placeholderRectForBounds(QRectF(rect())).translated(5, 10);
}

void CustomTextView::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (!toPlainText().isEmpty() || m_placeholder.isEmpty())
        return;
    QPainter p(viewport());
    p.setFont(font());
    p.setPen(m_placeholderColor);
    // The viewport sits inside the inset already; draw in the view's own coordinates.
    const QRectF r = placeholderDrawRect().translated(-viewport()->geometry().topLeft());
    const QString text = p.fontMetrics().elidedText(m_placeholder, Qt::ElideRight, qMax(0, int(r.width())));
    p.drawText(r, int(m_alignment | Qt::AlignTop) | Qt::TextSingleLine, text);
}
