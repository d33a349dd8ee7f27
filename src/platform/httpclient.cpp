#include "platform/httpclient.h"

#include "platform/applifetime.h"

#include "platform/logging.h"
#include "platform/networkactivity.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

const char *const cancelledProperty = "quorviaCancelled";
const char *const abandonedProperty = "quorviaAbandoned";
const char *const tooLargeProperty = "quorviaTooLarge";
const char *const pastDeadlineProperty = "quorviaPastDeadline";
const char *const refusedRedirectProperty = "quorviaRefusedRedirect";
const char *const ceilingProperty = "quorviaCeiling";
const char *const deadlineProperty = "quorviaDeadline";
const char *const followsProgressProperty = "quorviaFollowsProgress";

const char *verbName(QNetworkAccessManager::Operation operation)
{
    switch (operation) {
    case QNetworkAccessManager::GetOperation:
        return "GET";
    case QNetworkAccessManager::PostOperation:
        return "POST";
    case QNetworkAccessManager::HeadOperation:
        return "HEAD";
    case QNetworkAccessManager::PutOperation:
        return "PUT";
    case QNetworkAccessManager::DeleteOperation:
        return "DELETE";
    default:
        return "request";
    }
}

// Our own words for a transport failure: QNetworkReply::errorString() quotes the whole URL.
QString transportCause(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server closed the connection");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("no data within the time-out");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("secure connection failed");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("the network is unavailable");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("too many redirects");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("redirect to another site refused");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("proxy failure");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("unsupported address");
    default:
        return QStringLiteral("network error %1").arg(int(error));
    }
}

QString shortDescription(HttpError::Kind kind, int status)
{
    switch (kind) {
    case HttpError::Kind::Connection:
        return QStringLiteral("Could not connect to the server.");
    case HttpError::Kind::Timeout:
        return QStringLiteral("The request timed out.");
    case HttpError::Kind::Status:
        return QStringLiteral("The server answered with status %1.").arg(status);
    case HttpError::Kind::NotJson:
        return QStringLiteral("The server's answer could not be read.");
    case HttpError::Kind::Cancelled:
        return QStringLiteral("The request was cancelled.");
    case HttpError::Kind::TooLarge:
        return QStringLiteral("The server's answer was too large.");
    }
    return {};
}

HttpError makeError(HttpError::Kind kind, int status, QNetworkAccessManager::Operation operation, const QUrl &url,
                    const QString &cause)
{
    HttpError error;
    error.kind = kind;
    error.status = status;
    error.description = shortDescription(kind, status);
    error.fullDescription = error.description % QStringLiteral(" (") % QLatin1String(verbName(operation)) %
        QLatin1Char(' ') % HttpClient::redactedUrl(url) % QStringLiteral(": ") % cause % QLatin1Char(')');
    return error;
}

// The pieces of a body as one: a single piece is shared as it is, more are joined into a body sized
// once.
QByteArray joined(const QByteArrayList &parts)
{
    return parts.size() == 1 ? parts.first() : parts.join();
}

// Any JSON text, scalars included: QJsonDocument alone accepts only an object or an array.
std::optional<QJsonValue> parseAnyJson(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + body + ']', &parseError);
    if (parseError.error != QJsonParseError::NoError || !wrapped.isArray() || wrapped.array().size() != 1)
        return std::nullopt;
    return wrapped.array().first();
}

QByteArray quotedParameter(const QString &text)
{
    // Form-data names are quoted strings: escape what would end the quote or the header line.
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

// A redirect stays on the same origin, or moves the same host up to https; the token in the
// address then still goes only to the site. Every other one is refused.
bool mayFollowRedirect(const QUrl &from, const QUrl &to)
{
    const bool sameOrigin = to.scheme() == from.scheme() && to.host() == from.host() && to.port() == from.port();
    const bool secureSameHost = to.scheme() == QLatin1String("https") && to.host() == from.host();
    return sameOrigin || secureSameHost;
}

// A public file may move to any http(s) address that is not less safe than the last one.
bool mayFollowAcrossSites(const QUrl &from, const QUrl &to)
{
    const QString scheme = to.scheme().toLower();
    const bool http = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    const bool downgrade = from.scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https");
    return http && !to.host().isEmpty() && !downgrade;
}

bool isApiAddress(const QUrl &url)
{
    return url.path().endsWith(QLatin1String("api.php"));
}

} // namespace

