#pragma once

#include <QtGlobal>

#include <optional>

// The page counter of a profile wall. Unlike the shared list pager, a wall moves its page when it
// asks for the next one, not when the answer comes. Two walls differ in what an empty answer
// does: the own wall steps back (so the next scroll asks the same page again, and an empty first
// answer leaves page 0), a member's wall keeps the page it asked for.
//
// Every request gets a ticket; an answer is filed under its ticket, so an answer of a wall that
// has started over since never lands in the rows shown, and a failed load-more gives its page
// back instead of skipping it.
class WallPaging
{
public:
    enum class EmptyAnswer { StepsBack, KeepsPage };
    enum class Trigger { Restart, Refresh, LoadMore };
    enum class Outcome {
        Replaced, // the rows are now this page
        Appended, // the page goes under the rows
        Empty, // a first load or a pull found the wall empty (or nothing came and there are no rows)
        Unchanged, // nothing came; the rows stay
        Failed, // the request failed; rows unchanged
        Stale, // the wall started over since the request went out
    };
    struct Ticket
    {
        int page = 1;
        Trigger trigger = Trigger::Restart;
        quint64 generation = 0;
        bool operator==(const Ticket &other) const = default;
    };

    explicit WallPaging(EmptyAnswer emptyAnswer);

    int page() const { return m_page; }
    bool isLoadingMore() const { return m_loadMore.has_value(); }

    // Page 1 over an emptied wall (the screen loads, the member's data arrives, the screen comes
    // back): answers still under way are dropped.
    Ticket restart();
    // Page 1 whose answer replaces the rows only if it has any (pull to refresh, a new post).
    Ticket refresh();
    // The next page; none while one is under way.
    std::optional<Ticket> loadMore();

    // Files an answer of `count` items; `hasRows` says whether the wall shows rows now.
    Outcome answered(const Ticket &ticket, qsizetype count, bool hasRows);
    Outcome failed(const Ticket &ticket);

private:
    bool isCurrent(const Ticket &ticket) const;
    void settle(const Ticket &ticket);

    EmptyAnswer m_emptyAnswer;
    int m_page = 1;
    quint64 m_generation = 0;
    std::optional<Ticket> m_loadMore;
};
