#pragma once

#include "core/rowcache.h"
#include "messages/arrivals.h"
#include "messages/chatcells.h"
#include "messages/chatmanager.h"
#include "messages/conversation.h"
#include "messages/messagemanager.h"
#include "messages/requestgroup.h"
#include "messages/socketclient.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ActivityIndicator;
class Button;
class ChatOfflineNotice;
class CustomButton;
class CustomTextView;
class ImageView;
class Mail;
class QLabel;
class QScrollArea;
class User;
struct NamedNotification;

// The one-to-one conversation, live over the chat server or by site mail (the mode the session
// is in when the screen loads). Chat mode: the newest page of the history, older pages on a pull,
// messages, stickers and typing rows both ways, and the sticker panel under the input bar. Mail
// mode: the thread, and each text sent as a mail to the other member.
//
// Opened with the other member (`currentFriend`), in mail mode with the thread (`currentMail`),
// or from a push with the member's and thread's ids, in which case the member is loaded first.
class ChatViewController : public ViewController,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public SocketClientDelegate
{
    Q_OBJECT
public:
    static constexpr int InputBarHeight = 55;
    // The field grows with the message up to this many lines, then scrolls.
    static constexpr int InputMaximumLines = 4;
    // The sticker panel takes the keyboard's place.
    static constexpr int PanelHeight = 216;
    static constexpr int StripHeight = 50;
    static constexpr int PageSize = 6;
    static constexpr int FirstPageSize = 10;
    // Rows a page asks for, or moves over a thread kept aside, as the member scrolls to rows the
    // window let go; asked for while the view is within a screen of the window's edge.
    static constexpr int ScrollPageSize = 50;
    // A typing notice goes out when the member types, again at most this often while he goes on.
    static constexpr int TypingNoticeIntervalMs = 3000;
    // The friend's typing row goes this long after his last notice (his notices repeat sooner
    // while he types).
    static constexpr int TypingRowLifetimeMs = 6000;
    // Rows received that one turn of the event loop adds to the conversation; more wait their turn.
    static constexpr int ArrivalRowsPerTurn = 100;
    // Rows received and not yet shown, at most (and Arrivals::MaxBytes of them).
    static constexpr qsizetype MaxArrivals = Arrivals::MaxCount;
    static inline const QString PushFailureTitle = QStringLiteral("Server Connection Problem");
    static inline const QString PushFailureMessage = QStringLiteral("Calm down and try");

    explicit ChatViewController(QWidget *parent = nullptr);
    ~ChatViewController() override;

    void setCurrentFriend(const std::shared_ptr<User> &user) { m_currentFriend = user; }
    std::shared_ptr<User> currentFriend() const { return m_currentFriend; }
    void setCurrentMail(const std::shared_ptr<Mail> &mail) { m_currentMail = mail; }
    std::shared_ptr<Mail> currentMail() const { return m_currentMail; }
    void setIsUserBlocked(bool blocked) { m_isUserBlocked = blocked; }
    bool isUserBlocked() const { return m_isUserBlocked; }
    void setNotificationFriendId(qint32 id) { m_notificationFriendId = id; }
    qint32 notificationFriendId() const { return m_notificationFriendId; }
    void setNotificationThreadId(qint32 id) { m_notificationThreadId = id; }
    qint32 notificationThreadId() const { return m_notificationThreadId; }

    // The mode the views were built in.
    bool isMailMode() const { return m_mailMode; }
    const Conversation &conversation() const { return m_conversation; }
    // Rows received and not yet shown.
    const QList<std::shared_ptr<Message>> &arrivals() const { return m_arrivals.messages(); }
    QString currentUserId() const { return m_currentUserId; }
    QString friendId() const { return m_friendId; }
    // A pull for older messages is on its way.
    bool shouldViewMoreMessage() const { return m_pullsOutstanding > 0; }
    bool isKeyboardShowed() const { return m_isKeyboardShowed; }
    bool isEmotionButtonPressed() const { return m_isEmotionButtonPressed; }
    bool isEmotionNeedToShow() const { return m_isEmotionNeedToShow; }
    const QList<StickerGroup> &currentStickerGroups() const { return m_currentStickerGroups; }
    const QList<Sticker> &currentStickers() const { return m_currentStickers; }
    int widthForEmotionPhoto() const { return m_widthForEmotionPhoto; }
    int heightForEmotionPhoto() const { return m_heightForEmotionPhoto; }

    void backButtonPressed();
    void profileBtnPressed();
    void sendButtonPressed();
    // Pull to load older messages.
    void insertRowAtTop();
    void tableViewTapped();
    void emoButtonPressed();
    void stickerGroupBtnPressed(CustomButton *button);
    void stickerPressed(CustomButton *button);
    // Sends an own row that did not leave once more.
    void resendRow(int row);

