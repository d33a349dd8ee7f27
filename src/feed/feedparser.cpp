#include "feed/feedparser.h"

#include "core/entitystore.h"
#include "core/global.h"
#include "core/jsonread.h"

#include <QDateTime>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using JsonRead::count;
using JsonRead::textOrEmpty;
using JsonRead::truth;

namespace {

// A non-null empty text, so "" stays apart from "never set" wherever the text is stored.
const QString &emptyText()
{
    static const QString empty = QStringLiteral("");
    return empty;
}

// The feed's null table: a null count reads 100. Ids never do: a null id reads 0, like a missing
// or unreadable one, so nothing is ever done to a made-up item.
constexpr qint32 NullNumber = 100;

// The text a value shows inside the link summary: texts as sent, numbers in decimal, anything
// else (absent, null, objects) as nothing.
QString textForm(const QJsonValue &value)
{
    return JsonRead::toText(value).value_or(emptyText());
}

// The element of "feed_image" shown by "link" and "friend" items: unset when there is no array,
// the array is empty or the element is of another kind; "" for a null element.
std::optional<QString> firstPicture(const JsonRead::Record &item)
{
    const QJsonValue images = item.value("feed_image"_L1);
    if (!images.isArray())
        return std::nullopt;
    const QJsonArray array = images.toArray();
    if (array.isEmpty())
        return std::nullopt;
    const QJsonValue first = array.first();
    if (first.isNull())
        return emptyText();
    return JsonRead::toText(first);
}

// "photo" and "advancedphoto": every picture URL joined with ";", and the Photo entities, which
// follow "photo_info" when there are several pictures.
void readPictures(Feed &feed, const JsonRead::Record &item)
{
    const QJsonValue images = item.value("feed_image"_L1);
    if (!images.isArray())
        return;
    const QJsonArray urls = images.toArray();

    QString joined = emptyText();
    for (qsizetype i = 0; i < urls.size(); ++i) {
        if (i > 0)
            joined += QLatin1Char(';');
        joined += JsonRead::toText(urls.at(i)).value_or(QString());
    }
    feed.fImage = joined;

    if (urls.size() == 1) {
        // The item's own id, counts and like state, as the item read them ("feed_is_liked" by its
        // truth, not its presence: an unliked picture must not show as liked).
        auto photo = EntityStore::shared().create<Photo>();
        photo->pID = feed.fItemID;
        photo->pNumberLikes = feed.fNumberLikes;
        photo->pNumberComments = feed.fNumberComments;
        photo->pIsLiked = feed.fIsLiked;
        feed.addPhotoForFeedObject(photo);
        return;
    }
    if (urls.size() < 2)
        return;

    const QJsonValue info = item.value("photo_info"_L1);
    if (!info.isArray())
        return;
    const QJsonArray infos = info.toArray();
    const QJsonArray ids = item.value("photos_id"_L1).toArray();
    for (qsizetype j = 0; j < infos.size(); ++j) {
        auto photo = EntityStore::shared().create<Photo>();
        // A null, short or unreadable "photos_id" gives 0: no picture is ever opened by a made-up id.
        photo->pID = j < ids.size() ? JsonRead::toInteger(ids.at(j)).value_or(0) : 0;
        // Photo j stays photo j whatever its info holds: a malformed element leaves this photo
        // without counts or like state instead of moving the next photo's info onto it.
        const QJsonValue entry = infos.at(j);
        if (entry.isObject()) {
            const QJsonObject details = entry.toObject();
            photo->pNumberComments = count(details, "total_comment"_L1, NullNumber);
            photo->pNumberLikes = count(details, "total_like"_L1, NullNumber);
            photo->pIsLiked = truth(details, "is_liked"_L1);
        }
        feed.addPhotoForFeedObject(photo);
    }
}

// Picture of a single "photo" item: the 240-pixel size when the site sends "photo_sizes".
bool readPhotoSizes(Feed &feed, const JsonRead::Record &item)
{
    const QJsonValue sizes = item.value("photo_sizes"_L1);
    if (!sizes.isObject())
        return false;
    feed.fImage = textOrEmpty(sizes.toObject(), "240"_L1);
    return true;
}

void readLink(Feed &feed, const JsonRead::Record &item)
{
    feed.fLinkContent = textForm(item.value("feed_title"_L1)) + QLatin1StringView(" \n") +
        textForm(item.value("feed_title_extra"_L1)) + QLatin1StringView(" \n") +
        textForm(item.value("feed_content"_L1));
    feed.fImage = firstPicture(item);
}

void readFriend(Feed &feed, const JsonRead::Record &item, const QJsonObject &quorvia)
{
    feed.fLinkContent = textOrEmpty(item, "feed_title"_L1);
    feed.fImage = firstPicture(item);
    const QJsonObject request = quorvia.value("link"_L1).toObject().value("request"_L1).toObject();
    // No member is known for a null id either: 0 keeps the profile from opening someone else.
    feed.fFriendID = JsonRead::id(request, "user_id"_L1);
}

std::shared_ptr<ShareInfo> readShare(const QJsonObject &share, const JsonRead::Record &item)
{
    auto info = EntityStore::shared().create<ShareInfo>();
    info->sContent = textOrEmpty(share, "feed_content"_L1);
    info->sTitle = textOrEmpty(share, "feed_title"_L1);
    info->sInfo = textOrEmpty(share, "feed_info"_L1);
    info->sLink = textOrEmpty(share, "feed_link"_L1);
    info->sImage = textOrEmpty(share, "feed_image"_L1);
    info->sUserFullName = textOrEmpty(share, "full_name"_L1);
    info->sType = textOrEmpty(item, "parent_module_id"_L1);
    return info;
}

// Whether the item may be shared, as the home feed, a member's wall and the single item read it.
void readSharing(Feed &feed, const JsonRead::Record &item, FeedParser::Source source)
{
    // The site marks items that may not be shared by sending "no_share" at all; the single item
    // answer uses null for the opposite.
    const auto noShare = item.constFind("no_share"_L1);
    if (source == FeedParser::Source::SingleItem)
        feed.fIsShareEnabled = noShare != item.constEnd() && noShare->isNull();
    else
        feed.fIsShareEnabled = noShare == item.constEnd();
}

// Every key an item is read by: the item's members are found in one walk (see JsonRead::Record).
const JsonRead::Keys &itemKeys()
{
    static const JsonRead::Keys keys{
        "feed_id"_L1,
        "item_id"_L1,
        "parent_feed_id"_L1,
        "parent_module_id"_L1,
        "can_delete"_L1,
        "quorvia"_L1,
        "user_name"_L1,
        "user_image"_L1,
        "title_phrase"_L1,
        "time_phrase"_L1,
        "feed_icon"_L1,
        "feed_status"_L1,
        "feed_link"_L1,
        "feed_total_like"_L1,
        "total_comment"_L1,
        "enable_like"_L1,
        "feed_is_liked"_L1,
        "can_post_comment"_L1,
        "can_share_item_on_feed"_L1,
        "no_share"_L1,
        "feed_image"_L1,
        "photo_info"_L1,
        "photos_id"_L1,
        "photo_sizes"_L1,
        "feed_title"_L1,
        "feed_title_extra"_L1,
        "feed_content"_L1,
        "share_feed"_L1,
    };
    return keys;
}

// An item read at `readAt`: the items of one answer were all said as of the same moment.
std::shared_ptr<Feed> readItem(const QJsonObject &object, FeedParser::Source source, const QDateTime &readAt)
{
    using FeedParser::Source;
    const JsonRead::Record item(object, itemKeys());
    auto feed = EntityStore::shared().create<Feed>();
    const bool home = source == Source::HomeFeed;
    const bool eventWall = source == Source::EventWall || source == Source::PageWall;

    feed->fID = JsonRead::id(item, "feed_id"_L1);
    feed->fItemID = JsonRead::id(item, "item_id"_L1);
    if (home) {
        feed->fParentID = JsonRead::id(item, "parent_feed_id"_L1);
        feed->fParentModule = textOrEmpty(item, "parent_module_id"_L1);
    }
    // Walls offer delete only where the site allows it, as the home feed does.
    if (source != Source::SingleItem && source != Source::PageWall)
        feed->fCanDelete = truth(item, "can_delete"_L1);

    const QJsonValue quorviaValue = item.value("quorvia"_L1);
    const QJsonObject quorvia = quorviaValue.toObject();
    if (quorviaValue.isObject())
        feed->fType = textOrEmpty(quorvia, "type_id"_L1);

    feed->fUserName = textOrEmpty(item, "user_name"_L1);
    feed->fUserImage = textOrEmpty(item, "user_image"_L1);
    if (home)
        feed->fTitle = Global::defaultGlobal().flattenHTML(textOrEmpty(item, "title_phrase"_L1).value_or(emptyText()));
    else
        feed->fTitle = textOrEmpty(item, "title_phrase"_L1);
    feed->fDate = textOrEmpty(item, "time_phrase"_L1);
    feed->fDateSaidAt = readAt;
    feed->fIcon = textOrEmpty(item, "feed_icon"_L1);
    feed->fStatus = textOrEmpty(item, "feed_status"_L1).value_or(emptyText());
    feed->fLink = textOrEmpty(item, "feed_link"_L1).value_or(emptyText());
    feed->fNumberLikes = count(item, "feed_total_like"_L1, NullNumber);
    feed->fNumberComments = count(item, "total_comment"_L1, NullNumber);
    feed->fIsLikeEnabled = truth(item, "enable_like"_L1);
    feed->fIsLiked = truth(item, "feed_is_liked"_L1);
    feed->fIsCommentEnabled = truth(item, "can_post_comment"_L1);
    if (eventWall) {
        feed->fIsShareEnabled = truth(item, "can_share_item_on_feed"_L1);
    } else {
        feed->fIsPostedEnabled = truth(item, "can_share_item_on_feed"_L1);
        readSharing(*feed, item, source);
    }
    // An item the site gave no id for is offered for nothing: no like, comment, share or delete
    // would reach the item the member sees.
    if (feed->fItemID == 0) {
        feed->fIsLikeEnabled = false;
        feed->fIsCommentEnabled = false;
        feed->fIsShareEnabled = false;
        feed->fIsPostedEnabled = false;
        if (feed->fCanDelete)
            feed->fCanDelete = false;
    }

    const QString &type = feed->fType ? *feed->fType : emptyText();
    if (type == "photo"_L1) {
        if (source != Source::SingleItem || !readPhotoSizes(*feed, item))
            readPictures(*feed, item);
    } else if (eventWall) {
        if (type == "link"_L1)
            readLink(*feed, item);
        return feed;
    } else if (type == "advancedphoto"_L1) {
        if (source != Source::SingleItem)
            readPictures(*feed, item);
    } else if (type == "link"_L1) {
        readLink(*feed, item);
    } else if (type == "friend"_L1) {
        readFriend(*feed, item, quorvia);
    }

    if (source != Source::SingleItem) {
        const QJsonValue share = item.value("share_feed"_L1);
        if (share.isObject())
            feed->setShareInfoForFeed(readShare(share.toObject(), item));
    }
    return feed;
}

} // namespace

