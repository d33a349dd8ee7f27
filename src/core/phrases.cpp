#include "core/phrases.h"

#include "core/englishphrases.h"
#include "core/logging.h"
#include "platform/boundedtext.h"
#include "platform/coalescingwriter.h"
#include "platform/html.h"
#include "platform/paths.h"
#include "platform/propertylist.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

QString MultiLanguage::pathForFile(const QString &fileName)
{
    // A path-component join: "/Multilanguage.plist" and "Multilanguage.plist" name the same file.
    return QDir::cleanPath(AppPaths::documentsDir() + QLatin1Char('/') + fileName);
}

namespace {

// Only texts (and numbers, as their text) are phrases; a nested dictionary is not split into
// dotted keys, so "feed" -> {"like": ...} never answers "feed.like".
std::optional<QString> phraseText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        return std::nullopt;
    }
}

}

namespace {

// What one phrase file holds, as far as this process knows.
struct KnownFile
{
    bool known = false; // `phrases` is what the file holds (or will, once written)
    bool loading = false; // a reading by `loadAside` is under way
    // Who asked to hear when the reading under way ends (`whenRead`).
    QList<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
    std::optional<QVariantMap> phrases;
    quint64 version = 0; // counts the saves
    quint64 written = 0; // the last save on disk
    // The file as it was last read or written, to tell whether something else changed it.
    bool exists = false;
    qint64 size = -1;
    QDateTime modified;

    bool stillAsLeft(const QFileInfo &file) const
    {
        return known && file.exists() == exists &&
            (!exists || (file.size() == size && file.lastModified() == modified));
    }
    void stamp(const QFileInfo &file)
    {
        exists = file.exists();
        size = exists ? file.size() : -1;
        modified = exists ? file.lastModified() : QDateTime();
    }
    // The reading is over (done, or overtaken by a save): those who asked hear it on their own
    // thread, after this returns.
    void readingEnded()
    {
        loading = false;
        for (auto &[context, done] : std::exchange(waiting, {})) {
            if (context)
                QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
        }
    }
};

struct PhraseFiles
{
    std::mutex mutex;
    std::condition_variable loaded;
    QHash<QString, KnownFile> files;
};

PhraseFiles &phraseFiles()
{
    static PhraseFiles files;
    return files;
}

std::optional<QVariantMap> parseFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const std::optional<QVariant> content = PropertyList::readFile(path);
    if (!content || content->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return content->toMap();
}

struct PhraseSave
{
    QVariantMap phrases;
    quint64 version = 0;
};
using PhraseSaves = QHash<QString, PhraseSave>; // the latest save of each file

void writeSaves(const PhraseSaves &saves)
{
    for (auto it = saves.constBegin(); it != saves.constEnd(); ++it) {
        if (!PropertyList::writeFile(it.key(), it->phrases))
            qCWarning(lcCore) << "Phrase file could not be written";
        const QFileInfo file(it.key());
        PhraseFiles &files = phraseFiles();
        std::lock_guard lock(files.mutex);
        KnownFile &known = files.files[it.key()];
        if (known.version != it->version)
            continue; // a later save is on its way
        known.written = it->version;
        known.stamp(file);
    }
}

CoalescingWriter<PhraseSaves> &phraseWriter()
{
    static CoalescingWriter<PhraseSaves> writer(writeSaves);
    // The last save is written while the application object still exists.
    static const bool flushedAtTheEnd = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine([] { phraseWriter().flush(); });
        return true;
    }();
    Q_UNUSED(flushedAtTheEnd)
    return writer;
}

}

void MultiLanguage::saveMultiLanguagePhraseToFile(const QString &fileName, const std::optional<QVariantMap> &dict)
{
    if (!dict)
        return;
    // A null or any other value that is no phrase is left out, so one of them cannot cost the rest.
    // A dictionary of texts only is kept as it is (shared, not copied).
    const bool textsOnly = std::all_of(dict->cbegin(), dict->cend(),
                                       [](const QVariant &value) { return value.typeId() == QMetaType::QString; });
    QVariantMap phrases = textsOnly ? *dict : QVariantMap();
    for (auto it = dict->constBegin(); !textsOnly && it != dict->constEnd(); ++it) {
        if (const std::optional<QString> text = phraseText(*it))
            phrases.insert(it.key(), *text);
    }
    const QString path = pathForFile(fileName);
    quint64 version = 0;
    {
        PhraseFiles &files = phraseFiles();
        std::lock_guard lock(files.mutex);
        KnownFile &known = files.files[path];
        known.known = true;
        known.phrases = phrases;
        known.readingEnded(); // this save is newer than what a reading would find
        version = ++known.version;
        files.loaded.notify_all();
    }
    phraseWriter().post([&](PhraseSaves &saves) { saves.insert(path, PhraseSave{phrases, version}); });
}

std::optional<QVariantMap> MultiLanguage::readMultiLanguagePhraseFromFile(const QString &fileName)
{
    const QString path = pathForFile(fileName);
    PhraseFiles &files = phraseFiles();
    std::unique_lock lock(files.mutex);
    KnownFile &known = files.files[path];
    files.loaded.wait(lock, [&known] { return !known.loading; });
    if (known.known && known.written != known.version)
        return known.phrases; // saved, and on its way to the disk
    const QFileInfo file(path);
    if (known.stillAsLeft(file))
        return known.phrases;
    // Something else changed the file: it is read again.
    known.phrases = parseFile(path);
    known.known = true;
    known.stamp(file);
    return known.phrases;
}

