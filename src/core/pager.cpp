#include "core/pager.h"

#include "core/apiverdict.h"

const PagerBase::TabState &PagerBase::state() const
{
    static const TabState fresh;
    const auto it = m_tabs.find(m_tab);
    return it == m_tabs.end() ? fresh : it->second;
}

bool PagerBase::request(Trigger trigger)
{
    TabState &tab = stateOf(m_tab);
    Ticket ticket;
    ticket.tab = m_tab;
    ticket.trigger = trigger;
    switch (trigger) {
    case Trigger::FirstLoad:
        // A first load empties the rows at once and supersedes whatever is in flight.
        clearRows(m_tab);
        tab.siteRows = 0;
        tab.currentPage = 1;
        tab.atEnd = false;
        tab.total.reset();
        if (tab.startOver) {
            const Ticket superseded = *tab.startOver;
            tab.startOver.reset();
            abandon(superseded);
        }
        dropLoadMore(tab);
        ticket.generation = ++tab.generation;
        tab.startOver = ticket;
        break;
    case Trigger::Refresh:
        if (tab.startOver)
            return false;
        // A load-more of the rows on screen would now be filed under rows that are starting over.
        dropLoadMore(tab);
        // The rows stay on screen until page 1 replaces them; the counter keeps counting them, so
        // a load-more meanwhile asks for the page after them, not for page 1 again.
        ticket.generation = ++tab.generation;
        tab.startOver = ticket;
        break;
    case Trigger::LoadMore:
        if (tab.loadMore || tab.atEnd || (tab.total && tab.siteRows >= *tab.total))
            return false;
        ticket.page = tab.currentPage;
        ticket.generation = tab.generation;
        tab.loadMore = ticket;
        break;
    }
    send(ticket);
    return true;
}

void PagerBase::settle(const Ticket &ticket)
{
    TabState &tab = stateOf(ticket.tab);
    if (tab.startOver == ticket)
        tab.startOver.reset();
    if (tab.loadMore == ticket)
        tab.loadMore.reset();
    settled(ticket);
}

void PagerBase::dropLoadMore(TabState &tab)
{
    if (!tab.loadMore)
        return;
    const Ticket dropped = *tab.loadMore;
    tab.loadMore.reset();
    abandon(dropped);
}

PagerBase::Outcome PagerBase::tell(const Ticket &ticket, Outcome outcome, const QString &error)
{
    if (m_listener)
        m_listener(ticket, outcome, error);
    return outcome;
}

PagerBase::Outcome PagerBase::answered(const Ticket &ticket, bool empty, std::optional<qint64> total)
{
    settle(ticket);
    TabState &tab = stateOf(ticket.tab);
    if (isStale(ticket))
        return tell(ticket, Outcome::Stale);
    if (total)
        tab.total = total;
    if (empty && ticket.startsOver()) {
        // The site says the list is empty now: rows it no longer has go.
        clearRows(ticket.tab);
        tab.siteRows = 0;
        tab.currentPage = ticket.page;
        // Nothing more is asked of an empty list until it starts over (a pull): the end of the
        // table would otherwise ask page 1 again at every turn of the wheel.
        tab.atEnd = true;
        ++tab.generation;
        dropLoadMore(tab);
        return tell(ticket, Outcome::Empty);
    }
    if (empty) {
        tab.atEnd = true;
        if (countOf(ticket.tab) == 0)
            return tell(ticket, Outcome::Empty);
        return tell(ticket, Outcome::End);
    }
    if (ticket.startsOver()) {
        takePage(ticket, true);
        tab.currentPage = ticket.page + 1;
        tab.atEnd = false;
        // Load-mores sent while this page was on its way counted pages of the old rows.
        ++tab.generation;
        dropLoadMore(tab);
        return tell(ticket, Outcome::Replaced);
    }
    takePage(ticket, false);
    tab.currentPage = ticket.page + 1;
    return tell(ticket, Outcome::Appended);
}

PagerBase::Outcome PagerBase::answeredWithoutList(const Ticket &ticket)
{
    settle(ticket);
    TabState &tab = stateOf(ticket.tab);
    if (isStale(ticket))
        return tell(ticket, Outcome::Stale);
    // No list says nothing about the rows shown: with none, there is nothing more to ask until the
    // tab starts over. Over rows it is a load that failed, not the end of the list: the rows and
    // the page stay, the member is told, and the next turn of the wheel at the end asks again.
    if (countOf(ticket.tab) == 0) {
        tab.atEnd = true;
        return tell(ticket, Outcome::Unlisted);
    }
    return tell(ticket, Outcome::Failed, Api::NoListText);
}

bool PagerBase::isStale(const Ticket &ticket) const
{
    const auto it = m_tabs.find(ticket.tab);
    if (it == m_tabs.end())
        return true;
    const TabState &tab = it->second;
    return ticket.generation != tab.generation || (!ticket.startsOver() && ticket.page != tab.currentPage);
}

PagerBase::Outcome PagerBase::failed(const Ticket &ticket, const QString &error)
{
    settle(ticket);
    const TabState &tab = stateOf(ticket.tab);
    if (ticket.generation != tab.generation)
        return tell(ticket, Outcome::Stale, error);
    return tell(ticket, Outcome::Failed, error);
}
