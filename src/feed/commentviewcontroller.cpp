/*
 * Shows one feed item with its comments in a single table and a bottom bar for writing a new
 * comment. Each appearance raises m_generation and starts a fresh load. With an item id set, the
 * item is fetched first and itemLoaded then asks page 1; otherwise page 1 of the feed already
 * given is asked at once. Every request carries a Request copy, and answers whose generation no
 * longer matches are dropped. Section 0 holds the item, section 1 the previous-comments row, and
 * sections from 2 on hold one comment each. Older pages are prepended from a tap on section 1, and
 * a sent comment is appended locally with the item's count raised by one.
 */
#include "feed/commentviewcontroller.h"

#include "core/entities.h"
#include "core/entitystore.h"
#include "core/global.h"
#include "core/phrases.h"
#include "core/sessionstate.h"
#include "feed/commentcell.h"
#include "feed/commentinputbar.h"
#include "feed/feedmanager.h"
#include "feed/feedtopbar.h"
#include "feed/logging.h"
#include "feed/postoutcome.h"
#include "feed/previouscommentcell.h"
#include "platform/html.h"
#include "platform/notificationcenter.h"
#include "platform/slicedrelease.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/focusring.h"
#include "platform/ui/heightanchors.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/routeopener.h"
#include "shell/textlabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

// What one request of the screen asked: which load it belongs to, which page, what text it sent.
// Each answer comes back with it, so it is filed under the request that asked for it; none
// reaches a screen that has gone.
struct CommentViewController::Request
{
    // Copied from m_generation when the request is made and compared with it on arrival in
    // itemLoaded, itemFailed, commentsArrived and commentsFailed. The send path matches the item
    // instead, through showsItemOf.
    int generation = 0;
    int page = 1;
    // True for pages asked from the previous-comments row: their comments are prepended, and an
    // empty or failed answer steps m_currentPage back.
    bool older = false;
    // Filled only for sends. commentSent compares it with the field's text to decide whether to
    // clear the field.
    QString sentText;
    // Captured when the send starts, so showsItemOf can tell whether the screen still shows the
    // commented item.
    qint32 itemId = 0;
    QString itemType;
};

namespace {

// Notification name posted by viewWillDisappear after a comment has been sent from this screen.
const QString StatusUploaded = QStringLiteral("StatusUploaded");

}

CommentViewController::CommentViewController(QWidget *parent)
    : ViewController(parent)
{
    resize(DefaultSize);
}

CommentViewController::~CommentViewController()
{
    // Drops the keyboard observers registered with this screen as owner in viewDidLoad.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The comment list is handed to SlicedRelease as a whole rather than being destroyed in place.
    SlicedRelease::letGo(std::move(m_newComments));
}

