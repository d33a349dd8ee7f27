#pragma once

#include "core/entities.h"
#include "platform/sessionbounds.h"

#include <QList>
#include <QString>

#include <limits>
#include <memory>
#include <optional>
#include <utility>

using MessageList = QList<std::shared_ptr<Message>>;

// The rows of one conversation, oldest first, and the rules that place them: the other member's
// typing row is always last and at most one, own rows go in front of it, an incoming message or
// sticker replaces it. Own rows remember whether they left (Sending until the connection took
// them); one that did not can be sent again.
//
// It keeps a window of rows, at most MaxRows holding at most MaxBytes of text: rows added at the
// end push the oldest out, an older page pushes the newest out; what went is asked for again
// through the history when the member scrolls back to it (`olderPage`, `newerPagedOut`). Rows that
// did not leave, and the typing row, are never pushed out. A received text is kept to
// MaxTextLength characters, cut with "…"; an own row keeps what the member typed, since a retry
// sends it again as typed.
class Conversation
{
public:
    static constexpr qsizetype MaxRows = SessionBounds::of(SessionBounds::Held::ConversationRows).count;
    static constexpr qint64 MaxBytes = SessionBounds::of(SessionBounds::Held::ConversationRows).bytes;
    static constexpr qsizetype MaxTextLength = SessionBounds::of(SessionBounds::Held::MessageText).count;
    static_assert(2 * MaxTextLength <= SessionBounds::of(SessionBounds::Held::MessageText).bytes);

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
    // Cuts a received message's text to MaxTextLength characters, the last of them "…".
    static void cutText(Message &message);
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

    // What a pull asks the history for: the page before the first row. Before the first row has
    // an id (rows received or sent here carry none), the rows older than the ones held are
    // counted from the newest: the page of `size` whose end is that many rows back.
    struct OlderPage
    {
        int size = 0;
        int page = 1;
        QString mid;
    };
    // Nothing when no row was pushed out and none has an id: the newest page is what to ask.
    std::optional<OlderPage> olderPage(int pageSize) const;
    // Rows that left from the end for an older page since the newest page came: the newest page
    // is asked again when the member is back at the end.
    int newerPagedOut() const { return m_newerPagedOut; }
    // The rows pushed out since the last call, to let go of what was kept for them.
    MessageList takeDropped() { return std::exchange(m_dropped, {}); }
    // The bytes of the rows' texts.
    qint64 bytes() const;

private:
    bool keeps(const Row &row) const;
    void dropOldest();
    void dropNewest();

    QList<Row> m_rows;
    quint64 m_added = 0;
    // Sent rows pushed out at the start and at the end.
    bool m_olderPagedOut = false;
    int m_newerPagedOut = 0;
    MessageList m_dropped;
};
