/*
 * Runs the share screen. Two buttons choose the member's own wall or friends' walls, a search
 * field finds friends by name for a checkable table, a preview box shows the shared item, and a
 * comment field sits at the bottom. viewDidLoad makes the buttons, fields and search timer.
 * loadSubView first ensures the view is loaded, then, once only, lays everything out from the
 * current size and adds the table, the preview and the keyboard observers. Typing restarts a
 * single-shot timer, and only the latest search's answer refills the list, which also clears the
 * chosen friends, kept by row text.
 */
#include "feed/sharestatusviewcontroller.h"

#include "core/entities.h"
#include "core/phrases.h"
#include "core/usermanager.h"
#include "feed/feedimages.h"
#include "feed/feedtopbar.h"
#include "feed/friendcell.h"
#include "platform/html.h"
#include "platform/notificationcenter.h"
#include "platform/slicedrelease.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/heightanchors.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/pictures.h"
#include "shell/textlabel.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtMath>

#include <utility>

namespace {

constexpr int SearchFieldHeight = 34;
constexpr int CommentFieldHeight = 36;
constexpr int CommentViewHeight = 76;
constexpr int PreviewHeight = 90;
constexpr int HeadingLines = 2;

// Gives the screen's two fields one look; an empty placeholder, as for the search field, shows
// none.
QLineEdit *makeField(QWidget *parent, const QString &placeholder)
{
    auto *field = new QLineEdit(parent);
    field->setFont(FeedTopBar::systemFont(14));
    field->setPlaceholderText(placeholder);
    // The empty left view of the phone's field: the text starts 10 points in.
    field->setTextMargins(10, 0, 0, 0);
    // Tab reaches the field as a click does.
    field->setFocusPolicy(Qt::StrongFocus);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; border: 1px solid #cfcfcf; border-radius: 3px; }"));
    return field;
}

}

// Starts at DefaultSize; loadSubView later lays out from whatever size the view has at its first
// call.
ShareStatusViewController::ShareStatusViewController(QWidget *parent)
    : ViewController(parent)
{
    resize(DefaultSize);
}

ShareStatusViewController::~ShareStatusViewController()
{
    // Drops the keyboard observers added by loadSubView before the widgets go, then lets the found
    // friends go through replaceFound as every replacement does.
    NotificationCenter::defaultCenter().removeObserver(this);
    replaceFound({});
}

void ShareStatusViewController::viewDidLoad()
{
    // Starts on the own-wall target with no found or chosen friends; loadSubView relies on every
    // widget made here.
    m_isPostOnYourWall = true;
    replaceFound({});
    m_selectedFriendDict.clear();
    FeedTopBar::setBackgroundColor(this, Qt::white);

    m_yourWallButton = new Button(this);
    m_friendWallButton = new Button(this);
    for (Button *button : {m_yourWallButton, m_friendWallButton})
        button->setFont(FeedTopBar::systemFont(13));
    connect(m_yourWallButton, &Button::clicked, this, &ShareStatusViewController::yourWallButtonPressed);
    connect(m_friendWallButton, &Button::clicked, this, &ShareStatusViewController::yourFriendWallBtnPressed);
    styleTarget(m_yourWallButton, true);
    styleTarget(m_friendWallButton, false);

    m_searchTextField = makeField(this, QString());
    Drafts::notADraft(m_searchTextField);
    // Hidden until the friends' wall target is chosen.
    m_searchTextField->hide();
    m_commentView = new QWidget(this);
    m_commentView->setObjectName(QStringLiteral("commentView"));
    m_commentView->setAttribute(Qt::WA_StyledBackground, true);
    m_commentView->setStyleSheet(
        QStringLiteral("#commentView { background: #f2f2f2; border-top: 1px solid #dcdcdc; }"));
    // The comment field's parent is the screen, not m_commentView, so it is placed in screen
    // coordinates over the grey strip and raised above it in loadSubView.
    m_commentTextField = makeField(this, Phrases::phrase(QStringLiteral("share.message")));

    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(SearchDelayMs);
    // The timeout reads the field's text at that moment, not at the keystroke that started the
    // timer.
    connect(m_searchTimer, &QTimer::timeout, this, [this] { searchWithString(m_searchTextField->text()); });
    // Each keystroke restarts the single-shot timer, so a search goes out only once typing pauses
    // for SearchDelayMs.
    connect(m_searchTextField, &QLineEdit::textChanged, this, [this] { m_searchTimer->start(); });
    // Return in either field only dismisses the keyboard; it neither sends the share nor searches
    // at once.
    connect(m_commentTextField, &QLineEdit::returnPressed, this, [this] { Keyboard::dismiss(this); });
    connect(m_searchTextField, &QLineEdit::returnPressed, this, [this] { Keyboard::dismiss(this); });
}

