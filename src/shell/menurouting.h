#pragma once

#include "core/routes.h"
#include "platform/ui/tableview.h"

#include <QString>

// What choosing a row of the left menu does, as a plain value. The destinations come from the
// route catalogue; the menu only carries the choice out.
namespace MenuRouting {

// Sections of the menu, in order.
enum Section { Account = 0, Favorite = 1, Modules = 2, Pages = 3, Settings = 4 };
inline constexpr int SectionCount = 5;

// What the menu knows of the chosen row.
struct Row
{
    IndexPath path;
    QString moduleName; // Modules: mModuleName
    QString moduleLink; // Modules: mLink
    qint32 pageId = 0; // Pages: pID
};

struct MenuChoice
{
    enum class Kind {
        ShowCenterOnly, // the row chosen last: slide the centre back, build nothing
        Replace, // a new centre (and right) panel
        SignOut // sign-out starts; the right panel is replaced
    };
    Kind kind = Kind::Replace;
    bool showCenterFirst = true;
    Route center; // Presentation::Center
    Route right; // Presentation::Right

    bool operator==(const MenuChoice &other) const = default;
};

// `lastChosen` is the row chosen before (the news feed at start). The member's own profile
// carries the signed-in member (SessionState) and the stored "userID".
MenuChoice route(const Row &row, const IndexPath &lastChosen);

// The module link as the web screen opens it: "<link>/&loginToken=<token>&" for the site's own
// links, the link unchanged for any other host.
QString moduleWebLink(const QString &moduleLink);
// A member page of the site ("index.php?do=mobile/user/profile/") with the login token.
QString accountPageLink(const QString &doPath);

}
