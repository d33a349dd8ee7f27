/*
 * Keeps a folder within a file-count and byte ceiling by deleting its oldest files first. The list
 * holds files oldest first, the hash points at each file's node so one can be dropped without a
 * search, and the byte total follows both; all three change only under the mutex, and the folder
 * is read into them on the first makeRoom.
 */
#include "platform/folderbudget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

FolderBudget::FolderBudget(QString folder, qint64 maxCount, qint64 maxBytes)
    : m_folder(std::move(folder))
    , m_maxCount(maxCount)
    , m_maxBytes(maxBytes)
{
}

void FolderBudget::makeRoom(const QString &path, qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    listOnce();
    // Drops any earlier entry for this path first, so a rewrite is not counted twice and becomes
    // the newest.
    take(path);
    // With maxCount 3 and three files kept, one is deleted so the new file makes three; once the
    // list is empty the loop stops, even if `bytes` alone is over the byte ceiling.
    while (!m_order.empty() && (m_total + bytes > m_maxBytes || qint64(m_order.size()) + 1 > m_maxCount)) {
        QFile::remove(m_order.front().path);
        take(m_order.front().path);
    }
    m_order.push_back({path, bytes});
    m_where.insert(path, std::prev(m_order.end()));
    m_total += bytes;
}

void FolderBudget::forget(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    take(path);
}

void FolderBudget::listOnce()
{
    if (std::exchange(m_listed, true))
        return;
    // Time plus Reversed lists the oldest first.
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : files) {
        m_order.push_back({file.absoluteFilePath(), file.size()});
        m_where.insert(m_order.back().path, std::prev(m_order.end()));
        m_total += file.size();
    }
}

void FolderBudget::take(const QString &path)
{
    const auto found = m_where.constFind(path);
    if (found == m_where.cend())
        return;
    m_total -= (*found)->bytes;
    m_order.erase(*found);
    m_where.erase(found);
}
