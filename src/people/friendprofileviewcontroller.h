#pragma once

#include "core/apioperation.h"
#include "core/entities.h"
#include "people/profileheadercell.h"
#include "people/profilewall.h"
#include "platform/ui/actionoutcome.h"
#include "platform/ui/viewcontroller.h"

#include <QPointer>

#include <memory>

class Button;
class InfoViewController;
class ProfileTabs;

// Another member's profile, pushed with a bar of its own: the member is loaded by id, then the
// header (cover, avatar, name, friend and message buttons, birthday, post buttons) and the
// member's wall appear with the wall's first answer. The friend button follows the friendship:
// pending (does nothing), friend (opens the member's friends), stranger (sends a friend request,
// undone with a word to the member when the site refuses it). The message button opens the
// conversation with the member.
class FriendProfileViewController : public ViewController, public ProfileWallHeader
{
    Q_OBJECT
public:
    explicit FriendProfileViewController(QWidget *parent = nullptr);
    ~FriendProfileViewController() override;

    void setCurrentUserId(qint32 userId) { m_currentUserId = userId; }
    qint32 currentUserId() const { return m_currentUserId; }
    // The member as the site last described them; null until then.
    std::shared_ptr<User> currentUser() const { return m_currentUser; }
    bool isUserInfoLoaded() const { return m_isUserInfoLoaded; }

    ProfileWall *wall() const { return m_wall; }
    TableView *profileFeedTableView() const;
    ProfileTabs *tabs() const { return m_tabs; }
    InfoViewController *infoViewController() const;
    ViewController *listAlbumViewController() const;
    Button *backButton() const { return m_backButton; }
    ProfileHeaderCell *headerCell() const { return m_headerCell; }

    void backButtonPressed();
    void friendRequestButtonPressed();
    void messageButtonPressed();
    void statusButtonPressed();
    void uploadpPhotoButtonPressed();
    void statusUploaded();

    // ProfileWallHeader
    bool hasWallHeader() const override { return m_isUserInfoLoaded; }
    qreal wallHeaderHeight() const override;
    TableViewCell *wallHeaderCell(TableView *table) override;

signals:
    // The member's data arrived (true) or failed (false).
    void memberLoaded(bool loaded);
    // The friend request ended: `accepted` false when the site refused it and the button went back.
    void friendRequestFinished(bool accepted);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();
    void loadMember();
    void memberArrived(const std::shared_ptr<User> &user);
    void friendRequestRefused(const std::shared_ptr<User> &member, const Api::Error &error,
                              const ActionOutcome &pressed);
    // What a failed friend request to `member` is called once the member left the screen.
    static QString friendRequestText(const User &member);
    void showFriendButton();

    qint32 m_currentUserId = 0;
    std::shared_ptr<User> m_currentUser;
    bool m_isUserInfoLoaded = false;
    int m_top = 0;
    Button *m_backButton = nullptr;
    ProfileWall *m_wall = nullptr;
    ProfileTabs *m_tabs = nullptr;
    QPointer<ProfileHeaderCell> m_headerCell;
};
