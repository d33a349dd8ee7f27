#pragma once

#include "forums/forummanager.h"
#include "forums/postcell.h"
#include "platform/ui/tableview.h"
#include "shell/forumbaseviewcontroller.h"

#include <memory>

// One post loaded by its id, with a report entry and, once the post is there, a "View Thread"
// button that opens its thread.
class PostSingleViewController : public ForumBaseViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public PostActionDelegate,
                                 public ForumManagerDelegate
{
    Q_OBJECT
public:
    explicit PostSingleViewController(QWidget *parent = nullptr);

    void setPostID(qint32 postId) { m_postID = postId; }
    qint32 postID() const { return m_postID; }
    std::shared_ptr<PostRow> postObj() const { return m_postObj; }
    TableView *threadTableView() const { return m_threadTableView; }
    // Null until the post has arrived.
    Button *viewThreadButton() const { return m_viewThreadButton; }

    void viewThread();

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;

    // PostActionDelegate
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

    qint32 m_postID = 0;
    std::shared_ptr<PostRow> m_postObj;
    TableView *m_threadTableView = nullptr;
    Button *m_viewThreadButton = nullptr;
};
