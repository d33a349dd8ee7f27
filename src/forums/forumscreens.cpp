/*
 * Binds each forum screen name in the shared ScreenFactory to a builder. Each builder creates the
 * screen and copies the ids and texts it needs out of the route's values.
 */
#include "forums/forumscreens.h"

#include "core/routes.h"
#include "forums/forumviewcontroller.h"
#include "forums/newthreadviewcontroller.h"
#include "forums/postcommetviewcontroller.h"
#include "forums/postsingleviewcontroller.h"
#include "forums/subforumviewcontroller.h"
#include "forums/threadviewcontroller.h"

#include <QVariantMap>

void ForumScreens::registerScreens()
{
    ScreenFactory &factory = ScreenFactory::shared();
    // The forum home takes nothing from the route.
    factory.registerScreen(ScreenNames::ForumViewController,
                           [](const QVariantMap &) { return new ForumViewController; });
    factory.registerScreen(ScreenNames::SubForumViewController, [](const QVariantMap &values) {
        auto *screen = new SubForumViewController;
        // A missing key reads as 0 or as empty text through QVariant's toInt and toString, so a
        // route without a forum id builds a screen for forum 0.
        screen->setForumID(values.value(RouteKeys::ForumID).toInt());
        screen->setForumTitle(values.value(RouteKeys::Title).toString());
        return screen;
    });
    factory.registerScreen(ScreenNames::NewThreadViewController, [](const QVariantMap &values) {
        auto *screen = new NewThreadViewController;
        screen->setForumID(values.value(RouteKeys::ForumID).toInt());
        return screen;
    });
    factory.registerScreen(ScreenNames::ThreadViewController, [](const QVariantMap &values) {
        auto *screen = new ThreadViewController;
        screen->setThreadID(values.value(RouteKeys::ThreadID).toInt());
        screen->setThreadTitle(values.value(RouteKeys::ThreadTitle).toString());
        return screen;
    });
    factory.registerScreen(ScreenNames::PostSingleViewController, [](const QVariantMap &values) {
        auto *screen = new PostSingleViewController;
        screen->setPostID(values.value(RouteKeys::PostID).toInt());
        return screen;
    });
    factory.registerScreen(ScreenNames::PostCommetViewController, [](const QVariantMap &values) {
        auto *screen = new PostCommetViewController;
        screen->setThreadID(values.value(RouteKeys::ThreadID).toInt());
        // The quote is handed to the reply composer, where it starts a quoted reply.
        screen->setQuote(values.value(RouteKeys::Quote).toString());
        return screen;
    });
}
