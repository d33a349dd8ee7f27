#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <memory>

// One event as the event screens know it. Screens that post to the event's wall read its owner
// from here; the event screens add what they show.
struct EventObject
{
    qint32 eEventID = 0; // 0: the site gave none
    qint32 eUserID = 0; // the member who owns the event; 0: unknown

    bool operator==(const EventObject &) const = default;
};

Q_DECLARE_METATYPE(std::shared_ptr<EventObject>)
