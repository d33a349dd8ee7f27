/*
 * Builds ScreenRoute values for the top-bar pop-ups and carries them out. Each value holds a
 * ScreenRequest, which is a screen name and its setter values, plus a site page to fall back on.
 * Notification routes pick the screen from a static table keyed by item type, and mail routes
 * first create the other member's User in the EntityStore. make tries the registry, then a
 * WebViewWithBackController on the route's link; push puts the result on from's navigation stack.
 * Site pages depend on Config::siteUrl; with none configured they are empty, and make then returns
 * null for unregistered screens.
 */
#include "shell/screenroutes.h"

#include "core/config.h"
#include "core/entitystore.h"
#include "core/global.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/logging.h"
#include "shell/webviewwithbackcontroller.h"

#include <QHash>

namespace ScreenRoutes {

namespace {

// The screen name and the value key the item's id goes under; these C strings become QStrings
// through QLatin1String when a request is built.
struct ItemScreen
{
    const char *screen;
    const char *idKey;
};

// The item types with a screen of their own; types not listed open their site page.
const QHash<QString, ItemScreen> &itemScreens()
{
    // A function-local static: built once, on the first call.
    static const QHash<QString, ItemScreen> screens{
        {QStringLiteral("user_status"), {"CommentViewController", "itemID"}},
        {QStringLiteral("photo"), {"CommentViewController", "itemID"}},
        {QStringLiteral("feed_comment"), {"CommentViewController", "itemID"}},
        {QStringLiteral("link"), {"CommentViewController", "itemID"}},
        {QStringLiteral("event"), {"EventItemViewController", "eventID"}},
        {QStringLiteral("marketplace"), {"MarketItemViewController", "listtingID"}},
        {QStringLiteral("music_song"), {"SongDetailViewController", "songID"}},
        {QStringLiteral("music_album"), {"AlbumDetailViewController", "albumID"}},
        {QStringLiteral("video"), {"VideoItemViewController", "videoID"}},
        {QStringLiteral("forum"), {"ThreadViewController", "threadID"}},
    };
    return screens;
}

QString withToken(const QString &link)
{
    return Global::defaultGlobal().withLoginToken(link);
}

}

QString convertLinkToMobileLink(const QString &link)
{
    const QString site = Config::siteUrl();
    // An empty site would make QString::replace insert "mobile/" at every position of the link, so
    // the link is returned as it is.
    if (site.isEmpty())
        return link;
    // The site address ends with "/": "<site>blog/7/" becomes "<site>mobile/blog/7/".
    QString mobile = link;
    return mobile.replace(site, site + QStringLiteral("mobile/"));
}

// Empty when no site is configured, and then the token is not added. Site "S/" with doPath
// "/mobile/user/profile/user_5/" gives "S/index.php?do=/mobile/user/profile/user_5/" plus the
// token.
QString sitePage(const QString &doPath)
{
    const QString site = Config::siteUrl();
    if (site.isEmpty())
        return {};
    return withToken(site + QStringLiteral("index.php?do=") + doPath);
}

QString memberPage(qint32 userId)
{
    return sitePage(QStringLiteral("/mobile/user/profile/user_%1/").arg(userId));
}

ScreenRoute routeForNotification(const Notification &notification)
{
    // Used as the fallback in every branch below, including the profile branch. A missing nLink
    // becomes an empty string.
    const QString itemPage = withToken(convertLinkToMobileLink(notification.nLink.value_or(QString())));
    // No item type means the notification targets a member; a missing user id becomes 0.
    if (!notification.nItemType)
        return {{QStringLiteral("FriendProfileViewController"),
                 {{QStringLiteral("currentUserId"), notification.nUserID.value_or(0)}}},
                itemPage};

    const QString &type = *notification.nItemType;
    const auto screen = itemScreens().constFind(type);
    // For unlisted types the request and the fallback carry the same link.
    if (screen == itemScreens().cend())
        return {{WebScreen, {{QStringLiteral("linkForWebView"), itemPage}}}, itemPage};

    ScreenRequest request{QLatin1String(screen->screen),
                          {{QLatin1String(screen->idKey), notification.nItemID.value_or(0)}}};
    // CommentViewController serves four item types, so it also gets the type: "photo" with nItemID
    // 12 gives {"itemID": 12, "itemType": "photo"}. Other screens get only their id key.
    if (request.screen == u"CommentViewController")
        request.values.insert(QStringLiteral("itemType"), type);
    return {request, itemPage};
}

ScreenRoute routeForMember(qint32 userId)
{
    return {{QStringLiteral("FriendProfileViewController"), {{QStringLiteral("currentUserId"), userId}}},
            memberPage(userId)};
}

ScreenRoute routeForMail(const std::shared_ptr<Mail> &mail, bool mailMode)
{
    // A default route has an empty screen name and no fallback link, so make has no page to fall
    // back on.
    if (!mail)
        return {};
    // A new User is created in the store on every call, filled from the mail's sender fields, and
    // passed as a QVariant.
    auto user = EntityStore::shared().create<User>();
    user->uID = mail->mUserID;
    user->uImage = mail->mUserImageUrl;
    user->uFullName = mail->mUserName;

    ScreenRequest request{QStringLiteral("ChatViewController"),
                          {{QStringLiteral("currentFriend"), QVariant::fromValue(user)}}};
    QString fallback;
    // Mail mode ignores mIsUserBlocked and falls back to the thread page; chat mode falls back to
    // the member's page.
    if (mailMode) {
        request.values.insert(QStringLiteral("currentMail"), QVariant::fromValue(mail));
        request.values.insert(QStringLiteral("isUserBlocked"), false);
        fallback = sitePage(QStringLiteral("/mobile/mail/thread_%1/").arg(mail->mThreadID.value_or(0)));
    } else {
        request.values.insert(QStringLiteral("isUserBlocked"), mail->mIsUserBlocked.value_or(false));
        fallback = memberPage(mail->mUserID.value_or(0));
    }
    return {request, fallback};
}

ScreenRoute routeForLink(const QString &link)
{
    return {{WebScreen, {{QStringLiteral("linkForWebView"), link}}}, link};
}

// A registered maker that yields a non-screen is deleted, and the route still falls through to the
// web page.
ViewController *make(const ScreenRoute &route)
{
    ScreenFactory &factory = ScreenFactory::shared();
    if (factory.contains(route.screen.screen)) {
        QObject *made = factory.make(route.screen);
        if (auto *screen = qobject_cast<ViewController *>(made))
            return screen;
        qCWarning(lcShell).noquote() << "the registered maker of" << route.screen.screen << "made no screen";
        delete made;
    }
    QString link = route.fallbackLink;
    // A WebScreen route takes its link from its values, not from fallbackLink; for the routes
    // built here the two are equal.
    if (route.screen.screen == WebScreen)
        link = route.screen.values.value(QStringLiteral("linkForWebView")).toString();
    else
        qCInfo(lcShell).noquote() << route.screen.screen << "is not available yet; opening its site page";
    if (link.isEmpty())
        return nullptr;
    auto *web = new WebViewWithBackController;
    web->setLinkForWebView(link);
    return web;
}

// The stack is checked before anything is made, so nothing made here has to be deleted on failure.
ViewController *push(ViewController *from, const ScreenRoute &route)
{
    NavigationController *navigation = from ? from->navigationController() : nullptr;
    if (!navigation) {
        qCWarning(lcShell) << "no navigation stack to open a screen on";
        return nullptr;
    }
    ViewController *screen = make(route);
    if (screen)
        navigation->pushViewController(screen, true);
    return screen;
}

}
