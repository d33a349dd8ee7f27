#pragma once

#include "core/routes.h"
#include "platform/pushservice.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// What one push does.
struct PushRoute
{
    enum class Action {
        Ignore, // a tapped push while nobody is signed in
        PostBadge, // the application is in front: raise one badge, open nothing
        OpenShell // rebuild the side-panel shell, then open `screen` on top of it (if any)
    };
    Action action = Action::Ignore;
    QString notificationName; // PostBadge: the badge notification to post
    bool needToShowFriendRequest = false; // OpenShell: the new home feed opens the friend requests
    std::optional<Route> screen; // OpenShell: the screen pushed over the shell

    bool operator==(const PushRoute &other) const = default;
};

// The application delegate's push handling: keeps the device token and routes every push.
// The decisions are pure functions; the shell executes OpenShell routes through the opener it
// registers, and the screens it names come from the ScreenFactory.
class PushRouter : public QObject
{
    Q_OBJECT
public:
    static PushRouter &shared();

    // What a push does, given the application's state and whether a member is signed in.
    static PushRoute route(const QVariantMap &payload, PushService::AppState state, bool signedIn);
    // The token's bytes as lower-case hex, two digits a byte, no separators.
    static QString deviceTokenText(const QByteArray &token);
    // The platform's description of a token ("<0a1b2c3d 4e5f6a7b>") reduced to its digits.
    static QString deviceTokenFromDescription(const QString &description);

    // Listens to the service: registrations store "deviceToken", pushes are routed.
    void attach(PushService &service);

    // Stores the token under "deviceToken" ("" for no token) and persists at once.
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token);
    // Routes a push with the stored signed-in flag, and carries out the route.
    void didReceiveRemoteNotification(const QVariantMap &payload, PushService::AppState state);
    // At launch, once the shell stands: the payload the application was started with is routed
    // as a tapped push (so only when a member is signed in). False when there was none.
    bool routeLaunchPayload(const PushService &service);

    using ShellOpener = std::function<void(const PushRoute &route)>;
    // Set by the shell; without one, OpenShell routes are only reported through `routed`.
    void setShellOpener(ShellOpener opener);

signals:
    // Every decision, after it was carried out.
    void routed(const PushRoute &route);

private:
    PushRouter();
    ShellOpener m_shellOpener;
};
