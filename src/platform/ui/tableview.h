#pragma once

#include "platform/ui/focusring.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>

#include <compare>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ActivityIndicator;
class ImageView;
class QLabel;
class QVariantAnimation;
class SlicedAdoption;
class TableView;

struct IndexPath
{
    int section = 0;
    int row = 0;
    auto operator<=>(const IndexPath &) const = default;
    bool isValid() const { return section >= 0 && row >= 0; }
};
size_t qHash(const IndexPath &path, size_t seed = 0);

// One row of a table. Content goes into contentView() (or straight onto the cell); the default
// style's textLabel() and imageView() are made on first use. A cell is reused for another row
// after prepareForReuse(): whoever fills it must set everything it shows.
class TableViewCell : public QWidget
{
    Q_OBJECT
public:
    enum class SelectionStyle { None, Default };
    enum class Accessory { None, Checkmark, DisclosureIndicator };

    explicit TableViewCell(const QString &reuseIdentifier = {}, QWidget *parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    QWidget *contentView() const { return m_contentView; }
    QLabel *textLabel();
    ImageView *imageView();

    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; }
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    // Shown under the content while the row is selected (style Default).
    void setSelectedBackgroundView(QWidget *view);
    void setBackgroundColor(const QColor &color);
    virtual void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // A mark at the right end of the row (a checkmark on the chosen option).
    void setAccessory(Accessory accessory);
    Accessory accessory() const { return m_accessory; }

    // The row it shows, set by the table each time it places the cell.
    IndexPath indexPath() const { return m_indexPath; }

    virtual void prepareForReuse() { }

protected:
    // Places the default-style views; subclasses add their own layout.
    virtual void layoutSubviews();
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class TableView;
    Accessory m_accessory = Accessory::None;
    QString m_reuseIdentifier;
    QWidget *m_contentView = nullptr;
    QWidget *m_selectedBackground = nullptr;
    QLabel *m_textLabel = nullptr;
    ImageView *m_imageView = nullptr;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    bool m_selected = false;
    bool m_pressed = false;
    IndexPath m_indexPath{-1, -1};
};

class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView *table);
    virtual int numberOfRows(TableView *table, int section) = 0;
    virtual TableViewCell *cellForRow(TableView *table, const IndexPath &path) = 0;
    // The item a row shows, for the keyboard's row to follow it when rows come or go above it: the
    // item's id where the site gives one (the same item of a refresh is found again by it), else
    // objectIdentity() of the item. Null (the default) for every row: the list keeps its keyboard
    // row by number. Asked for rows the table has, which the data source may have changed since.
    virtual QVariant identityOfRow(TableView *table, const IndexPath &path);

    // A row's identity made of the item object itself, for items that carry no id: the table keeps
    // the object while its row is followed, so no other object takes its address meanwhile.
    static QVariant objectIdentity(const std::shared_ptr<const void> &item);
    // A row's identity made of the id the site gave its item, of a kind (a letter) that keeps it
    // apart from another kind's same number in the list; the item object when the id is 0.
    static QVariant idIdentity(char kind, qint64 id, const std::shared_ptr<const void> &item);
};

// Every method is optional.
class TableViewDelegate
{
public:
    virtual ~TableViewDelegate() = default;
    virtual qreal heightForRow(TableView *table, const IndexPath &path);
    virtual qreal heightForHeader(TableView *table, int section);
    virtual qreal heightForFooter(TableView *table, int section);
    // The table owns a returned view and asks again whenever the section comes back into view.
    virtual QWidget *viewForHeader(TableView *table, int section);
    virtual QWidget *viewForFooter(TableView *table, int section);
    virtual void willDisplayCell(TableView *table, TableViewCell *cell, const IndexPath &path);
    virtual void didSelectRow(TableView *table, const IndexPath &path);
    virtual void didScroll(TableView *table);
    // The text a member types to find the row (a chooser's name, a menu's entry); a null text (the
    // default) for every row: typing finds nothing in the list.
    virtual QString textForRow(TableView *table, const IndexPath &path);
};

