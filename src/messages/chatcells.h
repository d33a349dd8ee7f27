#pragma once

#include "messages/conversation.h"
#include "platform/ui/tableview.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <QTimer>

class CustomButton;
class ImageView;
class Message;

// Where everything of one conversation row goes, worked out once per message (measuring and
// entity decoding never happen while scrolling).
struct ChatRowLayout
{
    static constexpr int TypingRowHeight = 60;
    static constexpr int StickerRowHeight = 90;
    // Text rows wrap within this width: between words, inside a word only when it is longer.
    static constexpr int TextWidth = 150;
    static constexpr int TextFontSize = 12;
    // The bubble's tail, on the writer's side, and the room between the text and the bubble's edge.
    static constexpr int TailWidth = 7;
    static constexpr int BubblePadding = 10;

    Conversation::RowKind kind = Conversation::RowKind::Text;
    bool own = false;
    int height = 40;
    QRect bubble; // text rows
    QRect label; // text rows
    QString text; // decoded, as shown
    QStaticText staticText;

    // Where the row's text comes from: a page of the site's (entities decoded, a stored <br> a
    // line break), the chat relaying the other member (entities decoded), or the member's own
    // words sent from here (as typed).
    enum class Written { Stored, Relayed, Here };

    // For a row 320 points wide.
    static ChatRowLayout make(const Message &message, bool own, Written written);
};

// Shared by the three row kinds: the fafafa background, the other member's picture at (10, 15),
// and the mark of an own row that did not leave or is still leaving.
class ChatRowCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit ChatRowCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    // The other member's picture, already at its shown size; hidden on own rows.
    void setAvatar(const QImage &avatar, bool visible);
    void setDelivery(Conversation::Delivery delivery);
    Conversation::Delivery delivery() const { return m_delivery; }
    bool isNotSent() const { return m_delivery == Conversation::Delivery::NotSent; }
    ImageView *avatarView() const { return m_avatar; }

protected:
    // The delivery mark left of an own row whose left edge is `rightEdge`.
    void paintDelivery(QPainter &painter, int rightEdge);
    ImageView *m_avatar;
    Conversation::Delivery m_delivery = Conversation::Delivery::Sent;
};

// A text row: the bubble picture stretched around the text.
class ChatMessageCell : public ChatRowCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("ChatMessageCellIdentifier");
    explicit ChatMessageCell(QWidget *parent = nullptr);

    void setLayout(const ChatRowLayout &layout);
    const ChatRowLayout &rowLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ChatRowLayout m_layout;
};

// A sticker row: the sticker's picture, 80 x 80.
class ChatImageCell : public ChatRowCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("ChatImageCellIdentifier");
    explicit ChatImageCell(QWidget *parent = nullptr);

    void setSticker(const QString &url, bool own);
    ImageView *stickerView() const { return m_sticker; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ImageView *m_sticker;
};

// The other member's typing row: three dots animating over one second, for as long as it shows.
class ComposingCell : public ChatRowCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("ComposingCellIdentifier");
    static constexpr int FrameInterval = 1000 / 3;
    explicit ComposingCell(QWidget *parent = nullptr);

    ImageView *composingView() const { return m_composing; }
    bool isAnimating() const { return m_timer.isActive(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showFrame(int frame);
    ImageView *m_composing;
    QTimer m_timer;
    int m_frame = 0;
};

// One row of the sticker table: four sticker buttons.
class EmoCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("EmoCellIdentifier");
    static constexpr int PerRow = 4;
    EmoCell(int side, QWidget *parent = nullptr);

    const QList<CustomButton *> &buttons() const { return m_buttons; }

private:
    QList<CustomButton *> m_buttons;
};
