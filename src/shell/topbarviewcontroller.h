#pragma once

#include "core/badgecounters.h"
#include "core/routes.h"
#include "platform/ui/viewcontroller.h"
#include "shell/custompopupviewcontroller.h"
#include "shell/popupdelegates.h"

#include <QPointer>
#include <QRect>

class Button;
class QLabel;
struct Route;

// What the two top-bar bases share: the 44-point bar under the status bar with the menu button,
// the chat button and the three badge buttons (friend requests, mail, notifications), each with a
// red count label and a pop-up that drops down under the bar. The counts come from the one
// BadgeCounters object: every label shows its counter whenever the screen appears or the counter
// changes, so a push is counted once however many screens are alive.
class TopBarViewController : public ViewController,
                             public FriendRequestViewControllerDelegate,
                             public MessageActionDelegate,
                             public NotificationActionDelegate,
                             public PopUpViewDelegate
{
    Q_OBJECT
public:
    // Registry names of the two pop-up lists of other subsystems. Their makers receive the
    // opening screen as a QObject* under "messageActionDelegate" (a MessageActionDelegate) or
    // "delegate" (a FriendRequestViewControllerDelegate).
    static inline const QString &MessageListScreen = ScreenNames::MessageViewController;
    static inline const QString &FriendRequestListScreen = ScreenNames::FriendRequestsViewController;

    explicit TopBarViewController(QWidget *parent = nullptr);
    ~TopBarViewController() override;

    // The view's frame as set up: its y is the top of the bar (below the status bar).
    QRect frameForIOS7() const { return m_frameForIOS7; }

    QWidget *navigationbarBackground() const { return m_navigationbarBackground; }
    Button *sidebarButton() const { return m_sidebarButton; }
    Button *searchButton() const { return m_searchButton; }
    Button *mailButton() const { return m_mailButton; }
    Button *friendButton() const { return m_friendButton; }
    Button *notificationButton() const { return m_notificationButton; }
    QLabel *numberMailsLabel() const { return m_numberMailsLabel; }
    QLabel *numberFriendRequestsLabel() const { return m_numberFriendRequestsLabel; }
    QLabel *numberNotificationsLabel() const { return m_numberNotificationsLabel; }

    // The pop-up last opened by each button; null once it has closed and gone.
    CustomPopUpViewController *popupForMessage() const { return m_popupForMessage; }
    CustomPopUpViewController *popupForFriendRequest() const { return m_popupForFriendRequest; }
    CustomPopUpViewController *popupForNotification() const { return m_popupForNotification; }
    bool isShowMessage() const { return m_isShowMessage; }
    bool isShowFriendRequest() const { return m_isShowFriendRequest; }
    bool isShowNotify() const { return m_isShowNotify; }

    // Button actions.
    void pushLeft();
    void pushSearchView();
    void showMessagePopover();
    void showFriendRequestPopover();
    void showNotificationPopover();

    // The mobile form of a site link, as Routes::convertLinkToMobileLink makes it.
    static QString convertLinkToMobileLink(const QString &link);

    // PopUpViewDelegate, MessageActionDelegate, NotificationActionDelegate,
    // FriendRequestViewControllerDelegate
    void popUpWasDismissed() override;
    void didSelectMessageTableViewAtMail(const std::shared_ptr<Mail> &mail) override;
    void didSelectNotificationTableAtNotification(const std::shared_ptr<Notification> &notification) override;
    void pushToProfileUserJustAddWithUserID(qint32 userId) override;
    void viewOtherUserProfileWithUserID(qint32 userId) override;

    // Shows each counter in its label: "%d" when not 0, hidden at 0.
    void refreshBadges();

protected:
    // The pop-up titles of this kind of screen.
    struct PopupTitles
    {
        QString message;
        QString friendRequests;
        QString notifications;
    };
    virtual PopupTitles popupTitles() const = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

    // Opens a route on this screen's navigation stack.
    void openRoute(const Route &route);
    // A screen that puts buttons of its own on the bar's right keeps the three badge buttons (and
    // their counts) clear of the leftmost of them, which starts at `x`; 0 lets them centre again.
    void keepBadgesLeftOf(int x);

private:
    enum class Badge { Friends, Mails, Notifications };
    struct BadgeSlot
    {
        Button *button = nullptr;
        QLabel *label = nullptr;
        QPointer<CustomPopUpViewController> *popup = nullptr;
        bool *shown = nullptr;
        const char *normalImage;
        const char *activeImage;
        BadgeCounters::Kind counter;
    };
    BadgeSlot slot(Badge badge);
    void togglePopup(Badge badge);
    void closePopup(Badge badge);
    ViewController *makePopupContent(Badge badge);
    void layoutBar();
    QLabel *makeCountLabel();
    void showCounter(BadgeCounters::Kind kind, int value);

    QRect m_frameForIOS7;
    QWidget *m_navigationbarBackground = nullptr;
    Button *m_sidebarButton = nullptr;
    Button *m_searchButton = nullptr;
    Button *m_mailButton = nullptr;
    Button *m_friendButton = nullptr;
    Button *m_notificationButton = nullptr;
    QLabel *m_numberMailsLabel = nullptr;
    QLabel *m_numberFriendRequestsLabel = nullptr;
    QLabel *m_numberNotificationsLabel = nullptr;
    QPointer<CustomPopUpViewController> m_popupForMessage;
    QPointer<CustomPopUpViewController> m_popupForFriendRequest;
    QPointer<CustomPopUpViewController> m_popupForNotification;
    bool m_isShowMessage = false;
    bool m_isShowFriendRequest = false;
    bool m_isShowNotify = false;
    int m_badgesLeftOf = 0;
};
