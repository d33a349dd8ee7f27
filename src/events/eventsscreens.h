#pragma once

// Registers the events' screens with the ScreenFactory: the event screen.
namespace EventsScreens {
void registerScreens();
}