void MultiLanguage::loadAside(const QString &fileName)
{
    const QString path = pathForFile(fileName);
    quint64 version = 0;
    {
        PhraseFiles &files = phraseFiles();
        std::lock_guard lock(files.mutex);
        KnownFile &known = files.files[path];
        // Read or saved already, and the file as it was left (or on its way there): nothing to read.
        const QFileInfo file(path);
        if (known.loading || (known.known && (known.written != known.version || known.stillAsLeft(file))))
            return;
        // No file (a first launch): nothing to read, and nobody waits for a worker to say so.
        if (!file.exists()) {
            known.known = true;
            known.phrases.reset();
            known.stamp(file);
            return;
        }
        known.loading = true;
        version = known.version;
    }
    QThreadPool::globalInstance()->start([path, version] {
        const QFileInfo file(path);
        file.exists(); // the file's stamp as it is before the reading
        std::optional<QVariantMap> phrases = parseFile(path);
        PhraseFiles &files = phraseFiles();
        std::lock_guard lock(files.mutex);
        KnownFile &known = files.files[path];
        if (!known.loading || known.version != version)
            return; // a save came first: it is newer
        known.known = true;
        known.phrases = std::move(phrases);
        known.stamp(file);
        known.readingEnded();
        files.loaded.notify_all();
    });
}

bool MultiLanguage::whenRead(const QString &fileName, QObject *context, std::function<void()> done)
{
    PhraseFiles &files = phraseFiles();
    std::lock_guard lock(files.mutex);
    KnownFile &known = files.files[pathForFile(fileName)];
    if (!known.loading)
        return false;
    known.waiting.append({QPointer<QObject>(context), std::move(done)});
    return true;
}

void MultiLanguage::flush()
{
    phraseWriter().flush();
}

namespace {

std::optional<Phrases::Dictionary> &storage()
{
    static std::optional<Phrases::Dictionary> dictionary;
    return dictionary;
}

}

const std::optional<Phrases::Dictionary> &Phrases::phraseDict()
{
    return storage();
}

void Phrases::setPhraseDict(const std::optional<QVariantMap> &dict)
{
    // The dictionary made from the very same map again (the phrase file's, kept in memory, that
    // each feed load hands in) is the one in place: nothing to make.
    static QVariantMap source;
    if (!dict) {
        storage().reset();
        source = QVariantMap();
        return;
    }
    if (storage() && dict->isSharedWith(source))
        return;
    source = *dict;
    Dictionary phrases;
    phrases.reserve(dict->size());
    for (auto it = dict->constBegin(); it != dict->constEnd(); ++it) {
        // A phrase longer than any label can show is cut, so no label ever lays out a huge text.
        if (const std::optional<QString> text = phraseText(*it))
            phrases.insert(it.key(), TextMeasure::bounded(*text));
    }
    storage() = std::move(phrases);
}

QString Phrases::builtInPhrase(const QString &key)
{
    static const Dictionary english = [] {
        Dictionary table;
        for (const BuiltInPhrase &entry : builtInEnglish)
            table.insert(QString::fromLatin1(entry.key), QString::fromUtf8(entry.english));
        return table;
    }();
    return english.value(key);
}

QString Phrases::phrase(const QString &key)
{
    const std::optional<Dictionary> &dictionary = storage();
    const QString text = dictionary ? dictionary->value(key) : QString();
    return text.isEmpty() ? builtInPhrase(key) : Html::decodeEntities(text);
}

QString Phrases::decodedPhrase(const QString &key)
{
    return phrase(key);
}

QString Phrases::decodedPhraseOr(const QString &key, const QString &fallback)
{
    const QString text = decodedPhrase(key);
    return text.isEmpty() ? fallback : text;
}

QString Phrases::itemTypeName(const QString &type)
{
    struct Word
    {
        const char *type;
        const char *phraseKey; // may be empty: the site has no phrase of its own for it
        const char *english;
    };
    static const Word words[] = {
        {"user", "", "Member"},
        {"user_status", "feed.status", "Status"},
        {"pages", "", "Page"},
        {"pages_comment", "", "Page"},
        {"photo", "user.photo", "Photo"},
        {"advancedphoto", "user.photo", "Photo"},
        {"photo_album", "", "Album"},
        {"link", "", "Link"},
        {"blog", "blog.blog", "Blog"},
        {"video", "", "Video"},
        {"music_song", "", "Song"},
        {"music_album", "", "Album"},
        {"marketplace", "", "Listing"},
        {"event", "", "Event"},
        {"forum", "", "Forum"},
        {"forum_thread", "", "Thread"},
        {"forum_post", "", "Post"},
        {"friend", "", "Friend"},
    };
    for (const Word &word : words) {
        if (type == QLatin1StringView(word.type)) {
            const QString english = QString::fromLatin1(word.english);
            return *word.phraseKey ? decodedPhraseOr(QString::fromLatin1(word.phraseKey), english) : english;
        }
    }
    QString shown = type.trimmed();
    shown.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (!shown.isEmpty())
        shown[0] = shown[0].toUpper();
    return shown;
}

QString Phrases::counted(qint64 count, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}
