#pragma once

#include "core/apioperation.h"
#include "core/pager.h"
#include "core/routes.h"
#include "platform/ui/measuredrow.h"
#include "platform/ui/tableview.h"
#include "shell/forumbaseviewcontroller.h"
#include "shell/modulebaseviewcontroller.h"
#include "shell/pagedlist.h"

#include <QPointer>
#include <QString>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class ActivityIndicator;
class CategoryPanelViewController;
class QLabel;
class Category;

// The tabbed paged list every module's home screen is (listings, videos, songs, blogs, events):
// the module base's bars with its three bottom tabs, one list per tab with its own rows, page and
// total, the first-load spinner, pull-to-refresh and load-more, the empty text (under the rule the
// list declares), the shared failure text, and a tap opening the row's detail screen. The paging
// rules are the Pager's: an answer is filed under the tab and page that asked, the page advances
// only on a page with rows, a failed or empty later page changes nothing, a refresh answered with
// a list (even an empty one) replaces the rows, and the tab stops asking once it holds the total
// the site told.
//
// A module states its list as data (ModuleList<Row>::Declaration) and derives nothing else; see
// docs/ARCHITECTURE.md, "Module lists".
class ModuleListViewController : public ModuleBaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int TabCount = 3;
    static constexpr int TitleLineHeight = 30;

    // What one request asks for.
    struct Request
    {
        int tab = 0;
        int page = 1;
        qint32 category = 0; // 0: no category
    };

    explicit ModuleListViewController(QWidget *parent = nullptr);
    ~ModuleListViewController() override;

    // The tab shown: 0, 1 or 2.
    int bottomButtonStatus() const;
    // The bottom buttons' action: another tab is emptied and asks for its page 1; the tab shown
    // does nothing.
    void switchToTab(int tab);
    // Pull-to-refresh of the tab shown.
    void reloadList();
    // Infinite scrolling of the tab shown.
    void loadMoreList();
    // The category the list shows (a category panel's choice): the tab shown starts over.
    void setCategory(qint32 category);
    qint32 category() const { return m_category; }

    TableView *tableView() const { return m_tableView; }
    PagedList *pagedList() const { return m_list; }
    QLabel *emptyLabel() const;
    ActivityIndicator *activityIndicator() const;
    // The extra button on the top bar, when the list has one.
    Button *barButton() const { return m_barButton; }
    // The line under the bar, when the list has one (titleLineText()).
    QLabel *titleLine() const { return m_titleLine; }

    // Lists of a module with a category panel on the right: the bar's button shows the panel, after
    // making sure its choice reaches this list (categoryChosen()), for the list's life.
    Button *categoryButton() const { return m_categoryButton; }
    void showCategoryMenu();
    // Lists pushed over another one: a back button in place of the menu button pops the list.
    Button *backButton() const { return m_backButton; }
    void backButtonPressed();
    // A screen a row opened tells its item's counts: the rows of that item take them, where the
    // list says how (ModuleList's `takeCounts`).
    virtual void takeItemCounts(const ItemCounts & /*counts*/) { }
    // How many rows of the tab shown have had what their cells show worked out: a row
    // is, when the table first measures or shows it (see `MeasuredRow`).
    virtual qsizetype measuredRowCount() const = 0;

    // TableViewDataSource / TableViewDelegate: one section per row, a clear header above each.
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    qreal heightForHeader(TableView *table, int section) override;
    QWidget *viewForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

