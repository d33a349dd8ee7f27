#pragma once

// The screens of the route catalogue that send what the member typed, and how a test fills and
// sends each as the member does (typedsends.h).
#include "catalogueroutes.h"
#include "typedsends.h"

#include "core/routes.h"
#include "core/screenfactory.h"
#include "fixture-site/area_forums.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace formsending {

// A screen of the route catalogue that sends what the member typed.
struct SendingRoute
{
    QString name;
    Route route;
};

// Each `variant` has a status and a forum post of its own for the comment and share screens:
// the site takes one share of an item.
inline QList<SendingRoute> sendingRoutes(const QString &site, qint32 variant = 0)
{
    // The catalogue's status, taking comments and shares as the site's items do: its comment
    // and share screens send (the site files a comment under any item).
    const std::shared_ptr<Feed> status = catalogueroutes::feedItem(QStringLiteral("user_status"), site);
    if (variant > 0)
        status->fItemID = 42 + variant;
    status->fIsCommentEnabled = true;
    status->fIsShareEnabled = true;
    status->fIsLikeEnabled = true;
    status->fIsPostedEnabled = true;
    // Its photo, and a list's, named by an id, so the viewer's comment panel opens on them.
    status->photoForFeed.front()->pID = 901;
    auto listed = EntityStore::shared().create<Photo>();
    listed->pID = 902;
    const QStringList pictures{QStringLiteral("a")};
    QHash<QString, Route> open{{QStringLiteral("comments"), Routes::comments(status)},
                               {QStringLiteral("share"), Routes::share(status)},
                               {QStringLiteral("photo viewer"), Routes::photoViewer(status, pictures, 0)},
                               {QStringLiteral("photo viewer on a list"), Routes::photoViewer(pictures, 0, {listed})}};
    // A variant's replies go to a short thread, where each shows on the thread's first page,
    // and it shares a forum post of its own (the site takes one share of an item).
    if (variant > 0) {
        open.insert(QStringLiteral("reply composer"), Routes::replyComposer(fixture::forums::ShortThread, QString()));
        open.insert(QStringLiteral("share a post"),
                    Routes::sharePost(fixture::forums::FirstPostOfLongThread + variant, QStringLiteral("forum_post"),
                                      fixture::forums::LongThread));
    }
    QList<SendingRoute> sending;
    for (const auto &[name, catalogued] : catalogueroutes::everyRoute(site)) {
        const Route route = open.value(name, catalogued);
        // Only the screens that send what was typed: each row starts a whole client.
        const std::unique_ptr<QObject> made(ScreenFactory::shared().make(route.request()));
        if (sendsTyped(made.get()))
            sending.append({name, route});
    }
    return sending;
}

}
