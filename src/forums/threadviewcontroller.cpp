/*
 * Runs the thread screen: a Pager of PostRow asks fetch for each page, fetch calls the thread's
 * posts operation and answers the pager's reply with prepared rows and the site's total, and the
 * PagedList built in viewDidLoad shows those rows in the post table. The table callbacks read rows
 * from the pager by index. Cell actions come back through PostActionDelegate. A reply posted in a
 * composer opened here is appended to the pager, and tellReplies emits the reply count made from
 * the last page total plus the replies appended since.
 */
#include "forums/threadviewcontroller.h"

#include "core/global.h"
#include "core/phrases.h"
#include "core/routes.h"
#include "forums/logging.h"
#include "forums/postcommetviewcontroller.h"
#include "platform/html.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"

ThreadViewController::ThreadViewController(QWidget *parent)
    : ForumBaseViewController(parent)
    , m_pager(std::make_unique<Pager<PostRow>>(
          [this](const PagerBase::Ticket &ticket, const Pager<PostRow>::Reply &reply) { fetch(ticket, reply); }))
{
    // A reply the member wrote shows under the rows; the page that later brings it does not show
    // it twice.
    m_pager->setIdentity([](const PostRow &row) { return qint64(row.post.pPostID); });
}

ThreadViewController::~ThreadViewController() = default;

// The raw title is kept so viewDidLoad can apply it later. Before the view loads, nothing else
// happens.
void ThreadViewController::setThreadTitle(const QString &title)
{
    m_threadTitle = title;
    // The title is decoded and its whitespace collapsed, so a title that is only spaces or markup
    // becomes empty and falls back to BarTitle.
    const QString shown = Html::typedText(title).simplified();
    // "Thread" until its title is known.
    if (isViewLoaded())
        setBackTitle(shown.isEmpty() ? BarTitle : shown);
}

void ThreadViewController::viewDidLoad()
{
    ForumBaseViewController::viewDidLoad();
    connect(addButton(), &Button::clicked, this, &ThreadViewController::postCommentInThread);
    // Applies a title set before the view existed, since setThreadTitle only touches the bar once
    // the view is loaded.
    setThreadTitle(m_threadTitle);
    m_threadTableView = PostTable::make(this, this, this);
    m_list = new PagedList(this, m_threadTableView, m_pager.get());
    m_list->layout();
    m_list->start();
}

void ThreadViewController::resizeEvent(QResizeEvent *event)
{
    ForumBaseViewController::resizeEvent(event);
    // Resize events can arrive before viewDidLoad has made the table, and then there is nothing to
    // place.
    if (!m_threadTableView)
        return;
    PostTable::place(this, m_threadTableView);
    m_list->layout();
}

void ThreadViewController::viewWillAppear(bool animated)
{
    ForumBaseViewController::viewWillAppear(animated);
    // Redraws from the pager's rows, so changes made to rows while another screen covered this one
    // show on return.
    if (m_threadTableView)
        m_threadTableView->reloadData();
}

void ThreadViewController::fetch(const PagerBase::Ticket &ticket, const Pager<PostRow>::Reply &reply)
{
    // No page means the site sent no list, which the pager is told with answeredWithoutList rather
    // than as a failure with a message.
    Api::call<std::optional<ForumParser::PostPage>>(
        Api::listed(ForumManager::postsOperation(m_threadID, ticket.page), ForumParser::ListKey), reply.context(),
        [reply, self = QPointer<ThreadViewController>(this)](const std::optional<ForumParser::PostPage> &page) {
            if (!page) {
                reply.answeredWithoutList();
                return;
            }
            // The rows go to the pager even if the screen is gone; self is checked only for the
            // count bookkeeping below.
            reply.answered(PostRow::prepare(page->posts), page->total);
            // A thread holds its first post at least: a total of 0 says nothing of its replies.
            if (self && page->total > 0) {
                // A fresh total already counts replies posted from here, so the local tally
                // restarts at zero; a total of 12 gives 11 replies.
                self->m_siteReplies = page->total - 1;
                self->m_repliesAdded = 0;
                self->tellReplies();
            }
        },
        [reply](const Api::Error &error) { reply.failed(error.description); });
}

int ThreadViewController::numberOfRows(TableView *, int)
{
    // One section holding every loaded row.
    return int(m_pager->count());
}

// A refresh may bring replies above the one the keyboard is on.
QVariant ThreadViewController::identityOfRow(TableView *, const IndexPath &path)
{
    const std::shared_ptr<PostRow> row = m_pager->at(path.row);
    // A missing row gets an empty identity; otherwise the post id is tagged with 'P'.
    return row ? idIdentity('P', row->post.pPostID, row) : QVariant();
}

