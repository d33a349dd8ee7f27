// Shots of the events: the event screen's Info tab with its wall, and its Member tab.
#include "shots.h"

#include "events/eventitemviewcontroller.h"
#include "fixture-site/area_events.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"

namespace {

EventItemViewController *eventScreen(shots::Context &context, NavigationController **navigation)
{
    auto *screen = new EventItemViewController;
    screen->setEventID(fixture::events::WallEventId);
    *navigation = shots::pushedScreen(screen);
    context.waitUntil([screen] { return screen->currentFeeds().size() > 0; });
    return screen;
}

QWidget *infoShot(shots::Context &context)
{
    NavigationController *navigation = nullptr;
    eventScreen(context, &navigation);
    context.settle(800);
    return navigation;
}

QWidget *wallShot(shots::Context &context)
{
    NavigationController *navigation = nullptr;
    EventItemViewController *screen = eventScreen(context, &navigation);
    // Scrolled down to the wall's pictures.
    screen->eventTableview()->scrollToRow({1, 0}, TableView::ScrollPosition::Top, false);
    context.settle(800);
    return navigation;
}

QWidget *membersShot(shots::Context &context)
{
    NavigationController *navigation = nullptr;
    EventItemViewController *screen = eventScreen(context, &navigation);
    screen->loadMemberEvent();
    context.waitUntil([screen] { return !screen->arrayMembers().isEmpty(); });
    context.settle(800);
    return navigation;
}

shots::Registration info("events-screen-info", &infoShot, 800);
shots::Registration wall("events-screen-wall", &wallShot, 800);
shots::Registration members("events-screen-members", &membersShot, 800);

}
