#pragma once

#include "forums/forummanager.h"
#include "forums/postcell.h"
#include "platform/ui/tableview.h"
#include "shell/forumbaseviewcontroller.h"

#include <memory>

class QLabel;

// One post loaded by its id, with a report entry and, once the post is there, a "View Thread"
// button that opens its thread. Its Like, Comment and Share buttons act as on the thread screen
// (Comment opens the reply composer of the post's thread quoting it). A load that failed, or whose
// answer held no post, says so (the shared failure text) and a pull asks again.
class PostSingleViewController : public ForumBaseViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public PostActionDelegate,
                                 public ForumManagerDelegate
{
    Q_OBJECT
public:
    static inline const QString BarTitle = QStringLiteral("Post");
    explicit PostSingleViewController(QWidget *parent = nullptr);

    void setPostID(qint32 postId) { m_postID = postId; }
    qint32 postID() const { return m_postID; }
    std::shared_ptr<PostRow> postObj() const { return m_postObj; }
    TableView *threadTableView() const { return m_threadTableView; }
    // Null until the post has arrived.
    Button *viewThreadButton() const { return m_viewThreadButton; }

    void viewThread();
    // Asks for the post again (a pull does the same).
    void reloadPost();
    // Over the table while no post could be shown; hidden otherwise.
    QLabel *failureLabel() const { return m_failureLabel; }

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;

    // PostActionDelegate
    void likeButtonPressedAtFeed(const std::shared_ptr<PostRow> &row) override;
    void unLikeButtonPressedAtFeed(const std::shared_ptr<PostRow> &row) override;
    void commentButtonPressedAtFeed(const std::shared_ptr<PostRow> &row) override;
    void shareButtonPressWithFeed(const std::shared_ptr<PostRow> &row) override;
    void reportButtonPressedAtFeed(const std::shared_ptr<PostRow> &row) override;

    // ForumManagerDelegate
    void getSinglePostResult(const PostObject &post) override;
    void getSinglePostError(const QString &error) override;

signals:
    void postShown();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeViewThreadButton();
    void sendLike(const std::shared_ptr<PostRow> &row, bool like);

    qint32 m_postID = 0;
    std::shared_ptr<PostRow> m_postObj;
    TableView *m_threadTableView = nullptr;
    Button *m_viewThreadButton = nullptr;
    QLabel *m_failureLabel = nullptr;
    quint64 m_postRequests = 0;
};