void CommentViewController::viewDidLoad()
{
    FeedTopBar::setBackgroundColor(
        this, Global::defaultGlobal().getUIColorObjectFromHexString(QStringLiteral("dddddd"), 1.0));
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    const int top = StatusBarHeight;
    const int w = width();
    const int h = height();

    const FeedTopBar::TopBarParts bar =
        FeedTopBar::build(this, top, Phrases::phrase(QStringLiteral("feed.comments")), QRect(-25, 6, 150, 30), 15);
    m_topBar = bar.bar;
    connect(bar.backButton, &Button::clicked, this, &CommentViewController::backButtonPressed);

    m_commentTableView = new TableView(this);
    // Fills the space between the top bar and the input bar: the height is the full height minus
    // the status bar, the top bar and the 55-point input bar.
    m_commentTableView->setGeometry(10, top + BarHeight, 300, h - BarHeight - InputBarHeight - top);
    m_commentTableView->setBackgroundColor(Qt::transparent);
    m_commentTableView->setDataSource(this);
    m_commentTableView->setDelegate(this);
    // A 10-point empty header leaves a gap above the item row; commentSent installs a fresh one of
    // the same size.
    auto *header = new QWidget;
    header->resize(m_commentTableView->width(), 10);
    m_commentTableView->setTableHeaderView(header);
    // Stays hidden while the first load runs; finishLoading shows it, and showFailure leaves it
    // hidden.
    m_commentTableView->hide();

    m_commentView = new QWidget(this);
    // The input bar sits along the bottom edge; the keyboard observers below move it up and down.
    m_commentView->setGeometry(0, h - InputBarHeight, w, InputBarHeight);
    FeedTopBar::setBackgroundColor(m_commentView, Qt::black);

    const CommentInputBar::InputBarParts input = CommentInputBar::build(m_commentView);
    m_commentTextField = input.textField;
    m_sendButton = input.sendButton;
    connect(m_sendButton, &Button::clicked, this, &CommentViewController::sendButtonPressed);

    m_loadingIndicator = new ActivityIndicator(ActivityIndicator::Style::Gray, this);
    m_loadingIndicator->centerAt(QPoint(w / 2, h / 2));

    m_failureLabel = new QLabel(this);
    // Plain text, so failure messages are never read as markup.
    m_failureLabel->setTextFormat(Qt::PlainText);
    m_failureLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel->setWordWrap(true);
    m_failureLabel->setStyleSheet(QStringLiteral("color: #6d6d6d;"));
    m_failureLabel->setFont(FeedTopBar::systemFont(13));
    m_failureLabel->setGeometry(20, h / 2 - 30, w - 40, 60);
    m_failureLabel->hide();

    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The bar rises by the keyboard's height, taken from its starting frame. For example, a height
    // of 568 and a 216-point keyboard give y = 568 − 216 − 55 = 297.
    center.addObserver(this, Keyboard::WillShowNotification, [this](const NamedNotification &note) {
        const int keyboard = note.userInfo.value(Keyboard::FrameBeginKey).toRect().height();
        moveInputBar(height() - keyboard - InputBarHeight, note, QStringLiteral("Comment View Slide up"));
    });
    // Returns the bar to its resting place at the bottom edge.
    center.addObserver(this, Keyboard::WillHideNotification, [this](const NamedNotification &note) {
        moveInputBar(height() - InputBarHeight, note, QStringLiteral("Comment View Slide Down"));
    });
    // The bar was created before the other views, so without this it would lie beneath them.
    m_topBar->raise();
    // How each view follows a change of the screen's height is left to HeightAnchors, per group.
    HeightAnchors &anchors = HeightAnchors::of(this);
    anchors.add({m_commentTableView}, HeightAnchors::Anchor::Stretch);
    anchors.add({m_commentView}, HeightAnchors::Anchor::Bottom);
    anchors.add({m_loadingIndicator, m_failureLabel}, HeightAnchors::Anchor::Middle);
}

void CommentViewController::moveInputBar(int y, const NamedNotification &note, const QString &animationName)
{
    // Keyboard notifications are ignored while another screen is showing.
    if (!isOnScreen())
        return;
    // The duration arrives in seconds and the animation takes milliseconds, so 0.25 becomes 250.
    const int duration = int(note.userInfo.value(Keyboard::DurationKey).toDouble() * 1000);
    QRect target = m_commentView->geometry();
    target.moveTo(0, y);
    Animations::animate(animationName, m_commentView, {}, Animations::ViewState::frame(target), duration);
}

ActivityIndicator *CommentViewController::previousRowIndicator() const
{
    return m_rowIndicator;
}

CommentViewController::Request CommentViewController::newRequest() const
{
    // Only the generation is filled here; each caller sets the fields it needs.
    Request request;
    request.generation = m_generation;
    return request;
}

void CommentViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Starts a new load: answers still on their way for the previous one now fail the generation
    // check.
    ++m_generation;
    m_currentPage = 1;
    m_isPreviousLabelTapped = false;
    // The list is emptied through exchange, so m_newComments is already empty when the old
    // comments go to SlicedRelease.
    SlicedRelease::letGo(std::exchange(m_newComments, {}));
    m_commentTableView->hide();
    m_failureLabel->hide();
    m_loadingIndicator->startAnimating();
    // An item asked by id takes no comment until it has arrived.
    updateCommentBar(m_itemID == 0);
    // With an id set, the item is fetched first and replaces m_currentFeed. Otherwise the feed
    // given by setCurrentFeed is used as it is.
    if (m_itemID != 0) {
        const Request request = newRequest();
        Api::call<std::shared_ptr<Feed>>(
            FeedManager::itemOperation(m_itemID, m_itemType), this,
            [this, request](const std::shared_ptr<Feed> &feed) { itemLoaded(request, feed); },
            [this, request](const Api::Error &) { itemFailed(request); });
    } else if (m_currentFeed) {
        requestCommentPage(1, false);
    } else {
        showFailure(QStringLiteral("There is no item to show."));
    }
}

void CommentViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // Set by any successful send, including one whose comment was not added to this list because
    // the screen had moved on to another item.
    if (m_isUserComment)
        NotificationCenter::defaultCenter().post(StatusUploaded);
}

