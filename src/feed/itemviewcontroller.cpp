/*
 * Runs the shared base of an item screen. The constructor turns the Shape into an optional
 * CommentThread and LikeToggle. viewDidLoad builds the table, the CommentPanel over the thread and
 * the failure label, and the derived screen's requestItem ends in itemArrived or itemFailed.
 * itemArrived passes the item's id to the like toggle, the thread and the comment bar, and resets
 * m_counts. Later like changes and added comments update m_counts and go out through tellCounts.
 * viewDidLoad has to run before itemArrived, since itemArrived uses m_panel and m_table without
 * checking them when there is a thread.
 */
#include "feed/itemviewcontroller.h"

#include "core/apiverdict.h"
#include "core/phrases.h"
#include "feed/commentpanel.h"
#include "platform/ui/drafts.h"
#include "platform/ui/focusring.h"
#include "platform/ui/notice.h"
#include "shell/failureclick.h"
#include "shell/pagedlist.h"
#include "shell/shellstyle.h"

#include <QLabel>
#include <QPointer>
#include <QResizeEvent>

// The thread and the like toggle are built here only when the shape names a mode for them, so each
// later use of m_thread or m_like shown here first checks it for null.
ItemViewController::ItemViewController(const Shape &shape, QWidget *parent)
    : ForumBaseViewController(parent)
    , m_shape(shape)
{
    if (m_shape.comments)
        m_thread = new CommentThread(*m_shape.comments, this);
    if (m_shape.like) {
        m_like = new LikeToggle(*m_shape.like, this);
        connect(m_like, &LikeToggle::changed, this, [this](bool liked, int count) {
            showLike(liked, count);
            // A change for an item other than the one m_counts holds is still shown, but it is not
            // reported as counts.
            if (m_like->itemId() == m_counts.itemId) {
                m_counts.like = ItemCounts::Like{liked, count};
                tellCounts();
            }
        });
        // The header button is disabled while a like is pending; setHeaderButtons and itemArrived
        // apply the same rule to a button set or shown later.
        connect(m_like, &LikeToggle::busyChanged, this, [this](bool busy) {
            if (m_likeButton)
                m_likeButton->setEnabled(!busy);
        });
        // The screen itself is the widget failures are told over; likeFailureAlert only picks
        // between an alert and a notice.
        m_like->setTelling(
            {this,
             m_shape.likeFailureAlert ? LikeController::Telling::Way::Alert : LikeController::Telling::Way::Notice});
    }
}

ItemViewController::~ItemViewController() = default;

ItemViewController::Shape ItemViewController::arrowCommentShape(const QString &itemType, const QMargins &tableMargins)
{
    // The fields not set here keep Shape's defaults: for example pullToRefresh stays false and
    // requestsOnLoad stays true, while the load-more header drops from the default 10 to 1.
    Shape shape;
    shape.itemType = itemType;
    shape.tableMargins = tableMargins;
    shape.comments = CommentThread::OlderPages::OnTopReversed;
    shape.loadMoreText = LoadMoreArrowText;
    shape.loadMoreHeaderHeight = 1;
    shape.like = LikeToggle::Mode::Confirmed;
    return shape;
}

void ItemViewController::viewDidLoad()
{
    ForumBaseViewController::viewDidLoad();
    addButton()->hide();
    if (!m_shape.itemType.isEmpty())
        setBackTitle(Phrases::itemTypeName(m_shape.itemType));

    m_table = new TableView(this, m_shape.tableStyle);
    m_table->setBackgroundColor(ShellStyle::color(QStringLiteral("dddddd")));
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setContentInsetTop(m_shape.tableContentTop);
    // A failed item is asked again by a pull, F5 or Ctrl+R on every item screen; a shown item only
    // where the screen reloads it.
    QPointer<ItemViewController> self(this);
    // self is a QPointer, so a pull that arrives after the controller is gone does nothing.
    // Stopping the animation matters when no reload is sent, because no request would end it
    // otherwise.
    m_table->addPullToRefresh([self] {
        if (!self)
            return;
        if (self->m_shape.pullToRefresh || !self->m_itemKnown)
            self->reloadItem();
        else
            self->m_table->stopRefreshAnimation();
    });

    if (m_thread) {
        m_panel = new CommentPanel(this, m_table, m_thread, m_shape.firstCommentSection);
        if (!m_shape.loadMoreText.isEmpty())
            m_panel->setLoadMoreText(m_shape.loadMoreText);
        m_panel->setSectionHeaderHeights(m_shape.loadMoreHeaderHeight, m_shape.commentsHeaderHeight);
        // The derived hook runs first. The count grows only when the item came with one, for
        // example 4 becomes 5 and is told; an item without a count reports nothing.
        connect(m_panel, &CommentPanel::commentAdded, this, [this] {
            commentAdded();
            if (m_counts.comments) {
                ++*m_counts.comments;
                tellCounts();
            }
        });
        // Nothing can be sent before the item is known: the bar says so rather than swallowing
        // SUBMIT.
        m_panel->commentView()->setEnabled(m_itemKnown);
    }
    // A header set before viewDidLoad had no table to go into, so it is placed now if it was meant
    // to be shown.
    if (m_header && m_headerShown)
        m_table->setTableHeaderView(m_header);

    m_failureLabel = new QLabel(this);
    // The text is set as plain text, so a failure message is never read as markup.
    m_failureLabel->setTextFormat(Qt::PlainText);
    m_failureLabel->setFont(ShellStyle::systemFont(15));
    m_failureLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel->setWordWrap(true);
    m_failureLabel->setAutoFillBackground(true);
    ShellStyle::setBackgroundColor(m_failureLabel, Qt::white);
    // A click on the text tries again; the wheel over it reaches the table, so a pull does too.
    FailureClick::retries(
        m_failureLabel,
        [self] {
            if (self && self->m_table)
                self->m_table->triggerPullToRefresh();
        },
        m_table->viewport());
    // The label stays hidden until itemFailed. layoutContent needs both the table and the label,
    // which is why resizeEvent skips layout until m_table exists.
    m_failureLabel->hide();
    layoutContent();
    m_table->reloadData();
    if (m_shape.requestsOnLoad)
        requestItem();
}

