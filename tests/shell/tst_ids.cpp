// Ids the site did not give: every parser reads a null, missing, unreadable or zero id as 0, and
// nothing is sent or opened under id 0.
#include "support/testsupport.h"

#include "blogs/blogmanager.h"
#include "blogs/blogparser.h"
#include "core/apioperation.h"
#include "core/categoryparser.h"
#include "core/entitystore.h"
#include "core/notificationmanager.h"
#include "core/routes.h"
#include "core/usermanager.h"
#include "events/eventmanager.h"
#include "events/eventparser.h"
#include "feed/feedmanager.h"
#include "feed/feedparser.h"
#include "feed/sharemanager.h"
#include "feed/statusmanager.h"
#include "fixture-site/fixturesite.h"
#include "forums/forummanager.h"
#include "forums/forumparser.h"
#include "marketplace/marketparser.h"
#include "marketplace/marketplacemanager.h"
#include "messages/friendrequestmanager.h"
#include "messages/messagemanager.h"
#include "music/musicmanager.h"
#include "music/musicparser.h"
#include "people/pagemanager.h"
#include "people/peoplerequests.h"
#include "people/searchparser.h"
#include "photos/photomanager.h"
#include "platform/secretstore.h"
#include "videos/videomanager.h"
#include "videos/videoparser.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// `base` with `id` under `key`; an undefined `id` leaves the key out.
QJsonObject with(QJsonObject base, const QString &key, const QJsonValue &id)
{
    // An undefined value is how the "missing" shape is made: the key is left out entirely. A null
    // value is inserted as a JSON null, so "null" and "missing" reach the parsers as different
    // records.
    if (!id.isUndefined())
        base.insert(key, id);
    // `base` is taken by value, so the caller's object is left as it was and each reader can build
    // on a shared literal.
    return base;
}

// One read of an item by its id (42), as its screen sends it: `heard` gets the id read, or -1 when
// the read brought no item.
struct ItemRead
{
    // Remote method the fixture site is scripted to answer, through scriptNext, before the read is
    // sent.
    QString method;
    QString key; // where the answer's "output" names the item's id
    // Starts the read of item 42 for `asker` and reports once through `heard`, with the id read or
    // -1.
    std::function<void(QObject *asker, std::function<void(qint64)> heard)> send;
};

// Sends `operation` and funnels both outcomes into one qint64. A result goes through `idOf`, and
// any Api::Error becomes -1, so a test only waits for a single call of `heard`.
template<class Result>
void readItem(const Api::Operation<Result> &operation, QObject *asker, std::function<void(qint64)> heard,
              std::function<qint64(const Result &)> idOf)
{
    Api::call<Result>(
        operation, asker, [heard, idOf](const Result &result) { heard(idOf(result)); },
        [heard](const Api::Error &) { heard(-1); });
}

