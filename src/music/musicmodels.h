#pragma once

#include "core/entities.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>

// One song as the site describes it; made per answer, never stored. Lists and the song screen
// share one object, so a count the song screen changes shows in the list it came from.
struct SongObject
{
    QString sTitle; // entities decoded
    bool isLike = false;
    qint32 sSongID = 0; // 0: the site gave none, so nothing may act on the song
    QString sURLSong; // the audio file's address, as the site sent it
    qint32 sTotalPlay = 0;
    QString sDuration = NoDuration; // the length as the site words it
    qint32 sTotalComment = 0;
    qint32 sTotalLike = 0;
    QString sTimeStamp; // entities decoded
    QString sShortText; // entities decoded
    QString sUserImageURL;
    bool canPostComment = false;
    qint32 sUserID = 0;
    qint32 sAlbumID = 0;

    static inline const QString NoDuration = QStringLiteral("-:--");

    bool operator==(const SongObject &) const = default;
};

// One music album; no text of it is entity-decoded.
struct AlbumObject
{
    qint32 aAlbumID = 0;
    qint32 aUserID = 0;
    QString aNameAlbum;
    QString aTimeStamp;
    QString aFullname;
    qint32 aTotalTrack = 0;
    qint32 aTotalPlay = 0;
    qint32 aTotalLike = 0;
    qint32 aTotalComment = 0;
    QString aAlbumImagePath;
    bool aIsLike = false;
    QString aText;

    bool operator==(const AlbumObject &) const = default;
};

using SongList = QList<std::shared_ptr<SongObject>>;
using MusicAlbumList = QList<std::shared_ptr<AlbumObject>>;
using GenreList = QList<std::shared_ptr<Category>>;

// A page of songs: the rows (absent when the answer's "output" was not an array) and the total
// under "api"/"total".
struct SongPage
{
    static constexpr bool IsListPage = true; // a list's page: read aside when large
    std::optional<SongList> songs;
    qint32 total = 0;
};

Q_DECLARE_METATYPE(std::shared_ptr<SongObject>)
Q_DECLARE_METATYPE(std::shared_ptr<AlbumObject>)
