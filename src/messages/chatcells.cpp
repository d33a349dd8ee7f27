/*
 * Builds each conversation row's geometry once from a message and paints the row cells that use
 * it. ChatRowLayout::make picks the row kind and gives typing and sticker rows a fixed height. For
 * a text row it decodes the text according to where it came from, measures it at TextWidth and
 * places the bubble and label on the writer's side. ChatMessageCell keeps that layout and paints
 * from it, and both text and sticker cells draw their delivery mark through the shared
 * paintDelivery of ChatRowCell. ComposingCell cycles three frames on a timer only while shown, and
 * EmoCell places a row of sticker buttons.
 */
#include "messages/chatcells.h"

#include "core/entities.h"
#include "platform/html.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"
#include "platform/ui/pictures.h"
#include "platform/ui/textmeasure.h"
#include "shell/custombutton.h"

#include <QPainter>
#include <QPixmap>
#include <QUrl>
#include <QtMath>
#include <qdrawutil.h>

namespace {

const QColor RowBackground(0xfa, 0xfa, 0xfa);
constexpr int RowWidth = 320;

// Both pictures are loaded on the first call and kept from then on; `own` picks the blue one,
// otherwise the gray one.
const QPixmap &bubblePicture(bool own)
{
    static const QPixmap blue = Pictures::pixmap(QStringLiteral("bubble_blue_bg"));
    static const QPixmap gray = Pictures::pixmap(QStringLiteral("bubble_gray_bg"));
    return own ? blue : gray;
}

// The fallback wherever a picture is null, and what a sticker shows until its address loads.
const QImage &placeholder()
{
    static const QImage image = Pictures::image(QStringLiteral("no-image"));
    return image;
}

}

ChatRowLayout ChatRowLayout::make(const Message &message, bool own, Written written)
{
    ChatRowLayout layout;
    layout.own = own;
    // Typing and sticker rows return early with bubble and label left as empty QRects, which
    // paintEvent tests before stretching a bubble.
    layout.kind = Conversation::kindOf(message);
    switch (layout.kind) {
    case Conversation::RowKind::Typing:
        layout.height = TypingRowHeight;
        return layout;
    case Conversation::RowKind::Sticker:
        layout.height = StickerRowHeight;
        return layout;
    case Conversation::RowKind::Text:
        break;
    }
    // Measured as shown, cut where labels cut it.
    const QString text = message.mText.value_or(QString());
    switch (written) {
    case Written::Stored:
        layout.text = TextMeasure::bounded(Html::typedText(text));
        break;
    case Written::Relayed:
        layout.text = TextMeasure::bounded(Html::decodeEntities(text));
        break;
    case Written::Here:
        layout.text = TextMeasure::bounded(text);
        break;
    }
    const QFont font = TextMeasure::systemFont(TextFontSize);
    // The 40000 height leaves the height practically unbounded, so only the width wraps the text.
    const QSizeF measured = TextMeasure::size(layout.text, font, QSizeF(TextWidth, 40000));
    const int w = qCeil(measured.width());
    const int h = qCeil(measured.height());
    // The bubble is the text plus 20 (10 above, 10 below), and the row adds 20 more around the
    // bubble. Example: text measured at 100 x 30 gives a row 70 high.
    layout.height = h + 40;
    // The tail points to whoever wrote: the own bubble's to the right edge, the other member's
    // to their picture; the text keeps its padding clear of the tail.
    const int bubbleWidth = w + 2 * BubblePadding + TailWidth;
    // Continuing the example: bubbleWidth is 100 + 20 + 7 = 127, so the own bubble starts at 320 -
    // 10 - 127 = 183, and the label sits at (193, 20).
    if (own) {
        layout.bubble = QRect(RowWidth - 10 - bubbleWidth, 10, bubbleWidth, h + 20);
        layout.label = QRect(layout.bubble.x() + BubblePadding, layout.bubble.y() + 10, w, h);
    } else {
        // The other member's bubble starts at 43, just right of the 30-point picture at x 10. Its
        // label also skips the tail: for the same text it sits at 43 + 7 + 10 = 60.
        layout.bubble = QRect(43, 15, bubbleWidth, h + 20);
        layout.label = QRect(layout.bubble.x() + TailWidth + BubblePadding, layout.bubble.y() + 10, w, h);
    }
    // Drawn as measured: laid out at the measuring width, so every line breaks where it was
    // measured (between words, inside a word only when it is longer than the line).
    TextMeasure::prepareStatic(layout.staticText, layout.text, font, TextWidth);
    return layout;
}

ChatRowCell::ChatRowCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(RowBackground);
    m_avatar = new ImageView(contentView());
    m_avatar->setGeometry(10, 15, 30, 30);
}

void ChatRowCell::setAvatar(const QImage &avatar, bool visible)
{
    m_avatar->setImage(avatar.isNull() ? placeholder() : avatar);
    m_avatar->setVisible(visible);
}

void ChatRowCell::setDelivery(Conversation::Delivery delivery)
{
    // Repaints only on a real change, so setting the same state again costs nothing.
    if (m_delivery == delivery)
        return;
    m_delivery = delivery;
    update();
}