// Built once, on the first call, as a function-local static. It is keyed by the row name the data
// function iterates, so QMap's sorted keys fix the order of the rows.
const QMap<QString, ItemRead> &itemReads()
{
    using Heard = std::function<void(qint64)>;
    static const QMap<QString, ItemRead> reads{
        {u"member"_s,
         {u"accountapi.getUserInfo"_s, u"user_id"_s,
          [](QObject *asker, Heard heard) {
              // A fresh User from the shared EntityStore receives the answer. An id left empty
              // reads 0 here, which differs both from the asked 42 and from the failure value -1.
              readItem<std::shared_ptr<User>>(UserManager::userInfoOperation(42, EntityStore::shared().create<User>()),
                                              asker, heard,
                                              [](const std::shared_ptr<User> &user) { return user->uID.value_or(0); });
          }}},
        {u"page"_s,
         {u"accountapi.getItem"_s, u"page_id"_s,
          [](QObject *asker, Heard heard) {
              // The page is reached through PageContent::page; its optional pID reads 0 when
              // empty.
              readItem<PageContent>(PageManager::pageContentOperation(42), asker, heard,
                                    [](const PageContent &content) { return content.page->pID.value_or(0); });
          }}},
        {u"feed item"_s,
         {u"accountapi.getItem"_s, u"item_id"_s,
          [](QObject *asker, Heard heard) {
              // A null Feed in a successful result reads -1, the same as a failed read. Either way
              // of reporting no item therefore counts as no item; the blog and event reads below
              // do the same.
              readItem<std::shared_ptr<Feed>>(
                  FeedManager::itemOperation(42, u"photo"_s), asker, heard,
                  [](const std::shared_ptr<Feed> &feed) -> qint64 { return feed ? feed->fItemID.value_or(0) : -1; });
          }}},
        {u"blog entry"_s,
         {u"accountapi.getBlog"_s, u"blog_id"_s,
          [](QObject *asker, Heard heard) {
              // Asks for blog 42; the second argument is 1 here and no row varies it.
              readItem<std::shared_ptr<BlogFeed>>(
                  BlogManager::blogOperation(42, 1), asker, heard,
                  [](const std::shared_ptr<BlogFeed> &blog) -> qint64 { return blog ? blog->bID.value_or(0) : -1; });
          }}},
        {u"video"_s,
         {u"accountapi.getVideoById"_s, u"id"_s,
          [](QObject *asker, Heard heard) {
              // Video and listing ids are plain numbers with no empty state, so they are cast
              // straight to qint64, as the song and album ids are below.
              readItem<VideoObject>(VideoManager::videoOperation(42), asker, heard,
                                    [](const VideoObject &video) { return qint64(video.vVideoID); });
          }}},
        {u"listing"_s,
         {u"accountapi.getListing"_s, u"listing_id"_s,
          [](QObject *asker, Heard heard) {
              readItem<ListingMarket>(MarketPlaceManager::listingOperation(42), asker, heard,
                                      [](const ListingMarket &listing) { return qint64(listing.lListtingID); });
          }}},
        {u"event"_s,
         {u"accountapi.getEventV2"_s, u"event_id"_s,
          [](QObject *asker, Heard heard) {
              readItem<EventParser::EventDetail>(EventManager::eventOperation(42), asker, heard,
                                                 [](const EventParser::EventDetail &detail) -> qint64 {
                                                     // An EventDetail whose event pointer is null reads
                                                     // -1, like a failed read.
                                                     return detail.event ? qint64(detail.event->eEventID) : -1;
                                                 });
          }}},
        {u"song"_s,
         {u"accountapi.getSong"_s, u"song_id"_s,
          [](QObject *asker, Heard heard) {
              readItem<std::shared_ptr<SongObject>>(
                  MusicManager::songOperation(42), asker, heard,
                  [](const std::shared_ptr<SongObject> &song) { return qint64(song->sSongID); });
          }}},
        {u"music album"_s,
         {u"accountapi.getAlbum"_s, u"album_id"_s,
          [](QObject *asker, Heard heard) {
              readItem<std::shared_ptr<AlbumObject>>(
                  MusicManager::albumOperation(42), asker, heard,
                  [](const std::shared_ptr<AlbumObject> &album) { return qint64(album->aAlbumID); });
          }}},
    };
    return reads;
}

// Wraps one record in an array, for the parsers that read lists of records.
QJsonArray one(const QJsonObject &record)
{
    return QJsonArray{record};
}

// One id a parser reads: made from a record holding `id` (or not), it returns what was read.
struct IdReader
{
    // Label used at the start of each data row's name.
    const char *name;
    // Parses a record built around `id` and returns the id it read. Readers ending in value_or(-1)
    // make an id left unset read -1, so a row expecting 0 passes only when the parser itself
    // stores 0.
    std::function<qint64(const QJsonValue &id)> read;
};

