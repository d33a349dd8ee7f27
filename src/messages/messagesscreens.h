#pragma once

// Registers the conversation screen with the screen registry, so every route that names
// "ChatViewController" (a mail push, the inboxes, the chat-friend list, a profile's message
// button) opens it. Calling it again changes nothing.
//
// Values it takes (setter names without "set"): "currentFriend" (std::shared_ptr<User>),
// "currentMail" (std::shared_ptr<Mail>), "isUserBlocked" (bool), "notificationFriendId" and
// "notificationThreadId" (int).
namespace MessagesScreens {
void registerScreens();
}
