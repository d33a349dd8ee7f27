#pragma once

#include "platform/failurewords.h"

#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The one verdict on a site's answer, used by every operation: an answer that carries an error is
// a refusal whatever its HTTP status, and a refusal is a failure. The transport applies it before
// any parser sees the answer, so no operation can take a refusal inside a 200 for success.
namespace Api {

// What a "notice" in an answer's "output" means. For every operation it is a message that comes
// with a success (a new event, an RSVP, a page's "Done."), so the transport never reads it as a
// refusal; a reader whose Part says the site refuses with it (a forum reply) asks for Refuses.
enum class Notice { Informs, Refuses };

// How an operation's answers are judged.
enum class Verdict {
    Shared, // the shared verdict below
    OwnReading, // the operation's parser reads a refusal itself (sign-in: no token means refused)
};

// What a member is told when an operation failed and its screen has no alert of its own: the
// shared failure text (platform/failurewords.h).
inline const QString &FailureNotice = FailureWords::Shared;
// The failure of an item's read whose answer holds no item.
inline const QString NoItemText = QStringLiteral("The site sent no item.");
// The failure of a list's read whose answer holds no list.
inline const QString NoListText = QStringLiteral("The site sent no list.");
// The text of a refusal that carries no words of its own.
inline const QString RefusedText = QStringLiteral("The site refused the request.");

// What success looks like for an operation, beyond the markers of a refusal every answer is read
// for (below).
enum class Success {
    Answered, // any answer: the operation does not read what it says
    LikeRecorded, // "like" in "output", when present, reads yes: a like the site did not record is refused
};

// One row of the table of operations by their "method".
struct SuccessShape
{
    QLatin1StringView method;
    Success success;
};

// What success looks like for each operation of the system that sends something (reads count any
// answer with a list or an item, see `Operation::needingList` and `needingItem`): only a like
// reads its answer for whether it was taken.
const QList<SuccessShape> &successShapes();
// The row of `method`; Success::Answered for an operation the table does not name.
Success successOf(QStringView method);

// The site's refusal in `answer` (the whole decoded answer) to the operation `method`: its words as
// plain text, or RefusedText when it gave none; absent when the answer is no refusal. Refused are,
// for every operation:
// - an "error" or "error_message" holding something (not null, false or "") at the top or in
//   "output";
// - "output" that is false;
// - with Notice::Refuses, a "notice" holding something in "output";
// and, for an operation whose success is more than an answer, an answer not of that shape (see
// `successShapes()`).
std::optional<QString> refusalIn(const QJsonValue &answer, QStringView method = {}, Notice notice = Notice::Informs);

}
