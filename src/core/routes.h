#pragma once

#include "core/entities.h"
#include "core/screenfactory.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

// Every screen a route may name, by class name: a screen registers with the ScreenFactory under
// this name, and routes name it only through these constants.
namespace ScreenNames {
// The shell's own screens.
inline const QString WebViewController = QStringLiteral("WebViewController");
inline const QString WebViewWithBackController = QStringLiteral("WebViewWithBackController");
// The feed.
inline const QString CenterViewController = QStringLiteral("CenterViewController");
inline const QString CommentViewController = QStringLiteral("CommentViewController");
inline const QString StatusViewController = QStringLiteral("StatusViewController");
inline const QString ShareViewController = QStringLiteral("ShareViewController");
// Photos.
inline const QString PhotoViewerController = QStringLiteral("PhotoViewerController");
inline const QString PostPhotoController = QStringLiteral("PostPhotoController");
inline const QString ListAlbumViewController = QStringLiteral("ListAlbumViewController");
inline const QString ListPhotoViewController = QStringLiteral("ListPhotoViewController");
inline const QString ListWorldAlbumViewController = QStringLiteral("ListWorldAlbumViewController");
inline const QString CreateAlbumViewController = QStringLiteral("CreateAlbumViewController");
// People and pages.
inline const QString ProfilePageViewController = QStringLiteral("ProfilePageViewController");
inline const QString FriendProfileViewController = QStringLiteral("FriendProfileViewController");
inline const QString FriendRequestsViewController = QStringLiteral("FriendRequestsViewController");
inline const QString MemberViewController = QStringLiteral("MemberViewController");
inline const QString PageViewController = QStringLiteral("PageViewController");
inline const QString PageContentViewController = QStringLiteral("PageContentViewController");
// Conversations.
inline const QString ChatFriendListViewController = QStringLiteral("ChatFriendListViewController");
inline const QString ChatViewController = QStringLiteral("ChatViewController");
inline const QString MessageViewController = QStringLiteral("MessageViewController");
inline const QString MessageViewWithBackViewController = QStringLiteral("MessageViewWithBackViewController");
// Search.
inline const QString NewSearchViewController = QStringLiteral("NewSearchViewController");
// The other modules: their lists, right panels and item screens.
inline const QString BlogViewController = QStringLiteral("BlogViewController");
inline const QString BlogCommentViewController = QStringLiteral("BlogCommentViewController");
inline const QString BlogCategoryItemViewController = QStringLiteral("BlogCategoryItemViewController");
inline const QString CategoryViewController = QStringLiteral("CategoryViewController");
inline const QString ForumViewController = QStringLiteral("ForumViewController");
inline const QString ThreadViewController = QStringLiteral("ThreadViewController");
inline const QString PostSingleViewController = QStringLiteral("PostSingleViewController");
inline const QString PostCommetViewController = QStringLiteral("PostCommetViewController");
inline const QString SubForumViewController = QStringLiteral("SubForumViewController");
inline const QString NewThreadViewController = QStringLiteral("NewThreadViewController");
inline const QString MarketPlaceViewController = QStringLiteral("MarketPlaceViewController");
inline const QString MarketItemViewController = QStringLiteral("MarketItemViewController");
inline const QString CreateListtingViewController = QStringLiteral("CreateListtingViewController");
inline const QString MusicViewController = QStringLiteral("MusicViewController");
inline const QString MusicGenreViewController = QStringLiteral("MusicGenreViewController");
inline const QString SongDetailViewController = QStringLiteral("SongDetailViewController");
inline const QString AlbumDetailViewController = QStringLiteral("AlbumDetailViewController");
inline const QString GenreDetailViewController = QStringLiteral("GenreDetailViewController");
inline const QString AlbumMusicViewController = QStringLiteral("AlbumMusicViewController");
inline const QString ListTrackAlbumVC = QStringLiteral("ListTrackAlbumVC");
inline const QString EvenListViewController = QStringLiteral("EvenListViewController");
inline const QString EventCategoryViewController = QStringLiteral("EventCategoryViewController");
inline const QString EventItemViewController = QStringLiteral("EventItemViewController");
inline const QString EventCategoryItemVC = QStringLiteral("EventCategoryItemVC");
inline const QString EventCreatNewVC = QStringLiteral("EventCreatNewVC");
inline const QString VideoListViewController = QStringLiteral("VideoListViewController");
inline const QString VideoCategoryViewController = QStringLiteral("VideoCategoryViewController");
inline const QString VideoItemViewController = QStringLiteral("VideoItemViewController");
inline const QString VideoCategoryItemVC = QStringLiteral("VideoCategoryItemVC");
inline const QString VideoPlayerViewController = QStringLiteral("VideoPlayerViewController");

// Every name above.
const QStringList &all();
}