void ItemViewController::resizeEvent(QResizeEvent *event)
{
    ForumBaseViewController::resizeEvent(event);
    // A resize before viewDidLoad finds no table and lays nothing out.
    if (m_table)
        layoutContent();
}

void ItemViewController::layoutContent()
{
    const QRect bar = navigationbarBackground()->geometry();
    // Example: a bar at y 0 with height 44, a top margin of 8 and a panel give top 52, and the
    // table's height is height() minus 52 minus CommentPanel::BarHeight.
    const int top = bar.y() + bar.height() + m_shape.tableMargins.top();
    const int bottom = m_shape.tableMargins.bottom() + (m_panel ? CommentPanel::BarHeight : 0);
    m_table->setGeometry(m_shape.tableMargins.left(), top,
                         width() - m_shape.tableMargins.left() - m_shape.tableMargins.right(), height() - top - bottom);
    if (m_panel)
        m_panel->layout();
    const QRect table = m_table->geometry();
    // The label is centred vertically on the table: a table 400 high puts it at table.y + (400 -
    // 40) / 2, that is 180 below the table's top.
    m_failureLabel->setGeometry(table.x(), table.y() + (table.height() - FailureLabelHeight) / 2, table.width(),
                                FailureLabelHeight);
    layoutItemScreen();
}

void ItemViewController::setHeader(QWidget *header, bool shown)
{
    // Passing the same header again ignores `shown`. It is only set again if it is in the table
    // now; a header taken out stays out.
    if (header == m_header) {
        // The header grew or shrank: set it again so the table takes its height.
        if (m_table && m_table->tableHeaderView() == header) {
            m_table->setTableHeaderView(nullptr);
            m_table->setTableHeaderView(header);
        }
        return;
    }
    QWidget *old = m_header;
    m_header = header;
    m_headerShown = shown;
    // A header that already has a parent keeps it.
    if (header && !header->parent()) {
        // The screen's from now on, even while it is not in the table.
        header->setParent(this);
        header->hide();
    }
    // The table changes when the new header is to be shown, or when the old one is in it, so the
    // deleted header is never left in the table. Before viewDidLoad there is no table, and
    // viewDidLoad places the header later.
    if (m_table && (shown || m_table->tableHeaderView() == old))
        m_table->setTableHeaderView(shown ? header : nullptr);
    // m_header is a QPointer, so an old header already destroyed elsewhere reads as null here, and
    // deleting null does nothing.
    delete old;
}

void ItemViewController::setHeaderButtons(Button *like, Button *comment)
{
    m_likeButton = like;
    if (like) {
        connect(like, &Button::clicked, this, &ItemViewController::likeButtonPressed);
        // Without a like toggle, the button is simply enabled.
        like->setEnabled(!m_like || !m_like->isBusy());
    }
    if (comment)
        connect(comment, &Button::clicked, this, &ItemViewController::commentButtonPressed);
}

void ItemViewController::showHeader(bool shown)
{
    m_headerShown = shown;
    if (m_table)
        m_table->setTableHeaderView(shown ? m_header.data() : nullptr);
}

QString ItemViewController::formSubject() const
{
    // Example: itemType "video" and thread item 42 give "video/42"; a thread with no item yet, or
    // id 0, gives an empty subject.
    if (!m_thread || m_thread->itemId() == 0)
        return {};
    return m_shape.itemType + QLatin1Char('/') + QString::number(m_thread->itemId());
}

