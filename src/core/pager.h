#pragma once

#include "platform/slicedrelease.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The paging state every list shares, whatever its rows are. A list may have tabs (each its own
// rows and page counter); every request gets a ticket naming the tab and page it asks for and
// whether it starts the tab over, and its answer is filed under that ticket, so an answer that
// arrives after the member switched tab, refreshed or loaded more never lands in the wrong place.
//
// Rules: one start-over (first load or refresh) and one load-more in flight per tab; a page is
// advanced only when a page with rows arrives; an empty later page marks the end, and no more is
// asked until the tab starts over. A start-over answered with a list replaces the rows, even with
// an empty one (the site says they are gone); an answer that held no list at all, or a failure,
// changes no row (over rows it is a failed load, not the end). Lists whose site tells the total number of rows also
// stop asking once the tab holds that many rows the site sent (rows the member added themselves do not count, and a row
// of a later page already shown is not shown twice). A request whose answer can no longer be taken is abandoned, so it
// stops: what was in flight when a first load is asked, the load-more in flight when a refresh is asked, and a
// load-more asked during a start-over that then replaced (or emptied) the rows.
class PagerBase
{
public:
    enum class Trigger { FirstLoad, Refresh, LoadMore };
    enum class Outcome {
        Replaced, // the rows are now this page
        Appended, // the page was added under the rows
        Empty, // an empty list came and there are no rows (any more): the list is empty
        Unlisted, // the answer held no list and there are no rows
        End, // nothing more came (or no list over rows): rows unchanged
        Failed, // the request failed; rows and page unchanged
        Stale, // the answer belongs to a tab that has been started over since, or a page already had
    };
    // The rows of the tab are now the answer's: cached row layouts of the old rows may go.
    static bool replacesRows(Outcome outcome) { return outcome == Outcome::Replaced || outcome == Outcome::Empty; }

    struct Ticket
    {
        int tab = 0;
        int page = 1;
        Trigger trigger = Trigger::FirstLoad;
        quint64 generation = 0;
        bool startsOver() const { return trigger != Trigger::LoadMore; }
        bool operator==(const Ticket &other) const = default;
    };
    // Told of every answer after the rows changed; `current` says whether the answer is for the
    // tab shown now.
    using Listener = std::function<void(const Ticket &ticket, Outcome outcome, const QString &error)>;

    virtual ~PagerBase() = default;

    void setListener(Listener listener) { m_listener = std::move(listener); }

    // Asks for a page; false when the rules refuse it (nothing is sent then).
    bool request(Trigger trigger);

    int tab() const { return m_tab; }
    // Shows another tab; its rows and state are kept for when it comes back.
    void setTab(int tab) { m_tab = tab; }

    // Of the tab shown.
    int currentPage() const { return state().currentPage; }
    bool atEnd() const { return state().atEnd; }
    bool isStartingOver() const { return state().startOver.has_value(); }
    bool isLoadingMore() const { return state().loadMore.has_value(); }
    // The total the last answer of the tab told, if the list's site tells one.
    std::optional<qint64> total() const { return state().total; }
    // Changes when the rows start over: a first load or refresh is sent, or its page lands.
    quint64 generation() const { return state().generation; }
    virtual qsizetype count() const = 0;

protected:
    struct TabState
    {
        int currentPage = 1;
        bool atEnd = false;
        std::optional<qint64> total;
        // Rows the site sent since the tab started over: what its total is compared with.
        qsizetype siteRows = 0;
        quint64 generation = 0;
        std::optional<Ticket> startOver;
        std::optional<Ticket> loadMore;
    };

    // Sends the request of `ticket`; the answer comes back through answered() or failed().
    virtual void send(const Ticket &ticket) = 0;
    // Drops the rows of `tab`.
    virtual void clearRows(int tab) = 0;
    virtual qsizetype countOf(int tab) const = 0;
    // Puts the page in: replacing the rows of the tab, or under them.
    virtual void takePage(const Ticket &ticket, bool replace) = 0;
    // The answer of `ticket` came (or it failed): what was kept for its request may go.
    virtual void settled(const Ticket &ticket) { Q_UNUSED(ticket) }
    // Nobody takes the answer of `ticket` any more: its request should stop.
    virtual void abandon(const Ticket &ticket) { Q_UNUSED(ticket) }

    // Files an answer: `empty` says whether the page has no rows, `total` the number of rows the
    // whole list has, when the site tells it. Returns the outcome, after the rows changed
    // (takePage) and the listener was told.
    Outcome answered(const Ticket &ticket, bool empty, std::optional<qint64> total = std::nullopt);
    // Files an answer that held no list at all: the rows stay as they are.
    Outcome answeredWithoutList(const Ticket &ticket);
    Outcome failed(const Ticket &ticket, const QString &error);

    const TabState &state() const;
    TabState &stateOf(int tab) { return m_tabs[tab]; }

private:
    void settle(const Ticket &ticket);
    // Abandons the tab's load-more in flight, if any: its answer would be stale.
    void dropLoadMore(TabState &tab);
    // The answer belongs to rows started over since, or to a page the tab has moved past.
    bool isStale(const Ticket &ticket) const;
    Outcome tell(const Ticket &ticket, Outcome outcome, const QString &error = {});

    std::map<int, TabState> m_tabs;
    int m_tab = 0;
    Listener m_listener;
};

