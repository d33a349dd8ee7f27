// Shots of the profiles: the own profile on each of its tabs, another member's profile as a friend
// and as a stranger without a cover, and a member's friends, on the demo site's members and walls;
// and of the pages: the page list, and the member's own page on its wall and info tabs.
#include "shots.h"

#include "core/entitystore.h"
#include "core/phrases.h"
#include "core/sessionstate.h"
#include "core/usermanager.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "people/friendprofileviewcontroller.h"
#include "people/memberviewcontroller.h"
#include "people/pagecontentviewcontroller.h"
#include "people/pageviewcontroller.h"
#include "people/peoplescreens.h"
#include "people/profilepageviewcontroller.h"
#include "people/profiletabs.h"
#include "photos/photoscreens.h"
#include "platform/settings.h"
#include "platform/ui/navigationcontroller.h"

namespace {

// Sets up what every builder in this file needs before it makes a screen. It loads the demo
// phrases as the phrase dictionary, stores the demo account's id as the integer "userID" setting,
// and registers the photo and people screens. ownProfile, memberProfile, friendsOfAMember,
// pageList and ownPage each call it first.
void prepare()
{
    Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
    Settings::standard().setInteger(QStringLiteral("userID"), fixture::demoAccount().id);
    PhotoScreens::registerScreens();
    PeopleScreens::registerScreens();
}

// The demo member as the site describes them.
std::shared_ptr<User> signedInMember(shots::Context &context)
{
    // The empty member is handed to the operation to be filled in. Both the success and the error
    // callback set arrived, so a failing call still ends the wait instead of stalling it, and the
    // member is returned either way.
    auto member = EntityStore::shared().create<User>();
    bool arrived = false;
    // asker is passed to the call as its context object. Like arrived, it lives on this frame,
    // which the wait below keeps open until a callback has set the flag.
    QObject asker;
    Api::call<std::shared_ptr<User>>(
        UserManager::userInfoOperation(fixture::demoAccount().id, member), &asker,
        [&arrived](const std::shared_ptr<User> &) { arrived = true; },
        [&arrived](const Api::Error &) { arrived = true; });
    context.waitUntil([&arrived] { return arrived; });
    // Publishing the member as the session's user is the side effect the other builders rely on.
    // memberProfile, friendsOfAMember, pageList and ownPage call this only for that and drop the
    // return value.
    SessionState::shared().userGlobal = member;
    return member;
}

// Builds the own profile in a shown navigation stack with its bar hidden, at the default size. The
// Wall tab needs no press, so only Info and Photos lead to a tab button call.
QWidget *ownProfile(shots::Context &context, ProfileTabs::Tab tab)
{
    prepare();
    auto *screen = new ProfilePageViewController;
    screen->setCurrentUser(signedInMember(context));
    auto *navigation = new NavigationController(screen);
    navigation->setNavigationBarHidden(true);
    navigation->resize(ViewController::DefaultSize);
    navigation->show();
    // The tab is pressed only after the wall has feeds, so the Info and Photos shots are taken
    // after the profile's first load has finished.
    context.waitUntil([screen] { return !screen->wall()->currentFeeds().isEmpty(); });
    if (tab == ProfileTabs::Info)
        screen->tabs()->infoButtonPressed();
    else if (tab == ProfileTabs::Photos)
        screen->tabs()->photoButtonPressed();
    return navigation;
}

shots::Registration ownWall(
    "profile-own-wall", [](shots::Context &c) { return ownProfile(c, ProfileTabs::Wall); }, 1500);
shots::Registration ownInfo(
    "profile-own-info", [](shots::Context &c) { return ownProfile(c, ProfileTabs::Info); }, 600);
shots::Registration ownPhotos(
    "profile-own-photos", [](shots::Context &c) { return ownProfile(c, ProfileTabs::Photos); }, 1500);

// Opens another member's profile by id through shots::pushedScreen. It waits until that member's
// wall holds at least one feed.
QWidget *memberProfile(shots::Context &context, int memberId)
{
    prepare();
    signedInMember(context);
    auto *screen = new FriendProfileViewController;
    screen->setCurrentUserId(memberId);
    NavigationController *navigation = shots::pushedScreen(screen);
    context.waitUntil([screen] { return !screen->wall()->currentFeeds().isEmpty(); });
    return navigation;
}

// Member 2 is a friend with a cover; member 3 a stranger without one; member 4 was asked
// to be a friend, a title on two lines.
shots::Registration friendProfile(
    "profile-member-friend", [](shots::Context &c) { return memberProfile(c, 2); }, 1500);
shots::Registration strangerProfile(
    "profile-member-stranger", [](shots::Context &c) { return memberProfile(c, 3); }, 1500);
shots::Registration requestedProfile(
    "profile-member-requested", [](shots::Context &c) { return memberProfile(c, 4); }, 1500);

// Shows the friends of member 2, with the screen told it was reached from "FriendProfileView". The
// wait ends once the list holds at least one user.
QWidget *friendsOfAMember(shots::Context &context)
{
    prepare();
    signedInMember(context);
    auto *screen = new MemberViewController;
    screen->setSuperView(QStringLiteral("FriendProfileView"));
    screen->setCurrentFriendId(2);
    NavigationController *navigation = shots::pushedScreen(screen);
    context.waitUntil([screen] { return !screen->currentUsers().isEmpty(); });
    return navigation;
}

shots::Registration friendsShot("members-friends", &friendsOfAMember, 1200);

// Shows the page list at the root of a bar-less stack and waits until its new pages are non-empty.
QWidget *pageList(shots::Context &context)
{
    prepare();
    signedInMember(context);
    auto *screen = new PageViewController;
    auto *navigation = new NavigationController(screen);
    navigation->setNavigationBarHidden(true);
    navigation->resize(ViewController::DefaultSize);
    navigation->show();
    context.waitUntil([screen] { return !screen->newPages().isEmpty(); });
    return navigation;
}

shots::Registration pageListShot("pages-list", &pageList, 1500);

// Opens page 1 with setIsNeededToPushBack(true) and waits for its wall's feeds. Only Info is
// pressed afterwards; Wall is what the screen shows first.
QWidget *ownPage(shots::Context &context, ProfileTabs::Tab tab)
{
    prepare();
    signedInMember(context);
    auto *screen = new PageContentViewController;
    screen->setCurrentPageID(1);
    screen->setIsNeededToPushBack(true);
    NavigationController *navigation = shots::pushedScreen(screen);
    context.waitUntil([screen] { return !screen->wall()->currentFeeds().isEmpty(); });
    if (tab == ProfileTabs::Info)
        screen->tabs()->infoButtonPressed();
    return navigation;
}

// The wall and info shots share ownPage and differ only in the tab and the last registration
// argument.
shots::Registration pageWall(
    "page-wall", [](shots::Context &c) { return ownPage(c, ProfileTabs::Wall); }, 1500);
shots::Registration pageInfo(
    "page-info", [](shots::Context &c) { return ownPage(c, ProfileTabs::Info); }, 600);

}
