#pragma once

#include <QObject>
#include <QString>

// The three badge counters of the top bars. One process-wide object observes the three badge
// notifications and raises its counter once per push, however many screens show it; screens
// draw from it, seed it from the member's data and zero a counter when its pop-up opens.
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
    void reset(Kind kind) { setValue(kind, 0); }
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
};
