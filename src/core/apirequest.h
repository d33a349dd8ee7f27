#pragma once

#include "core/apihandler.h"
#include "platform/httpclient.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The request convention every data manager follows: parameters with "method" and the stored
// login token, one of three forms (GET address, form POST to "api.php", multipart POST to
// "api.php"), JSON answers with the result under "output". Failures of every kind (connection,
// HTTP status, a body that is not JSON, no "output") arrive as one error text without secrets.
namespace ApiRequest {

enum class Form { Get, Post, Multipart };

struct Error
{
    QString description; // the localized description handed to delegates
    QString fullDescription; // the longer form some operations pass
};

using Success = std::function<void(const QJsonValue &output)>;
using RawSuccess = std::function<void(const QJsonDocument &document)>;
using Failure = std::function<void(const Error &error)>;
using Progress = std::function<void(qint64 sent, qint64 total)>;

// {"method": method, "token": <stored token, left out when absent>} plus `extra`.
ApiParams params(const QString &method, const ApiParams &extra = {});

// The site's "api.php" address (site URL + "api.php").
QUrl apiUrl();

// Sends the request; `success` receives the value under "output". Callbacks are dropped when
// `context` is destroyed before the answer arrives.
void send(Form form, const ApiParams &params, QObject *context, Success success, Failure failure,
          const QList<HttpFilePart> &files = {}, Progress progress = {});

// As `send`, for operations whose answer is not shaped around "output": the whole JSON document.
void sendRaw(Form form, const ApiParams &params, QObject *context, RawSuccess success, Failure failure,
             const QList<HttpFilePart> &files = {}, Progress progress = {});

// The same for a full address of the site (pages such as "index.php?do=/accountapi/checkkey/").
void postFormTo(const QUrl &url, const ApiParams &params, QObject *context, RawSuccess success, Failure failure);
// An address that is not the site's names its own server when it has no usable host
// (`unusableAddress`); otherwise the failure says the site address is not configured.
void getFrom(const QUrl &url, QObject *context, RawSuccess success, Failure failure,
             const std::optional<Error> &unusableAddress = std::nullopt);

}
