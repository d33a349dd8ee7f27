#pragma once

// What the client sets up for itself before and right after the application object exists, so
// the client, the tests and the screenshots run and look alike on every desktop.
namespace Appearance {

// Before the application object: the web engine's sandbox cannot run as root, and without it the
// engine would end the whole process at the first web page. Says so once in the log.
void prepareWebEngine();

// After the application object: one style and one light palette, so no desktop theme decides a
// colour the screens depend on (a black text box with dark text, for one).
void apply();

}
