#pragma once

#include "core/screenfactory.h"

class ViewController;

// Screens of the module folders, made through the screen registry (the shell cannot name their
// classes). Each returns null when the screen has not been registered.
namespace Screens {
ViewController *make(const ScreenRequest &request);
ViewController *make(const QString &name, const QVariantMap &values = {});
// The centre-panel web screen on `link`; null when the web screen is not registered.
ViewController *webScreen(const QString &link);
// The right panel the shell starts with: the chat-friend list, or an empty dark panel while that
// screen is not registered.
ViewController *chatFriendList();
}

// Names of the registered screens the shell opens.
namespace ScreenNames {
inline const QString CenterViewController = QStringLiteral("CenterViewController");
inline const QString ChatFriendListViewController = QStringLiteral("ChatFriendListViewController");
inline const QString WebViewController = QStringLiteral("WebViewController");
inline const QString NewSearchViewController = QStringLiteral("NewSearchViewController");
// Values understood by the makers.
inline const QString LinkForWebView = QStringLiteral("linkForWebView");
inline const QString IsNeedToShowFriendRequest = QStringLiteral("isNeedToShowFriendRequest");
}
