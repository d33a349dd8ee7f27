#include "core/chatsocket.h"

#include "core/logging.h"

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

void ChatSocket::open()
{
    if (handlers().open)
        handlers().open();
    else
        qCWarning(lcCore) << "no chat socket is installed: the socket is not opened";
}

void ChatSocket::closeForGood()
{
    if (handlers().closeForGood)
        handlers().closeForGood();
}
