#pragma once

#include "core/entities.h"
#include "core/rowcache.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"

#include <QHash>
#include <QString>
#include <QTimer>

#include <memory>

class ActivityIndicator;
class Button;
class ChatOfflineNotice;
class ImageView;
class QLabel;
class QLineEdit;

// One friend of the chat-friend list: picture, name and the online marker.
class ChatListCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("ChatListCellID");
    static constexpr int RowHeight = 58;

    explicit ChatListCell(QWidget *parent = nullptr);

    ImageView *friendImageView() const { return m_friendImageView; }
    QLabel *friendNameLabel() const { return m_friendNameLabel; }
    ImageView *activeImageView() const { return m_activeImageView; }

protected:
    void layoutSubviews() override;

private:
    ImageView *m_friendImageView;
    QLabel *m_friendNameLabel;
    ImageView *m_activeImageView;
};

// The right panel of the shell: the member's friends page by page, each with an online marker in
// chat mode, under a search field that searches them one second after the member stops typing.
// A tapped friend opens the conversation (chat mode) or the friend's profile (mail mode), pushed
// over the whole shell. Every appearance loads page 1 of the friends again.
//
// Every request that replaces the rows (a load, a pull, a search) supersedes the ones before it:
// an answer that arrives after a newer one was asked for is dropped, so a slow search never
// replaces newer results, nor a slow page of friends newer search results.
class ChatFriendListViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int SearchDelayMs = 1000;
    static inline const QString NoFriendText = QStringLiteral("Friends Not Found");

    explicit ChatFriendListViewController(QWidget *parent = nullptr);
    ~ChatFriendListViewController() override;

    const UserList &currentFriends() const { return m_currentFriends; }
    int page() const { return m_page; }
    bool isShouldRefreshTable() const { return m_isShouldRefreshTable; }
    QString currentSearchString() const { return m_currentSearchString; }
    bool isMailMode() const { return m_mailMode; }
    // A search is waiting for its second to pass.
    bool isSearchPending() const { return m_searchTimer.isActive(); }

    TableView *friendTableView() const { return m_friendTableView; }
    QLabel *noFriendLabel() const { return m_noFriendLabel; }
    QLineEdit *searchTextField() const { return m_searchTextField; }
    Button *searchButton() const { return m_searchButton; }
    ActivityIndicator *activityIndicator() const { return m_activityIndicator; }
    // Says when live chat is offline (chat mode only).
    ChatOfflineNotice *offlineNotice() const { return m_offlineNotice; }

    // Pull-to-refresh and load-more.
    void insertRowAtTop();
    void insertRowAtBottom();
    // The search request for `text`, as the debounce runs it.
    void searchWithString(const QString &text);

    // TableViewDataSource / TableViewDelegate
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;
    void didScroll(TableView *table) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void searchTextEdited(const QString &text);
    void searchReturnPressed();
    void requestFriends(qint32 userId, int page, bool replaces);
    void friendsAnswered(const UserList &friends, bool replaces);
    void friendsFailed();
    void stopSupersededSpinner(bool replaces);
    void searchAnswered(const UserList &friends);
    void showRows();
    void showEmptyState();
    void stopSpinners();
    const QString &shownName(const std::shared_ptr<User> &user);

    UserList m_currentFriends;
    int m_page = 1;
    bool m_isShouldRefreshTable = false;
    QString m_currentSearchString;
    bool m_mailMode = false;
    // Counts the requests that replace the rows; an answer to an older one is dropped.
    quint64 m_generation = 0;
    RowCache<User, QString> m_shownNames;
    QTimer m_searchTimer;

    TableView *m_friendTableView = nullptr;
    QLabel *m_noFriendLabel = nullptr;
    ChatOfflineNotice *m_offlineNotice = nullptr;
    QWidget *m_zeroFooterView = nullptr;
    QLineEdit *m_searchTextField = nullptr;
    ImageView *m_searchBackground = nullptr;
    Button *m_searchButton = nullptr;
    ImageView *m_lineBreakImageView = nullptr;
    ActivityIndicator *m_activityIndicator = nullptr;
};