HttpClient &HttpClient::shared()
{
    static QPointer<HttpClient> client;
    if (!client) {
        client = new HttpClient;
        AppLifetime::deleteBeforeShutdown(client);
    }
    return *client;
}

HttpClient::HttpClient(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    // No disk cache on this manager: API answers carry member data and the token is in their URLs.
    m_manager->setCache(nullptr);
    m_manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

HttpClient::~HttpClient()
{
    // Requests still on their way end without a word, while this is still the client their
    // handlers use (a request may even have the client itself as its context, whose end would
    // otherwise abort it from the base destructor).
    const QList<QNetworkReply *> replies = m_manager->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        disconnect(this, nullptr, reply, nullptr);
        if (!reply->isFinished())
            reply->abort();
    }
}

void HttpClient::setTimeout(int milliseconds)
{
    m_timeout = milliseconds;
}

int HttpClient::timeout() const
{
    return m_timeout;
}

void HttpClient::setDeadline(int milliseconds)
{
    m_deadline = milliseconds;
}

int HttpClient::deadline() const
{
    return m_deadline;
}

void HttpClient::setMaximumAnswerBytes(qint64 bytes)
{
    m_maximumAnswerBytes = bytes;
}

qint64 HttpClient::maximumAnswerBytes() const
{
    return m_maximumAnswerBytes;
}

qint64 HttpClient::bytesHeld() const
{
    return m_bytesHeld;
}

QNetworkAccessManager *HttpClient::networkAccessManager() const
{
    return m_manager;
}

QString HttpClient::redactedUrl(const QUrl &url)
{
    QUrl shown = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    // Some site pages take parameters after "&" inside the path ("item_12&loginToken=...").
    const QString path = shown.path(QUrl::FullyDecoded);
    const qsizetype ampersand = path.indexOf(QLatin1Char('&'));
    if (ampersand >= 0)
        shown.setPath(path.left(ampersand), QUrl::DecodedMode);
    return shown.toString();
}

QNetworkRequest HttpClient::makeRequest(const QUrl &url, Expect expect, const Options &options) const
{
    QNetworkRequest request(url);
    request.setTransferTimeout(options.timeout > 0 ? options.timeout : m_timeout);
    // Each redirect is judged in `track()`.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    if (expect == Expect::Json || isApiAddress(url))
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto &[name, value] : options.headers)
        request.setRawHeader(name, value);
    return request;
}

QNetworkReply *HttpClient::get(const QUrl &url, QObject *context, Callbacks callbacks, Expect expect)
{
    return track(m_manager->get(makeRequest(url, expect, Options())), url, context, std::move(callbacks), expect,
                 Options());
}

QNetworkReply *HttpClient::get(const QUrl &url, QObject *context, Callbacks callbacks, Expect expect,
                               const Options &options)
{
    return track(m_manager->get(makeRequest(url, expect, options)), url, context, std::move(callbacks), expect,
                 options);
}

QNetworkReply *HttpClient::post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                                QObject *context, Callbacks callbacks, Expect expect, const Options &options)
{
    QNetworkRequest request = makeRequest(url, expect, options);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return track(m_manager->post(request, body), url, context, std::move(callbacks), expect, options);
}

QNetworkReply *HttpClient::postForm(const QUrl &url, const Fields &fields, QObject *context, Callbacks callbacks,
                                    Expect expect)
{
    QByteArray body;
    for (const auto &[key, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    QNetworkRequest request = makeRequest(url, expect, Options());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    return track(m_manager->post(request, body), url, context, std::move(callbacks), expect, Options());
}

QNetworkReply *HttpClient::postMultipart(const QUrl &url, const Fields &fields, const QList<HttpFilePart> &files,
                                         QObject *context, Callbacks callbacks, Expect expect)
{
    // The parts go out as they are, read by the network thread: the pictures of an upload are never
    // copied into one body here, so a large upload costs the caller's thread nothing. The text
    // fields are checked for the boundary; 128 random bits never turn up in a picture.
    QByteArray boundary;
    bool clash = false;
    do {
        const quint64 high = QRandomGenerator::global()->generate64();
        const quint64 low = QRandomGenerator::global()->generate64();
        boundary = "quorvia-" + QByteArray::number(high, 16) + QByteArray::number(low, 16);
        clash = std::any_of(fields.begin(), fields.end(),
                            [&boundary](const auto &field) { return field.second.toUtf8().contains(boundary); });
    } while (clash);

    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multipart->setBoundary(boundary);
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=" + quotedParameter(name));
        part.setBody(value.toUtf8());
        multipart->append(part);
    }
    for (const HttpFilePart &file : files) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=" + quotedParameter(file.name);
        if (!file.fileName.isEmpty())
            disposition += "; filename=" + quotedParameter(file.fileName);
        part.setRawHeader("Content-Disposition", disposition);
        if (!file.contentType.isEmpty())
            part.setRawHeader("Content-Type", file.contentType.toUtf8());
        part.setBody(file.data);
        multipart->append(part);
    }

    QNetworkRequest request = makeRequest(url, expect, Options());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=" + boundary));
    QNetworkReply *reply = m_manager->post(request, multipart);
    multipart->setParent(reply);
    return track(reply, url, context, std::move(callbacks), expect, Options());
}

