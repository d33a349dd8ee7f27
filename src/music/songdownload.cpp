#include "music/songdownload.h"

#include "music/logging.h"
#include "platform/httpclient.h"

#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Bytes enough for the content sniffer to name the usual audio containers.
constexpr qsizetype SniffBytes = 512;

bool isHttp(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

SongDownload::SongDownload(QObject *parent)
    : QObject(parent)
{
}

SongDownload::~SongDownload()
{
    cancel();
}

bool SongDownload::isFetchable(const QUrl &url)
{
    return url.isValid() && isHttp(url) && !url.host().isEmpty();
}

bool SongDownload::looksLikeAudio(const QByteArray &contentType, const QByteArray &head)
{
    const QMimeType sniffed = QMimeDatabase().mimeTypeForData(head);
    const QString name = sniffed.name();
    if (name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/")) ||
        name == QLatin1String("application/ogg"))
        return true;
    // A bare MPEG stream often has no signature the sniffer knows.
    const QByteArray declared = contentType.trimmed().toLower();
    return sniffed.isDefault() && declared.startsWith("audio/");
}

void SongDownload::start(const QString &address)
{
    cancel();
    const QUrl url(address);
    if (!isFetchable(url)) {
        qCInfo(lcMusic) << "A song address that is not http(s) was refused";
        failLater(RefusedAddressText);
        return;
    }
    m_data.clear();
    m_refusal.clear();
    m_checkedAudio = false;

    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeout);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // A song is played once per screen: it never goes to the disk cache.
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = HttpClient::shared().networkAccessManager()->get(request);
    m_reply = reply;

    connect(reply, &QNetworkReply::redirected, this, [this, reply, from = url](const QUrl &target) mutable {
        const bool downgrade = from.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
        if (isFetchable(target) && !downgrade) {
            from = target;
            emit reply->redirectAllowed();
        } else if (reply == m_reply) {
            refuse(RefusedAddressText);
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply == m_reply && length.isValid() && length.toLongLong() > m_sizeLimit)
            refuse(TooLargeText);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == m_reply)
            received();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply == m_reply)
            done();
    });
}

void SongDownload::cancel()
{
    ++m_attempt;
    if (QNetworkReply *reply = m_reply.data()) {
        m_reply.clear();
        reply->abort();
    }
    m_data.clear();
}

void SongDownload::received()
{
    m_data += m_reply->readAll();
    if (m_data.size() > m_sizeLimit) {
        refuse(TooLargeText);
        return;
    }
    if (!m_checkedAudio && m_data.size() >= SniffBytes) {
        m_checkedAudio = true;
        if (!looksLikeAudio(m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), m_data.left(SniffBytes)))
            refuse(NotAudioText);
    }
}

void SongDownload::done()
{
    QNetworkReply *reply = m_reply.data();
    m_reply.clear();
    if (!m_refusal.isEmpty()) {
        emit failed(m_refusal);
        return;
    }
    m_data += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
        // The reply's own text names the address; only its kind goes to the log.
        qCInfo(lcMusic) << "The song download failed:" << reply->error() << status;
        m_data.clear();
        switch (reply->error()) {
        case QNetworkReply::OperationCanceledError: // only the transfer time-out aborts it so
            emit failed(TimedOutText);
            break;
        case QNetworkReply::InsecureRedirectError:
        case QNetworkReply::ProtocolUnknownError:
            emit failed(RefusedAddressText);
            break;
        default:
            emit failed(FailedText);
        }
        return;
    }
    if (m_data.size() > m_sizeLimit) {
        m_data.clear();
        emit failed(TooLargeText);
        return;
    }
    if (m_data.isEmpty() ||
        !looksLikeAudio(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), m_data.left(SniffBytes))) {
        m_data.clear();
        emit failed(NotAudioText);
        return;
    }
    const QByteArray audio = std::exchange(m_data, {});
    emit finished(audio);
}

void SongDownload::refuse(const QString &message)
{
    m_refusal = message;
    m_data.clear();
    if (m_reply)
        m_reply->abort(); // finished follows at once and reports the refusal
}

void SongDownload::failLater(const QString &message)
{
    QTimer::singleShot(0, this, [this, message, attempt = m_attempt] {
        if (attempt == m_attempt)
            emit failed(message);
    });
}
