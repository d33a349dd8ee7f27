#pragma once

#include "forums/forummodels.h"
#include "forums/forumparser.h"
#include "platform/ui/measuredrow.h"
#include "platform/ui/tableview.h"
#include "shell/forumbaseviewcontroller.h"

#include <QString>

#include <memory>

class Button;
class ImageView;
class TextLabel;

// A forum or sub-forum as a list shows it, its texts decoded once.
struct ForumRow : MeasuredRow<ForumRow>
{
    ForumObject forum;
    QString name;
    QString threadTitle;
    QString phrase;

    // The row decoded; `unmeasured` leaves that to the table's measure.
    static std::shared_ptr<ForumRow> prepare(const ForumObject &forum);
    static std::shared_ptr<ForumRow> unmeasured(const ForumObject &forum);
    void measure();
    // 106 with a latest thread to show, 80 without.
    qreal rowHeight() const;
};

// A thread as a list shows it, its texts decoded once.
struct ThreadRow : MeasuredRow<ThreadRow>
{
    static constexpr int RowHeight = 88;

    ThreadObject thread;
    QString title;
    QString phrase;
    QString image;

    // The row decoded; `unmeasured` leaves that to the table's measure.
    static std::shared_ptr<ThreadRow> prepare(const ThreadObject &thread);
    static std::shared_ptr<ThreadRow> unmeasured(const ThreadObject &thread);
    void measure();
};

// A row of the forum lists: a forum (or sub-forum) or a thread. `header` is the forum's name over
// the first of its sub-forums on the forum home.
struct ForumListRow : MeasuredRow<ForumListRow>
{
    std::shared_ptr<ForumRow> forum;
    std::shared_ptr<ThreadRow> thread;
    QString header;

    qreal rowHeight() const { return forum ? forum->rowHeight() : ThreadRow::RowHeight; }
    // The thread's id, 0 for a forum row.
    qint32 threadId() const { return thread ? thread->thread.tThreadID : 0; }
    // A thread screen opened from the row told its replies (`comments`): the row shows them.
    void takeCounts(const ItemCounts &counts);
    void measure();
    // The row's identity in a list (TableViewDataSource::identityOfRow): its thread's or forum's id,
    // a header by its text.
    static QVariant identity(const std::shared_ptr<ForumListRow> &row);
    static QList<std::shared_ptr<ForumListRow>> forums(const ForumList &forums);
    static QList<std::shared_ptr<ForumListRow>> threads(const ThreadList &threads);
    // A page of threads to a list's reply; a page without a list keeps the rows shown.
    template<class Reply> static void answer(const Reply &reply, const std::optional<ForumParser::ThreadPage> &page)
    {
        if (!page)
            reply.answeredWithoutList();
        else
            reply.answered(threads(page->threads), page->total);
    }
};

// What a forum cell tells the screen that shows it.
class ForumActionDelegate
{
public:
    virtual ~ForumActionDelegate() = default;
    // The cell's latest-thread part was tapped.
    virtual void showThreadByObject(const ForumObject & /*forum*/) { }
};

// A forum or sub-forum: its picture (with or without threads), name, thread and post counts and,
// when it has threads, its latest thread, which opens on a tap.
class ForumCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("ForumCellID");

    ForumCell();

    void setForumActionDelegate(ForumActionDelegate *delegate) { m_forumActionDelegate = delegate; }
    void setForum(const std::shared_ptr<ForumRow> &row);
    void showThreadButtonPressed();

    ImageView *imageCategory() const { return m_imageCategory; }
    TextLabel *nameCategory() const { return m_nameCategory; }
    TextLabel *labelTotalThreads() const { return m_labelTotalThreads; }
    TextLabel *labelTotalPost() const { return m_labelTotalPost; }
    QWidget *viewLastThread() const { return m_viewLastThread; }
    TextLabel *labelTitleThread() const { return m_labelTitleThread; }
    TextLabel *labelPhraseThread() const { return m_labelPhraseThread; }
    Button *buttonShowThread() const { return m_buttonShowThread; }
    QString imageName() const { return m_imageName; }

private:
    ForumActionDelegate *m_forumActionDelegate = nullptr;
    std::shared_ptr<ForumRow> m_currentObj;
    ImageView *m_imageCategory;
    TextLabel *m_nameCategory;
    TextLabel *m_labelTotalThreads;
    TextLabel *m_labelTotalPost;
    QWidget *m_viewLastThread;
    TextLabel *m_labelTitleThread;
    TextLabel *m_labelPhraseThread;
    Button *m_buttonShowThread;
    QString m_imageName;
};

// A thread: the starter's picture, the title, the site's line on who and when, replies and views.
class ThreadCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("ThreadCellID");

    ThreadCell();

    void setThread(const std::shared_ptr<ThreadRow> &row);

    ImageView *userImageView() const { return m_userImageView; }
    TextLabel *labelTitle() const { return m_labelTitle; }
    TextLabel *labelPhrase() const { return m_labelPhrase; }
    TextLabel *labelTotalReply() const { return m_labelTotalReply; }
    TextLabel *labelTotalView() const { return m_labelTotalView; }

private:
    ImageView *m_userImageView;
    TextLabel *m_labelTitle;
    TextLabel *m_labelPhrase;
    TextLabel *m_labelTotalReply;
    TextLabel *m_labelTotalView;
};

// A forum list's cell for a row, reused from the table when it can be.
namespace ForumCells {
TableViewCell *cellFor(TableView *table, const ForumListRow &row, ForumActionDelegate *delegate);
}
