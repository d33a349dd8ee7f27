/*
 * Reads accountapi.getNotifications answers into Notification entities and delivers them to the
 * delegate. getAllNotificationsForUser keeps at most one request in flight: it abandons any
 * earlier one, then remembers the new request and the delegate captured for it.
 * cancelNotificationsFor abandons that request only when it was sent for the delegate given.
 * notificationFrom fills fixed text fields, then picks a member target or an item target by the
 * shape of the link's request object.
 */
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
    // Ids that are null, missing or unreadable read 0: a notification never opens a made-up member
    // or item.
    notification->nID = JsonRead::id(element, QLatin1StringView("notification_id"));
    // A null text takes the name of its own key.
    for (const auto &[key, attribute] :
         {std::pair{"message", &Notification::nText}, std::pair{"user_image", &Notification::nUserImageUrl},
          std::pair{"icon", &Notification::nIcon}, std::pair{"time_phrase", &Notification::nDate},
          std::pair{"link", &Notification::nLink}}) {
        // The key text serves both as the lookup key and as the null value. A missing key still
        // reads absent and leaves the field unset, unlike ModuleManager, where a missing key also
        // takes the key's name.
        const QString name = QLatin1String(key);
        (*notification).*attribute = JsonRead::text(element, name, name);
    }

    // Each toObject gives an empty object for a missing or non-object level. The request then has
    // size 0 and takes the item branch: nItemID 0, and nItemType unset since "type_id" is missing.
    const QJsonObject request = element.value(QStringLiteral("quorvia"))
                                    .toObject()
                                    .value(QStringLiteral("link"))
                                    .toObject()
                                    .value(QStringLiteral("request"))
                                    .toObject();
    // A request with exactly one member is read as a member link: {"user_id": 7} gives nUserID 7.
    // Any other size is read as an item, e.g. {"item_id": 3, "type_id": "photo"}. A lone
    // {"item_id": 3} still takes the member branch and gives nUserID 0.
    if (request.size() == 1) {
        notification->nUserID = JsonRead::id(request, QLatin1StringView("user_id"));
    } else {
        notification->nItemID = JsonRead::id(request, QLatin1StringView("item_id"));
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
        .needingList();
}

void NotificationManager::getAllNotificationsForUser()
{
    // The earlier request is abandoned first, so only the latest one reports to a delegate.
    HttpClient::abandon(m_inFlight);
    m_inFlightFor = m_delegate.capture();
    m_inFlight = Api::send<NotificationManagerDelegate, NotificationList>(
        notificationsOperation(), MemberSession::context(), m_inFlightFor,
        &NotificationManagerDelegate::getAllNotificationsForUserSuccessfullWithNotifications,
        Api::description(&NotificationManagerDelegate::getAllNotificationsForUserError));
}

void NotificationManager::cancelNotificationsFor(const NotificationManagerDelegate *delegate)
{
    // The delegate pointers are compared, so a request sent for a different delegate, or one
    // already abandoned, is left alone.
    if (m_inFlight && m_inFlightFor && m_inFlightFor->get() == delegate)
        HttpClient::abandon(m_inFlight);
}
