#pragma once

class Button;
class QLineEdit;
class QWidget;

// The bar for writing a comment that the item screen and the photo viewer's panel share: a white
// field for the text and the blue SUBMIT button at its right.
namespace CommentInputBar {

struct InputBarParts
{
    QLineEdit *textField = nullptr;
    Button *sendButton = nullptr;
};

// The field at (10, 10, 240, 35) and the button at (250, 10, 65, 35) inside `bar`. The field's
// placeholder is the phrase "feed.write_a_comment"; Return presses the button.
InputBarParts build(QWidget *bar);

}
