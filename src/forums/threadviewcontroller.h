#pragma once

#include "core/pager.h"
#include "forums/forummanager.h"
#include "forums/postcell.h"
#include "platform/ui/tableview.h"
#include "shell/forumbaseviewcontroller.h"

#include <memory>
#include <optional>

class PagedList;

// The posts of one thread, page by page until the site's total, with pull-to-refresh. A post can
// be liked or unliked (one request per post at a time; the row changes when the site took it),
// quoted in a reply, shared and reported; the bar's add button opens a plain reply. A reply
// written from here is added under the loaded posts.
class ThreadViewController : public ForumBaseViewController,
                             public TableViewDataSource,
                             public TableViewDelegate,
                             public PostActionDelegate
{
    Q_OBJECT
public:
    static inline const QString BarTitle = QStringLiteral("Thread");
    explicit ThreadViewController(QWidget *parent = nullptr);
    ~ThreadViewController() override;

    void setThreadID(qint32 threadId) { m_threadID = threadId; }
    qint32 threadID() const { return m_threadID; }
    // The thread's title as the site sent it, shown decoded on the bar; "Thread" while unknown.
    void setThreadTitle(const QString &title);

    TableView *threadTableView() const { return m_threadTableView; }
    const Pager<PostRow> &pager() const { return *m_pager; }
    PagedList *list() const { return m_list; }

    // A reply the composer this screen opened has posted; taken only for this thread.
    void updateCommentInThread(qint32 threadId, const PostObject &post);
    // The bar's add button: a reply without a quote.
    void postCommentInThread();

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;

    // PostActionDelegate
    void likeButtonPressedAtFeed(const std::shared_ptr<PostRow> &row) override;
    void unLikeButtonPressedAtFeed(const std::shared_ptr<PostRow> &row) override;
    void commentButtonPressedAtFeed(const std::shared_ptr<PostRow> &row) override;
    void shareButtonPressWithFeed(const std::shared_ptr<PostRow> &row) override;
    void reportButtonPressedAtFeed(const std::shared_ptr<PostRow> &row) override;

signals:
    void replyAdded(qint32 postId);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fetch(const PagerBase::Ticket &ticket, const Pager<PostRow>::Reply &reply);
    void openComposer(const QString &quote);
    void sendLike(const std::shared_ptr<PostRow> &row, bool like);
    // The row of that post, or -1.
    qsizetype rowOf(qint32 postId) const;
    void showRow(const std::shared_ptr<PostRow> &row);
    // Tells the list that opened the screen how many replies the thread has now.
    void tellReplies();

    qint32 m_threadID = 0;
    QString m_threadTitle;
    std::unique_ptr<Pager<PostRow>> m_pager;
    TableView *m_threadTableView = nullptr;
    PagedList *m_list = nullptr;
    // The replies as the site last counted them (its total of posts less the first), and the
    // replies posted from here since.
    std::optional<qint32> m_siteReplies;
    qint32 m_repliesAdded = 0;
};
