#pragma once

#include "core/entities.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <memory>

using FeedList = QList<std::shared_ptr<Feed>>;
using CommentList = QList<std::shared_ptr<Comment>>;
using AlbumList = QList<std::shared_ptr<Album>>;

// Turns the site's feed-item, comment and album records into new entities of the shared store.
// A value of the wrong kind reads as absent, elements that are not objects are skipped, and JSON
// null becomes the default of the attribute's table (100 for counts, "" for texts, NO for flags,
// unless stated otherwise below). Every id that is null, missing or unreadable reads 0, and an
// item without an id offers no like, comment, share or delete.
namespace FeedParser {

// Where the item comes from. The home feed reads every field; a member's wall leaves out the
// parent item and the delete right and keeps the title as sent; the single item ("accountapi.getItem")
// also reads sharing the other way round, pictures of "photo" items only (preferring "photo_sizes")
// and no shared item. An event's wall reads its sharing and delete rights from "can_share_item_on_feed" and
// "can_delete", pictures of "photo" items and link texts only, and no shared item. A page's wall
// reads as an event's, but leaves the delete right unset: the page screen grants it to the page's
// owner.
enum class Source { HomeFeed, MemberWall, SingleItem, EventWall, PageWall };

std::shared_ptr<Feed> parseItem(const QJsonObject &item, Source source);

// One Feed per object element of `output`, in order. Anything but an array gives an empty list.
FeedList parseItems(const QJsonValue &output, Source source);

// The single item of "accountapi.getItem"; null when `output` is not an object.
std::shared_ptr<Feed> parseSingleItem(const QJsonValue &output);

// Comments of "accountapi.getFeedComments", in order.
CommentList parseComments(const QJsonValue &output);

// Albums of "accountapi.getPhotoAlbum": "name" null gives "Album Name".
AlbumList parseAlbums(const QJsonValue &output);

}
