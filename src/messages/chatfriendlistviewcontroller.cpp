/*
 * Shows the member's friends in the shell's right panel, page by page, with a delayed search over
 * them. viewWillAppear empties the rows and asks for page 1. Pull-to-refresh and infinite
 * scrolling go through insertRowAtTop and insertRowAtBottom into requestFriends, and each edit of
 * the field restarts a one-shot timer whose timeout runs searchWithString. Requests that replace
 * the rows advance m_generation, and an answer is applied only if no newer replacing request has
 * begun; otherwise only its spinner stops. m_currentFriends feeds the table's data-source methods,
 * m_page is the next page to ask for, and m_shownNames caches each friend's plain-text name until
 * the rows are replaced.
 */
#include "messages/chatfriendlistviewcontroller.h"

#include "core/apioperation.h"
#include "core/phrases.h"
#include "core/routes.h"
#include "core/sessionstate.h"
#include "core/usermanager.h"
#include "feed/feedimages.h"
#include "messages/chatofflinenotice.h"
#include "messages/logging.h"
#include "platform/html.h"
#include "platform/settings.h"
#include "platform/slicedrelease.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/heightanchors.h"
#include "platform/ui/imageview.h"
#include "platform/ui/pictures.h"
#include "platform/ui/plainlabel.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/failureclick.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int ImageSize = 40;
constexpr int MarkerSize = 12;

// Reads the stored "userID" setting, cut to 32 bits. The refresh, load-more and search requests
// all use this id.
qint32 storedUserId()
{
    return qint32(Settings::standard().integerForKey(QStringLiteral("userID")));
}

}

ChatListCell::ChatListCell(QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
{
    QWidget *content = contentView();
    m_friendImageView = new ImageView(content);
    m_friendImageView->setContentMode(ImageView::ContentMode::AspectFill);
    m_friendImageView->setCornerRadius(4);
    // At its size from the start: a new row's picture is cropped for the size it is shown at,
    // before the row is first laid out.
    m_friendImageView->setGeometry(10, (RowHeight - ImageSize) / 2, ImageSize, ImageSize);
    m_friendNameLabel = new PlainLabel(content);
    m_friendNameLabel->setTextFormat(Qt::PlainText);
    m_friendNameLabel->setFont(ShellStyle::systemFont(13));
    ShellStyle::setLabelColors(m_friendNameLabel, ShellStyle::color(QStringLiteral("333333")));
    m_activeImageView = new ImageView(content);
}

void ChatListCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int h = height();
    m_friendImageView->setGeometry(10, (h - ImageSize) / 2, ImageSize, ImageSize);
    // The name starts 11 points past the picture (right() 49, so x 60) and ends 8 points before
    // the marker. Example: a row 245 wide puts the marker at 218, giving the name 218 - 8 - 60 =
    // 150 points.
    const int nameX = m_friendImageView->geometry().right() + 11;
    const int markerX = width() - 15 - MarkerSize;
    m_friendNameLabel->setGeometry(nameX, 0, markerX - 8 - nameX, h);
    m_activeImageView->setGeometry(markerX, (h - MarkerSize) / 2, MarkerSize, MarkerSize);
}

ChatFriendListViewController::ChatFriendListViewController(QWidget *parent)
    : ViewController(parent)
{
    ShellStyle::setBackgroundColor(this, Qt::white);
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(SearchDelayMs);
    // The timeout reads m_currentSearchString, so it always searches the latest edit.
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { searchWithString(m_currentSearchString); });
}

ChatFriendListViewController::~ChatFriendListViewController()
{
    SlicedRelease::letGo(std::move(m_currentFriends));
}

