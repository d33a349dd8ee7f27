#pragma once

#include "core/entities.h"

#include <QList>
#include <QString>

#include <memory>

using MessageList = QList<std::shared_ptr<Message>>;

// The rows of one conversation, oldest first, and the rules that place them: the other member's
// typing row is always last and at most one, own rows go in front of it, an incoming message or
// sticker replaces it. Own rows remember whether they left; one that did not can be sent again.
class Conversation
{
public:
    enum class RowKind { Text, Sticker, Typing };
    enum class Delivery { Sent, NotSent };

    struct Row
    {
        std::shared_ptr<Message> message;
        Delivery delivery = Delivery::Sent;
    };

    // A typing row holds the typing mark (any value); a sticker row the empty text; any other
    // row is text.
    static RowKind kindOf(const Message &message);
    // Whether the row was written by `memberId`, ids read as integers ("12" and 12 alike).
    static bool isFrom(const Message &message, qint32 memberId);
    // A row of the other member's typing, addressed to `currentUserId`.
    static std::shared_ptr<Message> typingRow(qint32 fromId, const QString &currentUserId);

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const Row &at(int index) const { return m_rows.at(index); }
    const QList<Row> &rows() const { return m_rows; }
    MessageList messages() const;
    bool endsWithTyping() const;
    int indexOf(const Message *message) const;

    // The newest page: replaces the rows, keeping own rows that did not leave (they are on no
    // server) after it. The typing row goes.
    void replaceAll(const MessageList &messages);
    // An older page, in front of the rows.
    void prependOlder(const MessageList &messages);
    // An own row: in front of a trailing typing row, else last. Returns its index.
    int insertOwn(const std::shared_ptr<Message> &message, Delivery delivery = Delivery::Sent);
    // Appends at the end (an incoming row, once the typing row is gone). Returns its index.
    int append(const std::shared_ptr<Message> &message);
    // The typing row, unless one is already last. Returns its index, or -1 when ignored.
    int appendTyping(const std::shared_ptr<Message> &typing);
    // Removes a trailing typing row; false when there was none.
    bool removeTrailingTyping();
    // Returns the row's index, or -1 when it is no longer shown.
    int setDelivery(const Message *message, Delivery delivery);

    // The "mid" of a pull for older messages: the id of the oldest row that has one (own rows
    // sent from here have none); empty when no row has one.
    QString oldestMessageId() const;

private:
    QList<Row> m_rows;
};
