#include "platform/ui/loadablelibrary.h"

#include "platform/ui/uilogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>
#include <QPointer>
#include <QThreadPool>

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

void loadAside(const QString &baseName, QObject *context, std::function<void(QObject *root)> done)
{
    const auto finish = [baseName, context = QPointer<QObject>(context), done = std::move(done)] {
        if (context)
            done(load(baseName));
    };
    if (isLoaded(baseName)) {
        QMetaObject::invokeMethod(context, finish, Qt::QueuedConnection);
        return;
    }
    const QString file = QStringLiteral("lib%1.so").arg(baseName);
    QStringList paths;
    for (const QString &folder : folders())
        paths << QDir(folder).filePath(file);
    QThreadPool::globalInstance()->start([paths, finish] {
        // The code only: the root object is made on the thread that uses it (`load`, which finds
        // the library mapped and logs what went wrong, if anything did).
        for (const QString &path : paths) {
            if (QFileInfo::exists(path) && QPluginLoader(path).load())
                break;
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), finish, Qt::QueuedConnection);
    });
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