bool CommentViewController::acceptsComments() const
{
    // A missing id or a missing comment flag counts as not accepting comments.
    return m_currentFeed && m_currentFeed->fItemID.value_or(0) != 0 && m_currentFeed->fIsCommentEnabled.value_or(false);
}

void CommentViewController::updateCommentBar(bool itemKnown)
{
    // The bar takes text only where a comment can be sent: an item that is here, has an id and
    // lets the member comment.
    const bool writable = itemKnown && acceptsComments();
    // The bar is disabled and hidden together, and sendButtonPressed checks isEnabled again before
    // sending.
    m_commentView->setEnabled(writable);
    m_commentView->setVisible(writable);
    // The bar the screen opened without: the keyboard goes to it now.
    if (writable && isOnScreen())
        FocusRing::openForm(this);
}

void CommentViewController::backButtonPressed()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void CommentViewController::requestCommentPage(int page, bool older)
{
    // Uses the current feed's own id and type, not m_itemID, so it works for both ways of opening
    // the screen.
    if (!m_currentFeed)
        return;
    Request request = newRequest();
    request.page = page;
    request.older = older;
    Api::call<CommentList>(
        FeedManager::commentsOperation(m_currentFeed->fItemID.value_or(0), m_currentFeed->fType.value_or(QString()),
                                       page),
        this, [this, request](const CommentList &comments) { commentsArrived(request, comments); },
        [this, request](const Api::Error &) { commentsFailed(request); });
}

void CommentViewController::itemLoaded(const Request &request, const std::shared_ptr<Feed> &feed)
{
    if (request.generation != m_generation)
        return;
    // A null feed is handled like a failed request.
    if (!feed) {
        itemFailed(request);
        return;
    }
    // setCurrentFeed also drops the cached presentation, so the item row is measured again for the
    // new feed.
    setCurrentFeed(feed);
    updateCommentBar(true);
    m_currentPage = 1;
    // Clears any comments left from before, so page 1 starts from an empty list.
    SlicedRelease::letGo(std::exchange(m_newComments, {}));
    requestCommentPage(1, false);
}

void CommentViewController::itemFailed(const Request &request)
{
    // Logs even when the answer belongs to an earlier load.
    qCWarning(lcFeed) << "Get Feed In Comment Error";
    if (request.generation == m_generation)
        showFailure(QStringLiteral("This item could not be loaded."));
}

void CommentViewController::loadPreviousComments()
{
    if (!m_currentFeed)
        return;
    // The page number moves forward before the request is made: with page 1 shown, the first tap
    // asks page 2.
    ++m_currentPage;
    // This flag blocks further taps in didSelectRow and makes cellForRow draw the row with a
    // spinning indicator.
    m_isPreviousLabelTapped = true;
    requestCommentPage(m_currentPage, true);
    // The row's label and indicator may already have been released with their cell; they are
    // reached only through guarded pointers.
    if (m_previousCommentLabel)
        m_previousCommentLabel->setText(QString());
    if (m_rowIndicator)
        m_rowIndicator->startAnimating();
}

void CommentViewController::commentsArrived(const Request &request, const CommentList &comments)
{
    // An answer to a load begun before the latest appearance is dropped.
    if (request.generation != m_generation)
        return;
    if (!comments.isEmpty()) {
        // For example, with [x] shown and a page [a, b] arriving, the list becomes [b, a, x].
        if (request.older) {
            // Each comment of an older page goes on top, so the page ends up above, reversed.
            for (const std::shared_ptr<Comment> &comment : comments)
                m_newComments.prepend(comment);
        } else {
            m_newComments.append(comments);
        }
        m_commentTableView->reloadData();
        // Section 2 is the topmost comment, where the prepended page now begins.
        if (request.older)
            m_commentTableView->scrollToRow(IndexPath{2, 0}, TableView::ScrollPosition::Bottom, true);
        else
            scrollToLastRow();
    }
    if (request.older) {
        // Whatever came back, the row takes taps again; an empty page is asked again at the next one.
        m_isPreviousLabelTapped = false;
        // The step back happens only if no later tap has moved the page on. For example, an empty
        // page 3 returns m_currentPage to 2, so the next tap asks page 3 again.
        if (comments.isEmpty() && m_currentPage == request.page)
            --m_currentPage;
        m_commentTableView->reloadData();
    } else if (m_itemID != 0) {
        m_commentTableView->reloadData();
    }
    finishLoading();
    if (m_previousCommentLabel)
        m_previousCommentLabel->setText(QStringLiteral("View More Comments"));
}

