/*
 * Shows a forum's contents under two tab buttons, sub-forums (tab 0) and threads (tab 1), in one
 * table that a PagedList fills from a Pager of ForumListRow. The pager asks fetch for pages with a
 * ticket naming the tab and page: sub-forums come in one answer, threads a page at a time. A
 * tapped row opens its thread or sub-forum; thread screens opened here, and the new-thread
 * composer, report back counts and new threads, which are merged into the pager's rows. Buttons,
 * table and list exist only after viewDidLoad, which setForumTitle and resizeEvent check before
 * touching them.
 */
#include "forums/subforumviewcontroller.h"

#include "core/phrases.h"
#include "core/routes.h"
#include "forums/forummanager.h"
#include "forums/logging.h"
#include "forums/newthreadviewcontroller.h"
#include "platform/html.h"
#include "platform/ui/button.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

SubForumViewController::SubForumViewController(QWidget *parent)
    : ForumBaseViewController(parent)
    , m_pager(std::make_unique<Pager<ForumListRow>>(
          [this](const PagerBase::Ticket &ticket, const Pager<ForumListRow>::Reply &reply) { fetch(ticket, reply); }))
{
    // A thread the member made shows at the top; the pages after it, shifted by it, bring no
    // thread twice.
    m_pager->setIdentity([](const ForumListRow &row) { return qint64(row.threadId()); });
}

SubForumViewController::~SubForumViewController() = default;

void SubForumViewController::setForumTitle(const QString &title)
{
    // The title is kept even before the view loads; viewDidLoad applies it then.
    m_forumTitle = title;
    if (!isViewLoaded())
        return;
    // Markup is stripped and whitespace collapsed; a title that ends up empty falls back to the
    // forums phrase, or "Forums" if that phrase is missing.
    const QString shown = Html::plainText(title).simplified();
    setBackTitle(shown.isEmpty() ? Phrases::decodedPhraseOr(QStringLiteral("forum.forums"), QStringLiteral("Forums"))
                                 : shown);
}

void SubForumViewController::viewDidLoad()
{
    ForumBaseViewController::viewDidLoad();
    setForumTitle(m_forumTitle);
    connect(addButton(), &Button::clicked, this, &SubForumViewController::addNewThreadInForum);

    // Each button switches to its own tab index; the blue background marks the selected tab.
    const auto tabButton = [this](const QString &phrase, int tab) {
        auto *button = new Button(this);
        button->setTitle(Phrases::phrase(phrase));
        button->setTitleColor(Qt::white);
        button->setFont(ShellStyle::systemFont(13));
        button->setBackgroundImage(QStringLiteral("black_button_bg.png"));
        button->setBackgroundImage(QStringLiteral("blue_button_bg.png"), Button::Selected);
        connect(button, &Button::clicked, this, [this, tab] { switchToTab(tab); });
        return button;
    };
    m_btSubForum = tabButton(QStringLiteral("forum.sub_forum"), 0);
    m_btThreads = tabButton(QStringLiteral("forum.threads"), 1);

    m_subForumTableview = new TableView(this, TableView::Style::Plain);
    m_subForumTableview->setBackgroundColor(ShellStyle::color(QStringLiteral("dddddd")));
    m_subForumTableview->setDataSource(this);
    m_subForumTableview->setDelegate(this);
    m_list = new PagedList(this, m_subForumTableview, m_pager.get());
    // Geometry is set before the first fetch starts, so the list lays out over a sized table.
    layoutContent();
    startTab();
}

void SubForumViewController::resizeEvent(QResizeEvent *event)
{
    ForumBaseViewController::resizeEvent(event);
    if (m_subForumTableview)
        layoutContent();
}

void SubForumViewController::layoutContent()
{
    const QRect bar = navigationbarBackground()->geometry();
    const int top = bar.y() + bar.height();
    // The second button takes the odd pixel: at width 375 the first is 187 wide and the second 188
    // wide at x 187.
    m_btSubForum->setGeometry(0, top, width() / 2, TabHeight);
    m_btThreads->setGeometry(width() / 2, top, width() - width() / 2, TabHeight);
    m_subForumTableview->setGeometry(0, top + TabHeight, width(), height() - top - TabHeight);
    m_list->layout();
}

void SubForumViewController::viewWillAppear(bool animated)
{
    ForumBaseViewController::viewWillAppear(animated);
    if (m_subForumTableview)
        m_subForumTableview->reloadData();
}

void SubForumViewController::switchToTab(int tab)
{
    // Any tab press, even on the tab already shown, cancels the automatic move to threads.
    m_opensThreadsWhenBare = false;
    // Before viewDidLoad there is no list, and the current tab needs no restart.
    if (!m_list || tab == m_pager->tab())
        return;
    m_pager->setTab(tab);
    startTab();
}

void SubForumViewController::startTab()
{
    // The selected button and the empty text follow the pager's tab, then the list fetches from
    // the first page.
    const int tab = m_pager->tab();
    m_btSubForum->setSelected(tab == 0);
    m_btThreads->setSelected(tab == 1);
    m_list->setEmptyText(tab == 0 ? NoSubForumText : NoThreadText);
    m_list->start();
}