void HttpClient::cancel(QNetworkReply *reply)
{
    if (!reply || reply->isFinished())
        return;
    reply->setProperty(cancelledProperty, true);
    reply->abort();
}

void HttpClient::abandon(QNetworkReply *reply)
{
    if (!reply || reply->isFinished())
        return;
    reply->setProperty(abandonedProperty, true);
    reply->abort();
}

QNetworkReply *HttpClient::track(QNetworkReply *reply, const QUrl &url, QObject *context, Callbacks callbacks,
                                 Expect expect, const Options &options)
{
    if (m_countsAsActivity) {
        NetworkActivity &activity = NetworkActivity::shared();
        activity.begin();
        auto ended = std::make_shared<bool>(false);
        const auto end = [ended] {
            if (!std::exchange(*ended, true))
                NetworkActivity::shared().end();
        };
        connect(reply, &QNetworkReply::finished, &activity, end);
        connect(reply, &QObject::destroyed, &activity, end);
    }

    // Qt's network thread reads no further ahead than this. Without a bound it keeps reading for
    // as long as a fast server keeps the socket full and never turns to an abort queued for it,
    // so an answer the client lets go of would go on downloading.
    reply->setReadBufferSize(ReadAheadBytes);

    const bool hasContext = context != nullptr;
    const QPointer<QObject> guard(context);
    const auto contextAlive = [hasContext, guard] { return !hasContext || !guard.isNull(); };

    if (callbacks.uploadProgress) {
        // The last report of a finished upload is (0, 0); reports without a total say nothing.
        connect(reply, &QNetworkReply::uploadProgress, this,
                [progress = callbacks.uploadProgress, contextAlive](qint64 sent, qint64 total) {
                    if (total > 0 && contextAlive())
                        progress(sent, total);
                });
    }

    connect(reply, &QNetworkReply::redirected, this,
            [reply, lastHop = url, acrossSites = options.redirectsAcrossSites](const QUrl &target) mutable {
                if (acrossSites ? mayFollowAcrossSites(lastHop, target) : mayFollowRedirect(lastHop, target)) {
                    lastHop = target;
                    emit reply->redirectAllowed();
                } else {
                    reply->setProperty(refusedRedirectProperty, true);
                    reply->abort();
                }
            });

    // Nobody hears the answer of a request whose context is gone: it ends as soon as its answer
    // starts (the server has done its part then), so a closed screen does not keep downloading.
    const auto answerStarted = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(); };
    if (hasContext) {
        connect(context, &QObject::destroyed, reply, [reply, answerStarted] {
            if (answerStarted())
                abandon(reply);
        });
    }

    // A ceiling and a deadline: past either the request fails, however the bytes come.
    // A request's ceiling is its own (a song may be larger than any page of the API); its deadline
    // is the tighter of the client's and its own.
    const qint64 ceiling = options.maximumAnswerBytes > 0 ? options.maximumAnswerBytes : m_maximumAnswerBytes;
    const int deadlineMs =
        options.deadline > 0 && (m_deadline <= 0 || options.deadline < m_deadline) ? options.deadline : m_deadline;
    reply->setProperty(ceilingProperty, ceiling);
    reply->setProperty(deadlineProperty, deadlineMs);
    const auto refuseTooLarge = [reply] {
        reply->setProperty(tooLargeProperty, true);
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, contextAlive, ceiling, refuseTooLarge] {
        if (!contextAlive()) {
            abandon(reply);
            return;
        }
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > ceiling)
            refuseTooLarge();
    });
    if (deadlineMs > 0) {
        auto *deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, reply, [reply] {
            if (reply->isFinished())
                return;
            reply->setProperty(pastDeadlineProperty, true);
            reply->abort();
        });
        deadline->start(deadlineMs);
        // The deadline starts over each time `step` more bytes have moved, and once more when the
        // whole of a known total has: a transfer that keeps going is not cut, one that stalls or
        // trickles is. An upload's bytes move when the system takes them, in bursts as large as
        // the share of its send buffer the site has read meanwhile (megabytes), and the last
        // burst still has the whole buffer to cross: the site is given the deadline for each step
        // of the largest burst, so an upload going at the pace the deadline asks is never cut
        // while its bytes wait in the buffer.
        const auto followProgress = [deadline, deadlineMs](qint64 step, bool buffered) {
            return [deadline, deadlineMs, step, buffered, mark = qint64(0), burst = qint64(0)](qint64 done,
                                                                                               qint64 total) mutable {
                // A redirect starts the count again.
                mark = std::min(mark, done);
                if (done - mark >= step || (total > 0 && done == total && done > mark)) {
                    if (buffered)
                        burst = std::max(burst, done - mark);
                    mark = done;
                    const qint64 steps = std::max<qint64>(1, burst / step);
                    deadline->start(int(std::min<qint64>(deadlineMs * steps, std::numeric_limits<int>::max())));
                }
            };
        };
        connect(reply, &QNetworkReply::uploadProgress, deadline, followProgress(UploadProgressBytes, true));
        if (options.progressBytes > 0) {
            reply->setProperty(followsProgressProperty, true);
            connect(reply, &QNetworkReply::downloadProgress, deadline, followProgress(options.progressBytes, false));
        }
    }

    // The body is kept in the pieces it arrives in: a large one is never moved to a larger place
    // on this thread, and it is joined on a worker (below).
    struct Pieces
    {
        QList<QByteArray> parts;
        qsizetype size = 0;
    };
    auto body = std::make_shared<Pieces>();
    const auto take = [this, body](const QByteArray &bytes) {
        if (bytes.isEmpty())
            return;
        body->parts.append(bytes);
        body->size += bytes.size();
        m_bytesHeld += bytes.size();
    };
    const auto release = [this, body] {
        m_bytesHeld -= body->size;
        body->size = 0;
        return std::exchange(body->parts, {});
    };
    connect(reply, &QNetworkReply::readyRead, this, [reply, body, contextAlive, ceiling, refuseTooLarge, take] {
        if (!contextAlive()) {
            abandon(reply);
            return;
        }
        if (body->size + reply->bytesAvailable() > ceiling) {
            refuseTooLarge();
            return;
        }
        take(reply->readAll());
    });

    const QUrl named = options.shownAs.isValid() ? options.shownAs : url;
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, url = named, expect, context, contextAlive, body, ceiling, take, release,
             callbacks = std::move(callbacks)] {
                reply->deleteLater();
                if (reply->property(abandonedProperty).toBool() || !contextAlive()) {
                    release();
                    return;
                }
                const QNetworkAccessManager::Operation operation = reply->operation();
                // An aborted reply is closed: nothing more to read from it.
                const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
                if (body->size + rest.size() > ceiling)
                    reply->setProperty(tooLargeProperty, true);
                else
                    take(rest);
                const qsizetype size = body->size;
                QList<QByteArray> parts = release();
                if (size < LargeAnswerBytes) {
                    std::variant<HttpResponse, HttpError> outcome = evaluate(reply, url, joined(parts));
                    const auto *response = std::get_if<HttpResponse>(&outcome);
                    if (response && wantsJson(*response, expect))
                        outcome = withJson(*response, parseAnyJson(response->body), url, expect, operation);
                    deliver(outcome, callbacks);
                    return;
                }
                const std::variant<HttpResponse, HttpError> outcome = evaluate(reply, url, QByteArray());
                const auto *response = std::get_if<HttpResponse>(&outcome);
                if (!response) {
                    deliver(outcome, callbacks);
                    return;
                }
                // A large answer is joined (and read as JSON) on a worker, so the window keeps
                // drawing meanwhile; the watcher goes with the object that asked, and its answer
                // with it.
                const bool json = wantsJson(*response, expect);
                using Joined = std::pair<QByteArray, std::optional<QJsonValue>>;
                auto *watcher = new QFutureWatcher<Joined>(context ? context : this);
                connect(
                    watcher, &QFutureWatcher<Joined>::finished, watcher,
                    [watcher, response = *response, json, url, expect, operation, contextAlive, callbacks]() mutable {
                        watcher->deleteLater();
                        if (!contextAlive())
                            return;
                        Joined whole = watcher->future().takeResult();
                        response.body = std::move(whole.first);
                        if (json)
                            deliver(withJson(std::move(response), whole.second, url, expect, operation), callbacks);
                        else
                            deliver(response, callbacks);
                    });
                watcher->setFuture(QtConcurrent::run([parts = std::move(parts), json]() mutable {
                    Joined whole{joined(parts), std::nullopt};
                    parts.clear();
                    if (json)
                        whole.second = parseAnyJson(whole.first);
                    return whole;
                }));
            });
    return reply;
}

