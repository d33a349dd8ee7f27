/*
 * Builds Route values: which screen to open, with which values, how it is presented, and which
 * site page stands in for it (`fallbackLink`). Most builders go through `screenRoute`, which fills
 * the screen, values and fallback, and `centerRoute`, which also marks the route Center. When the
 * site gave no positive id, `identified` and explicit id checks return a default Route. Site
 * addresses come from `sitePage`, which puts the configured site address in front of the path and
 * adds the login token. Two static tables drive the generic cases: item types with their own
 * screen and id key, read by `item`, and modules with native centre and right panels, read by
 * `module`. `conversation(mail, …)` also creates a User through the entity store.
 */
#include "core/routes.h"

#include "core/config.h"
#include "core/entitystore.h"
#include "core/global.h"

#include <QHash>

namespace ScreenNames {

const QStringList &all()
{
    // Every screen name in a fixed order, built on the first call and returned by reference.
    static const QStringList names{
        WebViewController,
        WebViewWithBackController,
        CenterViewController,
        CommentViewController,
        StatusViewController,
        ShareViewController,
        PhotoViewerController,
        PostPhotoController,
        ListAlbumViewController,
        ListPhotoViewController,
        ListWorldAlbumViewController,
        CreateAlbumViewController,
        ProfilePageViewController,
        FriendProfileViewController,
        FriendRequestsViewController,
        MemberViewController,
        PageViewController,
        PageContentViewController,
        ChatFriendListViewController,
        ChatViewController,
        MessageViewController,
        MessageViewWithBackViewController,
        NewSearchViewController,
        BlogViewController,
        BlogCommentViewController,
        BlogCategoryItemViewController,
        CategoryViewController,
        ForumViewController,
        ThreadViewController,
        PostSingleViewController,
        PostCommetViewController,
        SubForumViewController,
        NewThreadViewController,
        MarketPlaceViewController,
        MarketItemViewController,
        CreateListtingViewController,
        MusicViewController,
        MusicGenreViewController,
        SongDetailViewController,
        AlbumDetailViewController,
        GenreDetailViewController,
        AlbumMusicViewController,
        ListTrackAlbumVC,
        EvenListViewController,
        EventCategoryViewController,
        EventItemViewController,
        EventCategoryItemVC,
        EventCreatNewVC,
        VideoListViewController,
        VideoCategoryViewController,
        VideoItemViewController,
        VideoCategoryItemVC,
        VideoPlayerViewController,
    };
    return names;
}

}

