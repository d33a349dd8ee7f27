#include "core/phrases.h"

#include "core/englishphrases.h"
#include "core/logging.h"
#include "platform/boundedtext.h"
#include "platform/html.h"
#include "platform/paths.h"
#include "platform/propertylist.h"

#include <QDir>
#include <QFileInfo>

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

void MultiLanguage::saveMultiLanguagePhraseToFile(const QString &fileName, const std::optional<QVariantMap> &dict)
{
    if (!dict)
        return;
    // A null or any other value that is no phrase is left out, so one of them cannot cost the rest.
    QVariantMap phrases;
    for (auto it = dict->constBegin(); it != dict->constEnd(); ++it) {
        if (const std::optional<QString> text = phraseText(*it))
            phrases.insert(it.key(), *text);
    }
    if (!PropertyList::writeFile(pathForFile(fileName), phrases))
        qCWarning(lcCore) << "Phrase file could not be written";
}

std::optional<QVariantMap> MultiLanguage::readMultiLanguagePhraseFromFile(const QString &fileName)
{
    const QString path = pathForFile(fileName);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const std::optional<QVariant> content = PropertyList::readFile(path);
    if (!content || content->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return content->toMap();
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
    if (!dict) {
        storage().reset();
        return;
    }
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
    return text.isEmpty() ? builtInPhrase(key) : text;
}

QString Phrases::decodedPhrase(const QString &key)
{
    return Html::decodeEntities(phrase(key));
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
