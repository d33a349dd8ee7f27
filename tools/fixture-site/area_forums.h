#pragma once

// The forums of the demo site, for tests and shots that need to name them.
namespace fixture::forums {

// Posts come PostsPerPage to a page, thread lists ThreadsPerPage.
inline constexpr int PostsPerPage = 10;
inline constexpr int ThreadsPerPage = 10;

// Forum 1 has the sub-forums 11 (threads) and 12 (none); forum 2 has no sub-forum list (null);
// forum 3 an empty one and no threads. Sub-forums of forum 4 are refused with a "notice".
inline constexpr int ForumWithSubForums = 1;
inline constexpr int SubForumWithThreads = 11;
inline constexpr int EmptySubForum = 12;
inline constexpr int ForumWithoutSubForumList = 2;
inline constexpr int EmptyForum = 3;
inline constexpr int NoticeForum = 4;

// Thread 501 has LongThreadPosts posts; thread 502 is answered labelled "text/plain"; the posts
// of thread 503 carry every "aFeed" variant (see area_forums.cpp); thread 504 has one post.
inline constexpr int LongThread = 501;
inline constexpr int LongThreadPosts = 25;
inline constexpr int PlainTextThread = 502;
inline constexpr int VariantThread = 503;
inline constexpr int ShortThread = 504;
// The first post of thread 501; post ids of a thread follow on.
inline constexpr int FirstPostOfLongThread = 7001;
// A post the site refuses likes and unlikes of ({"output": {"error": ...}}).
inline constexpr int RefusedLikePost = 7003;
// A post id the single-post request answers with an empty "thread" list.
inline constexpr int MissingPost = 7999;

// The member's threads and the new posts: as many rows as these.
inline constexpr int MyThreadCount = 12;
inline constexpr int NewPostCount = 25;

}
