#pragma once

#include <functional>

// Screens open and close the chat socket without knowing the chat module: the messages module
// installs what opening and closing mean (SocketClient::installAsChatSocket). Until then, both only log.
namespace ChatSocket {
struct Handlers
{
    // Allow reconnection after drops, then connect (nothing when already connected).
    std::function<void()> open;
    // Mark the disconnect as wanted, then disconnect: the socket stays closed.
    std::function<void()> closeForGood;
    // Chat is on for the member but their chat key has not come yet: screens say chat is offline.
    std::function<void()> waitForKey;
};
void setHandlers(Handlers handlers);
void open();
void closeForGood();
void waitForKey();
}
