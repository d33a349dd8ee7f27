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

QStringList &addedFolders()
{
    static QStringList folders;
    return folders;
}

// Only places that move with the executable: a folder named by its absolute build path would
// follow an installed binary to any machine, where someone else may own that path.
QStringList folders()
{
    if (!chosenFolders().isEmpty())
        return chosenFolders();
    const QString here = QCoreApplication::applicationDirPath();
    return QStringList{here, QDir::cleanPath(here + QStringLiteral("/../lib/quorvia"))} + addedFolders();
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

void addFolder(const QString &folder)
{
    if (!addedFolders().contains(folder))
        addedFolders().append(folder);
}

}
