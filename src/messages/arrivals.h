#pragma once

#include "core/entities.h"
#include "platform/sessionbounds.h"

#include <QList>

#include <memory>

// Rows received and not yet shown, oldest first, within the table of bounds' arrivals row in count
// and in bytes: each is weighed as it comes (its text, cut before it waits here, and a sticker's
// address, which comes whole), and past either ceiling the oldest go; they would leave the window
// as soon as they were shown.
class Arrivals
{
public:
    static constexpr qsizetype MaxCount = SessionBounds::of(SessionBounds::Held::Arrivals).count;
    static constexpr qint64 MaxBytes = SessionBounds::of(SessionBounds::Held::Arrivals).bytes;

    void append(const std::shared_ptr<Message> &message);
    // The oldest `count` (or fewer), gone from here.
    QList<std::shared_ptr<Message>> take(qsizetype count);

    const QList<std::shared_ptr<Message>> &messages() const { return m_messages; }
    qsizetype size() const { return m_messages.size(); }
    bool isEmpty() const { return m_messages.isEmpty(); }
    qint64 bytes() const { return m_bytes; }

private:
    void dropOldest(qsizetype count);

    QList<std::shared_ptr<Message>> m_messages;
    // Each one's weight as it came, in the same order.
    QList<qint64> m_weights;
    qint64 m_bytes = 0;
};
