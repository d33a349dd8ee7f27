#pragma once

#include "forums/forumcomposerviewcontroller.h"
#include "forums/forummanager.h"

// The reply composer of a thread: the message starts with the quote it was opened with. A reply
// the site took goes to the screen that opened the composer (replyPosted, with the thread's id)
// and the composer closes.
class PostCommetViewController : public ForumComposerViewController, public ForumManagerDelegate
{
    Q_OBJECT
public:
    static inline const QString FewSecondsText = QStringLiteral("A few seconds");
    static inline const QString BarTitle = QStringLiteral("Reply");

    explicit PostCommetViewController(QWidget *parent = nullptr);

    void setThreadID(qint32 threadId) { m_threadID = threadId; }
    qint32 threadID() const { return m_threadID; }
    QString formSubject() const override { return QString::number(m_threadID); }
    void setQuote(const QString &quote) { m_quote = quote; }
    QString quote() const { return m_quote; }

    // ForumManagerDelegate
    void postCommentSuccessfullyWithPostObj(const std::optional<PostObject> &post) override;
    void postCommentError(const QString &error) override;

signals:
    // The reply, with the member's picture and "A few seconds", for thread `threadId`.
    void replyPosted(qint32 threadId, const PostObject &post);

protected:
    void viewDidLoad() override;
    void send() override;

private:
    qint32 m_threadID = 0;
    QString m_quote;
};
