#include "core/chatsocket.h"

#include "core/logging.h"
#include "core/secretsgate.h"

namespace {
ChatSocket::Handlers &handlers()
{
    static ChatSocket::Handlers installed;
    return installed;
}
}

void ChatSocket::setHandlers(Handlers newHandlers)
{
    handlers() = std::move(newHandlers);
}

// Both go through the gate of the secrets, in the order asked: the socket signs in with the
// message key, and a launch that finds no login token opens no socket.
void ChatSocket::open()
{
    SecretsGate::whenOpen(nullptr, [] {
        if (handlers().open)
            handlers().open();
        else
            qCWarning(lcCore) << "no chat socket is installed: the socket is not opened";
    });
}

void ChatSocket::waitForKey()
{
    if (handlers().waitForKey)
        handlers().waitForKey();
}

void ChatSocket::closeForGood()
{
    SecretsGate::whenOpen(nullptr, [] {
        if (handlers().closeForGood)
            handlers().closeForGood();
    });
}
