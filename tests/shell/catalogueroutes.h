#pragma once

// Every route the catalogue can produce, one from each builder and one for every line of its
// tables: the catalogue test opens each of them, the screen walk opens, paints and scrolls each.
#include "core/entitystore.h"
#include "core/routes.h"
#include "fixture-site/area_blogs.h"
#include "fixture-site/area_events.h"
#include "fixture-site/area_feed.h"
#include "fixture-site/area_forums.h"
#include "fixture-site/area_mail.h"
#include "fixture-site/area_music.h"
#include "fixture-site/area_pages.h"
#include "fixture-site/demodata.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace catalogueroutes {

// The fixture site's listings and videos are numbered from these.
inline constexpr qint32 FirstListingId = 700;
inline constexpr qint32 FirstVideoId = 800;

// The item of `type` the catalogue names: one the fixture site holds, so that its screen shows it
// and acts on it (its comments listed and posted) as a member's would. 42 for a type the site
// answers under any id.
inline qint32 itemId(const QString &type)
{
    static const QHash<QString, qint32> ids{
        {QStringLiteral("user_status"), fixture::feed::StatusId},
        {QStringLiteral("photo"), fixture::feed::PhotoId},
        {QStringLiteral("link"), fixture::feed::LinkId},
        {QStringLiteral("feed_comment"), fixture::feed::wallPostId()},
        {QStringLiteral("event"), fixture::events::WallEventId},
        {QStringLiteral("marketplace"), FirstListingId},
        {QStringLiteral("music_album"), fixture::music::ShortAlbumId},
        {QStringLiteral("video"), FirstVideoId},
        {QStringLiteral("forum"), fixture::forums::LongThread},
        {QStringLiteral("forum_post"), fixture::forums::FirstPostOfLongThread},
        {QStringLiteral("blog"), fixture::blogs::FirstBlogId},
        {QStringLiteral("pages"), fixture::pages::OtherPageId},
    };
    return ids.value(type, 42);
}

inline std::shared_ptr<Feed> feedItem(const QString &type, const QString &site)
{
    auto feed = EntityStore::shared().create<Feed>();
    const qint32 id = itemId(type);
    feed->fType = type;
    feed->fItemID = id;
    feed->fFriendID = 7;
    // As the site's items come: open to likes, comments and shares.
    feed->fIsLikeEnabled = true;
    feed->fIsCommentEnabled = true;
    feed->fIsShareEnabled = true;
    feed->fIsPostedEnabled = true;
    feed->fLink = site + QStringLiteral("index.php?do=/%1/%2/").arg(type).arg(id);
    feed->addPhotoForFeedObject(EntityStore::shared().create<Photo>());
    return feed;
}

