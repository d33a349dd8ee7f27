#pragma once

#include <QPlainTextEdit>
#include <QString>

// A text input that shows a prompt in grey while it holds no text of the member's: the prompt
// goes when the member starts editing and comes back when editing ends with nothing typed. The
// prompt sits in the view as text, so the view's own text includes it; `text()` does not.
class PromptTextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit PromptTextView(QWidget *parent = nullptr);

    void setPrompt(const QString &prompt);
    QString prompt() const { return m_prompt; }
    // What the member typed (or was set); empty while the prompt shows.
    QString text() const;
    // Replaces the text as it stands (the prompt comes back when an edit ends empty).
    void setText(const QString &text);
    bool showsPrompt() const;

signals:
    // The member started editing (the view took the focus by a click, a key or the program).
    void editingBegan();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateColour();

    QString m_prompt;
};