// Each entry pairs a parser with the place its id lands. The table is static, so the index stored
// in a data row names the same reader when the test function runs.
const QList<IdReader> &readers()
{
    using Source = FeedParser::Source;
    // Makes a reader for one feed key and source. The record is a user_status item holding only
    // `key`, and the id is read back by field name through valueForKey.
    const auto feed = [](const QString &key, Source source) {
        return [key, source](const QJsonValue &id) {
            const auto item =
                FeedParser::parseItem(with({{"quorvia", QJsonObject{{"type_id", "user_status"}}}}, key, id), source);
            // Maps the key to a field: feed_id gives fID, item_id gives fItemID, and any other key
            // (here parent_feed_id) gives fParentID. toLongLong turns the looked-up value into the
            // number the row compares.
            return qint64(item->valueForKey(key == "feed_id"_L1       ? u"fID"_s
                                                : key == "item_id"_L1 ? u"fItemID"_s
                                                                      : u"fParentID"_s)
                              .toLongLong());
        };
    };
    // The first six readers share one factory. They vary the key (item, feed, parent) with the
    // home feed as source, or they fix item_id and vary the source.
    static const QList<IdReader> table{
        {"feed item id", feed(u"item_id"_s, Source::HomeFeed)},
        {"feed id", feed(u"feed_id"_s, Source::HomeFeed)},
        {"feed parent id", feed(u"parent_feed_id"_s, Source::HomeFeed)},
        {"member wall item id", feed(u"item_id"_s, Source::MemberWall)},
        {"single item id", feed(u"item_id"_s, Source::SingleItem)},
        {"event wall item id", feed(u"item_id"_s, Source::EventWall)},
        {"feed picture id",
         [](const QJsonValue &id) {
             // A photo item with one feed_image entry yields one picture. The only id in the
             // record is item_id, so the picture's pID is expected to follow it: 0 for every
             // shape, 42 for a real id.
             const auto item = FeedParser::parseItem(
                 with({{"quorvia", QJsonObject{{"type_id", "photo"}}}, {"feed_image", QJsonArray{"a"}}}, u"item_id"_s,
                      id),
                 Source::HomeFeed);
             return qint64(item->photoForFeed.at(0)->pID.value_or(-1));
         }},
        {"feed pictures ids",
         [](const QJsonValue &id) {
             // Two images and two empty photo_info objects give two pictures. photos_id holds the
             // id twice, or is an empty array for the missing shape, and the first picture's pID
             // is compared.
             const auto item =
                 FeedParser::parseItem({{"quorvia", QJsonObject{{"type_id", "photo"}}},
                                        {"feed_image", QJsonArray{"a", "b"}},
                                        {"photo_info", QJsonArray{QJsonObject{}, QJsonObject{}}},
                                        {"photos_id", id.isUndefined() ? QJsonArray{} : QJsonArray{id, id}}},
                                       Source::HomeFeed);
             return qint64(item->photoForFeed.at(0)->pID.value_or(-1));
         }},
        {"feed friend id",
         [](const QJsonValue &id) {
             // The friend's id sits in quorvia.link.request beside an extra "other" key, and the
             // item is typed friend.
             const QJsonObject link{{"request", with({{"other", 1}}, u"user_id"_s, id)}};
             const auto item = FeedParser::parseItem({{"quorvia", QJsonObject{{"type_id", "friend"}, {"link", link}}}},
                                                     Source::HomeFeed);
             return qint64(item->fFriendID.value_or(-1));
         }},
        {"feed album id",
         [](const QJsonValue &id) {
             // parseAlbums reads a list; the alID of the first album it returns is compared.
             return qint64(FeedParser::parseAlbums(one(with({}, u"album_id"_s, id))).at(0)->alID.value_or(-1));
         }},
        {"notification id",
         [](const QJsonValue &id) {
             // The notification id is read from the top level of the record.
             return qint64(NotificationManager::notificationFrom(with({}, u"notification_id"_s, id))->nID.value_or(-1));
         }},
        {"notification member",
         [](const QJsonValue &id) {
             // A request of exactly one key names a member; give it one key even when the id is missing.
             const QJsonObject request = id.isUndefined() ? QJsonObject{{"other", 1}} : QJsonObject{{"user_id", id}};
             // The request lies under quorvia.link, the same nesting the "notification item"
             // reader uses.
             const QJsonObject element{{"quorvia", QJsonObject{{"link", QJsonObject{{"request", request}}}}}};
             return qint64(NotificationManager::notificationFrom(element)->nUserID.value_or(-1));
         }},
        {"notification item",
         [](const QJsonValue &id) {
             // Besides item_id, the request holds type_id and "other", so it never has exactly one
             // key, even when the id is left out.
             const QJsonObject request = with({{"type_id", "photo"}, {"other", 1}}, u"item_id"_s, id);
             const QJsonObject element{{"quorvia", QJsonObject{{"link", QJsonObject{{"request", request}}}}}};
             return qint64(NotificationManager::notificationFrom(element)->nItemID.value_or(-1));
         }},
        {"member",
         [](const QJsonValue &id) {
             // fillUser reads the record under "output", the same wrapping the user info answer
             // gets in theAskedItemIsTheOneActedOn.
             auto user = EntityStore::shared().create<User>();
             UserManager::fillUser(*user, {{"output", with({}, u"user_id"_s, id)}});
             return qint64(user->uID.value_or(-1));
         }},
        {"member's page",
         [](const QJsonValue &id) {
             auto user = EntityStore::shared().create<User>();
             // The page comes from the sidebar_item list inside the member's output, and the
             // member's first page is compared.
             UserManager::fillUser(*user, {{"output", QJsonObject{{"sidebar_item", one(with({}, u"page_id"_s, id))}}}});
             return qint64(user->pageForUser.at(0)->pID.value_or(-1));
         }},
        {"friend",
         [](const QJsonValue &id) {
             // Friends are read from a list with FriendSource::Friends and the flag false; only
             // the first friend's uID is compared.
             return qint64(
                 UserManager::friendsFrom(one(with({}, u"user_id"_s, id)), UserManager::FriendSource::Friends, false)
                     .at(0)
                     ->uID.value_or(-1));
         }},
        {"page member",
         [](const QJsonValue &id) {
             // Page members are read from a list of records keyed by user_id.
             return qint64(PeopleRequests::pageMembersFrom(one(with({}, u"user_id"_s, id))).at(0)->uID.value_or(-1));
         }},
        {"member search",
         [](const QJsonValue &id) {
             // parseMembers returns values rather than pointers, so value(0) and a member access
             // read the uID.
             return qint64(SearchParser::parseMembers(one(with({}, u"user_id"_s, id))).value(0).uID.value_or(-1));
         }},
        {"search hit",
         [](const QJsonValue &id) {
             // The output lists one hit under aSearchResults with count 1. The hit's itemId() is
             // compared.
             const QJsonObject output{{"count", 1}, {"aSearchResults", one(with({}, u"item_id"_s, id))}};
             return qint64(SearchParser::parseResults(output).value(0).itemId());
         }},
        {"friend request id",
         [](const QJsonValue &id) {
             // The request id is kept as text. An empty optional becomes "-1", and the text is
             // turned into a number here, so "42" reads 42.
             return FriendRequestManager::requestsFrom(one(with({}, u"request_id"_s, id)))
                 .at(0)
                 ->fRequestID.value_or(u"-1"_s)
                 .toLongLong();
         }},
        {"friend request member",
         [](const QJsonValue &id) {
             // The same parser again, this time fed user_id to read the requesting member's
             // fUserID.
             return qint64(
                 FriendRequestManager::requestsFrom(one(with({}, u"user_id"_s, id))).at(0)->fUserID.value_or(-1));
         }},
        {"mail member",
         [](const QJsonValue &id) {
             // Mails are read from an output object holding them under "emails".
             const QJsonObject output{{"emails", one(with({}, u"user_id"_s, id))}};
             return qint64(MessageManager::mailsFrom(output).at(0)->mUserID.value_or(-1));
         }},
        {"mail thread",
         [](const QJsonValue &id) {
             // The thread id goes through the same mailsFrom path as the mail's member.
             const QJsonObject output{{"emails", one(with({}, u"thread_id"_s, id))}};
             return qint64(MessageManager::mailsFrom(output).at(0)->mThreadID.value_or(-1));
         }},
        {"page",
         [](const QJsonValue &id) {
             // Pages are read from a list of records keyed by page_id.
             return qint64(PageManager::pagesFrom(one(with({}, u"page_id"_s, id))).at(0)->pID.value_or(-1));
         }},
        {"category",
         [](const QJsonValue &id) {
             // parseCategories returns a pointer to its list, hence the -> before at(0).
             return qint64(
                 CategoryParser::parseCategories(one(with({}, u"category_id"_s, id)))->at(0)->cID.value_or(-1));
         }},
        {"blog",
         [](const QJsonValue &id) {
             // parseBlogFeed returns a pointer to one blog, read from the bare record.
             return qint64(BlogParser::parseBlogFeed(with({}, u"blog_id"_s, id))->bID.value_or(-1));
         }},
        {"event",
         [](const QJsonValue &id) {
             // The event is parsed with the List source; eEventID is a plain number.
             return qint64(EventParser::parseEvent(with({}, u"event_id"_s, id), EventParser::Source::List).eEventID);
         }},
        {"forum",
         [](const QJsonValue &id) {
             // parseForums returns values, so value(0) yields the first forum's plain fForumID.
             return qint64(ForumParser::parseForums(one(with({}, u"forum_id"_s, id))).value(0).fForumID);
         }},
        {"forum post",
         [](const QJsonValue &id) {
             // The post is parsed as found on a thread page; pPostID is a plain number.
             return qint64(
                 ForumParser::parsePost(with({}, u"post_id"_s, id), ForumParser::PostSource::ThreadPage).pPostID);
         }},
        {"listing",
         [](const QJsonValue &id) {
             // The listing's id field is read under its own name, lListtingID.
             return qint64(MarketParser::parseListing(with({}, u"listing_id"_s, id)).lListtingID);
         }},
        {"song",
         [](const QJsonValue &id) { return qint64(MusicParser::parseSong(with({}, u"song_id"_s, id)).sSongID); }},
        {"music album",
         [](const QJsonValue &id) { return qint64(MusicParser::parseAlbum(with({}, u"album_id"_s, id)).aAlbumID); }},
        {"photo album",
         [](const QJsonValue &id) {
             // Photo albums are read with PhotoManager's parser, not the feed one above.
             return qint64(PhotoManager::parseAlbums(one(with({}, u"album_id"_s, id))).value(0)->alID.value_or(-1));
         }},
        {"photo",
         [](const QJsonValue &id) {
             // Photos are read from a list of records keyed by photo_id.
             return qint64(PhotoManager::parsePhotos(one(with({}, u"photo_id"_s, id))).value(0)->pID.value_or(-1));
         }},
        {"photo without its own id, of another album than asked",
         [](const QJsonValue &id) {
             // The record carries only album_id, while 7 is passed as the album asked for. The
             // real-id rows still expect pID 42 from it, and every other shape expects 0.
             return qint64(PhotoManager::parsePhotos(one(with({}, u"album_id"_s, id)), 7).value(0)->pID.value_or(-1));
         }},
        {"video",
         [](const QJsonValue &id) {
             // The video id is read from the key "id", with the List source.
             return qint64(VideoParser::parseVideo(with({}, u"id"_s, id), VideoParser::Source::List).vVideoID);
         }},
    };
    return table;
}