// A scrolling list of sections and rows. Heights come from the delegate for every row (from data,
// without building a cell); only the rows in view exist as widgets, and rows leaving the view go to
// a pool per reuse identifier. Every row has a place from the reload on, but a long list is
// measured a slice per turn of the event loop (`SlicedAdoption`): the first screenful at once (and
// the rest too when no more than MeasureAtOnceRows are left), the rest on the next turns, in order.
// A row not measured yet takes an estimated height (its height before the reload, else the mean of
// the rows measured at once); the rows a view shows are measured before they are shown, wherever
// the view is, and as estimates become real heights the rows in view stay where they are on the
// screen (the view is anchored to its first measured row, or to the end when it is there), so a
// move to any row of any list lands in its turn. Reaching the end while rows are measured asks for
// no more rows, and a reload starts over. Pull-to-refresh (a turn of the wheel up that starts at the
// top, or F5) and infinite scrolling (reaching the end) call their handlers once and show a spinner until stopped.
//
// The keyboard works a list through one current row, kept as a row (not as a cell, which the
// table reuses for other rows) that follows its item as rows come or go above it
// (TableViewDataSource::identityOfRow): Up and Down move it and keep it in view, Return or Space on it acts
// as a tap. Tab goes from the row through its actions (the buttons and links of its cell that take
// Tab) in reading order, then on to the next row; Shift+Tab goes back the same way. While the focus
// is on the row or one of its actions, a ring shows the row. A cell that goes for reuse while one
// of its actions has the focus hands it back to its row's next cell. The Menu key and Shift+F10
// open the row's context menu, as a right click on it does: a context-menu event from the keyboard
// at the row (or its action with the focus) reaches the viewport. Typing finds a row by the start
// of its text (TableViewDelegate::textForRow), the keys typed within the desktop's input interval
// making one word, one letter again going on to the next row that starts with it.
class TableView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class Style { Plain, Grouped };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class RowAnimation { None, Fade, Top, Bottom, Middle };

    static constexpr int LoadingStripHeight = 50;
    // Wheel travel past the top that makes a pull (two notches), and the rest that ends a turn.
    static constexpr int PullThreshold = 240;
    static constexpr int WheelRestMs = 400;
    static constexpr int DeleteDuration = 300;
    // How many rows (and section headers) a reload measures at once beyond its first screenful: a
    // page of any list the site sends is measured whole; of a longer list, the rest join a slice
    // per turn.
    static constexpr int MeasureAtOnceRows = 500;

    explicit TableView(QWidget *parent = nullptr, Style style = Style::Plain);
    ~TableView() override;

    // The thin vertical scroll bar every table shows, for other scroll areas to match; an area
    // that scrolls sideways gets a horizontal one of the same look, ThinScrollBarExtent high.
    static void useThinScrollBar(QAbstractScrollArea *area);
    static constexpr int ThinScrollBarExtent = 8;

    void setDataSource(TableViewDataSource *dataSource) { m_dataSource = dataSource; }
    void setDelegate(TableViewDelegate *delegate) { m_delegate = delegate; }
    TableViewDataSource *dataSource() const { return m_dataSource; }
    TableViewDelegate *delegate() const { return m_delegate; }

    void setRowHeight(qreal height) { m_rowHeight = height; }
    qreal rowHeight() const { return m_rowHeight; }
    void setSectionHeaderHeight(qreal height) { m_sectionHeaderHeight = height; }
    qreal sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionFooterHeight(qreal height) { m_sectionFooterHeight = height; }
    qreal sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setBackgroundColor(const QColor &color);
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsSelection() const { return m_allowsSelection; }

    // Above the first section and below the last; the table owns them. Removing one (null) keeps
    // the old view alive, hidden, for the caller to install again.
    void setTableHeaderView(QWidget *view);
    void setTableFooterView(QWidget *view);
    QWidget *tableHeaderView() const { return m_tableHeader; }
    QWidget *tableFooterView() const { return m_tableFooter; }

    TableViewCell *dequeueReusableCell(const QString &identifier);
    // Builds cells with `make` until `count` of `identifier` wait in the pool, polished and
    // hidden, so the first rows to show take them instead of building widgets in the frame that
    // shows them. Stops at a cell that is null or of another identifier (dropped).
    void prepareReusableCells(const QString &identifier, int count, const std::function<TableViewCell *()> &make);

    void reloadData();
    // The data source changed the rows of the last section from `row` on (rows added at its end,
    // or its last rows replaced or dropped): only those rows are measured again and their cells
    // made again; the rows above keep their measures and cells. Anything else (another section,
    // rows of a reload still being measured) reloads everything.
    void reloadRowsFrom(int section, int row);
    void reloadSections(const QList<int> &sections, RowAnimation animation = RowAnimation::None);
    // The data source has already dropped these sections; the rows below slide up.
    void deleteSections(const QList<int> &sections, RowAnimation animation);

    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRows(int section) const;
    QRectF rectForRow(const IndexPath &path) const;
    // Only rows in view have cells.
    TableViewCell *cellForRow(const IndexPath &path) const;
    QList<TableViewCell *> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell *cell) const;
    // The row a tap chose, highlighted while its screen opens; it follows its item as the
    // keyboard's row does.
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRow(const IndexPath &path, bool animated = false, ScrollPosition position = ScrollPosition::None);
    void deselectRow(const IndexPath &path, bool animated = false);

    // Measures the row and a screenful around it, whatever the rows above it, and moves there. A
    // move further than a couple of screens is not animated (it would run through rows that only
    // have estimates); an animated one lands on the row again at its end, as measured by then.
    // Another move, or the member's own (wheel, keys, scroll bar), drops an animated move under
    // way, and so does a reload that leaves no such row (one that keeps it lands there at once);
    // the row followed as the keyboard's row is (TableViewDataSource::identityOfRow).
    void scrollToRow(const IndexPath &path, ScrollPosition position, bool animated);
    // Where an animated move is going, until it has landed.
    std::optional<IndexPath> pendingScrollRow() const;
    qreal contentHeight() const;
    qreal contentOffset() const;
    void setContentOffset(qreal offset, bool animated = false);
    // Room above the table header (and the first section) that scrolls with the rows.
    void setContentInsetTop(qreal inset);
    qreal contentInsetTop() const { return m_contentInsetTop; }

    // Pull to refresh.
    void addPullToRefresh(std::function<void()> handler);
    void triggerPullToRefresh();
    void stopRefreshAnimation();
    bool isRefreshing() const { return m_refreshing; }
    // Infinite scrolling.
    void addInfiniteScrolling(std::function<void()> handler);
    void triggerInfiniteScrolling();
    void stopInfiniteScrollingAnimation();
    bool isLoadingMore() const { return m_loadingMore; }
    void setShowsInfiniteScrolling(bool shows);

    // The row the keyboard is on (see above); none until a key or a Tab into the list chose one.
    // Where the data source tells rows' identities, the row follows its item to its new number as
    // rows come or go above it (any reload), and is let go with an item that is gone; else it keeps
    // its number while the list has that many rows.
    std::optional<IndexPath> currentRow() const { return m_current; }
    // Puts the keyboard's row on `path` (a list that opens on its chosen row), in view and ringed.
    void setCurrentRow(const IndexPath &path);
    // Whether the ring around the current row shows.
    bool showsCurrentRow() const;
    // `field` searches for the rows this list shows (its hits): Down in the field moves the keys
    // to the first row shown, ringed, where Return chooses it; Up from the first row goes back to
    // the field.
    void setSearchField(QWidget *field);

    // How many cells the data source has built since the table was made (reused ones not counted).
    int createdCellCount() const { return m_createdCells; }
    // How many rows have been measured (their heights asked) since the table was made.
    qint64 measuredRowCount() const { return m_measuredRows; }
    // Whether rows of the last reload are still being measured a slice per turn (the rows not
    // measured yet count in numberOfRows() and have estimated places).
    bool isMeasuringRows() const;

