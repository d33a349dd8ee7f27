/*
 * Shows one blog entry whole above its comment panel, on top of ItemViewController. requestItem
 * asks the shared BlogManager for the entry by the id set with setBlogID; getBlogDetailResult
 * measures it into a whole BlogRow and hands the base class the id, like state and counts, or
 * reports failure. Section 0 holds the entry's cell and the later sections belong to the base
 * class's comment panel. showLike and commentAdded keep both the stored entry and its cell in step
 * with what the panel does.
 */
#include "blogs/blogcommentviewcontroller.h"
#include "platform/html.h"

#include "blogs/logging.h"
#include "core/phrases.h"
#include "feed/commentpanel.h"
#include "platform/ui/button.h"

namespace {
constexpr int EntrySection = 0;
constexpr int FirstCommentSection = 1;

ItemViewController::Shape entryShape()
{
    ItemViewController::Shape shape;
    shape.itemType = BlogManager::ItemType;
    shape.tableMargins = QMargins(10, 0, 10, 0);
    // Older comment pages go under those already shown, and the load-more row takes no header
    // height.
    shape.comments = CommentThread::OlderPages::Appended;
    shape.firstCommentSection = FirstCommentSection;
    shape.loadMoreText = Phrases::decodedPhrase(QStringLiteral("comment.view_previous_comments"));
    shape.loadMoreHeaderHeight = 0;
    // A refused like goes back, the entry's cell showing the state the site knew, and is told by
    // the shared notice rather than an alert.
    shape.like = LikeToggle::Mode::Optimistic;
    shape.likeFailureAlert = false;
    return shape;
}

}

BlogCommentViewController::BlogCommentViewController(QWidget *parent)
    : ItemViewController(entryShape(), parent)
{
}

void BlogCommentViewController::viewDidLoad()
{
    ItemViewController::viewDidLoad();
    auto *gap = new QWidget;
    // A 10-high strip as wide as the entry screen keeps the first cell off the top.
    gap->resize(BlogCell::FeedViewWidth, 10);
    setHeader(gap);
    if (CommentPanel *panel = commentPanel())
        panel->setNetworkFailureAlert(
            CommentPanel::AlertText{QStringLiteral("Request Problem"), QStringLiteral("Server is down")});
    // An entry without an id offers nothing to write.
    if (m_blogID == 0)
        offerNoComments();
}

void BlogCommentViewController::requestItem()
{
    // An entry without an id loads nothing.
    if (m_blogID == 0)
        return;
    BlogManager &manager = BlogManager::defaultManager();
    // The manager is one shared object with one delegate, so this screen names itself before each
    // request.
    manager.setBlogManagerDelegate(this);
    manager.getBlogDetailByID(m_blogID, BlogManager::signedInUserId());
}

void BlogCommentViewController::getBlogDetailResult(const std::shared_ptr<BlogFeed> &blogFeed)
{
    if (!blogFeed) {
        itemFailed();
        return;
    }
    m_currentBlogFeed = blogFeed;
    // Measured whole once here; cellForRow and heightForRow only read it.
    m_row = BlogRow::of(blogFeed, true);
    // An entry the site does not know comes back with id 0: it is shown, but nothing acts on it.
    const bool actionable = m_blogID != 0 && blogFeed->bID.value_or(0) != 0;
    // Example: opened with id 42 and answered with bID 0, the base class gets id 0.
    itemArrived({actionable ? m_blogID : 0, blogFeed->bIsLiked.value_or(false), blogFeed->bNumberLikes.value_or(0),
                 true, blogFeed->bNumberComments, Html::plainText(blogFeed->bTitle.value_or(QString()))});
}

void BlogCommentViewController::getBlogDetailError(const QString &error)
{
    qCInfo(lcBlogs).noquote() << "blog entry" << m_blogID << "failed:" << error;
    itemFailed();
}

void BlogCommentViewController::showLike(bool liked, int count)
{
    if (!m_currentBlogFeed)
        return;
    m_currentBlogFeed->bIsLiked = liked;
    m_currentBlogFeed->bNumberLikes = count;
    if (m_entryCell)
        m_entryCell->showLikes(liked, count);
}

void BlogCommentViewController::commentAdded()
{
    if (!m_currentBlogFeed)
        return;
    // A missing count counts as 0, so the first comment shows 1.
    const int count = m_currentBlogFeed->bNumberComments.value_or(0) + 1;
    m_currentBlogFeed->bNumberComments = count;
    if (m_entryCell)
        m_entryCell->showComments(count);
}

int BlogCommentViewController::numberOfSections(TableView *)
{
    // Before the entry arrives the table has no sections at all.
    if (!m_row)
        return 0;
    // Without comments the panel's sections show only to offer something: a page that failed
    // offers its retry there.
    const CommentThread *thread = commentThread();
    return thread->comments().isEmpty() && !thread->offersMore() ? 1 : 1 + CommentPanel::SectionCount;
}

int BlogCommentViewController::numberOfRows(TableView *table, int section)
{
    // The entry section always has one row, though it only shows once numberOfSections counts it.
    return section == EntrySection ? 1 : ItemViewController::numberOfRows(table, section);
}

QVariant BlogCommentViewController::identityOfRow(TableView *table, const IndexPath &path)
{
    return path.section == EntrySection ? QVariant(QStringLiteral("entry"))
                                        : ItemViewController::identityOfRow(table, path);
}

TableViewCell *BlogCommentViewController::cellForRow(TableView *table, const IndexPath &path)
{
    if (path.section != EntrySection)
        return ItemViewController::cellForRow(table, path);
    auto *cell = static_cast<BlogCell *>(table->dequeueReusableCell(BlogCell::ReuseIdentifier));
    if (!cell) {
        cell = new BlogCell;
        cell->setSuperviewName(BlogCell::FeedViewName);
        // Connected only when the cell is made, so a reused cell does not send each press twice.
        connect(cell, &BlogCell::likePressed, this, &BlogCommentViewController::likeButtonPressed);
        connect(cell, &BlogCell::commentPressed, this, &BlogCommentViewController::commentButtonPressed);
    }
    if (m_row) {
        cell->showRow(*m_row);
        LikeToggle *likes = likeToggle();
        // The like toggle's state replaces the row's, which was measured when the entry arrived
        // and does not follow later presses.
        cell->showLikes(likes->isLiked(), likes->count());
        // Without an available toggle the cell offers neither button.
        cell->likeButton()->setVisible(likes->isAvailable());
        cell->commentButton()->setVisible(likes->isAvailable());
    }
    // Kept so showLike and commentAdded can update the cell shown; the QPointer becomes null if
    // the cell is deleted.
    m_entryCell = cell;
    return cell;
}

qreal BlogCommentViewController::heightForRow(TableView *table, const IndexPath &path)
{
    if (path.section == EntrySection)
        return m_row ? m_row->height : 0;
    return ItemViewController::heightForRow(table, path);
}

void BlogCommentViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    if (path.section == EntrySection) {
        // The entry row does nothing when picked; it is only deselected, animated.
        table->deselectRow(path, true);
        return;
    }
    ItemViewController::didSelectRow(table, path);
}
