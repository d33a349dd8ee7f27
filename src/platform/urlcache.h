#pragma once

#include "platform/sessionbounds.h"

#include <QAbstractNetworkCache>
#include <QCache>
#include <QNetworkCacheMetaData>

#include <memory>

class QNetworkDiskCache;

// The shared URL cache: 8 MiB in memory, 20 MiB on disk. Answers of the site's API (and of the
// chat server), and any address that carries a login token or a secret, are kept in memory only:
// they hold member data, and their addresses hold the token. An answer over a tenth of the disk
// part stays in memory only.
class UrlCache : public QAbstractNetworkCache
{
    Q_OBJECT
public:
    static constexpr qint64 MemoryCapacity = SessionBounds::of(SessionBounds::Held::UrlCacheMemory).bytes;
    static constexpr qint64 DiskCapacity = SessionBounds::of(SessionBounds::Held::UrlCacheDisk).bytes;

    // `diskFolder` empty: "urlcache" under the application's cache folder.
    explicit UrlCache(const QString &diskFolder = {}, QObject *parent = nullptr);
    ~UrlCache() override;

    // Whether an answer from `url` may be written to disk.
    static bool isDiskCacheable(const QUrl &url);

    QString diskFolder() const;
    qint64 memoryCacheSize() const;

    QNetworkCacheMetaData metaData(const QUrl &url) override;
    void updateMetaData(const QNetworkCacheMetaData &metaData) override;
    QIODevice *data(const QUrl &url) override;
    bool remove(const QUrl &url) override;
    qint64 cacheSize() const override;
    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override;
    void insert(QIODevice *device) override;

public slots:
    void clear() override;

private:
    struct Entry
    {
        QNetworkCacheMetaData metaData;
        QByteArray data;
    };
    // The disk part, opened when an answer first may go to or come from it: a launch whose first
    // answers are the site's API (kept in memory only) makes none of its folders.
    QNetworkDiskCache *disk() const;

    QCache<QUrl, Entry> m_memory;
    QHash<QIODevice *, QNetworkCacheMetaData> m_preparing;
    QString m_diskFolder;
    mutable std::unique_ptr<QNetworkDiskCache> m_disk;
};
