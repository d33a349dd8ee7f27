#include "music/songdownload.h"

#include "music/logging.h"
#include "platform/httpclient.h"

#include <QMimeDatabase>
#include <QNetworkReply>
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
    HttpClient::Options options;
    options.maximumAnswerBytes = m_sizeLimit;
    options.timeout = m_timeout;
    // A song is large: bounded by its progress, not its total time.
    options.deadline = m_timeout;
    options.progressBytes = ProgressBytes;
    // A song may live on another host, over http or https, but never falls back from https.
    options.redirectsAcrossSites = true;
    HttpClient::Callbacks callbacks;
    callbacks.failure = [this, attempt = m_attempt](const HttpError &error) {
        if (attempt != m_attempt)
            return;
        m_reply.clear();
        // The error's text names the address; only its kind goes to the log.
        qCInfo(lcMusic) << "The song download failed:" << int(error.kind) << error.status;
        // A redirect left standing went where a song may not come from (Qt follows none but http(s)).
        const bool redirected = error.kind == HttpError::Kind::Status && error.status >= 300 && error.status < 400;
        if (error.redirectRefused || redirected)
            emit failed(RefusedAddressText);
        else if (error.kind == HttpError::Kind::TooLarge)
            emit failed(TooLargeText);
        else if (error.kind == HttpError::Kind::Timeout)
            emit failed(TimedOutText);
        else
            emit failed(FailedText);
    };
    callbacks.success = [this, attempt = m_attempt](const HttpResponse &response) {
        if (attempt != m_attempt)
            return;
        m_reply.clear();
        if (response.body.isEmpty() || !looksLikeAudio(response.contentType, response.body.left(SniffBytes))) {
            emit failed(NotAudioText);
            return;
        }
        emit finished(response.body);
    };
    // Read through the one bounded reader: a ceiling checked as bytes arrive, a read buffer and a
    // deadline that restarts only as the file comes.
    m_reply = HttpClient::shared().get(url, this, std::move(callbacks), HttpClient::Expect::AnyBody, options);
}

void SongDownload::cancel()
{
    ++m_attempt;
    HttpClient::abandon(m_reply.data());
    m_reply.clear();
}

void SongDownload::failLater(const QString &message)
{
    QTimer::singleShot(0, this, [this, message, attempt = m_attempt] {
        if (attempt == m_attempt)
            emit failed(message);
    });
}