protected:
    // What every list states besides its rows.
    struct Chrome
    {
        std::array<QString, TabCount> tabTitles; // shown as they are
        QString emptyText; // shown in place of the rows of an empty first page, under emptyRule
        // Whether any empty first page shows emptyText, or only an answer that held no list (an
        // empty list then shows an empty table).
        PagedList::EmptyRule emptyRule = PagedList::EmptyRule::EmptyPage;
        qreal sectionHeaderHeight = 15;
        // The gap above the first row, where it differs from the others.
        std::optional<qreal> firstSectionHeaderHeight;
        // The bar's chat button, which shows the right panel: for a list whose right panel is the
        // chat-friend list, since the desktop has no swipe to uncover it.
        bool showsSearchButton = false;
        // An extra button at the right end of the top bar: the "add" glyph opening this route.
        std::function<Route()> barButtonRoute;
    };

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

    // Set in the constructor: which of the category button and the back button the bar shows.
    void setShowsCategoryButton(bool shows) { m_showsCategoryButton = shows; }
    void setShowsBackButton(bool shows) { m_showsBackButton = shows; }
    // The text of a line under the bar, above the rows; none when empty. Read when the view loads.
    virtual QString titleLineText() const { return {}; }
    // The category panel's choice.
    virtual void categoryChosen(const std::shared_ptr<Category> & /*category*/) { }
    // The choice of one of the panel's rows above its categories, by position.
    virtual void leadingRowChosen(int /*row*/) { }

    virtual Chrome chrome() const = 0;
    virtual PagerBase &pager() = 0;
    // The detail screen of the row of `section`, if it has one.
    virtual std::optional<Route> routeForRow(int section) const = 0;
    // Before a first load of the tab shown: row layouts cached for its old rows may go.
    virtual void rowsCleared() { }
    // The row of `section` opened `screen` (a list may listen to it, say for the item's counts).
    virtual void rowOpened(int /*section*/, ViewController * /*screen*/) { }
    // The bar's button opened `screen` (a list may listen to it, say for the content it adds).
    virtual void barScreenOpened(ViewController * /*screen*/) { }
    // Opens the bar button's screen, as a click on the button does.
    void openBarScreen();
    Request requestFor(const PagerBase::Ticket &ticket) const;

private:
    void layoutList();
    void startTab();
    void listenToPanel();

    TableView *m_tableView = nullptr;
    PagedList *m_list = nullptr;
    PagerBase *m_pagerShown = nullptr;
    Button *m_barButton = nullptr;
    QLabel *m_titleLine = nullptr;
    bool m_showsCategoryButton = false;
    bool m_showsBackButton = false;
    Button *m_categoryButton = nullptr;
    Button *m_backButton = nullptr;
    QPointer<CategoryPanelViewController> m_panel;
    qint32 m_category = 0;
    Chrome m_chrome;
};

