/*
 * Keeps three badge counts, one per Kind, in one object made on the first call of shared(). Each
 * badge notification raises the kind's running count and its shown value by one. seed replaces the
 * running count with the site's and shows only the part beyond what was marked seen; markSeen
 * moves the seen mark up to the running count; reset clears all three. A change of the shown value
 * emits changed, and setting an equal value emits nothing.
 */
#include "core/badgecounters.h"

#include "platform/notificationcenter.h"

const QString BadgeCounters::UpdateFriendRequestBadge = QStringLiteral("updateFriendRequestBadge");
const QString BadgeCounters::UpdateMailBadge = QStringLiteral("updateMailBadge");
const QString BadgeCounters::UpdateNotificationBadge = QStringLiteral("updateNotificationBadge");

BadgeCounters &BadgeCounters::shared()
{
    static BadgeCounters counters;
    return counters;
}

BadgeCounters::BadgeCounters()
{
    // Observers are added once, in the private constructor, so each push raises a counter once
    // however many screens show it.
    for (Kind kind : {Kind::Friends, Kind::Mails, Kind::Notifications}) {
        NotificationCenter::defaultCenter().addObserver(this, notificationName(kind), [this, kind](const auto &) {
            ++m_counted[int(kind)];
            setValue(kind, value(kind) + 1);
        });
    }
}

QString BadgeCounters::notificationName(Kind kind)
{
    switch (kind) {
    case Kind::Friends:
        return UpdateFriendRequestBadge;
    case Kind::Mails:
        return UpdateMailBadge;
    case Kind::Notifications:
        break;
    }
    return UpdateNotificationBadge;
}

int &BadgeCounters::counter(Kind kind)
{
    switch (kind) {
    case Kind::Friends:
        return m_friends;
    case Kind::Mails:
        return m_mails;
    case Kind::Notifications:
        break;
    }
    return m_notifications;
}

int BadgeCounters::value(Kind kind) const
{
    return const_cast<BadgeCounters *>(this)->counter(kind);
}

void BadgeCounters::setValue(Kind kind, int value)
{
    int &slot = counter(kind);
    if (slot == value)
        return;
    slot = value;
    emit changed(kind, value);
}

// Example: the site counts 5 and the member opens the list (seen 5); a seed of 7 then shows 2. A
// seed of 3 lowers seen to 3 and shows 0. A negative count is taken as 0.
void BadgeCounters::seed(Kind kind, int siteCount)
{
    const int i = int(kind);
    siteCount = qMax(0, siteCount);
    m_seen[i] = qMin(m_seen[i], siteCount);
    m_counted[i] = siteCount;
    setValue(kind, siteCount - m_seen[i]);
}

// Pushes after the last seed are already in the running count, so they are marked seen too.
void BadgeCounters::markSeen(Kind kind)
{
    m_seen[int(kind)] = m_counted[int(kind)];
    setValue(kind, 0);
}

void BadgeCounters::reset(Kind kind)
{
    m_counted[int(kind)] = 0;
    m_seen[int(kind)] = 0;
    setValue(kind, 0);
}

void BadgeCounters::resetAll()
{
    for (Kind kind : {Kind::Friends, Kind::Mails, Kind::Notifications})
        reset(kind);
}
