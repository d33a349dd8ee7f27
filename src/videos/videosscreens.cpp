/*
 * Registers one builder per videos screen with the shared ScreenFactory. Each builder is a lambda
 * that takes the route's values as a QVariantMap and returns a new screen with those values
 * already set.
 */
#include "videos/videosscreens.h"

#include "core/routes.h"
#include "videos/videocategoryviewcontroller.h"
#include "videos/videoitemviewcontroller.h"
#include "videos/videolistviewcontroller.h"
#include "videos/videoplayerviewcontroller.h"

#include <QVariantMap>

void VideosScreens::registerScreens()
{
    ScreenFactory &factory = ScreenFactory::shared();
    factory.registerScreen(ScreenNames::VideoListViewController,
                           [](const QVariantMap &) { return new VideoListViewController; });
    factory.registerScreen(ScreenNames::VideoCategoryItemVC, [](const QVariantMap &values) {
        auto *screen = new VideoCategoryItemVC;
        // A missing key gives an invalid QVariant, so the id becomes 0 and the name becomes an
        // empty string.
        screen->setCategoryID(values.value(RouteKeys::CategoryID).toInt());
        screen->setNameCategory(values.value(RouteKeys::NameCategory).toString());
        return screen;
    });
    factory.registerScreen(ScreenNames::VideoCategoryViewController,
                           [](const QVariantMap &) { return new VideoCategoryViewController; });
    factory.registerScreen(ScreenNames::VideoItemViewController, [](const QVariantMap &values) {
        auto *screen = new VideoItemViewController;
        screen->setVideoID(values.value(RouteKeys::VideoID).toInt());
        return screen;
    });
    // The link and the title are set here, before the player's view loads, because it reads them
    // only then.
    factory.registerScreen(ScreenNames::VideoPlayerViewController, [](const QVariantMap &values) {
        auto *player = new VideoPlayerViewController;
        player->setLinkForWebView(values.value(RouteKeys::LinkForWebView).toString());
        player->setTitle(values.value(RouteKeys::Title).toString());
        return player;
    });
}
