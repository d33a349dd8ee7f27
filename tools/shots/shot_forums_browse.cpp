// Shots of forum browsing: the forum home in each tab, a forum's sub-forums, and the new-thread
// composer.
#include "shots.h"

#include "fixture-site/area_forums.h"
#include "fixture-site/fixturesite.h"
#include "forums/forumviewcontroller.h"
#include "forums/newthreadviewcontroller.h"
#include "forums/subforumviewcontroller.h"
#include "platform/ui/navigationcontroller.h"

namespace {

using namespace fixture::forums;

// With `pushed` false, `screen` becomes the stack's root. With `pushed` true, an empty root screen
// is created and `screen` is pushed onto it without animation.
NavigationController *browseStack(ViewController *screen, bool pushed)
{
    auto *navigation = new NavigationController(pushed ? new ViewController : screen);
    navigation->setNavigationBarHidden(true);
    navigation->resize(ViewController::DefaultSize);
    if (pushed)
        navigation->pushViewController(screen, false);
    navigation->show();
    return navigation;
}

QWidget *homeShot(shots::Context &context, int tab)
{
    auto *home = new ForumViewController;
    NavigationController *navigation = browseStack(home, false);
    // The home opens on tab 0, so tab 0 needs no switch. For any other tab, the switch happens
    // only after the first rows have arrived, and the rows are then waited for a second time.
    context.waitUntil([home] { return !home->rows().isEmpty(); });
    if (tab != 0) {
        home->switchToTab(tab);
        context.waitUntil([home] { return !home->rows().isEmpty(); });
    }
    context.settle(800);
    return navigation;
}

QWidget *subForumShot(shots::Context &context)
{
    auto *screen = new SubForumViewController;
    screen->setForumID(ForumWithSubForums);
    NavigationController *navigation = browseStack(screen, true);
    // The pager holds nothing until the first page of sub-forums has arrived.
    context.waitUntil([screen] { return screen->pager().count() > 0; });
    context.settle(600);
    return navigation;
}

QWidget *composerShot(shots::Context &context)
{
    auto *screen = new NewThreadViewController;
    screen->setForumID(SubForumWithThreads);
    NavigationController *navigation = browseStack(screen, true);
    // The new-thread composer loads nothing, so only a short settle follows.
    context.settle(300);
    return navigation;
}

// The three tab shots share homeShot. The only difference between them is the tab index: 0, 1 or
// 2.
shots::Registration forums(
    "forums-home", [](shots::Context &c) { return homeShot(c, 0); }, 800);
shots::Registration mine(
    "forums-my-threads", [](shots::Context &c) { return homeShot(c, 1); }, 800);
shots::Registration fresh(
    "forums-new-posts", [](shots::Context &c) { return homeShot(c, 2); }, 800);
shots::Registration sub("forums-sub-forum", &subForumShot, 600);
shots::Registration composer("forums-new-thread", &composerShot, 300);

}
