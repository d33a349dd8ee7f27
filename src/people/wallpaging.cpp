#include "people/wallpaging.h"

WallPaging::WallPaging(EmptyAnswer emptyAnswer)
    : m_emptyAnswer(emptyAnswer)
{
}

WallPaging::Ticket WallPaging::restart()
{
    m_page = 1;
    m_loadMore.reset();
    return Ticket{1, Trigger::Restart, ++m_generation};
}

WallPaging::Ticket WallPaging::refresh()
{
    // A load-more under way would append to rows this answer replaces.
    m_page = 1;
    m_loadMore.reset();
    return Ticket{1, Trigger::Refresh, ++m_generation};
}

std::optional<WallPaging::Ticket> WallPaging::loadMore()
{
    if (m_loadMore)
        return std::nullopt;
    ++m_page;
    m_loadMore = Ticket{m_page, Trigger::LoadMore, m_generation};
    return m_loadMore;
}

bool WallPaging::isCurrent(const Ticket &ticket) const
{
    if (ticket.generation != m_generation)
        return false;
    return ticket.trigger != Trigger::LoadMore || m_loadMore == ticket;
}

void WallPaging::settle(const Ticket &ticket)
{
    if (ticket.trigger == Trigger::LoadMore)
        m_loadMore.reset();
}

WallPaging::Outcome WallPaging::answered(const Ticket &ticket, qsizetype count, bool hasRows)
{
    if (!isCurrent(ticket))
        return Outcome::Stale;
    settle(ticket);
    if (count > 0)
        return ticket.trigger == Trigger::LoadMore ? Outcome::Appended : Outcome::Replaced;
    if (m_emptyAnswer == EmptyAnswer::StepsBack)
        --m_page;
    // An empty list on a first load or a pull is the site saying the wall is empty now; past the
    // last page it only means there is no more.
    return hasRows && ticket.trigger == Trigger::LoadMore ? Outcome::Unchanged : Outcome::Empty;
}

WallPaging::Outcome WallPaging::failed(const Ticket &ticket)
{
    if (!isCurrent(ticket))
        return Outcome::Stale;
    settle(ticket);
    // The page asked for is still to come: the next scroll asks it again.
    if (ticket.trigger == Trigger::LoadMore)
        m_page = ticket.page - 1;
    return Outcome::Failed;
}