// The values routes set on screens: setter names without "set" ({"currentUserId": 5} stands for
// setCurrentUserId(5)). The type each carries is noted beside it.
namespace RouteKeys {
inline const QString LinkForWebView = QStringLiteral("linkForWebView"); // QString
inline const QString EmbedString = QStringLiteral("embedString"); // QString
inline const QString Isolated = QStringLiteral("isolated"); // bool
// QString: what a web or player screen's bar calls what it shows, in place of the page's own title
inline const QString Title = QStringLiteral("title");
inline const QString CurrentFeed = QStringLiteral("currentFeed"); // std::shared_ptr<Feed>
inline const QString CurrentUser = QStringLiteral("currentUser"); // std::shared_ptr<User>
inline const QString CurrentUserId = QStringLiteral("currentUserId"); // int
inline const QString CurrentFriend = QStringLiteral("currentFriend"); // std::shared_ptr<User>
inline const QString CurrentMail = QStringLiteral("currentMail"); // std::shared_ptr<Mail>
inline const QString IsUserBlocked = QStringLiteral("isUserBlocked"); // bool
inline const QString NotificationFriendId = QStringLiteral("notificationFriendId"); // int
inline const QString NotificationThreadId = QStringLiteral("notificationThreadId"); // int
inline const QString ItemID = QStringLiteral("itemID"); // int
inline const QString ItemType = QStringLiteral("itemType"); // QString
inline const QString EventID = QStringLiteral("eventID"); // int
inline const QString ListingID = QStringLiteral("listtingID"); // int
inline const QString SongID = QStringLiteral("songID"); // int
inline const QString AlbumID = QStringLiteral("albumID"); // int
// std::shared_ptr<SongObject> of the song screen, std::shared_ptr<AlbumObject> of the album screen (music)
inline const QString CurrentObj = QStringLiteral("currentObj");
inline const QString GenreID = QStringLiteral("genreID"); // int
inline const QString NameGenre = QStringLiteral("nameGenre"); // QString
inline const QString Name = QStringLiteral("name"); // QString
inline const QString AlbumType = QStringLiteral("albumType"); // QString: "all" or "my"
inline const QString AlbumObj = QStringLiteral("albumObj"); // std::shared_ptr<AlbumObject> (music)
inline const QString VideoID = QStringLiteral("videoID"); // int
inline const QString ThreadID = QStringLiteral("threadID"); // int
inline const QString ThreadTitle = QStringLiteral("threadTitle"); // QString, as the site sent it
inline const QString PostID = QStringLiteral("postID"); // int
inline const QString ForumID = QStringLiteral("forumID"); // int
inline const QString Quote = QStringLiteral("quote"); // QString
// A forum post to share: {"pPostID": int, "pTypeForReport": QString, "pThreadID": int}.
inline const QString CurrentPostObj = QStringLiteral("currentPostObj"); // QVariantMap
inline const QString AutoPopView = QStringLiteral("autoPopView"); // bool
inline const QString BlogID = QStringLiteral("blogID"); // int
inline const QString CategoryID = QStringLiteral("categoryID"); // int
inline const QString NameCategory = QStringLiteral("nameCategory"); // QString
inline const QString ImageLinks = QStringLiteral("imageLinks"); // QStringList
inline const QString ImageIndex = QStringLiteral("imageIndex"); // int
inline const QString PhotoInfos = QStringLiteral("photoInfos"); // std::vector<std::shared_ptr<Photo>>
inline const QString NumberLikes = QStringLiteral("numberLikes"); // int
inline const QString NumberComments = QStringLiteral("numberComments"); // int
inline const QString PhotoViewerActionDelegate = QStringLiteral("photoViewerActionDelegate"); // QObject *
inline const QString SuperViewName = QStringLiteral("superViewName"); // QString
inline const QString CurrentPageID = QStringLiteral("currentPageID"); // int
inline const QString CurrentUserID = QStringLiteral("currentUserID"); // int
inline const QString CurrentPageId = QStringLiteral("currentPageId"); // int
inline const QString SuperView = QStringLiteral("superView"); // QString ("PageView", "FriendProfileView")
inline const QString CurrentFriendId = QStringLiteral("currentFriendId"); // int
inline const QString ParentView = QStringLiteral("parentView"); // QString
inline const QString CurrentAlbumID = QStringLiteral("currentAlbumID"); // int
inline const QString CurrentAlbumName = QStringLiteral("currentAlbumName"); // QString
inline const QString IsNeededToPushBack = QStringLiteral("isNeededToPushBack"); // bool
inline const QString IsNeedToShowFriendRequest = QStringLiteral("isNeedToShowFriendRequest"); // bool
inline const QString MessageActionDelegate = QStringLiteral("messageActionDelegate"); // QObject *
inline const QString Delegate = QStringLiteral("delegate"); // QObject *
inline const QString ParentViewString = QStringLiteral("parentViewString"); // QString (a WallKinds value)
inline const QString CurrentPage = QStringLiteral("currentPage"); // std::shared_ptr<Page>
inline const QString CurrentEventOwnerID = QStringLiteral("currentEventOwnerID"); // int: the event's owner
inline const QString CurrentEventID = QStringLiteral("currentEventID"); // int
}