void CommentViewController::commentsFailed(const Request &request)
{
    // Logs before the generation check, so stale failures are logged too.
    qCWarning(lcFeed) << "error";
    if (request.generation != m_generation)
        return;
    if (request.older) {
        // The same page is asked again at the next tap.
        if (m_currentPage == request.page)
            --m_currentPage;
        m_isPreviousLabelTapped = false;
        m_commentTableView->reloadData();
        finishLoading();
    } else {
        // A failed first page after comments were already listed keeps the list; only an empty
        // list shows the failure label.
        finishLoading();
        if (m_newComments.isEmpty())
            showFailure(QStringLiteral("The comments could not be loaded."));
    }
}

void CommentViewController::finishLoading()
{
    m_commentTableView->show();
    m_loadingIndicator->stopAnimating();
    if (m_rowIndicator)
        m_rowIndicator->stopAnimating();
}

void CommentViewController::showFailure(const QString &text)
{
    // The table stays hidden, so the label is the only thing shown in the middle of the screen.
    m_loadingIndicator->stopAnimating();
    m_failureLabel->setText(text);
    m_failureLabel->show();
    m_failureLabel->raise();
}

void CommentViewController::scrollToLastRow()
{
    // The list's own counts: the table may not have measured its last rows yet.
    const int sections = numberOfSections(m_commentTableView);
    // No feed means zero sections. For example, 3 comments give 5 sections, and the scroll goes to
    // section 4, row 0.
    if (sections == 0)
        return;
    const int rows = numberOfRows(m_commentTableView, sections - 1);
    if (rows > 0)
        m_commentTableView->scrollToRow(IndexPath{sections - 1, rows - 1}, TableView::ScrollPosition::Bottom, true);
}

void CommentViewController::sendButtonPressed()
{
    const QString text = m_commentTextField->text();
    // Empty text, a disabled bar, an item that takes no comments, or a send already under way all
    // ignore the click.
    if (text.isEmpty() || !m_commentView->isEnabled() || !acceptsComments() || m_sending)
        return;
    // One comment at a time: a repeat click while it is on its way would post it twice.
    setSending(true);
    Request request = newRequest();
    request.sentText = text;
    // The item's id and type are captured now, so the answer can be matched with the item even
    // after the screen has moved on.
    request.itemId = m_currentFeed->fItemID.value_or(0);
    request.itemType = m_currentFeed->fType.value_or(QString());
    // Items of type "pages_comment" are posted with the type "pages". The Request keeps the
    // unmapped type, which showsItemOf compares with the feed's own type.
    const QString type =
        request.itemType == QLatin1StringView("pages_comment") ? QStringLiteral("pages") : request.itemType;
    // The manager holds the request, so the outcome is heard when the member has left the screen.
    QPointer<CommentViewController> self(this);
    // The manager, not this screen, is the call's context, so the call is not tied to the screen's
    // lifetime.
    Api::call<Api::Done>(
        FeedManager::insertCommentOperation(request.itemId, type, text), &FeedManager::defaultManager(),
        [self, request](const Api::Done &) {
            // When the screen is gone, or Drafts::sendEnded returns false, the success goes to
            // PostOutcome::announce instead of commentSent.
            if (self && Drafts::sendEnded(self, true))
                self->commentSent(request);
            else
                PostOutcome::announce();
        },
        [self, request](const Api::Error &error) {
            // A failure after the screen is gone does nothing.
            if (!self)
                return;
            // Sending is cleared before sendEnded, so the button is active again whatever it
            // returns.
            self->setSending(false);
            // The alert shows only when sendEnded returns true; the site's error words are passed
            // to sendEnded along with the failure.
            if (Drafts::sendEnded(self, false, Api::siteWords(error)))
                self->commentFailed(request);
        });
}

bool CommentViewController::showsItemOf(const Request &request) const
{
    // Both id and type must match; with no feed, the answer is false.
    return m_currentFeed && m_currentFeed->fItemID.value_or(0) == request.itemId &&
        m_currentFeed->fType.value_or(QString()) == request.itemType;
}

void CommentViewController::setSending(bool sending)
{
    // The comment being sent is no draft: leaving asks nothing, and the answer still comes here.
    if (sending && !m_sending)
        Drafts::sendStarted(this);
    m_sending = sending;
    // The button is inactive while a comment is on its way, which works together with the
    // m_sending check in sendButtonPressed.
    m_sendButton->setActive(!sending);
}

