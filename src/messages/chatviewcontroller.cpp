#include "messages/chatviewcontroller.h"

#include "core/apioperation.h"
#include "core/entities.h"
#include "core/entitystore.h"
#include "core/global.h"
#include "core/jsonread.h"
#include "core/phrases.h"
#include "core/routes.h"
#include "core/sessionstate.h"
#include "core/usermanager.h"
#include "messages/chatofflinenotice.h"
#include "messages/logging.h"
#include "messages/messagemanager.h"
#include "platform/html.h"
#include "platform/membersession.h"
#include "platform/notificationcenter.h"
#include "platform/settings.h"
#include "platform/slicedadoption.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/heightanchors.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/pictures.h"
#include "platform/ui/plainlabel.h"
#include "platform/ui/textmeasure.h"
#include "shell/custombutton.h"
#include "shell/customtextview.h"
#include "shell/failureclick.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QUrl>

namespace {

const QColor ListBackground(0xfa, 0xfa, 0xfa);

QString textOf(const QJsonValue &value)
{
    return JsonRead::toText(value).value_or(QString());
}

QImage stickerPlaceholder()
{
    return Pictures::image(QStringLiteral("no-image.png"));
}

// A picture made once at the size of its box and the screen's density, so a button draws it
// without scaling.
QImage fitted(const QImage &image, int side, qreal ratio)
{
    if (image.isNull())
        return image;
    QImage scaled = image.scaled(QSize(side, side) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

// Loads a sticker or group picture into `button`, fitted to `side` points on a worker thread.
void loadFitted(CustomButton *button, const QUrl &url, int side, qreal ratio)
{
    button->setImage(fitted(stickerPlaceholder(), side, ratio));
    QPointer<CustomButton> guard(button);
    ImageLoader::shared().load(
        url, button,
        [guard](const QImage &image) {
            if (guard && !image.isNull())
                guard->setImage(image);
        },
        ImageLoader::Variant{QStringLiteral("fitted %1 at %2").arg(side).arg(ratio),
                             [side, ratio](const QImage &decoded) { return fitted(decoded, side, ratio); }});
}

}

ChatViewController::ChatViewController(QWidget *parent)
    : ViewController(parent)
    , m_chatRequests(this)
{
    resize(DefaultSize);
    m_typingRowTimer.setSingleShot(true);
    m_typingRowTimer.setInterval(TypingRowLifetimeMs);
    connect(&m_typingRowTimer, &QTimer::timeout, this, &ChatViewController::removeTypingRow);
}

ChatViewController::~ChatViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- views --------------------------------------------------------------------------------------

void ChatViewController::viewDidLoad()
{
    m_mailMode = SessionState::shared().isMailModuleExisted;
    ShellStyle::setBackgroundColor(this, Qt::white);
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    const int w = width();
    const int h = height();
    const int listTop = StatusBarHeight + BarHeight;

    buildTopBar();

    m_messageTableView = new TableView(this);
    m_messageTableView->setGeometry(0, listTop, w, h - InputBarHeight - listTop);
    m_messageTableView->setBackgroundColor(ListBackground);
    m_messageTableView->setDataSource(this);
    m_messageTableView->setDelegate(this);
    m_messageTableView->viewport()->installEventFilter(this);
    m_messageTableView->hide();
    m_messageTableView->installEventFilter(this);
    if (!m_mailMode)
        m_messageTableView->addPullToRefresh([this] { insertRowAtTop(); });
    connect(m_messageTableView, &TableView::scrolled, this, &ChatViewController::pageNearEdges);

    m_activityIndicator = new ActivityIndicator(ActivityIndicator::Style::Gray, this);
    m_activityIndicator->centerAt(m_messageTableView->geometry().center());

    m_failureLabel = new QLabel(this);
    m_failureLabel->setTextFormat(Qt::PlainText);
    m_failureLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel->setWordWrap(true);
    m_failureLabel->setFont(TextMeasure::systemFont(13));
    ShellStyle::setLabelColors(m_failureLabel, ShellStyle::color(QStringLiteral("6d6d6d")));
    m_failureLabel->setGeometry(20, m_messageTableView->geometry().center().y() - 30, w - 40, 60);
    m_failureLabel->hide();

    if (!m_mailMode) {
        m_offlineNotice = new ChatOfflineNotice(this, m_messageTableView);
        m_offlineNotice->setGeometry(0, listTop, w, ChatOfflineNotice::Height);
        // What failed while chat was down is asked again once it is back.
        connect(&SocketClient::defaultManager(), &SocketClient::offlineChanged, this, [this](bool offline) {
            if (!offline)
                reloadWhatFailed();
        });
    }

    if (!m_mailMode && m_isUserBlocked) {
        buildBlockedNotice();
    } else {
        buildInputBar();
        if (!m_mailMode)
            buildStickerPanel();
    }

    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, Keyboard::WillShowNotification,
                       [this](const NamedNotification &note) { keyboardWillShow(note); });
    center.addObserver(this, Keyboard::WillHideNotification,
                       [this](const NamedNotification &note) { keyboardWillHide(note); });
    if (m_commentView)
        m_commentView->raise();
    m_topBarView->raise();
    HeightAnchors &anchors = HeightAnchors::of(this);
    anchors.add({m_messageTableView}, HeightAnchors::Anchor::Stretch);
    anchors.add({m_commentView, m_blockUserLabel, m_blockImageView, m_emoCategoryScrollView, m_emoTableView},
                HeightAnchors::Anchor::Bottom);
    anchors.add({m_activityIndicator, m_failureLabel}, HeightAnchors::Anchor::Middle);
}

void ChatViewController::buildTopBar()
{
    const int w = width();
    m_topBarView = new QWidget(this);
    m_topBarView->setGeometry(0, StatusBarHeight, w, BarHeight);
    auto *background = new ImageView(m_topBarView);
    background->setImage(QStringLiteral("navigation_bar_background"));
    background->setGeometry(0, 0, w, BarHeight);

    auto *back = new Button(m_topBarView);
    back->setGeometry(-10, 0, 50, BarHeight);
    back->setImage(QStringLiteral("arrow_left.png"));
    connect(back, &Button::clicked, this, &ChatViewController::backButtonPressed);
    KeyActions::backKeysPress(back);

    m_friendNameLabel = new PlainLabel(m_topBarView);
    m_friendNameLabel->setTextFormat(Qt::PlainText);
    m_friendNameLabel->setGeometry((w - 180) / 2, 6, 180, 30);
    m_friendNameLabel->setFont(ShellStyle::boldSystemFont(15));
    m_friendNameLabel->setAlignment(Qt::AlignCenter);
    ShellStyle::setLabelColors(m_friendNameLabel, Qt::white);

    m_profileBtn = new Button(m_topBarView);
    m_profileBtn->setGeometry(w - 70, 6, 60, 30);
    m_profileBtn->setTitle(Phrases::decodedPhrase(QStringLiteral("friend.view_profile")));
    m_profileBtn->setTitleColor(ShellStyle::color(QStringLiteral("0a85c5")));
    m_profileBtn->setFont(ShellStyle::systemFont(15));
    // "View Profile" is wider than the button at 15: the title shrinks to fit rather than end in "…".
    m_profileBtn->setAdjustsFontSizeToFitWidth(true);
    connect(m_profileBtn, &Button::clicked, this, &ChatViewController::profileBtnPressed);
}

void ChatViewController::buildInputBar()
{
    m_commentView = new QWidget(this);
    m_commentView->setGeometry(0, height() - InputBarHeight, width(), InputBarHeight);
    ShellStyle::setBackgroundColor(m_commentView, Qt::black);

    m_commentTextView = new CustomTextView(m_commentView);
    m_commentTextView->setGeometry(10, 10, 240, 35);
    m_commentTextView->setFont(ShellStyle::systemFont(12));
    m_commentTextView->setFrameShape(QFrame::NoFrame);
    // Past its lines the field scrolls, with the thin bar the lists show.
    m_commentTextView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TableView::useThinScrollBar(m_commentTextView);
    m_commentTextView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sticker button lies over the field's right end.
    m_commentTextView->setContentInset(QMargins(0, 4, m_mailMode ? 0 : 30, 0));
    m_commentTextView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
    // Tab reaches the field as a click does.
    m_commentTextView->setFocusPolicy(Qt::StrongFocus);
    connect(m_commentTextView, &QPlainTextEdit::textChanged, this, &ChatViewController::commentTextEdited);
    // The plain text layout counts its lines as its height.
    connect(m_commentTextView->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &ChatViewController::fitInputToText);

    if (!m_mailMode) {
        m_emoButton = new Button(m_commentView);
        m_emoButton->setGeometry(220, 15, 25, 25);
        m_emoButton->setImage(QStringLiteral("smile_btn"));
        connect(m_emoButton, &Button::clicked, this, &ChatViewController::emoButtonPressed);
    }

    m_sendButton = new Button(m_commentView);
    m_sendButton->setGeometry(250, 10, 65, 35);
    m_sendButton->setTitle(Phrases::decodedPhrase(QStringLiteral("mail.send")));
    m_sendButton->setTitleColor(Qt::white);
    m_sendButton->setFont(ShellStyle::systemFont(12));
    m_sendButton->setBackgroundImage(QStringLiteral("blue_button_bg.png"));
    connect(m_sendButton, &Button::clicked, this, &ChatViewController::sendButtonPressed);
    // Return sends; Shift+Return starts a new line.
    KeyActions::returnPresses(m_commentTextView, m_sendButton);
}

void ChatViewController::fitInputToText()
{
    if (!m_commentTextView)
        return;
    const int lines =
        qBound(1, int(m_commentTextView->document()->documentLayout()->documentSize().height()), InputMaximumLines);
    const int growth = (lines - 1) * m_commentTextView->fontMetrics().lineSpacing();
    if (growth == m_inputGrowth)
        return;
    m_inputGrowth = growth;
    // The bar keeps its bottom edge (on the keyboard, on the sticker panel, or at the foot).
    const int bottom = m_commentView->geometry().bottom();
    m_commentView->setGeometry(0, bottom + 1 - InputBarHeight - growth, width(), InputBarHeight + growth);
    layoutInputBar();
    QRect list = m_messageTableView->geometry();
    list.setBottom(m_commentView->y() - 1);
    m_messageTableView->setGeometry(list);
    scrollToLastRow(false);
    // The line being typed stays in view.
    m_commentTextView->ensureCursorVisible();
}

void ChatViewController::layoutInputBar()
{
    // The field takes the growth; the buttons stay by its last line.
    m_commentTextView->setGeometry(10, 10, 240, 35 + m_inputGrowth);
    if (m_emoButton)
        m_emoButton->move(220, 15 + m_inputGrowth);
    m_sendButton->move(250, 10 + m_inputGrowth);
}

void ChatViewController::buildBlockedNotice()
{
    m_blockUserLabel = new QLabel(this);
    m_blockUserLabel->setTextFormat(Qt::PlainText);
    m_blockUserLabel->setGeometry(width() - 140, height() - InputBarHeight, 140, 30);
    m_blockUserLabel->setText(Phrases::phrase(QStringLiteral("accountapi.contact_is_blocked")));
    m_blockUserLabel->setFont(ShellStyle::systemFont(12));
    Animations::setAlpha(m_blockUserLabel, 0.8);
    m_blockImageView = new ImageView(this);
    m_blockImageView->setGeometry(m_blockUserLabel->x() - 30, m_blockUserLabel->y() + 3, 24, 24);
    m_blockImageView->setImage(QStringLiteral("block_btn"));
}

void ChatViewController::buildStickerPanel()
{
    m_emoCategoryScrollView = new QScrollArea(this);
    m_emoCategoryScrollView->setGeometry(0, height() - StripHeight, width(), StripHeight);
    m_emoCategoryScrollView->setFrameShape(QFrame::NoFrame);
    m_emoCategoryScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_emoCategoryScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ShellStyle::setBackgroundColor(m_emoCategoryScrollView->viewport(), Qt::white);
    auto *strip = new QWidget;
    strip->resize(0, StripHeight);
    m_emoCategoryScrollView->setWidget(strip);
    m_emoCategoryScrollView->hide();

    m_emoTableView = new TableView(this);
    m_emoTableView->setBackgroundColor(Qt::white);
    m_emoTableView->setDataSource(this);
    m_emoTableView->setDelegate(this);
    m_emoTableView->setGeometry(0, height() - PanelHeight, width(), PanelHeight - StripHeight);
    m_emoTableView->hide();
    // Escape closes the panel first, as a tap on the messages does, before it leaves the screen.
    KeyActions::escapeCloses(m_emoTableView, [this] { tableViewTapped(); });
    m_widthForEmotionPhoto = int((m_emoTableView->width() - 45 - 20) * 0.25);
    m_heightForEmotionPhoto = m_widthForEmotionPhoto;

    // Inside the table, so it goes and comes with the panel.
    m_stickerFailureLabel = new QLabel(m_emoTableView);
    m_stickerFailureLabel->setTextFormat(Qt::PlainText);
    m_stickerFailureLabel->setAlignment(Qt::AlignCenter);
    m_stickerFailureLabel->setWordWrap(true);
    m_stickerFailureLabel->setFont(TextMeasure::systemFont(13));
    ShellStyle::setLabelColors(m_stickerFailureLabel, ShellStyle::color(QStringLiteral("6d6d6d")));
    m_stickerFailureLabel->setText(PagedList::FailureTextWithTap);
    m_stickerFailureLabel->hide();
    FailureClick::retries(m_stickerFailureLabel, [this] { retryStickers(); });
}

// ---- loading --------------------------------------------------------------------------------------

void ChatViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    loadConversation();
}

