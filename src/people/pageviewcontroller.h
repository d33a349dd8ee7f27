#pragma once

#include "core/pager.h"
#include "core/routes.h"
#include "people/pagecell.h"
#include "platform/ui/tableview.h"
#include "shell/nagationbaseviewcontroller.h"

class ActivityIndicator;
class PagedList;
class QLabel;

// The paged list of all the site's pages, under the top bar with the badge buttons: one row per
// page (picture, title, category). Every appearance reads the list again from page 1, so coming
// back from a page shows the site's list as it is now. A tapped page opens the page screen.
class PageViewController : public NagationBaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int SectionGap = 10;

    explicit PageViewController(QWidget *parent = nullptr);
    ~PageViewController() override;

    using PagePager = Pager<PageRow>;
    const PagePager::Items &newPages() const { return m_pager.items(); }
    // The number of the next page to ask for.
    int page() const { return m_pager.currentPage(); }
    TableView *pageTableView() const { return m_table; }
    ActivityIndicator *activityIndicator() const;
    QLabel *footerLabel() const;

    void insertRowAtTop();
    void insertRowAtBottom();

    // TableViewDataSource, TableViewDelegate
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    qreal heightForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

signals:
    // Every route the screen opens (tests and diagnostics).
    void routeOpened(const Route &route);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();
    void fetch(const PagePager::Ticket &ticket, const PagePager::Reply &reply);

    PagePager m_pager;
    PagedList *m_list = nullptr;
    TableView *m_table = nullptr;
    QWidget *m_tableHeader = nullptr;
};
