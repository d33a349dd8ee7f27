#include "application.h"

#include "core/screenfactory.h"
#include "messages/socketclient.h"
#include "shell/chatsocket.h"
#include "shell/screens.h"

#if __has_include("feed/centerviewcontroller.h")
#include "feed/centerviewcontroller.h"
#define QUORVIA_HAS_HOME_FEED 1
#endif

namespace Application {

void registerScreens()
{
    ChatSocket::setHandlers({
        [] {
            SocketClient &socket = SocketClient::defaultManager();
            socket.setIsAppExit(false);
            socket.openSocket();
        },
        [] {
            SocketClient &socket = SocketClient::defaultManager();
            socket.setIsAppExit(true);
            socket.disconnectSocket();
        },
    });

    // The module screens the shell opens by name.
    [[maybe_unused]] ScreenFactory &factory = ScreenFactory::shared();
#ifdef QUORVIA_HAS_HOME_FEED
    factory.registerScreen(ScreenNames::CenterViewController, [](const QVariantMap &values) {
        auto *feed = new CenterViewController;
        feed->setIsNeedToShowFriendRequest(values.value(ScreenNames::IsNeedToShowFriendRequest).toBool());
        return feed;
    });
#endif
}

}
