// Shots of the conversation lists: the mail pop-up's inbox (chat mode: unread rows tinted, a
// blocked member marked), the full-screen inbox, the right panel's friends with their online
// markers, and the friend pop-up's requests with one confirmed.
#include "shots.h"

#include "core/badgecounters.h"
#include "core/sessionstate.h"
#include "fixture-site/fixturesite.h"
#include "messages/chatfriendlistviewcontroller.h"
#include "messages/friendrequestsviewcontroller.h"
#include "messages/inboxlist.h"
#include "messages/messagesscreens.h"
#include "messages/messageviewcontroller.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/custombutton.h"
#include "shell/custompopupviewcontroller.h"
#include "shell/nagationbaseviewcontroller.h"

namespace {

// Registers the message screens, sets the mail-module flag and user ID 1, and sets the badge
// counts to 3 friends, 2 mails and 0 notifications. Every shot here calls it before building its
// screens.
void prepare(bool mailMode)
{
    MessagesScreens::registerScreens();
    SessionState::shared().isMailModuleExisted = mailMode;
    Settings::standard().setInteger(QStringLiteral("userID"), 1);
    // A token that is already stored is kept. The demo token is written only when there is none.
    if (!SecretStore::shared().value(SecretStore::Token))
        SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("demo-login-token"));
    BadgeCounters &counters = BadgeCounters::shared();
    counters.setValue(BadgeCounters::Kind::Friends, 3);
    counters.setValue(BadgeCounters::Kind::Mails, 2);
    counters.setValue(BadgeCounters::Kind::Notifications, 0);
}

// A top-bar screen with one badge button's pop-up open, once its list `T` has loaded.
template<class T> QWidget *popupOpen(shots::Context &context, Button *(TopBarViewController::*button)() const)
{
    auto *screen = new NagationBaseViewController;
    NavigationController *navigation = shots::withBadgeButtonClicked(screen, button);
    // The list counts as loaded once it holds an ActivityIndicator that has stopped animating.
    // While the list or the spinner is not found yet, the wait goes on.
    context.waitUntil([screen] {
        const T *list = screen->template findChild<T *>();
        const auto *spinner = list ? list->template findChild<ActivityIndicator *>() : nullptr;
        return spinner && !spinner->isAnimating();
    });
    context.settle(600);
    return navigation;
}

QWidget *inboxPopup(shots::Context &context)
{
    prepare(false);
    return popupOpen<MessageViewController>(context, &TopBarViewController::mailButton);
}

QWidget *friendRequestsPopup(shots::Context &context)
{
    prepare(false);
    QWidget *shown = popupOpen<FriendRequestsViewController>(context, &TopBarViewController::friendButton);
    // Clicks the accept button of the cell at section 0, row 1. If the list or that cell is not
    // found, the pop-up is returned as it is, with no extra settle.
    if (auto *list = shown->findChild<FriendRequestsViewController *>()) {
        // qobject_cast gives null when the cell returned is not a FriendRequestCell, so the click
        // is skipped.
        if (auto *cell = qobject_cast<FriendRequestCell *>(list->friendRequestTable()->cellForRow(IndexPath{0, 1})))
            cell->acceptButton()->click();
        context.settle(300);
    }
    return shown;
}

// The full-screen inbox in the centre with the chat-friend list revealed on the right, or not.
QWidget *inboxShell(shots::Context &context, bool mailMode, bool showFriends)
{
    prepare(mailMode);
    auto *inbox = new MessageViewWithBackViewController;
    auto *friends = new ChatFriendListViewController;
    // The inbox sits in the centre and the friend list on the right.
    SidePanelController *container = shots::moduleShell(inbox, friends);
    if (showFriends) {
        // The panel is revealed without animation and the transition is finished at once, so the
        // friends wait only runs once the panel is in place. The friends are waited for only when
        // the panel is shown.
        container->showRightPanel(false);
        container->finishTransition();
        context.waitUntil([friends] { return !friends->currentFriends().empty(); });
    }
    // inbox() is checked for null before its pager is read, because it may not exist yet.
    context.waitUntil([inbox] { return inbox->inbox() && inbox->inbox()->pager().count() > 0; });
    context.settle(600);
    return container;
}

// Mail mode off, right panel closed.
QWidget *inboxFullScreen(shots::Context &context)
{
    return inboxShell(context, false, false);
}

// Mail mode off, friend panel shown.
QWidget *friendList(shots::Context &context)
{
    return inboxShell(context, false, true);
}

// Mail mode on, friend panel shown.
QWidget *friendListMailMode(shots::Context &context)
{
    return inboxShell(context, true, true);
}

// These registrations pass no third argument, unlike those in the other shot files.
shots::Registration popupShot("messages-inbox-popup", &inboxPopup);
shots::Registration fullShot("messages-inbox", &inboxFullScreen);
shots::Registration friendsShot("messages-friend-list", &friendList);
shots::Registration friendsMailShot("messages-friend-list-mail-mode", &friendListMailMode);
shots::Registration requestsShot("messages-friend-requests-popup", &friendRequestsPopup);

}
