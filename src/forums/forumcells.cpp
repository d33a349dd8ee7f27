/*
 * Turns parsed forums and threads into list rows and fills reusable table cells from them.
 * ForumListRow::forums and threads wrap each object in a row whose HTML texts are not yet decoded.
 * measure() decodes them into the ForumRow or ThreadRow fields the cells read, and those fields
 * stay empty until it has run. ForumCells::cellFor builds a ForumCell when the row carries a forum
 * and a ThreadCell otherwise, reusing a dequeued cell before making a new one. A ForumCell keeps
 * its row so that a tap on its latest-thread area can hand that forum to the delegate.
 */
#include "forums/forumcells.h"

#include "core/ages.h"
#include "feed/feedimages.h"
#include "platform/html.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "shell/shellstyle.h"
#include "shell/textlabel.h"

namespace {

// Builds one of the cells' fixed-geometry labels; `colour` is a hex string passed to
// ShellStyle::color, such as "828282" for the count labels.
TextLabel *cellLabel(QWidget *parent, const QRect &frame, const QFont &font, const char *colour)
{
    auto *label = new TextLabel(parent);
    label->setGeometry(frame);
    label->setFont(font);
    label->setTextColor(ShellStyle::color(QString::fromLatin1(colour)));
    return label;
}

// Joins caption and number with no separator, so the caption carries its own trailing space:
// counted("Posts: ", 12) gives "Posts: 12".
QString counted(const QString &caption, int count)
{
    return caption + QString::number(count);
}

} // namespace

// The row holds only the forum; name, threadTitle and phrase stay empty until measure() runs.
std::shared_ptr<ForumRow> ForumRow::unmeasured(const ForumObject &forum)
{
    auto row = std::make_shared<ForumRow>();
    row->forum = forum;
    return row;
}

std::shared_ptr<ForumRow> ForumRow::prepare(const ForumObject &forum)
{
    return measuredNow(unmeasured(forum));
}

// The forum name and phrase become plain text, while the latest thread's title goes through
// typedText; the cell shows these three fields as they are.
void ForumRow::measure()
{
    name = Html::plainText(forum.fName);
    threadTitle = Html::typedText(forum.fThreadTitle);
    phrase = Html::plainText(forum.fPhrase);
}

// The extra 26 make room for the latest-thread area, which the cell places at y 56 with height 44
// and shows only when the forum has threads.
qreal ForumRow::rowHeight() const
{
    return forum.fTotalThread != 0 ? 106 : 80;
}

std::shared_ptr<ThreadRow> ThreadRow::unmeasured(const ThreadObject &thread)
{
    auto row = std::make_shared<ThreadRow>();
    row->thread = thread;
    return row;
}

std::shared_ptr<ThreadRow> ThreadRow::prepare(const ThreadObject &thread)
{
    return measuredNow(unmeasured(thread));
}

// The phrase is plain text passed through Ages::asOf with the time it was said; the image address
// only has its HTML entities decoded, because it is loaded rather than shown.
void ThreadRow::measure()
{
    title = Html::typedText(thread.tTitle);
    phrase = Ages::asOf(Html::plainText(thread.tPhrase), thread.tPhraseSaidAt);
    image = Html::decodeEntities(thread.userImageURL);
}

// Thread rows are checked before forum rows, so a row carrying both is identified by its thread.
// The 't' and 'f' tags keep thread 7 and forum 7 apart. A row with neither falls back to its
// header text, and a null row gives an empty QVariant.
QVariant ForumListRow::identity(const std::shared_ptr<ForumListRow> &row)
{
    if (!row)
        return {};
    if (row->thread)
        return TableViewDataSource::idIdentity('t', row->threadId(), row);
    if (row->forum)
        return TableViewDataSource::idIdentity('f', row->forum->forum.fForumID, row);
    return row->header;
}

// Measures whichever parts the row carries; a row with neither part does nothing.
void ForumListRow::measure()
{
    if (forum)
        forum->measured();
    if (thread)
        thread->measured();
}

// Only one level of sub-forums is flattened. For example, forum A (no subs) and forum B (subs B1
// and B2) give three rows: A, then B1 with header "B", then B2. B itself gets no row.
QList<std::shared_ptr<ForumListRow>> ForumListRow::forums(const ForumList &forums)
{
    QList<std::shared_ptr<ForumListRow>> rows;
    for (const ForumObject &forum : forums) {
        // A forum with sub-forums is a section of them under its name; one without is its own row.
        if (!forum.fSubForumArray || forum.fSubForumArray->isEmpty()) {
            auto row = std::make_shared<ForumListRow>();
            row->forum = ForumRow::unmeasured(forum);
            rows.append(row);
            continue;
        }
        for (const ForumObject &sub : *forum.fSubForumArray) {
            auto row = std::make_shared<ForumListRow>();
            row->forum = ForumRow::unmeasured(sub);
            // Comparing addresses rather than values puts the header on the array's first element
            // alone.
            if (&sub == &forum.fSubForumArray->first())
                row->header = Html::plainText(forum.fName);
            rows.append(row);
        }
    }
    return rows;
}

// Only a thread row takes the count, and only when the thread screen sent one. It is written into
// the held thread, so the next setThread shows it as "Replies: N".
void ForumListRow::takeCounts(const ItemCounts &counts)
{
    if (thread && counts.comments)
        thread->thread.tTotalPost = *counts.comments;
}

// Each thread maps to exactly one row, so the list can be reserved up front, unlike in forums().
QList<std::shared_ptr<ForumListRow>> ForumListRow::threads(const ThreadList &threads)
{
    QList<std::shared_ptr<ForumListRow>> rows;
    rows.reserve(threads.size());
    for (const ThreadObject &thread : threads) {
        auto row = std::make_shared<ForumListRow>();
        row->thread = ThreadRow::unmeasured(thread);
        rows.append(row);
    }
    return rows;
}

