#include "platform/ui/clickguard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>

#include <optional>
#include <utility>

namespace ClickGuard {
namespace {

class Filter : public QObject
{
public:
    // The moment of the last click's events: a change made now belongs to that click.
    void noteChange() { m_changedAt = m_lastStamp; }

    void hold(QWidget *widget)
    {
        if (widget && !m_held.contains(widget))
            m_held.append(widget);
    }

    void release(QWidget *widget) { m_held.removeAll(widget); }

    bool isHeld(const QWidget *widget)
    {
        m_held.removeAll(nullptr);
        for (const QPointer<QWidget> &held : std::as_const(m_held)) {
            if (held == widget || held->isAncestorOf(widget))
                return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease)
            return false;
        // Only what the window system sends: a click one widget hands to another is its business.
        if (!event->spontaneous() || !watched->isWidgetType())
            return false;
        auto *target = static_cast<QWidget *>(watched);
        const ulong stamp = static_cast<QMouseEvent *>(event)->timestamp();
        m_lastStamp = stamp;
        if (type == QEvent::MouseButtonRelease)
            return m_dropReleases || isHeld(target);
        m_dropReleases = false;
        if (isHeld(target))
            return drop();
        const ulong interval = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        // A click run goes on while each click follows the last within the interval.
        if (m_changedAt && stamp >= *m_changedAt && stamp - *m_changedAt < interval) {
            m_changedAt = stamp;
            return drop();
        }
        m_changedAt.reset();
        // A click a widget ignores goes on to its parents: those are the same click.
        const bool sameThing = m_pressed && (target == m_pressed || target->isAncestorOf(m_pressed));
        if (type == QEvent::MouseButtonDblClick && !sameThing && stamp - m_pressStamp <= interval) {
            // The first click put something else here without saying so.
            m_pressed = nullptr;
            return drop();
        }
        if (type == QEvent::MouseButtonPress || !sameThing) {
            m_pressed = target;
            m_pressStamp = stamp;
        }
        return false;
    }

private:
    // Neither the press nor its release reaches anything.
    bool drop()
    {
        m_dropReleases = true;
        return true;
    }

    QPointer<QWidget> m_pressed;
    ulong m_pressStamp = 0;
    ulong m_lastStamp = 0;
    std::optional<ulong> m_changedAt;
    bool m_dropReleases = false;
    QList<QPointer<QWidget>> m_held;
};

// The filter of the application object of the moment: it goes with its application, and a later
// application gets one of its own.
Filter *filter()
{
    static QPointer<Filter> current;
    if (!current && qApp) {
        current = new Filter;
        current->setParent(qApp);
        qApp->installEventFilter(current);
    }
    return current;
}

}

void install()
{
    filter();
}

void changed()
{
    if (Filter *f = filter())
        f->noteChange();
}

void hold(QWidget *widget)
{
    if (Filter *f = filter()) {
        f->hold(widget);
        f->noteChange();
    }
}

void release(QWidget *widget)
{
    if (Filter *f = filter())
        f->release(widget);
}

bool isHeld(const QWidget *widget)
{
    Filter *f = filter();
    return f && f->isHeld(widget);
}

}
