#pragma once

#include <QByteArray>
#include <QString>

namespace fixture {

class FixtureSite;

// The music area's songs, albums and audio files.
namespace music {

// Songs with a part to play in tests; each answers "accountapi.getSong" and appears in no list.
inline constexpr int ShortSongId = 900; // a 2-second WAV, "duration" "0:02"
inline constexpr int SlowSongId = 901; // its WAV arrives after SlowDelayMs
inline constexpr int LargeSongId = 902; // a WAV of LargeBytes
inline constexpr int NotAudioSongId = 903; // an HTML page
inline constexpr int FileSongId = 904; // "song_path" is a file address
inline constexpr int LikedSevenSongId = 905; // 7 likes, not liked, 3 comments
inline constexpr int SilentSongId = 906; // no comments allowed, "duration" null

// Albums: one of 25 songs (liked, "is_liked" 1), one of 12 (the member's, "is_liked" 0, an entity
// in its name), one without songs ("is_liked" null), one without a description, and one of the
// member's with entities in its name, owner and description.
inline constexpr int LongAlbumId = 11;
inline constexpr int ShortAlbumId = 12;
inline constexpr int EmptyAlbumId = 13;
inline constexpr int PlainAlbumId = 14;
inline constexpr int EntityAlbumId = 15;
inline constexpr int AlbumCount = 5;
inline constexpr int MemberAlbumCount = 2;
inline constexpr int LongAlbumTracks = 25;
inline constexpr int PageSize = 10;

inline constexpr int SlowDelayMs = 1500;
inline constexpr int LargeBytes = 3 * 1024 * 1024;

// A mono 16-bit WAV of a tone, `seconds` long.
QByteArray toneWav(double seconds, int hertz = 440);
// "<url>music/audio/tone-<seconds>.wav", the WAV above.
QString toneUrl(const FixtureSite &site, int seconds);

}

}
