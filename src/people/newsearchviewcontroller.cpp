#include "people/newsearchviewcontroller.h"

#include "core/phrases.h"
#include "feed/feedimages.h"
#include "people/logging.h"
#include "platform/slicedrelease.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/heightanchors.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/keyboard.h"
#include "shell/failureclick.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

const QString SelectedTabColor = QStringLiteral("0084c9");
constexpr int BackButtonRight = 68;
// After the zoom that opens the overlay, and long before the first answer (a second after a key).
constexpr int ReadyRowsDelayMs = 300;

void styleTab(Button *tab, bool selected)
{
    tab->setBackgroundColor(selected ? ShellStyle::color(SelectedTabColor) : QColor(Qt::white));
    tab->setTitleColor(selected ? Qt::white : Qt::black);
}

}

NewSearchViewController::NewSearchViewController(QWidget *parent)
    : ViewController(parent)
    , m_searchTimer(new QTimer(this))
{
    resize(DefaultSize);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(SearchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this,
            [this] { searchWithString(m_currentSearchString.value_or(QString())); });
}

NewSearchViewController::~NewSearchViewController()
{
    letGoOfResults();
}

void NewSearchViewController::viewDidLoad()
{
    const int w = width();
    const int h = height();
    const int top = StatusBarHeight;
    ShellStyle::setBackgroundColor(this, ShellStyle::color(QStringLiteral("d4d4d4")));

    // The bar: the back button and the query field.
    auto *bar = new ImageView(this);
    bar->setGeometry(0, top, 320, BarHeight);
    bar->setImage(QStringLiteral("navigation_bar_background"));
    m_backButton = new Button(bar);
    // As far in as the other back buttons, so the whole arrow shows.
    m_backButton->setGeometry(-18, 0, 90, BarHeight);
    m_backButton->setImage(QStringLiteral("arrow_left.png"));
    m_backButton->setTitle(QStringLiteral("Back"));
    m_backButton->setTitleColor(Qt::white);
    m_backButton->setFont(ShellStyle::systemFont(15));
    m_backButton->setTitleEdgeInsets(QMargins(15, 0, 0, 0));
    connect(m_backButton, &Button::clicked, this, &NewSearchViewController::backButtonPressed);
    // The overlay is on top of the shell, a side panel slid open included: the back keys act on
    // it first (Escape clears a query before it closes the overlay), not on the panels under it.
    KeyActions::backKeysClose(this, [this] { backButtonPressed(); });

    m_searchTextField = new QLineEdit(bar);
    Drafts::notADraft(m_searchTextField);
    m_searchTextField->setGeometry(BackButtonRight, 5, 235, 30);
    m_searchTextField->setFont(ShellStyle::systemFont(12));
    m_searchTextField->setPlaceholderText(QStringLiteral("Search"));
    m_searchTextField->setStyleSheet(
        QStringLiteral("QLineEdit { background: black; color: white; border: 2px solid #414141; }"));
    QPalette fieldPalette = m_searchTextField->palette();
    fieldPalette.setColor(QPalette::PlaceholderText, ShellStyle::color(QStringLiteral("8c8c8c")));
    m_searchTextField->setPalette(fieldPalette);
    // The blank left view insets the text; the magnifier on the right keeps clear of it.
    m_searchTextField->setTextMargins(10, 0, 30, 0);
    connect(m_searchTextField, &QLineEdit::textEdited, this, &NewSearchViewController::searchTextEdited);
    // The magnifier always shows; it and Return search at once for what the field holds.
    m_searchButton = new Button(m_searchTextField);
    m_searchButton->setGeometry(235 - 30, 0, 30, 30);
    m_searchButton->setImage(QStringLiteral("search_button.png"));
    m_searchButton->setFocusPolicy(Qt::NoFocus);
    const auto searchNow = [this] {
        m_currentSearchString = m_searchTextField->text();
        searchWithString(m_searchTextField->text());
    };
    connect(m_searchTextField, &QLineEdit::returnPressed, this, searchNow);
    connect(m_searchButton, &Button::clicked, this, searchNow);

    // The tabs.
    const int tabsTop = top + BarHeight;
    m_allResultsButton = new Button(this);
    m_allResultsButton->setGeometry(0, tabsTop, w / 2, TabHeight);
    m_allResultsButton->setTitle(Phrases::decodedPhrase(QStringLiteral("search.all_results")));
    m_allMembersButton = new Button(this);
    m_allMembersButton->setGeometry(w / 2, tabsTop, w - w / 2, TabHeight);
    m_allMembersButton->setTitle(Phrases::decodedPhrase(QStringLiteral("search.members")));
    for (Button *tab : {m_allResultsButton, m_allMembersButton})
        tab->setFont(ShellStyle::systemFont(13));
    styleTab(m_allResultsButton, true);
    styleTab(m_allMembersButton, false);
    connect(m_allResultsButton, &Button::clicked, this, &NewSearchViewController::allResultButtonPressed);
    connect(m_allMembersButton, &Button::clicked, this, &NewSearchViewController::allMembersButtonPressed);

    // One table per tab, both showing the same rows; hidden until an answer arrives.
    const QRect tables(0, tabsTop + TabHeight, w, h - tabsTop - TabHeight);
    m_searchAllTableView = makeTable(&m_viewForNoAllResult, &m_noAllResultLabel);
    m_searchMemberTableView = makeTable(&m_viewForNoMemberResult, &m_noMemberResultLabel);
    for (TableView *table : {m_searchAllTableView, m_searchMemberTableView})
        table->setGeometry(tables);

    m_activityIndicator = new ActivityIndicator(ActivityIndicator::Style::Gray, this);
    m_activityIndicator->centerAt(QPoint(w / 2, h / 2));
    m_activityIndicator->raise();
    HeightAnchors &anchors = HeightAnchors::of(this);
    anchors.add({m_searchAllTableView, m_searchMemberTableView}, HeightAnchors::Anchor::Stretch);
    anchors.add({m_activityIndicator}, HeightAnchors::Anchor::Middle);

    letGoOfResults();
    m_isAllResultShow = true;
}

