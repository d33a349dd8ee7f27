/*
 * Shows a paged list under the module base screen. viewDidLoad reads chrome() once and builds the
 * bar buttons, tab titles, optional title line and table from it, then hands the table and pager
 * to PagedList and starts the list. The bottom tabs change the pager's tab and setCategory changes
 * the category, and both restart the list. Requests pair the pager ticket's tab and page with the
 * current category. A chosen row opens the route that routeForRow gives. Forum screens send their
 * item counts back through takeItemCounts, and a category side panel sends its choices to
 * categoryChosen and leadingRowChosen.
 */
#include "shell/modulelistviewcontroller.h"

#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/plainlabel.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/categorypanelviewcontroller.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

#include <QLabel>
#include <QResizeEvent>

ModuleListViewController::ModuleListViewController(QWidget *parent)
    : ModuleBaseViewController(parent)
{
}

ModuleListViewController::~ModuleListViewController() = default;

void ModuleListViewController::openBarScreen()
{
    // Without a route function no bar button was built either, so there is nothing to open.
    if (!m_chrome.barButtonRoute)
        return;
    // barScreenOpened is called only when a screen actually opened.
    if (ViewController *screen = RouteOpener::open(this, m_chrome.barButtonRoute()))
        barScreenOpened(screen);
}

void ModuleListViewController::viewDidLoad()
{
    ModuleBaseViewController::viewDidLoad();
    // Read only once: layout and the table callbacks use this copy, so a later change in chrome()
    // is not seen.
    m_chrome = chrome();
    searchButton()->setVisible(m_chrome.showsSearchButton);

    if (m_chrome.barButtonRoute) {
        m_barButton = new Button(navigationbarBackground());
        m_barButton->setImage(ShellStyle::contactAddImage(Qt::white));
        m_barButton->setShowsTouchWhenHighlighted(true);
        connect(m_barButton, &Button::clicked, this, &ModuleListViewController::openBarScreen);
    }

    if (m_showsCategoryButton) {
        // The desktop has no swipe to uncover the right panel: a button on the bar shows it.
        m_categoryButton = new Button(navigationbarBackground());
        m_categoryButton->setImage(QStringLiteral("dashboard.png"));
        m_categoryButton->setShowsTouchWhenHighlighted(true);
        connect(m_categoryButton, &Button::clicked, this, &ModuleListViewController::showCategoryMenu);
    }
    if (m_showsBackButton) {
        // The back button takes the sidebar button's place and pops this screen off the navigation
        // stack.
        sidebarButton()->hide();
        m_backButton = ShellStyle::addBackButton(navigationbarBackground());
        connect(m_backButton, &Button::clicked, this, &ModuleListViewController::backButtonPressed);
    }
    if (const QString title = titleLineText(); !title.isEmpty()) {
        m_titleLine = new PlainLabel(this);
        // Plain text, so markup in the title is shown as written.
        m_titleLine->setTextFormat(Qt::PlainText);
        m_titleLine->setText(title);
    }

    Button *const tabs[] = {leftBottomButton(), centerBottomButton(), rightButtonButton()};
    // m_chrome.tabTitles must hold at least TabCount titles, and TabCount can be at most 3, the
    // size of tabs[].
    for (int i = 0; i < TabCount; ++i) {
        tabs[i]->setTitle(m_chrome.tabTitles.at(i));
        // Each button captures its own index, so tab 2 always calls switchToTab(2).
        connect(tabs[i], &Button::clicked, this, [this, i] { switchToTab(i); });
    }
    selectBottomTab(0);

    m_tableView = new TableView(this, TableView::Style::Plain);
    m_tableView->setBackgroundColor(ShellStyle::color(QStringLiteral("dddddd")));
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // Kept so that bottomButtonStatus can read the tab even before PagedList is asked.
    m_pagerShown = &pager();
    m_list = new PagedList(this, m_tableView, m_pagerShown);
    m_list->setEmptyText(m_chrome.emptyText, m_chrome.emptyRule);
    // Only outcomes that replace the rows clear the derived screen's per-row state; appended pages
    // keep it.
    m_list->setRowsChanged([this](PagerBase::Outcome outcome) {
        if (PagerBase::replacesRows(outcome))
            rowsCleared();
    });
    // Laid out before the start so the first page fills the final space.
    layoutList();
    startTab();
}

void ModuleListViewController::resizeEvent(QResizeEvent *event)
{
    ModuleBaseViewController::resizeEvent(event);
    if (m_tableView)
        layoutList();
}

void ModuleListViewController::layoutList()
{
    const QRect bar = navigationbarBackground()->geometry();
    int top = bar.y() + bar.height();
    if (m_barButton) {
        // 40 points in from the right edge and 38 wide: on a 320-point bar it stands at x 280.
        m_barButton->setGeometry(bar.width() - 40, 0, 38, BarHeight);
        // The chat button stands left of the bar's own button.
        if (m_chrome.showsSearchButton)
            searchButton()->setGeometry(bar.width() - 40 - 38, 0, 38, BarHeight);
    }
    // Beside the bar's own button, the category button stands to its left, clear of the
    // notification count that ends 74 points from the bar's right edge.
    if (m_categoryButton)
        m_categoryButton->setGeometry(bar.width() - (m_barButton ? 72 : 45), 7, 30, 30);
    // The badge counts end clear of whatever this bar puts on its right.
    int rightButtonsLeft = 0;
    // Finds the smallest x among the right-side buttons, and the search button counts only when it
    // is shown. On a 320-point bar with all three buttons, x is 280 for the bar button, 248 for
    // the category button and 242 for search, so the result is 242.
    for (Button *button : {m_chrome.showsSearchButton ? searchButton() : nullptr, m_barButton, m_categoryButton}) {
        if (button)
            rightButtonsLeft = rightButtonsLeft > 0 ? qMin(rightButtonsLeft, button->x()) : button->x();
    }
    // Stays 0 when there are no right-side buttons.
    keepBadgesLeftOf(rightButtonsLeft);
    if (m_titleLine) {
        m_titleLine->setGeometry(10, top, width() - 10, TitleLineHeight);
        top += TitleLineHeight;
    }
    // The table fills the space from the bar (and title line) down to the top of the bottom bar.
    m_tableView->setGeometry(0, top, width(), bottomView()->y() - top);
    m_list->layout();
}

