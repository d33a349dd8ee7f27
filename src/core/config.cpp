/*
 * Loads config.plist from the app's resources once, when getInstance first makes the instance;
 * read and siteUrl look keys up in it. If the file is missing or holds no dictionary, every key
 * reads as an invalid QVariant and siteUrl returns "".
 */
#include "core/config.h"

#include "core/logging.h"
#include "platform/paths.h"
#include "platform/propertylist.h"

#include <QDir>
#include <QFileInfo>

Config &Config::getInstance()
{
    static Config instance;
    return instance;
}

Config::Config()
{
    loadFrom(QDir(AppPaths::resourcesDir()).filePath(QStringLiteral("config.plist")));
}

QVariant Config::read(const QString &key)
{
    return getInstance().getConfig(key);
}

QString Config::siteUrl()
{
    return read(QStringLiteral("url")).toString();
}

QVariant Config::getConfig(const QString &key) const
{
    return m_values ? m_values->value(key) : QVariant();
}

void Config::loadFrom(const QString &path)
{
    // Cleared first, so a failed load leaves no values from an earlier one.
    m_values.reset();
    if (!QFileInfo(path).isFile()) {
        qCWarning(lcCore) << "Config file does not exist";
        return;
    }
    const std::optional<QVariant> content = PropertyList::readFile(path);
    if (!content || content->typeId() != QMetaType::QVariantMap) {
        qCWarning(lcCore) << "Config file does not hold a dictionary";
        return;
    }
    m_values = content->toMap();
}
