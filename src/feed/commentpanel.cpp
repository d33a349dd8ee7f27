/*
 * Ties a CommentThread to two sections of a screen's table and to a bar at the screen's bottom.
 * The screen forwards the table calls for sections m_first and m_first + 1. The first holds at
 * most one load-more row and the second one row per comment. The thread's signals reload the
 * table, turn the button off and on, and settle the draft state. Keyboard notifications slide the
 * bar so it rides above the keyboard. A send is checked with refusalOf and then handed to the
 * thread, and its outcome comes back through commentSent or sendFailed.
 */
#include "feed/commentpanel.h"

#include "feed/commentcell.h"
#include "feed/commentinputbar.h"
#include "feed/feedtopbar.h"
#include "platform/html.h"
#include "platform/notificationcenter.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/textmeasure.h"
#include "platform/ui/viewcontroller.h"
#include "shell/pagedlist.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>

QString CommentPanel::pageFailedText()
{
    return PagedList::FailureTextWithTap;
}

CommentPanel::CommentPanel(ViewController *screen, TableView *table, CommentThread *thread, int firstSection)
    : QObject(screen)
    , m_screen(screen)
    , m_table(table)
    , m_thread(thread)
    , m_first(firstSection)
{
    // A child of the screen rather than of the table, so the bar does not scroll with the rows;
    // layout() and moveBar place it.
    m_commentView = new QWidget(screen);
    FeedTopBar::setBackgroundColor(m_commentView, Qt::black);
    const CommentInputBar::InputBarParts input = CommentInputBar::build(m_commentView);
    m_commentTextField = input.textField;
    m_sendButton = input.sendButton;
    connect(m_sendButton, &Button::clicked, this, &CommentPanel::sendButtonPressed);

    // m_table is a plain pointer and is checked before each reload.
    connect(m_thread, &CommentThread::commentsChanged, this, [this] {
        if (m_table)
            m_table->reloadData();
    });
    // A page that failed turns the load-more row into the failure and its retry.
    connect(m_thread, &CommentThread::pageFailed, this, [this] {
        if (m_table)
            m_table->reloadData();
    });
    connect(m_thread, &CommentThread::sendingChanged, this, [this](bool sending) {
        // The thread also refuses a second send while one is under way.
        m_sendButton->setEnabled(!sending);
        // The comment on its way is no draft: leaving asks nothing, and the answer still comes here.
        if (sending)
            Drafts::sendStarted(m_screen, m_commentTextField->text());
    });
    connect(m_thread, &CommentThread::commentSent, this, &CommentPanel::commentSent);
    connect(m_thread, &CommentThread::sendFailedBy, this,
            [this](CommentThread::SendFailure failure, const QString &error) { sendFailed(failure, error); });

    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, Keyboard::WillShowNotification, [this](const NamedNotification &note) {
        // Kept so that layout() still puts the bar above the keyboard when the screen lays out
        // while the keyboard shows.
        m_keyboardHeight = note.userInfo.value(Keyboard::FrameBeginKey).toRect().height();
        if (m_screen)
            moveBar(m_screen->height() - m_keyboardHeight - BarHeight, note, QStringLiteral("Comment View Slide up"));
    });
    center.addObserver(this, Keyboard::WillHideNotification, [this](const NamedNotification &note) {
        m_keyboardHeight = 0;
        if (m_screen)
            moveBar(m_screen->height() - BarHeight, note, QStringLiteral("Comment View Slide Down"));
    });
}

void CommentPanel::setSectionHeaderHeights(qreal loadMore, qreal comments)
{
    m_loadMoreHeader = loadMore;
    m_commentsHeader = comments;
}

void CommentPanel::layout()
{
    if (!m_screen)
        return;
    // The same formula the keyboard handlers use, so a relayout agrees with where the animation
    // ends.
    m_commentView->setGeometry(0, m_screen->height() - m_keyboardHeight - BarHeight, m_screen->width(), BarHeight);
    // Raised so the table does not cover the bar.
    m_commentView->raise();
}

void CommentPanel::moveBar(int y, const NamedNotification &note, const QString &animationName)
{
    // Off screen there is no animation, and the geometry catches up at the next layout().
    if (!m_screen || !m_screen->isOnScreen())
        return;
    // The keyboard's duration comes in seconds and is used in milliseconds: 0.25 becomes 250.
    const int duration = int(note.userInfo.value(Keyboard::DurationKey).toDouble() * 1000);
    QRect target = m_commentView->geometry();
    target.moveTo(0, y);
    Animations::animate(animationName, m_commentView, {}, Animations::ViewState::frame(target), duration);
}

int CommentPanel::numberOfRows(int section) const
{
    // The load-more row exists only while the thread offers more, and any section outside the
    // panel's two gets no rows.
    if (section == m_first)
        return m_thread->offersMore() ? 1 : 0;
    return section == m_first + 1 ? int(m_thread->comments().size()) : 0;
}

