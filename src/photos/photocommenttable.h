#pragma once

#include "core/entities.h"

#include <QList>
#include <QString>

#include <memory>

// The comments the photo viewer's panel lists: page 1 of one photo's comments and what the member
// sent since. The list belongs to one photo at a time, so a photo never shows another's comments,
// and an answer is filed only under the photo that asked for it.
class PhotoCommentThread
{
public:
    // The panel opens for `photoId`: a different photo starts from an empty list.
    void open(qint32 photoId);
    qint32 photoId() const { return m_photoId; }

    // Page 1 of `photoId`'s comments arrived; it replaces the list (also when empty, and also when
    // the panel has closed since) unless the list now belongs to another photo.
    bool commentsArrived(qint32 photoId, const QList<std::shared_ptr<Comment>> &comments);
    // The site took `text` for `photoId`: it is appended as the member's own comment, just sent.
    // Returns the new comment, or null when the list belongs to another photo.
    std::shared_ptr<Comment> commentSent(qint32 photoId, const QString &text, const QString &memberName,
                                         const QString &memberImage);

    const QList<std::shared_ptr<Comment>> &comments() const { return m_comments; }

    // The table: one comment is one section; two or more are led by the previous-comments section.
    // Every section holds one row.
    int sectionCount() const;
    bool isPreviousCommentsSection(int section) const;
    // The comment of a section, null for the previous-comments section or a section out of range.
    std::shared_ptr<Comment> commentAt(int section) const;

    // The date a comment just sent shows.
    static inline const QString JustSentDate = QStringLiteral("A few seconds");

private:
    qint32 m_photoId = 0;
    QList<std::shared_ptr<Comment>> m_comments;
};