void ChatViewController::loadConversation()
{
    ++m_generation;
    if (m_threadSlices)
        m_threadSlices->stop();
    m_historyFailed = false;
    SocketClient::defaultManager().setSocketClientDelegate(this);
    m_currentUserId = QString::number(Settings::standard().integerForKey(QStringLiteral("userID")));
    m_conversation.setMemberId(m_currentUserId.toInt());
    m_failureLabel->hide();
    if (m_conversation.isEmpty())
        m_activityIndicator->startAnimating();
    if (m_currentFriend) {
        m_friendNameLabel->setText(Html::plainText(m_currentFriend->uFullName.value_or(QString())));
        setFriendAvatar(QImage());
    }

    if (m_mailMode) {
        if (m_currentMail) {
            m_friendId = QString::number(m_currentMail->mUserID.value_or(0));
            requestThread(m_currentMail->mThreadID.value_or(0));
        } else if (m_currentFriend) {
            // Opened with a member alone (a profile's message button): the thread of a push when
            // there is one, else a new conversation; mail goes to that member.
            m_friendId = QString::number(friendNumber());
            if (m_notificationThreadId != 0)
                requestThread(m_notificationThreadId);
            else
                finishLoading();
        } else {
            startPushEntry();
        }
        return;
    }

    if (m_currentFriend && chatMemberId() <= 0) {
        // A thread whose member could not be read: nothing may be asked for or sent to "0".
        qCWarning(lcMessages) << "conversation not opened: the thread names no member";
        m_friendId = QString::number(0);
        showFailure(QStringLiteral("The conversation could not be opened."));
    } else if (m_currentFriend) {
        m_friendId = QString::number(friendNumber());
        requestHistory(PageSize, QString());
    } else {
        startPushEntry();
    }
    if (!m_isUserBlocked)
        requestStickerGroups();
}

