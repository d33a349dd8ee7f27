#include "core/apioperation.h"

#include "core/jsonread.h"
#include "core/logging.h"
#include "core/secretsgate.h"
#include "platform/httpclient.h"
#include "platform/imageencoding.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

using Api::Error;

HttpClient::Fields fieldsOf(const ApiParams &params, const QStringList &order)
{
    HttpClient::Fields fields;
    fields.reserve(params.size());
    for (const QString &key : order) {
        if (params.contains(key))
            fields.append({key, params.value(key)});
    }
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        if (!order.contains(it.key()))
            fields.append({it.key(), it.value()});
    }
    return fields;
}

bool isUsable(const QUrl &url)
{
    return url.isValid() && !url.isRelative() && !url.host().isEmpty();
}

// The parameters that name what an operation acts on: one that is not a positive number is an id
// the site never gave (null, missing and unreadable ids read 0), and the request is not sent, so
// nothing is liked, commented, deleted, shared, confirmed or messaged under a made-up id. A member
// or thread id is checked where something is sent to it (a form); reads by them are harmless.
bool namesNoItem(const Api::Request &request)
{
    static const QStringList always{QStringLiteral("item_id"), QStringLiteral("request_id"), QStringLiteral("event_id"),
                                    QStringLiteral("post_id"), QStringLiteral("parent_feed_id")};
    static const QStringList sentTo{QStringLiteral("user_id"), QStringLiteral("thread_id"),
                                    QStringLiteral("owner_user_id"), QStringLiteral("parent_user_id")};
    const auto unusable = [&request](const QString &key) {
        const auto value = request.params.constFind(key);
        if (value == request.params.constEnd())
            return false;
        bool number = false;
        const qlonglong id = value->toLongLong(&number);
        return !number || id <= 0;
    };
    if (std::any_of(always.cbegin(), always.cend(), unusable))
        return true;
    return request.form != Api::Form::Get && std::any_of(sentTo.cbegin(), sentTo.cend(), unusable);
}

// An item's answer holds the item when "output" is an object with something besides a notice: a
// notice alone ("This page does not exist") stands in place of the item the screen asked for.
bool holdsItem(const QJsonValue &output)
{
    const QJsonObject object = output.toObject();
    static const QStringList notices{QStringLiteral("notice"), QStringLiteral("message")};
    const QStringList keys = object.keys();
    return std::any_of(keys.cbegin(), keys.cend(), [](const QString &key) { return !notices.contains(key); });
}

// An item's answer that names another id under `key` than the one asked for is about another item.
// An answer that names none is taken for the item asked for.
bool isAboutAnotherItem(const QJsonValue &output, const QString &key, qint64 askedId)
{
    if (key.isEmpty() || askedId <= 0)
        return false;
    const qint64 named = JsonRead::id(output.toObject(), key);
    return named != 0 && named != askedId;
}

// The requests of the session under way, abandoned when it ends.
QList<QPointer<QNetworkReply>> &inFlight()
{
    static QList<QPointer<QNetworkReply>> replies;
    return replies;
}

// Whether a request may still go out or be heard: its session goes on, or it ends the session.
struct Belonging
{
    Api::Session session = 0;
    bool outlives = false;
    bool heard() const { return outlives || MemberSession::goesOn(session); }
};

Belonging belongingOf(const Api::Request &request)
{
    return {request.session, request.outlivesSession};
}

Error noSiteError()
{
    return Error{QStringLiteral("The site address is not configured."),
                 QStringLiteral("The site address is not configured: the configuration has no usable \"url\".")};
}

// A request that cannot even be sent still answers through the failure path, after the caller
// has returned, as a network answer would.
void failLater(QObject *context, std::function<void(const Error &)> failed, const Error &error, Belonging belonging)
{
    QObject *receiver = context ? context : QCoreApplication::instance();
    if (!receiver || !failed)
        return;
    QTimer::singleShot(0, receiver, [failed = std::move(failed), error, belonging] {
        if (belonging.heard())
            failed(error);
    });
}

// Turns the HTTP client's reports into fractions that only rise and reach 1.0 before the result.
class UploadProgress
{
public:
    explicit UploadProgress(Api::Progress report)
        : m_report(std::move(report))
    {
    }

    void report(qint64 sent, qint64 total)
    {
        if (total <= 0)
            return;
        const float fraction = std::clamp(static_cast<float>(sent) / static_cast<float>(total), 0.0f, 1.0f);
        qCDebug(lcCore, "Upload %f: Sent %lld of %lld bytes", static_cast<double>(fraction), sent, total);
        deliver(fraction);
    }

