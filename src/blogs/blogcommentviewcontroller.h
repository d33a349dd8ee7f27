#pragma once

#include "blogs/blogcell.h"
#include "blogs/blogmanager.h"
#include "feed/itemviewcontroller.h"

#include <QPointer>

#include <memory>
#include <optional>

// One blog entry whole, its comments (later pages appended under them) and the comment bar.
// Sections: the entry once it has arrived; then, once there are comments, the previous-comments
// row and one row per comment. Every request names the entry by the id it was opened with, and
// nothing is liked, asked or sent for it before the entry has arrived.
class BlogCommentViewController : public ItemViewController, public BlogManagerDelegate
{
    Q_OBJECT
public:
    explicit BlogCommentViewController(QWidget *parent = nullptr);

    void setBlogID(qint32 blogID) { m_blogID = blogID; }
    qint32 blogID() const { return m_blogID; }
    std::shared_ptr<BlogFeed> currentBlogFeed() const { return m_currentBlogFeed; }
    TableView *blogCommentTableView() const { return itemTable(); }
    // The entry's cell, once the table has shown it.
    BlogCell *entryCell() const { return m_entryCell; }

    void getBlogDetailResult(const std::shared_ptr<BlogFeed> &blogFeed) override;
    void getBlogDetailError(const QString &error) override;

    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void requestItem() override;
    void showLike(bool liked, int count) override;
    void commentAdded() override;

private:
    qint32 m_blogID = 0;
    std::shared_ptr<BlogFeed> m_currentBlogFeed;
    std::optional<BlogRow> m_row;
    QPointer<BlogCell> m_entryCell;
};