void ModuleListViewController::viewDidAppear(bool animated)
{
    ModuleBaseViewController::viewDidAppear(animated);
    // Runs on each appearance, because the right panel may have been replaced while the list was
    // away; listenToPanel skips a panel it already follows.
    if (m_showsCategoryButton)
        listenToPanel();
}

void ModuleListViewController::listenToPanel()
{
    SidePanelController *container = sidePanelController();
    // No container, or a right panel of any other type, leaves the existing connections unchanged.
    auto *panel = container ? qobject_cast<CategoryPanelViewController *>(container->rightPanel()) : nullptr;
    if (!panel || panel == m_panel)
        return;
    // Held for the list's life: a choice made after an item was opened and closed still lands.
    m_panel = panel;
    connect(panel, &CategoryPanelViewController::categoryChosen, this,
            [this](const std::shared_ptr<Category> &category) {
                // A null category is dropped before it reaches the derived screen.
                if (category)
                    categoryChosen(category);
            });
    connect(panel, &CategoryPanelViewController::leadingRowChosen, this, [this](int row) { leadingRowChosen(row); });
}

void ModuleListViewController::showCategoryMenu()
{
    // Connects first, so a choice made in the panel reaches this list even if viewDidAppear never
    // ran.
    listenToPanel();
    if (SidePanelController *container = sidePanelController())
        container->showRightPanel(true);
}

void ModuleListViewController::backButtonPressed()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

QLabel *ModuleListViewController::emptyLabel() const
{
    return m_list ? m_list->footerLabel() : nullptr;
}

ActivityIndicator *ModuleListViewController::activityIndicator() const
{
    return m_list ? m_list->activityIndicator() : nullptr;
}

int ModuleListViewController::bottomButtonStatus() const
{
    // Reads 0 until viewDidLoad has set the pager pointer.
    return m_pagerShown ? m_pagerShown->tab() : 0;
}

void ModuleListViewController::startTab()
{
    // State is cleared before start, so nothing from the old rows is left when the first page
    // arrives.
    rowsCleared();
    m_list->start();
}

void ModuleListViewController::switchToTab(int tab)
{
    // Choosing the tab already shown does nothing, and so does any tab before the list exists or
    // outside 0 to TabCount - 1.
    if (!m_list || tab < 0 || tab >= TabCount || tab == pager().tab())
        return;
    selectBottomTab(tab);
    // The tab is set before the restart, so the first request already carries it.
    pager().setTab(tab);
    startTab();
}

void ModuleListViewController::reloadList()
{
    // Both go through the table's own triggers rather than through the list directly.
    if (m_tableView)
        m_tableView->triggerPullToRefresh();
}

void ModuleListViewController::loadMoreList()
{
    if (m_tableView)
        m_tableView->triggerInfiniteScrolling();
}

void ModuleListViewController::setCategory(qint32 category)
{
    // A category set before load is only stored and used by the first request; once the list
    // exists it restarts at once.
    m_category = category;
    if (m_list)
        startTab();
}

ModuleListViewController::Request ModuleListViewController::requestFor(const PagerBase::Ticket &ticket) const
{
    // Ticket tab 1 and page 2 with category 7 give Request{1, 2, 7}.
    return Request{ticket.tab, ticket.page, m_category};
}

int ModuleListViewController::numberOfSections(TableView *)
{
    // Each pager item is its own section of one row, so a section number is an item index.
    return int(pager().count());
}

int ModuleListViewController::numberOfRows(TableView *, int)
{
    return 1;
}

qreal ModuleListViewController::heightForHeader(TableView *, int section)
{
    // An optional first-section height overrides the common header height for section 0 only.
    if (section == 0 && m_chrome.firstSectionHeaderHeight)
        return *m_chrome.firstSectionHeaderHeight;
    return m_chrome.sectionHeaderHeight;
}

QWidget *ModuleListViewController::viewForHeader(TableView *, int)
{
    // An empty spacer whose only purpose is its height from the chrome.
    auto *header = new QWidget;
    header->resize(300, int(m_chrome.sectionHeaderHeight));
    return header;
}

void ModuleListViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    table->deselectRow(path, true);
    // A row that routeForRow gives no route for does nothing beyond the deselect.
    if (const std::optional<Route> route = routeForRow(path.section)) {
        if (ViewController *screen = RouteOpener::open(this, *route)) {
            // For the screen's life, whatever this list shows meanwhile: the rows of its item
            // (found by id) follow what the member does there.
            if (auto *pushed = qobject_cast<ForumBaseViewController *>(screen))
                connect(pushed, &ForumBaseViewController::itemCountsChanged, this,
                        &ModuleListViewController::takeItemCounts);
            // rowOpened hears only of screens that actually opened.
            rowOpened(path.section, screen);
        }
    }
}
