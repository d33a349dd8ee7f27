#pragma once

#include "core/apirequest.h"
#include "core/weakdelegate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <functional>

// The shape every request of the feed managers shares: the delegate captured when the request is
// sent receives the answer or the failure text, and nobody does once that object is gone.
namespace DelegateRequest {

// The value under "output"; undefined when the answer is not an object or lacks it.
inline QJsonValue output(const QJsonDocument &document)
{
    if (!document.isObject())
        return QJsonValue(QJsonValue::Undefined);
    return document.object().value(QLatin1StringView("output"));
}

template<class Delegate> using Answered = std::function<void(Delegate &, const QJsonDocument &)>;
template<class Delegate>
using Failed = std::function<void(Delegate &, const QString &)>; // a member function or a lambda

// Sends a request whose answer must be JSON (any JSON: "output" is read by `answered` if at all).
template<class Delegate>
void send(ApiRequest::Form form, const ApiParams &params, QObject *context, const WeakDelegate<Delegate> &delegate,
          Answered<Delegate> answered, Failed<Delegate> failed, const QList<HttpFilePart> &files = {},
          ApiRequest::Progress progress = {})
{
    ApiRequest::sendRaw(
        form, params, context,
        [delegate, answered = std::move(answered)](const QJsonDocument &answer) {
            if (auto *target = delegate.get())
                answered(*target, answer);
        },
        [delegate, failed = std::move(failed)](const ApiRequest::Error &error) {
            if (auto *target = delegate.get())
                failed(*target, error.description);
        },
        files, std::move(progress));
}

}
