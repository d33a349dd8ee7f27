/*
 * Applies fixed text insets: the field as Qt text margins, the label as contents margins, and each
 * static rect helper removes the same insets, so a 100x30 field gives an 80x20 text rect.
 */
#include "shell/customtextfield.h"

#include "platform/ui/textmeasure.h"

CustomTextField::CustomTextField(QWidget *parent)
    : QLineEdit(parent)
{
    setTextMargins(TextInsets);
}

QRect CustomTextField::textRectForBounds(const QRect &bounds)
{
    return bounds.marginsRemoved(TextInsets);
}

void CustomTextField::awakeFromNib()
{
    // Only this call gives the borderless look; the constructor sets the margins alone.
    setFrame(false);
    setFont(TextMeasure::systemFont(13));
    setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; }"));
}

CustomLabel::CustomLabel(QWidget *parent)
    : CustomLabel(QString(), parent)
{
}

CustomLabel::CustomLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setContentsMargins(TextInset, TextInset, TextInset, TextInset);
}

QRect CustomLabel::textRectForRect(const QRect &rect)
{
    return rect.adjusted(TextInset, TextInset, -TextInset, -TextInset);
}
