/*
 * Shows one post, loaded by its id, as the single row of a post table, with a pull that reloads it
 * and a label that covers the table while nothing could be shown. Each load carries a request
 * number, and only the latest load's answer is taken, so a late older answer cannot overwrite a
 * newer one. The loaded post becomes m_postObj, which the data source methods read (one row or
 * none) and the like, comment, share and report actions act on. The first post that names a thread
 * also adds a View Thread button to the bar.
 */
#include "forums/postsingleviewcontroller.h"

#include "core/apioperation.h"
#include "core/apiverdict.h"
#include "core/phrases.h"
#include "core/routes.h"
#include "forums/logging.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/notice.h"
#include "shell/failureclick.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

#include <QLabel>
#include <QPointer>

PostSingleViewController::PostSingleViewController(QWidget *parent)
    : ForumBaseViewController(parent)
{
}

void PostSingleViewController::viewDidLoad()
{
    ForumBaseViewController::viewDidLoad();
    setBackTitle(BarTitle);
    // This screen offers nothing to add, so the bar's add button is hidden.
    addButton()->hide();
    m_threadTableView = PostTable::make(this, this, this);
    // The refresh and retry closures can outlive the screen; the guarded pointer turns them into
    // no-ops then.
    QPointer<PostSingleViewController> self(this);
    m_threadTableView->addPullToRefresh([self] {
        if (self)
            self->reloadPost();
    });

    m_failureLabel = new QLabel(this);
    m_failureLabel->setTextFormat(Qt::PlainText);
    m_failureLabel->setFont(ShellStyle::systemFont(15));
    m_failureLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel->setWordWrap(true);
    // A click on the text tries again; the wheel over it reaches the table, so a pull does too.
    FailureClick::retries(
        m_failureLabel,
        [self] {
            if (self)
                self->m_threadTableView->triggerPullToRefresh();
        },
        m_threadTableView->viewport());
    m_failureLabel->hide();
    PostTable::place(this, m_threadTableView);
    reloadPost();
}

void PostSingleViewController::reloadPost()
{
    // With loads 1 and 2 in flight, the answer to 1 finds m_postRequests at 2 and is dropped,
    // success or error.
    const quint64 request = ++m_postRequests;
    Api::call<std::optional<PostObject>>(
        ForumManager::postOperation(m_postID), this,
        [this, request](const std::optional<PostObject> &post) {
            if (request != m_postRequests)
                return;
            // An answer that holds no post is shown as a failure with the API's no-item text.
            if (post)
                getSinglePostResult(*post);
            else
                getSinglePostError(Api::NoItemText);
        },
        [this, request](const Api::Error &error) {
            if (request == m_postRequests)
                getSinglePostError(error.description);
        });
}

void PostSingleViewController::resizeEvent(QResizeEvent *event)
{
    ForumBaseViewController::resizeEvent(event);
    if (m_threadTableView) {
        PostTable::place(this, m_threadTableView);
        // The label takes the table's rectangle, so it covers exactly the list area.
        m_failureLabel->setGeometry(m_threadTableView->geometry());
    }
    placeViewThreadButton();
}

void PostSingleViewController::placeViewThreadButton()
{
    // Pinned 100 points wide to the bar's right edge and as tall as the bar: a 375-wide bar puts
    // it at x 275.
    if (m_viewThreadButton)
        m_viewThreadButton->setGeometry(navigationbarBackground()->width() - 100, 0, 100, BarHeight);
}

void PostSingleViewController::viewWillAppear(bool animated)
{
    ForumBaseViewController::viewWillAppear(animated);
    // Redraws the row from m_postObj each time the screen comes back.
    if (m_threadTableView)
        m_threadTableView->reloadData();
}

void PostSingleViewController::getSinglePostResult(const PostObject &post)
{
    // Each result replaces the row object, which is why a like in flight finds its row again by
    // post id rather than by pointer.
    m_postObj = PostRow::prepare(post);
    // A post that names no thread has none to open.
    if (!m_viewThreadButton && post.pThreadID != 0) {
        m_viewThreadButton = new Button(navigationbarBackground());
        m_viewThreadButton->setTitle(QStringLiteral("View Thread"));
        m_viewThreadButton->setTitleColor(Qt::white);
        m_viewThreadButton->setFont(ShellStyle::systemFont(14));
        connect(m_viewThreadButton, &Button::clicked, this, &PostSingleViewController::viewThread);
        m_viewThreadButton->show();
        placeViewThreadButton();
    }
    m_failureLabel->hide();
    // Stops the pull's spinner whether the load came from a pull or from viewDidLoad.
    m_threadTableView->stopRefreshAnimation();
    m_threadTableView->reloadData();
    emit postShown();
}

