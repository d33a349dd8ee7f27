/*
 * Drives the screen listing the site's pages. A Pager of PageRow asks for each page of the list
 * through fetch. The PagedList built in viewDidLoad joins that pager to the table, its spinner and
 * its footer. The table has one section per loaded item and one row in each, so a section's number
 * is the index of its item in the pager. insertRowAtTop refreshes through the PagedList,
 * insertRowAtBottom asks the pager for more, and a selected row opens the page screen by route.
 */
#include "people/pageviewcontroller.h"

#include "people/logging.h"
#include "people/pagemanager.h"
#include "people/peoplestyle.h"
#include "platform/ui/activityindicator.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"

// The pager calls fetch for every page it needs, and the lambda captures this; the pager is a
// member, so it cannot outlive the controller.
PageViewController::PageViewController(QWidget *parent)
    : NagationBaseViewController(parent)
    , m_pager([this](const PagePager::Ticket &ticket, const PagePager::Reply &reply) { fetch(ticket, reply); })
{
}

PageViewController::~PageViewController() = default;

ActivityIndicator *PageViewController::activityIndicator() const
{
    // Null until viewDidLoad has built the list.
    return m_list ? m_list->activityIndicator() : nullptr;
}

QLabel *PageViewController::footerLabel() const
{
    return m_list ? m_list->footerLabel() : nullptr;
}

void PageViewController::viewDidLoad()
{
    NagationBaseViewController::viewDidLoad();
    m_table = new TableView(this, TableView::Style::Plain);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setBackgroundColor(PeopleStyle::ListBackground);
    // The header only adds the gap above the first row; layoutContent gives it the table's width
    // once the table has its size.
    m_tableHeader = new QWidget;
    m_tableHeader->resize(0, SectionGap);
    m_table->setTableHeaderView(m_tableHeader);
    m_table->hide();
    // Made last because it needs both the table and the pager; layoutContent and viewWillAppear
    // use it.
    m_list = new PagedList(this, m_table, &m_pager);
    // Not a spinner turning for ever: a failed first page says so, and a pull tries again.
    layoutContent();
}

void PageViewController::viewWillAppear(bool animated)
{
    NagationBaseViewController::viewWillAppear(animated);
    // Read again from page 1 at every appearance, the table hidden until the answer.
    m_list->start();
}

void PageViewController::resizeEvent(QResizeEvent *event)
{
    NagationBaseViewController::resizeEvent(event);
    // A resize can come before viewDidLoad, while m_table and m_list are still null, and
    // layoutContent dereferences both.
    if (isViewLoaded())
        layoutContent();
}

void PageViewController::layoutContent()
{
    const QRect bar = navigationbarBackground()->geometry();
    // The table starts just under the bar's background and fills the rest of the height, ListInset
    // in from each side: in a 320-wide view whose bar ends at 64, the table sits at x 10, y 64,
    // and is 300 wide.
    const int top = bar.y() + bar.height();
    m_table->setGeometry(PeopleStyle::ListInset, top, width() - 2 * PeopleStyle::ListInset, height() - top);
    m_tableHeader->resize(m_table->width(), SectionGap);
    m_list->layout();
}

// Turns the pager's ticket into the list request for ticket.page. The reply gets the rows when the
// answer has a list, answeredWithoutList when it has none, or failed with the error's text.
void PageViewController::fetch(const PagePager::Ticket &ticket, const PagePager::Reply &reply)
{
    using Rows = std::optional<QList<std::shared_ptr<PageRow>>>;
    // The rows are made where the answer is parsed: on a worker for a long list.
    Api::call<Rows>(
        Api::readOn(
            Api::listed(PageManager::pagesOperation(ticket.page)),
            [](const std::optional<PageList> &pages) { return pages ? Rows(PageRow::prepare(*pages)) : Rows(); }),
        reply.context(),
        [reply](const Rows &rows) {
            // A missing list arrives here as no rows at all, which is kept apart from an empty
            // list.
            if (!rows)
                reply.answeredWithoutList();
            else
                reply.answered(*rows);
        },
        [reply](const Api::Error &error) {
            qCWarning(lcPeople).noquote() << "Page list failed:" << error.description;
            reply.failed(error.description);
        });
}

void PageViewController::insertRowAtTop()
{
    m_list->refresh();
}

void PageViewController::insertRowAtBottom()
{
    m_pager.request(PagerBase::Trigger::LoadMore);
}

int PageViewController::numberOfSections(TableView *)
{
    // One section per loaded page; heightForHeader puts SectionGap between sections, so the rows
    // stand apart.
    return int(m_pager.count());
}

int PageViewController::numberOfRows(TableView *, int)
{
    return 1;
}

// A refresh may bring pages above the one the keyboard is on.
QVariant PageViewController::identityOfRow(TableView *, const IndexPath &path)
{
    // A section past the pager's items, or a row without a page, gets no identity; a missing pID
    // reads 0.
    const std::shared_ptr<PageRow> row = m_pager.at(path.section);
    return row && row->page ? idIdentity('G', row->page->pID.value_or(0), row->page) : QVariant();
}

qreal PageViewController::heightForRow(TableView *, const IndexPath &path)
{
    // The table measures a long list a slice per turn: each row's texts are worked out here, once.
    if (const std::shared_ptr<PageRow> row = m_pager.at(path.section))
        row->measured();
    return PageCell::RowHeight;
}

qreal PageViewController::heightForHeader(TableView *, int section)
{
    // The first section has no gap, because the table header already gives one.
    return section == 0 ? 0 : SectionGap;
}

TableViewCell *PageViewController::cellForRow(TableView *table, const IndexPath &path)
{
    // A spare cell is reused when the table has one; a path past the pager's items leaves the cell
    // as it was.
    auto *cell = static_cast<PageCell *>(table->dequeueReusableCell(PageCell::ReuseIdentifier));
    if (!cell)
        cell = new PageCell;
    if (const std::shared_ptr<PageRow> row = m_pager.at(path.section))
        cell->showRow(row);
    return cell;
}

void PageViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    // The selection is cleared at once, so no row stays highlighted.
    table->deselectRow(path);
    const std::shared_ptr<PageRow> row = m_pager.at(path.section);
    if (!row)
        return;
    const Route route = Routes::pushedPage(row->page->pID.value_or(0));
    emit routeOpened(route);
    RouteOpener::open(this, route);
}