// Positions are fixed in content-view coordinates. The latest-thread area sits below the counts at
// y 56, and its labels are placed inside it.
ForumCell::ForumCell()
    : TableViewCell(ReuseIdentifier)
{
    setBackgroundColor(Qt::white);
    m_imageCategory = new ImageView(contentView());
    m_imageCategory->setGeometry(12, 14, 36, 36);
    m_imageCategory->setContentMode(ImageView::ContentMode::AspectFit);
    m_nameCategory = cellLabel(contentView(), QRect(60, 10, 250, 20), ShellStyle::boldSystemFont(15), "272727");
    m_labelTotalThreads = cellLabel(contentView(), QRect(60, 34, 110, 16), ShellStyle::systemFont(12), "828282");
    m_labelTotalPost = cellLabel(contentView(), QRect(170, 34, 110, 16), ShellStyle::systemFont(12), "828282");

    m_viewLastThread = new QWidget(contentView());
    m_viewLastThread->setGeometry(60, 56, 250, 44);
    m_labelTitleThread = cellLabel(m_viewLastThread, QRect(0, 2, 250, 18), ShellStyle::boldSystemFont(13), "2980b9");
    m_labelPhraseThread = cellLabel(m_viewLastThread, QRect(0, 22, 250, 16), ShellStyle::systemFont(11), "909090");
    m_buttonShowThread = new Button(m_viewLastThread);
    // The untitled button covers the whole latest-thread area, so a tap anywhere on it reaches
    // showThreadButtonPressed.
    m_buttonShowThread->setGeometry(m_viewLastThread->rect());
    connect(m_buttonShowThread, &Button::clicked, this, &ForumCell::showThreadButtonPressed);
}

// The row is stored before the null check, so a null row clears what a later tap would report,
// while the labels keep the previous row's text.
void ForumCell::setForum(const std::shared_ptr<ForumRow> &row)
{
    m_currentObj = row;
    if (!row)
        return;
    const ForumObject &forum = row->forum;
    m_nameCategory->setText(row->name);
    m_labelTitleThread->setText(row->threadTitle);
    m_labelPhraseThread->setText(row->phrase);
    m_labelTotalThreads->setText(counted(QStringLiteral("Threads: "), forum.fTotalThread));
    m_labelTotalPost->setText(counted(QStringLiteral("Posts: "), forum.fTotalPost));
    m_buttonShowThread->setTitle(QString());
    // With no threads, the latest-thread area and the button inside it are hidden and the
    // no-thread picture is chosen, matching the 80 row height.
    m_viewLastThread->setVisible(forum.fTotalThread != 0);
    m_imageName =
        forum.fTotalThread != 0 ? QStringLiteral("forum-have-thread.png") : QStringLiteral("forum-no-thread.png");
    m_imageCategory->setImage(m_imageName);
}

// Does nothing until both a delegate and a row are set; the delegate receives the row's forum, not
// a thread.
void ForumCell::showThreadButtonPressed()
{
    if (m_forumActionDelegate && m_currentObj)
        m_forumActionDelegate->showThreadByObject(m_currentObj->forum);
}

ThreadCell::ThreadCell()
    : TableViewCell(ReuseIdentifier)
{
    setBackgroundColor(Qt::white);
    m_userImageView = new ImageView(contentView());
    m_userImageView->setGeometry(10, 14, 60, 60);
    m_userImageView->setContentMode(ImageView::ContentMode::AspectFill);
    m_labelTitle = cellLabel(contentView(), QRect(80, 10, 230, 20), ShellStyle::boldSystemFont(14), "272727");
    m_labelPhrase = cellLabel(contentView(), QRect(80, 32, 230, 18), ShellStyle::systemFont(11), "909090");
    m_labelTotalReply = cellLabel(contentView(), QRect(80, 58, 110, 16), ShellStyle::systemFont(12), "828282");
    m_labelTotalView = cellLabel(contentView(), QRect(190, 58, 110, 16), ShellStyle::systemFont(12), "828282");
}

// A null row leaves every label showing what the cell's previous use set.
void ThreadCell::setThread(const std::shared_ptr<ThreadRow> &row)
{
    if (!row)
        return;
    m_labelTitle->setText(row->title);
    m_labelPhrase->setText(row->phrase);
    m_labelTotalReply->setText(counted(QStringLiteral("Replies: "), row->thread.tTotalPost));
    m_labelTotalView->setText(counted(QStringLiteral("Views: "), row->thread.tTotalView));
    // Loads the decoded image address into the view, with "no-image.png" given as the fallback.
    FeedImages::load(m_userImageView, row->image, QStringLiteral("no-image.png"));
}

// Any row without a forum gets a ThreadCell. The delegate is set on every use, so a dequeued cell
// never keeps a delegate from an earlier use.
TableViewCell *ForumCells::cellFor(TableView *table, const ForumListRow &row, ForumActionDelegate *delegate)
{
    if (row.forum) {
        // The static cast depends on the table handing back only cells built under this
        // identifier.
        auto *cell = static_cast<ForumCell *>(table->dequeueReusableCell(ForumCell::ReuseIdentifier));
        if (!cell)
            cell = new ForumCell;
        cell->setForumActionDelegate(delegate);
        cell->setForum(row.forum);
        return cell;
    }
    auto *cell = static_cast<ThreadCell *>(table->dequeueReusableCell(ThreadCell::ReuseIdentifier));
    if (!cell)
        cell = new ThreadCell;
    cell->setThread(row.thread);
    return cell;
}
