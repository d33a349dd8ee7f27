#include "music/musicscreens.h"

#include "core/routes.h"
#include "core/screenfactory.h"
#include "music/listtrackalbumvc.h"
#include "music/songdetailviewcontroller.h"

#include <QVariantMap>

void MusicScreens::registerScreens()
{
    ScreenFactory &factory = ScreenFactory::shared();
    factory.registerScreen(ScreenNames::SongDetailViewController, [](const QVariantMap &values) {
        auto *screen = new SongDetailViewController;
        screen->setSongID(values.value(RouteKeys::SongID).toInt());
        screen->setCurrentObj(values.value(RouteKeys::CurrentObj).value<std::shared_ptr<SongObject>>());
        return screen;
    });
    factory.registerScreen(ScreenNames::ListTrackAlbumVC, [](const QVariantMap &values) {
        auto *screen = new ListTrackAlbumVC;
        screen->setAlbumObj(values.value(RouteKeys::AlbumObj).value<std::shared_ptr<AlbumObject>>());
        return screen;
    });
}
