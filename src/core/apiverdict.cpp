#include "core/apiverdict.h"

#include "core/jsonread.h"
#include "platform/html.h"

#include <QJsonObject>

namespace {

bool holdsSomething(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull() && value != QJsonValue(false) && value != QJsonValue(QString());
}

QString wordsOf(const QJsonValue &value)
{
    const QString text = value.isString() ? Html::plainText(value.toString()).trimmed() : QString();
    return text.isEmpty() ? Api::RefusedText : text;
}

std::optional<QString> markerIn(const QJsonObject &object, bool noticeRefuses)
{
    for (const QLatin1StringView key : {QLatin1StringView("error"), QLatin1StringView("error_message")}) {
        const QJsonValue value = object.value(key);
        if (holdsSomething(value))
            return wordsOf(value);
    }
    if (noticeRefuses) {
        const QJsonValue notice = object.value(QLatin1StringView("notice"));
        if (holdsSomething(notice))
            return wordsOf(notice);
    }
    return std::nullopt;
}

}

std::optional<QString> Api::refusalIn(const QJsonValue &answer, Notice notice)
{
    if (!answer.isObject())
        return std::nullopt;
    const QJsonObject object = answer.toObject();
    if (std::optional<QString> refusal = markerIn(object, false))
        return refusal;
    const QJsonValue output = object.value(QLatin1StringView("output"));
    if (output == QJsonValue(false))
        return RefusedText;
    if (!output.isObject())
        return std::nullopt;
    const QJsonObject inner = output.toObject();
    if (std::optional<QString> refusal = markerIn(inner, notice == Notice::Refuses))
        return refusal;
    const QJsonValue like = inner.value(QLatin1StringView("like"));
    if (!like.isUndefined() && !JsonRead::truth(like))
        return RefusedText;
    return std::nullopt;
}
