#include "blogs/blogcommentviewcontroller.h"

#include "blogs/logging.h"
#include "core/phrases.h"
#include "feed/commentpanel.h"
#include "feed/commentthread.h"
#include "feed/liketoggle.h"
#include "platform/ui/button.h"
#include "shell/shellstyle.h"

#include <QResizeEvent>

namespace {
constexpr int EntrySection = 0;
constexpr int FirstCommentSection = 1;
}

BlogCommentViewController::BlogCommentViewController(QWidget *parent)
    : ForumBaseViewController(parent)
{
    m_thread = new CommentThread(CommentThread::OlderPages::Appended, this);
    m_likes = new LikeToggle(LikeToggle::Mode::Optimistic, this);
    connect(m_likes, &LikeToggle::changed, this, &BlogCommentViewController::showLikeState);
}

BlogCommentViewController::~BlogCommentViewController() = default;

void BlogCommentViewController::viewDidLoad()
{
    ForumBaseViewController::viewDidLoad();
    addButton()->hide();
    setBackTitle(Phrases::decodedPhrase(QStringLiteral("feed.comments")));

    m_blogCommentTableView = new TableView(this, TableView::Style::Plain);
    m_blogCommentTableView->setBackgroundColor(ShellStyle::color(QStringLiteral("dddddd")));
    m_blogCommentTableView->setDataSource(this);
    m_blogCommentTableView->setDelegate(this);
    auto *gap = new QWidget;
    gap->resize(BlogCell::FeedViewWidth, 10);
    m_blogCommentTableView->setTableHeaderView(gap);

    m_panel = new CommentPanel(this, m_blogCommentTableView, m_thread, FirstCommentSection);
    m_panel->setLoadMoreText(Phrases::decodedPhrase(QStringLiteral("comment.view_previous_comments")));
    m_panel->setSectionHeaderHeights(0, 0);
    m_panel->setNetworkFailureAlert(
        CommentPanel::AlertText{QStringLiteral("Request Problem"), QStringLiteral("Server is down")});
    // Nothing can be written before the entry is there.
    m_panel->commentView()->hide();
    connect(m_panel, &CommentPanel::commentAdded, this, &BlogCommentViewController::commentAdded);
    layoutContent();
    m_blogCommentTableView->reloadData();

    // An entry without an id loads nothing.
    if (m_blogID == 0)
        return;
    BlogManager &manager = BlogManager::defaultManager();
    manager.setBlogManagerDelegate(this);
    manager.getBlogDetailByID(m_blogID, BlogManager::signedInUserId());
}

void BlogCommentViewController::resizeEvent(QResizeEvent *event)
{
    ForumBaseViewController::resizeEvent(event);
    if (m_blogCommentTableView)
        layoutContent();
}

void BlogCommentViewController::layoutContent()
{
    const QRect bar = navigationbarBackground()->geometry();
    const int barBottom = bar.y() + bar.height();
    m_blogCommentTableView->setGeometry(10, barBottom, width() - 20, height() - barBottom - CommentPanel::BarHeight);
    m_panel->layout();
}

void BlogCommentViewController::getBlogDetailResult(const std::shared_ptr<BlogFeed> &blogFeed)
{
    if (!blogFeed)
        return;
    m_currentBlogFeed = blogFeed;
    m_row = BlogRow::of(blogFeed, true);
    // An entry the site does not know comes back with id 0: it is shown, but nothing acts on it.
    const bool actionable = m_blogID != 0 && blogFeed->bID.value_or(0) != 0;
    const qint32 itemId = actionable ? m_blogID : 0;
    m_panel->commentView()->setVisible(actionable);
    m_likes->setItem(itemId, BlogManager::ItemType, blogFeed->bIsLiked.value_or(false),
                     blogFeed->bNumberLikes.value_or(0));
    m_thread->setItem(itemId, BlogManager::ItemType);
    m_blogCommentTableView->reloadData();
    m_thread->start();
    emit entryShown();
}

void BlogCommentViewController::getBlogDetailError(const QString &error)
{
    // The table stays empty under the bar.
    qCInfo(lcBlogs).noquote() << "blog entry" << m_blogID << "failed:" << error;
}

void BlogCommentViewController::showLikeState(bool liked, int count)
{
    if (!m_currentBlogFeed)
        return;
    m_currentBlogFeed->bIsLiked = liked;
    m_currentBlogFeed->bNumberLikes = count;
    if (m_entryCell)
        m_entryCell->showLikes(liked, count);
    if (m_likes->isAvailable())
        emit numberLikesUpdated(m_blogID, liked, count);
}

void BlogCommentViewController::commentAdded()
{
    if (!m_currentBlogFeed)
        return;
    const int count = m_currentBlogFeed->bNumberComments.value_or(0) + 1;
    m_currentBlogFeed->bNumberComments = count;
    if (m_entryCell)
        m_entryCell->showComments(count);
    emit numberCommentsUpdated(m_blogID, count);
}

void BlogCommentViewController::likeButtonPressed()
{
    m_likes->press();
}

void BlogCommentViewController::commentViewBecomeFirstResponse()
{
    if (m_panel->commentView()->isVisible())
        m_panel->focusField();
}

void BlogCommentViewController::loadMoreComments()
{
    m_thread->loadMore();
}

int BlogCommentViewController::numberOfSections(TableView *)
{
    if (!m_row)
        return 0;
    return m_thread->comments().isEmpty() ? 1 : 1 + CommentPanel::SectionCount;
}

int BlogCommentViewController::numberOfRows(TableView *, int section)
{
    return section == EntrySection ? 1 : m_panel->numberOfRows(section);
}

TableViewCell *BlogCommentViewController::cellForRow(TableView *table, const IndexPath &path)
{
    if (path.section != EntrySection)
        return m_panel->cellForRow(table, path);
    auto *cell = static_cast<BlogCell *>(table->dequeueReusableCell(BlogCell::ReuseIdentifier));
    if (!cell) {
        cell = new BlogCell;
        cell->setSuperviewName(BlogCell::FeedViewName);
        connect(cell, &BlogCell::likePressed, this, &BlogCommentViewController::likeButtonPressed);
        connect(cell, &BlogCell::commentPressed, this, &BlogCommentViewController::commentViewBecomeFirstResponse);
    }
    if (m_row) {
        cell->showRow(*m_row);
        cell->showLikes(m_likes->isLiked(), m_likes->count());
        cell->likeButton()->setVisible(m_likes->isAvailable());
        cell->commentButton()->setVisible(m_likes->isAvailable());
    }
    m_entryCell = cell;
    return cell;
}

qreal BlogCommentViewController::heightForRow(TableView *, const IndexPath &path)
{
    if (path.section == EntrySection)
        return m_row ? m_row->height : 0;
    return m_panel->heightForRow(path);
}

qreal BlogCommentViewController::heightForHeader(TableView *, int section)
{
    return section == EntrySection ? 0 : m_panel->heightForHeader(section);
}

QWidget *BlogCommentViewController::viewForHeader(TableView *, int section)
{
    return section == EntrySection ? nullptr : m_panel->viewForHeader(section);
}

void BlogCommentViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    if (path.section == EntrySection) {
        table->deselectRow(path, true);
        return;
    }
    m_panel->didSelectRow(table, path);
}
