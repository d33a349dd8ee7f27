#pragma once

// Registers the screens of conversations with the screen registry: the conversation screen, so
// every route that names "ChatViewController" (a mail push, the inboxes, the chat-friend list, a
// profile's message button) opens it; the two inboxes, the chat-friend list of the right panel and
// the friend-request list of the friend pop-up. Calling it again changes nothing.
//
// Values it takes (setter names without "set"): "currentFriend" (std::shared_ptr<User>),
// "currentMail" (std::shared_ptr<Mail>), "isUserBlocked" (bool), "notificationFriendId" and
// "notificationThreadId" (int). The pop-up inbox takes "messageActionDelegate" and the friend
// requests "delegate" (the opening screen, a QObject *).
namespace MessagesScreens {
void registerScreens();
}
