#pragma once

#include <QThreadPool>

#include <functional>
#include <mutex>
#include <utility>

// Writes a file's latest state on a thread of its own, so that whoever changes the state never
// waits for the disk (a lock another process holds, a temporary file, fsync, a rename). Changes
// are folded into one pending state; a write takes all of it when it starts. While a write runs,
// what comes meanwhile waits for one more write, so a burst of changes ends in at most two writes,
// the last of them holding the latest state. Writes run one at a time, in order.
template<typename Pending> class CoalescingWriter
{
public:
    // `write` runs on the writer's thread with what was pending when it started.
    explicit CoalescingWriter(std::function<void(Pending)> write)
        : m_write(std::move(write))
    {
        m_pool.setMaxThreadCount(1);
        m_pool.setObjectName(QStringLiteral("CoalescingWriter"));
    }

    // Every write handed over reaches the disk before the writer goes.
    ~CoalescingWriter() { flush(); }

    CoalescingWriter(const CoalescingWriter &) = delete;
    CoalescingWriter &operator=(const CoalescingWriter &) = delete;

    // Folds a change into the pending state (under the writer's lock) and makes sure a write will
    // take it. Returns at once.
    template<typename Fold> void post(Fold &&fold)
    {
        std::lock_guard lock(m_mutex);
        fold(m_pending);
        if (m_scheduled)
            return;
        m_scheduled = true;
        m_pool.start([this] {
            Pending pending;
            {
                std::lock_guard lock(m_mutex);
                pending = std::exchange(m_pending, Pending());
                m_scheduled = false;
            }
            m_write(std::move(pending));
        });
    }

    // Waits until every write handed over so far has ended: at the end of the process, after the
    // window is gone, never on a member's path.
    void flush() { m_pool.waitForDone(); }

private:
    std::function<void(Pending)> m_write;
    std::mutex m_mutex;
    Pending m_pending;
    bool m_scheduled = false;
    QThreadPool m_pool;
};
