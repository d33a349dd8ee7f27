#pragma once

#include "people/searchcell.h"
#include "people/searchmanager.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"

#include <QList>
#include <QString>

#include <optional>

class ActivityIndicator;
class Button;
class QLabel;
class QLineEdit;
class QTimer;

// The site search, laid over the side-panel shell: a query field in the bar, the all-results and
// members tabs, one result list per tab, and a tap that opens the hit's screen on the stack that
// holds the shell. A search starts one second after the last edit. Every request is tagged with
// the tab it was sent for: only the answer to the latest request, while its tab is still
// selected, changes the rows, so a slow or other-tab answer never replaces newer results.
class NewSearchViewController : public ViewController,
                                public SearchDelegate,
                                public TableViewDataSource,
                                public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int SearchDelayMs = 1000;
    static constexpr int TabHeight = 40;
    static constexpr int CloseDurationMs = 200;
    static inline const QString AllType = QStringLiteral("all");
    static inline const QString MemberType = QStringLiteral("user");
    // Under the rows of the tab shown: no hits, or the search failed.
    static QString noResultText();
    static QString failureText();

    explicit NewSearchViewController(QWidget *parent = nullptr);
    ~NewSearchViewController() override;

    void backButtonPressed();
    void allResultButtonPressed();
    void allMembersButtonPressed();
    // Every edit of the query field, with the text as it now stands.
    void searchTextEdited(const QString &text);
    // Sends the search for `text` on the selected tab at once.
    void searchWithString(const QString &text);

    void getSearchInfoFromWebserviceSuccessfullyWith(const SearchResults &results) override;
    void getSearchInfoFromWebserviceError(const QString &error) override;

    bool isAllResultShow() const { return m_isAllResultShow; }
    std::optional<QString> currentSearchString() const { return m_currentSearchString; }
    const QList<std::shared_ptr<SearchRow>> &currentSearchResults() const { return m_currentSearchResults; }
    bool isSearchPending() const;
    // Escape with a query typed clears it (results and all) before a second one closes the overlay.
    bool closeOpenList() override;

    QLineEdit *searchTextField() const { return m_searchTextField; }
    Button *searchButton() const { return m_searchButton; }
    Button *backButton() const { return m_backButton; }
    Button *allResultsButton() const { return m_allResultsButton; }
    Button *allMembersButton() const { return m_allMembersButton; }
    TableView *searchAllTableView() const { return m_searchAllTableView; }
    TableView *searchMemberTableView() const { return m_searchMemberTableView; }
    QWidget *viewForNoAllResult() const { return m_viewForNoAllResult; }
    QWidget *viewForNoMemberResult() const { return m_viewForNoMemberResult; }
    QLabel *noAllResultLabel() const { return m_noAllResultLabel; }
    QLabel *noMemberResultLabel() const { return m_noMemberResultLabel; }
    ActivityIndicator *activityIndicator() const { return m_activityIndicator; }

    // The table of the selected tab, and the other one.
    TableView *selectedTableView() const;
    TableView *otherTableView() const;

    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;
    void didScroll(TableView *table) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    // `typed`: a search after typing hides the tab's table and turns the spinner until the answer.
    void requestResults(const QString &text, bool typed);
    bool isLatest(int ticket, bool allResults) const;
    void selectTab(bool allResults);
    TableView *makeTable(QWidget **footer, QLabel **label);
    void reloadTables();
    // Shows the selected tab's table over the results and hides the other; `footerText` (the
    // no-result or the failure text) goes under its rows, a null text shows none.
    void showResults(const QString &footerText);
    void letGoOfResults();

    bool m_isAllResultShow = true;
    bool m_firstAppearance = true;
    bool m_reloading = false;
    bool m_closing = false;
    std::optional<QString> m_currentSearchString;
    QList<std::shared_ptr<SearchRow>> m_currentSearchResults;
    int m_lastTicket = 0;
    TableView *m_rowsTable = nullptr; // the table the results show in

    QTimer *m_searchTimer;
    QLineEdit *m_searchTextField = nullptr;
    Button *m_searchButton = nullptr;
    Button *m_backButton = nullptr;
    Button *m_allResultsButton = nullptr;
    Button *m_allMembersButton = nullptr;
    TableView *m_searchAllTableView = nullptr;
    TableView *m_searchMemberTableView = nullptr;
    QWidget *m_viewForNoAllResult = nullptr;
    QWidget *m_viewForNoMemberResult = nullptr;
    QLabel *m_noAllResultLabel = nullptr;
    QLabel *m_noMemberResultLabel = nullptr;
    ActivityIndicator *m_activityIndicator = nullptr;
};
