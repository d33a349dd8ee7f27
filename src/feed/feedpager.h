#pragma once

#include "feed/feedparser.h"

#include <QtGlobal>

#include <memory>

// The rows and page counter of a paged feed. Every request gets a ticket naming the page it asks
// for and whether it starts the list over; an answer is filed under its own ticket, so a refresh
// answered after a load-more, or a load-more answered after a refresh, never mixes pages.
class FeedPager
{
public:
    enum class Trigger { FirstLoad, Refresh, LoadMore };
    enum class Outcome {
        Replaced, // the rows are now this page
        Appended, // the page was added under the rows
        Empty, // nothing came and there are no rows: the list is empty
        End, // nothing came: the end of the list, rows unchanged
        Stale, // the answer belongs to a list that has been started over since, or a page already had
    };

    struct Ticket
    {
        int page = 1;
        bool startsOver = false;
        quint64 generation = 0;
    };

    // What to ask for. A first load empties the rows at once; a refresh keeps them on screen
    // until its page arrives.
    Ticket begin(Trigger trigger);
    Outcome apply(const Ticket &ticket, const FeedList &page);

    const FeedList &feeds() const { return m_feeds; }
    qsizetype count() const { return m_feeds.size(); }
    // Changes when the rows are started over: a first load or refresh is sent, or its page lands.
    quint64 generation() const { return m_generation; }
    // The page the next load-more asks for.
    int currentPage() const { return m_currentPage; }
    // The item at `position`, or null out of bounds.
    std::shared_ptr<Feed> at(qsizetype position) const;
    // Position of the very item (not an equal one), or -1.
    qsizetype indexOf(const Feed *feed) const;
    // Takes the item out; returns where it was, or -1.
    qsizetype remove(const Feed *feed);
    // Puts an item back at `position` (clamped to the rows), unless it is there already.
    void insert(qsizetype position, const std::shared_ptr<Feed> &feed);

private:
    FeedList m_feeds;
    int m_currentPage = 1;
    quint64 m_generation = 0;
};
