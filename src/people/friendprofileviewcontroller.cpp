/*
 * Shows another member's profile. viewDidLoad builds the bar, the ProfileWall and the ProfileTabs,
 * then requests the member by the id set beforehand. memberArrived marks the profile loaded,
 * titles the bar, fills the info tab and restarts the wall. The controller also supplies the
 * wall's header through the ProfileWallHeader overrides, which report a header only once the
 * member is loaded. The header cell's buttons connect back to handlers that open routes through
 * the wall or send a friend request, and each "StatusUploaded" notification loads the member
 * again.
 */
#include "people/friendprofileviewcontroller.h"

#include "core/entitystore.h"
#include "core/phrases.h"
#include "core/routes.h"
#include "core/sessionstate.h"
#include "core/usermanager.h"
#include "feed/feedtopbar.h"
#include "people/infoviewcontroller.h"
#include "people/logging.h"
#include "people/peoplerequests.h"
#include "people/profileheadercell.h"
#include "people/profiletabs.h"
#include "platform/html.h"
#include "platform/membersession.h"
#include "platform/notificationcenter.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/routeopener.h"

FriendProfileViewController::FriendProfileViewController(QWidget *parent)
    : ViewController(parent)
{
}

FriendProfileViewController::~FriendProfileViewController() = default;

InfoViewController *FriendProfileViewController::infoViewController() const
{
    // Null until viewDidLoad has made the tabs.
    return m_tabs ? m_tabs->infoViewController() : nullptr;
}

ViewController *FriendProfileViewController::listAlbumViewController() const
{
    return m_tabs ? m_tabs->photosViewController() : nullptr;
}

TableView *FriendProfileViewController::profileFeedTableView() const
{
    return m_wall ? m_wall->table() : nullptr;
}

void FriendProfileViewController::viewDidLoad()
{
    FeedTopBar::setBackgroundColor(this, Qt::white);
    // Content starts below the status bar; the bar built next is placed at this offset.
    m_top = StatusBarHeight;
    // The bar names the member once the profile is in.
    const FeedTopBar::TopBarParts bar = FeedTopBar::build(this, m_top, QString(), QRect(-18, 0, 150, 44), 15);
    m_backButton = bar.backButton;
    connect(m_backButton, &Button::clicked, this, &FriendProfileViewController::backButtonPressed);

    m_wall = new ProfileWall(this, this);
    // The wall and the albums route both use the id given before loading, so setCurrentUserId must
    // come first.
    m_wall->setMemberId(m_currentUserId);

    m_tabs = new ProfileTabs(this, m_wall, Routes::albums(Routes::PhotoViews::Profile, m_currentUserId, 0));
    // The info tab gets a null user until memberArrived passes the real one.
    m_tabs->infoViewController()->loadInfoForUser(nullptr);
    // Started before the request, so the wait shows at once.
    m_wall->activityIndicator()->startAnimating();
    layoutContent();

    loadMember();
    // Each notification reloads the member through statusUploaded.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("StatusUploaded"),
                                                    [this](const NamedNotification &) { statusUploaded(); });
}

void FriendProfileViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // Before the view loads the tabs do not exist, so layout waits for it.
    if (isViewLoaded())
        layoutContent();
}

void FriendProfileViewController::layoutContent()
{
    // The tabs start below the bar, at the status bar height plus the bar height.
    m_tabs->layout(m_top + BarHeight);
}

void FriendProfileViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Coming back from a pushed screen: the wall may have changed there.
    if (m_isUserInfoLoaded)
        m_wall->restart();
}

void FriendProfileViewController::loadMember()
{
    // A fresh User from the shared store is passed to the operation; the answer arrives as the
    // success callback's member.
    auto user = EntityStore::shared().create<User>();
    Api::call<std::shared_ptr<User>>(
        UserManager::userInfoOperation(m_currentUserId, user), this,
        [this](const std::shared_ptr<User> &member) { memberArrived(member); },
        [this](const Api::Error &error) {
            qCWarning(lcPeople).noquote() << "Member data failed:" << error.description;
            // Without the member there is nothing to show: the shared failure text, and a pull asks
            // again. A reload that fails over a shown profile leaves it as it is.
            if (!m_isUserInfoLoaded) {
                // Both failure views retry by calling loadMember again.
                m_wall->showHeaderFailure([this] { loadMember(); });
                m_tabs->infoViewController()->showFailure([this] { loadMember(); });
            }
            // Emitted as false even when an already shown profile is kept.
            emit memberLoaded(false);
        });
}

void FriendProfileViewController::memberArrived(const std::shared_ptr<User> &user)
{
    // Set before the wall restarts, so hasWallHeader is already true when the wall asks for its
    // header.
    m_isUserInfoLoaded = true;
    m_currentUser = user;
    // A null answer still counts as loaded, and the bar keeps its empty title; markup is stripped
    // from the name before it is shown.
    if (user)
        FeedTopBar::setScreenTitle(m_backButton, Html::plainText(user->uFullName.value_or(QString())));
    m_tabs->infoViewController()->loadInfoForUser(user);
    // The wall is the one asked for, whatever id the answer carries.
    m_wall->setMemberId(m_currentUserId);
    m_wall->restart();
    emit memberLoaded(true);
}

