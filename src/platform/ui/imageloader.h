#pragma once

#include "platform/membersession.h"
#include "platform/sessionbounds.h"

#include <QCache>
#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class HttpClient;
class FolderBudget;
class ImageView;
class QAbstractButton;
class QNetworkAccessManager;
class QNetworkReply;

// Loads pictures for views: the placeholder at once, the picture when it arrives. Pictures come
// from memory, then from the disk cache (files named by a hash of the address under the cache
// folder), then from the network (http and https only). Every request stamps its view with a new
// token, and a result is delivered only if the view still exists and asked for nothing since, so
// a reused row never shows an earlier item's picture. Results and completions arrive on the main
// thread; a picture already in memory is delivered before the call returns. A load belongs to the
// member's session of the moment it was asked for: what it brings after a sign-out is neither
// kept (in memory or on disk) nor handed over. An address whose picture failed (a network error,
// an answer that is no picture) is not asked again for FailureMemoryMs: within that time its
// views get the null picture at once.
class ImageLoader : public QObject
{
    Q_OBJECT
public:
    // The picture, or a null image when there is none (bad address, failure, not an image).
    using Completion = std::function<void(const QImage &image)>;

    static ImageLoader &shared();
    explicit ImageLoader(QObject *parent = nullptr);
    ~ImageLoader() override;

    void setImage(ImageView *view, const QUrl &url, const QImage &placeholder = {}, Completion completion = {});
    void setImage(QAbstractButton *button, const QUrl &url, const QImage &placeholder = {}, Completion completion = {});
    // The general form: `completion` runs only while `target` exists and made no later request.
    void load(const QUrl &url, QObject *target, Completion completion);

    // A picture made from the decoded one on a worker thread (cropped or scaled to the size a view
    // shows), so nothing but handing it over happens on the main thread when it lands. `name`
    // tells variants of one address apart. Variants are not kept in memory here: the caller keeps
    // them at the size it shows, and the full-size picture is not kept at all.
    struct Variant
    {
        QString name;
        std::function<QImage(const QImage &decoded)> make;
    };
    void load(const QUrl &url, QObject *target, Completion completion, const Variant &variant);
    // Forgets the target's pending request.
    void cancel(QObject *target);

    // A picture's answer may hold at most this many bytes, and must be whole within this time
    // however steadily it comes; past either it fails and the view keeps its placeholder.
    static constexpr qint64 MaximumPictureBytes = qint64(8) * 1024 * 1024;
    static constexpr int PictureDeadlineMs = 60 * 1000;
    static constexpr int FailureMemoryMs = 60 * 1000;
    // The most failed addresses remembered; past it the oldest are forgotten.
    static constexpr int MaximumFailuresKept = int(SessionBounds::of(SessionBounds::Held::FailedPictures).count);
    // The answer bytes of pictures under way held right now.
    qint64 bytesHeld() const;
    // A deadline tighter than PictureDeadlineMs, for pictures asked from now on.
    void setDeadline(int milliseconds);

    static bool isLoadable(const QUrl &url);
    // Where the picture of `url` is kept on disk.
    QString diskCachePath(const QUrl &url) const;
    void setDiskCacheFolder(const QString &folder);
    QString diskCacheFolder() const;
    void clearMemoryCache();
    // The member signed out: every picture kept in memory or on disk goes, and so do the pictures
    // shown instead of others (showInstead). The disk cache folder is set aside at once and deleted
    // on a worker; loads still on their way land nowhere, and fetches not sent yet are not sent.
    void forgetMember();
    // Upper bound of the memory cache in KiB.
    void setMemoryCacheLimit(int kibibytes);
    int memoryCacheLimit() const;
    bool isInMemory(const QUrl &url) const;
    // Whether `url` failed within FailureMemoryMs, so it is not asked again yet.
    bool isRememberedAsFailed(const QUrl &url) const;
    // How many failed addresses are remembered, each by a hash of FailureKeyBytes.
    int failuresKept() const;
    static constexpr int FailureKeyBytes = 32;
    static_assert(MaximumFailuresKept * FailureKeyBytes <=
                  SessionBounds::of(SessionBounds::Held::FailedPictures).bytes);
    // The pictures kept in memory, in bytes.
    qint64 memoryCacheBytes() const;
    // The requests waiting for pictures on their way: one per view (target) alive and picture.
    qsizetype requestsWaiting() const;
    // True when no picture is on its way: none being read from disk, fetched, decoded or shaped.
    bool isIdle() const { return m_waiting.isEmpty() && m_shaping == 0; }
    // From now on the picture of each of `urls` is `picture` (the member's new profile picture,
    // while the site still serves the old one at the old addresses). Views already showing one
    // keep it until they ask again; a request still on its way gets the new one. A newer picture
    // takes the addresses given before as well, so a member who changes theirs all session shows
    // the latest everywhere and only that one is kept.
    void showInstead(const QList<QUrl> &urls, const QImage &picture);

private:
    struct Waiter
    {
        quint64 token;
        QPointer<QObject> target;
        Completion completion;
    };

    using Make = std::function<QImage(const QImage &)>;
    using Session = MemberSession::Id;
    // The views waiting for one picture, and the session their load belongs to.
    struct Pending
    {
        Session session = 0;
        std::vector<Waiter> waiters;
    };

    quint64 stamp(QObject *target);
    void request(const QByteArray &key, const QUrl &url, Waiter waiter, const Make &make);
    void fetchFromDisk(const QByteArray &key, const QUrl &url, const Make &make, Session session);
    void fetchFromNetwork(const QByteArray &key, const QUrl &url, const Make &make, Session session);
    // Whether what a load of `session` brought for `key` may still land: the session goes on and
    // the load is the one waited for.
    bool landing(const QByteArray &key, Session session);
    // Hands over what disk or network brought for `url`, or the picture shown instead of it when
    // that was set meanwhile.
    void arrived(const QByteArray &key, const QUrl &url, const QImage &image, const Make &make, Session session);
    void rememberFailure(const QByteArray &address);
    void finish(const QByteArray &key, const QImage &image, bool keep, Session session);
    void deliverLater(quint64 token, QObject *target, Completion completion, const QImage &image);
    // True (and the null picture on its way) when `key`'s address failed a moment ago.
    bool refuseFailed(const QByteArray &key, quint64 token, QObject *target, Completion &completion);

    HttpClient *m_http;
    QNetworkAccessManager *m_network;
    QCache<QByteArray, QImage> m_memory;
    QHash<QByteArray, QImage> m_instead;
    QHash<QByteArray, Pending> m_waiting;
    // Fetches not sent yet (waiting for a connection), by the picture they are for.
    QHash<QNetworkReply *, QByteArray> m_unsent;
    // Addresses whose picture failed (by their hash), with when they may be asked again.
    QHash<QByteArray, QDeadlineTimer> m_failed;
    QString m_diskFolder;
    // What the folder holds, kept within its row of the table as pictures are written to it.
    std::shared_ptr<FolderBudget> m_diskBudget;
    // Decoding runs on a few low-priority threads of its own, so pictures arriving while the member
    // scrolls never take a core from the thread that paints. Last member: waits for its work first.
    QThreadPool m_decoders;
    quint64 m_nextToken = 0;
    // Variants being made from a picture at hand, not yet handed over.
    int m_shaping = 0;
};