TableView *NewSearchViewController::makeTable(QWidget **footer, QLabel **label)
{
    auto *table = new TableView(this, TableView::Style::Plain);
    table->setBackgroundColor(Qt::transparent);
    table->setDataSource(this);
    table->setDelegate(this);
    table->setSearchField(m_searchTextField);
    table->hide();

    auto *noResult = new QWidget;
    noResult->resize(width(), 60);
    auto *text =
        ShellStyle::plainLabel(noResult, ShellStyle::systemFont(15), Qt::black, QRect(10, 10, width() - 20, 40));
    ShellStyle::setLabelColors(text, Qt::black, Qt::white);
    text->setAutoFillBackground(true);
    // The phrase as the site wrote it, after two blanks.
    text->setText(noResultText());
    table->setTableFooterView(noResult);
    noResult->hide();
    *footer = noResult;
    *label = text;
    // A failed search is asked again by a pull, F5, Ctrl+R or a click on its text; a search that
    // worked is not sent again that way.
    QPointer<NewSearchViewController> self(this);
    const auto retry = [self, text] {
        if (self && text->isVisible() && text->text() == failureText())
            self->searchWithString(self->m_currentSearchString.value_or(QString()));
    };
    table->addPullToRefresh([table, retry] {
        table->stopRefreshAnimation();
        retry();
    });
    FailureClick::retries(text, retry);
    return table;
}

void NewSearchViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // The overlay opens ready for typing.
    if (m_firstAppearance) {
        m_searchTextField->setFocus();
        // In turns of their own once the overlay has zoomed open, while the member types: the
        // first answer then shows without loading the rows' fonts, drawing their placeholders or
        // building a screenful of rows.
        QTimer::singleShot(ReadyRowsDelayMs, this, [this] {
            if (m_rowsTable)
                return; // an answer came first and built its rows
            SearchCell::prepareFirstUse(FeedImages::pixelRatio(this));
            QTimer::singleShot(0, this, [this] {
                if (m_rowsTable)
                    return;
                TableView *table = selectedTableView();
                // Short rows, as many as fill the table, and one cut at either end.
                const int rows = table->viewport()->height() / SearchCell::RowHeightWithoutPicture + 2;
                table->prepareReusableCells(SearchCell::ReuseIdentifier, rows, [] { return new SearchCell; });
            });
        });
    }
    m_firstAppearance = false;
}

TableView *NewSearchViewController::selectedTableView() const
{
    return m_isAllResultShow ? m_searchAllTableView : m_searchMemberTableView;
}

TableView *NewSearchViewController::otherTableView() const
{
    return m_isAllResultShow ? m_searchMemberTableView : m_searchAllTableView;
}

bool NewSearchViewController::isSearchPending() const
{
    return m_searchTimer->isActive();
}

void NewSearchViewController::searchTextEdited(const QString &text)
{
    m_searchTimer->stop();
    m_currentSearchString = text;
    if (!text.isEmpty() && !text.contains(QLatin1Char('\n')))
        m_searchTimer->start();
}

void NewSearchViewController::searchWithString(const QString &text)
{
    m_searchTimer->stop();
    // A search for nothing finds nothing, and says so rather than leave the area blank.
    if (text.trimmed().isEmpty()) {
        loadViewIfNeeded();
        ++m_lastTicket;
        m_activityIndicator->stopAnimating();
        letGoOfResults();
        showResults(noResultText());
        return;
    }
    requestResults(text, true);
}

void NewSearchViewController::requestResults(const QString &text, bool typed)
{
    if (text.isEmpty())
        return;
    loadViewIfNeeded();
    const bool allResults = m_isAllResultShow;
    const int ticket = ++m_lastTicket;
    Api::call<std::optional<SearchResults>>(
        SearchManager::searchOperation(text, allResults ? AllType : MemberType, allResults ? 1 : 0), this,
        [this, ticket, allResults](const std::optional<SearchResults> &results) {
            if (!isLatest(ticket, allResults))
                return;
            if (results)
                getSearchInfoFromWebserviceSuccessfullyWith(*results);
            else
                getSearchInfoFromWebserviceError(QString());
        },
        [this, ticket, allResults](const Api::Error &error) {
            // The member's query stays out of the log.
            qCWarning(lcPeople).noquote() << "search failed:" << error.description;
            if (isLatest(ticket, allResults))
                getSearchInfoFromWebserviceError(QString());
        });
    if (!typed)
        return;
    selectedTableView()->hide();
    m_activityIndicator->startAnimating();
}

bool NewSearchViewController::isLatest(int ticket, bool allResults) const
{
    return ticket == m_lastTicket && allResults == m_isAllResultShow;
}

void NewSearchViewController::selectTab(bool allResults)
{
    loadViewIfNeeded();
    styleTab(m_allResultsButton, allResults);
    styleTab(m_allMembersButton, !allResults);
    m_isAllResultShow = allResults;
    if (!m_currentSearchString.value_or(QString()).isEmpty())
        requestResults(*m_currentSearchString, false);
}

void NewSearchViewController::allResultButtonPressed()
{
    selectTab(true);
}

void NewSearchViewController::allMembersButtonPressed()
{
    selectTab(false);
}

QString NewSearchViewController::noResultText()
{
    return QStringLiteral("  ") + Phrases::phrase(QStringLiteral("search.no_search_results_found"));
}

QString NewSearchViewController::failureText()
{
    return QStringLiteral("  ") + PagedList::FailureText;
}

void NewSearchViewController::getSearchInfoFromWebserviceSuccessfullyWith(const SearchResults &results)
{
    loadViewIfNeeded();
    SlicedRelease::letGo(std::exchange(m_currentSearchResults, SearchRow::prepare(results)));
    showResults(m_currentSearchResults.isEmpty() ? noResultText() : QString());
}

