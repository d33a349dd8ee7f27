// Shots of the blogs: the list, the category panel beside it, and an entry with its comments.
#include "shots.h"

#include "blogs/blogcommentviewcontroller.h"
#include "blogs/blogviewcontroller.h"
#include "blogs/categoryviewcontroller.h"
#include "feed/commentthread.h"
#include "fixture-site/area_blogs.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"

namespace {

QWidget *blogListShot(shots::Context &context)
{
    // The list is the module's main screen and the category controller its side panel, both placed
    // by shots::moduleShell.
    auto *list = new BlogViewController;
    SidePanelController *container = shots::moduleShell(list, new CategoryViewController);
    // Captured only once the list has rows, so the shot never shows an empty list.
    context.waitUntil([list] { return !list->rows().isEmpty(); });
    context.settle(800);
    return container;
}

QWidget *blogPanelShot(shots::Context &context)
{
    auto *list = new BlogViewController;
    auto *panel = new CategoryViewController;
    SidePanelController *container = shots::moduleShell(list, panel);
    context.waitUntil([list] { return !list->rows().isEmpty(); });
    // Opening the menu starts the panel's slide; finishTransition completes it at once so the
    // panel is captured fully open.
    list->showCategoryMenu();
    container->finishTransition();
    // The panel fills its categories on its own, so it gets its own wait after the list's.
    context.waitUntil([panel] { return !panel->arrayCategory().isEmpty(); });
    context.settle(600);
    return container;
}

QWidget *blogEntryShot(shots::Context &context)
{
    auto *screen = new BlogCommentViewController;
    // The fourth entry has three comments.
    screen->setBlogID(fixture::blogs::FirstBlogId + 3);
    NavigationController *navigation = shots::pushedScreen(screen);
    // The entry arrives before its comments, so the two waits run in that order.
    context.waitUntil([screen] { return screen->currentBlogFeed() != nullptr; });
    context.waitUntil([screen] { return !screen->commentThread()->comments().isEmpty(); });
    context.settle(800);
    return navigation;
}

shots::Registration blogList("blogs-list", &blogListShot, 800);
shots::Registration blogPanel("blogs-category-panel", &blogPanelShot, 600);
shots::Registration blogEntry("blogs-entry", &blogEntryShot, 800);

}
