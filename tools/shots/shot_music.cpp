// Shots of the music module on the demo site's music: the song list, the genre panel beside it,
// the album list, an album, the song screen in each state of its player, and an album's track
// list.
#include "shots.h"

#include "feed/commentthread.h"
#include "fixture-site/area_music.h"
#include "fixture-site/fixturesite.h"
#include "music/albumdetailviewcontroller.h"
#include "music/albummusicviewcontroller.h"
#include "music/listtrackalbumvc.h"
#include "music/musicgenreviewcontroller.h"
#include "music/musicviewcontroller.h"
#include "music/songdetailviewcontroller.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"

namespace {

// An empty root screen with `screen` pushed onto it without animation and the bar hidden.
NavigationController *stackWith(ViewController *screen)
{
    auto *navigation = new NavigationController(new ViewController);
    navigation->setNavigationBarHidden(true);
    navigation->resize(ViewController::DefaultSize);
    navigation->pushViewController(screen, false);
    navigation->show();
    return navigation;
}

enum class Moment { Ready, Playing, Paused, Refused };

// The song with its comments, once its player has reached `moment`.
QWidget *songShot(shots::Context &context, Moment moment)
{
    auto *screen = new SongDetailViewController;
    // The refused state uses NotAudioSongId; every other moment uses LikedSevenSongId.
    screen->setSongID(moment == Moment::Refused ? fixture::music::NotAudioSongId : fixture::music::LikedSevenSongId);
    NavigationController *navigation = stackWith(screen);
    // Every moment first waits for the header to exist and the comments to finish loading.
    context.waitUntil([screen] { return screen->viewHeader() && !screen->commentThread()->isLoading(); });
    SongPlayer *player = screen->player();
    switch (moment) {
    // Ready waits until the player is sounding and then stops it.
    case Moment::Ready:
        context.waitUntil([player] { return player->isSounding(); });
        player->stop();
        break;
    // Playing waits until the position is past 1.0 and then calls playMusic.
    case Moment::Playing:
        context.waitUntil([player] { return player->position() > 1.0; });
        screen->playMusic();
        break;
    // Paused waits the same way, then calls playMusic followed by pauseButtonPressed.
    case Moment::Paused:
        context.waitUntil([player] { return player->position() > 1.0; });
        screen->playMusic();
        screen->pauseButtonPressed();
        break;
    // Refused does not wait on the player at all. It only settles.
    case Moment::Refused:
        context.settle(600);
        break;
    }
    // Every moment ends with the same 300 ms settle.
    context.settle(300);
    return navigation;
}

QWidget *trackListShot(shots::Context &context)
{
    // The album object is built here rather than loaded. The list is given the album's ID, name,
    // counts and picture URL, and it loads the tracks itself.
    auto album = std::make_shared<AlbumObject>();
    album->aAlbumID = fixture::music::LongAlbumId;
    album->aNameAlbum = QStringLiteral("Morning Sessions");
    album->aTotalPlay = 583;
    album->aTotalTrack = fixture::music::LongAlbumTracks;
    album->aAlbumImagePath = context.site().pictureUrl(QStringLiteral("music-album-11"));
    auto *list = new ListTrackAlbumVC;
    list->setAlbumObj(album);
    NavigationController *navigation = stackWith(list);
    // There is no settle after the tracks arrive.
    context.waitUntil([list] { return list->pager().count() > 0; });
    return navigation;
}

QWidget *songListShot(shots::Context &context)
{
    auto *list = new MusicViewController;
    // The genre panel is placed beside the list but not revealed.
    SidePanelController *container = shots::moduleShell(list, new MusicGenreViewController);
    context.waitUntil([list] { return !list->rows().isEmpty(); });
    context.settle(800);
    return container;
}

QWidget *genrePanelShot(shots::Context &context)
{
    auto *list = new MusicViewController;
    auto *panel = new MusicGenreViewController;
    SidePanelController *container = shots::moduleShell(list, panel);
    context.waitUntil([list] { return !list->rows().isEmpty(); });
    // The menu is opened, and its transition finished, before the genres are waited for.
    list->showCategoryMenu();
    container->finishTransition();
    context.waitUntil([panel] { return !panel->arrayGenreMusic().isEmpty(); });
    context.settle(600);
    return container;
}

QWidget *albumListShot(shots::Context &context)
{
    auto *list = new AlbumMusicViewController;
    list->setAlbumType(QStringLiteral("all"));
    list->setName(QStringLiteral("All Albums"));
    // Unlike the stacks in this file, this uses shots::pushedScreen.
    NavigationController *navigation = shots::pushedScreen(list);
    context.waitUntil([list] { return !list->rows().isEmpty(); });
    context.settle(800);
    return navigation;
}

QWidget *albumShot(shots::Context &context)
{
    auto *screen = new AlbumDetailViewController;
    screen->setAlbumID(fixture::music::EntityAlbumId);
    NavigationController *navigation = shots::pushedScreen(screen);
    context.waitUntil([screen] { return screen->viewHeader() && !screen->commentThread()->isLoading(); });
    context.settle(800);
    return navigation;
}

shots::Registration songList("music-songs", &songListShot, 800);
shots::Registration genrePanel("music-genre-panel", &genrePanelShot, 600);
shots::Registration albumList("music-albums", &albumListShot, 800);
shots::Registration album("music-album", &albumShot, 800);
shots::Registration songReady(
    "music-song-ready", [](shots::Context &c) { return songShot(c, Moment::Ready); }, 600);
// Of all the registrations here, only the playing shot passes 100 as its last argument.
shots::Registration songPlaying(
    "music-song-playing", [](shots::Context &c) { return songShot(c, Moment::Playing); }, 100);
shots::Registration songPaused(
    "music-song-paused", [](shots::Context &c) { return songShot(c, Moment::Paused); }, 600);
shots::Registration songRefused(
    "music-song-refused", [](shots::Context &c) { return songShot(c, Moment::Refused); }, 600);
shots::Registration trackList("music-tracklist", &trackListShot, 800);

} // namespace