// A pager of rows of one kind, owning its fetch: `fetch` sends the request for a ticket and
// reports back through the reply it is given, once (a reply outliving the pager does nothing).
template<class Item> class Pager : public PagerBase
{
public:
    using Items = QList<std::shared_ptr<Item>>;
    class Reply
    {
    public:
        // The answer's list, even an empty one: on a start-over it becomes the rows.
        void answered(const Items &page, std::optional<qint64> total = std::nullopt) const
        {
            if (auto pager = m_pager.lock())
                (*pager)->receive(m_ticket, page, total);
        }
        // The answer held no list at all: the rows stay.
        void answeredWithoutList() const
        {
            if (auto pager = m_pager.lock())
                (*pager)->PagerBase::answeredWithoutList(m_ticket);
        }
        void failed(const QString &error) const
        {
            if (auto pager = m_pager.lock())
                (*pager)->PagerBase::failed(m_ticket, error);
        }
        // The context to send the request with: it lives while the answer is awaited and goes
        // when nobody takes the answer any more (the rows started over, the pager went), which
        // ends the request and drops its callbacks.
        QObject *context() const { return m_context; }

    private:
        friend class Pager;
        std::weak_ptr<Pager *> m_pager;
        Ticket m_ticket;
        QObject *m_context = nullptr;
    };
    using Fetch = std::function<void(const Ticket &ticket, const Reply &reply)>;

    explicit Pager(Fetch fetch)
        : m_fetch(std::move(fetch))
        , m_self(std::make_shared<Pager *>(this))
    {
    }
    // What makes two rows the same item (0: none). Lists the member adds to set it: a later page
    // that brings a row already shown (the member's own, or one the addition pushed down a page)
    // does not show it twice.
    void setIdentity(std::function<qint64(const Item &)> identity) { m_identity = std::move(identity); }
    Pager(const Pager &) = delete;
    Pager &operator=(const Pager &) = delete;
    ~Pager() override
    {
        for (auto &[tab, rows] : m_rows)
            letGo(std::move(rows));
    }

    // The rows of the tab shown.
    const Items &items() const { return m_rows[tab()]; }
    qsizetype count() const override { return items().size(); }
    // The item at `position`, or null out of bounds.
    std::shared_ptr<Item> at(qsizetype position) const
    {
        const Items &rows = items();
        return position >= 0 && position < rows.size() ? rows.at(position) : nullptr;
    }
    // Position of the very item (not an equal one), or -1.
    qsizetype indexOf(const Item *item) const
    {
        const Items &rows = items();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).get() == item)
                return i;
        }
        return -1;
    }
    // Takes the item out of the tab shown; returns where it was, or -1.
    qsizetype remove(const Item *item)
    {
        const qsizetype position = indexOf(item);
        if (position >= 0)
            m_rows[tab()].removeAt(position);
        return position;
    }
    // Puts an item back at `position` (clamped to the rows), unless it is there already.
    void insert(qsizetype position, const std::shared_ptr<Item> &item)
    {
        if (!item || indexOf(item.get()) >= 0)
            return;
        Items &rows = m_rows[tab()];
        rows.insert(qBound<qsizetype>(0, position, rows.size()), item);
    }

protected:
    void send(const Ticket &ticket) override
    {
        Reply reply;
        reply.m_pager = m_self;
        reply.m_ticket = ticket;
        auto context = std::make_unique<QObject>();
        reply.m_context = context.get();
        m_asked.emplace_back(ticket, std::move(context));
        m_fetch(ticket, reply);
    }
    void settled(const Ticket &ticket) override
    {
        // The answer is being taken in a callback of this very context: it goes afterwards.
        if (std::unique_ptr<QObject> context = takeContext(ticket))
            context.release()->deleteLater();
    }
    void abandon(const Ticket &ticket) override { takeContext(ticket).reset(); }
    void clearRows(int tab) override { letGo(std::exchange(m_rows[tab], Items())); }
    qsizetype countOf(int tab) const override
    {
        const auto it = m_rows.find(tab);
        return it == m_rows.end() ? 0 : it->second.size();
    }
    void takePage(const Ticket &ticket, bool replace) override
    {
        Items &rows = m_rows[ticket.tab];
        TabState &state = stateOf(ticket.tab);
        if (replace) {
            letGo(std::exchange(rows, m_page));
            state.siteRows = m_page.size();
            return;
        }
        state.siteRows += m_page.size();
        for (const std::shared_ptr<Item> &item : std::as_const(m_page)) {
            if (!shownAlready(rows, item))
                rows.append(item);
        }
    }

private:
    // Rows the pager lets go of (the list goes, a tab starts over, a page replaces them): a long
    // list's are freed a slice per turn.
    static void letGo(Items &&rows) { SlicedRelease::letGo(std::move(rows)); }
    bool shownAlready(const Items &rows, const std::shared_ptr<Item> &item) const
    {
        const qint64 id = m_identity && item ? m_identity(*item) : 0;
        if (id == 0)
            return false;
        return std::any_of(rows.cbegin(), rows.cend(), [&](const auto &row) { return row && m_identity(*row) == id; });
    }
    std::unique_ptr<QObject> takeContext(const Ticket &ticket)
    {
        for (auto it = m_asked.begin(); it != m_asked.end(); ++it) {
            if (it->first == ticket) {
                std::unique_ptr<QObject> context = std::move(it->second);
                m_asked.erase(it);
                return context;
            }
        }
        return nullptr;
    }
    void receive(const Ticket &ticket, const Items &page, std::optional<qint64> total)
    {
        m_page = page;
        answered(ticket, page.isEmpty(), total);
        m_page.clear();
    }

    Fetch m_fetch;
    std::function<qint64(const Item &)> m_identity;
    mutable std::map<int, Items> m_rows;
    Items m_page;
    // The context of each request in flight.
    std::vector<std::pair<Ticket, std::unique_ptr<QObject>>> m_asked;
    std::shared_ptr<Pager *> m_self;
};