void ChatFriendListViewController::viewDidLoad()
{
    const int w = width();
    const int h = height();
    m_mailMode = SessionState::shared().isMailModuleExisted;

    // The part of the view the shell reveals: its right 255 points (the whole panel on the desktop,
    // where the shell gives the right panel just that width).
    const int left = qMax(0, w - SidePanelController::PanelWidth);
    // Everything below is placed inside the revealed strip: x from `left` to the view's right
    // edge, less margins.
    const QRect searchFrame(left + 10, 30, w - left - 20, 30);
    m_searchBackground = new ImageView(this);
    m_searchBackground->setImage(QStringLiteral("chat_search_bg"));
    m_searchBackground->setGeometry(searchFrame);
    m_searchTextField = new QLineEdit(this);
    Drafts::notADraft(m_searchTextField);
    m_searchTextField->setGeometry(searchFrame);
    m_searchTextField->setFrame(false);
    m_searchTextField->setFont(ShellStyle::systemFont(12));
    m_searchTextField->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Tab reaches the field as a click does; showing the panel gives the keyboard to its list.
    m_searchTextField->setFocusPolicy(Qt::StrongFocus);
    QPalette palette = m_searchTextField->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::black);
    m_searchTextField->setPalette(palette);
    // The magnifier sits inside the field's right end.
    m_searchTextField->setTextMargins(10, 0, 30, 0);
    m_searchTextField->setPlaceholderText(Phrases::phrase(QStringLiteral("friend.search")));
    m_searchTextField->installEventFilter(this);
    connect(m_searchTextField, &QLineEdit::textEdited, this, [this](const QString &text) { searchTextEdited(text); });
    connect(m_searchTextField, &QLineEdit::returnPressed, this, [this] { searchReturnPressed(); });

    m_searchButton = new Button(m_searchTextField);
    m_searchButton->setImage(Pictures::image(QStringLiteral("search_button.png"), QSize(18, 18)));
    m_searchButton->setGeometry(searchFrame.width() - 30, 0, 30, 30);

    m_lineBreakImageView = new ImageView(this);
    m_lineBreakImageView->setImage(QStringLiteral("line_break.png"));
    m_lineBreakImageView->setGeometry(left, searchFrame.bottom() + 1 + 10, w - left - 5, 1);

    const int tableY = m_lineBreakImageView->y() + 2;
    m_friendTableView = new TableView(this, TableView::Style::Plain);
    m_friendTableView->setGeometry(left, tableY, w - left - 5, h - tableY);
    m_friendTableView->setBackgroundColor(Qt::white);
    // The controller serves as both the table's data source and its delegate.
    m_friendTableView->setDataSource(this);
    m_friendTableView->setDelegate(this);
    m_friendTableView->setSearchField(m_searchTextField);
    m_friendTableView->hide();
    // A QPointer, so the pull, scroll and retry callbacks do nothing once the controller is gone.
    QPointer<ChatFriendListViewController> self(this);
    m_friendTableView->addPullToRefresh([self] {
        if (self)
            self->insertRowAtTop();
    });
    m_friendTableView->addInfiniteScrolling([self] {
        if (self)
            self->insertRowAtBottom();
    });

    m_noFriendLabel = new QLabel(NoFriendText);
    m_noFriendLabel->setTextFormat(Qt::PlainText);
    m_noFriendLabel->setAlignment(Qt::AlignCenter);
    // The failure text takes two lines of the panel.
    m_noFriendLabel->setWordWrap(true);
    m_noFriendLabel->setFont(ShellStyle::systemFont(14));
    ShellStyle::setLabelColors(m_noFriendLabel, ShellStyle::color(QStringLiteral("41a3d7")));
    m_noFriendLabel->resize(w - left - 5, 40);
    m_noFriendLabel->hide();
    FailureClick::retries(m_noFriendLabel, [self] {
        // A retry happens only while the label shows the failure text; tapping "Friends Not Found"
        // does nothing.
        if (self && self->m_noFriendLabel->text() == PagedList::FailureText)
            self->m_friendTableView->triggerPullToRefresh();
    });

    // A zero-size footer, swapped in whenever rows are shown so the label leaves the table.
    m_zeroFooterView = new QWidget;
    m_zeroFooterView->resize(0, 0);
    m_friendTableView->setTableFooterView(m_zeroFooterView);

    m_activityIndicator = new ActivityIndicator(ActivityIndicator::Style::Gray, this);
    m_activityIndicator->centerAt(QPoint(left + (w - left) / 2, tableY + (h - tableY) / 2 - 50));
    m_activityIndicator->startAnimating();

    if (!m_mailMode) {
        // Made only in chat mode; in mail mode m_offlineNotice stays null.
        m_offlineNotice = new ChatOfflineNotice(this, m_friendTableView);
        m_offlineNotice->setGeometry(left, tableY, w - left - 5, ChatOfflineNotice::Height);
    }
    HeightAnchors &anchors = HeightAnchors::of(this);
    anchors.add({m_friendTableView}, HeightAnchors::Anchor::Stretch);
    anchors.add({m_activityIndicator}, HeightAnchors::Anchor::Middle);
}

void ChatFriendListViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    loadViewIfNeeded();
    // The list is emptied before reloadData, so the table draws no stale rows while page 1 loads.
    SlicedRelease::letGo(std::exchange(m_currentFriends, {}));
    m_shownNames.clear();
    m_page = 1;
    m_friendTableView->reloadData();
    m_friendTableView->hide();
    qint32 member = 0;
    // The session member's id is used if it is present and not 0; otherwise the stored id.
    if (const std::shared_ptr<User> &user = SessionState::shared().userGlobal)
        member = user->uID.value_or(0);
    // Passing `replaces` advances the generation, so any search or page answer still pending is
    // dropped when it arrives.
    requestFriends(member != 0 ? member : storedUserId(), 1, true);
    m_activityIndicator->startAnimating();
}

