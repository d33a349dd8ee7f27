#include "platform/ui/heightanchors.h"

#include <QEvent>
#include <QWidget>

HeightAnchors::HeightAnchors(QWidget *screen)
    : QObject(screen)
    , m_screen(screen)
    , m_height(screen->height())
{
    screen->installEventFilter(this);
}

HeightAnchors &HeightAnchors::of(QWidget *screen)
{
    if (auto *anchors = screen->findChild<HeightAnchors *>(QString(), Qt::FindDirectChildrenOnly))
        return *anchors;
    return *new HeightAnchors(screen);
}

void HeightAnchors::add(std::initializer_list<QWidget *> parts, Anchor anchor)
{
    for (QWidget *part : parts) {
        if (part)
            m_parts.append({part, anchor});
    }
}

bool HeightAnchors::eventFilter(QObject *watched, QEvent *event)
{
    // Counted from the height last followed, not from the event's old size: a hidden screen's
    // resizes arrive as one event without an old size.
    if (watched == m_screen && event->type() == QEvent::Resize)
        follow();
    return QObject::eventFilter(watched, event);
}

void HeightAnchors::follow()
{
    const int height = m_screen->height();
    const int change = height - m_height;
    // The middle's move, so that moves in turn add up to the middle's whole way.
    const int halfChange = height / 2 - m_height / 2;
    m_height = height;
    m_parts.removeIf([](const Part &part) { return part.widget.isNull(); });
    for (const Part &part : std::as_const(m_parts)) {
        QWidget *widget = part.widget;
        switch (part.anchor) {
        case Anchor::Fill:
            widget->setGeometry(m_screen->rect());
            break;
        case Anchor::Bottom:
            widget->move(widget->x(), widget->y() + change);
            break;
        case Anchor::Stretch:
            widget->resize(widget->width(), qMax(0, widget->height() + change));
            break;
        case Anchor::Middle:
            widget->move(widget->x(), widget->y() + halfChange);
            break;
        }
    }
}