namespace Routes {

namespace {

// One row of the item table: the screen that shows an item type, and the route key its id is
// stored under.
struct ItemScreen
{
    QString screen;
    QString idKey;
};

// The item types with a screen of their own; types not listed open their site page.
const QHash<QString, ItemScreen> &itemScreens()
{
    using namespace ScreenNames;
    // For example, type "event" with id 12 becomes EventItemViewController with EventID = 12. The
    // four types that share CommentViewController all store their id under ItemID; `item` adds
    // ItemType so the screen can tell them apart.
    static const QHash<QString, ItemScreen> screens{
        {QStringLiteral("user_status"), {CommentViewController, RouteKeys::ItemID}},
        {QStringLiteral("photo"), {CommentViewController, RouteKeys::ItemID}},
        {QStringLiteral("feed_comment"), {CommentViewController, RouteKeys::ItemID}},
        {QStringLiteral("link"), {CommentViewController, RouteKeys::ItemID}},
        {QStringLiteral("event"), {EventItemViewController, RouteKeys::EventID}},
        {QStringLiteral("marketplace"), {MarketItemViewController, RouteKeys::ListingID}},
        {QStringLiteral("music_song"), {SongDetailViewController, RouteKeys::SongID}},
        {QStringLiteral("music_album"), {AlbumDetailViewController, RouteKeys::AlbumID}},
        {QStringLiteral("video"), {VideoItemViewController, RouteKeys::VideoID}},
        {QStringLiteral("forum"), {ThreadViewController, RouteKeys::ThreadID}},
        {QStringLiteral("forum_post"), {PostSingleViewController, RouteKeys::PostID}},
        {QStringLiteral("blog"), {BlogCommentViewController, RouteKeys::BlogID}},
        {QStringLiteral("pages"), {PageContentViewController, RouteKeys::CurrentPageID}},
    };
    return screens;
}

// Modules with screens of their own: module name, centre screen, right panel.
struct NativeModule
{
    // Kept as a C string. `module` compares it through QLatin1String and `nativeModules` converts
    // it.
    const char *moduleName;
    QString center;
    QString right;
};

const std::vector<NativeModule> &nativeModuleTable()
{
    using namespace ScreenNames;
    // The order here is the order `nativeModules` reports, and `module` takes the first row whose
    // name matches.
    static const std::vector<NativeModule> modules{
        {"photo", ListAlbumViewController, ChatFriendListViewController},
        {"pages", PageViewController, ChatFriendListViewController},
        {"blog", BlogViewController, CategoryViewController},
        {"forum", ForumViewController, ChatFriendListViewController},
        {"marketplace", MarketPlaceViewController, ChatFriendListViewController},
        {"music", MusicViewController, MusicGenreViewController},
        {"event", EvenListViewController, EventCategoryViewController},
        {"video", VideoListViewController, VideoCategoryViewController},
    };
    return modules;
}

Route screenRoute(const QString &screen, const QVariantMap &values, const QString &fallback)
{
    // Presentation, navigation-bar and wrapping flags keep Route's own defaults. Callers change
    // them on the returned value.
    Route route;
    route.screen = screen;
    route.values = values;
    route.fallbackLink = fallback;
    return route;
}

Route centerRoute(const QString &screen, const QVariantMap &values, const QString &fallback)
{
    Route route = screenRoute(screen, values, fallback);
    route.presentation = Route::Presentation::Center;
    return route;
}

QString withToken(const QString &link)
{
    // Every site page built in this file passes through here, so its fallback opens with the
    // member's session as Global attaches it.
    return Global::defaultGlobal().withLoginToken(link);
}

// An address a member chose (a shared link): the site's own pages open with the member's session,
// anything else apart from it.
bool isSitePage(const QString &link)
{
    return Global::defaultGlobal().isSiteLink(link);
}

// A route to the item or member `id` names, or none when the site gave no id (null, missing and
// unreadable ids read 0): nothing is ever opened under a made-up id.
Route identified(qint32 id, Route route)
{
    // For example, profile(0) or profile(-3) gives a default Route. Callers such as feedRow and
    // the push router test it with isValid().
    return id > 0 ? std::move(route) : Route{};
}

// An item known without its address still opens something: the site's front page.
QString orFrontPage(const QString &link)
{
    // An empty link becomes the site's "/mobile/" page. With no configured site that page is "" as
    // well.
    return link.isEmpty() ? sitePage(QStringLiteral("/mobile/")) : link;
}

}

QString convertLinkToMobileLink(const QString &link)
{
    // With no configured site the link comes back unchanged.
    const QString site = Config::siteUrl();
    if (site.isEmpty())
        return link;
    // The site address ends with "/": "<site>blog/7/" becomes "<site>mobile/blog/7/".
    QString mobile = link;
    // replace rewrites every occurrence of the site address in the link. A link on another host
    // contains none and comes back unchanged.
    return mobile.replace(site, site + QStringLiteral("mobile/"));
}

QString sitePage(const QString &doPath)
{
    const QString site = Config::siteUrl();
    if (site.isEmpty())
        return {};
    // For example, doPath "/mobile/search/" gives "<site>index.php?do=/mobile/search/" plus the
    // token. With no site configured the result is "", and no token is added.
    return withToken(site + QStringLiteral("index.php?do=") + doPath);
}

QString memberPage(qint32 userId)
{
    // For example, user 42 gives the "/mobile/user/profile/user_42/" page.
    return sitePage(QStringLiteral("/mobile/user/profile/user_%1/").arg(userId));
}

QString itemPage(const Feed &feed)
{
    const QString link = feed.fLink.value_or(QString());
    // A feed whose link is missing or empty has no page, so the result is "" rather than a bare
    // token.
    if (link.isEmpty())
        return {};
    return withToken(convertLinkToMobileLink(link));
}

Route webPage(const QString &link)
{
    // The same link is both what the web screen loads and the route's fallback.
    return screenRoute(ScreenNames::WebViewWithBackController, {{RouteKeys::LinkForWebView, link}}, link);
}

namespace {

// A title given by the caller goes with the route; none leaves the screen its own.
QVariantMap withTitle(QVariantMap values, const QString &title)
{
    // An empty title leaves the Title key out, so the screen keeps its own title instead of
    // showing a blank one.
    if (!title.isEmpty())
        values.insert(RouteKeys::Title, title);
    return values;
}

}

Route webHtml(const QString &html, const QString &title)
{
    // Embedded HTML has no address to fall back on, so the fallback is empty.
    return screenRoute(ScreenNames::WebViewWithBackController, withTitle({{RouteKeys::EmbedString, html}}, title),
                       QString());
}

Route isolatedWebPage(const QString &link, const QString &title)
{
    // Isolated marks the page to open apart from the member's session; `linkPreview` and `feedRow`
    // use this route for links off the site.
    return screenRoute(ScreenNames::WebViewWithBackController,
                       withTitle({{RouteKeys::LinkForWebView, link}, {RouteKeys::Isolated, true}}, title), link);
}

Route centerWebPage(const QString &link, bool wrapped)
{
    Route route = centerRoute(ScreenNames::WebViewController, {{RouteKeys::LinkForWebView, link}}, link);
    // The flag is carried as given and is read by whoever presents the route.
    route.wrapsInNavigation = wrapped;
    return route;
}

Route profile(qint32 userId)
{
    // Only a positive id gives a route. The member's site profile stands in for the screen.
    return identified(userId,
                      screenRoute(ScreenNames::FriendProfileViewController, {{RouteKeys::CurrentUserId, userId}},
                                  memberPage(userId)));
}

Route ownProfile(qint32 userId, const std::shared_ptr<User> &member)
{
    QVariantMap values{{RouteKeys::CurrentUserId, userId}};
    // A null member leaves CurrentUser out, so the key is never stored with a null pointer.
    if (member)
        values.insert(RouteKeys::CurrentUser, QVariant::fromValue(member));
    return centerRoute(ScreenNames::ProfilePageViewController, values, memberPage(userId));
}

Route member(qint32 userId, const std::shared_ptr<User> &signedIn)
{
    // Anyone other than the signed-in member, or any member when nobody is signed in, gets the
    // friend-profile screen. For example, a signed-in uID 5 asking for 5 gets
    // ProfilePageViewController, pushed rather than placed in the centre. A missing uID reads 0
    // and never equals a positive id.
    if (!signedIn || signedIn->uID.value_or(0) != userId)
        return profile(userId);
    Route route = ownProfile(userId, signedIn);
    route.presentation = Route::Presentation::Push;
    return route;
}

Route memberList(const QString &superView, qint32 pageId, qint32 friendId)
{
    // A superView of exactly "PageView" falls back to the page's likes; any other value falls back
    // to the friend's friend list.
    const QString fallback = superView == QLatin1StringView("PageView")
        ? sitePage(QStringLiteral("/mobile/pages/%1/like/").arg(pageId))
        : sitePage(QStringLiteral("/mobile/user/profile/user_%1/friend/").arg(friendId));
    return screenRoute(
        ScreenNames::MemberViewController,
        {{RouteKeys::SuperView, superView}, {RouteKeys::CurrentPageId, pageId}, {RouteKeys::CurrentFriendId, friendId}},
        fallback);
}

Route item(const QString &type, qint32 id, const QString &fallbackLink)
{
    // A type that is not in the table opens whatever fallback was given in a web view, before any
    // id is looked at.
    const auto screen = itemScreens().constFind(type);
    if (screen == itemScreens().cend())
        return webPage(fallbackLink);
    // Without its id the item is known only by its page, if the site gave one.
    if (id <= 0)
        return fallbackLink.isEmpty() ? Route{} : webPage(fallbackLink);
    // For example, item("blog", 7, "") gives BlogCommentViewController with BlogID 7, and the
    // front page as its fallback.
    Route route = screenRoute(screen->screen, {{screen->idKey, id}}, orFrontPage(fallbackLink));
    // Several types share the comment screen, so the type goes along with the id.
    if (route.screen == ScreenNames::CommentViewController)
        route.values.insert(RouteKeys::ItemType, type);
    // A page opened from an item is pushed, so it gets IsNeededToPushBack true; `page` sets false
    // for the centre.
    if (route.screen == ScreenNames::PageContentViewController)
        route.values.insert(RouteKeys::IsNeededToPushBack, true);
    return route;
}

Route itemComments(qint32 id, const std::optional<QString> &type)
{
    if (id <= 0)
        return {};
    // A push carries no item address, so the front page stands in.
    Route route = screenRoute(ScreenNames::CommentViewController, {{RouteKeys::ItemID, id}}, orFrontPage({}));
    if (type)
        route.values.insert(RouteKeys::ItemType, *type);
    return route;
}

Route comments(const std::shared_ptr<Feed> &feed)
{
    // The feed is taken as it is, null included. The fallback is its item page, or the front page
    // when it has none.
    Route route = screenRoute(ScreenNames::CommentViewController, {{RouteKeys::CurrentFeed, QVariant::fromValue(feed)}},
                              orFrontPage(feed ? itemPage(*feed) : QString()));
    route.hidesNavigationBar = true;
    return route;
}

Route share(const std::shared_ptr<Feed> &feed)
{
    // Only a feed with a positive item id can be shared.
    if (!feed || feed->fItemID.value_or(0) <= 0)
        return {};
    return screenRoute(ScreenNames::ShareViewController, {{RouteKeys::CurrentFeed, QVariant::fromValue(feed)}},
                       orFrontPage(feed ? itemPage(*feed) : QString()));
}

Route photoViewer(const std::shared_ptr<Feed> &feed, const QStringList &images, int index, QObject *actionDelegate)
{
    // The feed's photo list, or an empty list when there is no feed.
    const std::vector<std::shared_ptr<Photo>> photos =
        feed ? feed->photoForFeed : std::vector<std::shared_ptr<Photo>>();
    // Without a feed the like and comment counts are 0, and missing counts also read 0.
    Route route = screenRoute(ScreenNames::PhotoViewerController,
                              {{RouteKeys::ImageLinks, images},
                               {RouteKeys::ImageIndex, index},
                               {RouteKeys::PhotoInfos, QVariant::fromValue(photos)},
                               {RouteKeys::CurrentFeed, QVariant::fromValue(feed)},
                               {RouteKeys::NumberLikes, feed ? feed->fNumberLikes.value_or(0) : 0},
                               {RouteKeys::NumberComments, feed ? feed->fNumberComments.value_or(0) : 0}},
                              orFrontPage(feed ? itemPage(*feed) : QString()));
    // The delegate is added only when one is given, so a missing delegate leaves no null QObject
    // value in the map.
    if (actionDelegate)
        route.values.insert(RouteKeys::PhotoViewerActionDelegate, QVariant::fromValue(actionDelegate));
    route.presentation = Route::Presentation::Overlay;
    return route;
}

Route photoViewer(const QStringList &images, int index, const std::vector<std::shared_ptr<Photo>> &photos)
{
    // A list's photos have no item page of their own to stand in for the viewer.
    Route route = screenRoute(ScreenNames::PhotoViewerController,
                              {{RouteKeys::ImageLinks, images},
                               {RouteKeys::ImageIndex, index},
                               {RouteKeys::PhotoInfos, QVariant::fromValue(photos)}},
                              orFrontPage(QString()));
    route.presentation = Route::Presentation::Overlay;
    return route;
}

bool canOpenPhotoViewer(const QStringList &images, qsizetype index)
{
    // The index must point at a non-empty link. For example, ["a", ""] with index 1 gives false,
    // and index 2 gives false.
    return index >= 0 && index < images.size() && !images.at(index).isEmpty();
}

namespace {

// The site's photo pages stand in for the photo lists.
QString photoPage(const QString &view, qint32 userId, qint32 pageId)
{
    // Profile gives the member's photos and Page gives the page's photos. Any other view gives the
    // general photo page.
    if (view == PhotoViews::Profile)
        return sitePage(QStringLiteral("/mobile/user/profile/user_%1/photo/").arg(userId));
    if (view == PhotoViews::Page)
        return sitePage(QStringLiteral("/mobile/pages/%1/photo/").arg(pageId));
    return sitePage(QStringLiteral("/mobile/photo/"));
}

}

Route albums(const QString &superViewName, qint32 userId, qint32 pageId)
{
    Route route = screenRoute(ScreenNames::ListAlbumViewController,
                              {{RouteKeys::SuperViewName, superViewName},
                               {RouteKeys::CurrentUserID, userId},
                               {RouteKeys::CurrentPageID, pageId}},
                              photoPage(superViewName, userId, pageId));
    route.hidesNavigationBar = true;
    return route;
}

Route albumPhotos(qint32 albumId, const QString &albumName)
{
    Route route = screenRoute(ScreenNames::ListPhotoViewController,
                              {{RouteKeys::CurrentAlbumID, albumId}, {RouteKeys::CurrentAlbumName, albumName}},
                              sitePage(QStringLiteral("/mobile/photo/album/%1/").arg(albumId)));
    route.hidesNavigationBar = true;
    return route;
}

Route recentPhotos(const QString &parentView, qint32 userId, qint32 pageId)
{
    Route route = screenRoute(
        ScreenNames::ListPhotoViewController,
        {{RouteKeys::ParentView, parentView}, {RouteKeys::CurrentUserId, userId}, {RouteKeys::CurrentPageId, pageId}},
        photoPage(parentView, userId, pageId));
    route.hidesNavigationBar = true;
    return route;
}

// Nobody to chat with means no route. Outside mail mode the mail needs a positive user id. In mail
// mode a positive thread id is enough, so user 0 with thread 9 still opens.
Route conversation(const std::shared_ptr<Mail> &mail, bool mailMode)
{
    // A conversation with nobody: no member to chat with, and in mail mode no thread either.
    if (!mail || (mail->mUserID.value_or(0) <= 0 && (!mailMode || mail->mThreadID.value_or(0) <= 0)))
        return {};
    // A fresh User is created through the entity store from the mail's sender fields, so the chat
    // screen has a friend object.
    auto user = EntityStore::shared().create<User>();
    user->uID = mail->mUserID;
    user->uImage = mail->mUserImageUrl;
    user->uFullName = mail->mUserName;

    Route route = screenRoute(ScreenNames::ChatViewController, {{RouteKeys::CurrentFriend, QVariant::fromValue(user)}},
                              QString());
    // In mail mode the thread page is the fallback and IsUserBlocked is set to false. Otherwise
    // the mail's own blocked flag is used, with the member's page as the fallback.
    if (mailMode) {
        route.values.insert(RouteKeys::CurrentMail, QVariant::fromValue(mail));
        route.values.insert(RouteKeys::IsUserBlocked, false);
        route.fallbackLink = sitePage(QStringLiteral("/mobile/mail/thread_%1/").arg(mail->mThreadID.value_or(0)));
    } else {
        route.values.insert(RouteKeys::IsUserBlocked, mail->mIsUserBlocked.value_or(false));
        route.fallbackLink = memberPage(mail->mUserID.value_or(0));
    }
    return route;
}

Route conversation(qint32 friendId, qint32 threadId)
{
    // Only friendId is checked. A threadId of 0 still goes into the values and gives the
    // "thread_0" fallback.
    return identified(
        friendId,
        screenRoute(ScreenNames::ChatViewController,
                    {{RouteKeys::NotificationFriendId, friendId}, {RouteKeys::NotificationThreadId, threadId}},
                    sitePage(QStringLiteral("/mobile/mail/thread_%1/").arg(threadId))));
}

Route conversationWith(const std::shared_ptr<User> &member)
{
    // A null member, or one with no uID, reads 0, and `identified` turns that into an invalid
    // route.
    const qint32 memberId = member ? member->uID.value_or(0) : 0;
    return identified(
        memberId,
        screenRoute(ScreenNames::ChatViewController,
                    {{RouteKeys::CurrentFriend, QVariant::fromValue(member)}, {RouteKeys::IsUserBlocked, false}},
                    memberPage(memberId)));
}

Route statusComposer(const std::shared_ptr<User> &member, const QString &wallKind)
{
    // The same route as the plain composer, with the wall kind added on top.
    Route route = statusComposer(member);
    route.values.insert(RouteKeys::ParentViewString, wallKind);
    return route;
}

Route statusComposer(const std::shared_ptr<User> &member)
{
    return screenRoute(ScreenNames::StatusViewController, {{RouteKeys::CurrentUser, QVariant::fromValue(member)}},
                       sitePage(QStringLiteral("/mobile/")));
}

namespace {

// A composer route made to post on an event's wall.
Route onEventWall(Route route, qint32 eventId, qint32 ownerId)
{
    // insert replaces any ParentViewString the composer already set, so the event wall wins.
    route.values.insert(RouteKeys::ParentViewString, WallKinds::EventStatus);
    route.values.insert(RouteKeys::CurrentEventOwnerID, ownerId);
    route.values.insert(RouteKeys::CurrentEventID, eventId);
    return route;
}

}

Route eventStatusComposer(qint32 eventId, qint32 ownerId, const std::shared_ptr<User> &member)
{
    return onEventWall(statusComposer(member), eventId, ownerId);
}

Route photoComposer(const std::shared_ptr<User> &member, bool fromProfile)
{
    Route route = screenRoute(ScreenNames::PostPhotoController, {{RouteKeys::CurrentUser, QVariant::fromValue(member)}},
                              sitePage(QStringLiteral("/mobile/photo/")));
    route.hidesNavigationBar = true;
    if (fromProfile)
        route.values.insert(RouteKeys::ParentViewString, WallKinds::MyProfile);
    return route;
}

Route friendPhotoComposer(const std::shared_ptr<User> &friendUser)
{
    // insert replaces whatever ParentViewString `photoComposer` set.
    Route route = photoComposer(friendUser);
    route.values.insert(RouteKeys::ParentViewString, WallKinds::FriendProfile);
    return route;
}

Route pagePhotoComposer(const std::shared_ptr<Page> &page, const std::shared_ptr<User> &member)
{
    Route route = photoComposer(member);
    route.values.insert(RouteKeys::ParentViewString, WallKinds::PageProfile);
    route.values.insert(RouteKeys::CurrentPage, QVariant::fromValue(page));
    // A null page gives id 0, while CurrentPage holds the null pointer.
    route.values.insert(RouteKeys::CurrentPageId, page ? page->pID.value_or(0) : 0);
    return route;
}

Route pageStatusComposer(const std::shared_ptr<Page> &page, const std::shared_ptr<User> &member)
{
    Route route = statusComposer(member, WallKinds::PageProfile);
    route.values.insert(RouteKeys::CurrentPage, QVariant::fromValue(page));
    route.values.insert(RouteKeys::CurrentPageId, page ? page->pID.value_or(0) : 0);
    return route;
}

Route eventPhotoComposer(qint32 eventId, qint32 ownerId, const std::shared_ptr<User> &member)
{
    return onEventWall(photoComposer(member), eventId, ownerId);
}

Route albumPicker()
{
    Route route = screenRoute(ScreenNames::ListWorldAlbumViewController, {}, QString());
    route.hidesNavigationBar = true;
    return route;
}

Route newAlbum()
{
    Route route = screenRoute(ScreenNames::CreateAlbumViewController, {}, QString());
    route.hidesNavigationBar = true;
    return route;
}

Route song(qint32 songId, const QVariant &song)
{
    return screenRoute(ScreenNames::SongDetailViewController,
                       {{RouteKeys::SongID, songId}, {RouteKeys::CurrentObj, song}},
                       sitePage(QStringLiteral("/music/play/id_%1/").arg(songId)));
}

Route trackList(qint32 albumId, const QVariant &album)
{
    return screenRoute(ScreenNames::ListTrackAlbumVC, {{RouteKeys::AlbumObj, album}},
                       sitePage(QStringLiteral("/music/album/id_%1/").arg(albumId)));
}

Route musicGenre(qint32 genreId, const QString &name)
{
    return screenRoute(ScreenNames::GenreDetailViewController,
                       {{RouteKeys::GenreID, genreId}, {RouteKeys::NameGenre, name}},
                       sitePage(QStringLiteral("/mobile/music/genre_%1/").arg(genreId)));
}

Route musicAlbums(const QString &type, const QString &name)
{
    // Any type other than exactly "my" shows all albums.
    const bool mine = type == QLatin1StringView("my");
    return screenRoute(
        ScreenNames::AlbumMusicViewController,
        {{RouteKeys::AlbumType, mine ? QStringLiteral("my") : QStringLiteral("all")}, {RouteKeys::Name, name}},
        sitePage(mine ? QStringLiteral("/mobile/music/browse/album/view_my/")
                      : QStringLiteral("/mobile/music/browse/album/")));
}

Route musicAlbum(qint32 albumId, const QVariant &album)
{
    Route route =
        item(QStringLiteral("music_album"), albumId, sitePage(QStringLiteral("/music/album/id_%1/").arg(albumId)));
    // CurrentObj is added to whichever route `item` returned, the web-page one included.
    route.values.insert(RouteKeys::CurrentObj, album);
    return route;
}

Route newListing()
{
    return screenRoute(ScreenNames::CreateListtingViewController, {}, sitePage(QStringLiteral("/marketplace/add/")));
}

Route newEvent()
{
    return screenRoute(ScreenNames::EventCreatNewVC, {}, sitePage(QStringLiteral("/event/add/")));
}

Route report(const Feed &feed)
{
    // A missing id reads 0 and a missing type reads "". The overload below turns id 0 into an
    // invalid route.
    return report(feed.fItemID.value_or(0), feed.fType.value_or(QString()));
}

Route report(qint32 itemId, const QString &type)
{
    return identified(itemId, webPage(Global::defaultGlobal().reportUrlForFeedWithFeedId(itemId, type)));
}

Route linkPreview(const QString &link)
{
    // A link off the site opens isolated and unchanged. A site link is rewritten to its mobile
    // form and gets the token.
    if (!isSitePage(link))
        return isolatedWebPage(link);
    return webPage(withToken(convertLinkToMobileLink(link)));
}

Route feedRow(const std::shared_ptr<Feed> &feed, const std::shared_ptr<User> &signedIn)
{
    if (!feed)
        return {};
    const Feed &entry = *feed;
    const QString type = entry.fType.value_or(QString());
    // Statuses, photos, feed comments and any shared entry open their comments when the item id is
    // positive. Otherwise they open their page, or nothing when there is no page.
    if (type == QLatin1StringView("photo") || type == QLatin1StringView("user_status") ||
        type == QLatin1StringView("feed_comment") || entry.shareInfoForFeed) {
        if (entry.fItemID.value_or(0) > 0)
            return comments(feed);
        const QString page = itemPage(entry);
        return page.isEmpty() ? Route{} : webPage(page);
    }
    if (type == QLatin1StringView("friend")) {
        const QString page = itemPage(entry);
        const qint32 friendId = entry.fFriendID.value_or(0);
        // A friend entry opens that member. When the entry has a page, that page replaces the
        // member page as the fallback.
        Route route = friendId > 0 ? member(friendId, signedIn) : Route{};
        if (!route.isValid())
            return page.isEmpty() ? Route{} : webPage(page);
        if (!page.isEmpty())
            route.fallbackLink = page;
        return route;
    }
    // A shared link opens as it is, never with the member's token, and one that leaves the site
    // opens apart from the member's session.
    if (type == QLatin1StringView("link")) {
        const QString link = entry.fLink.value_or(QString());
        return isSitePage(link) ? webPage(link) : isolatedWebPage(link);
    }
    // Every other type goes through the item table, with the entry's page as the fallback.
    return item(type, entry.fItemID.value_or(0), itemPage(entry));
}

Route pageWallRow(const std::shared_ptr<Feed> &feed, const std::shared_ptr<User> &signedIn)
{
    // Comments written on a page's wall open with their comments, as statuses do.
    if (feed && feed->fType == QStringLiteral("pages_comment"))
        return comments(feed);
    return feedRow(feed, signedIn);
}

Route notification(const Notification &notification)
{
    const QString page = withToken(convertLinkToMobileLink(notification.nLink.value_or(QString())));
    // A notification with no item type is about a member.
    if (!notification.nItemType) {
        Route route = profile(notification.nUserID.value_or(0));
        // Without the member's id the notification opens its own page, if the site gave one.
        if (!route.isValid())
            return page.isEmpty() ? Route{} : webPage(page);
        if (!page.isEmpty())
            route.fallbackLink = page;
        return route;
    }
    // The notification's page is the fallback. For example, type "video" with id 3 gives
    // VideoItemViewController with VideoID 3.
    return item(*notification.nItemType, notification.nItemID.value_or(0), page);
}

Route homeFeed(bool showFriendRequests)
{
    Route route = homeFeedOfShell(showFriendRequests);
    // The same route the shell uses, plus the site's mobile front page as its fallback.
    route.fallbackLink = sitePage(QStringLiteral("/mobile/"));
    return route;
}

Route homeFeedOfShell(bool showFriendRequests)
{
    QVariantMap values;
    if (showFriendRequests)
        values.insert(RouteKeys::IsNeedToShowFriendRequest, true);
    // No fallback here, so a route the shell builds for itself never points at a site page.
    return centerRoute(ScreenNames::CenterViewController, values, QString());
}

Route inbox()
{
    return centerRoute(ScreenNames::MessageViewWithBackViewController, {}, sitePage(QStringLiteral("/mobile/mail/")));
}

Route page(qint32 pageId)
{
    // A non-positive page id gives an invalid route.
    if (pageId <= 0)
        return {};
    // In the centre there is nothing to go back to, so IsNeededToPushBack is false. `pushedPage`
    // sets it to true.
    return centerRoute(ScreenNames::PageContentViewController,
                       {{RouteKeys::CurrentPageID, pageId}, {RouteKeys::IsNeededToPushBack, false}},
                       sitePage(QStringLiteral("/mobile/pages/%1/").arg(pageId)));
}

Route pushedPage(qint32 pageId)
{
    if (pageId <= 0)
        return {};
    return screenRoute(ScreenNames::PageContentViewController,
                       {{RouteKeys::CurrentPageID, pageId}, {RouteKeys::IsNeededToPushBack, true}},
                       sitePage(QStringLiteral("/mobile/pages/%1/").arg(pageId)));
}

Route rightPanel(const QString &screen)
{
    // Right-panel routes carry no values and no fallback.
    Route route = screenRoute(screen, {}, {});
    route.presentation = Route::Presentation::Right;
    return route;
}

Route chatFriendList()
{
    return rightPanel(ScreenNames::ChatFriendListViewController);
}

PanelRoutes module(const QString &moduleName, const QString &link)
{
    // The defaults are the link in a centre web view and the chat list on the right. For example,
    // "music" gives MusicViewController and MusicGenreViewController, while a module that is not
    // in the table keeps both defaults.
    PanelRoutes panels{centerWebPage(link), chatFriendList()};
    for (const NativeModule &native : nativeModuleTable()) {
        if (moduleName != QLatin1String(native.moduleName))
            continue;
        panels.center = centerRoute(native.center, {}, link);
        // The album list needs to know it was opened from the side panel.
        if (native.center == ScreenNames::ListAlbumViewController)
            panels.center.values.insert(RouteKeys::SuperViewName, PhotoViews::Sidebar);
        panels.right = rightPanel(native.right);
        break;
    }
    return panels;
}

Route blogCategory(qint32 categoryId, const QString &name)
{
    return screenRoute(ScreenNames::BlogCategoryItemViewController,
                       {{RouteKeys::CategoryID, categoryId}, {RouteKeys::NameCategory, name}},
                       sitePage(QStringLiteral("/mobile/blog/category_%1/").arg(categoryId)));
}

Route eventCategory(qint32 categoryId, const QString &name)
{
    return screenRoute(ScreenNames::EventCategoryItemVC,
                       {{RouteKeys::CategoryID, categoryId}, {RouteKeys::NameCategory, name}},
                       sitePage(QStringLiteral("/mobile/event/category_%1/").arg(categoryId)));
}

Route videoCategory(qint32 categoryId, const QString &name)
{
    return screenRoute(ScreenNames::VideoCategoryItemVC,
                       {{RouteKeys::CategoryID, categoryId}, {RouteKeys::NameCategory, name}},
                       sitePage(QStringLiteral("/mobile/video/category_%1/").arg(categoryId)));
}

Route videoPlayer(const QUrl &address, const QString &title)
{
    // FullyEncoded keeps reserved characters percent-encoded in the link that is passed on.
    const QString link = address.toString(QUrl::FullyEncoded);
    Route route = screenRoute(ScreenNames::VideoPlayerViewController,
                              withTitle({{RouteKeys::LinkForWebView, link}}, title), link);
    route.presentation = Route::Presentation::Overlay;
    return route;
}

namespace {

QString threadPage(qint32 threadId)
{
    return sitePage(QStringLiteral("/mobile/forum/thread_%1/").arg(threadId));
}

} // namespace

Route forumThread(qint32 threadId, const QString &title)
{
    Route route = item(QStringLiteral("forum"), threadId, threadPage(threadId));
    // A title is added only when non-empty, so the thread screen otherwise keeps its own.
    if (!title.isEmpty())
        route.values.insert(RouteKeys::ThreadTitle, title);
    return route;
}

Route forumPost(qint32 postId)
{
    return item(QStringLiteral("forum_post"), postId, sitePage(QStringLiteral("/mobile/forum/post_%1/").arg(postId)));
}

Route replyComposer(qint32 threadId, const QString &quote)
{
    return screenRoute(ScreenNames::PostCommetViewController,
                       {{RouteKeys::ThreadID, threadId}, {RouteKeys::Quote, quote}}, threadPage(threadId));
}

Route subForum(qint32 forumId, const QString &title)
{
    return screenRoute(ScreenNames::SubForumViewController, {{RouteKeys::ForumID, forumId}, {RouteKeys::Title, title}},
                       sitePage(QStringLiteral("/mobile/forum/%1/").arg(forumId)));
}

Route newThread(qint32 forumId)
{
    return screenRoute(ScreenNames::NewThreadViewController, {{RouteKeys::ForumID, forumId}},
                       sitePage(QStringLiteral("/mobile/forum/post/id_%1/").arg(forumId)));
}

Route sharePost(qint32 postId, const QString &type, qint32 threadId)
{
    // The post is described by a plain map, and CurrentFeed holds a null Feed pointer, so the
    // share screen works from this map.
    const QVariantMap post{{QStringLiteral("pPostID"), postId},
                           {QStringLiteral("pTypeForReport"), type},
                           {QStringLiteral("pThreadID"), threadId}};
    return screenRoute(ScreenNames::ShareViewController,
                       {{RouteKeys::CurrentFeed, QVariant::fromValue(std::shared_ptr<Feed>())},
                        {RouteKeys::CurrentPostObj, post},
                        {RouteKeys::AutoPopView, true}},
                       threadPage(threadId));
}

Route search()
{
    Route route = screenRoute(ScreenNames::NewSearchViewController, {}, sitePage(QStringLiteral("/mobile/search/")));
    route.presentation = Route::Presentation::Overlay;
    return route;
}

QStringList nativeModules()
{
    QStringList names;
    for (const NativeModule &native : nativeModuleTable())
        names.append(QLatin1String(native.moduleName));
    return names;
}

QStringList itemTypes()
{
    // QHash keys come in no defined order; sorting gives callers the same list on every call.
    QStringList types = itemScreens().keys();
    types.sort();
    return types;
}

}
