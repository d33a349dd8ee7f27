/*
 * Turns the site's JSON answers into music values. parseSong and parseAlbum read one object field
 * by field through the JsonRead helpers, and their QJsonValue overloads convert the value to an
 * object first. The page and list readers wrap each element's result in a new shared_ptr. Only a
 * song's title, time stamp and short text go through HTML decoding; every album text is kept as
 * the site sent it.
 */
#include "music/musicparser.h"

#include "core/categoryparser.h"
#include "core/jsonread.h"
#include "platform/html.h"

#include <QJsonArray>

namespace {

QString decodedText(const QJsonObject &object, QLatin1StringView key)
{
    // The text is read first and decoded afterwards, so entities in the site's text reach the
    // screen as plain characters.
    return Html::plainText(JsonRead::textOr(object, key));
}

// The site's "1" for yes on the song's own switches: the number 1, the text "1" or true.
bool isOne(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    // A bool counts as it stands. Anything else goes through JsonRead::toInteger, so only a value
    // of 1 counts as yes; 0, 2 or false read as no.
    return value.isBool() ? value.toBool() : JsonRead::toInteger(value) == 1;
}

} // namespace

std::optional<GenreList> MusicParser::parseGenres(const QJsonValue &output)
{
    // Genres share the category reader; "genre_id" names the key that holds each genre's id.
    return CategoryParser::parse(output, QStringLiteral("genre_id"));
}

SongObject MusicParser::parseSong(const QJsonObject &object)
{
    SongObject song;
    // can_post_comment is read with isOne while is_liked goes through JsonRead::truth, so the two
    // switches follow different rules.
    song.canPostComment = isOne(object, QLatin1StringView("can_post_comment"));
    // A missing duration keeps the "-:--" placeholder, which the song screen's clock then shows
    // after the slash.
    song.sDuration = JsonRead::textOr(object, QLatin1StringView("duration"), SongObject::NoDuration);
    song.isLike = JsonRead::truth(object, QStringLiteral("is_liked"));
    song.sShortText = decodedText(object, QLatin1StringView("short_text"));
    // A song without an id keeps 0; the song list and the song screen refuse to act on such a
    // song.
    song.sSongID = JsonRead::id(object, QLatin1StringView("song_id"));
    song.sURLSong = JsonRead::textOr(object, QLatin1StringView("song_path"));
    song.sTotalLike = JsonRead::count(object, QLatin1StringView("total_like"));
    song.sTotalComment = JsonRead::count(object, QLatin1StringView("total_comment"));
    song.sTimeStamp = decodedText(object, QLatin1StringView("time_stamp"));
    song.sUserID = JsonRead::id(object, QLatin1StringView("user_id"));
    song.sUserImageURL = JsonRead::textOr(object, QLatin1StringView("user_image_path"));
    song.sTotalPlay = JsonRead::count(object, QLatin1StringView("total_play"));
    song.sTitle = decodedText(object, QLatin1StringView("title"));
    song.sAlbumID = JsonRead::id(object, QLatin1StringView("album_id"));
    return song;
}

SongObject MusicParser::parseSong(const QJsonValue &output)
{
    // toObject gives an empty object for a non-object value, so every field keeps its default and
    // sSongID stays 0.
    return parseSong(output.toObject());
}

SongPage MusicParser::parseSongPage(const QJsonValue &answer)
{
    // Each song gets its own shared_ptr, so a list row and the song screen it opens can share one
    // object.
    auto page = JsonRead::page<SongList>(
        answer, [](const QJsonObject &element) { return std::make_shared<SongObject>(parseSong(element)); });
    // items stays absent when "output" was not an array, and the song list passes that on rather
    // than showing an empty page.
    return {std::move(page.items), page.total};
}

AlbumObject MusicParser::parseAlbum(const QJsonObject &object)
{
    AlbumObject album;
    album.aAlbumID = JsonRead::id(object, QLatin1StringView("album_id"));
    album.aAlbumImagePath = JsonRead::textOr(object, QLatin1StringView("album_image_path"));
    album.aIsLike = JsonRead::truth(object, QStringLiteral("is_liked"));
    album.aNameAlbum = JsonRead::textOr(object, QLatin1StringView("name"));
    album.aFullname = JsonRead::textOr(object, QLatin1StringView("full_name"));
    album.aText = JsonRead::textOr(object, QLatin1StringView("text"));
    album.aTimeStamp = JsonRead::textOr(object, QLatin1StringView("time_stamp"));
    album.aTotalComment = JsonRead::count(object, QLatin1StringView("total_comment"));
    album.aTotalLike = JsonRead::count(object, QLatin1StringView("total_like"));
    album.aTotalPlay = JsonRead::count(object, QLatin1StringView("total_play"));
    album.aTotalTrack = JsonRead::count(object, QLatin1StringView("total_track"));
    album.aUserID = JsonRead::id(object, QLatin1StringView("user_id"));
    return album;
}

AlbumObject MusicParser::parseAlbum(const QJsonValue &output)
{
    return parseAlbum(output.toObject());
}

std::optional<MusicAlbumList> MusicParser::parseAlbums(const QJsonValue &output)
{
    // Like the song page but without a total: albums come back as a bare list, absent when
    // "output" is not an array.
    return JsonRead::listOf<MusicAlbumList>(
        output, [](const QJsonObject &element) { return std::make_shared<AlbumObject>(parseAlbum(element)); });
}
