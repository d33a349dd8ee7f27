#include "core/notificationmanager.h"

#include "core/apioperation.h"
#include "core/entitystore.h"
#include "core/jsonread.h"
#include "platform/httpclient.h"

NotificationManager &NotificationManager::defaultManager()
{
    static NotificationManager manager;
    return manager;
}

void NotificationManager::setNotificationManagerDelegate(NotificationManagerDelegate *delegate)
{
    m_delegate.set(delegate);
}

NotificationManagerDelegate *NotificationManager::notificationManagerDelegate() const
{
    return m_delegate.get();
}

std::shared_ptr<Notification> NotificationManager::notificationFrom(const QJsonObject &element)
{
    auto notification = EntityStore::shared().create<Notification>();
    // A null id counts as missing; the site sends numbers there.
    notification->nID = JsonRead::integer(element, QStringLiteral("notification_id"), 1).value_or(1);
    // A null text takes the name of its own key.
    for (const auto &[key, attribute] :
         {std::pair{"message", &Notification::nText}, std::pair{"user_image", &Notification::nUserImageUrl},
          std::pair{"icon", &Notification::nIcon}, std::pair{"time_phrase", &Notification::nDate},
          std::pair{"link", &Notification::nLink}}) {
        const QString name = QLatin1String(key);
        (*notification).*attribute = JsonRead::text(element, name, name);
    }

    const QJsonObject request = element.value(QStringLiteral("quorvia"))
                                    .toObject()
                                    .value(QStringLiteral("link"))
                                    .toObject()
                                    .value(QStringLiteral("request"))
                                    .toObject();
    if (request.size() == 1) {
        notification->nUserID = JsonRead::integer(request, QStringLiteral("user_id"), 1).value_or(1);
    } else {
        notification->nItemID = JsonRead::integer(request, QStringLiteral("item_id"), 1).value_or(1);
        notification->nItemType = JsonRead::text(request, QStringLiteral("type_id"), QStringLiteral("type_id"));
    }
    return notification;
}

NotificationList NotificationManager::notificationsFrom(const QJsonValue &output)
{
    NotificationList notifications;
    for (const QJsonObject &element : JsonRead::objects(output))
        notifications.push_back(notificationFrom(element));
    return notifications;
}

Api::Operation<NotificationList> NotificationManager::notificationsOperation()
{
    return Api::Operation<NotificationList>(QStringLiteral("accountapi.getNotifications"), {},
                                            Api::WithoutOutput::Success,
                                            [](const Api::Answer &answer) { return notificationsFrom(answer.output); })
        .parsedAside();
}

void NotificationManager::getAllNotificationsForUser()
{
    Api::send<NotificationManagerDelegate, NotificationList>(
        notificationsOperation(), &HttpClient::shared(), m_delegate.capture(),
        &NotificationManagerDelegate::getAllNotificationsForUserSuccessfullWithNotifications,
        Api::description(&NotificationManagerDelegate::getAllNotificationsForUserError));
}
