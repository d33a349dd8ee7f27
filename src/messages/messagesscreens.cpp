#include "messages/messagesscreens.h"

#include "core/entities.h"
#include "core/routes.h"
#include "core/screenfactory.h"
#include "messages/chatviewcontroller.h"

#include <QVariantMap>

namespace {

QObject *makeChatScreen(const QVariantMap &values)
{
    auto *screen = new ChatViewController;
    screen->setCurrentFriend(values.value(RouteKeys::CurrentFriend).value<std::shared_ptr<User>>());
    screen->setCurrentMail(values.value(RouteKeys::CurrentMail).value<std::shared_ptr<Mail>>());
    screen->setIsUserBlocked(values.value(RouteKeys::IsUserBlocked).toBool());
    screen->setNotificationFriendId(values.value(RouteKeys::NotificationFriendId).toInt());
    screen->setNotificationThreadId(values.value(RouteKeys::NotificationThreadId).toInt());
    return screen;
}

}

namespace MessagesScreens {

void registerScreens()
{
    ScreenFactory::shared().registerScreen(ScreenNames::ChatViewController, &makeChatScreen);
}

}
