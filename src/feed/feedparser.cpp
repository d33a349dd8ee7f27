#include "feed/feedparser.h"

#include "core/entitystore.h"
#include "core/global.h"
#include "core/jsonread.h"

#include <QJsonArray>

using JsonRead::integer;
using JsonRead::text;
using JsonRead::truth;

namespace {

// A non-null empty text, so "" stays apart from "never set" wherever the text is stored.
const QString &emptyText()
{
    static const QString empty = QStringLiteral("");
    return empty;
}

constexpr qint32 NullNumber = 100;

qint32 number(const QJsonObject &object, const QString &key, qint32 nullValue = NullNumber)
{
    return integer(object, key, nullValue).value_or(0);
}

std::optional<QString> textOrEmpty(const QJsonObject &object, const QString &key)
{
    return text(object, key, emptyText());
}

// The text a value shows inside the link summary: texts as sent, numbers in decimal, anything
// else (absent, null, objects) as nothing.
QString textForm(const QJsonValue &value)
{
    return JsonRead::toText(value).value_or(emptyText());
}

// The element of "feed_image" shown by "link" and "friend" items: unset when there is no array,
// the array is empty or the element is of another kind; "" for a null element.
std::optional<QString> firstPicture(const QJsonObject &item)
{
    const QJsonValue images = item.value(QLatin1StringView("feed_image"));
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
void readPictures(Feed &feed, const QJsonObject &item)
{
    const QJsonValue images = item.value(QLatin1StringView("feed_image"));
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
        auto photo = EntityStore::shared().create<Photo>();
        photo->pID = number(item, QStringLiteral("item_id"));
        photo->pNumberLikes = number(item, QStringLiteral("feed_total_like"));
        photo->pNumberComments = number(item, QStringLiteral("total_comment"));
        // The truth of "feed_is_liked", not its presence: an unliked picture must not show as liked.
        photo->pIsLiked = truth(item, QStringLiteral("feed_is_liked"));
        feed.addPhotoForFeedObject(photo);
        return;
    }
    if (urls.size() < 2)
        return;

    const QJsonValue info = item.value(QLatin1StringView("photo_info"));
    if (!info.isArray())
        return;
    const QJsonArray infos = info.toArray();
    const QJsonArray ids = item.value(QLatin1StringView("photos_id")).toArray();
    for (qsizetype j = 0; j < infos.size(); ++j) {
        const QJsonValue entry = infos.at(j);
        if (!entry.isObject())
            continue;
        const QJsonObject details = entry.toObject();
        auto photo = EntityStore::shared().create<Photo>();
        // A null, short or unreadable "photos_id" gives 0: no picture is ever opened by a made-up id.
        photo->pID = j < ids.size() ? JsonRead::toInteger(ids.at(j)).value_or(0) : 0;
        photo->pNumberComments = number(details, QStringLiteral("total_comment"));
        photo->pNumberLikes = number(details, QStringLiteral("total_like"));
        photo->pIsLiked = truth(details, QStringLiteral("is_liked"));
        feed.addPhotoForFeedObject(photo);
    }
}

// Picture of a single "photo" item: the 240-pixel size when the site sends "photo_sizes".
bool readPhotoSizes(Feed &feed, const QJsonObject &item)
{
    const QJsonValue sizes = item.value(QLatin1StringView("photo_sizes"));
    if (!sizes.isObject())
        return false;
    feed.fImage = textOrEmpty(sizes.toObject(), QStringLiteral("240"));
    return true;
}

void readLink(Feed &feed, const QJsonObject &item)
{
    feed.fLinkContent = textForm(item.value(QLatin1StringView("feed_title"))) + QLatin1StringView(" \n") +
        textForm(item.value(QLatin1StringView("feed_title_extra"))) + QLatin1StringView(" \n") +
        textForm(item.value(QLatin1StringView("feed_content")));
    feed.fImage = firstPicture(item);
}

void readFriend(Feed &feed, const QJsonObject &item, const QJsonObject &quorvia)
{
    feed.fLinkContent = textOrEmpty(item, QStringLiteral("feed_title"));
    feed.fImage = firstPicture(item);
    const QJsonObject request =
        quorvia.value(QLatin1StringView("link")).toObject().value(QLatin1StringView("request")).toObject();
    // No member is known for a null id either: 0 keeps the profile from opening someone else.
    feed.fFriendID = integer(request, QStringLiteral("user_id"), 0).value_or(0);
}

std::shared_ptr<ShareInfo> readShare(const QJsonObject &share, const QJsonObject &item)
{
    auto info = EntityStore::shared().create<ShareInfo>();
    info->sContent = textOrEmpty(share, QStringLiteral("feed_content"));
    info->sTitle = textOrEmpty(share, QStringLiteral("feed_title"));
    info->sInfo = textOrEmpty(share, QStringLiteral("feed_info"));
    info->sLink = textOrEmpty(share, QStringLiteral("feed_link"));
    info->sImage = textOrEmpty(share, QStringLiteral("feed_image"));
    info->sUserFullName = textOrEmpty(share, QStringLiteral("full_name"));
    info->sType = textOrEmpty(item, QStringLiteral("parent_module_id"));
    return info;
}

} // namespace

