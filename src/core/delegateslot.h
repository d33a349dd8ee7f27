#pragma once

#include "core/weakdelegate.h"

#include <QTimer>

#include <memory>
#include <vector>

// The one delegate of a manager, and which object each request answers. A request answers the
// delegate set before it was sent. Callers that send first and set themselves right after, in
// the same turn of the event loop (with no delegate set earlier in that turn), are answered too:
// their request takes the first delegate set after it in that turn. The object is held weakly,
// so a destroyed screen is never called.
template<class T> class DelegateSlot
{
public:
    using Target = std::shared_ptr<WeakDelegate<T>>;

    void set(T *delegate)
    {
        m_state->current = WeakDelegate<T>(delegate);
        startTurn();
        m_state->setThisTurn = true;
        for (const Target &waiting : m_state->waiting)
            *waiting = m_state->current;
        m_state->waiting.clear();
    }

    T *get() const { return m_state->current.get(); }

    // The target of a request being sent now.
    Target capture()
    {
        startTurn();
        auto target = std::make_shared<WeakDelegate<T>>(m_state->current);
        if (!m_state->setThisTurn)
            m_state->waiting.push_back(target);
        return target;
    }

private:
    struct State
    {
        WeakDelegate<T> current;
        std::vector<Target> waiting;
        bool turnOpen = false;
        bool setThisTurn = false;
    };

    void startTurn()
    {
        if (m_state->turnOpen)
            return;
        m_state->turnOpen = true;
        // The state outlives its slot until the turn ends.
        QTimer::singleShot(0, [state = m_state] {
            state->turnOpen = false;
            state->setThisTurn = false;
            state->waiting.clear();
        });
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
