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

// Whether a page's row is the one a live row stands for: the same writer and the same text or
// sticker (rows sent or received here carry no id). A page's text is cut as a received one is.
bool sameContent(const Message &page, const Message &live)
{
    return page.mFrom.value_or(QString()).toLongLong() == live.mFrom.value_or(QString()).toLongLong() &&
        page.mText.value_or(QString()) ==
        TextMeasure::bounded(live.mText.value_or(QString()), Conversation::MaxTextLength - 1) &&
        page.mImageUrl.value_or(QString()) == live.mImageUrl.value_or(QString());
}

}

void Conversation::replaceAll(const MessageList &messages, quint64 since)
{
    QList<Row> rows;
    rows.reserve(messages.size());
    for (const std::shared_ptr<Message> &message : messages) {
        if (message) {
            cutText(*message);
            rows.append({message, Delivery::Sent});
        }
    }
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
    QList<Row> kept;
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        const Row &row = m_rows.at(i);
        if (kindOf(*row.message) == RowKind::Typing)
            continue;
        const bool unsent = row.delivery != Delivery::Sent;
        const bool newer = row.added > since;
        if (unsent || (newer && !inPage(*row.message)))
            kept.prepend(row);
    }
    rows.append(kept);
    m_rows = std::move(rows);
    m_olderPagedOut = false;
    m_newerPagedOut = 0;
    dropOldest();
}

void Conversation::prependOlder(const MessageList &messages)
{
    QList<Row> rows;
    rows.reserve(messages.size() + m_rows.size());
    for (const std::shared_ptr<Message> &message : messages) {
        if (message) {
            cutText(*message);
            rows.append({message, Delivery::Sent});
        }
    }
    rows.append(m_rows);
    m_rows = std::move(rows);
    dropNewest();
}

int Conversation::insertOwn(const std::shared_ptr<Message> &message, Delivery delivery)
{
    const int index = endsWithTyping() ? size() - 1 : size();
    m_rows.insert(index, {message, delivery, ++m_added});
    const qsizetype before = m_rows.size();
    dropOldest();
    return index - int(before - m_rows.size());
}

int Conversation::append(const std::shared_ptr<Message> &message)
{
    m_rows.append({message, Delivery::Sent, ++m_added});
    dropOldest();
    return size() - 1;
}

int Conversation::appendTyping(const std::shared_ptr<Message> &typing)
{
    if (endsWithTyping())
        return -1;
    return append(typing);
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
    // The history's pages are counted from its newest row: a page size that divides the rows
    // newer than the ones wanted puts a page's end just before them.
    const int newer = held + m_newerPagedOut;
    int size = std::max(1, std::min(pageSize, newer));
    while (size > 1 && newer % size != 0)
        --size;
    return OlderPage{size, newer / size + 1, QString()};
}

qint64 Conversation::bytes() const
{
    qint64 total = 0;
    for (const Row &row : m_rows)
        total += row.message->textBytes();
    return total;
}

// Rows that are on no server yet, and the typing row, stay whatever the window.
bool Conversation::keeps(const Row &row) const
{
    return row.delivery != Delivery::Sent || kindOf(*row.message) == RowKind::Typing;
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
        m_rows.removeAt(i);
        ++m_newerPagedOut;
    }
}
