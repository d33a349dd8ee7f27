/*
 * Registers with the shared ScreenFactory the functions that build the people screens from a
 * route's values. Each function reads its keys from the QVariantMap, converts them, sets them on a
 * new controller and returns that controller. The screens can be built by name only once
 * registerScreens has added them.
 */
#include "people/peoplescreens.h"

#include "core/entities.h"
#include "core/entitystore.h"
#include "core/routes.h"
#include "core/sessionstate.h"
#include "people/friendprofileviewcontroller.h"
#include "people/memberviewcontroller.h"
#include "people/pagecontentviewcontroller.h"
#include "people/pageviewcontroller.h"
#include "people/profilepageviewcontroller.h"

#include <QVariantMap>

namespace {

// The member comes from the route, else from the session's signed-in member, else from a new User
// that holds only the route's id.
QObject *makeOwnProfile(const QVariantMap &values)
{
    auto *screen = new ProfilePageViewController;
    std::shared_ptr<User> member = values.value(RouteKeys::CurrentUser).value<std::shared_ptr<User>>();
    if (!member)
        member = SessionState::shared().userGlobal;
    // Before the member's data has come, the profile still shows the member's own wall.
    if (!member) {
        member = EntityStore::shared().create<User>();
        // toInt gives 0 when the key is missing or is not a number.
        member->uID = values.value(RouteKeys::CurrentUserId).toInt();
    }
    screen->setCurrentUser(member);
    return screen;
}

QObject *makeMemberProfile(const QVariantMap &values)
{
    auto *screen = new FriendProfileViewController;
    // A missing id gives 0.
    screen->setCurrentUserId(values.value(RouteKeys::CurrentUserId).toInt());
    return screen;
}

QObject *makeMemberList(const QVariantMap &values)
{
    auto *screen = new MemberViewController;
    // SuperView gives the list's mode as text; both ids are passed whatever the mode, and each is
    // 0 when absent.
    screen->setSuperView(values.value(RouteKeys::SuperView).toString());
    screen->setCurrentPageId(values.value(RouteKeys::CurrentPageId).toInt());
    screen->setCurrentFriendId(values.value(RouteKeys::CurrentFriendId).toInt());
    return screen;
}

// The page list takes nothing from the route; it loads its own data each time it appears.
QObject *makePageList(const QVariantMap &)
{
    return new PageViewController;
}

QObject *makePage(const QVariantMap &values)
{
    auto *screen = new PageContentViewController;
    screen->setCurrentPageID(values.value(RouteKeys::CurrentPageID).toInt());
    // toBool gives false when the key is missing.
    screen->setIsNeededToPushBack(values.value(RouteKeys::IsNeededToPushBack).toBool());
    return screen;
}

}

namespace PeopleScreens {

void registerScreens()
{
    ScreenFactory &factory = ScreenFactory::shared();
    factory.registerScreen(ScreenNames::ProfilePageViewController, &makeOwnProfile);
    factory.registerScreen(ScreenNames::FriendProfileViewController, &makeMemberProfile);
    factory.registerScreen(ScreenNames::MemberViewController, &makeMemberList);
    factory.registerScreen(ScreenNames::PageViewController, &makePageList);
    factory.registerScreen(ScreenNames::PageContentViewController, &makePage);
}

}