void ChatViewController::startPushEntry()
{
    const int generation = m_generation;
    // The entity exists from now on, whatever the answer; the answer fills it.
    Api::call<std::shared_ptr<User>>(
        UserManager::userInfoOperation(m_notificationFriendId, EntityStore::shared().create<User>()), this,
        [this, generation](const std::shared_ptr<User> &user) { memberArrived(generation, user); },
        [this, generation](const Api::Error &) { memberFailed(generation); });
}

void ChatViewController::requestHistory(int size, const QString &mid, int page, Pages which)
{
    const int generation = m_generation;
    // Rows sent or received from now on are newer than the page asked for.
    const quint64 since = m_conversation.mark();
    // An older page goes in front of the row that was first when it was asked for, a newer one
    // after the row that was last. A page counted from the newest holds what it was asked for
    // only while no row came since.
    std::weak_ptr<Message> edge;
    if (which == Pages::Older && !m_conversation.isEmpty())
        edge = m_conversation.at(0).message;
    if (which == Pages::Newer && !m_conversation.isEmpty())
        edge = m_conversation.at(m_conversation.size() - 1).message;
    const std::optional<quint64> counted = mid.isEmpty() ? std::optional<quint64>(since) : std::nullopt;
    // "from" is always the signed-in member: the history is only asked for one's own talks.
    m_chatRequests.track(Api::call<MessageList>(
        ChatManager::historyOperation(m_currentUserId, m_friendId, size, page, mid), m_chatRequests.context(),
        [this, which, edge, since, size, counted](const MessageList &messages) {
            if (which == Pages::Older)
                olderPageArrived(edge, messages, size, counted);
            else if (which == Pages::Newer)
                newerPageArrived(edge, messages, counted);
            else
                historyArrived(messages, since);
        },
        [this, which, generation](const Api::Error &error) {
            qCInfo(lcMessages).noquote() << "history not loaded:" << error.fullDescription;
            if (which == Pages::Newer)
                m_newerOutstanding = false;
            else
                historyFailed(which == Pages::Older, generation);
        }));
}

void ChatViewController::requestThread(qint32 threadId)
{
    const int generation = m_generation;
    const quint64 since = m_conversation.mark();
    using Mails = std::optional<MessageManager::ThreadMails>;
    Api::call<Mails>(
        MessageManager::threadMailsOperation(threadId), this,
        [this, generation, since](const Mails &mails) {
            // An answer without a list is no thread: the spinner stops and the screen says so.
            if (mails)
                threadArrived(*mails, since);
            else
                historyFailed(false, generation);
        },
        [this, generation](const Api::Error &error) {
            qCInfo(lcMessages).noquote() << "mail thread not loaded:" << error.description;
            historyFailed(false, generation);
        });
}

void ChatViewController::requestStickerGroups()
{
    m_chatRequests.track(ChatManager::requestStickerGroups(
        m_chatRequests.context(), [this](const QList<StickerGroup> &groups) { stickerGroupsArrived(groups); },
        [this](const QString &) { stickersFailed(true); }, [this] { stickersFailed(true); }));
}

void ChatViewController::requestStickers(qint32 groupId)
{
    using Stickers = std::optional<QList<Sticker>>;
    // The group asked for is the one highlighted; its answer is filed under it, so a slow answer
    // for a group left since never replaces the stickers shown.
    const QString group = stickerGroupKey(groupId);
    m_highlightedStickerGroup = group;
    const auto filed = m_stickersByGroup.constFind(group);
    if (filed != m_stickersByGroup.constEnd())
        showStickers(*filed);
    // A failure, or an answer without a list, says so while its group is the one highlighted.
    const auto failed = [this, group] {
        if (group == m_highlightedStickerGroup && !m_stickersByGroup.contains(group))
            stickersFailed(true);
    };
    m_chatRequests.track(Api::call<Stickers>(
        ChatManager::stickersOperation(groupId), m_chatRequests.context(),
        [this, group, failed](const Stickers &stickers) {
            if (stickers)
                stickersArrived(group, *stickers);
            else
                failed();
        },
        [failed](const Api::Error &) { failed(); }));
}

void ChatViewController::olderPageArrived(const std::weak_ptr<Message> &first, const MessageList &messages, int asked,
                                          std::optional<quint64> mark)
{
    m_pullsOutstanding = qMax(0, m_pullsOutstanding - 1);
    // A page older than a row that is no longer the first (the rows were replaced since, or the
    // page came twice) would land in the wrong place.
    const std::shared_ptr<Message> wasFirst = first.lock();
    const bool inPlace = wasFirst && !m_conversation.isEmpty() && m_conversation.at(0).message == wasFirst &&
        (!mark || *mark == m_conversation.mark());
    if (inPlace)
        keepingPlace([&] { m_conversation.prependOlder(messages, asked); });
    if (m_pullsOutstanding == 0)
        m_messageTableView->stopRefreshAnimation();
    finishLoading();
    pageNearEdges();
}

void ChatViewController::newerPageArrived(const std::weak_ptr<Message> &last, const MessageList &messages,
                                          std::optional<quint64> mark)
{
    m_newerOutstanding = false;
    const std::shared_ptr<Message> wasLast = last.lock();
    const bool inPlace = wasLast && !m_conversation.isEmpty() &&
        m_conversation.at(m_conversation.size() - 1).message == wasLast && (!mark || *mark == m_conversation.mark());
    // A page in place that brings nothing new: the history has nothing more there, whatever was
    // counted; the newest page, asked at the end, tells what there is.
    if (inPlace)
        keepingPlace([&] {
            if (m_conversation.appendNewer(messages) == 0) {
                m_conversation.forgetNewerPagedOut();
                m_newestDue = true;
            }
        });
    pageNearEdges();
}

void ChatViewController::historyArrived(const MessageList &messages, quint64 since)
{
    // The newest page replaces nothing the member is reading: away from the end it is let go, the
    // rows after the ones in view come page by page as the member scrolls down, and the newest page
    // is asked again once they are at the end.
    m_newestDue = !messages.isEmpty() && !isAtEnd() && !m_conversation.isEmpty();
    if (!messages.isEmpty() && !m_newestDue) {
        takeArrivals();
        m_conversation.replaceAll(messages, since);
        m_layouts.clear();
        reloadMessages();
    }
    if (m_pullsOutstanding == 0)
        m_messageTableView->stopRefreshAnimation();
    finishLoading();
}

