#pragma once

#include "messages/socketclient.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/viewcontroller.h"
#include "support/chatserver.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QTest>

#include <memory>

// The signed-in member's chat session against a test's chat server, as the sign-in leaves it: the
// member's id, the server's address, port and key, the member's message key; and the one socket.
namespace chatsession {

inline void signIn(testsupport::ChatServer &server, int member)
{
    Settings &settings = Settings::standard();
    settings.setInteger(QStringLiteral("userID"), member);
    settings.setString(QStringLiteral("chatServerUrl"), server.url());
    settings.setString(QStringLiteral("chatServerKey"), server.options().key);
    settings.setInteger(SocketClient::PortSettingKey, server.port());
    SecretStore::shared().setValue(SecretStore::MessageKey, server.keyFor(member));
}

// Opens the socket (again) and waits until it is connected.
inline bool connectSocket()
{
    SocketClient &socket = SocketClient::defaultManager();
    socket.setIsAppExit(false);
    socket.openSocket();
    return QTest::qWaitFor([&] { return socket.isConnected(); }, testsupport::EventTimeoutMs);
}

// Closes the socket for good, as the end of a suite does.
inline void closeSocket()
{
    SocketClient::defaultManager().setIsAppExit(true);
    SocketClient::defaultManager().disconnectSocket();
}

// A bottom screen with `screen` pushed over it, in a shown window.
struct Stack
{
    explicit Stack(ViewController *screen)
        : root(new ViewController)
        , navigation(new NavigationController(root))
    {
        navigation->resize(ViewController::DefaultSize);
        navigation->show();
        QApplication::setActiveWindow(navigation.get());
        navigation->pushViewController(screen, false);
        navigation->finishTransition();
    }
    ViewController *root;
    std::unique_ptr<NavigationController> navigation;
};

}
