#pragma once

#include "music/musicmodels.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// Reads the music answers. Null and missing keys take the field's default; a value of the wrong
// kind reads as absent and takes it too; elements that are not objects are skipped; nothing here
// fails a whole answer.
namespace MusicParser {

// New Category entities of the shared store, one per genre; absent when "output" is not an array.
std::optional<GenreList> parseGenres(const QJsonValue &output);

SongObject parseSong(const QJsonObject &object);
// One song from "output"; every field at its default when that is not an object.
SongObject parseSong(const QJsonValue &output);
// A page of songs from the whole answer.
SongPage parseSongPage(const QJsonValue &answer);

AlbumObject parseAlbum(const QJsonObject &object);
AlbumObject parseAlbum(const QJsonValue &output);
// Absent when "output" is not an array.
std::optional<MusicAlbumList> parseAlbums(const QJsonValue &output);

}
