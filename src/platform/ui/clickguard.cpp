#include "platform/ui/clickguard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>

namespace ClickGuard {
namespace {

class Filter : public QObject
{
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
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (type == QEvent::MouseButtonRelease)
            return m_dropReleases;
        m_dropReleases = false;
        // A click a widget ignores goes on to its parents: those are the same click.
        const bool sameThing = m_pressed && (target == m_pressed || target->isAncestorOf(m_pressed));
        const bool secondClick = type == QEvent::MouseButtonDblClick &&
            mouse->timestamp() - m_pressStamp <= ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        if (secondClick && !sameThing) {
            // Neither the press nor its release reaches what the first click put there.
            m_pressed = nullptr;
            m_dropReleases = true;
            return true;
        }
        if (!sameThing) {
            m_pressed = target;
            m_pressStamp = mouse->timestamp();
        }
        return false;
    }

private:
    QPointer<QWidget> m_pressed;
    ulong m_pressStamp = 0;
    bool m_dropReleases = false;
};

}

void install()
{
    static QPointer<Filter> filter;
    if (filter || !qApp)
        return;
    filter = new Filter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

}