inline QList<QPair<QString, Route>> everyRoute(const QString &site)
{
    QList<QPair<QString, Route>> routes;
    const auto add = [&routes](const QString &name, const Route &route) { routes.append({name, route}); };
    auto member = EntityStore::shared().create<User>();
    member->uID = 3;
    auto mail = EntityStore::shared().create<Mail>();
    mail->mUserID = fixture::mail::FirstThreadMember;
    mail->mThreadID = fixture::mail::FirstThreadId;
    const auto status = feedItem(QStringLiteral("user_status"), site);

    add(QStringLiteral("web page"), Routes::webPage(site + QStringLiteral("x/")));
    add(QStringLiteral("centre web page"), Routes::centerWebPage(site + QStringLiteral("x/")));
    add(QStringLiteral("profile"), Routes::profile(7));
    add(QStringLiteral("own profile"), Routes::ownProfile(3, member));
    add(QStringLiteral("own profile from a list"), Routes::member(3, member));
    add(QStringLiteral("member from a list"), Routes::member(7, member));
    add(QStringLiteral("friends of a member"), Routes::memberList(QStringLiteral("FriendProfileView"), 0, 7));
    add(QStringLiteral("members of a page"), Routes::memberList(QStringLiteral("PageView"), 4, 0));
    add(QStringLiteral("comments"), Routes::comments(status));
    add(QStringLiteral("comments by id"),
        Routes::itemComments(itemId(QStringLiteral("photo")), QStringLiteral("photo")));
    add(QStringLiteral("share"), Routes::share(status));
    add(QStringLiteral("photo viewer"), Routes::photoViewer(status, {QStringLiteral("a")}, 0));
    add(QStringLiteral("photo viewer on a list"), Routes::photoViewer({QStringLiteral("a")}, 0, {}));
    add(QStringLiteral("conversation, mail mode"), Routes::conversation(mail, true));
    add(QStringLiteral("conversation, chat mode"), Routes::conversation(mail, false));
    add(QStringLiteral("conversation by push"),
        Routes::conversation(fixture::mail::FirstThreadMember, fixture::mail::FirstThreadId));
    add(QStringLiteral("status composer"), Routes::statusComposer(member));
    add(QStringLiteral("status composer, friend"), Routes::statusComposer(member, WallKinds::FriendProfile));
    add(QStringLiteral("conversation from a profile"), Routes::conversationWith(member));
    add(QStringLiteral("photo composer"), Routes::photoComposer(member));
    add(QStringLiteral("photo composer, own profile"), Routes::photoComposer(member, true));
    add(QStringLiteral("photo composer, friend"), Routes::friendPhotoComposer(member));
    // Another member's page and the demo account's own event, whose walls the composers post on.
    auto page = EntityStore::shared().create<Page>();
    page->pID = fixture::pages::OtherPageId;
    page->pOwnerId = fixture::pages::pageOwner(fixture::pages::OtherPageId);
    const qint32 event = fixture::events::WallEventId;
    const qint32 eventOwner = fixture::demoAccount().id;
    add(QStringLiteral("photo composer, page"), Routes::pagePhotoComposer(page, member));
    add(QStringLiteral("photo composer, event"), Routes::eventPhotoComposer(event, eventOwner, member));
    add(QStringLiteral("status composer, page"), Routes::pageStatusComposer(page, member));
    add(QStringLiteral("status composer, event"), Routes::eventStatusComposer(event, eventOwner, member));
    add(QStringLiteral("album picker"), Routes::albumPicker());
    add(QStringLiteral("new album"), Routes::newAlbum());
    add(QStringLiteral("report"), Routes::report(*status));
    add(QStringLiteral("new listing"), Routes::newListing());
    add(QStringLiteral("new event"), Routes::newEvent());
    add(QStringLiteral("song from a list"), Routes::song(42, QVariant()));
    add(QStringLiteral("track list"), Routes::trackList(11, QVariant()));
    add(QStringLiteral("music genre"), Routes::musicGenre(3, QStringLiteral("Jazz & Blues")));
    add(QStringLiteral("all music albums"), Routes::musicAlbums(QStringLiteral("all"), QStringLiteral("All Albums")));
    add(QStringLiteral("my music albums"), Routes::musicAlbums(QStringLiteral("my"), QStringLiteral("My Albums")));
    add(QStringLiteral("music album from a list"), Routes::musicAlbum(12, QVariant()));
    add(QStringLiteral("link preview"), Routes::linkPreview(site + QStringLiteral("link/1/")));
    add(QStringLiteral("home feed"), Routes::homeFeed(true));
    add(QStringLiteral("home feed of a new shell"), Routes::homeFeedOfShell());
    add(QStringLiteral("inbox"), Routes::inbox());
    add(QStringLiteral("page"), Routes::page(4));
    add(QStringLiteral("page, pushed"), Routes::pushedPage(4));
    add(QStringLiteral("chat friend list"), Routes::chatFriendList());
    add(QStringLiteral("search"), Routes::search());
    add(QStringLiteral("embed markup"), Routes::webHtml(QStringLiteral("<p>embed</p>")));
    add(QStringLiteral("embed address"), Routes::isolatedWebPage(site + QStringLiteral("embed/")));
    add(QStringLiteral("video category"), Routes::videoCategory(4, QStringLiteral("Travel")));
    // A category's name as the client's category list read it from the site: decoded.
    add(QStringLiteral("blog category"), Routes::blogCategory(2, QStringLiteral("Food & Drink")));
    add(QStringLiteral("event category"), Routes::eventCategory(3, QStringLiteral("Arts & Crafts")));
    add(QStringLiteral("forum thread"), Routes::forumThread(501));
    add(QStringLiteral("forum post"), Routes::forumPost(7001));
    add(QStringLiteral("reply composer"), Routes::replyComposer(501, QStringLiteral("[quote]x[/quote]")));
    add(QStringLiteral("sub-forum"), Routes::subForum(11));
    add(QStringLiteral("new thread"), Routes::newThread(11));
    add(QStringLiteral("share a post"), Routes::sharePost(7001, QStringLiteral("forum_post"), 501));
    add(QStringLiteral("report a post"), Routes::report(7001, QStringLiteral("forum_post")));
    add(QStringLiteral("video player"), Routes::videoPlayer(QUrl(QStringLiteral("https://player.test/embed/x"))));
    for (const QString &view : {Routes::PhotoViews::Profile, Routes::PhotoViews::Page, Routes::PhotoViews::Sidebar}) {
        add(QStringLiteral("albums ") + view, Routes::albums(view, 3, 4));
        add(QStringLiteral("recent photos ") + view, Routes::recentPhotos(view, 3, 4));
    }
    add(QStringLiteral("album photos"), Routes::albumPhotos(301, QStringLiteral("Trip")));
    for (const QString &type : Routes::itemTypes()) {
        const qint32 id = itemId(type);
        add(QStringLiteral("item ") + type, Routes::item(type, id, site + QStringLiteral("item/%1/").arg(id)));
        add(QStringLiteral("feed row ") + type, Routes::feedRow(feedItem(type, site)));
        Notification notification;
        notification.nItemType = type;
        notification.nItemID = id;
        add(QStringLiteral("notification ") + type, Routes::notification(notification));
    }
    for (const QString &type : {QStringLiteral("friend"), QStringLiteral("pages_comment")})
        add(QStringLiteral("feed row ") + type, Routes::feedRow(feedItem(type, site)));
    Notification aboutMember;
    aboutMember.nUserID = 7;
    add(QStringLiteral("notification about a member"), Routes::notification(aboutMember));
    for (const QString &module : Routes::nativeModules() + QStringList{QStringLiteral("quiz")}) {
        const PanelRoutes panels = Routes::module(module, site + QStringLiteral("module/"));
        add(QStringLiteral("module centre ") + module, panels.center);
        add(QStringLiteral("module right ") + module, panels.right);
    }
    return routes;
}

// Every route, and the items the site has (the catalogue's are ones it does not), so their
// screens show their comment bars.
inline QList<QPair<QString, Route>> everyRouteAndDemoItem(const QString &site)
{
    QList<QPair<QString, Route>> routes = everyRoute(site);
    const QList<QPair<QString, qint32>> items{{QStringLiteral("marketplace"), 700},
                                              {QStringLiteral("video"), 801},
                                              {QStringLiteral("blog"), fixture::blogs::FirstBlogId + 1},
                                              {QStringLiteral("music_album"), fixture::music::LongAlbumId}};
    for (const auto &[type, id] : items)
        routes.append({QStringLiteral("demo item ") + type, Routes::item(type, id, QString())});
    return routes;
}

}