// A module's list of rows of type `Row`, stated as data. `Row` is the module's prepared row: the
// site's record with what its cell shows decoded and measured once per row, when the table first
// measures it (a `MeasuredRow`), so neither the answer's turn nor scrolling decodes or measures.
template<class Row> class ModuleList : public ModuleListViewController
{
    static_assert(std::is_base_of_v<MeasuredRow<Row>, Row>,
                  "a module's rows work out what they show as the table measures them");

public:
    using Rows = QList<std::shared_ptr<Row>>;

    // How the answer of one request comes back, once.
    class Reply
    {
    public:
        // A page of rows (an empty one too: a refresh then empties the list) and the total the
        // site told for the whole list.
        void answered(const Rows &rows, std::optional<qint64> total) const { m_reply.answered(rows, total); }
        // The site's answer held no list: the rows stay; with none, the empty text shows.
        void answeredWithoutList() const { m_reply.answeredWithoutList(); }
        void failed(const QString &error) const { m_reply.failed(error); }

    private:
        friend class ModuleList;
        typename Pager<Row>::Reply m_reply;
    };

    // A page of rows as `answerWith` makes them: none when the answer held no list.
    struct RowsPage
    {
        static constexpr bool IsListPage = true;
        std::optional<Rows> rows;
        std::optional<qint64> total;
    };
    // Sends `operation` and answers `reply` with the page `makeRows(result)` makes of its result.
    // The rows are made where the answer is parsed (on a worker for a large one), so the turn that
    // lands a long list only hands it over; the table works each row out as it measures it.
    template<class Result, class MakeRows>
    static void answerWith(const Api::Operation<Result> &operation, QObject *asker, const Reply &reply,
                           MakeRows makeRows, std::function<void(const Api::Error &)> failed)
    {
        Api::call<RowsPage>(
            Api::readOn(operation, [makeRows](const Result &result) -> RowsPage { return makeRows(result); }), asker,
            [reply](const RowsPage &page) {
                if (!page.rows)
                    reply.answeredWithoutList();
                else
                    reply.answered(*page.rows, page.total);
            },
            std::move(failed));
    }

    struct Declaration
    {
        Chrome chrome;
        // Sends the request; the answer comes back through the reply (`asker` holds the request:
        // a list that is gone hears nothing).
        std::function<void(const Request &request, QObject *asker, const Reply &reply)> fetch;
        // The cell of a row: made when none can be reused, then filled for each row it shows.
        QString cellIdentifier;
        std::function<TableViewCell *()> makeCell;
        std::function<void(TableViewCell *cell, const Row &row)> fillCell;
        // The row's height, from what the row cached. This, `fillCell` and `route` get the row
        // measured; `itemId` and `takeCounts` get any row and read or change its record only.
        std::function<qreal(const Row &row)> rowHeight;
        // Where a tap on the row leads; nothing when absent.
        std::function<std::optional<Route>(const Row &row)> route;
        // Rows that follow what the member does on the screen a row opened (likes, comments): the
        // item a row shows (0: none), and how it takes the counts that screen tells. The cell
        // shows them from the row as it is filled.
        std::function<qint32(const Row &row)> itemId;
        std::function<void(Row &row, const ItemCounts &counts)> takeCounts;
        // The identity of a row's item, for the keyboard's row to follow it as rows come above it
        // (TableViewDataSource::identityOfRow); absent: the `itemId`, and without one the row's number.
        std::function<QVariant(const std::shared_ptr<Row> &row)> identity;
    };

    explicit ModuleList(Declaration declaration, QWidget *parent = nullptr)
        : ModuleListViewController(parent)
        , m_declaration(std::move(declaration))
        , m_pager([this](const PagerBase::Ticket &ticket, const typename Pager<Row>::Reply &reply) {
            Reply answer;
            answer.m_reply = reply;
            m_declaration.fetch(requestFor(ticket), reply.context(), answer);
        })
    {
    }

    const Rows &rows() const { return m_pager.items(); }
    std::shared_ptr<Row> rowAt(int section) const { return m_pager.at(section); }

    void takeItemCounts(const ItemCounts &counts) override
    {
        if (counts.itemId == 0 || !m_declaration.itemId || !m_declaration.takeCounts)
            return;
        bool taken = false;
        for (const std::shared_ptr<Row> &row : m_pager.items()) {
            if (m_declaration.itemId(*row) != counts.itemId)
                continue;
            m_declaration.takeCounts(*row, counts);
            taken = true;
        }
        if (taken && tableView())
            tableView()->reloadData();
    }

    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override
    {
        TableViewCell *cell = table->dequeueReusableCell(m_declaration.cellIdentifier);
        if (!cell)
            cell = m_declaration.makeCell();
        if (const std::shared_ptr<Row> row = m_pager.at(path.section))
            m_declaration.fillCell(cell, row->measured());
        return cell;
    }
    // A refresh may bring items above the one the keyboard is on.
    QVariant identityOfRow(TableView *, const IndexPath &path) override
    {
        const std::shared_ptr<Row> row = m_pager.at(path.section);
        if (!row)
            return {};
        if (m_declaration.identity)
            return m_declaration.identity(row);
        return m_declaration.itemId ? idIdentity('I', m_declaration.itemId(*row), row) : QVariant();
    }
    qreal heightForRow(TableView *, const IndexPath &path) override
    {
        // The table measures a long list a slice per turn: each row is worked out here, once.
        const std::shared_ptr<Row> row = m_pager.at(path.section);
        return row ? m_declaration.rowHeight(row->measured()) : 0;
    }
    qsizetype measuredRowCount() const override
    {
        return std::count_if(m_pager.items().cbegin(), m_pager.items().cend(),
                             [](const std::shared_ptr<Row> &row) { return row->isMeasured(); });
    }

protected:
    Chrome chrome() const override { return m_declaration.chrome; }
    PagerBase &pager() override { return m_pager; }
    std::optional<Route> routeForRow(int section) const override
    {
        const std::shared_ptr<Row> row = m_pager.at(section);
        if (!row || !m_declaration.route)
            return std::nullopt;
        return m_declaration.route(row->measured());
    }

private:
    Declaration m_declaration;
    Pager<Row> m_pager;
};
