// Shots of the events: the list, the category panel beside it, the event form, and the event
// screen's Info tab with its wall and its Member tab, and the screen of an event whose title and
// place take more than a line.
#include "shots.h"

#include "events/evenlistviewcontroller.h"
#include "events/eventcategoryviewcontroller.h"
#include "events/eventcreatnewvc.h"
#include "events/eventheaderview.h"
#include "events/eventitemviewcontroller.h"
#include "fixture-site/area_events.h"
#include "fixture-site/fixturesite.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/customtextfield.h"

#include <QJsonObject>
#include <QLabel>

namespace {

QWidget *listShot(shots::Context &context)
{
    // The list with the event category panel beside it, captured once its rows are in.
    auto *list = new EvenListViewController;
    SidePanelController *container = shots::moduleShell(list, new EventCategoryViewController);
    context.waitUntil([list] { return !list->rows().isEmpty(); });
    context.settle(800);
    return container;
}

QWidget *panelShot(shots::Context &context)
{
    auto *list = new EvenListViewController;
    auto *panel = new EventCategoryViewController;
    SidePanelController *container = shots::moduleShell(list, panel);
    context.waitUntil([list] { return !list->rows().isEmpty(); });
    // The menu opens only after the list has rows, and finishTransition ends the slide at once so
    // the panel is captured fully open.
    list->showCategoryMenu();
    container->finishTransition();
    // The panel's categories load separately from the list's rows, so they get their own wait.
    context.waitUntil([panel] { return !panel->arrayCategory().isEmpty(); });
    context.settle(600);
    return container;
}

QWidget *formShot(shots::Context &context)
{
    // The form is pushed and two fields filled; nothing is loaded, so only a 300 ms settle
    // follows.
    auto *form = new EventCreatNewVC;
    NavigationController *navigation = shots::pushedScreen(form);
    form->tfNameEvent()->setText(QStringLiteral("Harbour summer party"));
    form->tfLocation()->setText(QStringLiteral("Community Hall"));
    context.settle(300);
    return navigation;
}

// Pushes the event screen for WallEventId, hands the stack back through the out parameter and
// returns once the wall has at least one item; callers use the screen for further steps and return
// the stack.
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
    // Only the stack is needed here; the returned screen is dropped.
    eventScreen(context, &navigation);
    context.settle(800);
    return navigation;
}

// An event whose title and place take more than a line: the screen shows both whole.
QWidget *longTitleShot(shots::Context &context)
{
    // Scripted before the screen exists, so the screen's first getEventV2 call receives the long
    // title and place.
    context.site().scriptNext(
        QStringLiteral("accountapi.getEventV2"),
        fixture::Response::output(QJsonObject{
            {QStringLiteral("event_id"), fixture::events::WallEventId},
            {QStringLiteral("title"),
             QStringLiteral("Neighbourhood summer picnic and open-air concert by the old harbour")},
            {QStringLiteral("location"), QStringLiteral("Old harbour wall, north pier, next to the lighthouse")},
            {QStringLiteral("categories"), QStringLiteral("Music")},
            {QStringLiteral("full_name"), QStringLiteral("Dana Whitfield")},
            {QStringLiteral("event_date"), QStringLiteral("March 1, 2026 at 7:30 pm")},
            {QStringLiteral("rsvp_id"), 1},
        }));
    auto *screen = new EventItemViewController;
    screen->setEventID(fixture::events::WallEventId);
    NavigationController *navigation = shots::pushedScreen(screen);
    // The title label stays empty until the answer has been applied, so its text marks the end of
    // loading.
    context.waitUntil([screen] { return !screen->headerView()->labelTitle()->text().isEmpty(); });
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
    // Loads the member tab's list; the shot waits for its first members.
    screen->loadMemberEvent();
    context.waitUntil([screen] { return !screen->arrayMembers().isEmpty(); });
    context.settle(800);
    return navigation;
}

shots::Registration list("events-list", &listShot, 800);
shots::Registration panel("events-category-panel", &panelShot, 600);
shots::Registration form("events-form", &formShot, 300);
shots::Registration info("events-screen-info", &infoShot, 800);
shots::Registration wall("events-screen-wall", &wallShot, 800);
shots::Registration longTitle("events-screen-long-title", &longTitleShot, 800);
shots::Registration members("events-screen-members", &membersShot, 800);

}
