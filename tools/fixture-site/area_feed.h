#pragma once

namespace fixture::feed {
// The demo feed's items ("accountapi.getFeed", "accountapi.getItem"), numbered in order from
// FirstItemId: the first of each kind below is one the client's item screens open by its id.
inline constexpr int FirstItemId = 50000;
// The demo account's own status, the first item of the feed.
inline constexpr int StatusId = FirstItemId;
// A member's single photo, and a link a member shared, near the top of the feed.
inline constexpr int PhotoId = FirstItemId + 1;
inline constexpr int LinkId = FirstItemId + 5;
// A friend's post on the demo account's wall ("feed_comment"), among the oldest posts.
int wallPostId();
}
