/*
 * Caches network answers in two tiers: a memory QCache keyed by address, costed in bytes, and a
 * QNetworkDiskCache made on first use in its folder for addresses isDiskCacheable lets through.
 * Saving goes prepare then insert: prepare hands out a QBuffer remembered in m_preparing with its
 * metadata, and insert takes it back, deletes it and copies its bytes into memory and, within size
 * and policy, to disk. Reads and metadata look in memory first and reach the disk only for
 * cacheable addresses.
 */
#include "platform/urlcache.h"

#include "platform/paths.h"
#include "platform/settings.h"

#include <QBuffer>
#include <QNetworkDiskCache>
#include <QUrlQuery>

namespace {

// The most one answer takes of the disk part (a larger one is kept in memory only), and what its
// address and headers take beside it at most.
constexpr qint64 MaxDiskEntryBytes = UrlCache::DiskCapacity / 10;
constexpr qint64 DiskEntryHeaderBytes = 64 * 1024;

bool hasSecretQuery(const QUrl &url)
{
    // A name anywhere in the decoded query or path, in any case, counts, so a path segment such as
    // /Token/ keeps the answer off disk too.
    const QString query = url.query(QUrl::FullyDecoded) + url.path(QUrl::FullyDecoded);
    for (const char *name : {"token", "loginToken", "secret", "accessToken", "access_token", "password"}) {
        if (query.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // An address without a host never matches; a missing port counts as 80 on both sides.
    return !a.host().isEmpty() && a.scheme() == b.scheme() && a.host() == b.host() && a.port(80) == b.port(80);
}

}

// An empty folder name means the urlcache folder under the application's cache folder.
UrlCache::UrlCache(const QString &diskFolder, QObject *parent)
    : QAbstractNetworkCache(parent)
    , m_diskFolder(diskFolder.isEmpty() ? AppPaths::cacheDir() + QStringLiteral("/urlcache") : diskFolder)
{
    m_memory.setMaxCost(qsizetype(MemoryCapacity));
}

UrlCache::~UrlCache() = default;

bool UrlCache::isDiskCacheable(const QUrl &url)
{
    if (hasSecretQuery(url))
        return false;
    const QString path = url.path();
    if (path.endsWith(QLatin1String("api.php")) || path.contains(QLatin1String("/accountapi")) ||
        url.query().contains(QLatin1String("accountapi")))
        return false;
    // Read from the settings on each call, so a changed chat server applies to the next lookup.
    const QString chat = Settings::standard().stringForKey(QStringLiteral("chatServerUrl")).value_or(QString());
    if (!chat.isEmpty() && sameOrigin(url, QUrl(chat)))
        return false;
    return true;
}

QNetworkDiskCache *UrlCache::disk() const
{
    if (!m_disk) {
        // Setting its folder makes the disk cache's whole tree of folders.
        m_disk = std::make_unique<QNetworkDiskCache>();
        m_disk->setCacheDirectory(m_diskFolder);
        // Qt's disk cache trims once an entry has taken it past its maximum: room is left for one.
        m_disk->setMaximumCacheSize(DiskCapacity - MaxDiskEntryBytes - DiskEntryHeaderBytes);
    }
    return m_disk.get();
}

QString UrlCache::diskFolder() const
{
    // Asking for the folder makes the disk cache, and so its folders, if not yet made.
    return disk()->cacheDirectory();
}

qint64 UrlCache::memoryCacheSize() const
{
    return m_memory.totalCost();
}

QNetworkCacheMetaData UrlCache::metaData(const QUrl &url)
{
    // A memory hit is returned even for an address the disk may not hold.
    if (const Entry *entry = m_memory.object(url))
        return entry->metaData;
    return isDiskCacheable(url) ? disk()->metaData(url) : QNetworkCacheMetaData();
}

void UrlCache::updateMetaData(const QNetworkCacheMetaData &metaData)
{
    if (Entry *entry = m_memory.object(metaData.url()))
        entry->metaData = metaData;
    if (isDiskCacheable(metaData.url()))
        disk()->updateMetaData(metaData);
}

QIODevice *UrlCache::data(const QUrl &url)
{
    if (const Entry *entry = m_memory.object(url)) {
        // A fresh buffer for each read, handed to the caller with the entry's bytes.
        auto *buffer = new QBuffer;
        buffer->setData(entry->data);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    return isDiskCacheable(url) ? disk()->data(url) : nullptr;
}

bool UrlCache::remove(const QUrl &url)
{
    // A transfer that failed leaves its prepared buffer behind.
    for (auto it = m_preparing.begin(); it != m_preparing.end();) {
        if (it.value().url() == url) {
            delete it.key();
            it = m_preparing.erase(it);
        } else {
            ++it;
        }
    }
    const bool inMemory = m_memory.remove(url);
    // Both tiers are always asked, so the result is true when either held the address.
    const bool onDisk = disk()->remove(url);
    return inMemory || onDisk;
}

qint64 UrlCache::cacheSize() const
{
    return m_memory.totalCost() + disk()->cacheSize();
}

QIODevice *UrlCache::prepare(const QNetworkCacheMetaData &metaData)
{
    // Metadata that must not be saved gets no buffer, so such an answer is kept in neither tier.
    if (!metaData.isValid() || !metaData.saveToDisk())
        return nullptr;
    auto *buffer = new QBuffer;
    buffer->open(QIODevice::ReadWrite);
    m_preparing.insert(buffer, metaData);
    return buffer;
}

void UrlCache::insert(QIODevice *device)
{
    const auto it = m_preparing.find(device);
    if (it == m_preparing.end())
        return;
    const QNetworkCacheMetaData metaData = *it;
    m_preparing.erase(it);
    // Every key of m_preparing is a buffer made by prepare, so the cast holds.
    const QByteArray bytes = static_cast<QBuffer *>(device)->data();
    delete device;
    // An answer larger than MemoryCapacity skips memory but may still reach disk.
    if (bytes.size() <= MemoryCapacity)
        m_memory.insert(metaData.url(), new Entry{metaData, bytes}, bytes.size());
    // An answer above a tenth of DiskCapacity, or at a refused address, stays in memory only.
    if (!isDiskCacheable(metaData.url()) || bytes.size() > MaxDiskEntryBytes)
        return;
    if (QIODevice *file = disk()->prepare(metaData)) {
        file->write(bytes);
        disk()->insert(file);
    }
}

void UrlCache::clear()
{
    m_memory.clear();
    disk()->clear();
}
