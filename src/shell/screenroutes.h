#pragma once

#include "core/entities.h"
#include "core/screenfactory.h"

#include <QString>

#include <memory>

class ViewController;

// Where a tap leads: the screen to open, and the site page shown in the web screen while that
// screen is not registered with the ScreenFactory (a later module fills the registry).
struct ScreenRoute
{
    ScreenRequest screen;
    QString fallbackLink;

    bool operator==(const ScreenRoute &other) const = default;
};

// Routes of the top-bar screens, as plain values, and their execution. Screen names and value
// keys are those of the target screens' setters ({"currentUserId": 5} for setCurrentUserId(5)).
namespace ScreenRoutes {

inline const QString WebScreen = QStringLiteral("WebViewWithBackController");

// Every occurrence of the site URL replaced by the site URL followed by "/mobile/" (the site URL
// ends in "/", so two slashes stand before "mobile/"). A link without the site URL, or any link
// when no site URL is configured, comes back unchanged.
QString convertLinkToMobileLink(const QString &link);
// The site's page "index.php?do=<doPath>", with the login token.
QString sitePage(const QString &doPath);
// A member's site page, with the login token.
QString memberPage(qint32 userId);

// A tapped notification row: a profile for a member target, else the item's screen by its type
// (exact, case-sensitive), else its site link in the web screen (the token only on site links).
ScreenRoute routeForNotification(const Notification &notification);
// A member picked in the friend-request pop-up.
ScreenRoute routeForMember(qint32 userId);
// A conversation picked in the mail pop-up. Makes the other member's User entity in the store.
// Mail mode opens the thread, unblocked; chat mode opens the chat, blocked as the thread says.
ScreenRoute routeForMail(const std::shared_ptr<Mail> &mail, bool mailMode);
// A site or outside link in the web screen, unchanged.
ScreenRoute routeForLink(const QString &link);

// The route's screen when registered, else the web screen on the fallback link. Null when the
// route names an unregistered screen and has no fallback page.
ViewController *make(const ScreenRoute &route);
// Makes the screen and pushes it (animated) on `from`'s navigation stack; returns it, or null
// when nothing could be opened.
ViewController *push(ViewController *from, const ScreenRoute &route);

}
