#pragma once

#include <QColor>
#include <QMargins>
#include <QPlainTextEdit>

// A text view that shows a grey placeholder while it holds no text.
class CustomTextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CustomTextView(QWidget *parent = nullptr);

    // Redraws only when the text differs from the one held.
    void setPlaceholder(const QString &placeholder);
    QString placeholder() const { return m_placeholder; }
    // Only stored: the new colour shows at the next redraw.
    void setPlaceholderTextColor(const QColor &color) { m_placeholderColor = color; }
    QColor placeholderTextColor() const { return m_placeholderColor; }

    void setContentInset(const QMargins &inset);
    QMargins contentInset() const { return m_contentInset; }
    void setTextAlignment(Qt::Alignment alignment);
    Qt::Alignment textAlignment() const { return m_alignment; }
    void setText(const QString &text);
    QString text() const { return toPlainText(); }

    // The bounds less the content inset.
    QRectF placeholderRectForBounds(const QRectF &bounds) const;
    // Where the placeholder is drawn: that rectangle moved 5 right and 10 down.
    QRectF placeholderDrawRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_placeholder;
    QColor m_placeholderColor;
    QMargins m_contentInset;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
