#include "platform/ui/imageloader.h"

#include "platform/applifetime.h"
#include "platform/httpclient.h"
#include "platform/paths.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/uilogging.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace {

constexpr const char *TokenProperty = "_quorvia_imageToken";
constexpr qint64 DiskCacheLimit = 200LL * 1024 * 1024;
constexpr int TransferTimeout = 60000;

QImage decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // A picture larger than this is not a row picture; refusing it keeps memory bounded.
    reader.setAllocationLimit(256);
    QImage image = reader.read();
    if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied &&
        image.format() != QImage::Format_RGB32)
        image =
            image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

// Keeps the disk cache under its limit, dropping the least recently written files first.
void trimFolder(const QString &folder)
{
    QDir dir(folder);
    QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo &f : files)
        total += f.size();
    for (const QFileInfo &f : files) {
        if (total <= DiskCacheLimit)
            break;
        total -= f.size();
        QFile::remove(f.absoluteFilePath());
    }
}

}

ImageLoader &ImageLoader::shared()
{
    static QPointer<ImageLoader> loader;
    if (!loader) {
        loader = new ImageLoader;
        AppLifetime::deleteBeforeShutdown(loader);
    }
    return *loader;
}

ImageLoader::ImageLoader(QObject *parent)
    : QObject(parent)
    , m_http(new HttpClient(this))
    , m_network(m_http->networkAccessManager())
{
    // Pictures are public files: no cookies ride along, and redirects may not downgrade to http.
    m_network->setCookieJar(nullptr);
    m_http->setTimeout(TransferTimeout);
    m_memory.setMaxCost(64 * 1024);
    m_decoders.setMaxThreadCount(qBound(1, QThread::idealThreadCount() / 2, 3));
    m_decoders.setThreadPriority(QThread::LowPriority);
    setDiskCacheFolder(AppPaths::cacheDir() + QStringLiteral("/images"));
}

ImageLoader::~ImageLoader() = default;

bool ImageLoader::isLoadable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty();
}

void ImageLoader::setDiskCacheFolder(const QString &folder)
{
    m_diskFolder = folder;
    QDir().mkpath(folder);
    m_decoders.start([folder] { trimFolder(folder); });
}

QString ImageLoader::diskCacheFolder() const
{
    return m_diskFolder;
}

QString ImageLoader::diskCachePath(const QUrl &url) const
{
    const QByteArray hash = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex();
    return m_diskFolder + QLatin1Char('/') + QString::fromLatin1(hash);
}

void ImageLoader::clearMemoryCache()
{
    m_memory.clear();
}

void ImageLoader::forgetMember()
{
    m_memory.clear();
    m_instead.clear();
    if (m_diskFolder.isEmpty())
        return;
    QDir folder(m_diskFolder);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        folder.remove(name);
}

void ImageLoader::setMemoryCacheLimit(int kibibytes)
{
    m_memory.setMaxCost(kibibytes);
}

int ImageLoader::memoryCacheLimit() const
{
    return int(m_memory.maxCost());
}

qint64 ImageLoader::bytesHeld() const
{
    return m_http->bytesHeld();
}

void ImageLoader::setDeadline(int milliseconds)
{
    m_http->setDeadline(milliseconds);
}

bool ImageLoader::isInMemory(const QUrl &url) const
{
    return m_memory.contains(url.toEncoded());
}

quint64 ImageLoader::stamp(QObject *target)
{
    const quint64 token = ++m_nextToken;
    if (target)
        target->setProperty(TokenProperty, token);
    return token;
}

void ImageLoader::cancel(QObject *target)
{
    if (target)
        stamp(target);
}

void ImageLoader::setImage(ImageView *view, const QUrl &url, const QImage &placeholder, Completion completion)
{
    if (!view)
        return;
    view->setImage(placeholder);
    QPointer<ImageView> guard(view);
    load(url, view, [guard, completion = std::move(completion)](const QImage &image) {
        if (!guard)
            return;
        if (!image.isNull())
            guard->setImage(image);
        if (completion)
            completion(image);
    });
}

void ImageLoader::setImage(QAbstractButton *button, const QUrl &url, const QImage &placeholder, Completion completion)
{
    if (!button)
        return;
    const auto show = [](QAbstractButton *b, const QImage &image) {
        if (auto *ours = qobject_cast<Button *>(b))
            ours->setImage(image);
        else
            b->setIcon(QIcon(QPixmap::fromImage(image)));
    };
    show(button, placeholder);
    QPointer<QAbstractButton> guard(button);
    load(url, button, [guard, show, completion = std::move(completion)](const QImage &image) {
        if (!guard)
            return;
        if (!image.isNull())
            show(guard, image);
        if (completion)
            completion(image);
    });
}

void ImageLoader::deliverLater(quint64 token, QObject *target, Completion completion, const QImage &image)
{
    QPointer<QObject> guard(target);
    AppLifetime::onMainThread([guard, token, completion = std::move(completion), image] {
        if (!guard || guard->property(TokenProperty).toULongLong() != token || !completion)
            return;
        completion(image);
    });
}

void ImageLoader::load(const QUrl &url, QObject *target, Completion completion)
{
    const quint64 token = stamp(target);
    if (!isLoadable(url)) {
        deliverLater(token, target, std::move(completion), QImage());
        return;
    }
    const QByteArray key = url.toEncoded();
    if (const QImage *cached = m_instead.contains(key) ? &m_instead[key] : m_memory.object(key)) {
        if (completion)
            completion(*cached);
        return;
    }
    request(key, url, {token, target, std::move(completion)}, {});
}

