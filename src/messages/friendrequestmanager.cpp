/*
 * Fetches a member's pending friend requests and approves or denies one by its id through the
 * account API. Each public call builds an Api::Operation and hands it to Api::send, which reports
 * success or failure to the delegate in m_delegate. A fetched JSON array becomes FriendRequest
 * entities created in the global entity store. Approve and deny share one operation shape and
 * differ only in the method name.
 */
#include "messages/friendrequestmanager.h"

#include "core/entities.h"
#include "core/entitystore.h"
#include "core/global.h"
#include "core/jsonread.h"
#include "messages/logging.h"

#include <QJsonObject>

namespace {

// Builds the request for approve and deny: the id goes as the single request_id parameter, and no
// output is expected back.
Api::Operation<Api::Done> answerOperation(const QString &method, const QString &requestId)
{
    Api::Operation<Api::Done> operation(method, {{QStringLiteral("request_id"), requestId}},
                                        Api::WithoutOutput::Success, Api::nothing);
    operation.sentAs(Api::Form::Post);
    return operation;
}

}

FriendRequestManager &FriendRequestManager::defaultManager()
{
    // A function-local static, so it is built on the first call and every caller shares that one
    // instance; C++ runs that construction once even if the first calls race.
    static FriendRequestManager manager;
    return manager;
}

FriendRequestManager::FriendRequestManager(QObject *parent)
    : QObject(parent)
{
}

FriendRequestList FriendRequestManager::requestsFrom(const QJsonValue &output)
{
    FriendRequestList requests;
    // Output that is not an array, null included, gives an empty list here rather than an error.
    if (!output.isArray())
        return requests;
    EntityStore &store = Global::defaultGlobal().globalManagedObjectContext();
    const auto textOf = [](const QJsonObject &entry, const QString &key) { return JsonRead::text(entry, key, key); };
    for (const QJsonObject &entry : JsonRead::objects(output)) {
        auto request = store.create<FriendRequest>();
        request->fName = textOf(entry, QStringLiteral("full_name"));
        request->fImage = textOf(entry, QStringLiteral("user_image_path"));
        request->fTime = textOf(entry, QStringLiteral("time_phrase"));
        // An id, kept as the text it is sent back as: null, missing or unreadable reads "0", which is
        // never sent (a confirm or deny of it fails at once).
        request->fRequestID = QString::number(JsonRead::id(entry, QLatin1StringView("request_id")));
        // The user id stays numeric, while the request id is kept as text: a request_id of 42
        // becomes "42", ready to be sent back as the parameter.
        request->fUserID = JsonRead::id(entry, QLatin1StringView("user_id"));
        requests.append(request);
    }
    return requests;
}

Api::Operation<FriendRequestList> FriendRequestManager::pendingOperation()
{
    // An answer without its list fails: the screen says the requests could not be loaded.
    return Api::Operation<FriendRequestList>(QStringLiteral("accountapi.getPendingFriendRequest"), {},
                                             Api::WithoutOutput::Success,
                                             [](const Api::Answer &answer) { return requestsFrom(answer.output); })
        .needingList();
}

Api::Operation<Api::Done> FriendRequestManager::approveOperation(const QString &requestId)
{
    return answerOperation(QStringLiteral("accountapi.approveFriendRequest"), requestId);
}

Api::Operation<Api::Done> FriendRequestManager::denyOperation(const QString &requestId)
{
    return answerOperation(QStringLiteral("accountapi.denyFriendRequest"), requestId);
}

void FriendRequestManager::getFriendRequestFromWebServiceWithUserID(qint32 userId)
{
    // The pending list is asked for with no parameters, so the given id plays no part in the
    // request.
    Q_UNUSED(userId)
    Api::send<FriendRequestDelegate, FriendRequestList>(
        pendingOperation(), this, Api::target(m_delegate), &FriendRequestDelegate::getFriendRequestSuccessWith,
        [](FriendRequestDelegate &target, const Api::Error &error) {
            // Only this path logs the error before the delegate hears of it; approve and deny pass
            // the description straight through.
            qCInfo(lcMessages).noquote() << "Get friend requests error" << error.description;
            target.getFriendRequestError(error.description);
        });
}

void FriendRequestManager::postAcceptFriendWithFriendID(const QString &requestId)
{
    // The call returns no data, so success reaches the delegate with an empty string.
    Api::send<FriendRequestDelegate, Api::Done>(
        approveOperation(requestId), this, Api::target(m_delegate),
        [](FriendRequestDelegate &target, const Api::Done &) { target.postAcceptFriendSuccess(QString()); },
        Api::description(&FriendRequestDelegate::postAcceptFriendError));
}

void FriendRequestManager::postDenyFriendWithFriendID(const QString &requestId)
{
    Api::send<FriendRequestDelegate, Api::Done>(
        denyOperation(requestId), this, Api::target(m_delegate),
        [](FriendRequestDelegate &target, const Api::Done &) { target.postDenyFriendSuccess(QString()); },
        Api::description(&FriendRequestDelegate::postDenyFriendError));
}
