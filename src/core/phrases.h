#pragma once

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QObject;

// Reads and writes the phrase file in the documents folder. Never instantiated.
//
// What the file holds is kept in memory once read or written: a read is served from there while
// the file stays as it was left, and the file is read and parsed again only when something else
// changed it. Writes go to a thread of their own (a burst ends in one write of the latest
// dictionary); a read after a save sees what was saved, written or not yet.
class MultiLanguage
{
public:
    static inline const QString FileName = QStringLiteral("/Multilanguage.plist");

    // Written atomically, off the caller's thread; with no dictionary nothing is written and an
    // existing file stays.
    static void saveMultiLanguagePhraseToFile(const QString &fileName, const std::optional<QVariantMap> &dict);
    // Nothing when there is no file or it does not hold a dictionary. Waits for a reading started
    // by `loadAside`.
    static std::optional<QVariantMap> readMultiLanguagePhraseFromFile(const QString &fileName);
    // Starts reading the file on a worker thread, so that the first read finds it parsed.
    static void loadAside(const QString &fileName);
    // While a reading by `loadAside` is under way: true, and `done` is called on the thread of
    // `context` (unless it is gone) once it ended, when a read finds the file at hand. Otherwise
    // false, and `done` is not called: a read now waits for nothing.
    static bool whenRead(const QString &fileName, QObject *context, std::function<void()> done);
    // Waits until every save is on disk (at the end of the process, after the window is gone).
    static void flush();
    // The documents folder joined with the file name.
    static QString pathForFile(const QString &fileName);
};

// The process-wide phrase dictionary, replaced whole, holding the site's texts as it sent them.
// Lookups take the whole key ("feed.like"); where the dictionary has no text under it (or there is
// no dictionary) the client's own English stands in, and a key the client has no English for gives
// "".
namespace Phrases {
using Dictionary = QHash<QString, QString>;
const std::optional<Dictionary> &phraseDict();
void setPhraseDict(const std::optional<QVariantMap> &dict);
// The phrase as the member reads it: its HTML entities decoded, once, here (tags are left as they
// are, for a plain-text label to show). Every lookup decodes, so no screen shows "&#039;" by
// forgetting to.
QString phrase(const QString &key);
// The client's own English for `key`, "" for a key it has none for.
QString builtInPhrase(const QString &key);
// The same text as phrase(): the name says at the call that it is decoded.
QString decodedPhrase(const QString &key);
// The decoded phrase, or `fallback` when the site's dictionary has none under `key`.
QString decodedPhraseOr(const QString &key, const QString &fallback);

// The word a member reads for an item type the site names internally ("user_status" is
// "Status", "pages" is "Page", "music_song" is "Song"): the site's phrase where its dictionary
// has one, else an English word; a type no table knows is shown with its underscores as spaces
// and a capital first letter.
QString itemTypeName(const QString &type);

// A count with what it counts: "1 post", "17 posts".
QString counted(qint64 count, const QString &one, const QString &many);
}
