#pragma once

#include "fixture-site/fixturesite.h"

namespace fixture::events {

// The demo site's events ("accountapi.getEventsV2", "accountapi.getEventV2"): EventCount events
// with ids from FirstEventId, PageSize to a page, with "api"/"total"; the demo account owns every
// third, and friends every other. Six categories, one name entity-escaped.
inline constexpr int FirstEventId = 300;
// They lie ahead of the demo's "now": the n-th (from 0) starts FirstEventInDays + n * DaysBetweenEvents
// days after it, at 7:30 pm.
inline constexpr int FirstEventInDays = 2;
inline constexpr int DaysBetweenEvents = 3;
inline constexpr int EventCount = 24;
inline constexpr int PageSize = 10;
// Events with something of their own, shown by id:
// - the first has no "rsvp_id", members in all three groups, a notice for every RSVP, and the
//   wall with every kind of item (WallPageCount pages, then an empty one);
inline constexpr int WallEventId = FirstEventId;
inline constexpr int WallPageCount = 2;
// - "rsvp_id" 0, members only "attending", an RSVP answer whose notice is null;
inline constexpr int InvitedEventId = FirstEventId + 1;
// - "rsvp_id" 2, a null heading and an empty member list, an RSVP answer without a notice, posts
//   closed to the member ("can_post_comment" 0) and an empty wall;
inline constexpr int MaybeEventId = FirstEventId + 2;
// - no "feed_callback", members and RSVP refused by the site.
inline constexpr int NoWallEventId = FirstEventId + 3;
// A new event whose title is RefusedTitle is refused with a message; NullTitle gets "output" null.
inline const QString RefusedTitle = QStringLiteral("Refuse me");
inline const QString NullTitle = QStringLiteral("Answer null");
inline const QString RefusalText = QStringLiteral("You cannot create events yet.");

// A wall item of `type` by the demo member at `index` (its author), liked by nobody, with a site
// link and no status, its age as of now on `site`; the event and page walls start from it.
QJsonObject wallItem(const FixtureSite &site, int feedId, int itemId, const QString &type, int index);

// The wall page of an event's feed callback (a request of "accountapi.getFeed" with "callback").
Response wallPage(const FixtureSite &site, const Request &request);

}
