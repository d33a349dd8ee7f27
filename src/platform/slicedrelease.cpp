#include "platform/slicedrelease.h"

#include "platform/slicedadoption.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <deque>

namespace SlicedRelease {

namespace {

struct Queue
{
    std::deque<std::unique_ptr<Batch>> batches;
    qsizetype waiting = 0;
    qint64 released = 0;
    qint64 mostInATurn = 0;
    qint64 thisTurn = 0;
    QPointer<SlicedAdoption> slices;

    // Frees `count` items, the oldest batch first.
    void release(qsizetype count)
    {
        while (count > 0 && !batches.empty()) {
            Batch &front = *batches.front();
            const qsizetype now = std::min(count, front.size());
            front.dropLast(now);
            count -= now;
            waiting -= now;
            released += now;
            thisTurn += now;
            if (front.size() == 0)
                batches.pop_front();
        }
        mergeFreed();
    }

    // The C library keeps small blocks freed on this thread apart and merges them all on the
    // thread's next large allocation, whenever that comes: after many slices, one turn would pay
    // for every row's texts at once. A large block taken and given back after each part makes
    // that merge a part's worth, in the part's turn.
    static void mergeFreed()
    {
        const QByteArray large(LargeBlock, Qt::Uninitialized);
        Q_UNUSED(large)
    }
    static constexpr qsizetype LargeBlock = 4096;
};

Queue &theQueue()
{
    static Queue queue;
    return queue;
}

bool onTheWindowsThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && !QCoreApplication::closingDown() && QThread::currentThread() == app->thread();
}

}

void queue(std::unique_ptr<Batch> batch)
{
    if (!batch || batch->size() == 0 || !onTheWindowsThread())
        return;
    Queue &queue = theQueue();
    const qsizetype count = batch->size();
    queue.batches.push_back(std::move(batch));
    queue.waiting += count;
    if (!queue.slices) {
        // Lives as long as the application; what is still queued when it goes is freed then,
        // while what the rows hold on to is still there.
        queue.slices = new SlicedAdoption(QCoreApplication::instance());
        QObject::connect(queue.slices, &QObject::destroyed, [] {
            Queue &queue = theQueue();
            queue.release(queue.waiting);
        });
        // Started empty: each list joins with `extend`, whose first slice is taken on the next
        // turn, not in the one that let go (a screen's close has its own work).
        queue.slices->start(
            0,
            [](qsizetype from, qsizetype to) {
                Queue &queue = theQueue();
                queue.release(to - from);
            },
            [](qsizetype) {
                Queue &queue = theQueue();
                queue.mostInATurn = std::max(queue.mostInATurn, queue.thisTurn);
                queue.thisTurn = 0;
            });
    }
    queue.slices->extend(count);
}

qsizetype waiting()
{
    return theQueue().waiting;
}

qint64 released()
{
    return theQueue().released;
}

qint64 mostInATurn()
{
    return theQueue().mostInATurn;
}

} // namespace SlicedRelease
