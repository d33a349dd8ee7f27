/*
 * Runs the signed-in member's own profile screen. `viewDidLoad` builds the wall and the tabs, lays
 * them out under the navigation bar and starts the wall. The wall then asks back through
 * `wallHeaderHeight` and `wallHeaderCell` for its header, an `Own` `ProfileHeaderCell` wired to
 * the avatar and post handlers. Picking a picture stores it in `m_profileImage` with
 * `m_isShouldReloadProfile` set, so the header shows it while the upload runs. A success spreads
 * the picture to every address of the member's picture, and a failure restores the previous pair.
 * `m_currentUser` must be set before the view loads.
 */
#include "people/profilepageviewcontroller.h"

#include "core/routes.h"
#include "core/sessionstate.h"
#include "feed/feedimages.h"
#include "feed/feedtopbar.h"
#include "people/infoviewcontroller.h"
#include "people/logging.h"
#include "people/peoplerequests.h"
#include "people/profileheadercell.h"
#include "people/profiletabs.h"
#include "platform/membersession.h"
#include "platform/notificationcenter.h"
#include "platform/ui/actionoutcome.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imagepicker.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

#include <QCoreApplication>

ProfilePageViewController::ProfilePageViewController(QWidget *parent)
    : NagationBaseViewController(parent)
{
}

ProfilePageViewController::~ProfilePageViewController() = default;

InfoViewController *ProfilePageViewController::infoViewController() const
{
    return m_tabs ? m_tabs->infoViewController() : nullptr;
}

ViewController *ProfilePageViewController::listAlbumViewController() const
{
    return m_tabs ? m_tabs->photosViewController() : nullptr;
}

TableView *ProfilePageViewController::profileFeedTableView() const
{
    return m_wall ? m_wall->table() : nullptr;
}

void ProfilePageViewController::viewDidLoad()
{
    NagationBaseViewController::viewDidLoad();
    FeedTopBar::setBackgroundColor(this, Qt::white);
    // Without a member, the wall and the albums route use id 0.
    const qint32 memberId = m_currentUser ? m_currentUser->uID.value_or(0) : 0;

    // The tabs' views lie above the wall: a wall answer that shows the table while another tab
    // is chosen stays covered.
    m_wall = new ProfileWall(this, this);
    m_wall->setMemberId(memberId);

    // The tabs take the wall's table as their first view, so the wall must exist first.
    m_tabs = new ProfileTabs(this, m_wall, Routes::albums(Routes::PhotoViews::Profile, memberId, 0));
    m_tabs->infoViewController()->loadInfoForUser(m_currentUser);

    layoutContent();
    m_wall->restart();

    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("StatusUploaded"),
                                                    [this](const NamedNotification &) { statusUploaded(); });
}

void ProfilePageViewController::viewWillAppear(bool animated)
{
    NagationBaseViewController::viewWillAppear(animated);
    NavigationController *navigation = navigationController();
    // The back button is added once, and only when this screen is not the first of its navigation
    // stack.
    if (m_backButton || !navigation || navigation->viewControllers().value(0) == this)
        return;
    // The desktop has no swipe back.
    sidebarButton()->hide();
    m_backButton = ShellStyle::addBackButton(navigationbarBackground());
    m_backButton->show();
    connect(m_backButton, &Button::clicked, this, [this] {
        if (NavigationController *stack = navigationController())
            stack->popViewController(true);
    });
}

void ProfilePageViewController::resizeEvent(QResizeEvent *event)
{
    NagationBaseViewController::resizeEvent(event);
    // Before loading there are no tabs to lay out.
    if (isViewLoaded())
        layoutContent();
}

void ProfilePageViewController::layoutContent()
{
    const QRect bar = navigationbarBackground()->geometry();
    // The content starts just below the navigation bar.
    m_tabs->layout(bar.y() + bar.height());
}

qreal ProfilePageViewController::wallHeaderHeight() const
{
    return ProfileHeader::rowHeight(m_currentUser.get());
}

TableViewCell *ProfilePageViewController::wallHeaderCell(TableView *table)
{
    // The picked picture is passed only while it is still pending; otherwise a null image makes
    // the cell load the member's own link.
    m_headerCell = ProfileHeaderCell::take(
        table, ProfileHeader::Kind::Own, m_currentUser, m_isShouldReloadProfile ? m_profileImage : QImage(),
        [this](ProfileHeaderCell *cell) {
            connect(cell, &ProfileHeaderCell::avatarTapped, this, &ProfilePageViewController::profileButtonPressed);
            connect(cell, &ProfileHeaderCell::statusButtonTapped, this,
                    &ProfilePageViewController::statusButtonPressed);
            connect(cell, &ProfileHeaderCell::photoButtonTapped, this,
                    &ProfilePageViewController::uploadpPhotoButtonPressed);
        });
    return m_headerCell;
}

void ProfilePageViewController::statusButtonPressed()
{
    m_wall->open(Routes::statusComposer(m_currentUser, WallKinds::MyProfile));
}

void ProfilePageViewController::uploadpPhotoButtonPressed()
{
    m_wall->open(Routes::photoComposer(m_currentUser, true));
}

