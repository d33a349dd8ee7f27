#include "core/phrases.h"

#include "core/logging.h"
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

void MultiLanguage::saveMultiLanguagePhraseToFile(const QString &fileName, const std::optional<QVariantMap> &dict)
{
    if (!dict)
        return;
    if (!PropertyList::writeFile(pathForFile(fileName), *dict))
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
    // Only texts (and numbers, as their text) are phrases; a nested dictionary is not split into
    // dotted keys, so "feed" -> {"like": ...} never answers "feed.like".
    Dictionary phrases;
    phrases.reserve(dict->size());
    for (auto it = dict->constBegin(); it != dict->constEnd(); ++it) {
        switch (it->typeId()) {
        case QMetaType::QString:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            phrases.insert(it.key(), it->toString());
            break;
        default:
            break;
        }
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