void ShareStatusViewController::loadSubView()
{
    loadViewIfNeeded();
    // Layout runs once; later calls only make sure the view is loaded.
    if (m_subViewsLoaded)
        return;
    m_subViewsLoaded = true;
    // Every frame below comes from the size at this first call.
    const int w = width();
    const int h = height();

    // The two buttons share the width minus three 10-point gaps: at width 320 each is 145 wide, at
    // x 10 and x 165.
    m_yourWallButton->setGeometry(10, 12, (w - 30) / 2, SearchFieldHeight);
    m_friendWallButton->setGeometry(20 + (w - 30) / 2, 12, (w - 30) / 2, SearchFieldHeight);
    m_searchTextField->setGeometry(10, 56, w - 20, SearchFieldHeight);
    m_commentView->setGeometry(0, h - CommentViewHeight, w, CommentViewHeight);
    // The field sits 20 points above the bottom inside the 76-point strip: at height 480 it spans
    // y 424 to 460, and the strip starts at 404.
    m_commentTextField->setGeometry(10, h - CommentFieldHeight - 20, w - 20, CommentFieldHeight);
    m_commentTextField->raise();

    const QRect s = m_searchTextField->geometry();
    m_friendTableView = new TableView(this);
    // The table runs from 10 below the search field to 70 above the comment strip: at height 480
    // it starts at y 100 and is 480 - 34 - 56 - 76 - 70 = 244 tall.
    m_friendTableView->setGeometry(10, s.y() + s.height() + 10, w - 20,
                                   h - s.height() - s.y() - m_commentView->height() - 70);
    m_friendTableView->setDataSource(this);
    m_friendTableView->setDelegate(this);
    // Down from the friend's name typed goes to the friends found, Return on one chooses them.
    m_friendTableView->setSearchField(m_searchTextField);
    m_friendTableView->setBackgroundColor(Qt::white);
    // Hidden until a search finds someone while the friends' wall is chosen.
    m_friendTableView->hide();
    HeightAnchors &anchors = HeightAnchors::of(this);
    anchors.add({m_friendTableView}, HeightAnchors::Anchor::Stretch);
    anchors.add({m_commentView, m_commentTextField}, HeightAnchors::Anchor::Bottom);

    // The item shared sits under the search field's place; the friend list covers it while it shows.
    m_previewView = new QWidget(this);
    m_previewView->setObjectName(QStringLiteral("sharePreview"));
    m_previewView->setAttribute(Qt::WA_StyledBackground, true);
    m_previewView->setStyleSheet(
        QStringLiteral("#sharePreview { background: #f7f7f7; border: 1px solid #dcdcdc; border-radius: 4px; }"));
    m_previewView->setGeometry(10, s.y() + s.height() + 10, w - 20, PreviewHeight);
    m_previewPicture = new ImageView(m_previewView);
    m_previewPicture->setContentMode(ImageView::ContentMode::AspectFill);
    // The picture is a square inset 8 points: 74 by 74 in the 90-point box.
    m_previewPicture->setGeometry(8, 8, PreviewHeight - 16, PreviewHeight - 16);
    m_previewHeading = new TextLabel(m_previewView);
    m_previewHeading->setWrap(TextLabel::Wrap::Anywhere);
    m_previewHeading->setMaximumLines(HeadingLines);
    QFont heading = FeedTopBar::systemFont(13);
    heading.setBold(true);
    m_previewHeading->setFont(heading);
    m_previewText = new TextLabel(m_previewView);
    m_previewText->setWrap(TextLabel::Wrap::Anywhere);
    m_previewText->setFont(FeedTopBar::systemFont(13));
    m_previewText->setTextColor(QColor(0x4a, 0x4a, 0x4a));
    m_previewView->hide();
    // The table was made before the preview, so it is raised again to sit on top of it.
    m_friendTableView->raise();

    m_searchAction = m_searchTextField->addAction(
        QIcon(Pictures::pixmap(QStringLiteral("search_button.png"), QSize(18, 18))), QLineEdit::TrailingPosition);
    // The filter installed here toggles the search picture on focus changes; the field is raised
    // last so it stays above the preview and the table.
    m_searchTextField->installEventFilter(this);
    m_searchTextField->raise();

    m_yourWallButton->setTitle(Phrases::decodedPhrase(QStringLiteral("share.on_your_wall")));
    m_friendWallButton->setTitle(Phrases::decodedPhrase(QStringLiteral("share.on_a_friend_s_wall")));

    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Both observers are registered under this object, so the destructor's single removeObserver
    // drops them.
    center.addObserver(this, Keyboard::WillShowNotification,
                       [this](const NamedNotification &note) { keyboardWillShow(note); });
    center.addObserver(this, Keyboard::WillHideNotification,
                       [this](const NamedNotification &note) { keyboardWillHide(note); });
}

