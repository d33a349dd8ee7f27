#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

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

namespace fixture {
struct DemoMember;
}

namespace fixture::session {
// The members the demo's sign-up form made on `site`, after its own: each signs in with the e-mail
// and password signed up with (the site keeps the password's SHA-256 only), and the member answer
// knows them.
std::optional<DemoMember> signedUpMember(const FixtureSite &site, int id);
std::optional<DemoMember> signedUpMember(const FixtureSite &site, const QString &email);
// Makes a member on `site`; the reason, in the site's words, when the form does not make one.
// `passwordHash` is the SHA-256 of the password.
// The newcomer starts with no friends, a friend request and a letter from the demo account, and the
// demo's public content; what they send is theirs. `at`: when they joined (now unless given).
QString signUp(FixtureSite &site, const QString &fullName, const QString &email, const QByteArray &passwordHash,
               const QDateTime &at = {});
// How the site keeps a password: its SHA-256, in hex.
QByteArray passwordHash(const QString &password);
// The login token a signed-up member is signed in with.
QString signedUpToken(int id);
}
