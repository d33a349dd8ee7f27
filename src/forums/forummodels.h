#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A forum or sub-forum as the site describes it; made per answer, never stored. Texts may hold
// HTML entities.
struct ForumObject
{
    qint32 fParentID = 0;
    qint32 fForumID = 0; // 0: the site gave none
    QString fName;
    bool fIsCategory = false;
    bool fIsClose = false;
    // One level only: sub-forums carry none. Absent when the site sent none (null), empty for [].
    std::optional<QList<ForumObject>> fSubForumArray;
    qint32 fThreadID = 0; // the latest thread; 0 when there is none
    qint32 fTotalThread = 0;
    qint32 fTotalPost = 0;
    QString fThreadTitle;
    QString fPhrase; // the site's line about the latest thread
};

// A row of a thread list.
struct ThreadObject
{
    QString tTitle;
    QString tPhrase; // the starter and the time, as the site words them
    qint32 tThreadID = 0;
    qint32 tTotalPost = 0; // replies
    qint32 tTotalView = 0;
    QString userImageURL;
    // When tPhrase was said, so that it ages as it shows (Ages); no part of what the thread is.
    QDateTime tPhraseSaidAt;

    bool operator==(const ThreadObject &other) const
    {
        return tTitle == other.tTitle && tPhrase == other.tPhrase && tThreadID == other.tThreadID &&
            tTotalPost == other.tTotalPost && tTotalView == other.tTotalView && userImageURL == other.userImageURL;
    }
};

// One post of a thread.
struct PostObject
{
    static inline const QString DefaultType = QStringLiteral("forum_post");

    qint32 pPostID = 0; // 0: the site gave none, so nothing may act on the post
    qint32 pThreadID = 0; // 0 for posts that came as a page of a thread
    qint32 pTotalLike = 0;
    QString pText;
    bool pIsLike = false;
    QString pNameUser;
    qint32 pTotalPost = 0; // the author's posts
    QString userImageURL;
    QString pPhrase;
    QString pQuote; // the site's ready-made quote, the start of a quoted reply
    QString pTitle;
    // The item type of report and share; only a plain name (letters, digits, "_") is taken from
    // the site, since it becomes part of the report address.
    QString pTypeForReport = DefaultType;
    QString pLinkForShareViaEmail;

    bool operator==(const PostObject &) const = default;
};

using ForumList = QList<ForumObject>;
using ThreadList = QList<ThreadObject>;
using PostList = QList<PostObject>;