void ProfilePageViewController::statusUploaded()
{
    m_wall->refresh();
}

void ProfilePageViewController::getUserInfoFromWebserviceSuccessfullyWith(const std::shared_ptr<User> &user)
{
    // Another member's data never turns this screen into their profile.
    const std::shared_ptr<User> &signedIn = SessionState::shared().userGlobal;
    // The two missing-id defaults differ (0 and −1), so a user and a signed-in member who both
    // lack an id never match.
    if (!user || !signedIn || user->uID.value_or(0) != signedIn->uID.value_or(-1))
        return;
    m_currentUser = user;
    // Before loading, the member is only stored; `viewDidLoad` uses it later.
    if (!isViewLoaded())
        return;
    m_tabs->infoViewController()->loadInfoForUser(user);
    m_wall->setMemberId(user->uID.value_or(0));
    m_wall->restart(false);
}

// The avatar

void ProfilePageViewController::profileButtonPressed()
{
    // The flag lets only the first answer from this picker act; the callback clears it.
    m_isProfileButtonPressed = true;
    QPointer<ProfilePageViewController> self(this);
    ImagePicker::present(ImagePicker::Source::PhotoLibrary, 1, this, [self](const QList<QImage> &images) {
        if (!self)
            return;
        // An empty list or a null first image changes nothing.
        const bool picked = self->m_isProfileButtonPressed && !images.isEmpty() && !images.first().isNull();
        self->m_isProfileButtonPressed = false;
        if (picked)
            self->avatarPicked(images.first());
    });
}

void ProfilePageViewController::avatarPicked(const QImage &image)
{
    // The previous picture and flag are kept so that a refused upload can restore them exactly.
    const QImage previous = m_profileImage;
    const bool hadPicked = m_isShouldReloadProfile;
    m_profileImage = image;
    m_isShouldReloadProfile = true;
    // The header is reloaded so the picked picture shows at once, before any upload.
    m_wall->reloadHeader();

    // Encoded aside first, then sent; both are heard after the member left too: the new picture is
    // then shown everywhere all the same, and a failure told over the window they are in.
    const QPointer<ProfilePageViewController> self(this);
    const ActionOutcome picked(this);
    Api::preparePictures<PeopleRequests::Outcome>(
        PeopleRequests::uploadProfilePictureOperation(),
        UserManager::profilePicture(Api::PictureUpload::ProfileScreenPicture, image), MemberSession::context(), {},
        [self, picked, previous, hadPicked, image](const Api::Operation<PeopleRequests::Outcome> &ready) {
            Api::call<PeopleRequests::Outcome>(
                ready, MemberSession::context(),
                [self, image](const PeopleRequests::Outcome &outcome) {
                    // The picture is spread when the screen is gone or this picture is still the
                    // current one; a newer pick makes this answer skip it.
                    if (!self || self->m_profileImage == image)
                        showMemberPicture(image, outcome.pictureLink, self ? self->m_currentUser : nullptr);
                    if (self)
                        emit self->avatarUploadFinished(true);
                },
                [self, picked, previous, hadPicked, image](const Api::Error &error) {
                    qCWarning(lcPeople).noquote() << "Profile picture not uploaded:" << error.description;
                    // The old state is restored only if no newer pick has replaced this picture
                    // since.
                    if (self && self->m_profileImage == image)
                        self->avatarRefused(previous, hadPicked);
                    // The alert appears only when `failed` returns a widget to show it over.
                    if (QWidget *shown =
                            picked.failed(QStringLiteral("your new profile picture"), Api::siteWords(error)))
                        Alert::show(QString(), AvatarFailureText, shown);
                    if (self)
                        emit self->avatarUploadFinished(false);
                });
        });
}

void ProfilePageViewController::showMemberPicture(const QImage &picture, const std::optional<QString> &link,
                                                  const std::shared_ptr<User> &shown)
{
    // The site may go on serving the old picture at the member's addresses for a while: every view
    // of one of them (the menu, the member's rows, comments) shows the new one from now on.
    QList<QUrl> links;
    // The link from the answer is added first, when the site sent one.
    if (link)
        links.append(QUrl(*link));
    // Both the signed-in member and the shown member are covered; a null one is skipped.
    for (const std::shared_ptr<User> &member : {SessionState::shared().userGlobal, shown}) {
        if (!member)
            continue;
        for (const std::optional<QString> &address :
             {member->uImage, member->uImage100, member->uImage150, member->uImage200}) {
            if (address)
                links.append(QUrl(*address));
        }
    }
    ImageLoader::shared().showInstead(links, picture);
    // Rows keep their pictures cropped by address: crop the new one afresh.
    FeedImages::clearCache();
    // Other views learn that the member's picture changed.
    NotificationCenter::defaultCenter().post(SessionState::MemberPictureChanged);
}

void ProfilePageViewController::avatarRefused(const QImage &previous, bool hadPicked)
{
    // Restores both the picture and whether it was pending, then redraws the header.
    m_profileImage = previous;
    m_isShouldReloadProfile = hadPicked;
    m_wall->reloadHeader();
}
