#include "platform/ui/loadablelibrary.h"

#include "platform/ui/uilogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>

namespace LoadableLibrary {

namespace {

QHash<QString, QObject *> &loaded()
{
    static QHash<QString, QObject *> libraries;
    return libraries;
}

QStringList &chosenFolders()
{
    static QStringList folders;
    return folders;
}

QStringList folders()
{
    if (!chosenFolders().isEmpty())
        return chosenFolders();
    const QString here = QCoreApplication::applicationDirPath();
    QStringList result{here, QDir::cleanPath(here + QStringLiteral("/../lib/quorvia"))};
#ifdef QUORVIA_LOADABLE_BUILD_DIR
    result.append(QStringLiteral(QUORVIA_LOADABLE_BUILD_DIR));
#endif
    return result;
}

}

QObject *load(const QString &baseName)
{
    if (QObject *root = loaded().value(baseName))
        return root;
    const QString file = QStringLiteral("lib%1.so").arg(baseName);
    for (const QString &folder : folders()) {
        const QString path = QDir(folder).filePath(file);
        if (!QFileInfo::exists(path))
            continue;
        QPluginLoader loader(path);
        if (QObject *root = loader.instance()) {
            qCInfo(lcUi).noquote() << "loaded" << path;
            loaded().insert(baseName, root);
            return root;
        }
        qCWarning(lcUi).noquote() << "cannot load" << path << ":" << loader.errorString();
    }
    qCWarning(lcUi).noquote() << file << "is nowhere in" << folders().join(QStringLiteral(", "));
    return nullptr;
}

bool isLoaded(const QString &baseName)
{
    return loaded().contains(baseName);
}

void setFolders(const QStringList &folders)
{
    chosenFolders() = folders;
}

}