void ChatFriendListViewController::insertRowAtTop()
{
    m_page = 1;
    m_isShouldRefreshTable = true;
    requestFriends(storedUserId(), 1, true);
}

void ChatFriendListViewController::insertRowAtBottom()
{
    m_isShouldRefreshTable = false;
    // Asks for m_page, which friendsAnswered advanced after each non-empty page. The request does
    // not replace rows, so it keeps the current generation, and its answer is still dropped if a
    // replacing request starts before it returns.
    requestFriends(storedUserId(), m_page, false);
}

void ChatFriendListViewController::requestFriends(qint32 userId, int page, bool replaces)
{
    // Only replacing requests advance the count; load-more shares the current one.
    if (replaces)
        ++m_generation;
    const quint64 generation = m_generation;
    // An answer without its list fails: the friends shown stay and the footer says so.
    Api::call<UserList>(
        UserManager::friendsOperation(userId, page).needingList(), this,
        [this, generation, replaces](const UserList &friends) {
            // Example: page 1 is asked with generation 1, then a search moves it to 2. The page's
            // answer sees 1 != 2 and only stops the pull animation.
            if (generation == m_generation)
                friendsAnswered(friends, replaces);
            else
                stopSupersededSpinner(replaces);
        },
        [this, generation, replaces](const Api::Error &error) {
            qCInfo(lcMessages).noquote() << "Get friends error" << error.description;
            if (generation == m_generation)
                friendsFailed();
            else
                stopSupersededSpinner(replaces);
        });
}

void ChatFriendListViewController::stopSupersededSpinner(bool replaces)
{
    // The rows stay as the newer request leaves them; only the indicator of this one stops.
    if (replaces)
        m_friendTableView->stopRefreshAnimation();
    else
        m_friendTableView->stopInfiniteScrollingAnimation();
}

void ChatFriendListViewController::friendsAnswered(const UserList &friends, bool replaces)
{
    // Page 1 (a load or a pull) replaces whatever is listed, search results included, even with
    // an empty list: the site says the member has no friends now.
    if (replaces) {
        SlicedRelease::letGo(std::exchange(m_currentFriends, {}));
        m_shownNames.clear();
        m_page = 1;
    }
    // A non-empty page appends and advances m_page: after a replacing page 1 it becomes 2.
    if (!friends.empty()) {
        m_currentFriends.append(friends);
        ++m_page;
        showRows();
    } else if (m_currentFriends.empty()) {
        showEmptyState();
    }
    stopSpinners();
}

void ChatFriendListViewController::friendsFailed()
{
    // The friends shown stay; the footer says the load failed, never that there are none.
    m_noFriendLabel->setText(PagedList::FailureText);
    m_noFriendLabel->show();
    // The label becomes the footer under any rows still listed.
    m_friendTableView->setTableFooterView(m_noFriendLabel);
    m_friendTableView->show();
    // The spinners stop, so the member can pull again.
    stopSpinners();
}

void ChatFriendListViewController::searchTextEdited(const QString &text)
{
    // Restarting means each edit pushes the search a full SearchDelayMs further away.
    m_searchTimer.stop();
    m_currentSearchString = text;
    m_searchTimer.start();
}

void ChatFriendListViewController::searchReturnPressed()
{
    // The return key only puts the keyboard away: the search waiting for its second is dropped.
    m_searchTimer.stop();
    m_searchTextField->clearFocus();
}

void ChatFriendListViewController::searchWithString(const QString &text)
{
    m_friendTableView->hide();
    // A search also replaces rows, so it advances the generation, and a pending page answer is
    // dropped.
    const quint64 generation = ++m_generation;
    Api::call<UserList>(
        UserManager::memberSearchOperation(storedUserId(), text), this,
        [this, generation](const UserList &friends) {
            if (generation == m_generation)
                searchAnswered(friends);
        },
        [this, generation](const Api::Error &error) {
            // The typed text is the member's own: it is not logged.
            qCInfo(lcMessages).noquote() << "Search friends error" << error.description;
            // A failed search goes through friendsFailed, which keeps the rows already listed.
            if (generation == m_generation) {
                m_activityIndicator->stopAnimating();
                friendsFailed();
            }
        });
    m_activityIndicator->startAnimating();
}