bool ChatViewController::isAtEnd() const
{
    if (m_conversation.newerPagedOut() > 0 || m_conversation.threadRowsBelow() > 0)
        return false;
    // Rows arriving carry the member to the last row by an animated move: under way, it counts.
    if (const std::optional<IndexPath> pending = m_messageTableView->pendingScrollRow())
        return pending->row >= m_conversation.size() - 1;
    const qreal end = m_messageTableView->contentHeight() - m_messageTableView->viewport()->height();
    return m_messageTableView->contentOffset() >= end - 1;
}

void ChatViewController::pageNearEdges()
{
    if (!m_messageTableView || m_conversation.isEmpty())
        return;
    TableView *table = m_messageTableView;
    const qreal view = table->viewport()->height();
    const qreal offset = table->contentOffset();
    // Rows that fit the view are not scrolled: a pull asks for older ones.
    if (table->contentHeight() <= view)
        return;
    const bool nearTop = offset < view;
    const bool nearEnd = offset > table->contentHeight() - 2 * view;
    if (m_conversation.holdsThread()) {
        if (nearTop && m_conversation.threadRowsAbove() > 0)
            keepingPlace([this] { m_conversation.pageLocally(-ScrollPageSize); });
        else if (nearEnd && m_conversation.threadRowsBelow() > 0)
            keepingPlace([this] { m_conversation.pageLocally(ScrollPageSize); });
        return;
    }
    if (chatMemberId() <= 0)
        return;
    if (nearTop && m_conversation.olderPagedOut() && m_pullsOutstanding == 0) {
        takeArrivals();
        if (const std::optional<Conversation::OlderPage> older = m_conversation.olderPage(ScrollPageSize)) {
            ++m_pullsOutstanding;
            requestHistory(older->size, older->mid, older->page, Pages::Older);
        }
    }
    if (nearEnd && !m_newerOutstanding) {
        if (const std::optional<Conversation::Page> newer = m_conversation.newerPage(ScrollPageSize)) {
            m_newerOutstanding = true;
            requestHistory(newer->size, newer->mid, newer->page, Pages::Newer);
        } else if (m_newestDue && isAtEnd()) {
            m_newestDue = false;
            requestHistory(FirstPageSize, QString());
        }
    }
}

void ChatViewController::fillGrownView()
{
    // A thread's window holds more rows than any view; rows received meanwhile come first, at the
    // end, on the next turn.
    TableView *table = m_messageTableView;
    if (m_mailMode || m_conversation.holdsThread() || table->contentHeight() > table->viewport()->height() ||
        m_conversation.isEmpty() || !m_arrivals.isEmpty() || chatMemberId() <= 0 || m_pullsOutstanding > 0)
        return;
    const std::shared_ptr<Message> first = m_conversation.at(0).message;
    if (m_grownFrom.lock() == first)
        return;
    // The older page goes in above the rows in view: the list, shorter than the view until then,
    // ends at its foot once the page fills it.
    if (const std::optional<Conversation::OlderPage> older = m_conversation.olderPage(ScrollPageSize)) {
        m_grownFrom = first;
        ++m_pullsOutstanding;
        requestHistory(older->size, older->mid, older->page, Pages::Older);
    }
}

void ChatViewController::keepingPlace(const std::function<void()> &change)
{
    TableView *table = m_messageTableView;
    // The keyboard's row in view stays in view: the member reading by the arrow keys goes on from it.
    const std::optional<IndexPath> keys = table->currentRow();
    const bool keysInView = keys && table->showsCurrentRow() && rowInView(*keys);
    // The first row in view, and where it shows.
    std::shared_ptr<Message> anchor;
    qreal screenY = 0;
    const QList<IndexPath> shown = table->indexPathsForVisibleRows();
    if (!shown.isEmpty() && shown.first().row < m_conversation.size()) {
        anchor = m_conversation.at(shown.first().row).message;
        screenY = table->rectForRow(shown.first()).top() - table->contentOffset();
    }
    change();
    reloadMessages();
    const int row = anchor ? m_conversation.indexOf(anchor.get()) : -1;
    if (row >= 0)
        table->setContentOffset(table->rectForRow(IndexPath{0, row}).top() - screenY);
    if (const std::optional<IndexPath> now = table->currentRow(); keysInView && now && !rowInView(*now))
        table->scrollToRow(*now, TableView::ScrollPosition::None, false);
}

bool ChatViewController::rowInView(const IndexPath &path) const
{
    const QRectF row = m_messageTableView->rectForRow(path);
    const qreal top = m_messageTableView->contentOffset();
    return row.top() >= top && row.bottom() <= top + m_messageTableView->viewport()->height();
}

void ChatViewController::historyFailed(bool older, int generation)
{
    if (older) {
        m_pullsOutstanding = qMax(0, m_pullsOutstanding - 1);
        if (m_pullsOutstanding == 0)
            m_messageTableView->stopRefreshAnimation();
        return;
    }
    if (generation == m_generation && m_conversation.isEmpty()) {
        m_historyFailed = true;
        showFailure(QStringLiteral("The conversation could not be loaded."));
    } else {
        m_activityIndicator->stopAnimating();
    }
}

// The thread came whole, read aside as plain records: its messages are made a slice per turn,
// newest first, so the window shows the thread's end at once and the older mails join the thread
// kept aside above it; the window moves over them as the member scrolls.
void ChatViewController::threadArrived(const MessageManager::ThreadMails &mails, quint64 since)
{
    if (mails.isEmpty()) {
        finishLoading();
        return;
    }
    if (!m_threadSlices)
        m_threadSlices = new SlicedAdoption(this);
    const qsizetype count = mails.size();
    auto made = std::make_shared<MessageList>();
    auto first = std::make_shared<bool>(true);
    // Mails still to come once the member signed out go nowhere.
    const MemberSession::Id session = MemberSession::current();
    m_threadSlices->start(
        count,
        [this, mails, made, count, session](qsizetype from, qsizetype to) {
            if (!MemberSession::goesOn(session)) {
                m_threadSlices->stop();
                return;
            }
            MessageList part;
            part.reserve(to - from);
            for (qsizetype i = count - to; i < count - from; ++i)
                part.append(MessageManager::threadMessageOf(mails.at(i)));
            part.append(*made);
            *made = std::move(part);
        },
        [this, made, first, since](qsizetype) {
            const MessageList slice = std::exchange(*made, {});
            if (std::exchange(*first, false)) {
                takeArrivals();
                m_conversation.setThread(slice, since);
                m_layouts.clear();
                reloadMessages();
                finishLoading();
                // The thread opens on its newest mail; scrolling up from there pages the rest in.
                scrollToLastRow(false);
                return;
            }
            // A member who reached the top of what had come, where a further push up scrolls
            // nothing, gets the older mails as they come.
            const bool waiting = m_conversation.threadRowsAbove() == 0;
            // A window the first slice did not fill takes the older mails in as they come.
            if (m_conversation.size() < Conversation::MaxRows)
                keepingPlace([&] {
                    m_conversation.prependToThread(slice);
                    m_conversation.pageLocally(-int(Conversation::MaxRows));
                });
            else
                m_conversation.prependToThread(slice);
            if (waiting)
                pageNearEdges();
        });
}

void ChatViewController::memberArrived(int generation, const std::shared_ptr<User> &user)
{
    if (generation != m_generation || !user)
        return;
    m_currentFriend = user;
    m_friendNameLabel->setText(Html::plainText(user->uFullName.value_or(QString())));
    setFriendAvatar(QImage());
    m_friendId = QString::number(friendNumber());
    if (m_mailMode) {
        if (m_notificationThreadId != 0)
            requestThread(m_notificationThreadId);
        else
            finishLoading();
        return;
    }
    m_currentUserId = QString::number(Settings::standard().integerForKey(QStringLiteral("userID")));
    m_conversation.setMemberId(m_currentUserId.toInt());
    requestHistory(PageSize, QString());
}

