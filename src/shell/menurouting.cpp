/*
 * Turns a chosen row of the left menu into a MenuChoice value. route() picks the centre and right
 * panels by section, and the two link helpers put the login token into site links before a web
 * screen opens them. Nothing is shown or kept here; the caller carries the choice out.
 */
#include "shell/menurouting.h"

#include "core/config.h"
#include "core/global.h"
#include "core/sessionstate.h"
#include "platform/settings.h"

QString MenuRouting::moduleWebLink(const QString &moduleLink)
{
    return Global::defaultGlobal().withLoginToken(moduleLink, QStringLiteral("%1/&loginToken=%2&"));
}

QString MenuRouting::accountPageLink(const QString &doPath)
{
    return Global::defaultGlobal().withLoginToken(Config::siteUrl() + QStringLiteral("index.php?do=") + doPath,
                                                  QStringLiteral("%1&loginToken=%2&"));
}

MenuRouting::MenuChoice MenuRouting::route(const Row &row, const IndexPath &lastChosen)
{
    MenuChoice result;
    // Choosing the same row again builds nothing, and the right panel stays unset too, because
    // this return comes before the friend list is filled in.
    if (row.path == lastChosen) {
        result.kind = MenuChoice::Kind::ShowCenterOnly;
        return result;
    }
    // Each new choice starts with the chat friend list on the right; only Modules puts its own
    // right panel there.
    result.right = Routes::chatFriendList();
    switch (row.path.section) {
    case Account:
        result.center = Routes::ownProfile(qint32(::Settings::standard().integerForKey(QStringLiteral("userID"))),
                                           SessionState::shared().userGlobal);
        break;
    case Favorite:
        // Row 0 is the home feed, and any other Favorite row opens the inbox.
        result.center = row.path.row == 0 ? Routes::homeFeed() : Routes::inbox();
        break;
    case Modules: {
        const PanelRoutes panels = Routes::module(row.moduleName, moduleWebLink(row.moduleLink));
        result.center = panels.center;
        result.right = panels.right;
        break;
    }
    case Pages:
        result.showCenterFirst = false;
        result.center = Routes::page(row.pageId);
        break;
    case Settings: {
        static const char *const pages[] = {"mobile/user/profile/", "mobile/user/setting/", "mobile/user/privacy/"};
        // Rows 0, 1 and 2 open the profile, setting and privacy pages, and the bounds check keeps
        // the index inside pages[]. Any other row, such as 3 or -1, starts the sign-out.
        if (row.path.row >= 0 && row.path.row < 3) {
            result.center = Routes::centerWebPage(accountPageLink(QLatin1String(pages[row.path.row])), false);
        } else {
            result.kind = MenuChoice::Kind::SignOut;
            result.showCenterFirst = false;
        }
        break;
    }
    default:
        result.kind = MenuChoice::Kind::ShowCenterOnly;
        break;
    }
    return result;
}