void ChatFriendListViewController::searchAnswered(const UserList &friends)
{
    SlicedRelease::letGo(std::exchange(m_currentFriends, friends));
    // The names are cleared with the list, so each new row's name is worked out afresh.
    m_shownNames.clear();
    if (friends.empty()) {
        m_noFriendLabel->setText(NoFriendText);
        m_noFriendLabel->show();
        m_friendTableView->setTableFooterView(m_noFriendLabel);
    } else {
        m_noFriendLabel->hide();
        m_friendTableView->setTableFooterView(m_zeroFooterView);
    }
    m_friendTableView->show();
    m_friendTableView->reloadData();
    m_activityIndicator->stopAnimating();
}

void ChatFriendListViewController::showRows()
{
    m_friendTableView->reloadData();
    m_friendTableView->show();
    m_noFriendLabel->hide();
    m_friendTableView->setTableFooterView(m_zeroFooterView);
}

void ChatFriendListViewController::showEmptyState()
{
    m_friendTableView->reloadData();
    m_noFriendLabel->setText(NoFriendText);
    m_noFriendLabel->show();
    m_friendTableView->setTableFooterView(m_noFriendLabel);
    m_friendTableView->show();
}

void ChatFriendListViewController::stopSpinners()
{
    m_friendTableView->stopInfiniteScrollingAnimation();
    m_friendTableView->stopRefreshAnimation();
    m_activityIndicator->stopAnimating();
}

const QString &ChatFriendListViewController::shownName(const std::shared_ptr<User> &user)
{
    // Worked out once per user and reused until the cache is cleared; a missing full name gives an
    // empty string.
    return m_shownNames.valueFor(
        user, [](const User &shown) { return Html::plainText(shown.uFullName.value_or(QString())); });
}

int ChatFriendListViewController::numberOfSections(TableView *)
{
    // With no friends the table has no section, so only its footer shows.
    return m_currentFriends.empty() ? 0 : 1;
}

int ChatFriendListViewController::numberOfRows(TableView *, int)
{
    return int(m_currentFriends.size());
}

// Friends come online, go and are found by typing: the keyboard's row stays on its friend.
QVariant ChatFriendListViewController::identityOfRow(TableView *, const IndexPath &path)
{
    // value() gives a null pointer for a row outside the list, and that row gets an empty
    // QVariant.
    const std::shared_ptr<User> user = m_currentFriends.value(path.row);
    return user ? idIdentity('U', user->uID.value_or(0), user) : QVariant();
}

qreal ChatFriendListViewController::heightForRow(TableView *, const IndexPath &)
{
    return ChatListCell::RowHeight;
}

TableViewCell *ChatFriendListViewController::cellForRow(TableView *table, const IndexPath &path)
{
    auto *cell = qobject_cast<ChatListCell *>(table->dequeueReusableCell(ChatListCell::ReuseIdentifier));
    // A new cell is set up once: no selection style, and the online marker hidden in mail mode.
    if (!cell) {
        cell = new ChatListCell;
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        cell->activeImageView()->setVisible(!m_mailMode);
    }
    // A path outside the list gets the cell unfilled instead of reading past the end.
    if (path.row < 0 || path.row >= m_currentFriends.size())
        return cell;
    const std::shared_ptr<User> &shown = m_currentFriends.at(path.row);
    const User &user = *shown;
    FeedImages::load(cell->friendImageView(), user.uImage.value_or(QString()), QStringLiteral("no-image.png"),
                     FeedImages::Appearance::Plain);
    cell->friendNameLabel()->setText(shownName(shown));
    // A friend without an activity value shows as offline.
    cell->activeImageView()->setImage(user.uIsActive.value_or(false) ? QStringLiteral("online_icon")
                                                                     : QStringLiteral("offline_icon"));
    return cell;
}

void ChatFriendListViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    table->deselectRow(path);
    if (path.row < 0 || path.row >= m_currentFriends.size())
        return;
    const std::shared_ptr<User> user = m_currentFriends.at(path.row);
    // The timer is stopped first, so a pending search cannot fire later, hide the table and
    // replace the rows after the route opens.
    m_searchTimer.stop();
    m_searchTextField->clear();
    m_searchTextField->clearFocus();
    // Mail mode opens the profile by id (0 when it is missing); chat mode opens the conversation
    // with the user.
    if (m_mailMode)
        RouteOpener::open(this, Routes::profile(user->uID.value_or(0)));
    else
        RouteOpener::open(this, Routes::conversationWith(user));
}

void ChatFriendListViewController::didScroll(TableView *)
{
    // Any scroll takes the focus from the field.
    m_searchTextField->clearFocus();
}

bool ChatFriendListViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_searchTextField) {
        // The magnifier hides while the field has focus and returns when the field loses it.
        if (event->type() == QEvent::FocusIn)
            m_searchButton->hide();
        else if (event->type() == QEvent::FocusOut)
            m_searchButton->show();
    }
    // Events are passed on, never consumed here.
    return ViewController::eventFilter(watched, event);
}
