#pragma once

#include <QObject>
#include <QPointer>

// A delegate captured when a request is sent. The answer goes to that object only while it still
// exists: when the delegate is a QObject (every screen is), its destruction is noticed; a plain
// object is trusted to outlive its requests.
template<class T> class WeakDelegate
{
public:
    WeakDelegate() = default;
    WeakDelegate(T *delegate) // NOLINT(google-explicit-constructor): assigned from raw pointers on purpose
        : m_delegate(delegate)
        , m_guard(dynamic_cast<QObject *>(delegate))
        , m_guarded(m_guard != nullptr)
    {
    }

    T *get() const
    {
        if (m_guarded && m_guard.isNull())
            return nullptr;
        return m_delegate;
    }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T *m_delegate = nullptr;
    QPointer<QObject> m_guard;
    bool m_guarded = false;
};
