#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <list>

// What a folder of kept files holds, oldest written first, within a count and a byte ceiling.
// Each file makes its room before it is written, so the folder stays within its ceiling at every
// moment, not only after a trim. The folder is listed once, when the first file of the process is
// written to it: a launch that writes nothing lists nothing. Safe to use from any thread; meant
// for the threads that write the files, never the window's.
class FolderBudget
{
public:
    FolderBudget(QString folder, qint64 maxCount, qint64 maxBytes);

    // Drops the oldest files until `bytes` more fit under `path`, and counts them there.
    void makeRoom(const QString &path, qint64 bytes);
    // The file meant for `path` was not kept after all.
    void forget(const QString &path);

private:
    struct File
    {
        QString path;
        qint64 bytes = 0;
    };

    void listOnce();
    void take(const QString &path);

    QMutex m_mutex;
    const QString m_folder;
    const qint64 m_maxCount;
    const qint64 m_maxBytes;
    bool m_listed = false;
    std::list<File> m_order;
    QHash<QString, std::list<File>::iterator> m_where;
    qint64 m_total = 0;
};