void HttpClient::deliver(const std::variant<HttpResponse, HttpError> &outcome, const Callbacks &callbacks)
{
    if (const auto *response = std::get_if<HttpResponse>(&outcome)) {
        if (callbacks.success)
            callbacks.success(*response);
    } else {
        const HttpError &error = std::get<HttpError>(outcome);
        qCDebug(lcHttp).noquote() << error.fullDescription;
        if (callbacks.failure)
            callbacks.failure(error);
    }
}

bool HttpClient::wantsJson(const HttpResponse &response, Expect expect)
{
    return expect == Expect::Json || response.contentType.contains("json");
}

std::variant<HttpResponse, HttpError> HttpClient::withJson(HttpResponse response,
                                                           const std::optional<QJsonValue> &value, const QUrl &url,
                                                           Expect expect, int operation)
{
    if (value) {
        response.value = *value;
        if (value->isObject())
            response.json = QJsonDocument(value->toObject());
        else if (value->isArray())
            response.json = QJsonDocument(value->toArray());
    } else if (expect == Expect::Json) {
        return makeError(HttpError::Kind::NotJson, response.status, QNetworkAccessManager::Operation(operation), url,
                         QStringLiteral("the answer of %1 bytes is not JSON").arg(response.body.size()));
    }
    return response;
}

