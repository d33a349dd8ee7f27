#include "music/musicparser.h"

#include "core/categoryparser.h"
#include "core/jsonread.h"
#include "platform/html.h"

#include <QJsonArray>

namespace {

QString textOr(const QJsonObject &object, QLatin1StringView key, const QString &fallback = {})
{
    return JsonRead::text(object, key).value_or(fallback);
}

QString decodedText(const QJsonObject &object, QLatin1StringView key)
{
    return Html::plainText(textOr(object, key));
}

qint32 integerOr0(const QJsonObject &object, QLatin1StringView key)
{
    return JsonRead::integer(object, key).value_or(0);
}

// The site's "1" for yes on the song's own switches: the number 1, the text "1" or true.
bool isOne(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : JsonRead::toInteger(value) == 1;
}

} // namespace

std::optional<GenreList> MusicParser::parseGenres(const QJsonValue &output)
{
    return CategoryParser::parse(output, QStringLiteral("genre_id"));
}

SongObject MusicParser::parseSong(const QJsonObject &object)
{
    SongObject song;
    song.canPostComment = isOne(object, QLatin1StringView("can_post_comment"));
    song.sDuration = textOr(object, QLatin1StringView("duration"), SongObject::NoDuration);
    song.isLike = JsonRead::truth(object, QStringLiteral("is_liked"));
    song.sShortText = decodedText(object, QLatin1StringView("short_text"));
    song.sSongID = integerOr0(object, QLatin1StringView("song_id"));
    song.sURLSong = textOr(object, QLatin1StringView("song_path"));
    song.sTotalLike = integerOr0(object, QLatin1StringView("total_like"));
    song.sTotalComment = integerOr0(object, QLatin1StringView("total_comment"));
    song.sTimeStamp = decodedText(object, QLatin1StringView("time_stamp"));
    song.sUserID = integerOr0(object, QLatin1StringView("user_id"));
    song.sUserImageURL = textOr(object, QLatin1StringView("user_image_path"));
    song.sTotalPlay = integerOr0(object, QLatin1StringView("total_play"));
    song.sTitle = decodedText(object, QLatin1StringView("title"));
    song.sAlbumID = integerOr0(object, QLatin1StringView("album_id"));
    return song;
}

SongObject MusicParser::parseSong(const QJsonValue &output)
{
    return parseSong(output.toObject());
}

SongPage MusicParser::parseSongPage(const QJsonValue &answer)
{
    const QJsonObject object = answer.toObject();
    const QJsonValue output = object.value(QLatin1StringView("output"));
    SongPage page;
    if (!output.isArray())
        return page;
    page.total = integerOr0(object.value(QLatin1StringView("api")).toObject(), QLatin1StringView("total"));
    SongList songs;
    for (const QJsonObject &element : JsonRead::objects(output))
        songs.append(std::make_shared<SongObject>(parseSong(element)));
    page.songs = std::move(songs);
    return page;
}

AlbumObject MusicParser::parseAlbum(const QJsonObject &object)
{
    AlbumObject album;
    album.aAlbumID = integerOr0(object, QLatin1StringView("album_id"));
    album.aAlbumImagePath = textOr(object, QLatin1StringView("album_image_path"));
    album.aIsLike = JsonRead::truth(object, QStringLiteral("is_liked"));
    album.aNameAlbum = textOr(object, QLatin1StringView("name"));
    album.aFullname = textOr(object, QLatin1StringView("full_name"));
    album.aText = textOr(object, QLatin1StringView("text"));
    album.aTimeStamp = textOr(object, QLatin1StringView("time_stamp"));
    album.aTotalComment = integerOr0(object, QLatin1StringView("total_comment"));
    album.aTotalLike = integerOr0(object, QLatin1StringView("total_like"));
    album.aTotalPlay = integerOr0(object, QLatin1StringView("total_play"));
    album.aTotalTrack = integerOr0(object, QLatin1StringView("total_track"));
    album.aUserID = integerOr0(object, QLatin1StringView("user_id"));
    return album;
}

AlbumObject MusicParser::parseAlbum(const QJsonValue &output)
{
    return parseAlbum(output.toObject());
}

std::optional<MusicAlbumList> MusicParser::parseAlbums(const QJsonValue &output)
{
    if (!output.isArray())
        return std::nullopt;
    MusicAlbumList albums;
    for (const QJsonObject &element : JsonRead::objects(output))
        albums.append(std::make_shared<AlbumObject>(parseAlbum(element)));
    return albums;
}
