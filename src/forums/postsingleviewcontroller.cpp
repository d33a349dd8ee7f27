#include "forums/postsingleviewcontroller.h"

#include "core/phrases.h"
#include "core/routes.h"
#include "forums/logging.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

PostSingleViewController::PostSingleViewController(QWidget *parent)
    : ForumBaseViewController(parent)
{
}

void PostSingleViewController::viewDidLoad()
{
    ForumBaseViewController::viewDidLoad();
    addButton()->hide();
    m_threadTableView = PostTable::make(this, this, this);

    ForumManager &manager = ForumManager::defaultManager();
    manager.setForumManagerDelegate(this);
    manager.getTheadsByPostID(m_postID);
}

void PostSingleViewController::resizeEvent(QResizeEvent *event)
{
    ForumBaseViewController::resizeEvent(event);
    if (m_threadTableView)
        PostTable::place(this, m_threadTableView);
    placeViewThreadButton();
}

void PostSingleViewController::placeViewThreadButton()
{
    if (m_viewThreadButton)
        m_viewThreadButton->setGeometry(navigationbarBackground()->width() - 100, 0, 100, BarHeight);
}

void PostSingleViewController::viewWillAppear(bool animated)
{
    ForumBaseViewController::viewWillAppear(animated);
    if (m_threadTableView)
        m_threadTableView->reloadData();
}

void PostSingleViewController::getSinglePostResult(const PostObject &post)
{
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
    m_threadTableView->reloadData();
    emit postShown();
}

void PostSingleViewController::getSinglePostError(const QString &error)
{
    // The screen stays empty.
    qCInfo(lcForums).noquote() << "post" << m_postID << "failed:" << error;
}

void PostSingleViewController::viewThread()
{
    if (m_postObj && m_postObj->post.pThreadID != 0)
        RouteOpener::open(this, Routes::forumThread(m_postObj->post.pThreadID, m_postObj->post.pTitle));
}

int PostSingleViewController::numberOfRows(TableView *, int)
{
    return m_postObj ? 1 : 0;
}

TableViewCell *PostSingleViewController::cellForRow(TableView *table, const IndexPath &)
{
    auto *cell = static_cast<PostCell *>(table->dequeueReusableCell(PostCell::ReuseIdentifier));
    if (!cell)
        cell = new PostCell;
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
    const PostObject post = row->post;
    Alert::showActionSheet(QString(), QStringLiteral("Cancel"), {Phrases::phrase(QStringLiteral("feed.report"))}, this,
                           [this, post](int index) {
                               if (index == 0)
                                   RouteOpener::open(this, Routes::report(post.pPostID, post.pTypeForReport));
                           });
}
