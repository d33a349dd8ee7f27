#pragma once

#include <QSize>
#include <QString>

#include <functional>

class NavigationController;
class QWidget;
class SidePanelController;
class TopBarViewController;
class Button;
class ViewController;

namespace fixture {
class FixtureSite;
}

namespace shots {

// What a shot function gets: the running fixture site (the client's configuration points at it)
// and a way to let the event loop run until pictures and pages have arrived.
class Context
{
public:
    explicit Context(fixture::FixtureSite &site)
        : m_site(site)
    {
    }
    fixture::FixtureSite &site() const { return m_site; }
    // Runs the event loop for `milliseconds`.
    void settle(int milliseconds = 300) const;
    // Runs the event loop until `done` holds or `timeoutMs` passed.
    bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000) const;

private:
    fixture::FixtureSite &m_site;
};

// Builds the screen to photograph. The returned widget is shown at its size (320 x 568 unless the
// function sized it), settled, grabbed and deleted.
using ShotFunction = std::function<QWidget *(Context &context)>;

// A module's list as the centre panel (in a bar-less stack) with its category panel on the right,
// shown at the phone's size.
SidePanelController *moduleShell(ViewController *list, ViewController *panel);
// A top-bar screen at the root of a shown bar-less stack, with one of its badge buttons clicked.
NavigationController *withBadgeButtonClicked(TopBarViewController *screen,
                                             Button *(TopBarViewController::*button)() const);
// `screen` pushed over an empty screen in a shown bar-less stack.
NavigationController *pushedScreen(ViewController *screen);

// In a shot_<area>.cpp file:  static shots::Registration reg("feed-home", &homeFeedShot);
struct Registration
{
    Registration(const char *name, ShotFunction function, int settleMs = 400);
};

}
