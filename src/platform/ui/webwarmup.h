#pragma once

// The web engine started ahead of the first web screen (or the Facebook sign-in window), so that
// opening it does not wait seconds for the engine: once the window has drawn its first screen and
// then rested a moment (no request of the member under way, nothing drawn but the blink of a
// field's cursor), the web library is
// loaded on a worker and the engine's profiles are made, each in a turn of its own. A start-up to
// its first screen pays nothing for it, and a member busy with the window is not slowed by it.
namespace WebWarmUp {

// How long the window rests, drawn and with no request under way, before the engine starts.
constexpr int RestMs = 1500;

// Called once by the application as it starts, before its first screen (after it, the watch starts
// at once); nothing else starts the engine early (a process that never calls it loads the engine
// with its first web screen, as tests and tools do).
void arm();

// The window shows its first screen (the launch's splash, sign-in screen or shell): once it is
// drawn and the window rests, the engine starts, if `arm` was called.
void firstScreenShown();

// Whether the warm-up has started the engine.
bool isWarm();

}
