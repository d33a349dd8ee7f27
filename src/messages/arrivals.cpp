/*
 * Keeps arriving messages oldest-first, together with their byte weights and a running total. The
 * queue is trimmed so it holds at most MaxCount messages and MaxBytes bytes.
 */
#include "messages/arrivals.h"

#include <algorithm>

void Arrivals::append(const std::shared_ptr<Message> &message)
{
    if (!message)
        return;
    const qint64 weight = message->textBytes();
    m_messages.append(message);
    m_weights.append(weight);
    m_bytes += weight;
    // Drops the oldest messages past MaxCount first, then more until the total fits; for example,
    // weights 40, 30, 50 with a MaxBytes of 100 drop the 40. The new message itself can be dropped
    // as well.
    qsizetype over = std::max<qsizetype>(0, m_messages.size() - MaxCount);
    qint64 bytes = m_bytes;
    for (qsizetype i = 0; i < over; ++i)
        bytes -= m_weights.at(i);
    while (bytes > MaxBytes && over < m_messages.size())
        bytes -= m_weights.at(over++);
    dropOldest(over);
}

QList<std::shared_ptr<Message>> Arrivals::take(qsizetype count)
{
    count = std::clamp<qsizetype>(count, 0, m_messages.size());
    QList<std::shared_ptr<Message>> taken = m_messages.first(count);
    // Removes the messages taken here and their weights from the total.
    dropOldest(count);
    return taken;
}

void Arrivals::dropOldest(qsizetype count)
{
    if (count <= 0)
        return;
    // The weights are subtracted before they are removed, so the total stays in step with the
    // list.
    for (qsizetype i = 0; i < count; ++i)
        m_bytes -= m_weights.at(i);
    m_messages.remove(0, count);
    m_weights.remove(0, count);
}