void ChatViewController::memberFailed(int generation)
{
    if (generation != m_generation)
        return;
    Alert::show(PushFailureTitle, PushFailureMessage, this);
    showFailure(QStringLiteral("The conversation could not be opened."));
}

void ChatViewController::reloadWhatFailed()
{
    if (m_historyFailed && !m_mailMode && chatMemberId() > 0) {
        m_historyFailed = false;
        m_failureLabel->hide();
        if (m_conversation.isEmpty())
            m_activityIndicator->startAnimating();
        requestHistory(PageSize, QString());
    }
    retryStickers();
}

void ChatViewController::finishLoading()
{
    m_messageTableView->show();
    m_activityIndicator->stopAnimating();
    m_failureLabel->hide();
}

void ChatViewController::showFailure(const QString &text)
{
    m_activityIndicator->stopAnimating();
    m_failureLabel->setText(text);
    m_failureLabel->show();
    m_failureLabel->raise();
}

qint32 ChatViewController::friendNumber() const
{
    if (m_currentFriend && m_currentFriend->uID.value_or(0) != 0)
        return m_currentFriend->uID.value_or(0);
    return m_notificationFriendId;
}

QString ChatViewController::formSubject() const
{
    // A conversation is about the member written to, by mail or by chat.
    const qint32 member = m_mailMode && m_currentMail ? m_currentMail->mUserID.value_or(0) : friendNumber();
    if (member <= 0)
        return {};
    return (m_mailMode ? QStringLiteral("mail/") : QStringLiteral("chat/")) + QString::number(member);
}

bool ChatViewController::takeUnsentText(const QString &text)
{
    if (!m_commentTextView)
        return false;
    Drafts::typeBack(m_commentTextView, text);
    return true;
}

qint32 ChatViewController::chatMemberId() const
{
    // The chat connection addresses the member shown, by that member's own id.
    return m_currentFriend ? m_currentFriend->uID.value_or(0) : 0;
}

bool ChatViewController::isFromFriend(qint32 userId) const
{
    return m_currentFriend && m_currentFriend->uID.has_value() && *m_currentFriend->uID == userId;
}

void ChatViewController::setFriendAvatar(const QImage &image)
{
    const QString url = m_currentFriend ? m_currentFriend->uImage.value_or(QString()) : QString();
    if (image.isNull()) {
        if (url == m_friendAvatarUrl && !m_friendAvatar.isNull())
            return;
        m_friendAvatarUrl = url;
        m_friendAvatar = QImage();
        // Loaded once and scaled once to its 30-point box, so rows only draw it.
        QPointer<ChatViewController> self(this);
        ImageLoader::shared().load(QUrl(url), this, [self, url](const QImage &loaded) {
            if (self && !loaded.isNull() && url == self->m_friendAvatarUrl)
                self->setFriendAvatar(loaded);
        });
        return;
    }
    const qreal ratio = devicePixelRatioF();
    m_friendAvatar = Global::defaultGlobal().imageAfterCrop(image, QSize(30, 30), ratio);
    for (TableViewCell *cell : m_messageTableView->visibleCells()) {
        if (auto *row = qobject_cast<ChatRowCell *>(cell); row && !row->avatarView()->isHidden())
            row->setAvatar(m_friendAvatar, true);
    }
}

// ---- the message list ----------------------------------------------------------------------------

const ChatRowLayout &ChatViewController::layoutAt(int row)
{
    const int memberId = m_currentUserId.toInt();
    // Rows of a page are the site's; a row added here is the chat's, or the member's own words.
    // The chat server keeps the member's own words as they were typed, so its history shows them
    // so too; a mail thread is the site's, stored in its form.
    const bool fromPage = m_conversation.at(row).added == 0;
    const bool mail = m_mailMode;
    return m_layouts.valueFor(m_conversation.at(row).message, [memberId, fromPage, mail](const Message &message) {
        const bool own = Conversation::isFrom(message, memberId);
        using Written = ChatRowLayout::Written;
        if (own && !(fromPage && mail))
            return ChatRowLayout::make(message, own, Written::Here);
        return ChatRowLayout::make(message, own, fromPage ? Written::Stored : Written::Relayed);
    });
}

int ChatViewController::numberOfRows(TableView *table, int)
{
    if (table == m_emoTableView)
        return int((m_currentStickers.size() + EmoCell::PerRow - 1) / EmoCell::PerRow);
    return m_conversation.size();
}

// Pages land above and below the rows and rows leave at either end: the keyboard's row and the row
// a move goes to follow their messages (live rows carry no id).
QVariant ChatViewController::identityOfRow(TableView *table, const IndexPath &path)
{
    if (table != m_messageTableView || path.row < 0 || path.row >= m_conversation.size())
        return {};
    return objectIdentity(m_conversation.at(path.row).message);
}

qreal ChatViewController::heightForRow(TableView *table, const IndexPath &path)
{
    if (table == m_emoTableView)
        return m_heightForEmotionPhoto + 10;
    return layoutAt(path.row).height;
}

TableViewCell *ChatViewController::cellForRow(TableView *table, const IndexPath &path)
{
    if (table == m_emoTableView) {
        auto *cell = static_cast<EmoCell *>(table->dequeueReusableCell(EmoCell::ReuseIdentifier));
        if (!cell) {
            cell = new EmoCell(m_widthForEmotionPhoto);
            for (CustomButton *button : cell->buttons())
                connect(button, &Button::clicked, this, [this, button] { stickerPressed(button); });
        }
        for (int k = 0; k < EmoCell::PerRow; ++k) {
            CustomButton *button = cell->buttons().at(k);
            const int index = path.row * EmoCell::PerRow + k;
            button->setCustomTag(index);
            if (index >= m_currentStickers.size()) {
                button->hide();
                continue;
            }
            button->show();
            loadFitted(button, QUrl(textOf(m_currentStickers.at(index).stickerImageUrl100)), m_widthForEmotionPhoto,
                       devicePixelRatioF());
        }
        return cell;
    }

    const Conversation::Row &row = m_conversation.at(path.row);
    const ChatRowLayout &layout = layoutAt(path.row);
    switch (layout.kind) {
    case Conversation::RowKind::Typing: {
        auto *cell = static_cast<ComposingCell *>(table->dequeueReusableCell(ComposingCell::ReuseIdentifier));
        if (!cell)
            cell = new ComposingCell;
        cell->setAvatar(m_friendAvatar, true);
        return cell;
    }
    case Conversation::RowKind::Sticker: {
        auto *cell = static_cast<ChatImageCell *>(table->dequeueReusableCell(ChatImageCell::ReuseIdentifier));
        if (!cell)
            cell = new ChatImageCell;
        cell->setAvatar(m_friendAvatar, !layout.own);
        cell->setSticker(row.message->mImageUrl.value_or(QString()), layout.own);
        cell->setDelivery(row.delivery);
        return cell;
    }
    case Conversation::RowKind::Text:
        break;
    }
    auto *cell = static_cast<ChatMessageCell *>(table->dequeueReusableCell(ChatMessageCell::ReuseIdentifier));
    if (!cell)
        cell = new ChatMessageCell;
    cell->setAvatar(m_friendAvatar, !layout.own);
    cell->setLayout(layout);
    cell->setDelivery(row.delivery);
    return cell;
}

void ChatViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    if (table == m_messageTableView && path.row < m_conversation.size() &&
        m_conversation.at(path.row).delivery == Conversation::Delivery::NotSent)
        resendRow(path.row);
    tableViewTapped();
}

void ChatViewController::reloadMessages()
{
    letGoOfDropped();
    m_messageTableView->reloadData();
    // Rows shown (an event or a send before the first answer, or after a failed one) are in view.
    if (!m_conversation.isEmpty()) {
        m_messageTableView->show();
        m_failureLabel->hide();
    }
}

bool ChatViewController::letGoOfDropped()
{
    const MessageList dropped = m_conversation.takeDropped();
    for (const std::shared_ptr<Message> &message : dropped) {
        m_layouts.remove(message.get());
        m_sentStickers.remove(message.get());
    }
    return !dropped.isEmpty();
}

void ChatViewController::scrollToLastRow(bool animated)
{
    if (m_conversation.isEmpty())
        return;
    m_messageTableView->scrollToRow(IndexPath{0, m_conversation.size() - 1}, TableView::ScrollPosition::Bottom,
                                    animated);
}

// ---- pull for older messages ---------------------------------------------------------------------

void ChatViewController::insertRowAtTop()
{
    if (m_mailMode)
        return;
    if (chatMemberId() <= 0) {
        m_messageTableView->stopRefreshAnimation();
        return;
    }
    m_currentUserId = QString::number(Settings::standard().integerForKey(QStringLiteral("userID")));
    m_friendId = QString::number(friendNumber());
    takeArrivals();
    const std::optional<Conversation::OlderPage> older = m_conversation.olderPage(PageSize);
    if (!older) {
        // Nothing shown came from the server (or nothing is shown): the newest page, which
        // holds whatever was sent from here.
        requestHistory(m_conversation.isEmpty() ? FirstPageSize : PageSize, QString());
        m_messageTableView->stopRefreshAnimation();
        return;
    }
    ++m_pullsOutstanding;
    requestHistory(older->size, older->mid, older->page, Pages::Older);
}

// ---- sending --------------------------------------------------------------------------------------

std::shared_ptr<Message> ChatViewController::ownMessage(const QString &text)
{
    auto message = EntityStore::shared().create<Message>();
    message->mText = text;
    message->mFrom = m_currentUserId;
    message->mTo = m_friendId;
    return message;
}

void ChatViewController::showNewestRows()
{
    if (m_conversation.holdsThread()) {
        m_conversation.showThreadEnd();
        return;
    }
    if (m_conversation.newerPagedOut() == 0)
        return;
    // Only rows on no server yet stay; the newest page comes back after them.
    m_conversation.replaceAll({}, m_conversation.mark());
    m_layouts.clear();
    requestHistory(FirstPageSize, QString());
}

void ChatViewController::insertOwnRow(const std::shared_ptr<Message> &message)
{
    takeArrivals();
    showNewestRows();
    // The row reads Sent only once the connection or the site took it.
    if (m_mailMode) {
        m_conversation.append(message);
        m_conversation.setDelivery(message.get(), Conversation::Delivery::Sending);
    } else {
        m_conversation.insertOwn(message, Conversation::Delivery::Sending);
    }
    reloadMessages();
    scrollToLastRow(true);
}

void ChatViewController::sendButtonPressed()
{
    if (!m_commentTextView)
        return;
    const QString text = m_commentTextView->text();
    if (text.isEmpty())
        return;
    const std::shared_ptr<Message> message = ownMessage(text);
    insertOwnRow(message);
    if (!deliver(message))
        markDelivery(message.get(), Conversation::Delivery::NotSent);
    m_commentTextView->setText(QString());
    // The friend's typing row went with the message: the next message's first key tells him again.
    m_sinceTypingNotice.invalidate();
}

void ChatViewController::stickerPressed(CustomButton *button)
{
    const int index = button ? button->customTag() : -1;
    if (index < 0 || index >= m_currentStickers.size())
        return;
    const Sticker &sticker = m_currentStickers.at(index);
    // A sticker the chat server gave no id for could never be sent.
    if (sticker.stickerId <= 0)
        return;
    const std::shared_ptr<Message> message = ownMessage(QString());
    message->mImageUrl = textOf(sticker.stickerUrl);
    m_sentStickers.insert(message, sticker.stickerId);
    insertOwnRow(message);
    if (!deliver(message))
        markDelivery(message.get(), Conversation::Delivery::NotSent);
}

// Hands one own row to the chat connection or the site's mail. False when it could not leave;
// otherwise the row is marked Sent or Not sent once the connection or the site answered.
bool ChatViewController::deliver(const std::shared_ptr<Message> &message)
{
    // The outcome may come after the row, or this screen, went.
    // Until then the conversation is being sent: leaving it asks nothing, and a message that did
    // not leave after the member left is told where they are (Drafts).
    // A failure the member sees (its row marked not sent, to send again) is theirs to keep: should
    // they leave before sending it again, it is kept and offered back like one that failed after
    // they left.
    const auto outcome = [guard = QPointer<ChatViewController>(this), row = std::weak_ptr<Message>(message),
                          text = message->mText.value_or(QString())](bool written, const QString &siteWords) {
        if (guard && Drafts::sendEnded(guard, written, siteWords) && !written)
            Drafts::failedWhileShown(guard, text, siteWords);
        const std::shared_ptr<Message> shown = row.lock();
        if (guard && shown)
            guard->markDelivery(shown.get(), written ? Conversation::Delivery::Sent : Conversation::Delivery::NotSent);
    };
    if (m_mailMode) {
        // Mail goes to the other member, never to "0" (nobody).
        if (m_friendId.toInt() <= 0) {
            qCWarning(lcMessages) << "mail not sent: the conversation has no member";
            return false;
        }
        // The thread is not sent: the site files the mail itself.
        Drafts::sendStarted(this, message->mText.value_or(QString()));
        Api::call<Api::Done>(
            MessageManager::sendMailOperation(m_friendId, message->mText.value_or(QString())), this,
            [outcome](const Api::Done &) {
                qCDebug(lcMessages) << "mail sent";
                outcome(true, {});
            },
            [outcome](const Api::Error &error) {
                qCInfo(lcMessages).noquote() << "mail not sent:" << error.description;
                outcome(false, Api::siteWords(error));
            });
        return true;
    }
    if (chatMemberId() <= 0) {
        qCWarning(lcMessages) << "message not sent: the conversation has no member";
        return false;
    }
    SocketClient &socket = SocketClient::defaultManager();
    socket.setSocketClientDelegate(this);
    Drafts::sendStarted(this, message->mText.value_or(QString()));
    const std::optional<qint32> sticker = m_sentStickers.find(message);
    // The chat connection says only whether the message went: no words of the site's.
    const auto delivered = [outcome](bool written) { outcome(written, {}); };
    const bool handed = sticker
        ? socket.sendStickerToFriend(*m_currentFriend, *sticker, delivered)
        : socket.sendMessageToFriend(*m_currentFriend, message->mText.value_or(QString()), delivered);
    if (!handed && Drafts::sendEnded(this, false))
        Drafts::failedWhileShown(this, message->mText.value_or(QString()), {});
    return handed;
}

