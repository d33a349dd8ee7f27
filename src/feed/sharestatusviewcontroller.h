#pragma once

#include "core/rowcache.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class Button;
class ImageView;
class QLabel;
class TextLabel;
class QAction;
class QLineEdit;
class QTimer;
class User;
struct NamedNotification;

// What the share screen shows of the item shared: a heading, a few lines and a picture, each
// plain text already (or an address); an empty part is left out.
struct SharePreview
{
    QString heading;
    QString text;
    QString pictureLink;
};

// The wall page of the share screen: the target (the member's own wall or friends' walls), the
// friend search with its list of choices, and the comment that goes with the share.
class ShareStatusViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    // Chosen friends keyed by their row in the last search result ("0", "1", ...).
    using FriendChoice = QMap<QString, std::shared_ptr<User>>;
    // A search runs this long after the last change of the search text.
    static constexpr int SearchDelayMs = 1000;

    explicit ShareStatusViewController(QWidget *parent = nullptr);
    ~ShareStatusViewController() override;

    // Builds the parts made in code for the page's current size; called once the page has its frame.
    void loadSubView();

    void setIsPostOnYourWall(bool onYourWall) { m_isPostOnYourWall = onYourWall; }
    bool isPostOnYourWall() const { return m_isPostOnYourWall; }
    const FriendChoice &selectedFriendDict() const { return m_selectedFriendDict; }
    const QList<std::shared_ptr<User>> &searchedFriends() const { return m_searchedFriends; }
    // How many of the friends found have their name worked out for a row.
    int namesShown() const { return m_shownNames.size(); }

    Button *yourWallButton() const { return m_yourWallButton; }
    Button *friendWallButton() const { return m_friendWallButton; }
    QLineEdit *searchTextField() const { return m_searchTextField; }
    QLineEdit *commentTextField() const { return m_commentTextField; }
    QWidget *commentView() const { return m_commentView; }
    TableView *friendTableView() const { return m_friendTableView; }
    // The item shared, between the targets and the comment (after loadSubView()).
    void setPreview(const SharePreview &preview);
    QWidget *previewView() const { return m_previewView; }
    TextLabel *previewHeading() const { return m_previewHeading; }
    TextLabel *previewText() const { return m_previewText; }
    ImageView *previewPicture() const { return m_previewPicture; }

    void yourWallButtonPressed();
    void yourFriendWallBtnPressed();
    // Starts a friend search for `text` now.
    void searchWithString(const QString &text);
    // A search result: replaces the list and forgets the choices made in the previous one.
    void getFriendsSuccessfullyWith(const QList<std::shared_ptr<User>> &friends);

    // TableViewDataSource / TableViewDelegate (the friend list)
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keyboardWillShow(const NamedNotification &note);
    void keyboardWillHide(const NamedNotification &note);
    void moveCommentField(int y, const NamedNotification &note, const QString &animationName);
    void styleTarget(Button *button, bool chosen);
    // The friends found go, a long list of them a slice per turn, with `found` in their place.
    void replaceFound(QList<std::shared_ptr<User>> found);

    bool m_isPostOnYourWall = true;
    QList<std::shared_ptr<User>> m_searchedFriends;
    // The friends' names as shown, decoded as their rows are first shown, not as a long answer
    // lands, and let go of with the search they came from.
    RowCache<User, QString> m_shownNames;
    FriendChoice m_selectedFriendDict;

    Button *m_yourWallButton = nullptr;
    Button *m_friendWallButton = nullptr;
    QLineEdit *m_searchTextField = nullptr;
    QWidget *m_commentView = nullptr;
    QLineEdit *m_commentTextField = nullptr;
    TableView *m_friendTableView = nullptr;
    QWidget *m_previewView = nullptr;
    TextLabel *m_previewHeading = nullptr;
    TextLabel *m_previewText = nullptr;
    ImageView *m_previewPicture = nullptr;
    QAction *m_searchAction = nullptr;
    QTimer *m_searchTimer = nullptr;
    int m_searches = 0;
    bool m_subViewsLoaded = false;
};
