#pragma once

#include "core/entities.h"
#include "core/usermanager.h"
#include "people/peoplerequests.h"
#include "people/profileheadercell.h"
#include "people/profilewall.h"
#include "shell/nagationbaseviewcontroller.h"

#include <QImage>
#include <QPointer>

#include <memory>

class Button;
class InfoViewController;
class ProfileTabs;

// The signed-in member's own profile, under the top bar with the badge buttons: the header (cover,
// avatar, name, location, birthday, post buttons), the member's wall below it, and the tabs that
// switch to the info panel and the member's albums. Tapping the avatar picks a new profile
// picture, shown at once and uploaded; a refused upload puts the old one back. A new post
// anywhere ("StatusUploaded") restarts the wall.
class ProfilePageViewController : public NagationBaseViewController, public ProfileWallHeader, public UserDelegate
{
    Q_OBJECT
public:
    static inline const QString AvatarFailureText =
        QStringLiteral("Your profile picture could not be changed. Please try again.");

    explicit ProfilePageViewController(QWidget *parent = nullptr);
    ~ProfilePageViewController() override;

    // The member shown, set before the screen loads (the signed-in member).
    void setCurrentUser(const std::shared_ptr<User> &user) { m_currentUser = user; }
    std::shared_ptr<User> currentUser() const { return m_currentUser; }

    ProfileWall *wall() const { return m_wall; }
    TableView *profileFeedTableView() const;
    ProfileTabs *tabs() const { return m_tabs; }
    InfoViewController *infoViewController() const;
    ViewController *listAlbumViewController() const;
    // The header row as last filled, or null before the table showed it.
    ProfileHeaderCell *headerCell() const { return m_headerCell; }
    QImage profileImage() const { return m_profileImage; }
    bool isShouldReloadProfile() const { return m_isShouldReloadProfile; }

    // Shown in place of the menu button when the profile was pushed over another screen (from a
    // member list): the desktop has no swipe back.
    Button *backButton() const { return m_backButton; }

    void profileButtonPressed();
    void statusButtonPressed();
    void uploadpPhotoButtonPressed();
    void statusUploaded();

    // ProfileWallHeader
    qreal wallHeaderHeight() const override;
    TableViewCell *wallHeaderCell(TableView *table) override;

    // UserDelegate: member data is taken only when it is the signed-in member's.
    void getUserInfoFromWebserviceSuccessfullyWith(const std::shared_ptr<User> &user) override;

signals:
    // The avatar upload ended: `accepted` false when it failed and the old picture came back.
    void avatarUploadFinished(bool accepted);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();
    void avatarPicked(const QImage &image);
    void avatarRefused(const QImage &previous, bool hadPicked);
    // The member's new picture, shown at every address of it (theirs and `shown`'s).
    static void showMemberPicture(const QImage &picture, const std::optional<QString> &link,
                                  const std::shared_ptr<User> &shown);

    std::shared_ptr<User> m_currentUser;
    ProfileWall *m_wall = nullptr;
    ProfileTabs *m_tabs = nullptr;
    QPointer<ProfileHeaderCell> m_headerCell;
    Button *m_backButton = nullptr;
    QImage m_profileImage;
    bool m_isShouldReloadProfile = false;
    bool m_isProfileButtonPressed = false;
};