// Sent draws nothing. Both captions are right-aligned in a box 68 wide whose right end is 2 points
// left of `rightEdge`.
void ChatRowCell::paintDelivery(QPainter &painter, int rightEdge)
{
    if (m_delivery == Conversation::Delivery::Sending) {
        // Grey and quiet: most rows leave at once and this is gone before it is read.
        painter.setPen(QColor(0x9a, 0x9a, 0x9a));
        painter.setFont(TextMeasure::systemFont(9));
        painter.drawText(QRect(rightEdge - 70, 30, 68, 14), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Sending\u2026"));
        return;
    }
    if (m_delivery != Conversation::Delivery::NotSent)
        return;
    // A red mark and a word left of the own row: tapping the row sends it again.
    painter.setRenderHint(QPainter::Antialiasing);
    // The dot's right edge is 2 points left of `rightEdge`, above the caption at y 30.
    const QRect dot(rightEdge - 16, 14, 14, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd9, 0x3a, 0x2b));
    painter.drawEllipse(dot);
    painter.setPen(Qt::white);
    painter.setFont(TextMeasure::systemFont(10, true));
    painter.drawText(dot, Qt::AlignCenter, QStringLiteral("!"));
    painter.setPen(QColor(0xd9, 0x3a, 0x2b));
    painter.setFont(TextMeasure::systemFont(9));
    painter.drawText(QRect(rightEdge - 70, 30, 68, 14), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Not sent"));
}

ChatMessageCell::ChatMessageCell(QWidget *parent)
    : ChatRowCell(ReuseIdentifier, parent)
{
}

void ChatMessageCell::setLayout(const ChatRowLayout &layout)
{
    m_layout = layout;
    update();
}

void ChatMessageCell::paintEvent(QPaintEvent *event)
{
    ChatRowCell::paintEvent(event);
    QPainter painter(this);
    // A layout that was never set has an empty bubble, so nothing is stretched. The margins leave
    // 16 points unstretched on the tail's side and 9 on the far side.
    if (m_layout.bubble.isValid())
        // The tail's side keeps the tail and its corner whole; the other sides only their corners.
        qDrawBorderPixmap(&painter, m_layout.bubble, m_layout.own ? QMargins(9, 12, 16, 9) : QMargins(16, 12, 9, 9),
                          bubblePicture(m_layout.own));
    painter.setPen(Qt::black);
    painter.setFont(TextMeasure::systemFont(ChatRowLayout::TextFontSize));
    painter.drawStaticText(m_layout.label.topLeft(), m_layout.staticText);
    // Only own rows get a mark, 4 points left of the bubble.
    if (m_layout.own)
        paintDelivery(painter, m_layout.bubble.left() - 4);
}

ChatImageCell::ChatImageCell(QWidget *parent)
    : ChatRowCell(ReuseIdentifier, parent)
{
    m_sticker = new ImageView(contentView());
    m_sticker->setContentMode(ImageView::ContentMode::AspectFit);
}

void ChatImageCell::setSticker(const QString &url, bool own)
{
    // Own: the picture is hidden and moved up; the sticker sits at the right.
    m_avatar->move(10, own ? 5 : 15);
    // The own sticker at 225 ends at 305, 15 from the row's right edge. The other member's sticker
    // at 50 clears their picture.
    m_sticker->setGeometry(own ? 225 : 50, own ? 5 : 15, 80, 80);
    ImageLoader::shared().setImage(m_sticker, QUrl(url), placeholder());
}

void ChatImageCell::paintEvent(QPaintEvent *event)
{
    ChatRowCell::paintEvent(event);
    // Sent rows return before a painter is even made.
    if (m_delivery == Conversation::Delivery::Sent)
        return;
    QPainter painter(this);
    paintDelivery(painter, m_sticker->x() - 4);
}

ComposingCell::ComposingCell(QWidget *parent)
    : ChatRowCell(ReuseIdentifier, parent)
{
    m_composing = new ImageView(contentView());
    // The animation starts 7 points right of the picture: the picture's right() is 39, so 39 + 1 +
    // 7 = 47.
    m_composing->setGeometry(m_avatar->geometry().right() + 1 + 7, 15, 52, 36);
    m_timer.setInterval(FrameInterval);
    // Each tick shows the next frame. At 333 ms a tick, the three frames come round about once a
    // second.
    connect(&m_timer, &QTimer::timeout, this, [this] { showFrame(m_frame + 1); });
    // Frame 0 is set now, so the view has an image before the cell is first shown.
    showFrame(0);
}

void ComposingCell::showFrame(int frame)
{
    static const QImage frames[] = {Pictures::image(QStringLiteral("composing1.png")),
                                    Pictures::image(QStringLiteral("composing2.png")),
                                    Pictures::image(QStringLiteral("composing3.png"))};
    // The modulo keeps m_frame in 0..2 while the timer keeps adding 1.
    m_frame = frame % 3;
    m_composing->setImage(frames[m_frame]);
}

void ComposingCell::showEvent(QShowEvent *event)
{
    ChatRowCell::showEvent(event);
    // The timer runs only while the cell is visible, and hideEvent stops it again.
    m_timer.start();
}

void ComposingCell::hideEvent(QHideEvent *event)
{
    ChatRowCell::hideEvent(event);
    m_timer.stop();
}

EmoCell::EmoCell(int side, QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::white);
    for (int k = 0; k < PerRow; ++k) {
        auto *button = new CustomButton(contentView());
        // Buttons step side + 15 apart: for side 60 they start at 10, 85, 160 and 235.
        button->setGeometry(10 + k * (side + 15), 5, side, side);
        m_buttons.append(button);
    }
}
