#include "shell/prompttextview.h"

#include <QFocusEvent>

PromptTextView::PromptTextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Text, QColor(0x22, 0x22, 0x22));
    colours.setColor(QPalette::PlaceholderText, QColor(0x9b, 0x9b, 0x9b));
    setPalette(colours);
    // Tab goes on to the form's next control, as in every other field of a form.
    setTabChangesFocus(true);
}

void PromptTextView::setPrompt(const QString &prompt)
{
    if (prompt == m_prompt)
        return;
    m_prompt = prompt;
    setPlaceholderText(prompt);
    // The text edit repaints its placeholder only when it comes or goes, not when it changes.
    viewport()->update();
}

bool PromptTextView::showsPrompt() const
{
    return !m_prompt.isEmpty() && toPlainText().isEmpty();
}

void PromptTextView::setText(const QString &text)
{
    if (toPlainText() != text)
        setPlainText(text);
}

void PromptTextView::focusInEvent(QFocusEvent *event)
{
    // The window coming back to the front is not the member starting an edit.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit editingBegan();
    QPlainTextEdit::focusInEvent(event);
}
