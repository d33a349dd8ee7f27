#include "platform/ui/imageloader.h"

#include "platform/folderbudget.h"

#include "platform/applifetime.h"
#include "platform/asidefolder.h"
#include "platform/httpclient.h"
#include "platform/paths.h"
#include "platform/sessionbounds.h"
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
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>

#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <list>
#include <utility>

namespace {

constexpr const char *TokenProperty = "_quorvia_imageToken";
constexpr qint64 DiskCacheLimit = SessionBounds::of(SessionBounds::Held::PictureDisk).bytes;
constexpr qint64 DiskCacheFiles = SessionBounds::of(SessionBounds::Held::PictureDisk).count;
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

}

namespace {

// Keeps a fetched picture on disk. It is written beside its place and moved into it only while the
// member's session goes on: a sign-out sets the folder aside after ending the session, so a file
// begun before that lands, if at all, in the folder set aside, never in the next member's.
void keepOnDisk(const QString &path, const QByteArray &bytes, MemberSession::Id session, FolderBudget &budget)
{
    budget.makeRoom(path, bytes.size());
    QFile part(path + QStringLiteral(".part-") + QString::number(QRandomGenerator::global()->generate64(), 36));
    if (!part.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        budget.forget(path);
        return;
    }
    const bool whole = part.write(bytes) == bytes.size();
    part.close();
    // A plain rename by path (POSIX replaces a file in its way): once the folder was set aside,
    // the part is no longer where this path says, and nothing moves.
    if (!whole || !MemberSession::lands(MemberSession::Work::WrittenFile, session) ||
        std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        part.remove();
        budget.forget(path);
    }
}

// An address that failed is remembered by a hash of a fixed size, whatever the address's length.
QByteArray failureKey(const QByteArray &address)
{
    return QCryptographicHash::hash(address, QCryptographicHash::Sha256);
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
    m_memory.setMaxCost(qsizetype(SessionBounds::of(SessionBounds::Held::PictureMemory).bytes / SessionBounds::KiB));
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
    m_diskBudget = std::make_shared<FolderBudget>(folder, DiskCacheFiles, DiskCacheLimit);
    AsideFolder::deleteLeftovers(folder);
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
    // Fetches still waiting for a connection are not sent for a member who left: a long list's
    // pictures would otherwise go out for many seconds, their answers landing nowhere.
    for (auto it = m_unsent.begin(); it != m_unsent.end(); it = m_unsent.erase(it)) {
        HttpClient::abandon(it.key());
        const auto pending = m_waiting.constFind(it.value());
        if (pending == m_waiting.cend())
            continue;
        MemberSession::lands(MemberSession::Work::LoadedPicture, pending->session); // counted as dropped
        m_waiting.erase(pending);
    }
    m_memory.clear();
    m_failed.clear();
    m_instead.clear();
    if (m_diskFolder.isEmpty())
        return;
    // Set aside at once and deleted on a worker: the cache may hold hundreds of MiB in thousands of
    // files, which the window does not wait for. The next member starts with an empty folder.
    AsideFolder::empty(m_diskFolder);
    QDir().mkpath(m_diskFolder);
    m_diskBudget = std::make_shared<FolderBudget>(m_diskFolder, DiskCacheFiles, DiskCacheLimit);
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

int ImageLoader::failuresKept() const
{
    return int(m_failed.size());
}

qint64 ImageLoader::memoryCacheBytes() const
{
    return qint64(m_memory.totalCost()) * SessionBounds::KiB;
}

bool ImageLoader::isRememberedAsFailed(const QUrl &url) const
{
    const auto failed = m_failed.constFind(failureKey(url.toEncoded()));
    return failed != m_failed.cend() && !failed->hasExpired();
}

bool ImageLoader::refuseFailed(const QByteArray &key, quint64 token, QObject *target, Completion &completion)
{
    const auto failed = m_failed.constFind(failureKey(key));
    if (failed == m_failed.cend())
        return false;
    if (failed->hasExpired()) {
        m_failed.erase(failed);
        return false;
    }
    deliverLater(token, target, std::move(completion), QImage());
    return true;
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
    if (refuseFailed(key, token, target, completion))
        return;
    request(key, url, {token, target, std::move(completion)}, {});
}

void ImageLoader::showInstead(const QList<QUrl> &urls, const QImage &picture)
{
    for (QImage &shown : m_instead)
        shown = picture;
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
        const Session session = MemberSession::current();
        m_decoders.start(
            [self, guard, token, completion = std::move(completion), full, url, variant, fromInstead, session] {
                const QImage image = variant.make(full);
                AppLifetime::onMainThread([self, guard, token, completion, image, url, variant, fromInstead, session] {
                    if (!self)
                        return;
                    --self->m_shaping;
                    if (!MemberSession::lands(MemberSession::Work::LoadedPicture, session))
                        return;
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
    if (refuseFailed(fullKey, token, target, completion))
        return;
    request(key, url, {token, target, std::move(completion)}, variant.make);
}

void ImageLoader::request(const QByteArray &key, const QUrl &url, Waiter waiter, const Make &make)
{
    const Session session = MemberSession::current();
    Pending &pending = m_waiting[key];
    // A load of an ended session still on its way lands nowhere: this one starts afresh.
    if (pending.session != session)
        pending = Pending{session, {}};
    const bool first = pending.waiters.empty();
    // A view that asks again while the picture is on its way (a row shown again and again on a
    // slow site) takes the place of its earlier request, and a view gone is forgotten, so what
    // waits is a request per view alive.
    std::erase_if(pending.waiters,
                  [&waiter](const Waiter &earlier) { return !earlier.target || earlier.target == waiter.target; });
    pending.waiters.push_back(std::move(waiter));
    if (first)
        fetchFromDisk(key, url, make, session);
}

bool ImageLoader::landing(const QByteArray &key, Session session)
{
    const auto pending = m_waiting.constFind(key);
    const bool ours = pending != m_waiting.cend() && pending->session == session;
    if (MemberSession::lands(MemberSession::Work::LoadedPicture, session))
        return ours;
    if (ours)
        m_waiting.erase(pending);
    return false;
}

void ImageLoader::fetchFromDisk(const QByteArray &key, const QUrl &url, const Make &make, Session session)
{
    const QString path = diskCachePath(url);
    QPointer<ImageLoader> self(this);
    m_decoders.start([self, key, url, path, make, session] {
        QImage image;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            image = decode(file.readAll());
        if (!image.isNull() && make)
            image = make(image);
        AppLifetime::onMainThread([self, key, url, image, make, session] {
            if (!self || !self->landing(key, session))
                return;
            if (image.isNull() && !self->m_instead.contains(url.toEncoded()))
                self->fetchFromNetwork(key, url, make, session);
            else
                self->arrived(key, url, image, make, session);
        });
    });
}

void ImageLoader::fetchFromNetwork(const QByteArray &key, const QUrl &url, const Make &make, Session session)
{
    HttpClient::Options options;
    options.maximumAnswerBytes = MaximumPictureBytes;
    options.deadline = PictureDeadlineMs;
    options.redirectsAcrossSites = true;
    HttpClient::Callbacks callbacks;
    callbacks.failure = [this, key, url, make, session](const HttpError &error) {
        // The address may carry a query the site cares about; the log names only the host.
        qCDebug(lcUi) << "picture not loaded from" << url.host() << "status" << error.status << int(error.kind);
        arrived(key, url, QImage(), make, session);
    };
    callbacks.success = [this, key, url, path = diskCachePath(url), make, session](const HttpResponse &response) {
        QPointer<ImageLoader> self(this);
        m_decoders.start([self, key, url, bytes = response.body, path, budget = m_diskBudget, make, session] {
            QImage image = decode(bytes);
            if (!image.isNull()) {
                keepOnDisk(path, bytes, session, *budget);
                if (make)
                    image = make(image);
            }
            AppLifetime::onMainThread([self, key, url, image, make, session] {
                if (self)
                    self->arrived(key, url, image, make, session);
            });
        });
    };
    QNetworkReply *reply = m_http->get(url, this, std::move(callbacks), HttpClient::Expect::AnyBody, options);
    if (!reply)
        return;
    // Waiting for a connection to the host until Qt's network layer sends it (six at a time).
    m_unsent.insert(reply, key);
    connect(reply, &QNetworkReply::requestSent, this, [this, reply] { m_unsent.remove(reply); });
    connect(reply, &QObject::destroyed, this, [this, reply] { m_unsent.remove(reply); });
}

void ImageLoader::arrived(const QByteArray &key, const QUrl &url, const QImage &image, const Make &make,
                          Session session)
{
    if (!landing(key, session))
        return;
    const auto instead = m_instead.constFind(url.toEncoded());
    if (instead == m_instead.cend()) {
        // Only a fetch brings nothing here: the address is left alone for a while.
        if (image.isNull())
            rememberFailure(url.toEncoded());
        finish(key, image, !make, session);
        return;
    }
    // The member's new picture took this address's place while the old one was on its way: who
    // waits gets the new one (shaped like the one they asked for), and the old one is not kept.
    if (!make) {
        finish(key, *instead, false, session);
        return;
    }
    QPointer<ImageLoader> self(this);
    m_decoders.start([self, key, picture = *instead, make, session] {
        const QImage shaped = make(picture);
        AppLifetime::onMainThread([self, key, shaped, session] {
            if (self)
                self->finish(key, shaped, false, session);
        });
    });
}

void ImageLoader::rememberFailure(const QByteArray &address)
{
    if (m_failed.size() >= MaximumFailuresKept) {
        m_failed.removeIf([](const auto &failed) { return failed.value().hasExpired(); });
        // All still fresh: the one closest to its end goes.
        if (m_failed.size() >= MaximumFailuresKept) {
            m_failed.erase(std::min_element(m_failed.cbegin(), m_failed.cend(),
                                            [](const QDeadlineTimer &a, const QDeadlineTimer &b) { return a < b; }));
        }
    }
    m_failed.insert(failureKey(address), QDeadlineTimer(FailureMemoryMs));
}

qsizetype ImageLoader::requestsWaiting() const
{
    qsizetype waiting = 0;
    for (const Pending &pending : m_waiting)
        waiting += qsizetype(pending.waiters.size());
    return waiting;
}

void ImageLoader::finish(const QByteArray &key, const QImage &image, bool keep, Session session)
{
    if (!landing(key, session))
        return;
    if (keep && !image.isNull())
        m_memory.insert(key, new QImage(image), int(qMax<qsizetype>(1, image.sizeInBytes() / 1024)));
    const std::vector<Waiter> waiters = m_waiting.take(key).waiters;
    for (const Waiter &w : waiters) {
        if (!w.target || w.target->property(TokenProperty).toULongLong() != w.token || !w.completion)
            continue;
        w.completion(image);
    }
}
