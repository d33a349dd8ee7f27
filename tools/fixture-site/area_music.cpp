// The music area of the fixture site: genres, songs by list kind and genre, music albums and
// their songs, one song and one album, and the audio files the song screen plays: WAV tones of
// the length their "duration" says, one that arrives late, one too large, a page that is not
// audio, and a song whose address is a local file.

#include "fixture-site/area_music.h"

#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtEndian>

#include <cmath>
#include <iterator>
#include <memory>

namespace fixture::music {

// Writes a 16-bit mono PCM WAV at 8000 samples a second. The 44-byte header is followed by a sine
// wave at amplitude 6000. For 2 seconds there are 16000 samples, 32000 data bytes and a 32044-byte
// file. A fractional length is cut down to whole samples.
QByteArray toneWav(double seconds, int hertz)
{
    constexpr int Rate = 8000;
    const int samples = int(Rate * seconds);
    QByteArray wav;
    // The header is 44 bytes and each sample takes 2 bytes.
    wav.reserve(44 + samples * 2);
    const auto u32 = [&wav](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 4);
    };
    const auto u16 = [&wav](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 2);
    };
    wav += "RIFF";
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // data.
    u32(quint32(36 + samples * 2));
    wav += "WAVEfmt ";
    // Size of the fmt chunk body for PCM.
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(Rate);
    // Byte rate: 8000 samples a second at 2 bytes each.
    u32(Rate * 2);
    // Block align: one 16-bit mono sample.
    u16(2);
    u16(16);
    wav += "data";
    u32(quint32(samples * 2));
    for (int i = 0; i < samples; ++i) {
        // The phase is 2π·hertz·i/Rate. The hertz parameter has no default shown here, so the
        // one-argument calls below rely on a default declared elsewhere.
        const auto sample = qint16(6000 * std::sin(2 * M_PI * hertz * i / Rate));
        // The signed sample is written as its unsigned bit pattern, which keeps negative values
        // intact in two's complement.
        u16(quint16(sample));
    }
    return wav;
}

QString toneUrl(const FixtureSite &site, int seconds)
{
    return site.url() + QStringLiteral("music/audio/tone-%1.wav").arg(seconds);
}

}

