#pragma once

#include "core/entities.h"

#include <QList>
#include <QString>

#include <limits>
#include <memory>

using MessageList = QList<std::shared_ptr<Message>>;

// The rows of one conversation, oldest first, and the rules that place them: the other member's
// typing row is always last and at most one, own rows go in front of it, an incoming message or
// sticker replaces it. Own rows remember whether they left (Sending until the connection took
// them); one that did not can be sent again.
class Conversation
{
public:
    enum class RowKind { Text, Sticker, Typing };
    enum class Delivery { Sent, NotSent, Sending };

    struct Row
    {
        std::shared_ptr<Message> message;
        Delivery delivery = Delivery::Sent;
        // When the row was added here (own or received live); 0 for a row of a history page.
        quint64 added = 0;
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

    // A point in the rows' history: rows added after it are newer than a request made now.
    quint64 mark() const { return m_added; }
    // The newest page: replaces the rows, keeping after it own rows that did not leave or are
    // leaving (they are on no server yet), and rows added here after `since` (sent or received
    // while the page was on its way) that the page does not already hold. The typing row goes.
    void replaceAll(const MessageList &messages, quint64 since = std::numeric_limits<quint64>::max());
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
    quint64 m_added = 0;
};