QVariant CommentPanel::identityOfRow(const IndexPath &path) const
{
    // The load-more row has a fixed identity, and each comment row is identified by its Comment
    // object, so rows follow their comments when an older page is put on top.
    if (path.section == m_first)
        return QStringLiteral("load more");
    return TableViewDataSource::objectIdentity(m_thread->comments().value(path.row));
}

qreal CommentPanel::heightForRow(const IndexPath &path)
{
    if (path.section == m_first)
        return LoadMoreRowHeight;
    // value() gives a null pointer for a row out of range, and such a row gets height 0.
    const std::shared_ptr<Comment> comment = m_thread->comments().value(path.row);
    if (!comment)
        return 0;
    // Measured once per comment through the cache, on the same typedText of the content that
    // setComment gives the label.
    return m_heights.valueFor(comment, [](const Comment &measured) {
        return CommentCell::rowHeight(Html::typedText(measured.cContent.value_or(QString())));
    });
}

qreal CommentPanel::heightForHeader(int section) const
{
    return section == m_first ? m_loadMoreHeader : m_commentsHeader;
}

QWidget *CommentPanel::viewForHeader(int section) const
{
    // No header widget at all when the section's header height is 0 or less.
    if (heightForHeader(section) <= 0)
        return nullptr;
    auto *header = new QWidget;
    header->resize(300, 5);
    return header;
}

TableViewCell *CommentPanel::cellForRow(TableView *table, const IndexPath &path)
{
    if (path.section == m_first) {
        // New cells get their style once here, while the text is set on every call, whether the
        // cell is new or reused.
        TableViewCell *cell = table->dequeueReusableCell(LoadMoreCellIdentifier);
        if (!cell) {
            cell = new TableViewCell(LoadMoreCellIdentifier);
            cell->setBackgroundColor(QColor(0xef, 0xef, 0xf4));
            QLabel *label = cell->textLabel();
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignCenter);
            label->setFont(TextMeasure::systemFont(13));
        }
        // After a failed page the failure text replaces the load-more text.
        cell->textLabel()->setText(m_thread->pageHasFailed() ? pageFailedText() : m_loadMoreText);
        return cell;
    }
    // The cast holds because CommentCell is the only cell this panel makes under that identifier.
    auto *cell = static_cast<CommentCell *>(table->dequeueReusableCell(CommentCell::ReuseIdentifier));
    if (!cell)
        cell = new CommentCell;
    // A row without a comment keeps whatever the cell showed before.
    if (const std::shared_ptr<Comment> comment = m_thread->comments().value(path.row)) {
        cell->setComment(comment->cUserName.value_or(QString()), comment->cContent.value_or(QString()),
                         comment->cDate.value_or(QString()), comment->cUserImage.value_or(QString()));
    }
    return cell;
}

void CommentPanel::didSelectRow(TableView *table, const IndexPath &path)
{
    table->deselectRow(path, true);
    if (path.section == m_first)
        m_thread->loadMore();
}

void CommentPanel::focusField()
{
    m_commentTextField->setFocus(Qt::OtherFocusReason);
}

void CommentPanel::sendButtonPressed()
{
    const QString text = m_commentTextField->text();
    // On a refusal the alert is shown, the field keeps its text and nothing is sent.
    if (const std::optional<QString> refusal = CommentThread::refusalOf(text)) {
        Alert::show(QString(), *refusal, m_screen);
        return;
    }
    m_thread->send(text);
}

void CommentPanel::sendFailed(CommentThread::SendFailure failure, const QString &error)
{
    // Told after the member left with the site's words of a refusal, never the HTTP layer's.
    const QString why = failure == CommentThread::SendFailure::Refused ? Api::siteWords(error) : QString();
    // When sendEnded answers false, no alert is shown here.
    if (!Drafts::sendEnded(m_screen, false, why))
        return;
    // A refusal always gets FailureText; a network failure gets the screen's alert, or nothing
    // when none is set.
    if (failure == CommentThread::SendFailure::Refused)
        Alert::show(QString(), FailureText, m_screen);
    else if (m_networkFailureAlert)
        Alert::show(m_networkFailureAlert->title, m_networkFailureAlert->message, m_screen);
}

void CommentPanel::commentSent(const std::shared_ptr<Comment> &comment)
{
    Drafts::sendEnded(m_screen, true);
    // The member may have typed on while the comment was on its way: the field empties only while
    // it still holds just what was sent, and anything else typed stays as it is. The keyboard stays
    // in the field for the next comment.
    if (m_commentTextField->text().toHtmlEscaped() == comment->cContent.value_or(QString()))
        m_commentTextField->clear();
    emit commentAdded();
    // The echo is appended at the end of the rows, so the last row of the comments section is the
    // new comment.
    const int rows = numberOfRows(m_first + 1);
    if (m_table && rows > 0)
        m_table->scrollToRow(IndexPath{m_first + 1, rows - 1}, TableView::ScrollPosition::Bottom, true);
}
