#include "shell/sidepanelshell.h"

#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/logging.h"
#include "shell/newleftviewcontroller.h"
#include "shell/routeopener.h"

SidePanelShell SidePanelShell::build(const Route &center)
{
    SidePanelShell shell;
    // 1-2: the home feed at the root of a bar-less navigation stack.
    shell.center = RouteOpener::makeScreen(center);
    if (!shell.center) {
        qCWarning(lcShell) << "the home feed is not registered: the centre starts empty";
        shell.center = new ViewController;
    }
    shell.centerNavigation = new NavigationController(shell.center);
    shell.centerNavigation->setNavigationBarHidden(true);
    // 3: the menu and the chat list.
    auto *left = new NewLeftViewController;
    ViewController *right = RouteOpener::make(Routes::chatFriendList());
    // 4-5: the container, panels set left, right, centre.
    shell.container = new SidePanelController;
    shell.container->setLeftPanel(left);
    shell.container->setRightPanel(right);
    shell.container->setCenterPanel(shell.centerNavigation);
    return shell;
}
