// Shots of the forums: a thread with its posts, a single post with "View Thread", and the reply
// composer opened with a quote.
#include "shots.h"

#include "fixture-site/area_forums.h"
#include "fixture-site/fixturesite.h"
#include "forums/postcommetviewcontroller.h"
#include "forums/postsingleviewcontroller.h"
#include "forums/threadviewcontroller.h"
#include "platform/ui/navigationcontroller.h"

namespace {

using namespace fixture::forums;

// Puts an empty root screen under `screen` and pushes `screen` onto it without animation, so
// `screen` is one level above a root and no slide is in progress when the shot is taken.
NavigationController *stackWith(ViewController *screen)
{
    auto *navigation = new NavigationController(new ViewController);
    navigation->setNavigationBarHidden(true);
    navigation->resize(ViewController::DefaultSize);
    navigation->pushViewController(screen, false);
    navigation->show();
    return navigation;
}

QWidget *threadShot(shots::Context &context)
{
    auto *screen = new ThreadViewController;
    screen->setThreadID(LongThread);
    NavigationController *navigation = stackWith(screen);
    // The pager is empty until the first page of posts arrives; the settle only starts after that.
    context.waitUntil([screen] { return screen->pager().count() > 0; });
    context.settle(800);
    return navigation;
}

QWidget *postShot(shots::Context &context)
{
    auto *screen = new PostSingleViewController;
    screen->setPostID(FirstPostOfLongThread + 3);
    NavigationController *navigation = stackWith(screen);
    // postObj stays null until the post has loaded, so waiting on it keeps the shot from catching
    // an empty screen.
    context.waitUntil([screen] { return screen->postObj() != nullptr; });
    context.settle(800);
    return navigation;
}

QWidget *replyShot(shots::Context &context)
{
    auto *screen = new PostCommetViewController;
    screen->setThreadID(LongThread);
    // The quote is set before the composer is shown, so it is already in place when the stack is
    // built.
    screen->setQuote(QStringLiteral("[quote=Marco Bellandi]Has anyone tried this with the newer firmware?[/quote]\n"));
    NavigationController *navigation = stackWith(screen);
    // The composer loads nothing, so there is no wait, only a shorter settle.
    context.settle(300);
    return navigation;
}

shots::Registration thread("forums-thread", &threadShot, 800);
shots::Registration post("forums-post", &postShot, 800);
shots::Registration reply("forums-reply", &replyShot, 300);

}
