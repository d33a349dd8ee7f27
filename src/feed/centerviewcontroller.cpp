#include "feed/centerviewcontroller.h"

#include "core/badgecounters.h"
#include "core/chatkeyregistration.h"
#include "core/chatsocket.h"
#include "core/global.h"
#include "core/phrases.h"
#include "core/secretsgate.h"
#include "core/sessionstate.h"
#include "feed/feedmanager.h"
#include "feed/logging.h"
#include "platform/notificationcenter.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>

namespace {

const QColor FeedBackground(0xdd, 0xdd, 0xdd);
constexpr int ButtonRowHeight = 40;
constexpr int TableInset = 10;

}

CenterViewController::CenterViewController(QWidget *parent)
    : NagationBaseViewController(parent)
    , m_pager([this](const FeedPager::Ticket &ticket, const FeedPager::Reply &reply) { fetchPage(ticket, reply); })
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, FeedBackground);
    setPalette(p);
}

CenterViewController::~CenterViewController() = default;

int CenterViewController::barBottom() const
{
    const QRect bar = navigationbarBackground()->geometry();
    return bar.y() + bar.height();
}

qint32 CenterViewController::memberId() const
{
    return qint32(Settings::standard().integerForKey(QStringLiteral("userID")));
}

void CenterViewController::viewDidLoad()
{
    NagationBaseViewController::viewDidLoad();
    // The phrases may have changed since start-up; a missing or unreadable file keeps the ones
    // in memory rather than blanking every word on screen.
    if (auto phrases = MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName))
        Phrases::setPhraseDict(phrases);

    UserManager::defaultManager().setDelegate(this);
    UserManager::defaultManager().userInfoFromWebserviceWith(memberId());

    buildButtons();
    buildTable();

    openChatSocketByMode();

    m_list->layout();
    m_list->start();

    // A post written while other screens cover the feed still refreshes it.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("StatusUploaded"),
                                                    [this](const NamedNotification &) { statusUploaded(); });
    // The member's rows show a new profile picture as soon as the site took it.
    NotificationCenter::defaultCenter().addObserver(
        this, SessionState::MemberPictureChanged, [this](const NamedNotification &) { m_feedTableView->reloadData(); });
    layoutContent();
}

void CenterViewController::openChatSocketAfterNextPaint()
{
    if (!m_chatSocketWanted || m_chatSocketPaintWatch)
        return;
    // One look at the viewport's next paint, then the first idle turn after it.
    class PaintWatch : public QObject
    {
    public:
        PaintWatch(QWidget *viewport, CenterViewController *feed)
            : QObject(viewport)
            , m_feed(feed)
        {
            viewport->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                if (CenterViewController *feed = m_feed)
                    QTimer::singleShot(0, feed, [feed] { feed->openChatSocketNow(); });
                watched->removeEventFilter(this);
                deleteLater();
            }
            return false;
        }

    private:
        QPointer<CenterViewController> m_feed;
    };
    m_chatSocketPaintWatch = new PaintWatch(m_feedTableView->viewport(), this);
    m_feedTableView->viewport()->update();
}

void CenterViewController::openChatSocketNow()
{
    if (!std::exchange(m_chatSocketWanted, false))
        return;
    // A sign-in whose chat key did not reach the chat server registers it first (in this run, or
    // in a launch after it); the socket opens once the key has come.
    SecretsGate::whenOpen(this, [] {
        if (SecretStore::shared().value(SecretStore::MessageKey).value_or(QString()).isEmpty())
            ChatKeyRegistration::shared().retry();
        else
            ChatSocket::open();
    });
}

