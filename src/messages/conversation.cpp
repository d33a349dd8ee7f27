#include "messages/conversation.h"

#include "core/entitystore.h"
#include "core/jsonread.h"
#include "platform/boundedtext.h"

#include <QJsonValue>

#include <algorithm>

Conversation::RowKind Conversation::kindOf(const Message &message)
{
    if (message.mIsComposing.has_value())
        return RowKind::Typing;
    if (message.mText && message.mText->isEmpty())
        return RowKind::Sticker;
    return RowKind::Text;
}

bool Conversation::isFrom(const Message &message, qint32 memberId)
{
    const std::optional<qint32> from = JsonRead::toInteger(QJsonValue(message.mFrom.value_or(QString())));
    return from && *from == memberId;
}

void Conversation::cutText(Message &message)
{
    if (message.mText && message.mText->size() > MaxTextLength)
        message.mText = TextMeasure::bounded(*message.mText, MaxTextLength - 1);
}

std::shared_ptr<Message> Conversation::typingRow(qint32 fromId, const QString &currentUserId)
{
    auto typing = EntityStore::shared().create<Message>();
    typing->mText = QString();
    typing->mIsComposing = true;
    typing->mFrom = QString::number(fromId);
    typing->mTo = currentUserId;
    return typing;
}

MessageList Conversation::messages() const
{
    MessageList list;
    list.reserve(m_rows.size());
    for (const Row &row : m_rows)
        list.append(row.message);
    return list;
}

bool Conversation::endsWithTyping() const
{
    return !m_rows.isEmpty() && kindOf(*m_rows.last().message) == RowKind::Typing;
}

int Conversation::indexOf(const Message *message) const
{
    for (int i = 0; i < size(); ++i) {
        if (m_rows.at(i).message.get() == message)
            return i;
    }
    return -1;
}

namespace {

// A text as a received one is kept: whole up to MaxTextLength characters, else cut with "…".
QString keptText(const QString &text)
{
    return text.size() > Conversation::MaxTextLength ? TextMeasure::bounded(text, Conversation::MaxTextLength - 1)
                                                     : text;
}

// Whether a page's row is the one a live row stands for: the same writer and the same text or
// sticker (rows sent or received here carry no id). Both texts are compared as they are kept.
bool sameContent(const Message &page, const Message &live)
{
    return page.mFrom.value_or(QString()).toLongLong() == live.mFrom.value_or(QString()).toLongLong() &&
        keptText(page.mText.value_or(QString())) == keptText(live.mText.value_or(QString())) &&
        page.mImageUrl.value_or(QString()) == live.mImageUrl.value_or(QString());
}

// A row's id as the history orders them (older rows have smaller ids); 0 when it has none.
qint64 idOf(const Message &message)
{
    return message.mID.value_or(QString()).toLongLong();
}

}

bool Conversation::isOwn(const Message &message) const
{
    return isFrom(message, m_memberId);
}

void Conversation::cutPageRow(Message &message) const
{
    if (!isOwn(message))
        cutText(message);
}

QList<Conversation::Row> Conversation::pageRows(const MessageList &messages) const
{
    QList<Row> rows;
    rows.reserve(messages.size());
    for (const std::shared_ptr<Message> &message : messages) {
        if (message) {
            cutPageRow(*message);
            rows.append({message, Delivery::Sent});
        }
    }
    return rows;
}

// The page's rows, then the rows to keep after it: own rows that did not leave, and rows added
// after `since` that the page does not hold. The typing row goes.
static QList<Conversation::Row> merged(const QList<Conversation::Row> &held, QList<Conversation::Row> rows,
                                       quint64 since)
{
    // Each page row accounts for at most one live row, matched newest first.
    QList<bool> matched(rows.size(), false);
    const auto inPage = [&](const Message &live) {
        for (qsizetype i = rows.size() - 1; i >= 0; --i) {
            if (!matched.at(i) && sameContent(*rows.at(i).message, live)) {
                matched[i] = true;
                return true;
            }
        }
        return false;
    };
    QList<Conversation::Row> kept;
    for (qsizetype i = held.size() - 1; i >= 0; --i) {
        const Conversation::Row &row = held.at(i);
        if (Conversation::kindOf(*row.message) == Conversation::RowKind::Typing)
            continue;
        const bool unsent = row.delivery != Conversation::Delivery::Sent;
        const bool newer = row.added > since;
        if (unsent || (newer && !inPage(*row.message)))
            kept.prepend(row);
    }
    rows.append(kept);
    return rows;
}

void Conversation::replaceAll(const MessageList &messages, quint64 since)
{
    QList<Row> rows = pageRows(messages);
    m_rows = merged(m_rows, std::move(rows), since);
    // The newest page starts the window again: older rows are pulled for, as on the first page.
    m_olderPagedOut = false;
    m_below.clear();
    m_belowTail = 0;
    dropOldest();
}