void FriendProfileViewController::statusUploaded()
{
    loadMember();
}

qreal FriendProfileViewController::wallHeaderHeight() const
{
    // m_currentUser may still be null here, and its raw pointer is passed as is.
    return ProfileHeader::rowHeight(m_currentUser.get());
}

TableViewCell *FriendProfileViewController::wallHeaderCell(TableView *table)
{
    // The cell is kept in a QPointer, so it reads null once the table destroys it; the setup
    // callback wires the cell's four buttons to this controller.
    m_headerCell = ProfileHeaderCell::take(table, ProfileHeader::Kind::Member, m_currentUser, QImage(),
                                           [this](ProfileHeaderCell *cell) {
                                               connect(cell, &ProfileHeaderCell::friendButtonTapped, this,
                                                       &FriendProfileViewController::friendRequestButtonPressed);
                                               connect(cell, &ProfileHeaderCell::messageButtonTapped, this,
                                                       &FriendProfileViewController::messageButtonPressed);
                                               connect(cell, &ProfileHeaderCell::statusButtonTapped, this,
                                                       &FriendProfileViewController::statusButtonPressed);
                                               connect(cell, &ProfileHeaderCell::photoButtonTapped, this,
                                                       &FriendProfileViewController::uploadpPhotoButtonPressed);
                                           });
    return m_headerCell;
}

void FriendProfileViewController::backButtonPressed()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void FriendProfileViewController::showFriendButton()
{
    // Does nothing while there is no header cell, no member or no friend button.
    if (m_headerCell && m_currentUser && m_headerCell->friendRequestButton())
        m_headerCell->friendRequestButton()->setTitle(ProfileHeader::friendButtonTitle(*m_currentUser));
}

void FriendProfileViewController::friendRequestButtonPressed()
{
    // A copy of the shared pointer keeps the requested member alive in the callbacks even if
    // m_currentUser is replaced by a reload.
    const std::shared_ptr<User> member = m_currentUser;
    if (!member)
        return;
    // A pending request does nothing and a friend opens the member's friend list; only a stranger
    // goes on to send a request.
    switch (ProfileHeader::friendState(*member)) {
    case ProfileHeader::FriendState::Requested:
        return;
    case ProfileHeader::FriendState::Friend:
        m_wall->open(Routes::memberList(MemberLists::FriendProfileView, 0, m_currentUserId));
        return;
    case ProfileHeader::FriendState::Stranger:
        break;
    }
    // Shown as pending at once; a refusal puts the button back and says why.
    member->uIsFriendRequested = true;
    showFriendButton();
    // Heard after the member left too: its failure is then told over the window they are in.
    const QPointer<FriendProfileViewController> self(this);
    const ActionOutcome pressed(this);
    Api::call<PeopleRequests::Outcome>(
        PeopleRequests::addFriendOperation(m_currentUserId), MemberSession::context(),
        [self](const PeopleRequests::Outcome &) {
            if (self)
                emit self->friendRequestFinished(true);
        },
        [self, pressed, member](const Api::Error &error) {
            qCWarning(lcPeople).noquote() << "Friend request not sent:" << error.description;
            // The flag is reset on the captured member whether or not this screen still shows
            // them.
            member->uIsFriendRequested = false;
            if (self)
                self->friendRequestRefused(member, error, pressed);
            else
                pressed.failed(friendRequestText(*member), Api::siteWords(error));
        });
}

QString FriendProfileViewController::friendRequestText(const User &member)
{
    const QString name = Html::plainText(member.uFullName.value_or(QString())).trimmed();
    // A name that is empty or only spaces after stripping markup gives the plain "your friend
    // request".
    return name.isEmpty() ? QStringLiteral("your friend request")
                          : QStringLiteral("your friend request to %1").arg(name);
}

void FriendProfileViewController::friendRequestRefused(const std::shared_ptr<User> &member, const Api::Error &error,
                                                       const ActionOutcome &pressed)
{
    // The button is refreshed only if the screen still shows the same member object; a reload may
    // have replaced it.
    if (member == m_currentUser)
        showFriendButton();
    // The alert carries the error description over the widget that failed returns; when it returns
    // null, no alert is shown.
    if (QWidget *shown = pressed.failed(friendRequestText(*member), Api::siteWords(error)))
        Alert::show(QString(), error.description, shown);
    emit friendRequestFinished(false);
}

void FriendProfileViewController::messageButtonPressed()
{
    // Each of these buttons does nothing until the member is loaded.
    if (m_currentUser)
        m_wall->open(Routes::conversationWith(m_currentUser));
}

void FriendProfileViewController::statusButtonPressed()
{
    if (m_currentUser)
        m_wall->open(Routes::statusComposer(m_currentUser, WallKinds::FriendProfile));
}

void FriendProfileViewController::uploadpPhotoButtonPressed()
{
    if (m_currentUser)
        m_wall->open(Routes::friendPhotoComposer(m_currentUser));
}