void CenterViewController::openChatSocketByMode()
{
    SessionState &session = SessionState::shared();
    // A stored empty key means the site named no chat server: conversations go through mail. A
    // stored key does not undo mail mode chosen at sign-in because the chat key failed: there is
    // no message key to open the socket with, in this run or a later one (SessionState::MailModeSettingKey).
    const Settings &settings = Settings::standard();
    if (settings.stringForKey(QStringLiteral("chatServerKey")) == QString() ||
        settings.boolForKey(SessionState::MailModeSettingKey))
        session.isMailModuleExisted = true;
    if (session.isMailModuleExisted || session.isSocketOpened)
        return;
    // The socket (and the TLS it may load) waits for the first rows to be on screen, so the
    // launch does not pay for it; a feed that does not answer soon does not keep chat closed.
    m_chatSocketWanted = true;
    QTimer::singleShot(ChatSocketLatestMs, this, &CenterViewController::openChatSocketNow);
}

void CenterViewController::buildButtons()
{
    const auto make = [this](const QString &normal, const QString &highlighted, const QString &phraseKey) {
        auto *button = new Button(this);
        button->setBackgroundImage(normal, Button::Normal);
        button->setBackgroundImage(highlighted, Button::Highlighted);
        const QString title = Phrases::decodedPhrase(phraseKey);
        button->setTitle(title, Button::Normal);
        button->setTitle(title, Button::Highlighted);
        QFont font = FeedLayout::systemFont(13);
        button->setFont(font);
        button->setTitleColor(Qt::gray, Button::Normal);
        button->setTitleColor(Qt::white, Button::Highlighted);
        // The picture of the background sits left of the middle; the title moves clear of it.
        button->setTitleEdgeInsets(QMargins(QFontMetrics(font).horizontalAdvance(title) - 14, -2, 0, 0));
        return button;
    };
    m_statusButton = make(QStringLiteral("status_button_normal.png"), QStringLiteral("status_button_hightlighted.png"),
                          QStringLiteral("feed.status"));
    connect(m_statusButton, &Button::clicked, this, &CenterViewController::statusButtonPressed);
    m_photoButton = make(QStringLiteral("photo_button_normal.png"), QStringLiteral("photo_button_hightlighted.png"),
                         QStringLiteral("user.photo"));
    connect(m_photoButton, &Button::clicked, this, &CenterViewController::photoButtonPressed);
}

void CenterViewController::buildTable()
{
    m_feedTableView = new TableView(this, TableView::Style::Plain);
    m_feedTableView->setDataSource(this);
    m_feedTableView->setDelegate(this);
    m_feedTableView->setBackgroundColor(FeedBackground);

    m_tableHeader = new QWidget;
    m_tableHeader->resize(0, 10);
    m_feedTableView->setTableHeaderView(m_tableHeader);

    m_list = new PagedList(this, m_feedTableView, &m_pager);
    m_list->setEmptyText(NoFeedsText);
    m_list->footerLabel()->setFont(FeedLayout::systemFont(15));
    m_list->setRowsChanged([this](PagerBase::Outcome outcome) {
        if (PagerBase::replacesRows(outcome))
            m_presentations.clear();
        openChatSocketAfterNextPaint();
    });
}

QLabel *CenterViewController::noFeedLabel() const
{
    return m_list ? m_list->footerLabel() : nullptr;
}

ActivityIndicator *CenterViewController::activityIndicator() const
{
    return m_list ? m_list->activityIndicator() : nullptr;
}

void CenterViewController::layoutContent()
{
    if (!m_feedTableView)
        return;
    const int top = barBottom();
    const int w = width();
    m_statusButton->setGeometry(0, top, qRound(w * 0.5) - 1, ButtonRowHeight);
    m_photoButton->setGeometry(qRound(w * 0.5), top, w - qRound(w * 0.5), ButtonRowHeight);
    // The table fills the rest of the screen, down to its bottom edge.
    const int tableTop = m_photoButton->geometry().bottom() + 1;
    m_feedTableView->setGeometry(TableInset, tableTop, w - 2 * TableInset, height() - tableTop);
    const int tableWidth = m_feedTableView->width();
    m_tableHeader->resize(tableWidth, 10);
    m_list->layout();
}

void CenterViewController::resizeEvent(QResizeEvent *event)
{
    NagationBaseViewController::resizeEvent(event);
    if (isViewLoaded())
        layoutContent();
}

