#pragma once

#include "blogs/blogcell.h"
#include "blogs/blogmanager.h"
#include "platform/ui/tableview.h"
#include "shell/forumbaseviewcontroller.h"

#include <QPointer>

#include <memory>
#include <optional>

class CommentPanel;
class CommentThread;
class LikeToggle;

// One blog entry whole, its comments (later pages appended under them) and the comment bar.
// Sections: the entry once it has arrived; then, once there are comments, the previous-comments
// row and one row per comment. Every request names the entry by the id it was opened with, and
// nothing is liked, asked or sent for it before the entry has arrived.
class BlogCommentViewController : public ForumBaseViewController,
                                  public BlogManagerDelegate,
                                  public TableViewDataSource,
                                  public TableViewDelegate
{
    Q_OBJECT
public:
    explicit BlogCommentViewController(QWidget *parent = nullptr);
    ~BlogCommentViewController() override;

    void setBlogID(qint32 blogID) { m_blogID = blogID; }
    qint32 blogID() const { return m_blogID; }
    std::shared_ptr<BlogFeed> currentBlogFeed() const { return m_currentBlogFeed; }
    TableView *blogCommentTableView() const { return m_blogCommentTableView; }
    CommentPanel *commentPanel() const { return m_panel; }
    CommentThread *commentThread() const { return m_thread; }
    LikeToggle *likeToggle() const { return m_likes; }
    // The entry's cell, once the table has shown it.
    BlogCell *entryCell() const { return m_entryCell; }

    void getBlogDetailResult(const std::shared_ptr<BlogFeed> &blogFeed) override;
    void getBlogDetailError(const QString &error) override;

    void likeButtonPressed();
    void commentViewBecomeFirstResponse();
    void loadMoreComments();

    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    qreal heightForHeader(TableView *table, int section) override;
    QWidget *viewForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

signals:
    // The entry's like state or count changed here (a press, or a refused like put back).
    void numberLikesUpdated(qint32 blogId, bool liked, int count);
    // A comment written here was taken: the entry's new comment count.
    void numberCommentsUpdated(qint32 blogId, int count);
    void entryShown();

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();
    void showLikeState(bool liked, int count);
    void commentAdded();

    qint32 m_blogID = 0;
    std::shared_ptr<BlogFeed> m_currentBlogFeed;
    std::optional<BlogRow> m_row;
    TableView *m_blogCommentTableView = nullptr;
    CommentThread *m_thread = nullptr;
    CommentPanel *m_panel = nullptr;
    LikeToggle *m_likes = nullptr;
    QPointer<BlogCell> m_entryCell;
};
