// Shots of the start-up path: the splash, the sign-in screen, the signed-in shell with its menu
// open and closed, and the signed-in window made larger than a phone.
#include "shots.h"

#include "application.h"
#include "core/entitystore.h"
#include "core/routes.h"
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/appdelegate.h"
#include "shell/loginviewcontroller.h"
#include "shell/newleftviewcontroller.h"
#include "shell/routeopener.h"
#include "shell/sidepanelshell.h"
#include "shell/splashviewcontroller.h"

#include <QJsonObject>

namespace {

NavigationController *rootOf(ViewController *screen)
{
    auto *root = new NavigationController(screen);
    root->setNavigationBarHidden(true);
    return root;
}

QWidget *splashShot(shots::Context &context)
{
    auto *splash = new SplashViewController;
    QWidget *root = rootOf(splash);
    root->resize(ViewController::DefaultSize);
    root->show();
    // A bounce in progress shows the dots.
    context.settle(1500);
    return root;
}

QWidget *signInShot(shots::Context &)
{
    Application::registerScreens();
    Settings::standard().setBool(QStringLiteral("display_fb"), true);
    Settings::standard().setString(QStringLiteral("accountName"), fixture::demoAccount().email);
    return rootOf(new LoginViewController);
}

// The sign-in screen in a window taller than a phone: the panel in the middle, the sign-up link at
// the foot.
QWidget *tallSignInShot(shots::Context &context)
{
    QWidget *root = signInShot(context);
    root->resize(ViewController::DefaultSize.width(), 900);
    return root;
}

void signIn()
{
    Application::registerScreens();
    Settings &settings = Settings::standard();
    settings.setBool(QStringLiteral("isUserLoginCompleted"), true);
    settings.setInteger(QStringLiteral("userID"), fixture::demoAccount().id);
    settings.setString(QStringLiteral("chatServerKey"), QString());
    SecretStore::shared().setValue(SecretStore::Token, fixture::session::LoginToken);
}

QWidget *shellShot(shots::Context &context, bool menuOpen)
{
    signIn();
    const SidePanelShell shell = SidePanelShell::build();
    NavigationController *root = rootOf(shell.container);
    root->resize(ViewController::DefaultSize);
    root->show();
    if (menuOpen) {
        shell.container->showLeftPanel(false);
        auto *menu = qobject_cast<NewLeftViewController *>(shell.container->leftPanel());
        context.waitUntil([menu] { return menu && menu->isUserInfoUpdated(); });
    }
    return root;
}

// The demo site's first mail thread, and the member it is with.
constexpr qint32 FirstThreadId = 40;
constexpr qint32 FirstThreadMember = 2;

// The window as a member leaves it after making it larger: the phone's screens as tall as the
// window, centred between dark margins, the home feed showing more of its rows.
AppDelegate *tallWindow(shots::Context &context)
{
    signIn();
    // Kept until the tool ends: the tool deletes the window it photographs, and the delegate
    // would delete it a second time.
    auto *delegate = new AppDelegate;
    delegate->didFinishLaunching();
    delegate->window()->resize(1000, 900);
    context.settle(500);
    return delegate;
}

QWidget *wideWindowShot(shots::Context &context)
{
    return tallWindow(context)->window();
}

// The tall window with `route` opened over the home feed, as a row or a button there opens it.
QWidget *tallWindowWith(shots::Context &context, const Route &route)
{
    AppDelegate *delegate = tallWindow(context);
    context.waitUntil([delegate] { return delegate->navigationController() != nullptr; });
    NavigationController *navigation = delegate->navigationController();
    RouteOpener::open(navigation->topViewController(), route);
    navigation->finishTransition();
    context.settle(1500);
    return delegate->window();
}

std::shared_ptr<User> member(const fixture::DemoMember &demo)
{
    auto user = EntityStore::shared().create<User>();
    user->uID = demo.id;
    user->uFullName = demo.fullName;
    return user;
}

// A conversation (the member's first mail thread, read from the site), the post form and the list
// of the member's friends, each filling the tall window.
QWidget *tallConversationShot(shots::Context &context)
{
    auto mail = EntityStore::shared().create<Mail>();
    mail->mThreadID = FirstThreadId;
    mail->mUserID = FirstThreadMember;
    if (const fixture::DemoMember *member = fixture::demoMember(FirstThreadMember))
        mail->mUserName = member->fullName;
    return tallWindowWith(context, Routes::conversation(mail, true));
}

QWidget *tallFormShot(shots::Context &context)
{
    return tallWindowWith(context, Routes::statusComposer(member(fixture::demoAccount())));
}

QWidget *tallListShot(shots::Context &context)
{
    return tallWindowWith(context,
                          Routes::memberList(QStringLiteral("FriendProfileView"), 0, fixture::demoAccount().id));
}

// The wide window with an action sheet open: the veil and the buttons stay on the phone.
QWidget *wideWindowSheetShot(shots::Context &context)
{
    QWidget *window = wideWindowShot(context);
    Alert::showActionSheet(
        QStringLiteral("Your RSVP"), QStringLiteral("Cancel"),
        {QStringLiteral("Attending"), QStringLiteral("Maybe Attending"), QStringLiteral("Not Attending")}, window, {});
    context.settle(400);
    return window;
}

// The window while the splash waits for the site's settings: the strip's network-activity mark
// turns at its left end.
QWidget *networkActivityShot(shots::Context &context)
{
    fixture::Response slow = fixture::Response::json(QJsonObject{{QStringLiteral("display_fb"), 0}});
    slow.delayMs = 4000;
    context.site().scriptNext(QStringLiteral("/accountapi/setting/"), slow);
    // Kept until the tool ends, as in the wide window's shot.
    auto *delegate = new AppDelegate;
    delegate->didFinishLaunching();
    return delegate->window();
}

shots::Registration splash("app-splash", &splashShot, 100);
shots::Registration networkActivity("app-network-activity", &networkActivityShot, 600);
shots::Registration signInScreen("app-sign-in", &signInShot, 300);
shots::Registration tallSignInScreen("app-sign-in-tall", &tallSignInShot, 300);
shots::Registration menu(
    "app-menu", [](shots::Context &c) { return shellShot(c, true); }, 2000);
shots::Registration shell(
    "app-shell", [](shots::Context &c) { return shellShot(c, false); }, 2500);
shots::Registration wideWindow("app-window-wide", &wideWindowShot, 2500);
shots::Registration wideWindowSheet("app-window-wide-sheet", &wideWindowSheetShot, 2500);
shots::Registration tallConversation("app-window-tall-conversation", &tallConversationShot, 2500);
shots::Registration tallForm("app-window-tall-form", &tallFormShot, 1500);
shots::Registration tallList("app-window-tall-list", &tallListShot, 2500);

}
