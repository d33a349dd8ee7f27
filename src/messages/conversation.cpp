#include "messages/conversation.h"

#include "core/entitystore.h"
#include "core/jsonread.h"

#include <QJsonValue>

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
// sticker (rows sent or received here carry no id).
bool sameContent(const Message &page, const Message &live)
{
    return page.mFrom.value_or(QString()).toLongLong() == live.mFrom.value_or(QString()).toLongLong() &&
        page.mText.value_or(QString()) == live.mText.value_or(QString()) &&
        page.mImageUrl.value_or(QString()) == live.mImageUrl.value_or(QString());
}

}

void Conversation::replaceAll(const MessageList &messages, quint64 since)
{
    QList<Row> rows;
    rows.reserve(messages.size());
    for (const std::shared_ptr<Message> &message : messages) {
        if (message)
            rows.append({message, Delivery::Sent});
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
}

void Conversation::prependOlder(const MessageList &messages)
{
    QList<Row> rows;
    rows.reserve(messages.size() + m_rows.size());
    for (const std::shared_ptr<Message> &message : messages) {
        if (message)
            rows.append({message, Delivery::Sent});
    }
    rows.append(m_rows);
    m_rows = std::move(rows);
}

int Conversation::insertOwn(const std::shared_ptr<Message> &message, Delivery delivery)
{
    const int index = endsWithTyping() ? size() - 1 : size();
    m_rows.insert(index, {message, delivery, ++m_added});
    return index;
}

int Conversation::append(const std::shared_ptr<Message> &message)
{
    m_rows.append({message, Delivery::Sent, ++m_added});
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