std::variant<HttpResponse, HttpError> HttpClient::evaluate(QNetworkReply *reply, const QUrl &url, QByteArray body) const
{
    const QNetworkAccessManager::Operation operation = reply->operation();
    const QNetworkReply::NetworkError networkError = reply->error();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;

    if (networkError == QNetworkReply::OperationCanceledError && reply->property(cancelledProperty).toBool())
        return makeError(HttpError::Kind::Cancelled, 0, operation, url, QStringLiteral("cancelled"));

    if (reply->property(tooLargeProperty).toBool())
        return makeError(
            HttpError::Kind::TooLarge, status, operation, url,
            QStringLiteral("the answer passed %1 bytes").arg(reply->property(ceilingProperty).toLongLong()));

    if (reply->property(pastDeadlineProperty).toBool()) {
        const int deadline = reply->property(deadlineProperty).toInt();
        const bool uploading =
            operation == QNetworkAccessManager::PostOperation || operation == QNetworkAccessManager::PutOperation;
        return makeError(HttpError::Kind::Timeout, status, operation, url,
                         reply->property(followsProgressProperty).toBool() || uploading
                             ? QStringLiteral("too little progress within %1 ms").arg(deadline)
                             : QStringLiteral("no complete answer within %1 ms").arg(deadline));
    }

    if (reply->property(refusedRedirectProperty).toBool()) {
        HttpError error = makeError(status > 0 ? HttpError::Kind::Status : HttpError::Kind::Connection, status,
                                    operation, url, transportCause(QNetworkReply::InsecureRedirectError));
        error.redirectRefused = true;
        return error;
    }

    if (status > 0 && (status < 200 || status > 299))
        return makeError(HttpError::Kind::Status, status, operation, url, QStringLiteral("HTTP status %1").arg(status));

    if (networkError != QNetworkReply::NoError) {
        // A transfer time-out aborts the reply, which Qt reports as cancelled.
        const bool timedOut =
            networkError == QNetworkReply::TimeoutError || networkError == QNetworkReply::OperationCanceledError;
        return makeError(timedOut ? HttpError::Kind::Timeout : HttpError::Kind::Connection, status, operation, url,
                         transportCause(networkError));
    }

    if (status == 0)
        return makeError(HttpError::Kind::Connection, 0, operation, url, QStringLiteral("no HTTP answer"));

    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    return response;
}