// What a member would do with an item or member of id 0: the request that would carry it.
struct Action
{
    // Label used as the data row's name.
    const char *name;
    // Sends the request for `asker` and reports through `failed` when it ends in an error.
    std::function<void(QObject *asker, std::function<void(const Api::Error &)> failed)> send;
};

// Building the operation is deferred to `make`, which is called on each send, so each run gets a
// fresh operation. Success has an empty handler because only the failure is awaited.
template<class Result> Action action(const char *name, std::function<Api::Operation<Result>()> make)
{
    return {name, [make](QObject *asker, std::function<void(const Api::Error &)> failed) {
                Api::call<Result>(make(), asker, {}, std::move(failed));
            }};
}

const QList<Action> &actions()
{
    // Every action names id 0: as a number, or as the text "0" for request and mail ids. Each must
    // fail with Api::noItemText() before any request reaches the site.
    static const QList<Action> table{
        action<bool>("like", [] { return FeedManager::likeOperation(0, u"photo"_s, true); }),
        action<bool>("unlike", [] { return FeedManager::likeOperation(0, u"photo"_s, false); }),
        action<ItemLikeAnswer>("item like", [] { return FeedManager::itemLikeOperation(0, u"blog"_s, true); }),
        action<Api::Done>("comment", [] { return FeedManager::insertCommentOperation(0, u"photo"_s, u"Hello"_s); }),
        action<Api::Done>("delete", [] { return FeedManager::deleteOperation(0, u"user_status"_s); }),
        action<CommentList>("read comments", [] { return FeedManager::commentsOperation(0, u"photo"_s, 1); }),
        action<std::shared_ptr<Feed>>("open item", [] { return FeedManager::itemOperation(0, u"photo"_s); }),
        action<bool>("share on the own wall",
                     [] { return ShareManager::ownWallShareOperation(1, u"Look"_s, 0, u"feed"_s); }),
        action<bool>(
            "share on friends' walls",
            [] {
                // The friend has a real id 5, under the key "5", so the only zero is the shared
                // item's id.
                auto friendUser = EntityStore::shared().create<User>();
                friendUser->uID = 5;
                return ShareManager::friendsWallShareOperation(1, u"Look"_s, 0, u"feed"_s, {{u"5"_s, friendUser}});
            }),
        action<Api::Done>("confirm a request", [] { return FriendRequestManager::approveOperation(u"0"_s); }),
        action<Api::Done>("deny a request", [] { return FriendRequestManager::denyOperation(u"0"_s); }),
        action<Api::Done>("message", [] { return MessageManager::sendMailOperation(u"0"_s, u"Hi"_s); }),
        action<PeopleRequests::Outcome>("add a friend", [] { return PeopleRequests::addFriendOperation(0); }),
        action<PeopleRequests::Outcome>("like a page", [] { return PageManager::likeOperation(0, true); }),
        action<Api::Done>("like a forum post", [] { return ForumManager::likeOperation(0, true); }),
        action<EventManager::RsvpAnswer>("answer an event", [] { return EventManager::rsvpOperation(0, 1); }),
    };
    return table;
}

