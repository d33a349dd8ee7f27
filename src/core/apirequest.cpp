#include "core/apirequest.h"

#include "core/config.h"
#include "core/logging.h"
#include "platform/secretstore.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTimer>

namespace {

using ApiRequest::Error;

Error fromHttp(const HttpError &error)
{
    return Error{error.description, error.fullDescription};
}

HttpClient::Fields fieldsOf(const ApiParams &params)
{
    HttpClient::Fields fields;
    fields.reserve(params.size());
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        fields.append({it.key(), it.value()});
    return fields;
}

bool isUsable(const QUrl &url)
{
    return url.isValid() && !url.isRelative() && !url.host().isEmpty();
}

// A request that cannot even be sent still answers through the failure path, after the caller
// has returned, as a network answer would.
void failLater(QObject *context, const ApiRequest::Failure &failure, const Error &error)
{
    QObject *receiver = context ? context : QCoreApplication::instance();
    if (!receiver || !failure)
        return;
    QTimer::singleShot(0, receiver, [failure, error] { failure(error); });
}

std::function<void(const HttpResponse &)> wholeDocument(const ApiRequest::RawSuccess &success)
{
    return [success](const HttpResponse &response) {
        if (success)
            success(response.json);
    };
}

Error noSiteError()
{
    return Error{QStringLiteral("The site address is not configured."),
                 QStringLiteral("The site address is not configured: the configuration has no usable \"url\".")};
}

// Without a usable address the request is not sent; its failure is scheduled instead.
bool refused(const QUrl &url, QObject *context, const ApiRequest::Failure &failure,
             const std::optional<Error> &unusableAddress = std::nullopt)
{
    if (isUsable(url))
        return false;
    failLater(context, failure, unusableAddress.value_or(noSiteError()));
    return true;
}

HttpClient::Callbacks callbacksFor(const QUrl &url, std::function<void(const HttpResponse &)> onAnswer,
                                   const ApiRequest::Failure &failure, const ApiRequest::Progress &progress)
{
    HttpClient::Callbacks callbacks;
    callbacks.success = std::move(onAnswer);
    const QString address = HttpClient::redactedUrl(url);
    callbacks.failure = [failure, address](const HttpError &error) {
        qCDebug(lcCore) << "Request to" << address << "failed:" << error.description;
        if (failure)
            failure(fromHttp(error));
    };
    if (progress) {
        callbacks.uploadProgress = [progress](qint64 sent, qint64 total) {
            if (total > 0)
                progress(sent, total);
        };
    }
    return callbacks;
}

void dispatch(ApiRequest::Form form, const ApiParams &params, QObject *context, HttpClient::Callbacks callbacks,
              const QList<HttpFilePart> &files)
{
    HttpClient &client = HttpClient::shared();
    switch (form) {
    case ApiRequest::Form::Get:
        client.get(QUrl(ApiHandler::urlWithParams(params), QUrl::StrictMode), context, std::move(callbacks));
        break;
    case ApiRequest::Form::Post:
        client.postForm(ApiRequest::apiUrl(), fieldsOf(params), context, std::move(callbacks));
        break;
    case ApiRequest::Form::Multipart:
        client.postMultipart(ApiRequest::apiUrl(), fieldsOf(params), files, context, std::move(callbacks));
        break;
    }
}

}

ApiParams ApiRequest::params(const QString &method, const ApiParams &extra)
{
    ApiParams result = extra;
    result.insert(QStringLiteral("method"), method);
    const std::optional<QString> token = SecretStore::shared().value(SecretStore::Token);
    if (token && !token->isEmpty())
        result.insert(QStringLiteral("token"), *token);
    return result;
}

QUrl ApiRequest::apiUrl()
{
    return QUrl(Config::siteUrl() + QStringLiteral("api.php"), QUrl::StrictMode);
}

void ApiRequest::send(Form form, const ApiParams &params, QObject *context, Success success, Failure failure,
                      const QList<HttpFilePart> &files, Progress progress)
{
    const QUrl url = apiUrl();
    if (refused(url, context, failure))
        return;
    const QString address = HttpClient::redactedUrl(url);
    auto onAnswer = [success, failure, address](const HttpResponse &response) {
        if (response.json.isObject()) {
            const QJsonObject object = response.json.object();
            const auto output = object.constFind(QStringLiteral("output"));
            if (output != object.constEnd()) {
                if (success)
                    success(*output);
                return;
            }
        }
        qCDebug(lcCore) << "Answer from" << address << "has no \"output\"";
        if (failure)
            failure(Error{QStringLiteral("The site's answer could not be read."),
                          QStringLiteral("The answer from %1 has no \"output\".").arg(address)});
    };
    dispatch(form, params, context, callbacksFor(url, std::move(onAnswer), failure, progress), files);
}

void ApiRequest::sendRaw(Form form, const ApiParams &params, QObject *context, RawSuccess success, Failure failure,
                         const QList<HttpFilePart> &files, Progress progress)
{
    const QUrl url = apiUrl();
    if (refused(url, context, failure))
        return;
    dispatch(form, params, context, callbacksFor(url, wholeDocument(success), failure, progress), files);
}

void ApiRequest::postFormTo(const QUrl &url, const ApiParams &params, QObject *context, RawSuccess success,
                            Failure failure)
{
    if (refused(url, context, failure))
        return;
    HttpClient::shared().postForm(url, fieldsOf(params), context,
                                  callbacksFor(url, wholeDocument(success), failure, {}));
}

void ApiRequest::getFrom(const QUrl &url, QObject *context, RawSuccess success, Failure failure,
                         const std::optional<Error> &unusableAddress)
{
    if (refused(url, context, failure, unusableAddress))
        return;
    HttpClient::shared().get(url, context, callbacksFor(url, wholeDocument(success), failure, {}));
}
