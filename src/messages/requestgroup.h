#pragma once

#include <QList>
#include <QPointer>

class QNetworkReply;
class QObject;

// Requests in flight under one context that can be called off together: their answers then reach
// nobody and their connections are freed.
class RequestGroup
{
public:
    explicit RequestGroup(QObject *owner);

    // The context to send with; replaced when the group is cancelled.
    QObject *context() const { return m_context; }
    // Keeps `reply` (null for a request that was refused) to abort it on cancelling.
    void track(QNetworkReply *reply);
    void cancelAll();

private:
    QObject *m_owner;
    QObject *m_context;
    QList<QPointer<QNetworkReply>> m_replies;
};
