#pragma once

#include <QtGlobal>

#include <memory>
#include <utility>

// Lets go of long lists a slice per turn of the window's thread, so closing a screen that holds
// 100,000 rows (or a page replacing them) frees no more than a slice in any one turn. The rows'
// texts were made on this thread as its table measured them; freed at once, here or on a worker,
// the allocator merges what they held on this thread's next large allocation, a turn of its own
// that grows with the list. A slice at a time keeps both the frees and that merge a slice's
// worth. The slices follow `SlicedAdoption`'s sizes and its turn's time limit.
//
// `letGo(std::move(list))`: a QList or std::vector (of shared pointers or of rows by value). One
// shorter than `SlicedFrom` is freed at once; so is any off the window's thread, or once the
// application is gone.
namespace SlicedRelease {

// From this many items on, a list let go is freed in slices.
constexpr qsizetype SlicedFrom = 1000;

class Batch
{
public:
    virtual ~Batch() = default;
    virtual qsizetype size() const = 0;
    // Frees the last `count` items.
    virtual void dropLast(qsizetype count) = 0;
};

// Queues `batch`, or frees it at once where no slices can run (see above).
void queue(std::unique_ptr<Batch> batch);

template<class List> class Held final : public Batch
{
public:
    explicit Held(List &&items)
        : m_items(std::move(items))
    {
    }
    qsizetype size() const override { return qsizetype(m_items.size()); }
    void dropLast(qsizetype count) override { m_items.erase(m_items.end() - count, m_items.end()); }

private:
    List m_items;
};

template<class List> void letGo(List &&list)
{
    List items = std::move(list);
    if (qsizetype(items.size()) < SlicedFrom)
        return;
    queue(std::make_unique<Held<List>>(std::move(items)));
}

// Items queued and not yet freed.
qsizetype waiting();
// Items freed by slices so far, and the most a single turn freed.
qint64 released();
qint64 mostInATurn();

} // namespace SlicedRelease
