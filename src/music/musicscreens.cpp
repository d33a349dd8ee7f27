/*
 * Registers one factory closure per music screen with the shared ScreenFactory. Each closure
 * builds a new screen and copies the route's values into its setters. A value missing from the map
 * converts to 0, an empty string or a null shared_ptr, so each screen receives those defaults
 * rather than an error.
 */
#include "music/musicscreens.h"

#include "core/routes.h"
#include "core/screenfactory.h"
#include "music/albumdetailviewcontroller.h"
#include "music/albummusicviewcontroller.h"
#include "music/listtrackalbumvc.h"
#include "music/musicgenreviewcontroller.h"
#include "music/musicviewcontroller.h"
#include "music/songdetailviewcontroller.h"

#include <QVariantMap>

void MusicScreens::registerScreens()
{
    ScreenFactory &factory = ScreenFactory::shared();
    factory.registerScreen(ScreenNames::MusicViewController,
                           [](const QVariantMap &) { return new MusicViewController; });
    factory.registerScreen(ScreenNames::MusicGenreViewController,
                           [](const QVariantMap &) { return new MusicGenreViewController; });
    factory.registerScreen(ScreenNames::GenreDetailViewController, [](const QVariantMap &values) {
        auto *screen = new GenreDetailViewController;
        // A missing genre id becomes 0, which the song list's requests send as every genre.
        screen->setGenreID(values.value(RouteKeys::GenreID).toInt());
        screen->setNameGenre(values.value(RouteKeys::NameGenre).toString());
        return screen;
    });
    factory.registerScreen(ScreenNames::AlbumMusicViewController, [](const QVariantMap &values) {
        auto *screen = new AlbumMusicViewController;
        screen->setAlbumType(values.value(RouteKeys::AlbumType).toString());
        screen->setName(values.value(RouteKeys::Name).toString());
        return screen;
    });
    factory.registerScreen(ScreenNames::AlbumDetailViewController, [](const QVariantMap &values) {
        auto *screen = new AlbumDetailViewController;
        screen->setAlbumID(values.value(RouteKeys::AlbumID).toInt());
        // The shared_ptr comes out of the QVariant through the metatype declared in the models
        // header; it is null when only the id was routed.
        screen->setCurrentObj(values.value(RouteKeys::CurrentObj).value<std::shared_ptr<AlbumObject>>());
        return screen;
    });
    factory.registerScreen(ScreenNames::SongDetailViewController, [](const QVariantMap &values) {
        auto *screen = new SongDetailViewController;
        screen->setSongID(values.value(RouteKeys::SongID).toInt());
        // Passing the list row's own shared_ptr lets the song screen write the loaded counts into
        // the object the list shows.
        screen->setCurrentObj(values.value(RouteKeys::CurrentObj).value<std::shared_ptr<SongObject>>());
        return screen;
    });
    factory.registerScreen(ScreenNames::ListTrackAlbumVC, [](const QVariantMap &values) {
        auto *screen = new ListTrackAlbumVC;
        // This screen gets only the album object, with no separate id to fall back on.
        screen->setAlbumObj(values.value(RouteKeys::AlbumObj).value<std::shared_ptr<AlbumObject>>());
        return screen;
    });
}
