#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The libraries the client loads on first use rather than at start (the media library, with
// Qt Multimedia behind it): found beside the executable (the build tree's bin/, an installed
// bin/) or in ../lib/quorvia from it (an installed layout); programs that live elsewhere (tests,
// benchmarks and tools in the build tree) name their folder with `addFolder`.
namespace LoadableLibrary {

// The library's root object, or null (logged) when it cannot be found or loaded. Loaded once;
// later calls give the same object.
QObject *load(const QString &baseName);

// Loads the library's code on a worker thread (mapping a large library and running its static
// initialisers takes long), then makes its root object on the main thread and hands it to `done`
// (null when it cannot be loaded), unless `context` is gone by then. A library loaded already is
// handed over on the next turn of the event loop. Main thread only.
void loadAside(const QString &baseName, QObject *context, std::function<void(QObject *root)> done);

// Whether the library is loaded in this process.
bool isLoaded(const QString &baseName);

// Looks only in `folders` for a library not loaded yet (tests: a client without its libraries);
// empty restores the usual places.
void setFolders(const QStringList &folders);

// Also looks in `folder`, after the places beside the executable.
void addFolder(const QString &folder);

}
