#pragma once

#include "forums/forumcomposerviewcontroller.h"
#include "forums/forummanager.h"

class CustomTextField;

// The composer of a new thread in a forum: a title, the message and the subscribe switch. The
// thread the site made goes to the screen that opened the composer (threadAdded, with the forum's
// id) and opens over the composer, which stays below it.
class NewThreadViewController : public ForumComposerViewController, public ForumManagerDelegate
{
    Q_OBJECT
public:
    static inline const QString NoTitleText = QStringLiteral("Provide a title for your thread.");
    static constexpr int TitleHeight = 40;

    explicit NewThreadViewController(QWidget *parent = nullptr);

    void setForumID(qint32 forumId) { m_forumID = forumId; }
    qint32 forumID() const { return m_forumID; }
    QString formSubject() const override { return QString::number(m_forumID); }
    CustomTextField *tfTitle() const { return m_tfTitle; }

    // ForumManagerDelegate
    void addNewThreadSuccessfullyWithPostObj(const std::optional<PostObject> &post) override;
    void addNewThreadError(const QString &error) override;

    static inline const QString BarTitle = QStringLiteral("New Thread");

signals:
    // The new thread as the forum's thread list shows it, for forum `forumId`.
    void threadAdded(qint32 forumId, const ThreadObject &thread);
    // The new thread's screen, opened in the form's place.
    void threadOpened(ForumBaseViewController *thread);

protected:
    void viewDidLoad() override;
    int fieldsHeight() const override;
    void layoutFields(int top) override;
    void send() override;

private:
    qint32 m_forumID = 0;
    CustomTextField *m_tfTitle = nullptr;
    QString m_sentTitle;
};