int Conversation::prependOlder(const MessageList &messages, int asked)
{
    // Rows already held (a page that came twice, or overlapped what is held) are not taken again.
    qint64 firstId = 0;
    for (const Row &row : std::as_const(m_rows)) {
        if ((firstId = idOf(*row.message)) != 0)
            break;
    }
    QList<Row> rows;
    rows.reserve(messages.size() + m_rows.size());
    for (const std::shared_ptr<Message> &message : messages) {
        if (!message)
            continue;
        const qint64 id = idOf(*message);
        if (firstId != 0 && id != 0 && id >= firstId)
            continue;
        cutPageRow(*message);
        rows.append({message, Delivery::Sent});
    }
    const int added = int(rows.size());
    // A full page may have more before it; a shorter one reached the first row, and one that
    // brought nothing new (a server that ignored what was asked) ends the asking too.
    m_olderPagedOut = messages.size() >= asked && added > 0;
    rows.append(m_rows);
    m_rows = std::move(rows);
    dropNewest();
    return added;
}

int Conversation::appendNewer(const MessageList &messages)
{
    qint64 lastId = 0;
    for (qsizetype i = m_rows.size() - 1; i >= 0 && lastId == 0; --i)
        lastId = idOf(*m_rows.at(i).message);
    const bool typing = endsWithTyping();
    int added = 0;
    for (const std::shared_ptr<Message> &message : messages) {
        if (!message || newerPagedOut() == 0)
            continue;
        const qint64 id = idOf(*message);
        if (lastId != 0 && id != 0 && id <= lastId)
            continue;
        cutPageRow(*message);
        m_rows.insert(typing ? m_rows.size() - 1 : m_rows.size(), {message, Delivery::Sent});
        if (!m_below.isEmpty())
            m_below.removeFirst();
        else
            --m_belowTail;
        ++added;
    }
    dropOldest();
    return added;
}

void Conversation::forgetNewerPagedOut()
{
    m_below.clear();
    m_belowTail = 0;
}

int Conversation::insertOwn(const std::shared_ptr<Message> &message, Delivery delivery)
{
    const int index = endsWithTyping() ? size() - 1 : size();
    m_rows.insert(index, {message, delivery, ++m_added});
    if (m_local)
        m_aside.insert(m_first + index, m_rows.at(index));
    const qsizetype before = m_rows.size();
    dropOldest();
    return index - int(before - m_rows.size());
}

int Conversation::append(const std::shared_ptr<Message> &message)
{
    ++m_added;
    if (newerPagedOut() > 0 && !m_local) {
        ++m_belowTail;
        return -1;
    }
    const Row row{message, Delivery::Sent, m_added};
    if (m_local) {
        const bool atEnd = threadRowsBelow() == 0;
        m_aside.append(row);
        if (!atEnd)
            return -1;
    }
    m_rows.append(row);
    dropOldest();
    return size() - 1;
}

int Conversation::appendTyping(const std::shared_ptr<Message> &typing)
{
    if (endsWithTyping() || newerPagedOut() > 0 || m_local)
        return -1;
    m_rows.append({typing, Delivery::Sent, ++m_added});
    dropOldest();
    return size() - 1;
}

bool Conversation::removeTrailingTyping()
{
    if (!endsWithTyping())
        return false;
    m_rows.removeLast();
    return true;
}

int Conversation::setDelivery(const Message *message, Delivery delivery)
{
    if (m_local) {
        for (Row &row : m_aside) {
            if (row.message.get() == message)
                row.delivery = delivery;
        }
    }
    const int index = indexOf(message);
    if (index >= 0)
        m_rows[index].delivery = delivery;
    return index;
}

QString Conversation::oldestMessageId() const
{
    for (const Row &row : m_rows) {
        const QString id = row.message->mID.value_or(QString());
        if (!id.isEmpty())
            return id;
    }
    return {};
}

namespace {

// The history's pages are counted from its newest row: a page size that divides the rows newer
// than the ones wanted puts a page's end just before them.
Conversation::Page countedBack(int newer, int pageSize)
{
    int size = std::max(1, std::min(pageSize, newer));
    while (size > 1 && newer % size != 0)
        --size;
    return {size, newer / size + 1, QString()};
}

}

std::optional<Conversation::OlderPage> Conversation::olderPage(int pageSize) const
{
    if (!m_olderPagedOut) {
        const QString mid = oldestMessageId();
        if (mid.isEmpty())
            return std::nullopt;
        return OlderPage{pageSize, 1, mid};
    }
    int held = 0;
    QString firstId;
    for (const Row &row : m_rows) {
        if (row.delivery != Delivery::Sent || kindOf(*row.message) == RowKind::Typing)
            continue;
        if (held++ == 0)
            firstId = row.message->mID.value_or(QString());
    }
    if (!firstId.isEmpty())
        return OlderPage{pageSize, 1, firstId};
    return countedBack(held + newerPagedOut(), pageSize);
}