// The walls the status composer and the photo posting screen post to (their parentViewString);
// none, or any other text, is the member's own wall.
namespace WallKinds {
inline const QString MyProfile = QStringLiteral("MyProfile");
inline const QString FriendProfile = QStringLiteral("FriendProfile");
inline const QString PageProfile = QStringLiteral("PageProfile");
inline const QString EventStatus = QStringLiteral("EventStatus");
}

// Where a tap leads: a screen with its values, how it is shown, and the site page a web screen
// shows while that screen is not registered. Routes are plain values made only by the builders
// below; the shell's RouteOpener carries them out.
struct Route
{
    enum class Presentation {
        Push, // on the opening screen's navigation stack
        Overlay, // laid over the opening screen
        Center, // the side-panel shell's new centre panel
        Right // the side-panel shell's new right panel (an empty panel while not registered)
    };

    QString screen;
    QVariantMap values;
    QString fallbackLink;
    Presentation presentation = Presentation::Push;
    bool hidesNavigationBar = false; // Push: the screen draws its own bar
    bool wrapsInNavigation = true; // Center: inside a new bar-less navigation stack

    bool isValid() const { return !screen.isEmpty(); }
    ScreenRequest request() const { return ScreenRequest{screen, values}; }
    bool operator==(const Route &other) const = default;
};

// The side-panel pair a module opens from the menu.
struct PanelRoutes
{
    Route center;
    Route right;
    bool operator==(const PanelRoutes &other) const = default;
};

