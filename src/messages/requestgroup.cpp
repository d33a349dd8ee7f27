/*
 * Groups network replies under one context object so they can all be cancelled at once. Callers
 * send with `context()` and pass each reply to `track`. `cancelAll` deletes the context, which
 * drops the callbacks bound to it, aborts the replies still running and makes a fresh context.
 */
#include "messages/requestgroup.h"

#include <QNetworkReply>

#include <utility>

RequestGroup::RequestGroup(QObject *owner)
    : m_owner(owner)
    , m_context(new QObject(owner))
{
}

void RequestGroup::track(QNetworkReply *reply)
{
    // Replies already destroyed are pruned here, so the list does not grow with finished requests.
    m_replies.removeAll(nullptr);
    if (reply)
        m_replies.append(reply);
}

void RequestGroup::cancelAll()
{
    // Destroying the context drops every callback; aborting frees the connections.
    delete m_context;
    m_context = new QObject(m_owner);
    // The list is emptied before aborting, so any reply tracked while an abort runs lands in the
    // fresh list and is not aborted with this batch.
    const auto replies = std::exchange(m_replies, {});
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (reply && !reply->isFinished())
            reply->abort();
    }
}
