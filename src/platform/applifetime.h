#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace AppLifetime {
// Deletes `object` from the application object's destructor while the application still exists,
// latest first. Process-wide objects that own network access (and with it a worker thread) must
// go then: deleted later, as children of the application, their thread may still deliver events
// to an application that is already gone.
void deleteBeforeShutdown(QObject *object);

// Ctrl+C in the terminal (SIGINT), SIGTERM and SIGHUP end the application's event loop with status
// 0, as closing its window does, so the client shuts down in order (before whatever started it
// takes its display away) instead of dying mid-way. Also where the starting shell ignores SIGINT.
// Call once, with the application object alive.
void quitOnStopSignals();

// Runs `f` on the main thread, from any thread. The application object is the receiver: it is
// the last object to go, after Qt has waited for the pool of threads; a result that comes after
// it is gone is dropped.
template<typename F> void onMainThread(F &&f)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::QueuedConnection);
}
}