void ChatViewController::resendRow(int row)
{
    if (row < 0 || row >= m_conversation.size())
        return;
    const std::shared_ptr<Message> message = m_conversation.at(row).message;
    if (!m_mailMode) {
        // The member's retry does not wait for the back-off: it opens the connection now (the
        // event waits while it is being set up, and is dropped if that fails).
        SocketClient &socket = SocketClient::defaultManager();
        if (!socket.isConnected())
            socket.openSocket();
    }
    markDelivery(message.get(), Conversation::Delivery::Sending);
    if (!deliver(message))
        markDelivery(message.get(), Conversation::Delivery::NotSent);
}

void ChatViewController::markDelivery(const Message *message, Conversation::Delivery delivery)
{
    const int row = m_conversation.setDelivery(message, delivery);
    if (row < 0)
        return;
    if (auto *cell = qobject_cast<ChatRowCell *>(m_messageTableView->cellForRow(IndexPath{0, row})))
        cell->setDelivery(delivery);
}

// ---- incoming events ------------------------------------------------------------------------------

void ChatViewController::receiveComposingFromChatUserId(qint32 userId)
{
    if (!isFromFriend(userId))
        return;
    takeArrivals();
    // Each notice keeps the row a while longer; one that is not followed up lets it go.
    m_typingRowTimer.start();
    if (m_conversation.endsWithTyping())
        return;
    m_conversation.appendTyping(Conversation::typingRow(userId, m_currentUserId));
    reloadMessages();
    scrollToLastRow(true);
}

void ChatViewController::receiveMessageWithMessageContent(const QString &content, qint32 userId)
{
    if (!isFromFriend(userId))
        return;
    auto message = EntityStore::shared().create<Message>();
    message->mText = content;
    message->mFrom = QString::number(userId);
    message->mTo = m_currentUserId;
    appendIncoming(message);
}

void ChatViewController::receiveStickerWithStickerUrl(const QString &stickerUrl, qint32 userId)
{
    if (!isFromFriend(userId))
        return;
    auto message = EntityStore::shared().create<Message>();
    message->mText = QString();
    message->mFrom = m_friendId;
    message->mTo = m_currentUserId;
    message->mImageUrl = stickerUrl;
    appendIncoming(message);
}

// A burst of events (thousands in a moment) becomes a few turns of rows inserted at the end, never a
// reload of every row per event.
void ChatViewController::appendIncoming(const std::shared_ptr<Message> &message)
{
    m_typingRowTimer.stop();
    Conversation::cutText(*message);
    // More than a window of them would push each other out of it as they are shown.
    m_arrivals.append(message);
    if (std::exchange(m_arrivalsDue, true))
        return;
    QMetaObject::invokeMethod(this, &ChatViewController::showArrivals, Qt::QueuedConnection);
}

void ChatViewController::showArrivals()
{
    m_arrivalsDue = false;
    if (m_arrivals.isEmpty())
        return;
    const int before = m_conversation.newerPagedOut();
    int from = moveArrivals(ArrivalRowsPerTurn);
    // Away from the end, rows received are only counted: they come as a page of newer rows.
    if (before > 0) {
        if (!m_arrivals.isEmpty()) {
            m_arrivalsDue = true;
            QMetaObject::invokeMethod(this, &ChatViewController::showArrivals, Qt::QueuedConnection);
        }
        return;
    }
    // Rows that left at the start move every row up.
    if (letGoOfDropped())
        from = 0;
    m_messageTableView->reloadRowsFrom(0, from);
    m_messageTableView->show();
    m_failureLabel->hide();
    scrollToLastRow(true);
    if (!m_arrivals.isEmpty()) {
        m_arrivalsDue = true;
        QMetaObject::invokeMethod(this, &ChatViewController::showArrivals, Qt::QueuedConnection);
    }
}

void ChatViewController::takeArrivals()
{
    if (!m_arrivals.isEmpty())
        moveArrivals(m_arrivals.size());
}

// Moves up to `count` rows received into the conversation, in place of the typing row; returns the
// row from which the conversation changed.
int ChatViewController::moveArrivals(qsizetype count)
{
    dropTypingRow();
    const int from = m_conversation.size();
    for (const std::shared_ptr<Message> &message : m_arrivals.take(count))
        m_conversation.append(message);
    return from;
}

bool ChatViewController::dropTypingRow()
{
    if (!m_conversation.endsWithTyping())
        return false;
    m_layouts.remove(m_conversation.at(m_conversation.size() - 1).message.get());
    m_conversation.removeTrailingTyping();
    return true;
}

void ChatViewController::removeTypingRow()
{
    if (dropTypingRow())
        reloadMessages();
}

// ---- the sticker panel ----------------------------------------------------------------------------

void ChatViewController::stickerGroupsArrived(const QList<StickerGroup> &groups)
{
    if (groups.isEmpty() || !m_emoCategoryScrollView)
        return;
    m_currentStickerGroups = groups;
    QWidget *strip = m_emoCategoryScrollView->widget();
    qDeleteAll(m_groupButtons);
    m_groupButtons.clear();
    strip->resize(int(groups.size()) * StripHeight, StripHeight);
    // Pictures at the screen's resolution: the 100-pixel one on a dense screen.
    const bool dense = qFuzzyCompare(devicePixelRatioF(), 2.0);
    for (int i = 0; i < groups.size(); ++i) {
        auto *button = new CustomButton(strip);
        button->setGeometry(i * StripHeight, 0, StripHeight, StripHeight);
        button->setBackgroundImage(QStringLiteral("stickergroup_bg"));
        button->setImageEdgeInsets(QMargins(10, 10, 10, 10));
        button->setCustomTag(i);
        connect(button, &Button::clicked, this, [this, button] { stickerGroupBtnPressed(button); });
        const StickerGroup &group = groups.at(i);
        // The picture fills the button inside its insets of 10.
        loadFitted(button, QUrl(textOf(dense ? group.stickerGroupUrl100 : group.stickerGroupUrl50)), StripHeight - 20,
                   dense ? 2.0 : 1.0);
        button->show();
        m_groupButtons.append(button);
    }
    m_groupButtons.first()->setBackgroundImage(QStringLiteral("stickergroup_active_bg"));
    stickersFailed(false);
    m_highlightedGroupIndex = 0;
    requestStickers(groups.first().stickerGroupId);
}

void ChatViewController::stickerGroupBtnPressed(CustomButton *button)
{
    if (!button)
        return;
    for (CustomButton *other : std::as_const(m_groupButtons)) {
        if (other != button)
            other->setBackgroundImage(QStringLiteral("stickergroup_bg"));
    }
    button->setBackgroundImage(QStringLiteral("stickergroup_active_bg"));
    button->setBackgroundImage(QStringLiteral("stickergroup_active_bg"), Button::Selected);
    const int index = button->customTag();
    if (index >= 0 && index < m_currentStickerGroups.size()) {
        m_highlightedGroupIndex = index;
        stickersFailed(false);
        requestStickers(m_currentStickerGroups.at(index).stickerGroupId);
    }
}

QString ChatViewController::stickerGroupKey(qint32 groupId)
{
    return QString::number(groupId);
}

void ChatViewController::stickersArrived(const QString &group, const QList<Sticker> &stickers)
{
    if (stickers.isEmpty() || !m_emoTableView)
        return;
    m_stickersByGroup.insert(group, stickers);
    if (group == m_highlightedStickerGroup)
        showStickers(stickers);
}

