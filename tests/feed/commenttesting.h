#pragma once

// Comment pages as the site writes them, and the texts a thread holds, for the suites of the
// comment panel.

#include "feed/commentthread.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace commenttesting {

// `count` comments whose texts are `prefix` followed by 1, 2, ...
inline QJsonArray commentPage(const QString &prefix, int count)
{
    QJsonArray page;
    for (int i = 1; i <= count; ++i) {
        page.append(QJsonObject{{"full_name", "Ann &amp; Bo"},
                                {"user_image", ""},
                                {"text", QStringLiteral("%1%2").arg(prefix).arg(i)},
                                {"time_phrase", "1 hour ago"}});
    }
    return page;
}

inline QStringList texts(const CommentThread &thread)
{
    QStringList result;
    for (const auto &comment : thread.comments())
        result << comment->cContent.value_or(QString());
    return result;
}

}
