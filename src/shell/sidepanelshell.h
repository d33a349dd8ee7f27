#pragma once

#include "core/routes.h"

class NavigationController;
class SidePanelController;
class ViewController;

// The signed-in member's shell: the module menu on the left, the home feed in a navigation
// stack in the centre, the chat-friend list on the right. Built the same way at a signed-in
// launch, after a sign-in and when a tapped push opens the client.
struct SidePanelShell
{
    SidePanelController *container = nullptr;
    NavigationController *centerNavigation = nullptr; // bar hidden, rooted at the home feed
    ViewController *center = nullptr; // the home feed screen

    // `center` names the home feed (Routes::homeFeedOfShell()); while it is not registered the
    // centre starts empty.
    static SidePanelShell build(const Route &center = Routes::homeFeedOfShell());
};