void CenterViewController::viewWillAppear(bool animated)
{
    NagationBaseViewController::viewWillAppear(animated);
    // Once: the flag set by a friend-request push would otherwise toggle the pop-up each time the
    // feed comes back into view.
    if (m_isNeedToShowFriendRequest) {
        m_isNeedToShowFriendRequest = false;
        showFriendRequestPopover();
        numberFriendRequestsLabel()->setText(QString());
    }
}

void CenterViewController::viewWillDisappear(bool animated)
{
    NagationBaseViewController::viewWillDisappear(animated);
    FeedManager::defaultManager().cancelAllRequests();
}

void CenterViewController::getUserInfoFromWebserviceSuccessfullyWith(const std::shared_ptr<User> &user)
{
    // An answer about the member before (signed out since) seeds nothing.
    if (!SessionState::shared().adoptMember(user))
        return;
    BadgeCounters &counters = BadgeCounters::shared();
    counters.seed(BadgeCounters::Kind::Mails, user->uNumberMails.value_or(0));
    counters.seed(BadgeCounters::Kind::Friends, user->uNumberFriends.value_or(0));
    counters.seed(BadgeCounters::Kind::Notifications, user->uNumberNotifications.value_or(0));
}

// Paging

void CenterViewController::fetchPage(const FeedPager::Ticket &ticket, const FeedPager::Reply &reply)
{
    if (ticket.trigger == FeedPager::Trigger::FirstLoad) {
        m_presentations.clear();
        if (m_feedTableView)
            m_feedTableView->reloadData();
    }
    // The site knows the member by the token: the page is all the request names.
    Api::call<std::optional<FeedList>>(
        Api::listed(FeedManager::feedPageOperation(ticket.page)), reply.context(),
        [reply](const std::optional<FeedList> &feeds) {
            if (!feeds)
                reply.answeredWithoutList();
            else
                reply.answered(*feeds);
        },
        [reply](const Api::Error &error) {
            qCWarning(lcFeed).noquote() << "Home feed failed:" << error.description;
            reply.failed(error.description);
        });
}

void CenterViewController::insertRowAtTop()
{
    m_feedTableView->triggerPullToRefresh();
}

void CenterViewController::insertRowAtBottom()
{
    m_feedTableView->triggerInfiniteScrolling();
}

void CenterViewController::statusUploaded()
{
    m_list->refresh();
}

// Table

int CenterViewController::numberOfSections(TableView *)
{
    return int(m_pager.count());
}

int CenterViewController::numberOfRows(TableView *, int)
{
    return 1;
}

// A refresh or the member's own post brings items above the one the keyboard is on.
QVariant CenterViewController::identityOfRow(TableView *, const IndexPath &path)
{
    const std::shared_ptr<Feed> feed = m_pager.at(path.section);
    return feed ? idIdentity('F', feed->fID.value_or(0), feed) : QVariant();
}

qreal CenterViewController::heightForRow(TableView *, const IndexPath &path)
{
    return m_presentations.rowHeight(m_pager.at(path.section));
}

qreal CenterViewController::heightForHeader(TableView *, int section)
{
    return section == 0 ? 0 : FeedLayout::SectionGap;
}

TableViewCell *CenterViewController::cellForRow(TableView *table, const IndexPath &path)
{
    auto *cell = static_cast<CustomFeedCell *>(table->dequeueReusableCell(CustomFeedCell::ReuseIdentifier));
    if (!cell)
        cell = new CustomFeedCell;
    const std::shared_ptr<Feed> feed = m_pager.at(path.section);
    const FeedPresentation &presentation = m_presentations.presentationFor(feed);
    // Sized before filling, so the cell lays out and crops its pictures once.
    cell->resize(table->viewport()->width(), qCeil(presentation.rowHeight));
    cell->fillWithFeed(feed, path.section, this, this, &presentation);
    return cell;
}

void CenterViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    table->deselectRow(path);
    if (const std::shared_ptr<Feed> feed = m_pager.at(path.section))
        open(Routes::feedRow(feed, SessionState::shared().userGlobal));
}

// Routes

ViewController *CenterViewController::open(const Route &route)
{
    if (!route.isValid())
        return nullptr;
    emit routeOpened(route);
    return RouteOpener::open(this, route);
}

// Cell actions

void CenterViewController::likeButtonPressedWithNumberLikes(int numberLikes, int, const std::shared_ptr<Feed> &feed)
{
    // The item is found by identity: rows above it may have gone since the cell was filled.
    if (feed && m_pager.indexOf(feed.get()) >= 0)
        feed->fNumberLikes = numberLikes;
}

void CenterViewController::commentButtonPressedAtFeedIndex(int, const std::shared_ptr<Feed> &feed)
{
    open(Routes::comments(feed));
}

void CenterViewController::commentLabelTappedAtFeed(const std::shared_ptr<Feed> &feed)
{
    open(Routes::comments(feed));
}

void CenterViewController::shareButtonPressWithFeed(const std::shared_ptr<Feed> &feed)
{
    open(Routes::share(feed));
}

void CenterViewController::linkImageTappedWith(const QString &link)
{
    open(Routes::linkPreview(link));
}

void CenterViewController::didSelectUserWithUserId(qint32 userId)
{
    // The member's own picture in a friendship row opens the member's own profile.
    open(Routes::member(userId, SessionState::shared().userGlobal));
}

void CenterViewController::likeLabelTappedAtFeed(const std::shared_ptr<Feed> &feed)
{
    const qsizetype position = feed ? m_pager.indexOf(feed.get()) : -1;
    if (position >= 0)
        m_feedTableView->reloadSections({int(position)}, TableView::RowAnimation::Middle);
}

void CenterViewController::statusButtonPressed()
{
    open(Routes::statusComposer(SessionState::shared().userGlobal));
}

void CenterViewController::photoButtonPressed()
{
    open(Routes::photoComposer(SessionState::shared().userGlobal));
}

void CenterViewController::photoTappedWith(const QString &imageLink, const std::shared_ptr<Feed> &feed)
{
    openPhotoViewer({imageLink}, 0, feed);
}

void CenterViewController::galleryTappedWithImages(const QStringList &images, int currentImageIndex,
                                                   const std::shared_ptr<Feed> &currentFeed)
{
    openPhotoViewer(images, currentImageIndex, currentFeed);
}

void CenterViewController::openPhotoViewer(const QStringList &images, int index, const std::shared_ptr<Feed> &feed)
{
    if (!feed || !Routes::canOpenPhotoViewer(images, index))
        return;
    if (ViewController *viewer = open(Routes::photoViewer(feed, images, index, this))) {
        if (viewer->parentViewController() == this)
            m_photoViewerController = viewer;
    }
}

// Delete and report

void CenterViewController::reportButtonPressedAtFeed(const std::shared_ptr<Feed> &feed)
{
    rowActions().showSheet(feed);
}

FeedRowActions CenterViewController::rowActions()
{
    FeedRowActions::Rows rows;
    rows.screen = this;
    rows.takeOut = [this](const std::shared_ptr<Feed> &feed) {
        const qsizetype position = m_pager.remove(feed.get());
        if (position >= 0) {
            m_presentations.remove(feed.get());
            m_feedTableView->deleteSections({int(position)}, TableView::RowAnimation::Top);
        }
        return position;
    };
    rows.putBack = [this](qsizetype position, const std::shared_ptr<Feed> &feed) {
        m_pager.insert(position, feed);
        m_feedTableView->reloadData();
        m_feedTableView->setTableFooterView(nullptr);
    };
    rows.shows = [this](const std::shared_ptr<Feed> &feed) { return m_pager.indexOf(feed.get()) >= 0; };
    rows.rowsStart = [this] { return m_pager.generation(); };
    rows.open = [this](const Route &route) { open(route); };
    return FeedRowActions(std::move(rows));
}