void NewSearchViewController::getSearchInfoFromWebserviceError(const QString &)
{
    loadViewIfNeeded();
    letGoOfResults();
    // The tab shown says the search failed: an empty grey area would read as nothing found.
    showResults(failureText());
}

void NewSearchViewController::letGoOfResults()
{
    // A long answer's rows were worked out here as they were shown: they go a slice per turn.
    SlicedRelease::letGo(std::exchange(m_currentSearchResults, {}));
}

void NewSearchViewController::showResults(const QString &footerText)
{
    m_viewForNoAllResult->hide();
    m_viewForNoMemberResult->hide();
    if (!footerText.isNull()) {
        (m_isAllResultShow ? m_noAllResultLabel : m_noMemberResultLabel)->setText(footerText);
        (m_isAllResultShow ? m_viewForNoAllResult : m_viewForNoMemberResult)->show();
    }
    m_rowsTable = selectedTableView();
    m_rowsTable->show();
    reloadTables();
    otherTableView()->hide();
    m_activityIndicator->stopAnimating();
}

int NewSearchViewController::numberOfRows(TableView *table, int)
{
    // The table hidden behind the other tab builds no rows it would never show.
    return table == m_rowsTable ? int(m_currentSearchResults.size()) : 0;
}

TableViewCell *NewSearchViewController::cellForRow(TableView *table, const IndexPath &path)
{
    auto *cell = static_cast<SearchCell *>(table->dequeueReusableCell(SearchCell::ReuseIdentifier));
    if (!cell)
        cell = new SearchCell;
    cell->showRow(m_currentSearchResults.at(path.row)->measured());
    return cell;
}

qreal NewSearchViewController::heightForRow(TableView *, const IndexPath &path)
{
    return m_currentSearchResults.at(path.row)->measured().height;
}

void NewSearchViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    table->deselectRow(path);
    if (path.row < 0 || path.row >= m_currentSearchResults.size())
        return;
    const Route route = m_currentSearchResults.at(path.row)->result.route();
    if (!route.isValid()) {
        qCInfo(lcPeople) << "a search hit with nothing to open";
        return;
    }
    RouteOpener::open(this, route);
}

void NewSearchViewController::didScroll(TableView *)
{
    // Only the member's scrolling puts the keyboard away: an answer that shortens the list moves
    // it too, while the member may be typing the next query.
    if (!m_reloading)
        Keyboard::dismiss(this);
}

void NewSearchViewController::reloadTables()
{
    // Both tables draw from the one result list: the one left on screen after a tab switch must
    // drop its rows with it, or scrolling it reads rows that are gone. Only the table that shows
    // the results has rows.
    m_reloading = true;
    m_searchAllTableView->reloadData();
    m_searchMemberTableView->reloadData();
    m_reloading = false;
}

bool NewSearchViewController::closeOpenList()
{
    if (!m_searchTextField || m_searchTextField->text().isEmpty())
        return false;
    // The query goes, with its results and any search still to come.
    m_searchTimer->stop();
    ++m_lastTicket;
    m_searchTextField->clear();
    m_currentSearchString.reset();
    letGoOfResults();
    m_activityIndicator->stopAnimating();
    m_viewForNoAllResult->hide();
    m_viewForNoMemberResult->hide();
    reloadTables();
    m_searchAllTableView->hide();
    m_searchMemberTableView->hide();
    m_rowsTable = nullptr;
    m_searchTextField->setFocus();
    return true;
}

void NewSearchViewController::backButtonPressed()
{
    // A second press (or key) while it zooms away closes nothing more.
    if (m_closing)
        return;
    m_closing = true;
    Keyboard::dismiss(this);
    m_searchTimer->stop();
    Animations::animate(QStringLiteral("Hide Search View"), this, Animations::ViewState::zoom(1, 1),
                        Animations::ViewState::zoom(1, 0), CloseDurationMs, [this] {
                            if (parentViewController())
                                removeFromParentViewController();
                            else
                                hide();
                        });
}
