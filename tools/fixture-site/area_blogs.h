#pragma once

namespace fixture::blogs {

// The demo site's blog entries ("accountapi.getBlogs", "accountapi.getBlog"): 24 entries with ids
// from FirstBlogId, 10 to a page, with "api"/"total" as text; the demo account writes every
// fourth. Entry n's comments (type "blog", the feed area's) number n % 4, as its "total_comment"
// says. Seven categories, one name entity-escaped, ids as text and as numbers.
inline constexpr int FirstBlogId = 500;
inline constexpr int BlogCount = 24;
inline constexpr int PageSize = 10;
// An entry shown by id only, whose likes, unlikes and comments the site refuses.
inline constexpr int ClosedBlogId = 1999;

}