void CommentViewController::commentSent(const Request &request)
{
    // Called only while the screen still exists; the flag is set even if the comment is not shown
    // here.
    setSending(false);
    m_isUserComment = true;
    // A comment on an item no longer shown is on the site; nothing here shows it.
    if (!showsItemOf(request))
        return;
    // With no member in the session, the new row has no name and no picture.
    const std::shared_ptr<User> &member = SessionState::shared().userGlobal;
    auto comment = EntityStore::shared().create<Comment>();
    // Kept in the site's form, so the row shows what was typed, "<" and "&" included.
    comment->cContent = request.sentText.toHtmlEscaped();
    // The new row carries a fixed date text instead of a real one.
    comment->cDate = JustSentDate;
    comment->cUserName = member ? member->uFullName : std::nullopt;
    comment->cUserImage = member ? member->uImage : std::nullopt;
    // Appended at the bottom, where page 1 keeps the newest comments, and scrolled to below.
    m_newComments.append(comment);
    // Raises the item's count together with the list, so the previous-comments row keeps its
    // state.
    updateCommentLabelForCell();
    m_commentTableView->reloadData();
    // Text typed while the comment was on its way stays in the field, and the keyboard stays in it
    // for the next comment.
    if (m_commentTextField->text() == request.sentText)
        m_commentTextField->clear();
    // Shown in case the first load had not finished or had failed.
    m_commentTableView->show();
    scrollToLastRow();
    auto *header = new QWidget;
    header->resize(m_commentTableView->width(), 10);
    m_commentTableView->setTableHeaderView(header);
}

void CommentViewController::commentFailed(const Request &)
{
    // The request's contents are not used; the alert is the same for every failure.
    Alert::show(QStringLiteral("Request Problem"), ServerDownText, this);
}

void CommentViewController::updateCommentLabelForCell()
{
    // The count is taken from the feed plus one, not from the label. For example, 20 comments
    // listed of 35, after a send, become 21 of 36, so the previous row's check in heightForRow
    // gives the same answer.
    m_numberComments = m_currentFeed->fNumberComments.value_or(0) + 1;
    // If section 0 has no cell at hand, the feed's new count shows when the cell is next filled.
    if (auto *cell = qobject_cast<CustomFeedCell *>(m_commentTableView->cellForRow(IndexPath{0, 0}))) {
        // Sets every comment-count label of the cell, which covers both of its bars.
        for (TextLabel *label : cell->feedNumberCommentsLabel())
            label->setText(QString::number(m_numberComments));
    }
    m_currentFeed->fNumberComments = m_numberComments;
}

int CommentViewController::itemRowReduction()
{
    // Measured on the cell itself, so the row always holds what the cell draws.
    static const int reduction = [] {
        CustomFeedCell prototype;
        // Computed once for the process from a throwaway cell and never negative.
        return qMax(0, FeedLayout::BarHeight - prototype.replacedCommentLikeView()->height());
    }();
    return reduction;
}

const FeedPresentation &CommentViewController::presentation()
{
    // Built lazily from the current feed and cached until setCurrentFeed resets it. It needs a
    // non-null m_currentFeed.
    if (!m_presentation)
        m_presentation = FeedPresentation::make(*m_currentFeed);
    return *m_presentation;
}

int CommentViewController::numberOfSections(TableView *)
{
    if (!m_currentFeed)
        return 0;
    // No comments gives only the item, with no previous row; 3 comments give 5 sections.
    return m_newComments.isEmpty() ? 1 : 2 + int(m_newComments.size());
}

int CommentViewController::numberOfRows(TableView *, int)
{
    // Every section holds exactly one row.
    return 1;
}

// Older comments land above the ones shown: the keyboard's row follows its comment (comments carry
// no id).
QVariant CommentViewController::identityOfRow(TableView *, const IndexPath &path)
{
    // The item and the previous row are identified by their section numbers.
    if (path.section < 2)
        return path.section;
    // Comments are identified by their object, so a row keeps its identity when older pages shift
    // its section.
    return objectIdentity(m_newComments.value(path.section - 2));
}

