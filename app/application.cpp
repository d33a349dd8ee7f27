#include "application.h"

#include "core/screenfactory.h"
#include "feed/centerviewcontroller.h"
#include "feed/feedscreens.h"
#include "messages/socketclient.h"
#include "shell/screens.h"

namespace Application {

void registerScreens()
{
    SocketClient::installAsChatSocket();

    // The module screens the shell opens by name.
    ScreenFactory &factory = ScreenFactory::shared();
    factory.registerScreen(ScreenNames::CenterViewController, [](const QVariantMap &values) {
        auto *feed = new CenterViewController;
        feed->setIsNeedToShowFriendRequest(values.value(ScreenNames::IsNeedToShowFriendRequest).toBool());
        return feed;
    });
    // The item and comments screen, the status composer and the share screen.
    FeedScreens::registerScreens();
}

}
