#pragma once

#include "core/routes.h"

class ViewController;

// The one place that carries routes out. A route opens the screen it names when that screen is
// registered with the ScreenFactory; otherwise a web screen on its fallback site page (the pushed
// one for pushes and overlays, the centre one for the centre panel), or an empty dark panel on the
// right. The shell's own web screens are made here without a registration.
namespace RouteOpener {

// Whether the route's own screen can be made (registered, or one of the shell's web screens).
bool canMakeScreen(const Route &route);
// The route's own screen, or null when it cannot be made.
ViewController *makeScreen(const Route &route);
// The route's screen, or what stands in for it; null only when the route can open nothing.
ViewController *make(const Route &route);
// Opens the route from `from`: pushed on its navigation stack (the stack's bar hidden when the
// screen draws its own), laid over it, or set as its side-panel shell's centre or right panel.
// Returns the screen opened, or null when nothing could be opened.
ViewController *open(ViewController *from, const Route &route);

}
