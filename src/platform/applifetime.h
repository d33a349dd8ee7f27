#pragma once

class QObject;

namespace AppLifetime {
// Deletes `object` from the application object's destructor while the application still exists,
// latest first. Process-wide objects that own network access (and with it a worker thread) must
// go then: deleted later, as children of the application, their thread may still deliver events
// to an application that is already gone.
void deleteBeforeShutdown(QObject *object);
}
