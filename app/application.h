#pragma once

// What ties the libraries into one client: the screens the shell opens by name and the chat
// socket behind the shell's open and close. Idempotent; the executable, tests and tools call it
// before the first screen is built.
#include <QVariantMap>

#include <optional>

class AppDelegate;

namespace Application {
void registerScreens();
// The client's start, whichever way it goes (signed out, signed in, after a sign-out, with or
// without the phrases of a last session): the web engine's warm-up is armed before the first
// screen is set, then the delegate launches.
void start(AppDelegate &delegate, const std::optional<QVariantMap> &launchPayload);
}
