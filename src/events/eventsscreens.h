#pragma once

// Registers the events' screens with the ScreenFactory (the list, the category panel, a
// category's events, the event screen and the event form) and makes the event categories the
// option chooser's category list of events.
namespace EventsScreens {
void registerScreens();
}