bool ShareStatusViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The search picture shows while the field is not being edited.
    if (watched == m_searchTextField && m_searchAction &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_searchAction->setVisible(event->type() == QEvent::FocusOut);
    // Every event still goes on to the base filter; this filter never consumes one.
    return ViewController::eventFilter(watched, event);
}

void ShareStatusViewController::styleTarget(Button *button, bool chosen)
{
    // The chosen target gets the blue background and a white title, the other the plain background
    // and a black title.
    button->setBackgroundImage(chosen ? QStringLiteral("share_txt_blue_bg") : QStringLiteral("share_txt_bg"));
    button->setTitleColor(chosen ? Qt::white : Qt::black);
}

void ShareStatusViewController::yourWallButtonPressed()
{
    // Choosing the own wall hides the list and search field but keeps the found and chosen
    // friends.
    m_isPostOnYourWall = true;
    styleTarget(m_yourWallButton, true);
    styleTarget(m_friendWallButton, false);
    // The table exists only after loadSubView.
    if (m_friendTableView)
        m_friendTableView->hide();
    m_searchTextField->hide();
}

void ShareStatusViewController::yourFriendWallBtnPressed()
{
    m_isPostOnYourWall = false;
    styleTarget(m_yourWallButton, false);
    styleTarget(m_friendWallButton, true);
    // The table is not shown again here; it comes back when a search answers with someone.
    m_searchTextField->show();
    // The friend's name is what the member types next.
    m_searchTextField->setFocus(Qt::OtherFocusReason);
}

void ShareStatusViewController::searchWithString(const QString &text)
{
    // Stopping the timer means a direct call also cancels a search still waiting to fire.
    m_searchTimer->stop();
    // Only the answer to the latest search reaches the list: an earlier one that answers late is dropped.
    const int search = ++m_searches;
    Api::call<UserList>(UserManager::friendsByTextOperation(text), this,
                        [this, search](const UserList &friends) {
                            if (search == m_searches)
                                getFriendsSuccessfullyWith(
                                    QList<std::shared_ptr<User>>(friends.begin(), friends.end()));
                        },
                        {});
}

void ShareStatusViewController::getFriendsSuccessfullyWith(const QList<std::shared_ptr<User>> &friends)
{
    QList<std::shared_ptr<User>> found;
    found.reserve(friends.size());
    for (const std::shared_ptr<User> &user : friends) {
        // Null users are dropped before the list is replaced, so cellForRow never meets one.
        if (user)
            found.append(user);
    }
    replaceFound(std::move(found));
    // Choices are keyed by row text in the old list, so they are cleared when the rows change;
    // otherwise key "2" would choose whoever is third now.
    m_selectedFriendDict.clear();
    // Before loadSubView there is no table; the found list is kept for when the table is made.
    if (!m_friendTableView)
        return;
    m_friendTableView->reloadData();
    // A search that found nobody leaves no earlier row on screen.
    m_friendTableView->setVisible(!m_searchedFriends.isEmpty() && !m_isPostOnYourWall);
}

void ShareStatusViewController::replaceFound(QList<std::shared_ptr<User>> found)
{
    // std::exchange hands the old list to SlicedRelease while the new one takes its place; the
    // cached names belonged to the old users, so they go too.
    SlicedRelease::letGo(std::exchange(m_searchedFriends, std::move(found)));
    m_shownNames.clear();
}

int ShareStatusViewController::numberOfRows(TableView *, int)
{
    return int(m_searchedFriends.size());
}

TableViewCell *ShareStatusViewController::cellForRow(TableView *table, const IndexPath &path)
{
    // A reused FriendCell keeps its old name, picture and check, so all three are set for every
    // row.
    auto *cell = static_cast<FriendCell *>(table->dequeueReusableCell(FriendCell::ReuseIdentifier));
    if (!cell)
        cell = new FriendCell;
    const std::shared_ptr<User> &user = m_searchedFriends.at(path.row);
    // Decoded once per friend as its row is first shown, not as rows scroll by.
    cell->friendNameLabel()->setText(m_shownNames.valueFor(
        user, [](const User &shown) { return Html::plainText(shown.uFullName.value_or(QString())); }));
    cell->loadPicture(user->uImage.value_or(QString()));
    // Uses the same row-text key that didSelectRow stores, so a row scrolled back in shows its
    // choice.
    cell->setChecked(m_selectedFriendDict.contains(QString::number(path.row)));
    return cell;
}

qreal ShareStatusViewController::heightForRow(TableView *, const IndexPath &)
{
    return FriendCell::RowHeight;
}

void ShareStatusViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    // Out-of-range rows are ignored so at() never gets a bad index.
    if (path.row < 0 || path.row >= m_searchedFriends.size())
        return;
    // A second tap on the same row removes the choice; row 3 is stored under key "3".
    const QString key = QString::number(path.row);
    if (m_selectedFriendDict.contains(key))
        m_selectedFriendDict.remove(key);
    else
        m_selectedFriendDict.insert(key, m_searchedFriends.at(path.row));
    // Only a cell the table returns is updated here; any other row picks up its state in
    // cellForRow.
    if (auto *cell = static_cast<FriendCell *>(table->cellForRow(path)))
        cell->setChecked(m_selectedFriendDict.contains(key));
    // Deselecting leaves the check mark as the only sign of a choice.
    table->deselectRow(path);
}

void ShareStatusViewController::setPreview(const SharePreview &preview)
{
    // Before loadSubView there is no box to fill, and the preview is dropped rather than kept.
    if (!m_previewView)
        return;
    const bool picture = !preview.pictureLink.isEmpty();
    m_previewPicture->setVisible(picture);
    if (picture)
        FeedImages::load(m_previewPicture, preview.pictureLink, QStringLiteral("photo-square-placeholder"));
    // With a picture the text column starts at 8 + 74 + 8 = 90; in a 300-wide box it is 300 - 90 -
    // 8 = 202 wide.
    const int left = picture ? m_previewPicture->geometry().right() + 1 + 8 : 8;
    const int width = m_previewView->width() - left - 8;
    // The heading takes the lines it needs, up to two; the text takes the lines left under it.
    m_previewHeading->setGeometry(left, 8, width, HeadingLines * QFontMetrics(m_previewHeading->font()).lineSpacing());
    m_previewHeading->setText(preview.heading);
    const int headingHeight = preview.heading.isEmpty() ? 0 : qCeil(m_previewHeading->textSize().height());
    m_previewHeading->resize(width, headingHeight);
    // With a heading 16 high the text starts at 8 + 16 + 4 = 28; with no heading it starts at 8.
    const int textTop = preview.heading.isEmpty() ? 8 : m_previewHeading->geometry().bottom() + 1 + 4;
    const int textHeight = qMax(0, PreviewHeight - textTop - 8);
    // As many wrapped lines as fit; what does not fit ends in an ellipsis.
    const QFontMetrics textMetrics(m_previewText->font());
    // From top 28 the text has 90 - 28 - 8 = 54 points, so with a line spacing of 16 it may take 3
    // lines, and at least 1 always.
    m_previewText->setMaximumLines(qMax(1, textHeight / textMetrics.lineSpacing()));
    m_previewText->setText(preview.text);
    m_previewText->setGeometry(left, textTop, width, textHeight);
    // The whole box hides when there is no picture, heading or text.
    m_previewView->setVisible(picture || !preview.heading.isEmpty() || !preview.text.isEmpty());
}

void ShareStatusViewController::moveCommentField(int y, const NamedNotification &note, const QString &animationName)
{
    // The notification gives the duration in seconds; 0.25 becomes 250 milliseconds.
    const int duration = int(note.userInfo.value(Keyboard::DurationKey).toDouble() * 1000);
    QRect target = m_commentTextField->geometry();
    target.moveTo(10, y);
    Animations::animate(animationName, m_commentTextField, {}, Animations::ViewState::frame(target), duration);
    // The list is not animated: its height changes at once so it ends at the field's new top, and
    // never goes below 0.
    if (m_friendTableView) {
        const QRect s = m_searchTextField->geometry();
        QRect list = m_friendTableView->geometry();
        list.setHeight(qMax(0, y - s.y() - s.height() - 10));
        m_friendTableView->setGeometry(list);
    }
}

void ShareStatusViewController::keyboardWillShow(const NamedNotification &note)
{
    // Ignored before layout and while the screen is hidden, so another screen's keyboard does not
    // move this field.
    if (!m_subViewsLoaded || !isVisible())
        return;
    const int keyboard = note.userInfo.value(Keyboard::FrameBeginKey).toRect().height();
    // At height 480 with a 216-point keyboard and a 36-point field, the field moves to y 480 - 216
    // - 36 + 20 = 248.
    moveCommentField(height() - keyboard - m_commentTextField->height() + 20, note,
                     QStringLiteral("Comment View Slide up"));
}

void ShareStatusViewController::keyboardWillHide(const NamedNotification &note)
{
    if (!m_subViewsLoaded)
        return;
    // No visibility check is made here: the field goes back to its resting place 20 points above
    // the bottom, as laid out in loadSubView.
    moveCommentField(height() - m_commentTextField->height() - 20, note, QStringLiteral("Comment View Slide Down"));
}