namespace Routes {

// Site addresses.

// Every occurrence of the site URL replaced by the site URL followed by "mobile/": the site URL ends
// in "/", so "<site>blog/7/" becomes "<site>mobile/blog/7/", with one slash before "mobile/". A link
// without the site URL, or any link when no site URL is configured, comes back unchanged.
QString convertLinkToMobileLink(const QString &link);
// The site's page "index.php?do=<doPath>", with the login token.
QString sitePage(const QString &doPath);
// A member's site page, with the login token.
QString memberPage(qint32 userId);
// The site page of a feed item as the web screen opens it: the mobile form of its link, with the
// login token for site links only.
QString itemPage(const Feed &feed);

// Destinations.

// A web page in a pushed web screen, as it is.
Route webPage(const QString &link);
// HTML the site sent (an embed) in a pushed web screen, which shows it apart from the member's
// session; a `title` given names it on the bar.
Route webHtml(const QString &html, const QString &title = QString());
// A page at an address the site named for others' content (an embed), in a pushed web screen
// apart from the member's session; the address goes as it is. A `title` given names it on the bar.
Route isolatedWebPage(const QString &link, const QString &title = QString());
// A web page as the new centre panel; `wrapped` puts it in a new bar-less navigation stack.
Route centerWebPage(const QString &link, bool wrapped = true);
// Another member's profile.
Route profile(qint32 userId);
// The signed-in member's own profile: it carries the member (when known) and the id.
Route ownProfile(qint32 userId, const std::shared_ptr<User> &member);
// A member picked from a list: the own profile, pushed, when it is the signed-in member
// (`signedIn`), else the member's profile.
Route member(qint32 userId, const std::shared_ptr<User> &signedIn);
// A paged member list: "PageView" the members of page `pageId`, "FriendProfileView" the friends
// of member `friendId`.
Route memberList(const QString &superView, qint32 pageId, qint32 friendId);
// An item by its type (exact, case-sensitive) and id: the item screen of its module (the comments
// screen for statuses, photos, comments and links), else `fallbackLink` in the web screen.
Route item(const QString &type, qint32 id, const QString &fallbackLink);
// The item screen with its comments, for an item named only by its id (and its type when known).
Route itemComments(qint32 id, const std::optional<QString> &type);
// The item screen with its comments, for an item already loaded.
Route comments(const std::shared_ptr<Feed> &feed);
Route share(const std::shared_ptr<Feed> &feed);
// The full-screen photo viewer over the opening screen, on picture `index` of `images`, with the
// item's photos in the order of its pictures and its counts. `actionDelegate` (a
// PhotoViewerActionDelegate, or null) hears the viewer's like and comment taps.
Route photoViewer(const std::shared_ptr<Feed> &feed, const QStringList &images, int index,
                  QObject *actionDelegate = nullptr);
// The photo viewer over a list of photos that belong to no one item (an album, a member's or the
// site's photos): every picture of the list, the tapped one's index and the photos in the same
// order; the bar shows each photo's own counts.
Route photoViewer(const QStringList &images, int index, const std::vector<std::shared_ptr<Photo>> &photos);
// Whether a tap on picture `index` of an item's pictures opens the photo viewer: whenever that
// picture has a link. The viewer pairs it with the item's Photo at the same place; a picture
// without one shows with no like and no comment.
bool canOpenPhotoViewer(const QStringList &images, qsizetype index);
// The photo lists of a member ("ProfileView"), of a page ("PageView") or of the whole site (any
// other view name; the menu's is "SidebarView"): the albums, and the photo grid of one album or of
// the recent photos.
namespace PhotoViews {
inline const QString Profile = QStringLiteral("ProfileView");
inline const QString Page = QStringLiteral("PageView");
inline const QString Sidebar = QStringLiteral("SidebarView");
}
Route albums(const QString &superViewName, qint32 userId, qint32 pageId);
Route albumPhotos(qint32 albumId, const QString &albumName);
Route recentPhotos(const QString &parentView, qint32 userId, qint32 pageId);
// A conversation picked from the mail list. Makes the other member's User entity in the store.
// Mail mode opens the thread, unblocked; chat mode opens the chat, blocked as the thread says.
Route conversation(const std::shared_ptr<Mail> &mail, bool mailMode);
// A conversation named by a push: the member and the thread.
Route conversation(qint32 friendId, qint32 threadId);
// A conversation with a member opened from their profile: the member is the addressee, not blocked.
Route conversationWith(const std::shared_ptr<User> &member);
Route statusComposer(const std::shared_ptr<User> &member);
// The status composer on a wall of a profile: `wallKind` "MyProfile" or "FriendProfile".
Route statusComposer(const std::shared_ptr<User> &member, const QString &wallKind);
// The status composer on an event's wall: the event's id and its owner (the posts' owner).
Route eventStatusComposer(qint32 eventId, qint32 ownerId, const std::shared_ptr<User> &member);
// The photo posting screen on the member's own wall, from the home feed (`member` is the
// signed-in member) or from the own profile (`fromProfile`: "MyProfile", the profile's member).
Route photoComposer(const std::shared_ptr<User> &member, bool fromProfile = false);
// The photo posting screen on a friend's wall.
Route friendPhotoComposer(const std::shared_ptr<User> &friendUser);
// The photo posting screen on a page's wall; `member` is the signed-in member, who may post as the
// page when they own it.
Route pagePhotoComposer(const std::shared_ptr<Page> &page, const std::shared_ptr<User> &member);
// The status composer on a page's wall; `member` is the signed-in member, who may post as the
// page when they own it.
Route pageStatusComposer(const std::shared_ptr<Page> &page, const std::shared_ptr<User> &member);
// The photo posting screen on an event's wall: the event's id and its owner (the posts' owner).
Route eventPhotoComposer(qint32 eventId, qint32 ownerId, const std::shared_ptr<User> &member);
// The member's albums, to choose the one photos go into; it answers with "SelectAlbumCompletely".
// No site page can hand an album back, so it opens nothing while it is not registered.
Route albumPicker();
// The form that creates an album, over the album picker, which lists the new album when it shows
// again. No site page hands the album back, so it opens nothing while it is not registered.
Route newAlbum();
Route report(const Feed &feed);
// The report page of an item named by id and type (a forum post).
Route report(qint32 itemId, const QString &type);
// The song screen for a song a list shows: its id, and the row's song (the music module's
// std::shared_ptr<SongObject>) to share its counts with.
Route song(qint32 songId, const QVariant &song);
// The songs of a music album (the music module's std::shared_ptr<AlbumObject>).
Route trackList(qint32 albumId, const QVariant &album);
// The songs of one music genre, pushed over the song list.
Route musicGenre(qint32 genreId, const QString &name);
// The music albums of the site ("all") or of the member ("my"), titled `name`.
Route musicAlbums(const QString &type, const QString &name);
// A music album a list shows: its id, and the row's album (std::shared_ptr<AlbumObject>).
Route musicAlbum(qint32 albumId, const QVariant &album);
// The form that puts a new listing on the marketplace.
Route newListing();
// The form that creates an event.
Route newEvent();
// A link preview: a site link in its mobile form with the login token; any other address as it is,
// apart from the member's session.
Route linkPreview(const QString &link);
// A feed row: the item screen by the item's type, a shared item's comments, a friend's profile (the
// member's own, as member() opens it, when the row names `signedIn`), a shared link as it is (one
// that leaves the site apart from the member's session), anything else its site page.
Route feedRow(const std::shared_ptr<Feed> &feed, const std::shared_ptr<User> &signedIn = {});
// A row of a page's wall: as a feed row, and a comment written on the page opens its comments.
Route pageWallRow(const std::shared_ptr<Feed> &feed, const std::shared_ptr<User> &signedIn = {});
// A notification row: a member's profile when no item is named, else the item.
Route notification(const Notification &notification);
// The home feed as the centre panel; it opens the friend requests once when `showFriendRequests`.
Route homeFeed(bool showFriendRequests = false);
// The home feed as the centre of a new shell, which has no page to stand in for it: the route
// names the screen only, so a launch can build the shell before the member's token is read.
Route homeFeedOfShell(bool showFriendRequests = false);
// The member's inbox as the centre panel.
Route inbox();
// A page of the site (`pageId`) as the centre panel.
Route page(qint32 pageId);
// A page of the site pushed over the opening screen; its back button pops it.
Route pushedPage(qint32 pageId);
// A panel on the right; the chat-friend list is the usual one.
Route rightPanel(const QString &screen);
Route chatFriendList();
// A module chosen in the menu: its own screens when it has them, else `link` (the module link
// with the login token for site links) in the centre web screen and the chat list on the right.
PanelRoutes module(const QString &moduleName, const QString &link);
// The videos of one category, pushed over the video list.
Route videoCategory(qint32 categoryId, const QString &name);
// The blog entries of one category, pushed over the blog list.
Route blogCategory(qint32 categoryId, const QString &name);
// The events of one category, pushed over the event list.
Route eventCategory(qint32 categoryId, const QString &name);
// A video's player page over the opening screen (an http or https address), `title` on its bar.
Route videoPlayer(const QUrl &address, const QString &title = QString());
// A forum thread, a forum post with its "View Thread" button, and the reply composer of a thread,
// its message starting with `quote`.
Route forumThread(qint32 threadId, const QString &title = QString());
Route forumPost(qint32 postId);
Route replyComposer(qint32 threadId, const QString &quote);
// A forum's sub-forums and threads, and the composer of a new thread in it.
// `title` is the forum's name as the site sent it, for the screen's bar.
Route subForum(qint32 forumId, const QString &title = QString());
Route newThread(qint32 forumId);
// A forum post on the share screen, which stays after sharing.
Route sharePost(qint32 postId, const QString &type, qint32 threadId);
// The search overlay over the shell; its site page in the centre while it is not registered.
Route search();

// Module names with screens of their own, and item types with an item screen (tests walk them).
QStringList nativeModules();
QStringList itemTypes();

}
