/*
 * Routes sends with ready-made parameters onto the transport that operations use. `requestOf`
 * wraps the parameters in an `Api::Request` marked with its own address, so `Api::dispatch` adds
 * no method or token of its own. `send` and `sendRaw` differ only in what an answer without
 * "output" means and in which part of the answer they pass on.
 */
#include "core/apirequest.h"

#include "core/apioperation.h"

#include "core/config.h"
#include "platform/secretstore.h"

namespace {

Api::Request requestOf(ApiRequest::Form form, const ApiParams &params, const QList<HttpFilePart> &files)
{
    // The parameters already hold "method" and the token: they go out as they stand.
    Api::Request request;
    request.method = params.value(QStringLiteral("method"));
    request.params = params;
    request.form = form;
    request.files = files;
    request.ownAddress = true;
    // For GET the parameters themselves form the address; the two POST forms go to apiUrl() with
    // the parameters alongside.
    request.url = form == ApiRequest::Form::Get ? QUrl(ApiHandler::urlWithParams(params), QUrl::StrictMode)
                                                : ApiRequest::apiUrl();
    return request;
}

}

ApiParams ApiRequest::params(const QString &method, const ApiParams &extra)
{
    ApiParams result = extra;
    // Inserted after `extra` is copied, so a "method" already in `extra` is replaced.
    result.insert(QStringLiteral("method"), method);
    const std::optional<QString> token = SecretStore::shared().value(SecretStore::Token);
    // An absent or empty stored token leaves "token" out rather than sending it blank.
    if (token && !token->isEmpty())
        result.insert(QStringLiteral("token"), *token);
    return result;
}

QUrl ApiRequest::apiUrl()
{
    return QUrl(Config::siteUrl() + QStringLiteral("api.php"), QUrl::StrictMode);
}

void ApiRequest::send(Form form, const ApiParams &params, QObject *context, Success success, Failure failure,
                      const QList<HttpFilePart> &files)
{
    Api::Request request = requestOf(form, params, files);
    // Unlike `sendRaw`, an answer lacking "output" fails here, so `success` is handed only an
    // answer that had one.
    request.withoutOutput = Api::WithoutOutput::Failure;
    Api::dispatch(request, context,
                  [success = std::move(success)](const Api::Answer &answer) {
                      if (success)
                          success(answer.output);
                  },
                  std::move(failure), {});
}

void ApiRequest::sendRaw(Form form, const ApiParams &params, QObject *context, RawSuccess success, Failure failure,
                         const QList<HttpFilePart> &files)
{
    // The request keeps the default WithoutOutput::Success, so any JSON answer reaches `success`
    // as the whole document.
    Api::dispatch(requestOf(form, params, files), context,
                  [success = std::move(success)](const Api::Answer &answer) {
                      if (success)
                          success(answer.document);
                  },
                  std::move(failure), {});
}