signals:
    void scrolled();

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    friend class TableViewCell;
    struct Section
    {
        qreal top = 0;
        qreal header = 0;
        qreal footer = 0;
        // Absolute content y of each row, its height (estimated until measured) and whether it
        // was measured. A section of one row (a list of thousands of one-row sections) keeps them
        // in place: no allocation per row to make, and none to free and tidy up after when the
        // list goes.
        QVarLengthArray<qreal, 1> rowTops;
        QVarLengthArray<qreal, 1> rowHeights;
        QVarLengthArray<bool, 1> rowMeasured;
        qreal bottom = 0;
        // Whether the header and footer heights were asked (estimated until then).
        bool opened = false;
    };
    // A row in view and where the screen shows its top, to keep it there while heights change;
    // or the end of the list, when the view was there.
    struct Anchor
    {
        IndexPath path;
        qreal screenY = 0;
        bool atEnd = false;
    };

    // `oldSectionOf(s)` names the section of the layout before whose heights are section s's
    // estimates (-1: none).
    void rebuildLayout(const std::function<int(int)> &oldSectionOf = {});
    // Measures section s's header and footer (row -1) or its row r, unless measured already;
    // the places below are worked out again by relayout().
    bool measureUnit(int section, int row);
    // Measures the next `count` rows (a section's start counts as one) of the in-order walk.
    qsizetype measureRows(qsizetype count);
    // Places every section and row from the first whose heights changed on.
    void relayout();
    // The row the view keeps in place: the first measured row in view, else the first row in view;
    // the end of the list instead when `atEndCounts` and the view is at the end.
    std::optional<Anchor> anchorInView(bool atEndCounts) const;
    // The scroll range again, and the view moved so that `anchor` shows where it did.
    void restoreAnchor(const std::optional<Anchor> &anchor);
    // Measures the rows in view that are not measured yet, the view kept in place.
    void measureInView();
    // Measures `path` and the rows around it that a move to it with `position` shows, the view
    // kept in place.
    void measureAround(const IndexPath &path, ScrollPosition position);
    // Runs `measure` (true: it measured something), then places the rows again with the view kept
    // in place and lays it out.
    void measureKeepingView(const std::function<bool()> &measure);
    void updateScrollRange();
    void layoutVisible();
    // Gives the views added while the viewport's updates were off for a moment the viewport's
    // state again.
    void restoreChildUpdates();
    void placeCell(TableViewCell *cell, const IndexPath &path);
    void enqueue(TableViewCell *cell);
    void dropSupplementaryViews();
    void cellTapped(TableViewCell *cell);
    void checkInfiniteScrolling();
    // Keyboard work of the current row.
    TableViewCell *cellHoldingFocus() const;
    // The row before or after `path` (rows of no height skipped); a step past the rows measured so
    // far measures the next ones first.
    std::optional<IndexPath> rowNextTo(const IndexPath &path, int step);
    std::optional<IndexPath> firstRowInView();
    // Puts the keyboard's row on `path` (or none), with the identity of the row's item.
    void setCurrentPath(const std::optional<IndexPath> &path);
    QVariant identityAt(const IndexPath &path);
    // Where the row that was `path`, of item `identity`, is among the rows now (`rowsIn(section)`
    // of each of `sections`): near its old number first, then further; by number when the list
    // tells no identity; none when its item is gone.
    std::optional<IndexPath> followRow(const IndexPath &path, const QVariant &identity, int sections,
                                       const std::function<int(int)> &rowsIn);
    // The keyboard's row and the row of a move under way follow their items into the rows now.
    void followRows(int sections, const std::function<int(int)> &rowsIn);
    void makeCurrent(const IndexPath &path);
    // The Menu key or Shift+F10 from the rows: the current row's context menu.
    void openContextMenu();
    // A key typed in the rows moves to the row it finds; false when the list finds nothing by typing.
    bool findByTyping(const QString &typed);
    void revealRow(const IndexPath &path);
    void placeRowRing();
    bool tabWithinList(bool next);
    bool moveToBand(QWidget *band, bool next);
    bool leaveList(bool next);
    void focusChanged(QWidget *now);
    qreal topInset() const;
    qreal bottomInset() const;
    qreal sectionsTop() const;
    int firstSectionAt(qreal y) const;

    TableViewDataSource *m_dataSource = nullptr;
    TableViewDelegate *m_delegate = nullptr;
    Style m_style;
    qreal m_rowHeight = 44;
    qreal m_sectionHeaderHeight = 0;
    qreal m_sectionFooterHeight = 0;
    bool m_allowsSelection = true;
    std::vector<Section> m_sections;
    // The in-order walk that measures a reload's rows a slice per turn, and where it is (row -1:
    // the section's start).
    SlicedAdoption *m_measuring = nullptr;
    int m_walkSection = 0;
    int m_walkRow = -1;
    // The first section whose places are out of date.
    int m_firstStale = 0;
    // What a row, a header and a footer not measured yet are taken to be.
    qreal m_estimatedRow = 44;
    qreal m_estimatedHeader = 0;
    qreal m_estimatedFooter = 0;
    // While the view is moved back to its anchor: the scroll area does not lay out meanwhile.
    bool m_keepingView = false;
    struct PendingScroll
    {
        IndexPath path;
        ScrollPosition position;
        bool animated;
        QVariant identity;
        // Which move it is, for its animation's end to know it (its row may have a new number by then).
        quint64 serial = 0;
    };
    quint64 m_scrollSerial = 0;
    std::optional<PendingScroll> m_pendingScroll;
    qreal m_sectionsHeight = 0;
    QHash<IndexPath, TableViewCell *> m_visible;
    QHash<QString, QList<TableViewCell *>> m_pool;
    QHash<int, QWidget *> m_headers;
    QHash<int, QWidget *> m_footers;
    QPointer<QWidget> m_tableHeader;
    QPointer<QWidget> m_tableFooter;
    std::optional<IndexPath> m_selected;
    int m_createdCells = 0;
    qint64 m_measuredRows = 0;
    bool m_inLayout = false;
    bool m_headerResized = false;
    bool m_restoringChildUpdates = false;
    qreal m_contentInsetTop = 0;

    std::function<void()> m_refreshHandler;
    std::function<void()> m_moreHandler;
    bool m_refreshing = false;
    bool m_loadingMore = false;
    bool m_showsInfiniteScrolling = true;
    int m_pullAccumulated = 0;
    bool m_pullSpent = false;
    bool m_turnStartedAtTop = false;
    QElapsedTimer m_wheelClock;
    ActivityIndicator *m_refreshSpinner = nullptr;
    ActivityIndicator *m_moreSpinner = nullptr;
    QPointer<QVariantAnimation> m_scrollAnimation;

    std::optional<IndexPath> m_current;
    // The identity of the keyboard row's item, to find it again after the rows changed.
    QVariant m_currentIdentity;
    // The selected row's item, followed as the keyboard's row is.
    QVariant m_selectedIdentity;
    bool m_showsRowRing = false;
    QWidget *m_rowRing = nullptr;
    // The place among its row's actions of the action that had the focus when its cell went for
    // reuse, to give the focus to in the row's next cell; -1 when none.
    int m_restoreAction = -1;
    FocusRing::KeyActivation m_keyActivation;
    QPointer<QWidget> m_searchField;
    // What the member typed to find a row, and when they last typed.
    QString m_typed;
    QElapsedTimer m_typedClock;
};

// The widgets of `root` that Tab reaches, in reading order: shown, enabled, taking Tab, within
// root's bounds, where what a scroll area holds counts wherever it lies in what the area scrolls
// (rows below the fold of a long form); line by line from the top (widgets whose heights overlap
// share a line), left to right on a line.
QList<QWidget *> tabStopsIn(const QWidget *root);
