/*
 * Empties cache folders without deleting on the caller's thread: a folder is renamed to a sibling
 * carrying a mark, a timestamp and a random number, made again empty, and the renamed copy is
 * removed on the global thread pool. Set-aside siblings left by earlier runs are found by that
 * mark and removed the same way.
 */
#include "platform/asidefolder.h"

#include "platform/logging.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QThreadPool>

namespace {

constexpr auto SetAsideMark = QLatin1StringView(".forgotten-");

void deleteFolders(const QStringList &folders)
{
    if (folders.isEmpty())
        return;
    QThreadPool::globalInstance()->start([folders] {
        for (const QString &folder : folders)
            QDir(folder).removeRecursively();
    });
}

}

void AsideFolder::empty(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo::exists(folder))
        return;
    // The time and random suffix keep two set-aside copies of one folder from getting the same
    // name.
    const QString aside = folder + SetAsideMark + QString::number(QDateTime::currentMSecsSinceEpoch()) +
        QLatin1Char('-') + QString::number(QRandomGenerator::global()->generate(), 36);
    // Where the rename fails, only the folder's top-level files are removed; subfolders stay.
    if (!QDir().rename(folder, aside)) {
        qCWarning(lcPlatform).noquote()
            << "A cache folder could not be set aside; its files are deleted where they are";
        QThreadPool::globalInstance()->start([folder] {
            QDir files(folder);
            for (const QString &name : files.entryList(QDir::Files | QDir::Hidden))
                files.remove(name);
        });
        return;
    }
    QDir().mkpath(folder);
    deleteFolders({aside});
}

void AsideFolder::deleteLeftovers(const QString &folder)
{
    const QFileInfo info(folder);
    QStringList found;
    const QStringList names = info.dir().entryList({info.fileName() + SetAsideMark + QLatin1Char('*')},
                                                   QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names)
        found << info.dir().filePath(name);
    deleteFolders(found);
}