QImage picture()
{
    // A small filled image, so the picture rows carry a real image alongside the zero id.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// Posts naming a member, a page or an event's owner: each with one of them 0.
struct Post
{
    // Label used as the data row's name.
    const char *name;
    std::function<void(StatusManager &)> send;
};

const QList<Post> &posts()
{
    // Each row's name says which id is 0, and the other id is non-zero (3, 4, 5 or 9). One method
    // serves pages and events, told apart by its last argument, "pages" or "event".
    static const QList<Post> table{
        {"friend's wall, no owner", [](StatusManager &m) { m.postStatusForFriendWithOwnerId(0, u"Hi"_s, 0, 5); }},
        {"friend's wall, no friend", [](StatusManager &m) { m.postStatusForFriendWithOwnerId(3, u"Hi"_s, 0, 0); }},
        {"friend's wall picture, no friend",
         [](StatusManager &m) { m.postStatusForFriendWithOwnerId(3, u"Hi"_s, 0, 0, picture()); }},
        {"page, no page", [](StatusManager &m) { m.postStatusForPageWithPageId(0, u"Hi"_s, u"Hi"_s, 3, u"pages"_s); }},
        {"page picture, no page",
         [](StatusManager &m) { m.postStatusForPageWithPageId(0, u"Hi"_s, u"Hi"_s, 3, picture(), u"pages"_s); }},
        {"page, no owner", [](StatusManager &m) { m.postStatusForPageWithPageId(4, u"Hi"_s, u"Hi"_s, 0, u"pages"_s); }},
        {"event, no event",
         [](StatusManager &m) { m.postStatusForPageWithPageId(0, u"Hi"_s, u"Hi"_s, 3, u"event"_s); }},
        {"event, no owner",
         [](StatusManager &m) { m.postStatusForPageWithPageId(9, u"Hi"_s, u"Hi"_s, 0, u"event"_s); }},
    };
    return table;
}

// Hears how a post ended.
class PostEnd : public QObject, public StatusManagerDelegate
{
public:
    // Gets one entry per callback, "posted" or "failed: " plus the error. Each success and error
    // callback of the three post kinds is overridden, so whichever one the manager calls is
    // recorded.
    QStringList ends;
    void postStatusWithPrivacyIDSuccessully() override { ends << u"posted"_s; }
    void postStatusWithPrivacyIDError(const QString &error) override { ends << u"failed: "_s + error; }
    void postStatusWithImagesSuccessfully() override { ends << u"posted"_s; }
    void postStatusWithImagesError(const QString &error) override { ends << u"failed: "_s + error; }
    void postStatusForPageSuccessfullyWith(const QString &) override { ends << u"posted"_s; }
    void postStatusForPageErrorWith(const QString &error) override { ends << u"failed: "_s + error; }
};

const QList<QPair<const char *, QJsonValue>> &idShapes()
{
    // All six shapes expect 0 in everyParserReadsZero. "missing" works only through with() and the
    // readers that test isUndefined themselves.
    static const QList<QPair<const char *, QJsonValue>> shapes{
        {"null", QJsonValue(QJsonValue::Null)},    {"missing", QJsonValue(QJsonValue::Undefined)},
        {"unreadable text", QJsonValue(u"abc"_s)}, {"zero", QJsonValue(0)},
        {"zero as text", QJsonValue(u"0"_s)},      {"object", QJsonValue(QJsonObject{{"id", 7}})},
    };
    return shapes;
}

} // namespace

