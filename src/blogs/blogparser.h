#pragma once

#include "core/categoryparser.h"
#include "core/entities.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <memory>

using BlogFeedList = QList<std::shared_ptr<BlogFeed>>;
using BlogCommentList = QList<std::shared_ptr<Comment>>;

// Reads the blogs' answers into new entities of the shared store. A value of the wrong kind reads
// as absent, elements that are not objects are skipped, and an "output" that is not an array
// gives an empty list: nothing here fails a whole answer.
namespace BlogParser {

// One entry record. Missing or null values take their defaults: id 0, empty texts, counts 0, not
// liked ("is_liked" is read by the client's one truth reader).
std::shared_ptr<BlogFeed> parseBlogFeed(const QJsonObject &record);
// The one-entry answer's "output": every default (id 0) when it is not an object.
std::shared_ptr<BlogFeed> parseDetail(const QJsonValue &output);

// A page of "accountapi.getBlogs": the entries and the total under "api"/"total" (0 when missing
// or unreadable), read whether or not the page held entries.
struct BlogPage
{
    static constexpr bool IsListPage = true; // a list's page: read aside when large
    BlogFeedList blogs;
    qint32 total = 0;
};
BlogPage parsePage(const QJsonValue &answer);

// Category names as plain text, as every module's.
CategoryList parseCategories(const QJsonValue &output);

// Comments: a null value reads as empty text, a missing key leaves the attribute unset.
BlogCommentList parseComments(const QJsonValue &output);

}
