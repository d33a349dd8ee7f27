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
// It keeps a window of rows, at most MaxRows holding at most MaxBytes of text, and pages it both
// ways: rows added at the end push the oldest out, an older page pushes the newest out, a newer
// page the oldest. What went out is asked for again as the member scrolls back to it: above by the
// id of the first row held (`olderPage`), below by the ids the rows that went out carried
// (`newerPage`), or, where rows carry none (they were received or sent here), by counting from the
// newest. A page's rows already held are not taken twice. A thread that came whole (mail) is kept
// aside instead (`setThread`), and the window moves over it with no request (`pageLocally`).
// Rows that did not leave, and the typing row, are never pushed out. A received text is kept to
// MaxTextLength characters, cut with "…"; an own row keeps what the member typed, as typed, on
// every page, since a retry sends it again as typed.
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

    // The member whose rows are their own: kept as typed on every page.
    void setMemberId(qint32 memberId) { m_memberId = memberId; }

    // A point in the rows' history: rows added after it are newer than a request made now.
    quint64 mark() const { return m_added; }
    // The newest page: replaces the rows, keeping after it own rows that did not leave or are
    // leaving (they are on no server yet), and rows added here after `since` (sent or received
    // while the page was on its way) that the page does not already hold. The typing row goes.
    void replaceAll(const MessageList &messages, quint64 since = std::numeric_limits<quint64>::max());
    // An older page, in front of the rows, without the rows already held; returns how many went in.
    // A page of `asked` rows may have more before it: scrolling to the top asks for them; a
    // shorter one holds the first row of the conversation.
    int prependOlder(const MessageList &messages, int asked = std::numeric_limits<int>::max());
    // A newer page, after the rows, without the rows already held; returns how many went in.
    int appendNewer(const MessageList &messages);
    // The history has nothing after the last row held (a page asked after it brought none): no row
    // is counted below any more.
    void forgetNewerPagedOut();
    // An own row: in front of a trailing typing row, else last. Returns its index.
    int insertOwn(const std::shared_ptr<Message> &message, Delivery delivery = Delivery::Sent);
    // Appends at the end (an incoming row, once the typing row is gone). Returns its index. While
    // rows are paged out below, a row received is one more of them: it is counted, not shown, and
    // -1 is returned.
    int append(const std::shared_ptr<Message> &message);
    // The typing row, unless one is already last or the end is not held. Returns its index, or -1
    // when ignored.
    int appendTyping(const std::shared_ptr<Message> &typing);
    // Removes a trailing typing row; false when there was none.
    bool removeTrailingTyping();
    // Returns the row's index, or -1 when it is no longer shown.
    int setDelivery(const Message *message, Delivery delivery);

    // The "mid" of a pull for older messages: the id of the oldest row that has one (own rows
    // sent from here have none); empty when no row has one.
    QString oldestMessageId() const;

    // What to ask the history for: `size` rows before the row of id `mid`, or, without a mid, page
    // `page` of `size` rows counted back from the newest.
    struct OlderPage
    {
        int size = 0;
        int page = 1;
        QString mid;
    };
    using Page = OlderPage;
    // What a pull asks: the page before the first row. Before the first row has an id (rows
    // received or sent here carry none), the rows older than the ones held are counted from the
    // newest: the page of `size` whose end is that many rows back. Nothing when no row was pushed
    // out and none has an id: the newest page is what to ask.
    std::optional<OlderPage> olderPage(int pageSize) const;
    // Rows went out above, or an older page came full: scrolling to the top asks for more.
    bool olderPagedOut() const { return m_olderPagedOut; }
    // The page right after the last row held, while rows are paged out below; at most `pageSize`
    // rows unless the next id a row carried lies a little further.
    std::optional<Page> newerPage(int pageSize) const;
    // Rows newer than the last one held: they went out below, or were received meanwhile.
    int newerPagedOut() const { return int(m_below.size()) + m_belowTail; }
    // The rows pushed out since the last call, to let go of what was kept for them.
    MessageList takeDropped() { return std::exchange(m_dropped, {}); }
    // The bytes of the rows' texts.
    qint64 bytes() const;

    // A thread that came whole: every row is kept aside (texts cut as received ones are), the
    // window its newest rows. Rows added here after `since` that it does not hold stay after it.
    void setThread(const MessageList &messages, quint64 since = std::numeric_limits<quint64>::max());
    bool holdsThread() const { return m_local; }
    // Mails of the thread older than those kept aside (a long thread is taken a slice at a time,
    // newest first): they go in above, the window where it was.
    void prependToThread(const MessageList &messages);
    // Moves the window over the thread by up to `count` rows, older (negative) or newer; returns
    // how many rows came in.
    int pageLocally(int count);
    // Rows of the thread before and after the window.
    int threadRowsAbove() const { return m_local ? m_first : 0; }
    int threadRowsBelow() const { return m_local ? int(m_aside.size()) - m_first - int(m_rows.size()) : 0; }
    // The window over the thread shows its newest rows.
    void showThreadEnd();

private:
    bool keeps(const Row &row) const;
    bool isOwn(const Message &message) const;
    // Cuts a page's row as a received one is cut, own rows aside.
    void cutPageRow(Message &message) const;
    QList<Row> pageRows(const MessageList &messages) const;
    void dropOldest();
    void dropNewest();

    QList<Row> m_rows;
    quint64 m_added = 0;
    qint32 m_memberId = std::numeric_limits<qint32>::min();
    // Rows pushed out at the start, with maybe more of them above.
    bool m_olderPagedOut = false;
    // The ids of the rows pushed out at the end, oldest first (0 for a row without one), then how
    // many rows came after them with no id (received while the end was not held).
    QList<qint64> m_below;
    int m_belowTail = 0;
    MessageList m_dropped;
    // A thread kept whole, the window its rows from m_first on.
    bool m_local = false;
    QList<Row> m_aside;
    int m_first = 0;
};