std::optional<Conversation::Page> Conversation::newerPage(int pageSize) const
{
    const int below = newerPagedOut();
    if (below == 0)
        return std::nullopt;
    const int wanted = std::min(pageSize, below);
    // The rows before a row that carried an id; a page a little longer than asked is one request.
    for (int next = wanted; next < m_below.size() && next < 2 * pageSize; ++next) {
        if (m_below.at(next) != 0)
            return Page{next, 1, QString::number(m_below.at(next))};
    }
    // The wanted rows reach the rows without ids: counted back from the newest, the page that ends
    // `below` rows back starts right after the last row held.
    const Page counted = countedBack(below, wanted);
    return Page{counted.size, below / counted.size, QString()};
}

qint64 Conversation::bytes() const
{
    qint64 total = 0;
    for (const Row &row : m_rows)
        total += row.message->textBytes();
    return total;
}

// Rows that are on no server yet, and the typing row, stay whatever the window. A thread kept
// aside holds them all: its window moves over them as over any row.
bool Conversation::keeps(const Row &row) const
{
    return !m_local && (row.delivery != Delivery::Sent || kindOf(*row.message) == RowKind::Typing);
}

void Conversation::dropOldest()
{
    qint64 total = bytes();
    for (qsizetype i = 0; i < m_rows.size() && (m_rows.size() > MaxRows || total > MaxBytes);) {
        if (keeps(m_rows.at(i))) {
            ++i;
            continue;
        }
        total -= m_rows.at(i).message->textBytes();
        m_dropped.append(m_rows.at(i).message);
        m_rows.removeAt(i);
        m_olderPagedOut = true;
        if (m_local)
            ++m_first;
    }
}

void Conversation::dropNewest()
{
    qint64 total = bytes();
    for (qsizetype i = m_rows.size() - 1; i >= 0 && (m_rows.size() > MaxRows || total > MaxBytes); --i) {
        if (keeps(m_rows.at(i)))
            continue;
        total -= m_rows.at(i).message->textBytes();
        m_dropped.append(m_rows.at(i).message);
        if (!m_local)
            m_below.prepend(idOf(*m_rows.at(i).message));
        m_rows.removeAt(i);
    }
}

void Conversation::setThread(const MessageList &messages, quint64 since)
{
    QList<Row> rows = pageRows(messages);
    const QList<Row> held = m_local ? m_aside : m_rows;
    m_aside = merged(held, std::move(rows), since);
    m_local = true;
    m_below.clear();
    m_belowTail = 0;
    for (const Row &row : std::as_const(m_rows))
        m_dropped.append(row.message);
    m_rows.clear();
    m_first = int(m_aside.size());
    m_olderPagedOut = false;
    showThreadEnd();
}

void Conversation::prependToThread(const MessageList &messages)
{
    if (!m_local)
        return;
    QList<Row> rows = pageRows(messages);
    m_first += int(rows.size());
    rows.append(m_aside);
    m_aside = std::move(rows);
}

void Conversation::showThreadEnd()
{
    if (!m_local || (threadRowsBelow() == 0 && !m_rows.isEmpty()))
        return;
    for (const Row &row : std::as_const(m_rows))
        m_dropped.append(row.message);
    m_rows.clear();
    m_first = int(m_aside.size());
    pageLocally(-int(MaxRows));
}

int Conversation::pageLocally(int count)
{
    if (!m_local || count == 0)
        return 0;
    int added = 0;
    qint64 total = bytes();
    const auto fits = [&](const Row &row) {
        return m_rows.size() < MaxRows && total + row.message->textBytes() <= MaxBytes;
    };
    if (count < 0) {
        for (; added < -count && m_first > 0; ++added) {
            const Row &row = m_aside.at(m_first - 1);
            // Room is made at the other end, never at the cost of the row coming in.
            while (!fits(row) && !m_rows.isEmpty()) {
                total -= m_rows.last().message->textBytes();
                m_dropped.append(m_rows.takeLast().message);
            }
            total += row.message->textBytes();
            m_rows.prepend(row);
            --m_first;
        }
        return added;
    }
    for (; added < count && threadRowsBelow() > 0; ++added) {
        const Row &row = m_aside.at(m_first + m_rows.size());
        while (!fits(row) && !m_rows.isEmpty()) {
            total -= m_rows.first().message->textBytes();
            m_dropped.append(m_rows.takeFirst().message);
            ++m_first;
        }
        total += row.message->textBytes();
        m_rows.append(row);
    }
    return added;
}
