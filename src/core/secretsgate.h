#pragma once

#include <functional>

class QObject;

// Work that needs the member's stored secrets: a request that carries the login token, opening or
// closing the chat socket (its message key). A signed-in launch reads the keyring while it builds
// the shell, and holds such work here meanwhile; once the read has ended it lets the work go (in
// the order it came) or, when the read found no token, drops it: nothing the shell asked for goes
// out without its token. While the gate is open, work runs at once.
namespace SecretsGate {

// Runs `work` now, or once the gate opens if it is held. Work whose `context` has gone by then,
// or that was dropped, never runs. Without a context, the work runs whenever the gate opens.
void whenOpen(QObject *context, std::function<void()> work);

// Whether work given now would wait: the gate is held, or still letting earlier work go.
bool isHeld();
void hold();
// Opens the gate and runs what waited, in the order it came (work added meanwhile waits its turn).
void open();
// Opens the gate and forgets what waited.
void dropWaiting();

}