void ChatViewController::stickersFailed(bool failed)
{
    if (!m_stickerFailureLabel)
        return;
    m_stickerFailureLabel->setVisible(failed);
    if (failed) {
        m_stickerFailureLabel->setGeometry(m_emoTableView->rect().adjusted(20, 0, -20, 0));
        // What shows is the failure, not the stickers of another group.
        m_currentStickers.clear();
        m_emoTableView->reloadData();
        m_stickerFailureLabel->raise();
    }
}

void ChatViewController::retryStickers()
{
    if (!m_stickerFailureLabel || m_stickerFailureLabel->isHidden())
        return;
    stickersFailed(false);
    if (m_currentStickerGroups.isEmpty())
        requestStickerGroups();
    else if (m_highlightedGroupIndex < m_currentStickerGroups.size())
        requestStickers(m_currentStickerGroups.at(m_highlightedGroupIndex).stickerGroupId);
}

void ChatViewController::showStickers(const QList<Sticker> &stickers)
{
    if (!m_emoTableView)
        return;
    stickersFailed(false);
    m_currentStickers = stickers;
    m_emoTableView->reloadData();
    // The table is only visible while the panel is open.
    if (!m_isEmotionNeedToShow)
        m_emoTableView->show();
}

void ChatViewController::setPanelVisible(bool visible)
{
    if (!m_emoTableView)
        return;
    m_emoTableView->setVisible(visible);
    m_emoCategoryScrollView->setVisible(visible);
    if (visible) {
        m_emoTableView->raise();
        m_emoCategoryScrollView->raise();
        // A panel that could not be filled asks again as it opens.
        retryStickers();
    }
}

void ChatViewController::emoButtonPressed()
{
    if (!m_emoTableView)
        return;
    m_isEmotionButtonPressed = true;
    if (m_isKeyboardShowed) {
        // The panel takes the keyboard's place; the bar stays where the keyboard put it.
        Keyboard::dismiss(this);
        Keyboard::shared().hide();
        m_isKeyboardShowed = false;
        const int barBottom = m_commentView->geometry().bottom() + 1;
        m_emoTableView->setGeometry(0, barBottom, width(), height() - StripHeight - barBottom);
        setPanelVisible(true);
        m_isEmotionNeedToShow = false;
    } else if (m_isEmotionNeedToShow) {
        const int barTop = height() - PanelHeight - InputBarHeight;
        moveInputBar(barTop, 0, QStringLiteral("Sticker Panel Slide up"));
        m_emoTableView->setGeometry(0, barTop + InputBarHeight, width(), PanelHeight - StripHeight);
        setPanelVisible(true);
        m_isEmotionNeedToShow = false;
    } else {
        setPanelVisible(false);
        m_isEmotionNeedToShow = true;
        m_commentTextView->setFocus(Qt::OtherFocusReason);
        // Without a window that has the focus there is no focus change to follow.
        if (!Keyboard::shared().isVisible())
            Keyboard::shared().show(window());
        // A keyboard that takes no room (a desktop's) posts nothing: the bar goes down by itself.
        if (Keyboard::shared().height() == 0)
            moveInputBar(height() - InputBarHeight, 0, QStringLiteral("Comment View Slide Down"));
    }
}

void ChatViewController::tableViewTapped()
{
    if (m_isEmotionButtonPressed && m_commentView) {
        m_isKeyboardShowed = false;
        setPanelVisible(false);
        m_isEmotionNeedToShow = true;
        moveInputBar(height() - InputBarHeight, 500, QStringLiteral("Comment View Slide Down"));
    }
    m_isEmotionButtonPressed = false;
    Keyboard::dismiss(this);
}

// ---- keyboard -------------------------------------------------------------------------------------

void ChatViewController::keyboardWillShow(const NamedNotification &note)
{
    if (!isOnScreen() || !m_commentView)
        return;
    m_isKeyboardShowed = true;
    setPanelVisible(false);
    m_isEmotionNeedToShow = true;
    // The keyboard's height from its starting frame.
    const int keyboard = note.userInfo.value(Keyboard::FrameBeginKey).toRect().height();
    const int duration = int(note.userInfo.value(Keyboard::DurationKey).toDouble() * 1000);
    moveInputBar(height() - keyboard - InputBarHeight, duration, QStringLiteral("Comment View Slide up"));
}

void ChatViewController::keyboardWillHide(const NamedNotification &note)
{
    if (!isOnScreen() || !m_commentView || m_isEmotionButtonPressed)
        return;
    m_isKeyboardShowed = false;
    setPanelVisible(false);
    m_isEmotionNeedToShow = true;
    const int duration = int(note.userInfo.value(Keyboard::DurationKey).toDouble() * 1000);
    moveInputBar(height() - InputBarHeight, duration, QStringLiteral("Comment View Slide Down"));
}

void ChatViewController::moveInputBar(int top, int durationMs, const QString &animationName)
{
    // `top` is where a one-line bar would begin; a taller one begins higher by its growth.
    QRect target = m_commentView->geometry();
    target.moveTop(top - m_inputGrowth);
    Animations::animate(animationName, m_commentView, {}, Animations::ViewState::frame(target),
                        Animations::scaled(durationMs));
    // The list ends at the bar, its newest row still in view.
    QRect list = m_messageTableView->geometry();
    list.setBottom(top - m_inputGrowth - 1);
    m_messageTableView->setGeometry(list);
    scrollToLastRow(false);
}

bool ChatViewController::eventFilter(QObject *watched, QEvent *event)
{
    // A conversation at its end stays at its end when the list grows or shrinks.
    // The filter sees the new size before the list does, while its scroll range is still the old
    // one: the list takes it, then goes back to its end.
    if (m_messageTableView && watched == m_messageTableView && event->type() == QEvent::Resize && isAtEnd() &&
        !m_conversation.isEmpty()) {
        const bool filled = m_messageTableView->contentHeight() > m_messageTableView->viewport()->height();
        static_cast<QObject *>(m_messageTableView)->event(event);
        scrollToLastRow(false);
        if (filled)
            fillGrownView();
        return true;
    }
    if (m_messageTableView && watched == m_messageTableView->viewport() && event->type() == QEvent::MouseButtonRelease)
        tableViewTapped();
    return ViewController::eventFilter(watched, event);
}

void ChatViewController::commentTextEdited()
{
    // The member typing, not the field getting the focus (a focus comes back with the window)
    // and not the field emptied after a send. While he goes on typing, the notice repeats now and
    // then so the friend's typing row stays.
    if (m_mailMode || chatMemberId() <= 0 || m_commentTextView->document()->isEmpty())
        return;
    if (m_sinceTypingNotice.isValid() && !m_sinceTypingNotice.hasExpired(TypingNoticeIntervalMs))
        return;
    m_sinceTypingNotice.start();
    SocketClient &socket = SocketClient::defaultManager();
    socket.setSocketClientDelegate(this);
    socket.composingMessageTo(*m_currentFriend, 0);
}

// ---- leaving --------------------------------------------------------------------------------------

void ChatViewController::backButtonPressed()
{
    // The chat server's answers still on their way reach nobody.
    m_chatRequests.cancelAll();
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void ChatViewController::profileBtnPressed()
{
    if (!m_currentFriend)
        return;
    RouteOpener::open(this, Routes::profile(m_currentFriend->uID.value_or(0)));
}
