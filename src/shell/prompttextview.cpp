#include "shell/prompttextview.h"

#include <QFocusEvent>

namespace {

// The window coming back to the front is not the member starting or ending an edit.
bool byMember(const QFocusEvent *event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

}

PromptTextView::PromptTextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, &PromptTextView::updateColour);
}

void PromptTextView::setPrompt(const QString &prompt)
{
    const bool showing = showsPrompt() || toPlainText().isEmpty();
    m_prompt = prompt;
    if (showing)
        setText(prompt);
    updateColour();
}

bool PromptTextView::showsPrompt() const
{
    return !m_prompt.isEmpty() && toPlainText() == m_prompt;
}

QString PromptTextView::text() const
{
    return showsPrompt() ? QString() : toPlainText();
}

void PromptTextView::setText(const QString &text)
{
    if (toPlainText() != text)
        setPlainText(text);
}

void PromptTextView::focusInEvent(QFocusEvent *event)
{
    if (byMember(event)) {
        emit editingBegan();
        if (showsPrompt())
            setText(QString());
    }
    QPlainTextEdit::focusInEvent(event);
}

void PromptTextView::focusOutEvent(QFocusEvent *event)
{
    if (byMember(event) && toPlainText().isEmpty())
        setText(m_prompt);
    QPlainTextEdit::focusOutEvent(event);
}

void PromptTextView::updateColour()
{
    // The prompt is drawn grey so it reads as a hint.
    QPalette colours = palette();
    colours.setColor(QPalette::Text, showsPrompt() ? QColor(0x9b, 0x9b, 0x9b) : QColor(0x22, 0x22, 0x22));
    setPalette(colours);
}
