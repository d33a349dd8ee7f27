#pragma once

#include "core/pager.h"
#include "forums/forumcells.h"
#include "platform/ui/tableview.h"
#include "shell/forumbaseviewcontroller.h"

#include <memory>

class PagedList;

// One forum: its sub-forums and its threads, by tab, with pull-to-refresh and the threads page by
// page. It opens on the sub-forums, or on the threads when the first answer holds no sub-forum. The bar's add button
// opens the new-thread composer; a thread made there is put first in the threads tab.
class SubForumViewController : public ForumBaseViewController,
                               public TableViewDataSource,
                               public TableViewDelegate,
                               public ForumActionDelegate
{
    Q_OBJECT
public:
    static inline const QString NoSubForumText = QStringLiteral("NO SUB FORUM");
    static inline const QString NoThreadText = QStringLiteral("NO THREAD");
    static constexpr int TabHeight = 40;

    explicit SubForumViewController(QWidget *parent = nullptr);
    ~SubForumViewController() override;

    void setForumID(qint32 forumId) { m_forumID = forumId; }
    qint32 forumID() const { return m_forumID; }
    // The forum's name as the site sent it, shown decoded on the bar; "Forums" while unknown.
    void setForumTitle(const QString &title);

    // 0: sub-forums, 1: threads.
    int bottomButtonStatus() const { return m_pager->tab(); }
    void getSubForumAction() { switchToTab(0); }
    void getThreadsAction() { switchToTab(1); }
    void addNewThreadInForum();
    // A thread the composer this screen opened has made; taken only for this forum.
    void updateThread(qint32 forumId, const ThreadObject &thread);
    // A thread screen a row opened told the thread's counts: the rows of that thread take them.
    void takeThreadCounts(const ItemCounts &counts);

    Button *btSubForum() const { return m_btSubForum; }
    Button *btThreads() const { return m_btThreads; }
    TableView *subForumTableview() const { return m_subForumTableview; }
    PagedList *list() const { return m_list; }
    const Pager<ForumListRow> &pager() const { return *m_pager; }

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

    // ForumActionDelegate
    void showThreadByObject(const ForumObject &forum) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void switchToTab(int tab);
    void startTab();
    void layoutContent();
    void fetch(const PagerBase::Ticket &ticket, const Pager<ForumListRow>::Reply &reply);

    qint32 m_forumID = 0;
    QString m_forumTitle;
    std::unique_ptr<Pager<ForumListRow>> m_pager;
    Button *m_btSubForum = nullptr;
    Button *m_btThreads = nullptr;
    TableView *m_subForumTableview = nullptr;
    PagedList *m_list = nullptr;
    // Until the first sub-forum answer or the member's own choice of a tab.
    bool m_opensThreadsWhenBare = true;
};
