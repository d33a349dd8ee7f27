#include "core/phrases.h"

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

QString Phrases::phrase(const QString &key)
{
    const std::optional<Dictionary> &dictionary = storage();
    return dictionary ? dictionary->value(key) : QString();
}

QString Phrases::decodedPhrase(const QString &key)
{
    return Html::decodeEntities(phrase(key));
}