namespace FeedParser {

std::shared_ptr<Feed> parseItem(const QJsonObject &item, Source source)
{
    return readItem(item, source, QDateTime::currentDateTimeUtc());
}

FeedList parseItems(const QJsonValue &output, Source source)
{
    FeedList feeds;
    if (!output.isArray())
        return feeds;
    const JsonRead::Objects items = JsonRead::objects(output);
    feeds.reserve(items.sizeAtMost());
    const QDateTime readAt = QDateTime::currentDateTimeUtc();
    for (const QJsonObject &item : items)
        feeds.append(readItem(item, source, readAt));
    return feeds;
}

std::shared_ptr<Feed> parseSingleItem(const QJsonValue &output)
{
    if (!output.isObject())
        return nullptr;
    return parseItem(output.toObject(), Source::SingleItem);
}

CommentList parseComments(const QJsonValue &output)
{
    CommentList comments;
    if (!output.isArray())
        return comments;
    const JsonRead::Objects elements = JsonRead::objects(output);
    comments.reserve(elements.sizeAtMost());
    for (const QJsonObject &object : elements) {
        auto comment = EntityStore::shared().create<Comment>();
        comment->cUserImage = textOrEmpty(object, "user_image"_L1);
        comment->cUserName = textOrEmpty(object, "full_name"_L1);
        comment->cContent = textOrEmpty(object, "text"_L1);
        comment->cDate = textOrEmpty(object, "time_phrase"_L1);
        comments.append(comment);
    }
    return comments;
}

AlbumList parseAlbums(const QJsonValue &output)
{
    AlbumList albums;
    if (!output.isArray())
        return albums;
    const JsonRead::Objects elements = JsonRead::objects(output);
    albums.reserve(elements.sizeAtMost());
    for (const QJsonObject &object : elements) {
        auto album = EntityStore::shared().create<Album>();
        album->alID = JsonRead::id(object, "album_id"_L1);
        album->alName = JsonRead::text(object, "name"_L1, QStringLiteral("Album Name"));
        albums.append(album);
    }
    return albums;
}

}
