#pragma once

#include "core/categoryparser.h"
#include "events/eventobject.h"
#include "feed/feedparser.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

using EventList = QList<EventObject>;

// One member of an event's group.
struct MemberObject
{
    QString mMemberName; // decoded
    QString mImagePath;

    bool operator==(const MemberObject &) const = default;
};

// One group of an event's members: attending, maybe attending or not attending.
struct RSVPObject
{
    qint32 rRSVPID = 0;
    std::optional<QString> rName; // decoded; absent when the site sent no heading
    std::optional<QList<MemberObject>> rArrayMember; // absent when the site sent no list

    bool operator==(const RSVPObject &) const = default;
};

using RSVPList = QList<RSVPObject>;
