/*
 * Resolves the application's folders from Qt's standard locations, or from the paths that
 * setDocumentsDir and setResourcesDir store, where an empty override counts as none. The documents
 * and cache folders are created on every request; the resources folder is returned without any
 * check.
 */
#include "platform/paths.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

struct Overrides
{
    QString documents;
    QString resources;
};

Overrides &overrides()
{
    static Overrides values;
    return values;
}

// An empty path skips mkpath, and a failed creation is only logged, so callers still get the path
// back.
QString ensured(const QString &path)
{
    if (!path.isEmpty() && !QDir().mkpath(path))
        qCWarning(lcPlatform) << "Cannot create the folder" << path;
    return path;
}

} // namespace

namespace AppPaths {

QString documentsDir()
{
    const QString &chosen = overrides().documents;
    return ensured(chosen.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : chosen);
}

QString cacheDir()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

QString resourcesDir()
{
    const QString &chosen = overrides().resources;
    if (!chosen.isEmpty())
        return chosen;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
}

void setDocumentsDir(const QString &path)
{
    overrides().documents = path;
}

void setResourcesDir(const QString &path)
{
    overrides().resources = path;
}

} // namespace AppPaths
