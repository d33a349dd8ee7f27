// Shots of the song screen in each state of its player, and of an album's track list, on the demo
// site's music.
#include "shots.h"

#include "feed/commentthread.h"
#include "fixture-site/area_music.h"
#include "fixture-site/fixturesite.h"
#include "music/listtrackalbumvc.h"
#include "music/songdetailviewcontroller.h"
#include "platform/ui/navigationcontroller.h"

namespace {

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
    screen->setSongID(moment == Moment::Refused ? fixture::music::NotAudioSongId : fixture::music::LikedSevenSongId);
    NavigationController *navigation = stackWith(screen);
    context.waitUntil([screen] { return screen->viewHeader() && !screen->commentThread()->isLoading(); });
    SongPlayer *player = screen->player();
    switch (moment) {
    case Moment::Ready:
        context.waitUntil([player] { return player->isSounding(); });
        player->stop();
        break;
    case Moment::Playing:
        context.waitUntil([player] { return player->position() > 1.0; });
        screen->playMusic();
        break;
    case Moment::Paused:
        context.waitUntil([player] { return player->position() > 1.0; });
        screen->playMusic();
        screen->pauseButtonPressed();
        break;
    case Moment::Refused:
        context.settle(600);
        break;
    }
    context.settle(300);
    return navigation;
}

QWidget *trackListShot(shots::Context &context)
{
    auto album = std::make_shared<AlbumObject>();
    album->aAlbumID = fixture::music::LongAlbumId;
    album->aNameAlbum = QStringLiteral("Morning Sessions");
    album->aTotalPlay = 583;
    album->aTotalTrack = fixture::music::LongAlbumTracks;
    album->aAlbumImagePath = context.site().pictureUrl(QStringLiteral("music-album-11"));
    auto *list = new ListTrackAlbumVC;
    list->setAlbumObj(album);
    NavigationController *navigation = stackWith(list);
    context.waitUntil([list] { return list->pager().count() > 0; });
    return navigation;
}

shots::Registration songReady(
    "music-song-ready", [](shots::Context &c) { return songShot(c, Moment::Ready); }, 600);
shots::Registration songPlaying(
    "music-song-playing", [](shots::Context &c) { return songShot(c, Moment::Playing); }, 100);
shots::Registration songPaused(
    "music-song-paused", [](shots::Context &c) { return songShot(c, Moment::Paused); }, 600);
shots::Registration songRefused(
    "music-song-refused", [](shots::Context &c) { return songShot(c, Moment::Refused); }, 600);
shots::Registration trackList("music-tracklist", &trackListShot, 800);

} // namespace
