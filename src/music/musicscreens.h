#pragma once

// Registers the music module's screens with the screen registry under their class names, so
// routes that name them open them. Calling it again changes nothing.
//
// Values each screen takes (setter names without "set"):
//   SongDetailViewController: "songID" (int), "currentObj" (std::shared_ptr<SongObject>; absent
//   when only the id is known).
//   ListTrackAlbumVC: "albumObj" (std::shared_ptr<AlbumObject>).
//   MusicViewController, MusicGenreViewController: none.
//   GenreDetailViewController: "genreID" (int), "nameGenre" (QString).
//   AlbumMusicViewController: "albumType" ("all" or "my"), "name" (QString, the title line).
//   AlbumDetailViewController: "albumID" (int), "currentObj" (std::shared_ptr<AlbumObject>; absent
//   when only the id is known).
namespace MusicScreens {
void registerScreens();
}
