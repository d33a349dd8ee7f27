#pragma once

#include "core/apihandler.h"
#include "platform/httpclient.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The transport under every manager's operation (core/apioperation.h): parameters with "method"
// and the stored login token, one of three forms (GET address, form POST to "api.php", multipart
// POST to "api.php"), JSON answers with the result under "output". Failures of every kind
// (connection, HTTP status, a body that is not JSON) arrive as one error text without secrets.
namespace ApiRequest {

enum class Form { Get, Post, Multipart };

struct Error
{
    QString description; // the localized description handed to delegates
    QString fullDescription; // the longer form some operations pass
    bool refused = false; // the site answered and refused (see core/apiverdict.h)
    int status = 0; // the HTTP status of an answer that failed on it, else 0
};

using Success = std::function<void(const QJsonValue &output)>;
using RawSuccess = std::function<void(const QJsonDocument &document)>;
using Failure = std::function<void(const Error &error)>;

// {"method": method, "token": <stored token, left out when absent>} plus `extra`.
ApiParams params(const QString &method, const ApiParams &extra = {});

// The site's "api.php" address (site URL + "api.php").
QUrl apiUrl();

// Sends ready-made parameters; an answer without "output" fails, `success` receives the value
// under it. Callbacks are dropped when `context` is destroyed before the answer arrives. Managers
// send operations (Api::call, Api::send) instead, which state what a missing "output" means.
void send(Form form, const ApiParams &params, QObject *context, Success success, Failure failure,
          const QList<HttpFilePart> &files = {});

// As `send`, counting any JSON answer as success: the whole JSON document.
void sendRaw(Form form, const ApiParams &params, QObject *context, RawSuccess success, Failure failure,
             const QList<HttpFilePart> &files = {});

}