bool ItemViewController::takeUnsentText(const QString &text)
{
    // false tells the caller the text was not placed, which happens when there is no panel or the
    // comment bar is still disabled.
    if (!m_panel || !m_panel->commentView()->isEnabled())
        return false;
    Drafts::typeBack(m_panel->commentTextField(), text);
    return true;
}

void ItemViewController::itemArrived(const Item &item)
{
    m_itemKnown = true;
    // simplified collapses whitespace, so a title made only of spaces keeps the kind name set in
    // viewDidLoad.
    if (const QString title = item.title.simplified(); !title.isEmpty())
        setBackTitle(title);
    if (m_failureLabel)
        m_failureLabel->hide();
    itemRequestEnded();
    // The counts are rebuilt for the new item; the like part stays empty unless there is a like
    // toggle to fill it.
    m_counts = ItemCounts{item.id, std::nullopt, item.comments};
    if (m_like) {
        m_counts.like = ItemCounts::Like{item.liked, item.likes};
        m_like->setItem(item.id, m_shape.itemType, item.liked, item.likes);
        if (m_likeButton) {
            // An item with id 0 has its like button hidden.
            m_likeButton->setVisible(item.id != 0);
            m_likeButton->setEnabled(!m_like->isBusy());
        }
    }
    if (m_thread) {
        // An item without an id names nothing to comment on; comments may still be listed where
        // the member may not write one.
        const bool writable = item.id != 0 && item.canComment;
        m_panel->commentView()->setEnabled(writable);
        m_panel->commentView()->setVisible(writable);
        // The bar the screen opened without: the keyboard goes to it now.
        if (writable && isOnScreen())
            FocusRing::openForm(this);
        m_thread->setItem(item.id, m_shape.itemType);
        // An item without a comment count gives the thread -1.
        m_thread->setTotal(item.comments.value_or(-1));
        m_table->reloadData();
        m_thread->start();
        // A comment on it that failed after the member left another screen of it comes back.
        if (writable)
            Drafts::offerBack(this);
    }
    // This reports after the like and comment parts are both set; tellCounts sends nothing for id
    // 0.
    tellCounts();
    emit itemShown();
}

void ItemViewController::tellCounts()
{
    // An item without an id matches no row.
    if (m_counts.itemId != 0)
        emit itemCountsChanged(m_counts);
}

void ItemViewController::itemRequestEnded()
{
    if (m_table)
        m_table->stopRefreshAnimation();
}

void ItemViewController::itemFailed()
{
    itemRequestEnded();
    // Once an item has been shown, a failed reload never replaces it with the failure label.
    if (m_itemKnown) {
        // The item shown stays; the member still learns the pull did not bring it again.
        Notice::showOver(Api::FailureNotice, this);
        return;
    }
    if (!m_failureLabel)
        return;
    m_failureLabel->setText(PagedList::FailureText);
    m_failureLabel->show();
    // The label and the table are both children of this controller; raise puts the label above the
    // table.
    m_failureLabel->raise();
}

void ItemViewController::offerNoComments()
{
    if (m_panel)
        m_panel->commentView()->hide();
}

void ItemViewController::likeButtonPressed()
{
    if (m_like)
        m_like->press();
}

void ItemViewController::commentButtonPressed()
{
    // Before the item arrives, or for an item that cannot be commented on, the press does nothing.
    if (m_panel && m_panel->commentView()->isVisible() && m_panel->commentView()->isEnabled())
        m_panel->focusField();
}

void ItemViewController::sendButtonPressed()
{
    if (m_panel)
        m_panel->sendButtonPressed();
}

void ItemViewController::loadMoreComments()
{
    if (m_thread)
        m_thread->loadMore();
}

int ItemViewController::numberOfSections(TableView *)
{
    // With no panel, the table has no sections and stays empty except for its header.
    return m_panel ? CommentPanel::SectionCount : 0;
}

int ItemViewController::numberOfRows(TableView *, int section)
{
    return m_panel ? m_panel->numberOfRows(section) : 0;
}

QVariant ItemViewController::identityOfRow(TableView *, const IndexPath &path)
{
    // Sections the panel does not own have a null identity.
    return m_panel && m_panel->ownsSection(path.section) ? m_panel->identityOfRow(path) : QVariant();
}

TableViewCell *ItemViewController::cellForRow(TableView *table, const IndexPath &path)
{
    return m_panel->cellForRow(table, path);
}

qreal ItemViewController::heightForRow(TableView *, const IndexPath &path)
{
    return m_panel ? m_panel->heightForRow(path) : 0;
}

qreal ItemViewController::heightForHeader(TableView *, int section)
{
    return m_panel ? m_panel->heightForHeader(section) : 0;
}

QWidget *ItemViewController::viewForHeader(TableView *, int section)
{
    return m_panel ? m_panel->viewForHeader(section) : nullptr;
}

void ItemViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    // With no panel, the tapped row is deselected with animation so it does not stay highlighted.
    if (m_panel)
        m_panel->didSelectRow(table, path);
    else
        table->deselectRow(path, true);
}
