#include "messages/messagesscreens.h"

#include "core/entities.h"
#include "core/screenfactory.h"
#include "messages/chatviewcontroller.h"

#include <QVariantMap>

namespace {

QObject *makeChatScreen(const QVariantMap &values)
{
    auto *screen = new ChatViewController;
    screen->setCurrentFriend(values.value(QStringLiteral("currentFriend")).value<std::shared_ptr<User>>());
    screen->setCurrentMail(values.value(QStringLiteral("currentMail")).value<std::shared_ptr<Mail>>());
    screen->setIsUserBlocked(values.value(QStringLiteral("isUserBlocked")).toBool());
    screen->setNotificationFriendId(values.value(QStringLiteral("notificationFriendId")).toInt());
    screen->setNotificationThreadId(values.value(QStringLiteral("notificationThreadId")).toInt());
    return screen;
}

}

namespace MessagesScreens {

void registerScreens()
{
    ScreenFactory::shared().registerScreen(QStringLiteral("ChatViewController"), &makeChatScreen);
}

}