    // The whole body has been sent once the answer arrives.
    void finish() { deliver(1.0f); }

private:
    void deliver(float fraction)
    {
        if (fraction <= m_last)
            return;
        m_last = fraction;
        m_report(static_cast<double>(fraction));
    }

    Api::Progress m_report;
    float m_last = -1.0f;
};

Api::Answer answerOf(const HttpResponse &response)
{
    Api::Answer answer;
    answer.document = response.json;
    answer.value = response.value;
    answer.body = response.body;
    answer.output = QJsonValue(QJsonValue::Undefined);
    if (response.json.isObject()) {
        const QJsonObject object = response.json.object();
        const auto output = object.constFind(QStringLiteral("output"));
        if (output != object.constEnd())
            answer.output = *output;
    }
    return answer;
}

// An answer taken whatever its body may still be JSON under another content type (a refusal a
// site sends as text/html): it is read as JSON all the same, so the verdict sees what it says.
HttpResponse withJsonBody(const HttpResponse &response)
{
    if (!response.json.isNull() || response.body.size() >= HttpClient::LargeAnswerBytes)
        return response;
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (document.isNull())
        return response;
    HttpResponse read = response;
    read.json = document;
    read.value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    return read;
}

bool hasOutput(const HttpResponse &response)
{
    return response.json.isObject() && response.json.object().contains(QStringLiteral("output"));
}

}

Api::Session Api::currentSession()
{
    return MemberSession::current();
}

void Api::endSession()
{
    MemberSession::end();
    const QList<QPointer<QNetworkReply>> replies = std::exchange(inFlight(), {});
    qsizetype running = 0;
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (reply && reply->isRunning())
            ++running;
        HttpClient::abandon(reply);
    }
    // The manager deletes the jar it owned; the new one starts empty.
    HttpClient::shared().networkAccessManager()->setCookieJar(new QNetworkCookieJar);
    qCInfo(lcCore) << "The member's session ended:" << running << "request(s) of it abandoned";
}

void Api::noteLargeAnswer(const QString &method, qsizetype bytes, bool aside)
{
    qCDebug(lcCore).noquote() << (method.isEmpty() ? QStringLiteral("An answer") : method) << "of" << bytes
                              << "bytes parsed" << (aside ? "aside" : "on the main thread");
}

namespace {

// The failure a delegate hears now (Api::FailureHeard); answers are heard on the main thread.
const Api::Error *failureHeard = nullptr;

}

QString Api::siteWords(const Error &error)
{
    return error.refused ? siteWords(error.description) : QString();
}

QString Api::siteWords(const QString &refusal)
{
    return refusal == RefusedText ? QString() : refusal;
}

QString Api::siteWordsOfFailureHeard()
{
    return failureHeard ? siteWords(*failureHeard) : QString();
}

Api::FailureHeard::FailureHeard(const Error &error)
    : m_previous(failureHeard)
{
    failureHeard = &error;
}

Api::FailureHeard::~FailureHeard()
{
    failureHeard = m_previous;
}

QString Api::noItemText()
{
    return QStringLiteral("This item is not available.");
}

QString Api::unpreparedPictureText()
{
    return ImageEncoding::failureText();
}