TableViewCell *ThreadViewController::cellForRow(TableView *table, const IndexPath &path)
{
    auto *cell = static_cast<PostCell *>(table->dequeueReusableCell(PostCell::ReuseIdentifier));
    if (!cell)
        cell = new PostCell;
    cell->setPostActionDelegate(this);
    cell->setPost(m_pager->at(path.row));
    return cell;
}

qreal ThreadViewController::heightForRow(TableView *, const IndexPath &path)
{
    const std::shared_ptr<PostRow> row = m_pager->at(path.row);
    // A row the pager does not hold is given no height.
    return row ? row->rowHeight() : 0;
}

qsizetype ThreadViewController::rowOf(qint32 postId) const
{
    // Linear search over the loaded rows only; a post on a page not yet loaded gives -1.
    for (qsizetype i = 0; i < m_pager->count(); ++i) {
        if (m_pager->at(i)->post.pPostID == postId)
            return i;
    }
    return -1;
}

void ThreadViewController::showRow(const std::shared_ptr<PostRow> &row)
{
    // Found by pointer, so a row the pager no longer holds is not redrawn.
    const qsizetype position = m_pager->indexOf(row.get());
    if (position < 0)
        return;
    // Only a cell currently made is updated; other rows take the new state when cellForRow runs
    // for them.
    if (auto *cell = static_cast<PostCell *>(m_threadTableView->cellForRow(IndexPath{0, int(position)})))
        cell->setPost(row);
}

void ThreadViewController::likeButtonPressedAtFeed(const std::shared_ptr<PostRow> &row)
{
    sendLike(row, true);
}

void ThreadViewController::unLikeButtonPressedAtFeed(const std::shared_ptr<PostRow> &row)
{
    sendLike(row, false);
}

void ThreadViewController::sendLike(const std::shared_ptr<PostRow> &row, bool like)
{
    // The lookup by post id lets the answer land on whichever row holds that post when the site
    // replies, and showRow redraws it; -1 becomes a null row.
    PostRow::sendLike(
        row, like, this,
        [this](qint32 postId) {
            const qsizetype position = rowOf(postId);
            return position < 0 ? nullptr : m_pager->at(position);
        },
        [this](const std::shared_ptr<PostRow> &shown) { showRow(shown); });
}

void ThreadViewController::openComposer(const QString &quote)
{
    // The route opener's result is connected only when it is a PostCommetViewController; its
    // replyPosted signal is what feeds updateCommentInThread.
    auto *composer =
        qobject_cast<PostCommetViewController *>(RouteOpener::open(this, Routes::replyComposer(m_threadID, quote)));
    if (composer)
        connect(composer, &PostCommetViewController::replyPosted, this, &ThreadViewController::updateCommentInThread);
}

void ThreadViewController::postCommentInThread()
{
    openComposer(QString());
}

void ThreadViewController::commentButtonPressedAtFeed(const std::shared_ptr<PostRow> &row)
{
    if (row)
        openComposer(row->post.pQuote);
}

void ThreadViewController::shareButtonPressWithFeed(const std::shared_ptr<PostRow> &row)
{
    if (row && row->isActionable())
        RouteOpener::open(this, Routes::sharePost(row->post.pPostID, row->post.pTypeForReport, row->post.pThreadID));
}

void ThreadViewController::reportButtonPressedAtFeed(const std::shared_ptr<PostRow> &row)
{
    if (!row || !row->isActionable())
        return;
    // The post is copied, so the sheet's answer does not depend on the row it came from.
    const PostObject post = row->post;
    Alert::showActionSheet(
        QString(), QStringLiteral("Cancel"),
        {Phrases::phrase(QStringLiteral("feed.report")), Phrases::phrase(QStringLiteral("core.quote"))}, this,
        [this, post](int index) {
            // Index 0 reports, index 1 quotes, and any other index (cancel) does nothing.
            if (index == 0)
                RouteOpener::open(this, Routes::report(post.pPostID, post.pTypeForReport));
            else if (index == 1)
                openComposer(post.pQuote);
        });
}

void ThreadViewController::updateCommentInThread(qint32 threadId, const PostObject &post)
{
    if (threadId != m_threadID)
        return;
    // Appended after every loaded post; the pager's post-id identity keeps a later page from
    // showing it twice.
    m_pager->insert(m_pager->count(), PostRow::prepare(post));
    if (m_threadTableView)
        m_threadTableView->reloadData();
    emit replyAdded(post.pPostID);
    // For example, with 11 site replies and two posted here, tellReplies reports 13.
    ++m_repliesAdded;
    tellReplies();
}

void ThreadViewController::tellReplies()
{
    // Nothing is told until a page has given a total, or while no thread id is set.
    if (!m_siteReplies || m_threadID == 0)
        return;
    ItemCounts counts;
    counts.itemId = m_threadID;
    counts.comments = *m_siteReplies + m_repliesAdded;
    emit itemCountsChanged(counts);
}
