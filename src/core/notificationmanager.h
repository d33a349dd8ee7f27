#pragma once

#include "core/apioperation.h"
#include "core/delegateslot.h"
#include "core/entities.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

using NotificationList = std::vector<std::shared_ptr<Notification>>;

class NotificationManagerDelegate
{
public:
    virtual ~NotificationManagerDelegate() = default;
    virtual void getAllNotificationsForUserSuccessfullWithNotifications(const NotificationList &notifications)
    {
        Q_UNUSED(notifications)
    }
    virtual void getAllNotificationsForUserError(const QString &error) { Q_UNUSED(error) }
};

// The signed-in member's notification list ("accountapi.getNotifications").
class NotificationManager
{
public:
    static NotificationManager &defaultManager();

    void setNotificationManagerDelegate(NotificationManagerDelegate *delegate);
    NotificationManagerDelegate *notificationManagerDelegate() const;

    // GET with only "method" and "token". Asking again ends the list still under way: its answer
    // is no longer needed.
    void getAllNotificationsForUser();
    // Ends the list under way when it was asked for `delegate` (a pop-up that closes).
    void cancelNotificationsFor(const NotificationManagerDelegate *delegate);

    static Api::Operation<NotificationList> notificationsOperation();

    // One notification of the answer, filled into a new entity.
    static std::shared_ptr<Notification> notificationFrom(const QJsonObject &element);
    // The whole list; anything but a non-empty array gives none.
    static NotificationList notificationsFrom(const QJsonValue &output);

private:
    NotificationManager() = default;
    DelegateSlot<NotificationManagerDelegate> m_delegate;
    QPointer<QNetworkReply> m_inFlight;
    Api::Target<NotificationManagerDelegate> m_inFlightFor;
};
