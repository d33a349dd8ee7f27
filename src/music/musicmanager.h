#pragma once

#include "core/apioperation.h"
#include "core/weakdelegate.h"
#include "music/musicmodels.h"

#include <QObject>
#include <QString>

#include <optional>

// Results of the music requests; every method is optional. A list arrives absent when the
// answer's "output" was not an array.
class MusicManagerDelegate
{
public:
    virtual ~MusicManagerDelegate() = default;
    virtual void getMusicGenreByUserIDSuccessfully(const std::optional<GenreList> & /*genres*/) { }
    virtual void getMusicGenreByUserIDError(const QString & /*error*/) { }
    // Song lists and the songs of an album alike.
    virtual void getAllSongsSuccessfullyWith(const std::optional<SongList> & /*songs*/, qint32 /*totalSongs*/) { }
    virtual void getAllSOngsError(const QString & /*error*/) { }
    virtual void getAllAlbumSuccessfullyWith(const std::optional<MusicAlbumList> & /*albums*/) { }
    virtual void getAllAlbumError(const QString & /*error*/) { }
    virtual void getSongDetailResult(const std::shared_ptr<SongObject> & /*song*/) { }
    virtual void getSongDetailError(const QString & /*error*/) { }
    virtual void getAlbumDetailResult(const std::shared_ptr<AlbumObject> & /*album*/) { }
    virtual void getAlbumDetailError(const QString & /*error*/) { }
};

// The music module's data manager: genres, song pages by list kind and genre, album pages, the
// songs of one album, one song and one album. Each request answers the delegate set when it was
// sent, and only while that object still exists. Failures carry the error's full text.
class MusicManager : public QObject
{
public:
    static MusicManager &defaultManager();
    // The genre panel keeps an instance of its own, so its answer never goes to a list screen.
    explicit MusicManager(QObject *parent = nullptr);

    // The signed-in member's id, as the music requests send it (0 when none is stored).
    static qint32 signedInUserId();

    void setMusicManagerDelegate(MusicManagerDelegate *delegate) { m_musicManagerDelegate = delegate; }
    MusicManagerDelegate *musicManagerDelegate() const { return m_musicManagerDelegate.get(); }

    void getMusicGenreByUserID(qint32 userId);
    // `list`: "all", "my" or "friend"; `type`: "song"; `genre` 0 for every genre.
    void getAllSongsWithUserID(qint32 userId, qint32 page, const QString &list, const QString &type, qint32 genre);
    // `kind` "my" lists the member's own albums; anything else every album.
    void getAllAlbumWithType(const QString &kind, qint32 page);
    void getAllSongsInAlbumWithAlbumID(qint32 albumId, qint32 page);
    void getSongDetailWithSongID(qint32 songId);
    void getAlbumDetailWithID(qint32 albumId);

    // The operations behind them, for callers that take the answer themselves (Api::call).
    static Api::Operation<std::optional<GenreList>> genresOperation(qint32 userId);
    static Api::Operation<SongPage> songsOperation(qint32 userId, qint32 page, const QString &list, const QString &type,
                                                   qint32 genre);
    static Api::Operation<std::optional<MusicAlbumList>> albumsOperation(const QString &kind, qint32 page);
    static Api::Operation<SongPage> albumSongsOperation(qint32 albumId, qint32 page);
    static Api::Operation<std::shared_ptr<SongObject>> songOperation(qint32 songId);
    static Api::Operation<std::shared_ptr<AlbumObject>> albumOperation(qint32 albumId);

private:
    WeakDelegate<MusicManagerDelegate> m_musicManagerDelegate;
};
