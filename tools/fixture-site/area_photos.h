#pragma once

#include <QString>

namespace fixture {

class FixtureSite;

// Set on the site (`site.setProperty(...)`, true or false): while true, likes and unlikes of type
// "photo" answer HTTP 403.
inline constexpr const char *RefusePhotoLikesProperty = "refusePhotoLikes";

// Pictures for the photo viewer. The site's pictures come at any size ("?w=&h="); these name the
// two sizes the viewer meets and a picture that arrives late.
namespace photos {

inline constexpr int LargeWidth = 1600;
inline constexpr int LargeHeight = 1200;
inline constexpr int SmallWidth = 160;
inline constexpr int SmallHeight = 120;
// How long the slow picture takes to arrive.
inline constexpr int SlowDelayMs = 1500;

QString largePictureUrl(const FixtureSite &site, const QString &name);
QString smallPictureUrl(const FixtureSite &site, const QString &name);
// Served after SlowDelayMs: "<url>slow-pictures/<name>.png".
QString slowPictureUrl(const FixtureSite &site, const QString &name);

// The demo site's albums and photos ("accountapi.getPhotoAlbums", "accountapi.getPhotos"). Every
// photo has an id of its own ("photo_id"), beside the "album_id" of its album. Pictures come in
// three shapes (landscape, portrait, square).
//
// Albums: a member's come 10 to a page ("limit"), a page's 10 to a page, the site's all at once
// (the first album of every demo member). Album `n` (from 1) of member `m` has the id m * 100 + n,
// of page `p` the id 10000 + p * 100 + n. An album's photos come all at once ("page" "undefined");
// the second album of every owner is empty.
// Recent photos of a member, a page or the site come RecentPhotosPerPage to a page.
inline constexpr int AlbumsPerPage = 10;
inline constexpr int RecentPhotosPerPage = 20;
inline constexpr int SiteRecentPhotoCount = 70;
inline constexpr int PageRecentPhotoCount = 50;

// How many albums the demo data has: the demo account 23, other demo members 3, pages 1 to 5
// 12 each; nobody else any.
int memberAlbumCount(int userId);
int pageAlbumCount(int pageId);
// Photos of an album (0 for an unknown album).
int albumPhotoCount(int albumId);
// Recent photos of a member: the demo account 46, other demo members 9.
int memberRecentPhotoCount(int userId);

// A picture the member uploaded ("site:feed-uploads/<name>", kept so and made a full address only
// when answered) at one of the sizes the site names: at most `longSide` on its long side. Any other
// picture is named as it is.
QString pictureAtSize(const QString &picture, int longSide);
// The size a posted photo shows at in the feed.
inline constexpr int FeedPictureSize = 1024;

// What the demo account makes shows where it looks: the album picker ("accountapi.getPhotoAlbum")
// lists the same albums as the member's album list, an album made with "accountapi.addAlbum" comes
// first in both, and photos the member posts lead the member's recent photos and, when posted into
// an album, that album (its count and cover too). The feed area tells the photos posted here, by
// their addresses under the site ("site:feed-uploads/<name>").
void photosPosted(const FixtureSite &site, int albumId, const QStringList &pictureUrls);

}

}
