#include "shell/menurouting.h"

#include "core/config.h"
#include "core/global.h"
#include "platform/settings.h"
#include "shell/screenroutes.h"
#include "shell/screens.h"

namespace {

ScreenRequest screen(const QString &name, const QVariantMap &values = {})
{
    return ScreenRequest{name, values};
}

ScreenRequest chatList()
{
    return screen(ScreenNames::ChatFriendListViewController);
}

ScreenRequest web(const QString &link)
{
    return screen(ScreenNames::WebViewController, {{ScreenNames::LinkForWebView, link}});
}

// Modules with a native screen: module name, centre screen, right panel.
struct NativeModule
{
    const char *moduleName;
    const char *center;
    const char *right;
};
constexpr NativeModule NativeModules[] = {
    {"photo", "ListAlbumViewController", "ChatFriendListViewController"},
    {"pages", "PageViewController", "ChatFriendListViewController"},
    {"blog", "BlogViewController", "CategoryViewController"},
    {"forum", "ForumViewController", "ChatFriendListViewController"},
    {"marketplace", "MarketPlaceViewController", "ChatFriendListViewController"},
    {"music", "MusicViewController", "MusicGenreViewController"},
    {"event", "EvenListViewController", "EventCategoryViewController"},
    {"video", "VideoListViewController", "VideoCategoryViewController"},
};

}

QString MenuRouting::moduleWebLink(const QString &moduleLink)
{
    return Global::defaultGlobal().withLoginToken(moduleLink, QStringLiteral("%1/&loginToken=%2&"));
}

QString MenuRouting::accountPageLink(const QString &doPath)
{
    return Global::defaultGlobal().withLoginToken(Config::siteUrl() + QStringLiteral("index.php?do=") + doPath,
                                                  QStringLiteral("%1&loginToken=%2&"));
}

MenuRouting::Route MenuRouting::route(const Row &row, const IndexPath &lastChosen)
{
    Route result;
    if (row.path == lastChosen) {
        result.kind = Route::Kind::ShowCenterOnly;
        return result;
    }
    result.right = chatList();
    switch (row.path.section) {
    case Account:
        result.center = screen(QStringLiteral("ProfilePageViewController"));
        result.fallbackLink =
            ScreenRoutes::memberPage(qint32(::Settings::standard().integerForKey(QStringLiteral("userID"))));
        break;
    case Favorite:
        if (row.path.row == 0) {
            result.center = screen(ScreenNames::CenterViewController);
        } else {
            result.center = screen(QStringLiteral("MessageViewWithBackViewController"));
            result.fallbackLink = ScreenRoutes::sitePage(QStringLiteral("/mobile/mail/"));
        }
        break;
    case Modules: {
        result.fallbackLink = moduleWebLink(row.moduleLink);
        result.center = web(result.fallbackLink);
        for (const NativeModule &native : NativeModules) {
            if (row.moduleName == QLatin1String(native.moduleName)) {
                result.center = screen(QLatin1String(native.center));
                if (row.moduleName == QLatin1String("photo"))
                    result.center.values.insert(QStringLiteral("superViewName"), QStringLiteral("SidebarView"));
                result.right = screen(QLatin1String(native.right));
                break;
            }
        }
        break;
    }
    case Pages:
        result.showCenterFirst = false;
        result.center =
            screen(QStringLiteral("PageContentViewController"),
                   {{QStringLiteral("currentPageID"), row.pageId}, {QStringLiteral("isNeededToPushBack"), false}});
        result.fallbackLink = ScreenRoutes::sitePage(QStringLiteral("/mobile/pages/%1/").arg(row.pageId));
        break;
    case Settings: {
        static const char *const pages[] = {"mobile/user/profile/", "mobile/user/setting/", "mobile/user/privacy/"};
        if (row.path.row >= 0 && row.path.row < 3) {
            result.center = web(accountPageLink(QLatin1String(pages[row.path.row])));
            result.wrapCenter = false;
        } else {
            result.kind = Route::Kind::SignOut;
            result.showCenterFirst = false;
        }
        break;
    }
    default:
        result.kind = Route::Kind::ShowCenterOnly;
        break;
    }
    return result;
}
