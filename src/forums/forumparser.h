#pragma once

#include "forums/forummodels.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Reads the forums' answers. A value of the wrong kind reads as absent and takes the field's
// default, elements that are not objects are skipped, and nothing here fails a whole answer.
namespace ForumParser {

// Where a page's list lies inside "output".
inline const QString ListKey = QStringLiteral("thread");

// The forum list and a sub-forum list: the forums of an array "output", else none.
ForumList parseForums(const QJsonValue &output);

// A page of a thread list or of a thread's posts, and the site's "size" (0 when unreadable). The
// page's list is "output"."thread" (`ListKey`): read through `Api::listed` to tell "no list".
struct ThreadPage
{
    static constexpr bool IsListPage = true; // a list's page: read aside when large
    ThreadList threads;
    qint32 total = 0;
};
ThreadPage parseThreadPage(const QJsonValue &output);

struct PostPage
{
    static constexpr bool IsListPage = true; // a list's page: read aside when large
    PostList posts;
    qint32 total = 0;
};
PostPage parsePostPage(const QJsonValue &output);

// Which answer a post comes from: each reads its own set of keys.
enum class PostSource { ThreadPage, Single, NewThread, Reply };
PostObject parsePost(const QJsonObject &record, PostSource source);

// One post by id: the first element of "output"."thread"; none when there is no such element.
std::optional<PostObject> parseSinglePost(const QJsonValue &output);
// A new thread: the first element of "output"."thread". A post without a thread id names no
// thread the member could open, so it counts as the site's refusal (none).
std::optional<PostObject> parseNewThread(const QJsonValue &output);
// A reply: "output" itself, unless it is not an object or carries the site's "notice" (a refusal).
std::optional<PostObject> parseReply(const QJsonValue &output);

// The type as report and share may use it: a plain name, else the default.
QString safeItemType(const QString &type);

}
