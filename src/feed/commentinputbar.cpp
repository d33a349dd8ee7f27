/*
 * Builds the comment bar's text field and its SUBMIT button inside a given widget and hands both
 * back. The caller connects the button's click and places the bar itself.
 */
#include "feed/commentinputbar.h"

#include "core/phrases.h"
#include "platform/ui/button.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/textmeasure.h"

#include <QLineEdit>

namespace CommentInputBar {

InputBarParts build(QWidget *bar)
{
    InputBarParts parts;
    QLineEdit *field = new QLineEdit(bar);
    field->setGeometry(10, 10, 240, 35);
    field->setFont(TextMeasure::systemFont(14));
    field->setFrame(false);
    field->setTextMargins(10, 0, 0, 0);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; }"));
    field->setPlaceholderText(Phrases::decodedPhrase(QStringLiteral("feed.write_a_comment")));
    // Tab reaches the field as a click does.
    field->setFocusPolicy(Qt::StrongFocus);
    parts.textField = field;

    auto *send = new Button(bar);
    // Flush against the field's right edge: 10 + 240 = 250.
    send->setGeometry(field->x() + field->width(), 10, 65, 35);
    send->setTitle(QStringLiteral("SUBMIT"));
    send->setFont(TextMeasure::systemFont(10, true));
    send->setTitleColor(Qt::white);
    send->setBackgroundImage(QStringLiteral("blue_button_bg.png"));
    // Return in the field goes through the button, so a key press and a click take the same path.
    KeyActions::returnPresses(field, send);
    parts.sendButton = send;
    return parts;
}

}
