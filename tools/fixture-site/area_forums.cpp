// The forums of the fixture site: forums with sub-forum lists (a list, null, []), sub-forums (an
// array, or an object with "notice"), thread lists by forum, the member's threads and new posts
// with "size", a thread's posts by page with their "aFeed" variants (one thread answered labelled
// "text/plain"), one post by id ([] for an unknown one), new threads and replies. Likes of
// "forum_post" are the feed area's, which refuses those of one post.

#include "fixture-site/area_forums.h"
#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>

namespace {

using fixture::FixtureSite;
using fixture::Request;
using fixture::Response;
using namespace fixture::forums;

// One post of a thread. Demo posts get their id, author, text, likes and "aFeed" from addThread
// and fillDemo. The member's posts get theirs from addPost and addThreadAnswer, which take the
// next id from ForumState::nextPostId.
struct Post
{
    int id = 0;
    // A member id, looked up through fixture::demoMember for the name and picture. An unknown id
    // gives an empty name and picture.
    int author = 1;
    QString text;
    // The demo count only; postRecord adds the store's likesAdded to it when answering.
    int likes = 0;
    // postRecord and the "forum_post" description in install read feed_is_liked from this value.
    // When it is not an object they treat the post as unliked.
    QJsonValue feed; // "aFeed": an object, null or undefined (left out)
    // Used only while at is invalid, that is, for demo posts.
    int minutesAgo = 5; // a demo post: before the demo's "now"
    // Set from request.receivedAt, or from the current UTC time when that is invalid. Once valid,
    // it takes precedence over minutesAgo in momentOf.
    QDateTime at; // a post the member wrote
    // Either age is worded as of each answer.
};

// A thread and its posts in order. The first post is the opener, and threadRecord reports the
// others as the reply count.
struct Thread
{
    // The key of the thread in ForumState::threads, and the value placed in the "thread_id"
    // fields.
    int id = 0;
    // The id of the forum that lists this thread. forumRecord counts only threads whose forum
    // equals its own id, so a parent forum does not count its sub-forums' threads.
    int forum = 0;
    // fillDemo gives ShortThread no title. The catalogue in install also passes !title.isEmpty()
    // as its last field.
    QString title; // empty: the record has no "title"
    int starter = 1;
    // Demo threads get 10 + (id*13) % 200. For thread 510 that is 10 + 6630 % 200 = 10 + 30 = 40.
    // A thread the member starts is set to 1.
    int views = 0;
    // threadRecord uses this only when the thread has no posts. fillDemo's final sort of newest
    // also orders by it.
    int minutesAgo = 60; // a demo thread: started this long before the demo's "now"
    QList<Post> posts;
};

// A forum or sub-forum. A parent of 0 marks a top-level forum, which forumRecord reports with
// is_category 1.
struct Forum
{
    int id = 0;
    int parent = 0;
    QString name;
    // forumRecord expands an array into sub-forum records. It copies null as it is, and leaves
    // "sub_forum" out when the value is undefined.
    QJsonValue subForums; // ids as an array, null, or undefined
};

// All forum data, created once in install and shared by every handler lambda through a shared_ptr.
// Handlers that add threads or posts change it for all later requests.
struct ForumState
{
    // forumById searches this list in order, so the first forum with a matching id wins.
    QList<Forum> forums; // top level first, then sub-forums
    // A std::map, so every loop over it (forumRecord, getThreadByPostId, the catalogue) runs in
    // ascending thread id. References returned by addThread stay valid as more threads are
    // inserted.
    std::map<int, Thread> threads;
    // addThread prepends each id, and fillDemo then sorts by age. Threads added later by
    // addThreadAnswer are only prepended. They have no posts when prepended and age 0, so they
    // still come first.
    QList<int> newest; // thread ids, newest first
    // Each added post takes this value and increments it, so posts the member writes get 8001,
    // 8002 and so on.
    int nextPostId = 8001;
    int nextThreadId = 601;
};

// QString::toInt gives 0 for a missing or non-numeric parameter, so callers see 0 in both cases.
int intParam(const Request &request, const char *key)
{
    return request.param(QString::fromLatin1(key)).toInt();
}

QString memberPicture(const FixtureSite &site, int memberId)
{
    const fixture::DemoMember *member = fixture::demoMember(memberId, &site);
    return member ? fixture::absolute(site, member->picture) : QString();
}

QString memberName(const FixtureSite &site, int memberId)
{
    const fixture::DemoMember *member = fixture::demoMember(memberId, &site);
    return member ? member->fullName : QString();
}

// The smallest "aFeed" object a post carries: a liked flag as 1 or 0, and the type "forum_post".
QJsonObject likedFeed(bool liked)
{
    return QJsonObject{{QStringLiteral("feed_is_liked"), liked ? 1 : 0},
                       {QStringLiteral("type_id"), QStringLiteral("forum_post")}};
}

// When a post was written: the member's when it was sent, a demo post before the demo's "now".
QDateTime momentOf(const FixtureSite &site, const Post &post)
{
    // The valid time a member's post was sent, or a moment minutesAgo before the demo's "now".
    return post.at.isValid() ? post.at : fixture::DemoStore::of(site).demoMoment(post.minutesAgo);
}

// Builds one post's JSON record. withThreadId adds "thread_id", which the single-post answers need
// and the thread pages do not.
QJsonObject postRecord(const FixtureSite &site, const Thread &thread, const Post &post, bool withThreadId)
{
    const QString name = memberName(site, post.author);
    // "total_post" is a made-up post count per author: 3 + (author*7) % 40. Author 4 gives 3 + 28
    // = 31, and author 6 gives 3 + 42 % 40 = 5. The quote wraps the text as
    // "[quote=Name]text[/quote]" followed by a newline.
    QJsonObject record{
        {QStringLiteral("post_id"), post.id},
        {QStringLiteral("text"), post.text},
        {QStringLiteral("full_name"), name},
        {QStringLiteral("quote"), QStringLiteral("[quote=%1]%2[/quote]\n").arg(name, post.text)},
        {QStringLiteral("time_phrase"), fixture::phraseSince(momentOf(site, post))},
        {QStringLiteral("total_post"), 3 + (post.author * 7) % 40},
        {QStringLiteral("total_like"), post.likes},
        {QStringLiteral("user_image_path"), memberPicture(site, post.author)},
        {QStringLiteral("share_feed_link_url"), QString(site.url() + QStringLiteral("forum/post_%1/").arg(post.id))},
    };
    // A missing "aFeed" stays missing unless the store reports a change below.
    if (!post.feed.isUndefined())
        record.insert(QStringLiteral("aFeed"), post.feed);
    // The asking member's like since the demo data (the demo's likes are the demo account's): the
    // post's feed part tells it; its count counts every member's.
    const fixture::DemoStore &store = fixture::DemoStore::of(site);
    const QString type = QStringLiteral("forum_post");
    // A null or missing feed starts from an unliked object, so a like added later can still be
    // reported in "aFeed".
    QJsonObject feed = post.feed.isObject() ? post.feed.toObject() : likedFeed(false);
    // The same reading of feed_is_liked that the "forum_post" description in install gives the
    // store. Both sides therefore agree on the demo's starting state.
    const bool demoLiked = fixture::demoTruth(feed.value(QLatin1StringView("feed_is_liked")));
    const bool liked = store.isLiked(type, post.id, demoLiked);
    const int added = store.likesAdded(type, post.id, demoLiked);
    // The record is rewritten only when the store differs from the demo. Then "aFeed" is always an
    // object with a 1 or 0 flag, even for posts whose demo feed was null or missing. The count is
    // clamped, so 2 likes with -3 added gives 0, not -1.
    if (liked != demoLiked || added != 0) {
        feed.insert(QStringLiteral("feed_is_liked"), liked ? 1 : 0);
        record.insert(QStringLiteral("aFeed"), feed);
        record.insert(QStringLiteral("total_like"), qMax(0, post.likes + added));
    }
    if (withThreadId)
        record.insert(QStringLiteral("thread_id"), thread.id);
    return record;
}

// A time phrase inside a sentence: "by Dana, a few seconds".
QString sentencePhrase(QString phrase)
{
    // Lowercases only the first character, so "A few seconds ago" reads "a few seconds ago". An
    // empty phrase is returned unchanged.
    if (!phrase.isEmpty())
        phrase[0] = phrase.at(0).toLower();
    return phrase;
}

// Builds one thread's list row. The age and "phrase" come from the first post when there is one.
// Otherwise they come from the thread's own minutesAgo.
QJsonObject threadRecord(const FixtureSite &site, const Thread &thread)
{
    // A thread is as old as its first post.
    const QDateTime moment = thread.posts.isEmpty() ? fixture::DemoStore::of(site).demoMoment(thread.minutesAgo)
                                                    : momentOf(site, thread.posts.first());
    // "total_post" counts replies only: posts minus one, clamped so a thread without posts gives 0
    // rather than -1.
    QJsonObject record{
        {QStringLiteral("thread_id"), thread.id},
        {QStringLiteral("phrase"),
         QStringLiteral("by %1, %2")
             .arg(memberName(site, thread.starter), sentencePhrase(fixture::phraseSince(moment)))},
        {QStringLiteral("total_post"), qMax(0, int(thread.posts.size()) - 1)},
        {QStringLiteral("total_view"), thread.views},
        {QStringLiteral("user_image_path"), memberPicture(site, thread.starter)},
    };
    if (!thread.title.isEmpty())
        record.insert(QStringLiteral("title"), thread.title);
    return record;
}

// What a thread's starter wrote first: the thread's own question or greeting, by its title.
QString openingPost(const QString &title, bool hello)
{
    // Keys must match titles exactly as stored, HTML entities such as &#039; and &amp; included.
    // Otherwise the generic opener below is used.
    static const QHash<QString, const char *> openers{
        {"Dark mode for the site?",
         "The white pages are hard on the eyes at night. Is a dark mode planned, or is "
         "there a setting I missed?"},
        {"Greetings from Istanbul",
         "Hi everyone! I moved here from Istanbul last spring and finally joined. I cook, "
         "I cycle, and I am always up for a walk by the water."},
        {"Can&#039;t log in after the update",
         "Since the update this morning the app says my password is wrong, but "
         "it works on the website. Anyone else?"},
        {"Sharing a whole album with friends",
         "Is there a way to share a whole album with a few friends at once, "
         "instead of photo by photo?"},
        {"Hello from the fjords",
         "Hello! Ingrid here, writing from a very rainy fjord. Looking forward to the photo "
         "threads."},
        {"Videos won&#039;t play on my tablet",
         "Videos just show a black box on my tablet. Photos are fine. What "
         "should I check?"},
        {"Weekend hike photos",
         "We walked the ridge trail on Saturday, ten of us and one very happy dog. Photos are in "
         "my album, come and have a look!"},
        {"How do I report a fake profile?",
         "Someone is using a friend's pictures under another name. Where do I report "
         "the profile?"},
        {"Just joined, a baker from Lyon",
         "Bonjour! I bake bread for a living and I am new in town. Happy to swap "
         "recipes."},
        {"Event reminders arrive twice", "I get every event reminder twice, a minute apart. Is that a setting?"},
        {"Tips for better phone photos at night",
         "My night shots of the harbour come out grainy. What works for you "
         "with a phone?"},
        {"Music uploads: which formats work?", "Which audio formats can I upload? My WAV files are refused."},
        {"Hello from Lisbon &amp; around",
         "Hello! Marco here, between Lisbon and the coast most weekends. Say "
         "hello if you row or run."},
        {"New here: a drummer from Porto", "Hi all, drummer from Porto looking for people to jam with."},
        {"Sync keeps failing", "My phone stops syncing after an hour or so. Restarting helps for a while. Ideas?"},
        {"Where do I change my notification sounds?", "The default sound is driving me mad. Where can I change it?"},
        {"Hi all, Dana here", "Hi all, Dana here! I take too many photos of the harbour and bake on Sundays."},
        {"Photos upload sideways from my phone", "Every photo I upload from my phone ends up sideways. Is it me?"},
        {"Anyone up for a coffee meetup by the harbour?",
         "Saturday morning, the kiosk by the pier? Say if you are in."},
        {"How do I leave a page I liked by mistake?", "I liked a page by mistake and cannot find how to undo it."},
        {"Looking for a running partner, Saturday mornings", "Easy pace, about 8 km along the river. Anyone?"},
        {"Can I move photos from one album to another?", "I put some photos in the wrong album. Can I move them?"},
        {"Best bakeries in the old town?",
         "Visitors are coming next week. Which bakery in the old town should we "
         "not miss?"},
        {"Friend requests stuck on \"pending\"",
         "I sent two friend requests last week and both still say pending. "
         "Did they get lost?"},
        {"Book club: what should we read next?", "We finished the last one. Suggestions for next month?"},
        {"Chat says offline though I am signed in",
         "My friends see me as offline in chat even though I am signed in. "
         "Any idea why?"},
        {"Thanks for the warm welcome!", "Thank you all for the kind words last week. I already feel at home here."},
        {"Harbour clean-up on the first Sunday",
         "Gloves and bags are at the kiosk from nine. Last time we filled forty bags, let us beat that!"},
        {"Who is going to the summer fair?", "The fair is on the last weekend of June. Shall we meet at the gate?"},
        {"What are you reading this month?", "I am halfway through a thick sea novel. What is on your night stand?"},
        {"Favourite rainy-day films", "Rain all weekend again. Give me your best films for a sofa afternoon."},
        {"Albums can now be shared with a few friends at once",
         "Open an album, choose Share and pick the friends: they get the whole album in one go."},
        {"Please keep photos of people with their say-so",
         "A friendly reminder: ask before you post a photo in which someone can be recognised."},
    };
    // The table's texts are read as UTF-8 when they match.
    if (const auto opener = openers.constFind(title); opener != openers.cend())
        return QString::fromUtf8(*opener);
    // The fallback opener depends on hello: a greeting for the introductions, a question
    // elsewhere.
    return hello ? QStringLiteral("Hi everyone, glad to be here!") : QStringLiteral("Has anyone else seen this?");
}

// Creates a thread with postCount generated posts and puts it at the front of newest. operator[]
// creates the map entry on first use. For an id already present, the fields are overwritten, posts
// are appended to the old ones, and the id is prepended again.
Thread &addThread(ForumState &state, int id, int forum, const QString &title, int starter, int postCount,
                  int minutesAgo = 0)
{
    Thread &thread = state.threads[id];
    thread.id = id;
    thread.forum = forum;
    thread.title = title;
    thread.starter = starter;
    thread.minutesAgo = minutesAgo;
    // For example, id 601 gives 10 + 7813 % 200 = 23. addThreadAnswer overrides this with 1.
    thread.views = 10 + (id * 13) % 200;
    // Replies fit where the thread is: welcomes in the introductions, answers anywhere else.
    const bool hello = forum == SubForumWithThreads;
    const char *const welcomes[] = {
        "Welcome! Glad to see more people from the coast here.",
        "Hi and welcome aboard. The Sunday walks are a good way to meet everyone.",
        "Welcome! Say hello at the next meetup, we are a friendly bunch.",
        "Great to have you here!",
        "Welcome :) The photo threads are worth a look.",
    };
    const char *const answers[] = {
        "I had the same problem. Clearing the cache and restarting fixed it for me.",
        "Short answer: yes. Long answer: it depends on how often you sync, and whether the "
        "desktop app is open at the same time as the phone.",
        "+1",
        "Could you post a screenshot? It's hard to tell what is going on from the description.",
        "Same here since last week. Following this thread.",
        "Marking this as solved, thanks everyone.",
    };
    // A postCount of 0, as addThreadAnswer passes, leaves the thread without posts.
    for (int i = 0; i < postCount; ++i) {
        Post post;
        // Post ids are thread id × 100 + index, so thread 510 has posts 51000 and 51001. The long
        // thread instead counts up from FirstPostOfLongThread.
        post.id = id == LongThread ? FirstPostOfLongThread + i : id * 100 + i;
        // Reply authors cycle through members 1 to 12. Reply 1 of thread 540 is by 1 + 545 % 12 =
        // 6.
        post.author = i == 0 ? starter : 1 + (id + i * 5) % 12;
        // The thread opens with what its starter asked or told; the last answer to a question may
        // close it.
        if (i == 0)
            post.text = openingPost(title, hello);
        else if (hello)
            post.text = QString::fromUtf8(welcomes[(id + i) % std::size(welcomes)]);
        else
            post.text = QString::fromUtf8(answers[(id + i) % (std::size(answers) - (i + 1 < postCount ? 1 : 0))]);
        // A liked post counts the member's like.
        post.likes = (i * 3 + id) % 7 + (i % 4 == 1 ? 1 : 0);
        // Posts 1, 5, 9 and so on start as liked, matching the extra like added to their count
        // above. In thread 510, post 1 gets 513 % 7 + 1 = 3 likes.
        post.feed = likedFeed(i % 4 == 1);
        // The first post starts the thread; the replies follow it, the last a while before "now".
        post.minutesAgo = qMax(5, minutesAgo - minutesAgo * i / postCount);
        thread.posts.append(post);
    }
    state.newest.prepend(id);
    // A reference into the std::map, which stays valid after later insertions. fillDemo relies on
    // this for variants.
    return thread;
}

void fillDemo(ForumState &state)
{
    // One top-level forum for each shape of sub-forum list: an array of two ids, null, an empty
    // array, and none. Two sub-forums follow under the first.
    state.forums = {
        {ForumWithSubForums, 0, QStringLiteral("Community"), QJsonArray{SubForumWithThreads, EmptySubForum}},
        {ForumWithoutSubForumList, 0, QStringLiteral("Help &amp; Support"), QJsonValue::Null},
        {EmptyForum, 0, QStringLiteral("Off-topic"), QJsonArray()},
        {NoticeForum, 0, QStringLiteral("Announcements"), QJsonValue::Undefined},
        {SubForumWithThreads, ForumWithSubForums, QStringLiteral("Introductions"), QJsonValue::Undefined},
        {EmptySubForum, ForumWithSubForums, QStringLiteral("Meet-ups &amp; Events"), QJsonValue::Undefined},
    };

    constexpr int Hour = 60;
    constexpr int Day = 24 * Hour;
    addThread(state, LongThread, SubForumWithThreads, QStringLiteral("Hello from Lisbon &amp; around"), 2,
              LongThreadPosts, 26 * Day);
    addThread(state, PlainTextThread, SubForumWithThreads, QStringLiteral("New here: a drummer from Porto"), 3, 3,
              9 * Day + 5 * Hour);
    // Six posts are generated so that the indexes 0 to 4 below exist. Post 5 keeps its generated
    // feed, liked since 5 % 4 == 1.
    Thread &variants = addThread(state, VariantThread, ForumWithoutSubForumList, QStringLiteral("Sync keeps failing"),
                                 4, 6, 2 * Day + 7 * Hour);
    // "aFeed" missing, null, liked as text, liked as 2, an unsafe type, and a null quote.
    variants.posts[0].feed = QJsonValue::Undefined;
    variants.posts[1].feed = QJsonValue::Null;
    variants.posts[2].feed = QJsonObject{{QStringLiteral("feed_is_liked"), QStringLiteral("1")},
                                         {QStringLiteral("type_id"), QStringLiteral("forum_post")}};
    // A liked flag of 2 and no "type_id".
    variants.posts[3].feed = QJsonObject{{QStringLiteral("feed_is_liked"), 2}};
    variants.posts[4].feed = QJsonObject{{QStringLiteral("feed_is_liked"), 0},
                                         {QStringLiteral("type_id"), QStringLiteral("forum_post/item_1&x=1#")}};
    // No title, so its records carry no "title" and its forum's "thread_title" is left out.
    addThread(state, ShortThread, ForumWithoutSubForumList, QString(), 5, 1, 20 * Day);
    // The member's own threads, oldest first, in the forum each belongs to.
    const char *const asked[] = {
        "Where do I change my notification sounds?",    "Hi all, Dana here",
        "Photos upload sideways from my phone",         "Anyone up for a coffee meetup by the harbour?",
        "How do I leave a page I liked by mistake?",    "Looking for a running partner, Saturday mornings",
        "Can I move photos from one album to another?", "Best bakeries in the old town?",
        "Friend requests stuck on \"pending\"",         "Book club: what should we read next?",
        "Chat says offline though I am signed in",      "Thanks for the warm welcome!",
    };
    // The demo account's threads, started by member 1. Even indexes go to help and odd ones to the
    // introductions, with 2, 3 or 4 posts each. Ages are (count - i) × 29 hours, so index 0 is the
    // oldest.
    for (int i = 0; i < MyThreadCount; ++i)
        addThread(state, 510 + i, i % 2 ? SubForumWithThreads : ForumWithoutSubForumList,
                  QString::fromUtf8(asked[i % std::size(asked)]), 1, 2 + i % 3, (MyThreadCount - i) * 29 * Hour);
    // Threads other members started, to fill the new posts.
    // Greetings go to the introductions, questions to help and support.
    constexpr int Hello = SubForumWithThreads;
    constexpr int Help = ForumWithoutSubForumList;
    const struct
    {
        const char *title;
        int starter;
        int forum;
    } others[] = {
        {"Dark mode for the site?", 6, Help},
        {"Greetings from Istanbul", 9, Hello},
        {"Can&#039;t log in after the update", 7, Help},
        {"Sharing a whole album with friends", 8, Help},
        {"Hello from the fjords", 8, Hello},
        {"Videos won&#039;t play on my tablet", 11, Help},
        {"Weekend hike photos", 10, Hello},
        {"How do I report a fake profile?", 12, Help},
        {"Just joined, a baker from Lyon", 10, Hello},
        {"Event reminders arrive twice", 3, Help},
        {"Tips for better phone photos at night", 2, Hello},
        {"Music uploads: which formats work?", 4, Help},
    };
    // Adds threads until newest holds NewPostCount ids in all, counting those already added above,
    // cycling through others. Thread 540 + i is (3 + 7i) hours plus 11i minutes old: i = 2 gives
    // 1020 + 22 = 1042 minutes.
    for (int i = 0; int(state.newest.size()) < NewPostCount; ++i) {
        const auto &[title, starter, forum] = others[i % std::size(others)];
        addThread(state, 540 + i, forum, QString::fromUtf8(title), starter, 1 + i % 4, (3 + i * 7) * Hour + 11 * i);
    }
    // Every forum a newcomer sees first has threads of its own, older than the new posts.
    const struct
    {
        const char *title;
        int starter;
        int forum;
    } settled[] = {
        {"Harbour clean-up on the first Sunday", 4, EmptySubForum},
        {"Who is going to the summer fair?", 9, EmptySubForum},
        {"What are you reading this month?", 8, EmptyForum},
        {"Favourite rainy-day films", 12, EmptyForum},
        {"Albums can now be shared with a few friends at once", 2, NoticeForum},
        {"Please keep photos of people with their say-so", 2, NoticeForum},
    };
    // One-post threads at least 30 days old, so each forum without threads from the earlier loops
    // still has some. They sort after the new posts.
    for (int i = 0; i < int(std::size(settled)); ++i) {
        const auto &[title, starter, forum] = settled[i];
        addThread(state, 580 + i, forum, QString::fromUtf8(title), starter, 1, (30 + i * 4) * Day + 3 * Hour);
    }
    // The newest first, as the site lists them.
    std::stable_sort(state.newest.begin(), state.newest.end(), [&state](int a, int b) {
        return state.threads.at(a).minutesAgo < state.threads.at(b).minutesAgo;
    });
}

// A linear search that returns nullptr for an unknown id. Callers skip or refuse on null.
const Forum *forumById(const ForumState &state, int id)
{
    for (const Forum &forum : state.forums) {
        if (forum.id == id)
            return &forum;
    }
    return nullptr;
}

// Builds one forum's record from the threads filed directly under it. withSubForums is true only
// for top-level listings, and the recursive calls pass false, so nesting stops after one level.
QJsonObject forumRecord(const FixtureSite &site, const ForumState &state, const Forum &forum, bool withSubForums)
{
    QList<const Thread *> threads;
    int posts = 0;
    for (const auto &[id, thread] : state.threads) {
        if (thread.forum == forum.id) {
            threads.append(&thread);
            posts += int(thread.posts.size());
        }
    }
    // "forum_id" is sent as a string while "parent_id" is a number.
    QJsonObject record{
        {QStringLiteral("forum_id"), QString::number(forum.id)},
        {QStringLiteral("parent_id"), forum.parent},
        {QStringLiteral("name"), forum.name},
        {QStringLiteral("is_category"), forum.parent == 0 ? 1 : 0},
        {QStringLiteral("is_closed"), 0},
        {QStringLiteral("total_thread"), int(threads.size())},
        {QStringLiteral("total_post"), posts},
    };
    // The first id in newest that belongs to this forum, so the youngest thread. The !latest test
    // keeps the first match while the loops run on.
    const Thread *latest = nullptr;
    for (int id : state.newest) {
        for (const Thread *thread : threads) {
            if (thread->id == id && !latest)
                latest = thread;
        }
    }
    record.insert(QStringLiteral("thread_id"), latest ? latest->id : 0);
    // Inserting an undefined value into a QJsonObject removes the key. An untitled latest thread
    // therefore leaves "thread_title" out, while a forum with no threads gets an empty string.
    record.insert(QStringLiteral("thread_title"),
                  latest ? QJsonValue(threadRecord(site, *latest).value("title")) : QJsonValue(QString()));
    record.insert(QStringLiteral("phrase"),
                  latest ? threadRecord(site, *latest).value(QStringLiteral("phrase")) : QJsonValue(QString()));
    if (withSubForums && !forum.subForums.isUndefined()) {
        if (forum.subForums.isArray()) {
            QJsonArray subs;
            for (const QJsonValue &id : forum.subForums.toArray()) {
                // Ids that name no forum are skipped.
                if (const Forum *sub = forumById(state, id.toInt()))
                    subs.append(forumRecord(site, state, *sub, false));
            }
            record.insert(QStringLiteral("sub_forum"), subs);
        } else {
            record.insert(QStringLiteral("sub_forum"), forum.subForums);
        }
    }
    return record;
}

// Answers one page of a thread list. A missing, zero or negative page counts as 1. Page n covers
// indexes (n-1)×ThreadsPerPage up to n×ThreadsPerPage - 1. A page past the end gives no rows,
// while "size" still counts every thread.
Response page(const FixtureSite &site, const QList<const Thread *> &threads, const Request &request)
{
    const int number = qMax(1, intParam(request, "page"));
    QJsonArray rows;
    for (int i = (number - 1) * ThreadsPerPage; i < qMin(int(threads.size()), number * ThreadsPerPage); ++i)
        rows.append(threadRecord(site, *threads.at(i)));
    return Response::output(
        QJsonObject{{QStringLiteral("thread"), rows}, {QStringLiteral("size"), int(threads.size())}});
}

Response getMyThreads(const ForumState &state, const FixtureSite &site, const Request &request)
{
    // "my-thread" keeps the asking member's threads, and "new" keeps the first NewPostCount of
    // newest. Any other value filters by forum_id. Every result follows newest order.
    const QString kind = request.param(QStringLiteral("thread"));
    const int forum = intParam(request, "forum_id");
    QList<const Thread *> threads;
    int count = 0;
    for (int id : state.newest) {
        const Thread &thread = state.threads.at(id);
        if (kind == u"my-thread") {
            if (thread.starter == fixture::demoAsker(site).id)
                threads.append(&thread);
        } else if (kind == u"new") {
            if (count++ < NewPostCount)
                threads.append(&thread);
        } else if (thread.forum == forum) {
            threads.append(&thread);
        }
    }
    return page(site, threads, request);
}

// Answers one page of a thread's posts, with PostsPerPage per page and the same page rule as
// thread lists. An unknown thread id gives no rows and size 0.
Response getThreadById(const ForumState &state, const FixtureSite &site, const Request &request)
{
    const int id = intParam(request, "thread_id");
    const auto found = state.threads.find(id);
    if (found == state.threads.end())
        return Response::output(QJsonObject{{QStringLiteral("thread"), QJsonArray()}, {QStringLiteral("size"), 0}});
    const Thread &thread = found->second;
    const int number = qMax(1, intParam(request, "page"));
    QJsonArray rows;
    for (int i = (number - 1) * PostsPerPage; i < qMin(int(thread.posts.size()), number * PostsPerPage); ++i)
        rows.append(postRecord(site, thread, thread.posts.at(i), false));
    // The "output" wrapper is built here rather than by Response::output, so the same body can
    // also be sent as text.
    const QJsonObject answer{
        {QStringLiteral("output"),
         QJsonObject{{QStringLiteral("thread"), rows}, {QStringLiteral("size"), int(thread.posts.size())}}}};
    // PlainTextThread gets the same compact JSON, sent through Response::text.
    if (id == PlainTextThread)
        return Response::text(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    return Response::json(answer);
}

// Finds a post by id across all threads in ascending thread id, and answers it with its thread_id.
// MissingPost is never found, even when a generated post has that id. An unknown id gives an empty
// thread list.
Response getThreadByPostId(const ForumState &state, const FixtureSite &site, const Request &request)
{
    const int id = intParam(request, "post_id");
    for (const auto &[threadId, thread] : state.threads) {
        for (const Post &post : thread.posts) {
            if (post.id == id && id != MissingPost)
                return Response::output(
                    QJsonObject{{QStringLiteral("thread"), QJsonArray{postRecord(site, thread, post, true)}}});
        }
    }
    return Response::output(QJsonObject{{QStringLiteral("thread"), QJsonArray()}});
}

// Appends the asking member's reply to a thread and answers the new post's record. An unknown or
// missing thread_id gets a "notice" object and nothing is stored.
Response addPost(ForumState &state, const FixtureSite &site, const Request &request)
{
    const auto found = state.threads.find(intParam(request, "thread_id"));
    if (found == state.threads.end())
        return Response::output(QJsonObject{{QStringLiteral("notice"), QStringLiteral("That thread is closed.")}});
    Thread &thread = found->second;
    Post post;
    post.id = state.nextPostId++;
    post.author = fixture::demoAsker(site).id;
    // The text is kept in the form fixture::storedForm gives it, so later pages and quotes show
    // that form.
    post.text = fixture::storedForm(request.param(QStringLiteral("text")));
    post.feed = likedFeed(false);
    post.at = request.receivedAt.isValid() ? request.receivedAt : QDateTime::currentDateTimeUtc();
    thread.posts.append(post);
    return Response::output(postRecord(site, thread, post, true));
}

// Starts a thread in an existing forum, with the title and first post from the request. An unknown
// forum gets an empty thread list. The thread is created with no posts, and its single post is
// appended by hand so it gets a fresh id and the request's time.
Response addThreadAnswer(ForumState &state, const FixtureSite &site, const Request &request)
{
    const int forum = intParam(request, "forum_id");
    if (!forumById(state, forum))
        return Response::output(QJsonObject{{QStringLiteral("thread"), QJsonArray()}});
    Thread &thread =
        addThread(state, state.nextThreadId++, forum, fixture::storedForm(request.param(QStringLiteral("title"))),
                  fixture::demoAsker(site).id, 0);
    Post post;
    post.id = state.nextPostId++;
    post.author = thread.starter;
    post.text = fixture::storedForm(request.param(QStringLiteral("text")));
    post.feed = likedFeed(false);
    post.at = request.receivedAt.isValid() ? request.receivedAt : QDateTime::currentDateTimeUtc();
    thread.posts.append(post);
    // Overrides the view count addThread derived from the id.
    thread.views = 1;
    return Response::output(QJsonObject{{QStringLiteral("thread"), QJsonArray{postRecord(site, thread, post, true)}}});
}

void install(FixtureSite &site)
{
    // One state per installed site, filled once. Every lambda below shares it, so posts and
    // threads added through the API are seen by all later calls.
    auto state = std::make_shared<ForumState>();
    fillDemo(*state);
    FixtureSite *s = &site;
    fixture::DemoStore::of(site).describe(
        QStringLiteral("forum_post"), [state](int id) -> std::optional<fixture::DemoBase> {
            for (const auto &[threadId, thread] : state->threads) {
                for (const Post &post : thread.posts) {
                    if (post.id == id)
                        return fixture::DemoBase{
                            fixture::demoTruth(post.feed.toObject().value(QLatin1StringView("feed_is_liked"))),
                            post.likes, 0};
                }
            }
            return std::nullopt;
        });

    // Lists one item per thread in ascending id, carrying its title, first post text, starter,
    // link and first post's moment. An empty title and an empty first text are passed when
    // missing.
    fixture::DemoStore::of(site).addCatalogue([state, s] {
        QList<fixture::DemoItem> items;
        for (const auto &[id, thread] : state->threads) {
            // A thread reads as its first post.
            items.append({QStringLiteral("forum"),
                          id,
                          thread.title,
                          thread.posts.isEmpty() ? QString() : thread.posts.first().text,
                          thread.starter,
                          {},
                          QStringLiteral("forum/thread_%1/").arg(id),
                          thread.posts.isEmpty() ? fixture::DemoStore::of(*s).demoMoment(thread.minutesAgo)
                                                 : momentOf(*s, thread.posts.first()),
                          !thread.title.isEmpty()});
        }
        return items;
    });
    // Lists only top-level forums, each with its sub-forum records as forumRecord builds them.
    site.onApi(QStringLiteral("accountapi.getForums"), [state, s](const Request &) {
        QJsonArray output;
        for (const Forum &forum : state->forums) {
            if (forum.parent == 0)
                output.append(forumRecord(*s, *state, forum, true));
        }
        return Response::output(output);
    });
    site.onApi(QStringLiteral("accountapi.getSubForums"), [state, s](const Request &r) {
        const int id = intParam(r, "forum_id");
        // NoticeForum answers a "notice" object instead of an array.
        if (id == NoticeForum)
            return Response::output(QJsonObject{{QStringLiteral("notice"), QStringLiteral("No sub-forums here.")}});
        QJsonArray output;
        const Forum *forum = forumById(*state, id);
        // An unknown id, or a forum whose list is null, empty or undefined, gives an empty array.
        if (forum && forum->subForums.isArray()) {
            for (const QJsonValue &sub : forum->subForums.toArray()) {
                if (const Forum *found = forumById(*state, sub.toInt()))
                    output.append(forumRecord(*s, *state, *found, false));
            }
        }
        return Response::output(output);
    });
    site.onApi(QStringLiteral("accountapi.getMyThreads"),
               [state, s](const Request &r) { return getMyThreads(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.getThreadById"),
               [state, s](const Request &r) { return getThreadById(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.getThreadByPostId"),
               [state, s](const Request &r) { return getThreadByPostId(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.addPost"), [state, s](const Request &r) { return addPost(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.addThread"),
               [state, s](const Request &r) { return addThreadAnswer(*state, *s, r); });
}

// A namespace-scope object, so the registration happens at static initialisation, under the name
// "forums", with install as the callback.
fixture::AreaRegistration forumsArea("forums", &install);

} // namespace
