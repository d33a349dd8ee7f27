/*
 * Decides whether a JSON answer is the site's refusal, and in what words. `refusalIn` first looks
 * for an "error" or "error_message" marker at the top level. It then counts an "output" of false
 * as a refusal, and next looks for the same markers inside an "output" object, where "notice" also
 * counts when the caller passes Notice::Refuses. A per-method table of success shapes also refuses
 * a like whose "like" field is not true; a method missing from the table counts as simply
 * answered.
 */
#include "core/apiverdict.h"

#include "core/jsonread.h"
#include "platform/html.h"

#include <QJsonObject>

namespace {

bool holdsSomething(const QJsonValue &value)
{
    // A marker counts unless it is absent, null, false or an empty string; so "error": false or
    // "error": "" is no refusal, while 0 or an empty object does count.
    return !value.isUndefined() && !value.isNull() && value != QJsonValue(false) && value != QJsonValue(QString());
}

QString wordsOf(const QJsonValue &value)
{
    // Only a string gives words, with its HTML stripped and its ends trimmed; a marker of true or
    // 1, or a string left blank, falls back to RefusedText.
    const QString text = value.isString() ? Html::plainText(value.toString()).trimmed() : QString();
    return text.isEmpty() ? Api::RefusedText : text;
}

std::optional<QString> markerIn(const QJsonObject &object, bool noticeRefuses)
{
    // "error" is checked before "error_message": when both hold something, the words of "error"
    // win.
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

const QList<Api::SuccessShape> &Api::successShapes()
{
    using L = QLatin1StringView;
    static const QList<SuccessShape> shapes{
        {L("accountapi.like"), Success::LikeRecorded},
        {L("accountapi.unlike"), Success::Answered},
        {L("accountapi.comment"), Success::Answered},
        {L("accountapi.deleteFeed"), Success::Answered},
        {L("accountapi.updateStatus"), Success::Answered},
        {L("accountapi.addPhoto"), Success::Answered},
        {L("accountapi.addMultiPhoto"), Success::Answered},
        {L("accountapi.addAlbum"), Success::Answered},
        {L("accountapi.uploadProfilePic"), Success::Answered},
        {L("accountapi.postShare"), Success::Answered},
        {L("accountapi.addFriendRequest"), Success::Answered},
        {L("accountapi.approveFriendRequest"), Success::Answered},
        {L("accountapi.denyFriendRequest"), Success::Answered},
        {L("accountapi.updateRSVP"), Success::Answered},
        {L("accountapi.postEvent"), Success::Answered},
        {L("accountapi.addThread"), Success::Answered},
        {L("accountapi.addPost"), Success::Answered},
        {L("accountapi.addListing"), Success::Answered},
        {L("accountapi.sendEmail"), Success::Answered},
        {L("accountapi.registerAPNS"), Success::Answered},
        {L("accountapi.logOut"), Success::Answered},
    };
    return shapes;
}

Api::Success Api::successOf(QStringView method)
{
    for (const SuccessShape &shape : successShapes()) {
        if (method == shape.method)
            return shape.success;
    }
    // Methods not in the table are linear-scan misses and count as answered.
    return Success::Answered;
}

std::optional<QString> Api::refusalIn(const QJsonValue &answer, QStringView method, Notice notice)
{
    // A body that is an array or not JSON carries no markers and is never refused here.
    if (!answer.isObject())
        return std::nullopt;
    const QJsonObject object = answer.toObject();
    // A top-level "notice" is never read; only one inside "output" can refuse.
    if (std::optional<QString> refusal = markerIn(object, false))
        return refusal;
    const QJsonValue output = object.value(QLatin1StringView("output"));
    if (output == QJsonValue(false))
        return RefusedText;
    // Any other non-object output (an array, a number, a string, absent) is no refusal here.
    if (!output.isObject())
        return std::nullopt;
    const QJsonObject inner = output.toObject();
    if (std::optional<QString> refusal = markerIn(inner, notice == Notice::Refuses))
        return refusal;
    // For a LikeRecorded method, a "like" present but not true is refused; an output object
    // without "like" passes.
    if (successOf(method) == Success::LikeRecorded) {
        const QJsonValue like = inner.value(QLatin1StringView("like"));
        if (!like.isUndefined() && !JsonRead::truth(like))
            return RefusedText;
    }
    return std::nullopt;
}