    QWidget *topBarView() const { return m_topBarView; }
    QLabel *friendNameLabel() const { return m_friendNameLabel; }
    Button *profileBtn() const { return m_profileBtn; }
    QWidget *commentView() const { return m_commentView; }
    CustomTextView *commentTextView() const { return m_commentTextView; }
    Button *sendButton() const { return m_sendButton; }
    Button *emoButton() const { return m_emoButton; }
    TableView *messageTableView() const { return m_messageTableView; }
    QLabel *blockUserLabel() const { return m_blockUserLabel; }
    ImageView *blockImageView() const { return m_blockImageView; }
    ActivityIndicator *activityIndicator() const { return m_activityIndicator; }
    // Shown when the conversation could not be loaded.
    QLabel *failureLabel() const { return m_failureLabel; }
    // Says when live chat is offline (chat mode only).
    ChatOfflineNotice *offlineNotice() const { return m_offlineNotice; }
    TableView *emoTableView() const { return m_emoTableView; }
    QScrollArea *emoCategoryScrollView() const { return m_emoCategoryScrollView; }
    const QList<CustomButton *> &stickerGroupButtons() const { return m_groupButtons; }
    // Over the sticker table while the groups or the highlighted group's stickers could not be
    // loaded; a click on it, or opening the panel again, asks again.
    QLabel *stickerFailureLabel() const { return m_stickerFailureLabel; }

    // TableViewDataSource / TableViewDelegate (the message list and the sticker table)
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

    // A conversation's message bar is its form: a message that failed after the member left comes
    // back in it when the conversation with the same member opens again.
    QString formSubject() const override;
    bool takeUnsentText(const QString &text) override;

    // SocketClientDelegate
    void receiveComposingFromChatUserId(qint32 userId) override;
    void receiveMessageWithMessageContent(const QString &content, qint32 userId) override;
    void receiveStickerWithStickerUrl(const QString &stickerUrl, qint32 userId) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTopBar();
    void buildInputBar();
    void buildBlockedNotice();
    void buildStickerPanel();
    void loadConversation();
    void startPushEntry();
    // Which rows a history request is for: the newest page, a page before the first row held or
    // one after the last.
    enum class Pages { Newest, Older, Newer };
    void requestHistory(int size, const QString &mid, int page = 1, Pages which = Pages::Newest);
    void requestThread(qint32 threadId);
    void requestStickerGroups();
    void requestStickers(qint32 groupId);

    // Answers, filed under what asked: the newest page, or an older page that goes in front of the
    // row that was first when it was asked for; `generation` is the load that asked.
    void historyArrived(const MessageList &messages, quint64 since);
    // A page lands only next to the row it was asked after, and a page counted from the newest
    // only if no row came since (`mark`): else it is asked again as the member scrolls.
    void olderPageArrived(const std::weak_ptr<Message> &first, const MessageList &messages, int asked,
                          std::optional<quint64> mark);
    void newerPageArrived(const std::weak_ptr<Message> &last, const MessageList &messages, std::optional<quint64> mark);
    // Pages rows in as the view nears an edge of the window beyond which rows went out.
    void pageNearEdges();
    // Applies `change` to the rows, the rows in view staying where they are on the screen.
    void keepingPlace(const std::function<void()> &change);
    bool isAtEnd() const;
    // A chat view at its end whose rows filled it, grown past them, asks for the rows above them
    // as a pull would.
    void fillGrownView();
    // Lets go of what was kept for rows that left the window; true when any did.
    bool letGoOfDropped();
    bool rowInView(const IndexPath &path) const;
    void historyFailed(bool older, int generation);
    void threadArrived(const MessageManager::ThreadMails &mails, quint64 since);
    void memberArrived(int generation, const std::shared_ptr<User> &user);
    void memberFailed(int generation);
    void stickerGroupsArrived(const QList<StickerGroup> &groups);
    void stickersArrived(const QString &group, const QList<Sticker> &stickers);
    void showStickers(const QList<Sticker> &stickers);
    void stickersFailed(bool failed);
    void retryStickers();
    static QString stickerGroupKey(qint32 groupId);
    void finishLoading();
    // The member writes from the end of the conversation: the window goes back to its newest rows.
    void showNewestRows();
    // Asks again for the newest page and the stickers when their load failed.
    void reloadWhatFailed();
    void showFailure(const QString &text);