void SubForumViewController::fetch(const PagerBase::Ticket &ticket, const Pager<ForumListRow>::Reply &reply)
{
    // Both tabs report an error the same way: its description goes back to the pager.
    const auto failed = [reply](const Api::Error &error) { reply.failed(error.description); };
    if (ticket.tab == 0) {
        // The sub-forums come whole: their number is the total.
        Api::call<ForumList>(
            ForumManager::subForumsOperation(m_forumID), reply.context(),
            [this, reply](const ForumList &forums) {
                QList<std::shared_ptr<ForumListRow>> rows;
                for (const ForumObject &forum : forums) {
                    auto row = std::make_shared<ForumListRow>();
                    row->forum = ForumRow::unmeasured(forum);
                    rows.append(row);
                }
                // The count is passed as the total: four sub-forums are answered with total 4.
                reply.answered(rows, rows.size());
                // A forum without sub-forums opens on its threads, unless the member chose a tab.
                const bool bare = rows.isEmpty() && m_opensThreadsWhenBare;
                // The flag is cleared on the first answer either way, so a later refresh with no
                // sub-forums does not switch tabs.
                m_opensThreadsWhenBare = false;
                // Queued, so the switch runs after this answer has been handed to the pager rather
                // than inside it.
                if (bare)
                    QMetaObject::invokeMethod(
                        this, [this] { switchToTab(1); }, Qt::QueuedConnection);
            },
            failed);
        return;
    }
    // Threads come a page at a time; ForumListRow::answer turns the parsed page, or its absence,
    // into the reply.
    Api::call<std::optional<ForumParser::ThreadPage>>(
        Api::listed(ForumManager::forumThreadsOperation(m_forumID, ticket.page), ForumParser::ListKey), reply.context(),
        [reply](const std::optional<ForumParser::ThreadPage> &page) { ForumListRow::answer(reply, page); }, failed);
}

void SubForumViewController::addNewThreadInForum()
{
    // When the route does not open a NewThreadViewController, nothing is connected.
    auto *composer = qobject_cast<NewThreadViewController *>(RouteOpener::open(this, Routes::newThread(m_forumID)));
    if (!composer)
        return;
    connect(composer, &NewThreadViewController::threadAdded, this, &SubForumViewController::updateThread);
    // The new thread's replies show on its row here, as for a thread opened from the list.
    connect(composer, &NewThreadViewController::threadOpened, this, [this](ForumBaseViewController *thread) {
        connect(thread, &ForumBaseViewController::itemCountsChanged, this, &SubForumViewController::takeThreadCounts);
    });
}

void SubForumViewController::updateThread(qint32 forumId, const ThreadObject &thread)
{
    // Only a thread of this forum, and only while its threads are shown.
    if (forumId != m_forumID || m_pager->tab() != 1)
        return;
    auto row = std::make_shared<ForumListRow>();
    row->thread = ThreadRow::prepare(thread);
    // Goes in at the top, and the list is told after the pager changed so the table's count
    // matches numberOfRows.
    m_pager->insert(0, row);
    if (m_list)
        m_list->rowsInserted();
}

void SubForumViewController::takeThreadCounts(const ItemCounts &counts)
{
    // Zero is the thread id of rows that are not threads, so counts carrying it would land on
    // sub-forum rows.
    if (counts.itemId == 0)
        return;
    bool taken = false;
    // The loop does not stop at the first match: every row with this thread id takes the counts.
    for (const std::shared_ptr<ForumListRow> &row : m_pager->items()) {
        if (row->threadId() != counts.itemId)
            continue;
        row->takeCounts(counts);
        taken = true;
    }
    // The table redraws only when some row took the counts.
    if (taken && m_subForumTableview)
        m_subForumTableview->reloadData();
}

int SubForumViewController::numberOfRows(TableView *, int)
{
    return int(m_pager->count());
}

// A thread the member adds goes first, and a refresh may bring others above the row the keyboard is on.
QVariant SubForumViewController::identityOfRow(TableView *, const IndexPath &path)
{
    // The key stays with the row, not its position, since rows can shift down when others are
    // inserted above.
    return ForumListRow::identity(m_pager->at(path.row));
}

TableViewCell *SubForumViewController::cellForRow(TableView *table, const IndexPath &path)
{
    const std::shared_ptr<ForumListRow> row = m_pager->at(path.row);
    // A missing row still yields a cell, built from an empty ForumListRow.
    return ForumCells::cellFor(table, row ? row->measured() : ForumListRow(), this);
}

qreal SubForumViewController::heightForRow(TableView *, const IndexPath &path)
{
    // The table measures a long list a slice per turn: each row is worked out here, once.
    const std::shared_ptr<ForumListRow> row = m_pager->at(path.row);
    // A missing row gets zero height.
    return row ? row->measured().rowHeight() : 0;
}

void SubForumViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    // The highlight goes at once; the row stays tappable.
    table->deselectRow(path, true);
    const std::shared_ptr<ForumListRow> row = m_pager->at(path.row);
    if (!row)
        return;
    // A row with a thread id opens that thread; otherwise a forum row with a non-zero id opens
    // that sub-forum.
    if (row->threadId() != 0) {
        // For the thread screen's life, whatever this list shows meanwhile.
        if (auto *opened = qobject_cast<ForumBaseViewController *>(
                RouteOpener::open(this, Routes::forumThread(row->threadId(), row->thread->thread.tTitle))))
            connect(opened, &ForumBaseViewController::itemCountsChanged, this,
                    &SubForumViewController::takeThreadCounts);
    } else if (row->forum && row->forum->forum.fForumID != 0)
        RouteOpener::open(this, Routes::subForum(row->forum->forum.fForumID, row->forum->forum.fName));
}

void SubForumViewController::showThreadByObject(const ForumObject &forum)
{
    // A forum that names no thread opens nothing.
    if (forum.fThreadID != 0)
        RouteOpener::open(this, Routes::forumThread(forum.fThreadID, forum.fThreadTitle));
}
