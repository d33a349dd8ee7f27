#pragma once

#include <QPlainTextEdit>
#include <QString>

// A text input that shows a prompt in grey whenever it holds no text, also while the member is
// about to type (a desktop composer takes the focus as it opens, and a prompt that went with the
// focus would never be seen). The prompt is drawn, never part of the text.
class PromptTextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit PromptTextView(QWidget *parent = nullptr);

    void setPrompt(const QString &prompt);
    QString prompt() const { return m_prompt; }
    // What the member typed (or was set); empty while the prompt shows.
    QString text() const { return toPlainText(); }
    void setText(const QString &text);
    bool showsPrompt() const;

signals:
    // The member started editing (the view took the focus by a click, a key or the program).
    void editingBegan();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    QString m_prompt;
};