void ImageLoader::showInstead(const QList<QUrl> &urls, const QImage &picture)
{
    for (const QUrl &url : urls) {
        if (!isLoadable(url))
            continue;
        const QByteArray key = url.toEncoded();
        m_memory.remove(key);
        m_instead.insert(key, picture);
    }
}

void ImageLoader::load(const QUrl &url, QObject *target, Completion completion, const Variant &variant)
{
    const quint64 token = stamp(target);
    if (!isLoadable(url)) {
        deliverLater(token, target, std::move(completion), QImage());
        return;
    }
    const QByteArray fullKey = url.toEncoded();
    const QByteArray key = fullKey + '#' + variant.name.toUtf8();
    const auto instead = m_instead.constFind(fullKey);
    const bool fromInstead = instead != m_instead.cend();
    if (const QImage *cached = fromInstead ? &*instead : m_memory.object(fullKey)) {
        // The full picture is at hand: only the variant is made, still off the main thread.
        const QImage full = *cached;
        QPointer<QObject> guard(target);
        QPointer<ImageLoader> self(this);
        ++m_shaping;
        m_decoders.start([self, guard, token, completion = std::move(completion), full, url, variant, fromInstead] {
            const QImage image = variant.make(full);
            AppLifetime::onMainThread([self, guard, token, completion, image, url, variant, fromInstead] {
                if (!self)
                    return;
                --self->m_shaping;
                if (!guard || guard->property(TokenProperty).toULongLong() != token || !completion)
                    return;
                // Another picture took this address's place while the variant was made: make it
                // from that one.
                if (!fromInstead && self->m_instead.contains(url.toEncoded()))
                    self->load(url, guard, completion, variant);
                else
                    completion(image);
            });
        });
        return;
    }
    request(key, url, {token, target, std::move(completion)}, variant.make);
}

void ImageLoader::request(const QByteArray &key, const QUrl &url, Waiter waiter, const Make &make)
{
    auto &waiters = m_waiting[key];
    waiters.push_back(std::move(waiter));
    if (waiters.size() == 1)
        fetchFromDisk(key, url, make);
}

void ImageLoader::fetchFromDisk(const QByteArray &key, const QUrl &url, const Make &make)
{
    const QString path = diskCachePath(url);
    QPointer<ImageLoader> self(this);
    m_decoders.start([self, key, url, path, make] {
        QImage image;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            image = decode(file.readAll());
        if (!image.isNull() && make)
            image = make(image);
        AppLifetime::onMainThread([self, key, url, image, make] {
            if (!self)
                return;
            if (image.isNull() && !self->m_instead.contains(url.toEncoded()))
                self->fetchFromNetwork(key, url, make);
            else
                self->arrived(key, url, image, make);
        });
    });
}

void ImageLoader::fetchFromNetwork(const QByteArray &key, const QUrl &url, const Make &make)
{
    HttpClient::Options options;
    options.maximumAnswerBytes = MaximumPictureBytes;
    options.deadline = PictureDeadlineMs;
    options.redirectsAcrossSites = true;
    HttpClient::Callbacks callbacks;
    callbacks.failure = [this, key, url, make](const HttpError &error) {
        // The address may carry a query the site cares about; the log names only the host.
        qCDebug(lcUi) << "picture not loaded from" << url.host() << "status" << error.status << int(error.kind);
        arrived(key, url, QImage(), make);
    };
    callbacks.success = [this, key, url, path = diskCachePath(url), make](const HttpResponse &response) {
        QPointer<ImageLoader> self(this);
        m_decoders.start([self, key, url, bytes = response.body, path, make] {
            QImage image = decode(bytes);
            if (!image.isNull()) {
                QSaveFile file(path);
                if (file.open(QIODevice::WriteOnly)) {
                    file.write(bytes);
                    file.commit();
                }
                if (make)
                    image = make(image);
            }
            AppLifetime::onMainThread([self, key, url, image, make] {
                if (self)
                    self->arrived(key, url, image, make);
            });
        });
    };
    m_http->get(url, this, std::move(callbacks), HttpClient::Expect::AnyBody, options);
}

void ImageLoader::arrived(const QByteArray &key, const QUrl &url, const QImage &image, const Make &make)
{
    const auto instead = m_instead.constFind(url.toEncoded());
    if (instead == m_instead.cend()) {
        finish(key, image, !make);
        return;
    }
    // The member's new picture took this address's place while the old one was on its way: who
    // waits gets the new one (shaped like the one they asked for), and the old one is not kept.
    if (!make) {
        finish(key, *instead, false);
        return;
    }
    QPointer<ImageLoader> self(this);
    m_decoders.start([self, key, picture = *instead, make] {
        const QImage shaped = make(picture);
        AppLifetime::onMainThread([self, key, shaped] {
            if (self)
                self->finish(key, shaped, false);
        });
    });
}

void ImageLoader::finish(const QByteArray &key, const QImage &image, bool keep)
{
    if (keep && !image.isNull())
        m_memory.insert(key, new QImage(image), int(qMax<qsizetype>(1, image.sizeInBytes() / 1024)));
    const std::vector<Waiter> waiters = m_waiting.take(key);
    for (const Waiter &w : waiters) {
        if (!w.target || w.target->property(TokenProperty).toULongLong() != w.token || !w.completion)
            continue;
        w.completion(image);
    }
}
