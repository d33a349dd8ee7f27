#pragma once

#include "core/apioperation.h"
#include "core/weakdelegate.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class FriendRequest;

using FriendRequestList = QList<std::shared_ptr<FriendRequest>>;

// Answers about pending friend requests. Every method is optional; the ones named "accept…" and
// "deny…" without "post" are part of the protocol but never sent.
class FriendRequestDelegate
{
public:
    virtual ~FriendRequestDelegate() = default;
    virtual void getFriendRequestSuccessWith(const FriendRequestList &requests) { Q_UNUSED(requests) }
    virtual void getFriendRequestError(const QString &error) { Q_UNUSED(error) }
    virtual void postAcceptFriendSuccess(const QString &text) { Q_UNUSED(text) }
    virtual void postAcceptFriendError(const QString &error) { Q_UNUSED(error) }
    virtual void acceptFriendSuccess(bool success) { Q_UNUSED(success) }
    virtual void acceptFriendError(const QString &error) { Q_UNUSED(error) }
    virtual void postDenyFriendSuccess(const QString &text) { Q_UNUSED(text) }
    virtual void postDenyFriendError(const QString &error) { Q_UNUSED(error) }
    virtual void denyFriendSuccess(bool success) { Q_UNUSED(success) }
    virtual void denyFriendError(const QString &error) { Q_UNUSED(error) }
};

// The member's pending friend requests, and the approval or refusal of one. Each answer goes to
// the delegate set when its request was sent, while that object exists.
class FriendRequestManager : public QObject
{
    Q_OBJECT
public:
    static FriendRequestManager &defaultManager();

    explicit FriendRequestManager(QObject *parent = nullptr);

    FriendRequestDelegate *delegateFriendRequest() const { return m_delegate.get(); }
    void setDelegateFriendRequest(FriendRequestDelegate *delegate) { m_delegate = delegate; }

    // "accountapi.getPendingFriendRequest"; the member's id is not sent (the token names them).
    void getFriendRequestFromWebServiceWithUserID(qint32 userId);
    // "accountapi.approveFriendRequest" and "accountapi.denyFriendRequest" with "request_id".
    void postAcceptFriendWithFriendID(const QString &requestId);
    void postDenyFriendWithFriendID(const QString &requestId);

    static Api::Operation<FriendRequestList> pendingOperation();
    static Api::Operation<Api::Done> approveOperation(const QString &requestId);
    static Api::Operation<Api::Done> denyOperation(const QString &requestId);

    // One request per object of "output" when it is a list (none otherwise). A text that is JSON
    // null reads as its key's name, a missing one stays unset; "user_id" reads 0 and "request_id"
    // "0" when missing, null or unreadable.
    static FriendRequestList requestsFrom(const QJsonValue &output);

private:
    WeakDelegate<FriendRequestDelegate> m_delegate;
};
