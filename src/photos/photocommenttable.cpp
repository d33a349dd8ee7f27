#include "photos/photocommentthread.h"

#include "core/entitystore.h"

void PhotoCommentThread::open(qint32 photoId)
{
    if (photoId == m_photoId)
        return;
    m_photoId = photoId;
    m_comments.clear();
}

bool PhotoCommentThread::commentsArrived(qint32 photoId, const QList<std::shared_ptr<Comment>> &comments)
{
    if (photoId != m_photoId)
        return false;
    m_comments = comments;
    return true;
}

std::shared_ptr<Comment> PhotoCommentThread::commentSent(qint32 photoId, const QString &text, const QString &memberName,
                                                         const QString &memberImage)
{
    if (photoId != m_photoId)
        return {};
    auto comment = EntityStore::shared().create<Comment>();
    comment->cContent = text;
    comment->cDate = JustSentDate;
    comment->cUserName = memberName;
    comment->cUserImage = memberImage;
    m_comments.append(comment);
    return comment;
}

int PhotoCommentThread::sectionCount() const
{
    const int count = int(m_comments.size());
    return count < 2 ? count : count + 1;
}

bool PhotoCommentThread::isPreviousCommentsSection(int section) const
{
    return m_comments.size() >= 2 && section == 0;
}

std::shared_ptr<Comment> PhotoCommentThread::commentAt(int section) const
{
    const int index = m_comments.size() >= 2 ? section - 1 : section;
    if (index < 0 || index >= m_comments.size())
        return {};
    return m_comments.at(index);
}