// The fixture site is started once for the class and quieted before each test. Tests drive
// operations against it and check both the answers and the requests it recorded.
class TestIds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The site lives in m_site for every test.
        m_site = testsupport::startSite(false);
        // The member token is stored once, before any operation in the tests is built.
        SecretStore::shared().setValue(SecretStore::Token, u"member-token"_s);
    }

    // init runs before each test function and each data row, and the row fails at once if
    // quietSite returns false.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // Every shape of id the site did not give reads 0; a real id, as number or text, reads as sent.
    void everyParserReadsZero_data()
    {
        // Rows carry an index into readers() rather than the reader itself.
        QTest::addColumn<int>("reader");
        QTest::addColumn<QJsonValue>("id");
        QTest::addColumn<qint64>("expected");
        // Eight rows per reader: each of the six shapes expecting 0, then 42 as a number and as
        // the text "42", both expecting 42. For example, "feed id, zero" holds index 1,
        // QJsonValue(0) and 0.
        for (int i = 0; i < readers().size(); ++i) {
            for (const auto &[shape, value] : idShapes())
                QTest::addRow("%s, %s", readers().at(i).name, shape) << i << value << qint64(0);
            QTest::addRow("%s, real id", readers().at(i).name) << i << QJsonValue(42) << qint64(42);
            QTest::addRow("%s, real id as text", readers().at(i).name) << i << QJsonValue(u"42"_s) << qint64(42);
        }
    }

    void everyParserReadsZero()
    {
        QFETCH(int, reader);
        QFETCH(QJsonValue, id);
        QFETCH(qint64, expected);
        // The reader is found again by index; it builds the record, parses it and returns the id
        // in one call.
        QCOMPARE(readers().at(reader).read(id), expected);
    }

    void nothingIsSentUnderIdZero_data()
    {
        QTest::addColumn<int>("action");
        // One row per action, in the order of the actions() table.
        for (int i = 0; i < actions().size(); ++i)
            QTest::addRow("%s", actions().at(i).name) << i;
    }

    void nothingIsSentUnderIdZero()
    {
        QFETCH(int, action);
        // asker lives on this stack frame through the wait below.
        QObject asker;
        std::optional<Api::Error> failure;
        // The handler stores the error; success has no handler at all.
        actions().at(action).send(&asker, [&failure](const Api::Error &error) { failure = error; });
        // QTRY spins the event loop until the failure arrives, so a failure delivered later rather
        // than at once still counts.
        QTRY_VERIFY_WITH_TIMEOUT(failure.has_value(), testsupport::EventTimeoutMs);
        // The failure must be the no-item text, not any other error, and the site must have
        // recorded no request at all.
        QCOMPARE(failure->description, Api::noItemText());
        QVERIFY(m_site->requests().isEmpty());
    }

    // A post naming no member, page or event owner the site gave is not sent, and says it failed.
    void nothingIsPostedUnderIdZero_data()
    {
        QTest::addColumn<int>("post");
        for (int i = 0; i < posts().size(); ++i)
            QTest::addRow("%s", posts().at(i).name) << i;
    }

    void nothingIsPostedUnderIdZero()
    {
        QFETCH(int, post);
        StatusManager manager;
        PostEnd end;
        // The delegate is set before the post is sent, so an end reported at once is still heard.
        manager.setStatusManagerDelegate(&end);
        posts().at(post).send(manager);
        // Exactly one end must arrive. The recorded text is printed if it does not start with
        // "failed".
        QTRY_COMPARE_WITH_TIMEOUT(end.ends.size(), 1, testsupport::EventTimeoutMs);
        QVERIFY2(end.ends.first().startsWith(u"failed"_s), qPrintable(end.ends.first()));
        QVERIFY(m_site->requests().isEmpty());
    }

    // The item a screen asked for is the one it acts on: an answer naming no id gives the asked id;
    // an answer about another item, or without the item at all (a notice, a list, nothing), fails.
    void theAskedItemIsTheOneActedOn_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QJsonValue>("output");
        QTest::addColumn<qint64>("id"); // -1: the answer fails
        // Member and page are each checked with the key its answer names its id under.
        const QList<std::pair<QString, QString>> items{{u"member"_s, u"user_id"_s}, {u"page"_s, u"page_id"_s}};
        for (const auto &[what, key] : items) {
            // Both title and full_name are given, so the same record reads as a member or as a
            // page.
            const QJsonObject named{{"title", "Somebody"}, {"full_name", "Somebody"}};
            // Null, missing, "abc" and 0 all give 42, the id asked for. Id 77, and answers holding
            // no item record (a notice, a list, null, an empty object), must fail.
            QTest::addRow("%s, id null", qPrintable(what))
                << what << QJsonValue(with(named, key, QJsonValue::Null)) << qint64(42);
            QTest::addRow("%s, id missing", qPrintable(what)) << what << QJsonValue(named) << qint64(42);
            QTest::addRow("%s, id \"abc\"", qPrintable(what))
                << what << QJsonValue(with(named, key, u"abc"_s)) << qint64(42);
            QTest::addRow("%s, id 0", qPrintable(what)) << what << QJsonValue(with(named, key, 0)) << qint64(42);
            QTest::addRow("%s, another id", qPrintable(what)) << what << QJsonValue(with(named, key, 77)) << qint64(-1);
            QTest::addRow("%s, a notice only", qPrintable(what))
                << what << QJsonValue(QJsonObject{{"notice", "Not found."}}) << qint64(-1);
            QTest::addRow("%s, a list", qPrintable(what)) << what << QJsonValue(QJsonArray{}) << qint64(-1);
            QTest::addRow("%s, null", qPrintable(what)) << what << QJsonValue(QJsonValue::Null) << qint64(-1);
            QTest::addRow("%s, empty", qPrintable(what)) << what << QJsonValue(QJsonObject{}) << qint64(-1);
        }
    }

    void theAskedItemIsTheOneActedOn()
    {
        QFETCH(QString, what);
        QFETCH(QJsonValue, output);
        QFETCH(qint64, id);
        QObject asker;
        // read takes value_or(-2), so an empty id differs from a success with an id and from the
        // -1 that marks failing rows.
        std::optional<qint64> read;
        bool failed = false;
        const auto fail = [&failed](const Api::Error &) { failed = true; };
        if (what == u"member"_s) {
            // The answer is scripted before the call, wrapped under "output".
            m_site->scriptNext(u"accountapi.getUserInfo"_s, fixture::Response::json(QJsonObject{{"output", output}}));
            Api::call<std::shared_ptr<User>>(
                UserManager::userInfoOperation(42, EntityStore::shared().create<User>()), &asker,
                [&read](const std::shared_ptr<User> &user) { read = user->uID.value_or(-2); }, fail);
        } else {
            m_site->scriptNext(u"accountapi.getItem"_s, fixture::Response::json(QJsonObject{{"output", output}}));
            Api::call<PageContent>(
                PageManager::pageContentOperation(42), &asker,
                [&read](const PageContent &content) { read = content.page->pID.value_or(-2); }, fail);
        }
        // Waits until one of the two handlers has run.
        QTRY_VERIFY_WITH_TIMEOUT(read || failed, testsupport::EventTimeoutMs);
        // Rows marked -1 only check that the failure handler ran.
        if (id < 0) {
            QVERIFY(failed);
            return;
        }
        // The rest must succeed and read exactly the id asked for, 42.
        QVERIFY(!failed);
        QCOMPARE(*read, id);
    }

    // Every read of one item by its id: an answer about another item (another id where the item
    // names its own) is no item, never shown or acted on in the asked one's place; one naming the
    // item asked for is read.
    void anAnswerAboutAnotherItemIsNoItem_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("named");
        QTest::addColumn<bool>("read");
        // Two rows per entry of itemReads(): 77 expects no item, 42 expects the item read.
        for (const QString &what : itemReads().keys()) {
            QTest::addRow("%s, another id", qPrintable(what)) << what << 77 << false;
            QTest::addRow("%s, the id asked for", qPrintable(what)) << what << 42 << true;
        }
    }

    void anAnswerAboutAnotherItemIsNoItem()
    {
        QFETCH(QString, what);
        QFETCH(int, named);
        QFETCH(bool, read);
        const ItemRead &item = itemReads().value(what);
        // One output serves every kind. It holds names under three keys, user_id, one feed image
        // and a photo type; the item's own key is then set to `named`. For the member, that key is
        // user_id itself, written twice with the same value.
        QJsonObject output{
            {"title", "Somebody"}, {"full_name", "Somebody"},       {"name", "Somebody"},
            {"user_id", named},    {"feed_image", QJsonArray{"a"}}, {"quorvia", QJsonObject{{"type_id", "photo"}}}};
        output.insert(item.key, named);
        // The answer is scripted for the method this read sends, before it is sent.
        m_site->scriptNext(item.method, fixture::Response::json(QJsonObject{{"output", output}}));
        QObject asker;
        std::optional<qint64> heard;
        item.send(&asker, [&heard](qint64 id) { heard = id; });
        QTRY_VERIFY_WITH_TIMEOUT(heard, testsupport::EventTimeoutMs);
        // -1 stands both for a failed read and for a successful read with no item, as readItem and
        // the null checks in itemReads() produce it.
        QCOMPARE(*heard, read ? qint64(42) : qint64(-1));
    }

    // The same operations with a real id do leave.
    void aRealIdIsSent()
    {
        QObject asker;
        bool answered = false;
        // Either answer ends the wait; what matters is only that the site recorded one
        // accountapi.comment request.
        Api::call<Api::Done>(
            FeedManager::insertCommentOperation(9, u"photo"_s, u"Hello"_s), &asker,
            [&answered](const Api::Done &) { answered = true; }, [&answered](const Api::Error &) { answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, testsupport::EventTimeoutMs);
        QCOMPARE(m_site->requestsFor(u"accountapi.comment"_s).size(), 1);
    }

    // Nothing opens under id 0: the route is none, or the item's own page where the site gave one.
    void nothingOpensUnderIdZero()
    {
        // Each route built from id 0 alone is invalid.
        QVERIFY(!Routes::profile(0).isValid());
        QVERIFY(!Routes::itemComments(0, u"photo"_s).isValid());
        QVERIFY(!Routes::report(0, u"photo"_s).isValid());
        QVERIFY(!Routes::conversation(0, 3).isValid());
        QVERIFY(!Routes::page(0).isValid());
        QVERIFY(!Routes::pushedPage(0).isValid());
        QVERIFY(!Routes::item(u"photo"_s, 0, QString()).isValid());
        // An event with id 0 but a link of its own opens that link in a web view instead of being
        // invalid.
        const Route page = Routes::item(u"event"_s, 0, u"http://127.0.0.1/event/5/"_s);
        QCOMPARE(page.screen, ScreenNames::WebViewWithBackController);

        // A User and a Mail whose member id is explicitly 0 give no conversation either.
        auto nobody = EntityStore::shared().create<User>();
        nobody->uID = 0;
        QVERIFY(!Routes::conversationWith(nobody).isValid());
        auto mail = EntityStore::shared().create<Mail>();
        mail->mUserID = 0;
        QVERIFY(!Routes::conversation(mail, false).isValid());

        // A status whose item_id is null gives no share, report or row route, though its record
        // enables like, comment and delete with 1.
        const auto feed = FeedParser::parseItem({{"item_id", QJsonValue::Null},
                                                 {"quorvia", QJsonObject{{"type_id", "user_status"}}},
                                                 {"enable_like", 1},
                                                 {"can_post_comment", 1},
                                                 {"can_delete", 1}},
                                                FeedParser::Source::HomeFeed);
        QVERIFY(!Routes::share(feed).isValid());
        QVERIFY(!Routes::report(*feed).isValid());
        QVERIFY(!Routes::feedRow(feed).isValid());
        // Nothing is offered on it either.
        QCOMPARE(feed->fIsLikeEnabled, false);
        QCOMPARE(feed->fIsCommentEnabled, false);
        QCOMPARE(feed->fIsShareEnabled, false);
        QCOMPARE(feed->fCanDelete, false);

        // A notification for member 0 with no link opens nothing. Given a link, it opens that link
        // in the web view.
        Notification notification;
        notification.nUserID = 0;
        QVERIFY(!Routes::notification(notification).isValid());
        notification.nLink = u"http://127.0.0.1/friend/"_s;
        QCOMPARE(Routes::notification(notification).screen, ScreenNames::WebViewWithBackController);
    }

private:
    // Started in initTestCase and kept for the whole run of the class.
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestIds)
#include "tst_ids.moc"