namespace {

QNetworkReply *sendNow(const Api::Request &request, QObject *context, std::function<void(const Api::Answer &)> answered,
                       std::function<void(const Error &)> failed, Api::Progress progress)
{
    using namespace Api;
    // Made in a session that has ended (queued, delayed or held meanwhile): it never leaves.
    if (!belongingOf(request).heard()) {
        qCInfo(lcCore).noquote() << (request.method.isEmpty() ? QStringLiteral("A request") : request.method)
                                 << "of an ended session was not sent";
        return nullptr;
    }
    const QUrl url = request.ownAddress ? request.url : ApiRequest::apiUrl();
    if (!isUsable(url)) {
        Error error = noSiteError();
        if (!request.noAddressText.isEmpty())
            error = Error{request.noAddressText, request.noAddressText};
        failLater(context, std::move(failed), error, belongingOf(request));
        return nullptr;
    }
    if (!request.unprepared.isEmpty()) {
        qCWarning(lcCore).noquote() << request.method << "not sent:" << request.unprepared;
        failLater(context, std::move(failed), Error{request.unprepared, request.unprepared}, belongingOf(request));
        return nullptr;
    }
    if (namesNoItem(request)) {
        qCWarning(lcCore).noquote() << request.method << "not sent: it names no item the site gave";
        failLater(context, std::move(failed), Error{noItemText(), noItemText()}, belongingOf(request));
        return nullptr;
    }

    const QString address = HttpClient::redactedUrl(url);
    std::shared_ptr<UploadProgress> upload;
    if (progress)
        upload = std::make_shared<UploadProgress>(std::move(progress));

    HttpClient::Callbacks callbacks;
    const bool needsOutput = request.withoutOutput == WithoutOutput::Failure;
    const bool judged = request.verdict == Verdict::Shared;
    const bool needsItem = request.needsItem;
    const QString itemIdKey = request.itemIdKey;
    const qint64 askedItemId = request.askedItemId;
    const std::optional<QString> listUnder = request.listUnder;
    const Belonging kept = belongingOf(request);
    callbacks.success = [answered = std::move(answered), failed, upload, needsOutput, judged, needsItem, itemIdKey,
                         askedItemId, listUnder, address, kept, method = request.method,
                         anyBody = request.anyBody](const HttpResponse &received) {
        if (!kept.heard())
            return;
        const HttpResponse response = anyBody ? withJsonBody(received) : received;
        if (judged) {
            if (std::optional<QString> refusal = refusalIn(response.value, method)) {
                qCInfo(lcCore).noquote() << "The site at" << address << "refused:" << *refusal;
                if (failed)
                    failed(Error{*refusal, QStringLiteral("The site at %1 refused: %2").arg(address, *refusal), true});
                return;
            }
        }
        if (needsOutput && !hasOutput(response)) {
            qCDebug(lcCore) << "Answer from" << address << "has no \"output\"";
            if (failed)
                failed(Error{QStringLiteral("The site's answer could not be read."),
                             QStringLiteral("The answer from %1 has no \"output\".").arg(address)});
            return;
        }
        if (upload)
            upload->finish();
        const Answer answer = answerOf(response);
        if (needsItem && (!holdsItem(answer.output) || isAboutAnotherItem(answer.output, itemIdKey, askedItemId))) {
            qCInfo(lcCore) << "Answer from" << address << "holds no item asked for";
            if (failed)
                failed(Error{NoItemText, QStringLiteral("The answer from %1 holds no item asked for.").arg(address)});
            return;
        }
        if (listUnder && !listIn(answer.output, *listUnder).isArray()) {
            qCInfo(lcCore) << "Answer from" << address << "holds no list";
            if (failed)
                failed(Error{NoListText, QStringLiteral("The answer from %1 holds no list.").arg(address)});
            return;
        }
        if (answered)
            answered(answer);
    };
    callbacks.failure = [failed, address, kept](const HttpError &error) {
        if (!kept.heard())
            return;
        qCDebug(lcCore) << "Request to" << address << "failed:" << error.description;
        if (failed)
            failed(Error{error.description, error.fullDescription, false, error.status});
    };
    if (upload)
        callbacks.uploadProgress = [upload, kept](qint64 sent, qint64 total) {
            if (kept.heard())
                upload->report(sent, total);
        };

    const HttpClient::Expect expect = request.anyBody ? HttpClient::Expect::AnyBody : HttpClient::Expect::Json;
    const ApiParams params = request.ownAddress ? request.params : ApiRequest::params(request.method, request.params);
    HttpClient &client = HttpClient::shared();
    QNetworkReply *reply = nullptr;
    switch (request.form) {
    case Form::Get:
        reply = client.get(request.ownAddress ? url : QUrl(ApiHandler::urlWithParams(params), QUrl::StrictMode),
                           context, std::move(callbacks), expect);
        break;
    case Form::Post:
        reply = client.postForm(url, fieldsOf(params, request.fieldOrder), context, std::move(callbacks), expect);
        break;
    case Form::Multipart:
        reply = client.postMultipart(url, fieldsOf(params, request.fieldOrder), request.files, context,
                                     std::move(callbacks), expect);
        break;
    }
    if (reply && !request.outlivesSession) {
        QList<QPointer<QNetworkReply>> &replies = inFlight();
        replies.removeIf([](const QPointer<QNetworkReply> &gone) { return gone.isNull(); });
        replies.append(reply);
    }
    return reply;
}

}

QNetworkReply *Api::dispatch(const Request &request, QObject *context, std::function<void(const Answer &)> answered,
                             std::function<void(const Error &)> failed, Progress progress)
{
    // The login token rides on every "api.php" request: while the launch is still reading it, the
    // request waits, and goes (or is dropped with the shell that asked) once the read has ended.
    if (!request.ownAddress && SecretsGate::isHeld()) {
        SecretsGate::whenOpen(context,
                              [request, context, answered = std::move(answered), failed = std::move(failed),
                               progress = std::move(progress)]() mutable {
                                  sendNow(request, context, std::move(answered), std::move(failed),
                                          std::move(progress));
                              });
        return nullptr;
    }
    return sendNow(request, context, std::move(answered), std::move(failed), std::move(progress));
}
