#include "application.h"

#include "core/screenfactory.h"
#include "messages/socketclient.h"
#include "shell/chatsocket.h"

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
    // Screens of the module folders register here as they are built.
    [[maybe_unused]] ScreenFactory &factory = ScreenFactory::shared();
}

}