void PostSingleViewController::getSinglePostError(const QString &error)
{
    qCInfo(lcForums).noquote() << "post" << m_postID << "failed:" << error;
    m_threadTableView->stopRefreshAnimation();
    // A post shown before stays; the member is told the pull did not bring it again.
    if (m_postObj) {
        Notice::showOver(Api::FailureNotice, this);
        return;
    }
    // Reached only when no post was ever shown, so the label covers an empty table.
    m_failureLabel->setText(PagedList::FailureText);
    m_failureLabel->show();
    m_failureLabel->raise();
}

void PostSingleViewController::likeButtonPressedAtFeed(const std::shared_ptr<PostRow> &row)
{
    sendLike(row, true);
}

void PostSingleViewController::unLikeButtonPressedAtFeed(const std::shared_ptr<PostRow> &row)
{
    sendLike(row, false);
}

void PostSingleViewController::sendLike(const std::shared_ptr<PostRow> &row, bool like)
{
    // Only the row this screen shows is sent; a cell still holding a replaced row is ignored.
    if (row != m_postObj)
        return;
    // find returns the current row only when its post id matches, else null, so an answer after a
    // reload lands on the new row.
    PostRow::sendLike(
        row, like, this,
        [this](qint32 postId) { return m_postObj && m_postObj->post.pPostID == postId ? m_postObj : nullptr; },
        [this](const std::shared_ptr<PostRow> &) { m_threadTableView->reloadData(); });
}

void PostSingleViewController::commentButtonPressedAtFeed(const std::shared_ptr<PostRow> &row)
{
    // Without a thread id there is no composer to open, so the press does nothing.
    if (row && row->post.pThreadID != 0)
        RouteOpener::open(this, Routes::replyComposer(row->post.pThreadID, row->post.pQuote));
}

void PostSingleViewController::shareButtonPressWithFeed(const std::shared_ptr<PostRow> &row)
{
    if (row && row->isActionable())
        RouteOpener::open(this, Routes::sharePost(row->post.pPostID, row->post.pTypeForReport, row->post.pThreadID));
}

void PostSingleViewController::viewThread()
{
    if (m_postObj && m_postObj->post.pThreadID != 0)
        RouteOpener::open(this, Routes::forumThread(m_postObj->post.pThreadID, m_postObj->post.pTitle));
}

// One row once a post has loaded, none before or after a failed first load.
int PostSingleViewController::numberOfRows(TableView *, int)
{
    return m_postObj ? 1 : 0;
}

TableViewCell *PostSingleViewController::cellForRow(TableView *table, const IndexPath &)
{
    // Cells under this identifier are made as PostCell here, which the static cast relies on.
    auto *cell = static_cast<PostCell *>(table->dequeueReusableCell(PostCell::ReuseIdentifier));
    if (!cell)
        cell = new PostCell;
    // A reused cell may carry another screen's delegate, so it is set on every use.
    cell->setPostActionDelegate(this);
    cell->setPost(m_postObj);
    return cell;
}

qreal PostSingleViewController::heightForRow(TableView *, const IndexPath &)
{
    return m_postObj ? m_postObj->rowHeight() : 0;
}

void PostSingleViewController::reportButtonPressedAtFeed(const std::shared_ptr<PostRow> &row)
{
    if (!row || !row->isActionable())
        return;
    // The post is copied when the sheet opens, so a reload while it is open does not change what
    // gets reported.
    const PostObject post = row->post;
    Alert::showActionSheet(QString(), QStringLiteral("Cancel"), {Phrases::phrase(QStringLiteral("feed.report"))}, this,
                           [this, post](int index) {
                               // Index 0 is the sheet's only item, the report entry; Cancel does
                               // nothing.
                               if (index == 0)
                                   RouteOpener::open(this, Routes::report(post.pPostID, post.pTypeForReport));
                           });
}
