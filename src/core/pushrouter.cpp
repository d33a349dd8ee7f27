/*
 * Decides what each incoming push does and carries that decision out. `route` is a pure function
 * that turns a payload, the application state and a signed-in flag into a PushRoute.
 * `didReceiveRemoteNotification` reads the stored signed-in flag, calls `route`, then either posts
 * a badge notification or hands the route to the shell opener, and emits `routed` after every
 * decision. Device tokens are stored in the standard settings as hex text. `attach` wires a
 * PushService to these handlers, and `routeLaunchPayload` replays the launch payload as an
 * inactive-state push.
 */
#include "core/pushrouter.h"

#include "core/badgecounters.h"
#include "core/jsonread.h"
#include "core/logging.h"
#include "platform/notificationcenter.h"
#include "platform/settings.h"

#include <QJsonObject>

namespace {

const QString UserProfile = QStringLiteral("user/profile");
const QString MailThread = QStringLiteral("mail/thread");

// A missing member or one that is not an object yields an empty object. A payload without "aps" or
// "action" therefore reads as empty all the way down, and no lookup fails.
QJsonObject objectAt(const QJsonObject &object, const QString &key)
{
    return object.value(key).toObject();
}

}

PushRouter &PushRouter::shared()
{
    // Function-local static: one router for the whole process, built on the first call, and its
    // constructor also brings up the badge counters.
    static PushRouter router;
    return router;
}

PushRouter::PushRouter()
{
    // The counters must be listening before the first badge is posted.
    BadgeCounters::shared();
}

PushRoute PushRouter::route(const QVariantMap &payload, PushService::AppState state, bool signedIn)
{
    const QJsonObject aps = objectAt(QJsonObject::fromVariantMap(payload), QStringLiteral("aps"));
    const QJsonObject action = objectAt(aps, QStringLiteral("action"));
    // A null member counts as missing, and a missing route as any other route.
    const QString routeName = JsonRead::text(action, QStringLiteral("route")).value_or(QString());
    // A missing or null "notify" is nullopt and compares unequal, so that push counts as an
    // ordinary one.
    const bool isNotification = JsonRead::text(aps, QStringLiteral("notify")) == QStringLiteral("notification");

    PushRoute result;
    // While the application is in front nothing is opened and the signed-in flag is not read; the
    // push only picks a badge. For example, route "mail/thread" posts UpdateMailBadge, while
    // "user/profile" with notify "notification" falls through to the notification badge.
    if (state == PushService::AppState::Active) {
        result.action = PushRoute::Action::PostBadge;
        // An ordinary notification about a member raises the notification badge.
        if (routeName == UserProfile && !isNotification)
            result.notificationName = BadgeCounters::UpdateFriendRequestBadge;
        else if (routeName == MailThread)
            result.notificationName = BadgeCounters::UpdateMailBadge;
        else
            result.notificationName = BadgeCounters::UpdateNotificationBadge;
        return result;
    }
    // In the background with nobody signed in, the result stays default-constructed:
    // Action::Ignore and no screen.
    if (!signedIn)
        return result;

    const QJsonObject request = objectAt(action, QStringLiteral("request"));
    // A missing, null or unreadable id reads 0. The Routes builders turn that into an invalid
    // route, which is cleared below.
    auto id = [&request](const char *key) { return JsonRead::integer(request, QLatin1String(key)).value_or(0); };
    result.action = PushRoute::Action::OpenShell;
    if (routeName == UserProfile && isNotification) {
        result.screen = Routes::profile(id("user_id"));
    } else if (routeName == UserProfile) {
        // A friend-request push opens no screen of its own. The flag tells the rebuilt home feed
        // to open the friend requests.
        result.needToShowFriendRequest = true;
    } else if (routeName == MailThread) {
        result.screen = Routes::conversation(id("user_id"), id("thread_id"));
    } else {
        // Every other route name, none included, opens the comments of item_id. A missing type_id
        // leaves the item type off the route.
        result.screen = Routes::itemComments(id("item_id"), JsonRead::text(request, QStringLiteral("type_id")));
    }
    // A push that names no member or item the site gave an id for opens the shell alone.
    if (result.screen && !result.screen->isValid())
        result.screen.reset();
    return result;
}

QString PushRouter::deviceTokenText(const QByteArray &token)
{
    // toHex writes lower-case digits, two per byte: the bytes 0x0A 0x1B give "0a1b". An empty
    // token gives "".
    return QString::fromLatin1(token.toHex());
}

QString PushRouter::deviceTokenFromDescription(const QString &description)
{
    QString text = description;
    // Angle brackets are stripped from both ends and every space is removed: "<0a1b 2c3d>" becomes
    // "0a1b2c3d". Brackets inside the text stay.
    while (text.startsWith(QLatin1Char('<')) || text.startsWith(QLatin1Char('>')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('<')) || text.endsWith(QLatin1Char('>')))
        text.chop(1);
    text.remove(QLatin1Char(' '));
    return text;
}

void PushRouter::attach(PushService &service)
{
    // Qt::UniqueConnection keeps a single connection per member-function slot when `attach` is
    // called again for the same service.
    connect(&service, &PushService::registered, this, &PushRouter::didRegisterForRemoteNotificationsWithDeviceToken,
            Qt::UniqueConnection);
    connect(&service, &PushService::received, this, &PushRouter::didReceiveRemoteNotification, Qt::UniqueConnection);
    // A functor cannot be a unique connection: attach once per service instead.
    if (service.property("quorviaPushRouterAttached").toBool())
        return;
    // The dynamic property records that the lambda was connected, so a second `attach` on this
    // service skips it and each failure is logged once.
    service.setProperty("quorviaPushRouterAttached", true);
    connect(&service, &PushService::registrationFailed, this,
            [](const QString &error) { qCWarning(lcCore).noquote() << "push registration failed:" << error; });
}

void PushRouter::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token)
{
    // The same device token at every launch after the first: the settings are written only when
    // it changed, so a start does not rewrite the file for nothing.
    Settings &settings = Settings::standard();
    const QString text = deviceTokenText(token);
    if (settings.stringForKey(QStringLiteral("deviceToken")) == text)
        return;
    settings.setString(QStringLiteral("deviceToken"), text);
    settings.synchronize();
}

void PushRouter::didReceiveRemoteNotification(const QVariantMap &payload, PushService::AppState state)
{
    // The flag is read on every push, so a sign-in or sign-out since launch counts.
    const bool signedIn = Settings::standard().boolForKey(QStringLiteral("isUserLoginCompleted"));
    const PushRoute decision = route(payload, state, signedIn);
    switch (decision.action) {
    case PushRoute::Action::Ignore:
        break;
    case PushRoute::Action::PostBadge:
        NotificationCenter::defaultCenter().post(decision.notificationName);
        break;
    case PushRoute::Action::OpenShell:
        // Without an opener the decision is only logged; `routed` below still carries it.
        if (m_shellOpener)
            m_shellOpener(decision);
        else
            qCInfo(lcCore) << "a push asks for the shell, which is not built yet";
        break;
    }
    emit routed(decision);
}

bool PushRouter::routeLaunchPayload(const PushService &service)
{
    const std::optional<QVariantMap> payload = service.launchPayload();
    if (!payload)
        return false;
    // Inactive is not Active, so the push skips the badge branch and opens the shell, but only for
    // a signed-in member.
    didReceiveRemoteNotification(*payload, PushService::AppState::Inactive);
    return true;
}

void PushRouter::setShellOpener(ShellOpener opener)
{
    m_shellOpener = std::move(opener);
}
