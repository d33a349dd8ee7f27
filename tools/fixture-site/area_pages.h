#pragma once

#include "fixture-site/fixturesite.h"

#include <optional>

namespace fixture::pages {

// The demo site's pages ("accountapi.getAllPage"): PageCount pages with ids from 1, PageSize to a
// page; every page's members are served by the session area ("accountapi.getLikes").
inline constexpr int PageCount = 23;
inline constexpr int PageSize = 10;
// Pages with something of their own, shown by id ("accountapi.getItem" with "module" "pages"):
// - the demo account's own page, entity-escaped title (the fifth page has an entity-escaped
//   category), liked ("is_liked" 1), whose wall has every
//   kind of item over WallPageCount pages, then an empty one;
inline constexpr int OwnPageId = 1;
inline constexpr int WallPageCount = 2;
// - another member's page, not liked, with a short wall;
inline constexpr int OtherPageId = 2;
// - liked with "is_liked" 7;
inline constexpr int LikedSevenPageId = 3;
// - an empty wall, "photo_sizes" null and no "is_liked";
inline constexpr int EmptyWallPageId = 4;
// - no "feed_callback";
inline constexpr int NoCallbackPageId = 5;
// - likes and unlikes refused by the site (an "error" inside "output").
inline constexpr int RefusingPageId = 6;
inline const QString LikeRefusal = QStringLiteral("You cannot like this page.");

// The members of a page (who like it), in the order the site lists them; the page's "total_like"
// is their number.
// With a site, the member's own like or unlike there counts.
QList<int> memberIdsOf(int pageId, const FixtureSite *site = nullptr);
// A page's title, as the site writes it.
QString pageTitle(int pageId);
// The member who runs a page.
int pageOwner(int pageId);
// One page's "accountapi.getItem" answer.
Response pageItem(const FixtureSite &site, const Request &request);
// A wall page for a page's feed callback (a request of "accountapi.getFeed" whose callback names
// the module "pages"); refused unless "callback" comes as a form part after "method", "page" and
// "token" (when there is one).
Response wallPage(const FixtureSite &site, const Request &request);
// The answer to a delete of an item of the own page's wall (taken, though the wall keeps showing
// it), or none for any other item.
std::optional<Response> deleteWallItem(const Request &request);
// Whether a like or unlike is of a page, and its answer.
bool isPageLike(const Request &request);
// A like or unlike (`liked`) the site takes is the member's like of the page from then on.
Response likeAnswer(const FixtureSite &site, const Request &request, bool liked);
// Whether a feed request's callback names a page.
bool isPageCallback(const Request &request);

}
