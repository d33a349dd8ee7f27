/*
 * Registers the conversation screens' factory functions under their screen names with the shared
 * screen factory. Each factory builds a new screen and copies the route's values into its setters.
 * The pop-up inbox and the friend-request list take their delegate from a value that holds a
 * `QObject`. The screens that take no values are built by lambdas that ignore the map.
 */
#include "messages/messagesscreens.h"

#include "core/entities.h"
#include "core/routes.h"
#include "core/screenfactory.h"
#include "messages/chatfriendlistviewcontroller.h"
#include "messages/chatviewcontroller.h"
#include "messages/friendrequestsviewcontroller.h"
#include "messages/messageviewcontroller.h"

#include <QVariantMap>

namespace {

QObject *makeChatScreen(const QVariantMap &values)
{
    auto *screen = new ChatViewController;
    // A key the route did not set yields a default: a null friend or mail, false, or 0 for the two
    // ids.
    screen->setCurrentFriend(values.value(RouteKeys::CurrentFriend).value<std::shared_ptr<User>>());
    screen->setCurrentMail(values.value(RouteKeys::CurrentMail).value<std::shared_ptr<Mail>>());
    screen->setIsUserBlocked(values.value(RouteKeys::IsUserBlocked).toBool());
    screen->setNotificationFriendId(values.value(RouteKeys::NotificationFriendId).toInt());
    screen->setNotificationThreadId(values.value(RouteKeys::NotificationThreadId).toInt());
    return screen;
}

QObject *makePopupInbox(const QVariantMap &values)
{
    auto *screen = new MessageViewController;
    QObject *delegate = values.value(RouteKeys::MessageActionDelegate).value<QObject *>();
    // The delegate is null when the value is missing or its object is not a
    // `MessageActionDelegate`; the inbox then hands chosen threads to nobody.
    screen->setMessageActionDelegate(dynamic_cast<MessageActionDelegate *>(delegate));
    return screen;
}

QObject *makeFriendRequests(const QVariantMap &values)
{
    auto *screen = new FriendRequestsViewController;
    QObject *delegate = values.value(RouteKeys::Delegate).value<QObject *>();
    // As for the inbox: a missing or unsuitable object leaves the screen without a delegate.
    screen->setDelegate(dynamic_cast<FriendRequestViewControllerDelegate *>(delegate));
    return screen;
}

}

namespace MessagesScreens {

void registerScreens()
{
    ScreenFactory &factory = ScreenFactory::shared();
    factory.registerScreen(ScreenNames::ChatViewController, &makeChatScreen);
    factory.registerScreen(ScreenNames::MessageViewController, &makePopupInbox);
    factory.registerScreen(ScreenNames::MessageViewWithBackViewController,
                           [](const QVariantMap &) -> QObject * { return new MessageViewWithBackViewController; });
    factory.registerScreen(ScreenNames::ChatFriendListViewController,
                           [](const QVariantMap &) -> QObject * { return new ChatFriendListViewController; });
    factory.registerScreen(ScreenNames::FriendRequestsViewController, &makeFriendRequests);
}

}
