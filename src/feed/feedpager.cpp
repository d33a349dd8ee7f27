#include "feed/feedpager.h"

FeedPager::Ticket FeedPager::begin(Trigger trigger)
{
    switch (trigger) {
    case Trigger::FirstLoad:
        m_feeds.clear();
        m_currentPage = 1;
        return Ticket{1, true, ++m_generation};
    case Trigger::Refresh:
        // The counter keeps counting the rows on screen until page 1 replaces them, so a
        // load-more meanwhile asks for the page after them, not for page 1 again.
        return Ticket{1, true, ++m_generation};
    case Trigger::LoadMore:
        break;
    }
    return Ticket{m_currentPage, false, m_generation};
}

FeedPager::Outcome FeedPager::apply(const Ticket &ticket, const FeedList &page)
{
    if (ticket.generation != m_generation)
        return Outcome::Stale;
    if (!ticket.startsOver && ticket.page != m_currentPage)
        return Outcome::Stale;
    if (page.isEmpty())
        return m_feeds.isEmpty() ? Outcome::Empty : Outcome::End;
    if (ticket.startsOver) {
        m_feeds = page;
        m_currentPage = ticket.page + 1;
        // Load-mores sent while this page was on its way counted pages of the old rows.
        ++m_generation;
        return Outcome::Replaced;
    }
    m_feeds.append(page);
    m_currentPage = ticket.page + 1;
    return Outcome::Appended;
}

std::shared_ptr<Feed> FeedPager::at(qsizetype position) const
{
    if (position < 0 || position >= m_feeds.size())
        return nullptr;
    return m_feeds.at(position);
}

qsizetype FeedPager::indexOf(const Feed *feed) const
{
    for (qsizetype i = 0; i < m_feeds.size(); ++i) {
        if (m_feeds.at(i).get() == feed)
            return i;
    }
    return -1;
}

qsizetype FeedPager::remove(const Feed *feed)
{
    const qsizetype position = indexOf(feed);
    if (position >= 0)
        m_feeds.removeAt(position);
    return position;
}

void FeedPager::insert(qsizetype position, const std::shared_ptr<Feed> &feed)
{
    if (!feed || indexOf(feed.get()) >= 0)
        return;
    m_feeds.insert(qBound<qsizetype>(0, position, m_feeds.size()), feed);
}