namespace FeedParser {

std::shared_ptr<Feed> parseItem(const QJsonObject &item, Source source)
{
    auto feed = EntityStore::shared().create<Feed>();
    const bool home = source == Source::HomeFeed;

    feed->fID = number(item, QStringLiteral("feed_id"));
    feed->fItemID = number(item, QStringLiteral("item_id"));
    if (home) {
        feed->fParentID = number(item, QStringLiteral("parent_feed_id"));
        feed->fParentModule = textOrEmpty(item, QStringLiteral("parent_module_id"));
        feed->fCanDelete = truth(item, QStringLiteral("can_delete"));
    }

    const QJsonValue quorviaValue = item.value(QLatin1StringView("quorvia"));
    const QJsonObject quorvia = quorviaValue.toObject();
    if (quorviaValue.isObject())
        feed->fType = textOrEmpty(quorvia, QStringLiteral("type_id"));

    feed->fUserName = textOrEmpty(item, QStringLiteral("user_name"));
    feed->fUserImage = textOrEmpty(item, QStringLiteral("user_image"));
    if (home)
        feed->fTitle = Global::defaultGlobal().flattenHTML(
            textOrEmpty(item, QStringLiteral("title_phrase")).value_or(emptyText()));
    else
        feed->fTitle = textOrEmpty(item, QStringLiteral("title_phrase"));
    feed->fDate = textOrEmpty(item, QStringLiteral("time_phrase"));
    feed->fIcon = textOrEmpty(item, QStringLiteral("feed_icon"));
    feed->fStatus = textOrEmpty(item, QStringLiteral("feed_status")).value_or(emptyText());
    feed->fLink = textOrEmpty(item, QStringLiteral("feed_link")).value_or(emptyText());
    feed->fNumberLikes = number(item, QStringLiteral("feed_total_like"));
    feed->fNumberComments = number(item, QStringLiteral("total_comment"));
    feed->fIsLikeEnabled = truth(item, QStringLiteral("enable_like"));
    feed->fIsLiked = truth(item, QStringLiteral("feed_is_liked"));
    feed->fIsCommentEnabled = truth(item, QStringLiteral("can_post_comment"));
    feed->fIsPostedEnabled = truth(item, QStringLiteral("can_share_item_on_feed"));

    // The site marks items that may not be shared by sending "no_share" at all; the single item
    // answer uses null for the opposite.
    const auto noShare = item.constFind(QLatin1StringView("no_share"));
    if (source == Source::SingleItem)
        feed->fIsShareEnabled = noShare != item.constEnd() && noShare->isNull();
    else
        feed->fIsShareEnabled = noShare == item.constEnd();

    const QString &type = feed->fType ? *feed->fType : emptyText();
    if (type == QLatin1StringView("photo")) {
        if (source != Source::SingleItem || !readPhotoSizes(*feed, item))
            readPictures(*feed, item);
    } else if (type == QLatin1StringView("advancedphoto")) {
        if (source != Source::SingleItem)
            readPictures(*feed, item);
    } else if (type == QLatin1StringView("link")) {
        readLink(*feed, item);
    } else if (type == QLatin1StringView("friend")) {
        readFriend(*feed, item, quorvia);
    }

    if (source != Source::SingleItem) {
        const QJsonValue share = item.value(QLatin1StringView("share_feed"));
        if (share.isObject())
            feed->setShareInfoForFeed(readShare(share.toObject(), item));
    }
    return feed;
}

FeedList parseItems(const QJsonValue &output, Source source)
{
    FeedList feeds;
    if (!output.isArray())
        return feeds;
    const QJsonArray items = output.toArray();
    feeds.reserve(items.size());
    for (const QJsonValue &element : items) {
        if (element.isObject())
            feeds.append(parseItem(element.toObject(), source));
    }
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
    const QJsonArray elements = output.toArray();
    comments.reserve(elements.size());
    for (const QJsonValue &element : elements) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        auto comment = EntityStore::shared().create<Comment>();
        comment->cUserImage = textOrEmpty(object, QStringLiteral("user_image"));
        comment->cUserName = textOrEmpty(object, QStringLiteral("full_name"));
        comment->cContent = textOrEmpty(object, QStringLiteral("text"));
        comment->cDate = textOrEmpty(object, QStringLiteral("time_phrase"));
        comments.append(comment);
    }
    return comments;
}

AlbumList parseAlbums(const QJsonValue &output)
{
    AlbumList albums;
    if (!output.isArray())
        return albums;
    const QJsonArray elements = output.toArray();
    albums.reserve(elements.size());
    for (const QJsonValue &element : elements) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        auto album = EntityStore::shared().create<Album>();
        album->alID = number(object, QStringLiteral("album_id"), 1);
        album->alName = text(object, QStringLiteral("name"), QStringLiteral("Album Name"));
        albums.append(album);
    }
    return albums;
}

}