    std::shared_ptr<Message> ownMessage(const QString &text);
    void insertOwnRow(const std::shared_ptr<Message> &message);
    void appendIncoming(const std::shared_ptr<Message> &message);
    // Adds the rows that arrived since the last turn, at most ArrivalRowsPerTurn of them, as rows
    // inserted at the end, with one scroll; the rest follow on the next turns.
    void showArrivals();
    // Puts every row still waiting into the conversation at once, before another change to it.
    void takeArrivals();
    int moveArrivals(qsizetype count);
    bool dropTypingRow();
    void removeTypingRow();
    void commentTextEdited();
    bool deliver(const std::shared_ptr<Message> &message);
    void markDelivery(const Message *message, Conversation::Delivery delivery);
    void reloadMessages();
    void scrollToLastRow(bool animated);
    // The id live chat sends to: the shown member's, 0 when there is none.
    qint32 chatMemberId() const;
    bool isFromFriend(qint32 userId) const;
    qint32 friendNumber() const;
    void setFriendAvatar(const QImage &image);
    const ChatRowLayout &layoutAt(int row);

    void keyboardWillShow(const NamedNotification &note);
    void keyboardWillHide(const NamedNotification &note);
    void moveInputBar(int top, int durationMs, const QString &animationName);
    // Fits the field to the lines of the message (at most InputMaximumLines), the bar growing
    // upward from where it stands.
    void fitInputToText();
    void layoutInputBar();
    void setPanelVisible(bool visible);
    int inputBarBottomLimit() const;

    // Set by the opener.
    std::shared_ptr<User> m_currentFriend;
    std::shared_ptr<Mail> m_currentMail;
    bool m_isUserBlocked = false;
    qint32 m_notificationFriendId = 0;
    qint32 m_notificationThreadId = 0;

    bool m_mailMode = false;
    Conversation m_conversation;
    RowCache<Message, ChatRowLayout> m_layouts;
    // Rows received and not yet added to the conversation; showArrivals() is due on the next turn
    // while it holds any.
    Arrivals m_arrivals;
    bool m_arrivalsDue = false;
    // The sticker each own sticker row stands for, to send it again.
    RowCache<Message, qint32> m_sentStickers;
    QString m_currentUserId;
    QString m_friendId;
    int m_pullsOutstanding = 0;
    // The first row held when older rows were last asked for a grown view: asked once for it, so
    // a conversation with nothing older is not asked again at every step of a drag.
    std::weak_ptr<Message> m_grownFrom;
    // A page of rows after the last one held is on its way.
    bool m_newerOutstanding = false;
    // The newest page came while the member read older rows: it is asked again at the end.
    bool m_newestDue = false;
    // The newest page failed and nothing is shown: "could not be loaded" stands.
    bool m_historyFailed = false;
    int m_generation = 0;
    // A long mail thread's messages made a slice per turn, newest first.
    SlicedAdoption *m_threadSlices = nullptr;
    // Context of the chat server's requests (history, stickers), replaced when the member leaves
    // so their answers reach nobody.
    RequestGroup m_chatRequests;
    QTimer m_typingRowTimer;
    QElapsedTimer m_sinceTypingNotice;
    QImage m_friendAvatar;
    QString m_friendAvatarUrl;

    // How much taller than InputBarHeight the bar is for the lines of the message.
    int m_inputGrowth = 0;
    bool m_isKeyboardShowed = false;
    bool m_isEmotionButtonPressed = false;
    bool m_isEmotionNeedToShow = true;
    QList<StickerGroup> m_currentStickerGroups;
    QList<Sticker> m_currentStickers;
    // Each group's stickers as its answer brought them, and the group highlighted now.
    QHash<QString, QList<Sticker>> m_stickersByGroup;
    QString m_highlightedStickerGroup;
    // The highlighted group's place in the strip, to ask for its stickers again.
    int m_highlightedGroupIndex = 0;
    QLabel *m_stickerFailureLabel = nullptr;
    int m_widthForEmotionPhoto = 0;
    int m_heightForEmotionPhoto = 0;

    QWidget *m_topBarView = nullptr;
    QLabel *m_friendNameLabel = nullptr;
    Button *m_profileBtn = nullptr;
    QWidget *m_commentView = nullptr;
    CustomTextView *m_commentTextView = nullptr;
    Button *m_sendButton = nullptr;
    Button *m_emoButton = nullptr;
    TableView *m_messageTableView = nullptr;
    QLabel *m_blockUserLabel = nullptr;
    ImageView *m_blockImageView = nullptr;
    ActivityIndicator *m_activityIndicator = nullptr;
    QLabel *m_failureLabel = nullptr;
    ChatOfflineNotice *m_offlineNotice = nullptr;
    TableView *m_emoTableView = nullptr;
    QScrollArea *m_emoCategoryScrollView = nullptr;
    QList<CustomButton *> m_groupButtons;
};
