/*
 * Builds the request operations for the music methods and sends them for the manager. Each
 * ...Operation gives a method name, its parameters and a parser of the answer, and each get...
 * method passes one to the local send. send routes a parsed result to the named delegate method,
 * and a failure to a lambda that logs the method name and calls the delegate's error method. The
 * delegate is read from m_musicManagerDelegate when the call is made.
 */
#include "music/musicmanager.h"

#include "music/logging.h"
#include "music/musicparser.h"
#include "platform/settings.h"

namespace {

QString decimal(qint32 value)
{
    return QString::number(value);
}

using Delegate = MusicManagerDelegate;

// The log line gets the short description, while the delegate's error method receives
// error.fullDescription.
template<class Result>
void send(const Api::Operation<Result> &operation, QObject *manager, const WeakDelegate<Delegate> &delegate,
          Api::Delivered<Delegate, Result> delivered, void (Delegate::*failed)(const QString &))
{
    Api::send<Delegate, Result>(
        operation, manager, Api::target(delegate), std::move(delivered),
        [failed, method = operation.request().method](Delegate &target, const Api::Error &error) {
            qCInfo(lcMusic).noquote() << method << "failed:" << error.description;
            (target.*failed)(error.fullDescription);
        });
}

} // namespace

MusicManager &MusicManager::defaultManager()
{
    // A function-local static is built on first use, and every caller shares that one instance.
    static MusicManager manager;
    return manager;
}

MusicManager::MusicManager(QObject *parent)
    : QObject(parent)
{
}

qint32 MusicManager::signedInUserId()
{
    // The stored integer is narrowed to qint32, the type the requests send.
    return qint32(Settings::standard().integerForKey(QStringLiteral("userID")));
}

Api::Operation<std::optional<GenreList>> MusicManager::genresOperation(qint32 userId)
{
    // The genre request sends the member's id with login set to "1" and parses answer.output.
    return {QStringLiteral("accountapi.getMusicGenre"),
            {{QStringLiteral("user_id"), decimal(userId)}, {QStringLiteral("login"), QStringLiteral("1")}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return MusicParser::parseGenres(answer.output); }};
}

Api::Operation<SongPage> MusicManager::songsOperation(qint32 userId, qint32 page, const QString &list,
                                                      const QString &type, qint32 genre)
{
    return {QStringLiteral("accountapi.getAllSongs"),
            {{QStringLiteral("user_id"), decimal(userId)},
             {QStringLiteral("page"), decimal(page)},
             {QStringLiteral("genre"), decimal(genre)},
             {QStringLiteral("list"), list},
             {QStringLiteral("type"), type}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return MusicParser::parseSongPage(answer.value); }};
}

Api::Operation<std::optional<MusicAlbumList>> MusicManager::albumsOperation(const QString &kind, qint32 page)
{
    // Only the exact text "my" adds a type, so "all", "" or any other kind sends the same request
    // with the page alone.
    ApiParams params{{QStringLiteral("page"), decimal(page)}};
    // Every album is asked for without any "type".
    if (kind == QLatin1StringView("my"))
        params.insert(QStringLiteral("type"), QStringLiteral("my"));
    return {QStringLiteral("accountapi.getAlbums"), params, Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return MusicParser::parseAlbums(answer.output); }};
}

// Unlike songsOperation, this sends no user_id, and its list and type are fixed to "all" and
// "album".
Api::Operation<SongPage> MusicManager::albumSongsOperation(qint32 albumId, qint32 page)
{
    // The song list operation, with the album in "genre" and no member.
    return {QStringLiteral("accountapi.getAllSongs"),
            {{QStringLiteral("page"), decimal(page)},
             {QStringLiteral("genre"), decimal(albumId)},
             {QStringLiteral("list"), QStringLiteral("all")},
             {QStringLiteral("type"), QStringLiteral("album")}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return MusicParser::parseSongPage(answer.value); }};
}

Api::Operation<std::shared_ptr<SongObject>> MusicManager::songOperation(qint32 songId)
{
    return Api::Operation<std::shared_ptr<SongObject>>(
               QStringLiteral("accountapi.getSong"), {{QStringLiteral("songId"), decimal(songId)}},
               Api::WithoutOutput::Success,
               [](const Api::Answer &answer) {
                   // parseSong's result is wrapped in a new shared SongObject, the type the song
                   // route and the delegate take.
                   return std::make_shared<SongObject>(MusicParser::parseSong(answer.output));
               })
        .needingItem(QLatin1StringView("song_id"), songId);
}

Api::Operation<std::shared_ptr<AlbumObject>> MusicManager::albumOperation(qint32 albumId)
{
    return Api::Operation<std::shared_ptr<AlbumObject>>(
               QStringLiteral("accountapi.getAlbum"), {{QStringLiteral("album_id"), decimal(albumId)}},
               Api::WithoutOutput::Success,
               [](const Api::Answer &answer) {
                   return std::make_shared<AlbumObject>(MusicParser::parseAlbum(answer.output));
               })
        .needingItem(QLatin1StringView("album_id"), albumId);
}

void MusicManager::getMusicGenreByUserID(qint32 userId)
{
    send<std::optional<GenreList>>(genresOperation(userId), this, m_musicManagerDelegate,
                                   &Delegate::getMusicGenreByUserIDSuccessfully, &Delegate::getMusicGenreByUserIDError);
}

void MusicManager::getAllSongsWithUserID(qint32 userId, qint32 page, const QString &list, const QString &type,
                                         qint32 genre)
{
    send<SongPage>(
        songsOperation(userId, page, list, type, genre), this, m_musicManagerDelegate,
        [](Delegate &target, const SongPage &songs) { target.getAllSongsSuccessfullyWith(songs.songs, songs.total); },
        &Delegate::getAllSOngsError);
}

void MusicManager::getAllAlbumWithType(const QString &kind, qint32 page)
{
    send<std::optional<MusicAlbumList>>(albumsOperation(kind, page), this, m_musicManagerDelegate,
                                        &Delegate::getAllAlbumSuccessfullyWith, &Delegate::getAllAlbumError);
}

void MusicManager::getAllSongsInAlbumWithAlbumID(qint32 albumId, qint32 page)
{
    send<SongPage>(
        albumSongsOperation(albumId, page), this, m_musicManagerDelegate,
        [](Delegate &target, const SongPage &songs) { target.getAllSongsSuccessfullyWith(songs.songs, songs.total); },
        &Delegate::getAllSOngsError);
}

void MusicManager::getSongDetailWithSongID(qint32 songId)
{
    send<std::shared_ptr<SongObject>>(songOperation(songId), this, m_musicManagerDelegate,
                                      &Delegate::getSongDetailResult, &Delegate::getSongDetailError);
}

void MusicManager::getAlbumDetailWithID(qint32 albumId)
{
    send<std::shared_ptr<AlbumObject>>(albumOperation(albumId), this, m_musicManagerDelegate,
                                       &Delegate::getAlbumDetailResult, &Delegate::getAlbumDetailError);
}
