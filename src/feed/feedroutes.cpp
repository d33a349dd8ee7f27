/*
 * Builds FeedRoute values that name the screen a feed tap opens, the values to set on it and a web
 * link to show instead. `forRow` chooses by the item's type: comment-style and shared items go to
 * the comments screen, friends to a profile, the types in its table to an item screen keyed by the
 * item id, and the rest to the web screen. Most item routes carry `sitePage` as their fallback
 * link: the item's link in mobile form, passed through the global login-token step. The routes are
 * plain values, and nothing here keeps state between calls.
 */
#include "feed/feedroutes.h"

#include "core/global.h"
#include "shell/screenroutes.h"

namespace FeedRoutes {

namespace {

// Routes made here keep `hidesNavigationBar` false and `overlay` at its default. Callers that need
// either flag set it on the returned value.
FeedRoute screenRoute(const QString &screen, const QVariantMap &values, const QString &fallback)
{
    return FeedRoute{screen, values, false, fallback};
}

// The item's id goes under `key`, or 0 when the item has none. For example, an event with id 7
// gives {"eventID": 7} on "EventItemViewController".
FeedRoute idRoute(const QString &screen, const QString &key, const Feed &feed)
{
    return screenRoute(screen, {{key, feed.fItemID.value_or(0)}}, sitePage(feed));
}

}

QString sitePage(const Feed &feed)
{
    const QString link = feed.fLink.value_or(QString());
    // An item without a link gets an empty page, so routes built from it carry no fallback link.
    if (link.isEmpty())
        return {};
    // The link is turned into its mobile form first, and the login token is added to that result.
    return Global::defaultGlobal().withLoginToken(ScreenRoutes::convertLinkToMobileLink(link));
}

FeedRoute forWebLink(const QString &link)
{
    // There is no fallback link, because this route already is the web screen.
    return FeedRoute{WebScreen, {{WebLinkKey, link}}, false, {}};
}

FeedRoute forComments(const std::shared_ptr<Feed> &feed)
{
    // A null feed still gives a valid route, with a null pointer under the feed key and an empty
    // fallback link.
    FeedRoute route = screenRoute(QStringLiteral("CommentViewController"),
                                  {{CurrentFeedKey, QVariant::fromValue(feed)}}, feed ? sitePage(*feed) : QString());
    // This is set after `screenRoute`, which leaves the flag false.
    route.hidesNavigationBar = true;
    return route;
}

FeedRoute forRow(const std::shared_ptr<Feed> &feed)
{
    // A null feed gives a default route whose empty screen makes `isValid()` false.
    if (!feed)
        return {};
    const Feed &item = *feed;
    const QString type = item.fType.value_or(QString());
    // Shared items are checked before the table, so a shared item of any type, including one the
    // table lists, opens the comments screen.
    if (type == QLatin1StringView("photo") || type == QLatin1StringView("user_status") ||
        type == QLatin1StringView("feed_comment") || item.shareInfoForFeed)
        return forComments(feed);
    // Friend rows are keyed by `fFriendID`, not by the item id, with 0 when it is absent.
    if (type == QLatin1StringView("friend"))
        return screenRoute(QStringLiteral("FriendProfileViewController"),
                           {{QStringLiteral("currentUserId"), item.fFriendID.value_or(0)}}, sitePage(item));
    // The table is built once, and the first line whose type matches exactly (case-sensitively)
    // wins.
    static const struct
    {
        const char *type;
        const char *screen;
        const char *key;
    } byId[] = {
        {"event", "EventItemViewController", "eventID"},      {"marketplace", "MarketItemViewController", "listtingID"},
        {"music_song", "SongDetailViewController", "songID"}, {"music_album", "AlbumDetailViewController", "albumID"},
        {"video", "VideoItemViewController", "videoID"},      {"forum_post", "PostSingleViewController", "postID"},
        {"forum", "ThreadViewController", "threadID"},        {"blog", "BlogCommentViewController", "blogID"},
    };
    for (const auto &line : byId) {
        if (type == QLatin1StringView(line.type))
            return idRoute(QString::fromLatin1(line.screen), QString::fromLatin1(line.key), item);
    }
    // A shared link leaves the site: it opens as it is, never with the member's token.
    if (type == QLatin1StringView("link"))
        return forWebLink(item.fLink.value_or(QString()));
    // Any other type, an empty one included, opens its site page, which is an empty link when the
    // item has no link.
    return forWebLink(sitePage(item));
}

FeedRoute forShare(const std::shared_ptr<Feed> &feed)
{
    return screenRoute(QStringLiteral("ShareViewController"), {{CurrentFeedKey, QVariant::fromValue(feed)}},
                       feed ? sitePage(*feed) : QString());
}

FeedRoute forProfile(qint32 userId)
{
    // A profile opened by id has no item, so it carries no fallback link.
    return screenRoute(QStringLiteral("FriendProfileViewController"), {{QStringLiteral("currentUserId"), userId}}, {});
}

FeedRoute forLinkImage(const QString &link)
{
    // This applies the same mobile-form and token steps as `sitePage`, but to any link it is
    // given.
    return forWebLink(Global::defaultGlobal().withLoginToken(ScreenRoutes::convertLinkToMobileLink(link)));
}

FeedRoute forReport(const Feed &feed)
{
    // A missing id or type is sent as 0 or an empty string.
    return forWebLink(
        Global::defaultGlobal().reportUrlForFeedWithFeedId(feed.fItemID.value_or(0), feed.fType.value_or(QString())));
}

FeedRoute forStatusComposer(const std::shared_ptr<User> &member)
{
    // The composer routes carry the member and no fallback link.
    return screenRoute(QStringLiteral("StatusViewController"), {{CurrentUserKey, QVariant::fromValue(member)}}, {});
}

FeedRoute forPhotoComposer(const std::shared_ptr<User> &member)
{
    return screenRoute(QStringLiteral("PostPhotoController"), {{CurrentUserKey, QVariant::fromValue(member)}}, {});
}

FeedRoute forPhotoViewer(const std::shared_ptr<Feed> &feed, const QStringList &images, int index, QObject *opener)
{
    const std::vector<std::shared_ptr<Photo>> photos =
        feed ? feed->photoForFeed : std::vector<std::shared_ptr<Photo>>();
    FeedRoute route = screenRoute(QStringLiteral("PhotoViewerController"),
                                  {{QStringLiteral("imageLinks"), images},
                                   {QStringLiteral("imageIndex"), index},
                                   {QStringLiteral("photoInfos"), QVariant::fromValue(photos)},
                                   {CurrentFeedKey, QVariant::fromValue(feed)},
                                   {QStringLiteral("photoViewerActionDelegate"), QVariant::fromValue(opener)}},
                                  feed ? sitePage(*feed) : QString());
    // The viewer is laid over the opening screen rather than pushed.
    route.overlay = true;
    return route;
}

bool canOpenPhotoViewer(const Feed &feed, qsizetype index)
{
    // With 3 photos, indexes 0 to 2 pass and -1 or 3 fail. An item with no photos rejects every
    // index.
    return index >= 0 && index < qsizetype(feed.photoForFeed.size());
}

}
