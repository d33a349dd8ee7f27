#pragma once

#include <QObject>
#include <QString>

// The three badge counters of the top bars. One process-wide object observes the three badge
// notifications and raises its counter once per push, however many screens show it; screens
// draw from it and seed it from the member's data. A counter counts what its list holds unseen:
// opening the list's pop-up marks everything counted so far as seen, and a later seed shows only
// what the site counts beyond that (a site that forgets what was seen counts fewer, and then
// everything it counts is new).
class BadgeCounters : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Friends, Mails, Notifications };
    Q_ENUM(Kind)

    static const QString UpdateFriendRequestBadge; // "updateFriendRequestBadge"
    static const QString UpdateMailBadge; // "updateMailBadge"
    static const QString UpdateNotificationBadge; // "updateNotificationBadge"

    static BadgeCounters &shared();

    int numberFriends() const { return m_friends; }
    int numberMails() const { return m_mails; }
    int numberNotifications() const { return m_notifications; }
    int value(Kind kind) const;

    void setValue(Kind kind, int value);
    // The site's count from the member's data.
    void seed(Kind kind, int siteCount);
    // The member looked at the list: the counter is 0 until something new is counted.
    void markSeen(Kind kind);
    // Forgets the counter, what the site counted and what was seen.
    void reset(Kind kind);
    // Every counter to 0: the member they counted for signed out.
    void resetAll();

    // The notification name that raises a counter.
    static QString notificationName(Kind kind);

signals:
    void changed(BadgeCounters::Kind kind, int value);

private:
    BadgeCounters();
    int &counter(Kind kind);

    int m_friends = 0;
    int m_mails = 0;
    int m_notifications = 0;
    // Per kind: what the site counted at the last seed plus the pushes since, and how much of
    // that the member has seen.
    int m_counted[3] = {};
    int m_seen[3] = {};
};
