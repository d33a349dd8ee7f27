#pragma once

#include <QString>

// The fixed values of the session area, for tests that check what the client stored or sent.
namespace fixture::session {
extern const QString LoginToken; // the e-mail sign-in's login token
extern const QString FacebookLoginToken; // the Facebook sign-in's login token
extern const QString ChatServerKey;
extern const QString ChatServerSecret; // holds "&", "=", "+", "/" and "#"
extern const QString MessageKey; // what the chat key registration answers
extern const QString FacebookAppId; // the settings page's "app_id"
extern const QString FacebookAccessToken; // what the login dialog hands out
extern const int FacebookMemberId; // the member a Facebook sign-in signs in
}

namespace fixture {
class FixtureSite;
// The chat secret the site shares with its chat server (the "chatServerSecret" property).
QString chatSecretOf(const FixtureSite &site);
}

namespace fixture::session {
// Site properties (ints) with what the demo account has not seen yet, which the member's data
// counts: its notification and friend-request lists set them, and zero them once they are fetched;
// the mail area counts the threads not read yet, one fewer for each thread opened.
inline constexpr char UnseenNotificationsProperty[] = "unseenNotifications";
inline constexpr char UnseenFriendRequestsProperty[] = "unseenFriendRequests";
inline constexpr char UnreadMailProperty[] = "unreadMail";
}