qreal CommentViewController::heightForRow(TableView *, const IndexPath &path)
{
    if (path.section == 0)
        return presentation().rowHeight - itemRowReduction();
    // The previous row is shown only while fewer comments are listed than the item counts: 20 of
    // 35 gives 34 points, and 35 of 35 gives 0.
    if (path.section == 1)
        return m_newComments.size() != m_currentFeed->fNumberComments.value_or(0) ? PreviousRowHeight : 0;
    const std::shared_ptr<Comment> &comment = m_newComments.at(path.section - 2);
    // The stored comment is in the site's form; its height is measured on the text as typed.
    return CommentCell::rowHeight(Html::typedText(comment->cContent.value_or(QString())));
}

TableViewCell *CommentViewController::cellForRow(TableView *table, const IndexPath &path)
{
    if (path.section == 0) {
        auto *cell = static_cast<CustomFeedCell *>(table->dequeueReusableCell(CustomFeedCell::ReuseIdentifier));
        if (!cell)
            cell = new CustomFeedCell;
        // Must come before fillWithFeed, which reads this name to hide the report button and to
        // choose the short bar in layout.
        cell->setSuperViewName(QStringLiteral("CommentView"));
        // Index 0, with this screen as both the action delegate and the gallery delegate.
        cell->fillWithFeed(m_currentFeed, 0, this, this, &presentation());
        // Set after fillWithFeed, which always sets it to true.
        cell->isImageInteractionAllowed = false;
        return cell;
    }
    if (path.section == 1) {
        auto *cell =
            static_cast<PreviousCommentCell *>(table->dequeueReusableCell(PreviousCommentCell::ReuseIdentifier));
        if (!cell)
            cell = new PreviousCommentCell(140, Qt::AlignCenter);
        // The row's widgets are kept only through guarded pointers, because the cell may be reused
        // or destroyed.
        m_previousCommentLabel = cell->label();
        m_arrowImageView = cell->arrow();
        m_rowIndicator = cell->indicator();
        // While an older page loads, the label is blank and the indicator spins; a reload redraws
        // that state.
        cell->label()->setText(
            m_isPreviousLabelTapped ? QString() : Phrases::phrase(QStringLiteral("comment.view_previous_comments")));
        if (m_isPreviousLabelTapped)
            cell->indicator()->startAnimating();
        else
            cell->indicator()->stopAnimating();
        return cell;
    }
    auto *cell = static_cast<CommentCell *>(table->dequeueReusableCell(CommentCell::ReuseIdentifier));
    if (!cell)
        cell = new CommentCell;
    // Section 2 maps to the first comment in the list.
    const Comment &comment = *m_newComments.at(path.section - 2);
    cell->setComment(comment.cUserName.value_or(QString()), comment.cContent.value_or(QString()),
                     comment.cDate.value_or(QString()), comment.cUserImage.value_or(QString()));
    return cell;
}

void CommentViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    table->deselectRow(path);
    // Taps are ignored while an older page is loading.
    if (path.section == 1 && !m_isPreviousLabelTapped)
        loadPreviousComments();
}

void CommentViewController::likeButtonPressedWithNumberLikes(int numberLikes, int, const std::shared_ptr<Feed> &feed)
{
    // The cell has already turned the item's like state over; the count follows it.
    if (m_currentFeed && feed == m_currentFeed)
        m_currentFeed->fNumberLikes = numberLikes;
}

void CommentViewController::commentLabelTappedAtFeedIndex()
{
    // Gives the field the keyboard focus.
    m_commentTextField->setFocus();
}

void CommentViewController::photoTappedWith(const QString &, const std::shared_ptr<Feed> &)
{
    if (!m_currentFeed)
        return;
    // The link passed by the cell is ignored; the feed's own image opens at index 0.
    openPhotoViewer({m_currentFeed->fImage.value_or(QString())}, 0);
}

void CommentViewController::galleryTappedWithImages(const QStringList &images, int currentImageIndex,
                                                    const std::shared_ptr<Feed> &)
{
    openPhotoViewer(images, currentImageIndex);
}

void CommentViewController::openPhotoViewer(const QStringList &links, int index)
{
    // No item, or a link list and index the photo viewer cannot take, means nothing opens.
    if (!m_currentFeed || !Routes::canOpenPhotoViewer(links, index))
        return;
    const Route route = Routes::photoViewer(m_currentFeed, links, index);
    // The viewer lies over this screen; while it is not registered the item's site page is pushed.
    if (RouteOpener::canMakeScreen(route))
        delete m_photoViewerController.data();
    ViewController *opened = RouteOpener::open(this, route);
    // Only a viewer opened as this screen's child is remembered, so it can be deleted on the next
    // open.
    if (opened && opened->parentViewController() == this)
        m_photoViewerController = opened;
}
