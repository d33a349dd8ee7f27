#pragma once

#include "core/pager.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ActivityIndicator;
class QLabel;
class TableView;

// The list-screen base every paged list shares, composed into its screen (list screens stand on
// different top-bar bases): the screen's table and pager, pull-to-refresh and load-more wired to
// the pager, the spinner of the first load, and the text under the rows when there are none
// (the empty text, or the one failure text after a failed request: a failure never reads as an
// empty list, and a pull tries again). Every answer stops the spinner it belongs to, and only
// that one: an answer for a tab or a start-over no longer current leaves the current load's
// spinner running. After an empty later page the list is at its end and asks for nothing more
// until it starts over.
class PagedList : public QObject
{
    Q_OBJECT
public:
    // Shown in place of what a load would have brought when it failed, by every paged list and
    // every screen whose load can fail (an item, a search): it says the load failed, never that
    // there is nothing. The short form opens the two that say how to try again.
    static inline const QString FailureTextWithoutPull = QStringLiteral("Loading failed.");
    // A desktop reloads with a key (a turn of the wheel at the top still pulls too).
    static inline const QString FailureText =
        FailureTextWithoutPull + QStringLiteral(" Press F5 or Ctrl+R to try again.");
    // On a row that asks again when tapped (a comment page, a category list).
    static inline const QString FailureTextWithTap = FailureTextWithoutPull + QStringLiteral(" Tap to try again.");

    // When the empty text shows: after any empty first page, or never (an empty list then shows an
    // empty table). An answer that held no list at all shows FailureText.
    enum class EmptyRule { EmptyPage, EmptyTable };

    // `table` and `pager` belong to `screen` and live as long as it does.
    PagedList(QWidget *screen, TableView *table, PagerBase *pager);

    void setEmptyText(const QString &text, EmptyRule rule = EmptyRule::EmptyPage);
    // For lists the site sends whole, without pages: scrolling to the end asks for the list again,
    // and its answer replaces the rows as a refresh does.
    void setWholeList(bool whole) { m_wholeList = whole; }
    // Called after an answer for the tab shown changed the rows (Replaced, Appended), before the
    // table reloads; the screen drops row layouts it cached for rows that went.
    void setRowsChanged(std::function<void(PagerBase::Outcome outcome)> changed) { m_rowsChanged = std::move(changed); }

    // The first page: the table waits hidden behind the spinner.
    void start();
    // A refresh the member did not pull for (a post was written): no indicator.
    void refresh();

    // What the rows hang under failed to load (a profile's member, say): the list says it failed,
    // and the next pull calls `retry` instead of asking for rows.
    void showFailure(std::function<void()> retry);
    // The screen put rows into the tab shown itself (a thread the member just made): the table
    // shows them, and the text that stood for no rows goes.
    void rowsInserted();

    TableView *table() const { return m_table; }
    QLabel *footerLabel() const { return m_footer; }
    ActivityIndicator *activityIndicator() const { return m_spinner; }
    // Centres the first-load spinner and sizes the footer text to the table.
    void layout();

signals:
    // Every answer for the tab shown that was not superseded, after the rows, the footer and the
    // indicators changed.
    void settled(PagerBase::Outcome outcome);

private:
    void loadMore();
    void pulled();
    void answered(const PagerBase::Ticket &ticket, PagerBase::Outcome outcome);
    void showFooter(const QString &text);

    QPointer<QWidget> m_screen;
    TableView *m_table;
    PagerBase *m_pager;
    ActivityIndicator *m_spinner = nullptr;
    QLabel *m_footer = nullptr;
    QString m_emptyText;
    EmptyRule m_emptyRule = EmptyRule::EmptyPage;
    std::function<void(PagerBase::Outcome)> m_rowsChanged;
    bool m_wholeList = false;
    std::function<void()> m_retry;
};
