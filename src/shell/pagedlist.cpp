#include "shell/pagedlist.h"

#include "core/apiverdict.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/notice.h"
#include "platform/ui/tableview.h"
#include "shell/failureclick.h"

#include <QFont>
#include <QLabel>

PagedList::PagedList(QWidget *screen, TableView *table, PagerBase *pager)
    : QObject(screen)
    , m_screen(screen)
    , m_table(table)
    , m_pager(pager)
{
    m_footer = new QLabel;
    m_footer->setTextFormat(Qt::PlainText);
    QFont font = m_footer->font();
    font.setPixelSize(15);
    m_footer->setFont(font);
    m_footer->setAlignment(Qt::AlignCenter);
    // The failure text may take two lines.
    m_footer->setWordWrap(true);
    m_footer->setAutoFillBackground(true);
    QPalette p = m_footer->palette();
    p.setColor(QPalette::Window, Qt::white);
    m_footer->setPalette(p);
    m_footer->resize(0, 40);
    m_footer->hide();
    m_table->setTableFooterView(m_footer);

    m_spinner = new ActivityIndicator(ActivityIndicator::Style::Gray, screen);

    QPointer<PagedList> self(this);
    m_table->addPullToRefresh([self] {
        if (self)
            self->pulled();
    });
    m_table->addInfiniteScrolling([self] {
        if (self)
            self->loadMore();
    });
    // The failure text under the rows takes a click as a pull; the empty text takes none.
    FailureClick::retries(m_footer, [self] {
        if (self && self->m_footer->text() == FailureText)
            self->m_table->triggerPullToRefresh();
    });
    m_pager->setListener([self](const PagerBase::Ticket &ticket, PagerBase::Outcome outcome, const QString &) {
        if (self)
            self->answered(ticket, outcome);
    });
}

void PagedList::setEmptyText(const QString &text, EmptyRule rule)
{
    m_emptyText = text;
    m_emptyRule = rule;
}

void PagedList::layout()
{
    if (m_screen)
        m_spinner->centerAt(QPoint(m_screen->width() / 2, m_screen->height() / 2));
    m_footer->setGeometry(0, 5, m_table->viewport()->width(), 40);
}

void PagedList::start()
{
    m_table->setShowsInfiniteScrolling(true);
    m_pager->request(PagerBase::Trigger::FirstLoad);
    m_table->reloadData();
    m_table->hide();
    m_spinner->startAnimating();
}

void PagedList::refresh()
{
    m_pager->request(PagerBase::Trigger::Refresh);
}

void PagedList::showFailure(std::function<void()> retry)
{
    m_retry = std::move(retry);
    m_table->reloadData();
    showFooter(FailureText);
    m_table->show();
    m_spinner->stopAnimating();
    m_table->stopRefreshAnimation();
    m_table->stopInfiniteScrollingAnimation();
}

void PagedList::pulled()
{
    if (m_retry) {
        std::exchange(m_retry, {})();
        return;
    }
    // One refresh at a time: a pull while one is on its way only keeps the indicator up.
    if (!m_pager->request(PagerBase::Trigger::Refresh) && !m_pager->isStartingOver())
        m_table->stopRefreshAnimation();
}

void PagedList::loadMore()
{
    if (m_wholeList) {
        if (!m_pager->request(PagerBase::Trigger::Refresh) && !m_pager->isStartingOver())
            m_table->stopInfiniteScrollingAnimation();
        return;
    }
    if (!m_pager->request(PagerBase::Trigger::LoadMore) && !m_pager->isLoadingMore())
        m_table->stopInfiniteScrollingAnimation();
}

void PagedList::rowsInserted()
{
    m_table->reloadData();
    if (m_pager->count() > 0)
        showFooter(QString());
    m_table->show();
}

void PagedList::showFooter(const QString &text)
{
    if (text.isNull()) {
        m_footer->hide();
        m_table->setTableFooterView(nullptr);
        return;
    }
    m_footer->setText(text);
    m_table->setTableFooterView(m_footer);
    m_footer->show();
}

void PagedList::answered(const PagerBase::Ticket &ticket, PagerBase::Outcome outcome)
{
    using Outcome = PagerBase::Outcome;
    if (ticket.tab != m_pager->tab())
        return;
    if (outcome == Outcome::Stale) {
        // The load it belonged to was superseded: the current one keeps its spinner; only a
        // load-more indicator nobody waits for any more stops.
        if (!ticket.startsOver() && !m_pager->isLoadingMore())
            m_table->stopInfiniteScrollingAnimation();
        return;
    }
    switch (outcome) {
    case Outcome::Replaced:
        m_table->setShowsInfiniteScrolling(true);
        [[fallthrough]];
    case Outcome::Appended:
        if (m_rowsChanged)
            m_rowsChanged(outcome);
        m_table->reloadData();
        showFooter(QString());
        break;
    case Outcome::Empty:
        if (m_rowsChanged)
            m_rowsChanged(outcome);
        m_table->reloadData();
        showFooter(m_emptyRule == EmptyRule::EmptyPage ? m_emptyText : QString());
        if (m_pager->atEnd())
            m_table->setShowsInfiniteScrolling(false);
        break;
    case Outcome::Unlisted:
        // An answer without its list is no empty list: the load failed.
        m_table->reloadData();
        showFooter(FailureText);
        break;
    case Outcome::End:
        // Nothing more is asked until the list starts over.
        if (m_pager->atEnd())
            m_table->setShowsInfiniteScrolling(false);
        break;
    case Outcome::Failed:
        // Nothing is retried; the member can pull or scroll to try again. Over rows the footer
        // would say nothing while they stay, so the member is told it failed.
        if (m_pager->count() == 0)
            showFooter(FailureText);
        else if (m_screen)
            Notice::showOver(Api::FailureNotice, m_screen);
        break;
    case Outcome::Stale:
        break;
    }
    m_table->show();
    m_spinner->stopAnimating();
    if (ticket.startsOver() && !m_pager->isStartingOver())
        m_table->stopRefreshAnimation();
    if ((!ticket.startsOver() || outcome == Outcome::Replaced) && !m_pager->isLoadingMore())
        m_table->stopInfiniteScrollingAnimation();
    // A whole list's load-more is a start-over.
    else if (m_wholeList && !m_pager->isStartingOver())
        m_table->stopInfiniteScrollingAnimation();
    emit settled(outcome);
}