namespace {

using fixture::FixtureSite;
using fixture::Request;
using fixture::Response;
using namespace fixture::music;

// Owner id of the "Night & Day" and "Café & Tea" albums.
constexpr int MemberId = 1;

struct Song
{
    // Only songs in MusicState::songs appear in lists. Special songs are reached through songById
    // alone.
    QJsonObject json; // "song_path" is written per answer: "tone:<seconds>", "slow", "large", ...
    // The genre getAllSongs filters on for type "song". Special songs use 0.
    int genre = 0;
};

struct Album
{
    QJsonObject json;
};

// Built in install and shared by every handler through one shared_ptr.
struct MusicState
{
    QList<Song> songs; // the listed songs, newest first
    QList<Song> special; // reachable by id only
    QList<Album> albums;
    // Must be set before fillDemo runs, because every moment is computed from it.
    QDateTime now; // the demo's "now": songs and albums are older than it by their age
};

// For example, 3 gives now minus three days.
QDateTime daysBefore(const MusicState &state, int days)
{
    return state.now.addDays(-days);
}

const QList<QPair<int, QString>> &genres()
{
    static const QList<QPair<int, QString>> list{
        {1, QStringLiteral("Rock")},        {2, QStringLiteral("Jazz &amp; Blues")},
        {3, QStringLiteral("Classical")},   {4, QStringLiteral("Electronic")},
        {5, QStringLiteral("Folk")},        {6, QStringLiteral("Hip-Hop")},
        {7, QStringLiteral("Soundtracks")},
    };
    return list;
}

// Minutes, then seconds padded to two digits: 125 gives "2:05" and 7 gives "0:07".
QString durationText(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// What its poster wrote under a song: a single has words of its own; an album's track says where
// it stands on the album, with a remark of the album's.
QString songNote(int id, const QString &albumName = {}, const QStringList &remarks = {})
{
    // Singles pick by id % 6. Single 400 gives 400 % 6 = 4, which is "Live at the harbour
    // festival.".
    static const char *const singles[] = {
        "Recorded at home, one take.",        "Written on the night train.",   "A song for my grandmother.",
        "First try with the new microphone.", "Live at the harbour festival.", "Demo version, lyrics may change.",
    };
    if (albumName.isEmpty())
        return QString::fromUtf8(singles[id % std::size(singles)]);
    // Album track ids are album id × 100 + position, so the last two digits give the position. An
    // id of 1203 gives track 3 and remark 3 % remarks.size().
    const int track = id % 100;
    // An album with no remarks gets no trailing remark and no leading space.
    const QString remark = remarks.isEmpty() ? QString() : QLatin1Char(' ') + remarks.at(track % remarks.size());
    return QStringLiteral("Track %1 of %2.%3").arg(track).arg(albumName, remark);
}

// A song as its answer holds it, its moment kept for its "time_stamp" (fixture::keepMoment).
QJsonObject songJson(const MusicState &state, int id, const QString &title, int owner, int albumId, int seconds,
                     int likes, bool liked, const QString &note)
{
    // May be null. The picture is then left empty.
    const fixture::DemoMember *member = fixture::demoMember(owner);
    QJsonObject json{
        {QStringLiteral("song_id"), QString::number(id)},
        {QStringLiteral("title"), title},
        {QStringLiteral("short_text"), note},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("user_image_path"), member ? QString(QStringLiteral("site:") + member->picture) : QString()},
        {QStringLiteral("album_id"), albumId ? QJsonValue(albumId) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("duration"), durationText(seconds)},
        {QStringLiteral("song_path"), QStringLiteral("tone:%1").arg(seconds)},
        {QStringLiteral("total_play"), (id * 37) % 400},
        {QStringLiteral("total_like"), likes},
        // The site's own comment list for an item of this id holds id % 4 comments.
        {QStringLiteral("total_comment"), id % 4},
        {QStringLiteral("is_liked"), liked ? 1 : 0},
        {QStringLiteral("can_post_comment"), 1},
    };
    // Listed songs are restamped at the end of fillDemo, so this age lasts only for special songs
    // and those made up by songById.
    fixture::keepMoment(json, daysBefore(state, 1 + id % 13));
    return json;
}

// Builds the albums with their tracks, then the singles, then the special songs. Titles come from
// the call order of title, so reordering these loops renames every song.
void fillDemo(MusicState &state)
{
    const char *const words[] = {"Morning", "Harbour", "Glass",  "Paper",  "River",  "Lantern", "Orbit",
                                 "Cedar",   "Velvet",  "Signal", "Copper", "Meadow", "Static",  "Amber"};
    const char *const endings[] = {"Light", "Song", "Waltz", "Dream", "Lines", "Road", "Echo"};
    // Each song its own title: the n-th title pairs a word with an ending no earlier song had.
    int titled = 0;
    // The int argument is ignored, and each call takes the next n. n = 0 gives "Morning Light",
    // and n = 14 gives "Morning Song" because 14 / 14 shifts the ending by one.
    const auto title = [&](int) {
        const int n = titled++;
        return QStringLiteral("%1 %2").arg(QString::fromLatin1(words[n % 14]),
                                           QString::fromLatin1(endings[(n + n / 14) % 7]));
    };
    // Albums first, so their songs can name them.
    // Each album as its owner describes it, with a few remarks its tracks' notes draw on.
    const struct
    {
        int id;
        const char *name;
        int owner;
        int tracks;
        bool liked;
        const char *about;
        QStringList remarks;
    } albums[] = {
        {LongAlbumId,
         "Morning Sessions",
         2,
         LongAlbumTracks,
         true,
         "Every Sunday morning for a year I recorded whatever I was playing over coffee. These are the keepers.",
         {"Coffee still hot.", "Rain on the skylight.", "The neighbour's dog joins in.",
          "Played twice, kept the second.", "Slow and sleepy.", "Window open, birds included."}},
        {ShortAlbumId,
         "Night &amp; Day",
         MemberId,
         12,
         false,
         "Twelve songs, half written after midnight and half at lunch breaks. Guess which is which.",
         {"A night one.", "A day one.", "Half and half."}},
        {EmptyAlbumId, "Unreleased", 3, 0, false, "Songs that are not ready yet. Soon!", {}},
        {PlainAlbumId, "Harbour Lights", 4, 3, false, "", {"With the harbour choir.", "Just voice and guitar."}},
        {EntityAlbumId, "Caf&eacute; &amp; Tea", MemberId, 2, false, "", {"Friday set.", "Saturday set."}}};
    // albums keeps the declaration order. Each album's tracks are appended right after the album
    // is built.
    for (const auto &album : albums) {
        const fixture::DemoMember *owner = fixture::demoMember(album.owner);
        state.albums.append({QJsonObject{
            {QStringLiteral("album_id"), QString::number(album.id)},
            {QStringLiteral("name"), QString::fromUtf8(album.name)},
            {QStringLiteral("user_id"), album.owner},
            {QStringLiteral("full_name"), owner ? owner->fullName : QString()},
            {QStringLiteral("text"), QString::fromUtf8(album.about)},
            {QStringLiteral("total_track"), album.tracks},
            {QStringLiteral("total_play"), album.id * 53},
            {QStringLiteral("total_like"), album.id % 5},
            {QStringLiteral("total_comment"), album.id % 4},
            {QStringLiteral("is_liked"), album.liked ? 1 : 0},
            {QStringLiteral("album_image_path"), QStringLiteral("pic:music-album-%1").arg(album.id)},
        }});
        // A reference into the list. It stays valid here because nothing is appended to albums
        // until the next pass of the loop.
        QJsonObject &json = state.albums.last().json;
        // Age grows by seven days for each step in album id.
        fixture::keepMoment(json, daysBefore(state, (album.id - 9) * 7));
        // This album answers with a null "is_liked" instead of 0 or 1.
        if (album.id == EmptyAlbumId)
            json.insert(QStringLiteral("is_liked"), QJsonValue::Null);
        if (album.id == EntityAlbumId) {
            json.insert(QStringLiteral("full_name"), QStringLiteral("Ana &amp; The Lanterns"));
            json.insert(QStringLiteral("text"),
                        QStringLiteral("Songs we play &quot;unplugged&quot; at the Caf&eacute; on Fridays &amp; "
                                       "Saturdays, recorded in one room with two microphones."));
        }
        for (int t = 0; t < album.tracks; ++t) {
            const int id = album.id * 100 + t + 1;
            // Track lengths cycle from 3 to 8 seconds. Likes cycle t % 9, the second track of
            // every four is liked, and genres cycle 1 to 7.
            const int seconds = 3 + (t % 6);
            state.songs.append({songJson(state, id, title(id), album.owner, album.id, seconds, t % 9, t % 4 == 1,
                                         songNote(id, QString::fromUtf8(album.name), album.remarks)),
                                1 + t % int(genres().size())});
        }
    }
    // Singles, one of them with entities in its texts.
    for (int n = 0; n < 6; ++n) {
        // The titles use ids 403 to 408 only as a nominal argument. Owners are 1 + (n * 5) % 12,
        // which gives 1, 6, 11, 4, 9 and 2.
        const int id = 400 + n;
        QJsonObject json = songJson(state, id, title(id + 3), 1 + (n * 5) % 12, 0, 4 + n, n * 2, n == 2, songNote(id));
        if (n == 0) {
            json.insert(QStringLiteral("title"), QStringLiteral("Rock &amp; Roll &quot;Live&quot;"));
            json.insert(QStringLiteral("short_text"), QStringLiteral("Caf&eacute; session"));
        }
        if (n == 1)
            json.insert(QStringLiteral("title"), QStringLiteral("Cello Suite, First Movement"));
        // Prepending leaves the singles in reverse: 405 first and 400 sixth, ahead of every album
        // track.
        state.songs.prepend({json, 1 + n % int(genres().size())});
    }
    // The list reads newest first: each song a day older than the one above it.
    for (qsizetype i = 0; i < state.songs.size(); ++i)
        fixture::keepMoment(state.songs[i].json, daysBefore(state, 1 + int(i)));

    // Each special song belongs to member 2, with 4 likes and no album. Its path and duration then
    // replace the tone and length that songJson wrote.
    const auto special = [&state](int id, const QString &title, const QString &path, const QString &duration) {
        QJsonObject json = songJson(state, id, title, 2, 0, 2, 4, false, songNote(id));
        json.insert(QStringLiteral("song_path"), path);
        json.insert(QStringLiteral("duration"), duration);
        state.special.append({json, 0});
    };
    special(ShortSongId, QStringLiteral("Two Seconds"), QStringLiteral("tone:2"), QStringLiteral("0:02"));
    special(SlowSongId, QStringLiteral("Late Arrival"), QStringLiteral("slow"), QStringLiteral("0:02"));
    special(LargeSongId, QStringLiteral("Heavy Load"), QStringLiteral("large"), QStringLiteral("3:16"));
    special(NotAudioSongId, QStringLiteral("Not A Song"), QStringLiteral("notaudio"), QStringLiteral("0:30"));
    // An address that resolve does not recognise, so it reaches the client unchanged as a local
    // file address.
    special(FileSongId, QStringLiteral("Local File"), QStringLiteral("file:///etc/hostname"), QStringLiteral("0:10"));
    special(LikedSevenSongId, QStringLiteral("Seven Likes"), QStringLiteral("tone:2"), QStringLiteral("0:02"));
    // last() is the song just appended by the call above.
    state.special.last().json.insert(QStringLiteral("total_like"), 7);
    // The empty duration is then replaced by null, and comments are closed.
    special(SilentSongId, QStringLiteral("Closed For Comments"), QStringLiteral("tone:2"), QString());
    state.special.last().json.insert(QStringLiteral("duration"), QJsonValue::Null);
    state.special.last().json.insert(QStringLiteral("can_post_comment"), 0);
}

// Checks run in this order: a "tone:" prefix, then the three exact words, then the "pic:" and
// "site:" prefixes. Anything else, such as a "file:" address, is returned as stored.
QString resolve(const FixtureSite &site, const QString &stored)
{
    if (stored.startsWith(u"tone:"))
        return toneUrl(site, stored.mid(5).toInt());
    if (stored == u"slow")
        return site.url() + QStringLiteral("music/slow/tone-2.wav");
    if (stored == u"large")
        return site.url() + QStringLiteral("music/large.wav");
    if (stored == u"notaudio")
        return site.url() + QStringLiteral("music/notaudio.wav");
    if (stored.startsWith(u"pic:"))
        return site.pictureUrl(stored.mid(4));
    if (stored.startsWith(u"site:"))
        return fixture::absolute(site, stored.mid(5));
    return stored;
}

// A song ("song_id") or an album as answered: its age as of now, its addresses, the member's like
// and the comments made since the demo data.
QJsonObject answerFor(const FixtureSite &site, QJsonObject json)
{
    json = fixture::phrasedNow(json, QStringLiteral("time_stamp"));
    const bool song = json.contains(QLatin1StringView("song_id"));
    const int id = json.value(song ? QLatin1StringView("song_id") : QLatin1StringView("album_id")).toString().toInt();
    json = fixture::DemoStore::of(site).withActions(song ? QStringLiteral("music_song") : QStringLiteral("music_album"),
                                                    id, json);
    // Only keys holding strings are resolved. Albums have no "song_path" or "user_image_path", and
    // songs have no "album_image_path", so those keys are skipped.
    for (const char *key : {"song_path", "user_image_path", "album_image_path"}) {
        const QString name = QString::fromLatin1(key);
        if (json.value(name).isString())
            json.insert(name, resolve(site, json.value(name).toString()));
    }
    return json;
}

int intParam(const Request &request, const char *key)
{
    return request.param(QString::fromLatin1(key)).toInt();
}

int ownerOf(const QJsonObject &json)
{
    // "user_id" is stored as a number, unlike the text ids.
    return json.value(QLatin1StringView("user_id")).toInt();
}

// Page 0 or below reads as page 1. Page 2 answers entries 10 to 19, and a page past the end is
// empty.
QJsonArray pageOf(const FixtureSite &site, const QList<QJsonObject> &chosen, int page)
{
    QJsonArray output;
    for (int i = (qMax(1, page) - 1) * PageSize; i < qMin(int(chosen.size()), qMax(1, page) * PageSize); ++i)
        output.append(answerFor(site, chosen.at(i)));
    return output;
}

// Type "album" reuses the "genre" parameter as an album id. Type "song" filters by list ("all",
// "my", "friend") and, when genre is non-zero, by genre. Any other type chooses nothing. "total"
// is numeric here.
Response getAllSongs(const MusicState &state, const FixtureSite &site, const Request &request)
{
    const QString type = request.param(QStringLiteral("type"));
    const QString list = request.param(QStringLiteral("list"));
    const int genre = intParam(request, "genre");
    QList<QJsonObject> chosen;
    const int me = fixture::demoAsker(site).id;
    for (const Song &song : state.songs) {
        const int owner = ownerOf(song.json);
        bool wanted = false;
        if (type == u"album") {
            // A single's null album_id reads as 0, so an album id of 0 matches the singles.
            wanted = song.json.value(QLatin1StringView("album_id")).toInt() == genre;
        } else if (type == u"song") {
            const bool listed = list == u"all" || (list == u"my" && owner == me) ||
                (list == u"friend" && fixture::demoAreFriends(me, owner, &site));
            wanted = listed && (genre == 0 || song.genre == genre);
        }
        if (wanted)
            chosen.append(song.json);
    }
    return Response::json(QJsonObject{{QStringLiteral("output"), pageOf(site, chosen, intParam(request, "page"))},
                                      {QStringLiteral("api"), QJsonObject{{QStringLiteral("total"), chosen.size()}}}});
}

// Type "my" keeps only the asker's albums, and anything else keeps all of them. The answer has no
// "total".
Response getAlbums(const MusicState &state, const FixtureSite &site, const Request &request)
{
    const bool mine = request.param(QStringLiteral("type")) == u"my";
    QList<QJsonObject> chosen;
    for (const Album &album : state.albums) {
        if (!mine || ownerOf(album.json) == fixture::demoAsker(site).id)
            chosen.append(album.json);
    }
    return Response::output(pageOf(site, chosen, intParam(request, "page")));
}

// A song that no list names (a feed row's, say) is made up from its id, so it still plays.
QJsonObject songById(const MusicState &state, int id)
{
    // Listed songs are searched first, then special ones.
    for (const QList<Song> *songs : {&state.songs, &state.special}) {
        for (const Song &song : *songs) {
            if (song.json.value(QLatin1StringView("song_id")).toString().toInt() == id)
                return song.json;
        }
    }
    // An unknown id still yields a song, owned by 1 + id % 12. That is why "music_song"
    // descriptions are never empty.
    return songJson(state, id, QStringLiteral("Song %1").arg(id), 1 + id % 12, 0, 4, id % 6, false, songNote(id));
}

Response audio(const QByteArray &wav)
{
    Response response;
    response.contentType = "audio/wav";
    response.body = wav;
    return response;
}

void install(FixtureSite &site)
{
    auto state = std::make_shared<MusicState>();
    // Read from the demo store before fillDemo, so every age is measured from the same start.
    state->now = fixture::DemoStore::of(site).startedAt();
    fillDemo(*state);
    FixtureSite *s = &site;
    fixture::DemoStore &store = fixture::DemoStore::of(site);
    // songById always returns an object, so this never gives nullopt.
    store.describe(QStringLiteral("music_song"), [state](int id) -> std::optional<fixture::DemoBase> {
        return fixture::DemoStore::baseOf(songById(*state, id));
    });
    store.describe(QStringLiteral("music_album"), [state](int id) -> std::optional<fixture::DemoBase> {
        for (const Album &album : state->albums) {
            if (album.json.value(QLatin1StringView("album_id")).toString().toInt() == id)
                return fixture::DemoStore::baseOf(album.json);
        }
        return std::nullopt;
    });

    // Albums go first so that covers is filled before songs look up their album's picture.
    store.addCatalogue([state] {
        QList<fixture::DemoItem> items;
        QHash<int, QString> covers;
        for (const Album &album : state->albums) {
            const QJsonObject &json = album.json;
            const int id = json.value(QLatin1StringView("album_id")).toString().toInt();
            covers.insert(id, json.value(QLatin1StringView("album_image_path")).toString());
            items.append({QStringLiteral("music_album"),
                          id,
                          json.value(QLatin1StringView("name")).toString(),
                          json.value(QLatin1StringView("text")).toString(),
                          ownerOf(json),
                          {covers.value(id)},
                          QStringLiteral("music/album/%1/").arg(id),
                          fixture::keptMoment(json)});
        }
        for (const Song &song : state->songs) {
            const QJsonObject &json = song.json;
            const int id = json.value(QLatin1StringView("song_id")).toString().toInt();
            // A single's null album_id gives 0. Unless an album has that id, the song gets an
            // empty cover and no picture.
            const QString cover = covers.value(json.value(QLatin1StringView("album_id")).toInt());
            // Special songs are left out because only listed songs are catalogued.
            items.append({QStringLiteral("music_song"), id, json.value(QLatin1StringView("title")).toString(),
                          json.value(QLatin1StringView("short_text")).toString(), ownerOf(json),
                          cover.isEmpty() ? QStringList() : QStringList{cover}, QStringLiteral("music/%1/").arg(id),
                          fixture::keptMoment(json)});
        }
        return items;
    });
    site.onApi(QStringLiteral("accountapi.getMusicGenre"), [](const Request &) {
        QJsonArray output;
        for (const auto &genre : genres())
            output.append(QJsonObject{{QStringLiteral("genre_id"), QString::number(genre.first)},
                                      {QStringLiteral("name"), genre.second}});
        return Response::output(output);
    });
    site.onApi(QStringLiteral("accountapi.getAllSongs"),
               [state, s](const Request &r) { return getAllSongs(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.getAlbums"),
               [state, s](const Request &r) { return getAlbums(*state, *s, r); });
    // A missing, non-numeric or non-positive id answers with a null output. Any positive id gets a
    // song, if necessary one made up by songById.
    site.onApi(QStringLiteral("accountapi.getSong"), [state, s](const Request &r) {
        const int id = intParam(r, "songId");
        if (id <= 0)
            return Response::json(QJsonObject{{QStringLiteral("output"), QJsonValue::Null}});
        return Response::output(answerFor(*s, songById(*state, id)));
    });
    site.onApi(QStringLiteral("accountapi.getAlbum"), [state, s](const Request &r) {
        // Numeric parsing turns "0012" into "12" before the text comparison.
        const QString id = QString::number(intParam(r, "album_id"));
        for (const Album &album : state->albums) {
            if (album.json.value(QLatin1StringView("album_id")).toString() == id)
                return Response::output(answerFor(*s, album.json));
        }
        return Response::json(QJsonObject{{QStringLiteral("output"), QJsonValue::Null}});
    });

    // Serves "tone-<n>.wav" for n from 1 to 60. Names that don't match, such as "tone-x.wav", read
    // as 0 and answer 404.
    site.onPath(QStringLiteral("/music/audio/*"), [](const Request &r) {
        static const QRegularExpression name(QStringLiteral("^tone-(\\d+)\\.wav$"));
        const QRegularExpressionMatch match = name.match(r.path.section(QLatin1Char('/'), -1));
        const int seconds = match.hasMatch() ? match.captured(1).toInt() : 0;
        if (seconds <= 0 || seconds > 60)
            return Response::text("not found", 404);
        return audio(toneWav(seconds));
    });
    // Every path below "/music/slow/" serves the same two-second tone, held back by SlowDelayMs.
    site.onPath(QStringLiteral("/music/slow/*"), [](const Request &) {
        Response response = audio(toneWav(2));
        response.delayMs = SlowDelayMs;
        return response;
    });
    site.onPath(QStringLiteral("/music/large.wav"), [](const Request &) {
        // Built once on first request. After the 44 header bytes, 16000 bytes of data make a
        // second, so the file comes out at LargeBytes, minus up to one sample's bytes lost to
        // truncation.
        static const QByteArray large = toneWav(double(LargeBytes - 44) / 16000.0);
        return audio(large);
    });
    // An HTML sign-in page served at a ".wav" address, with its paragraph repeated 20 times.
    site.onPath(QStringLiteral("/music/notaudio.wav"), [](const Request &) {
        QByteArray page = "<!DOCTYPE html><html><head><title>Sign in</title></head><body>";
        page += QByteArray("<p>Please sign in to listen to this song.</p>").repeated(20);
        page += "</body></html>";
        return Response::html(page);
    });
}

fixture::AreaRegistration musicArea("music", &install);

} // namespace
