#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The libraries the client loads on first use rather than at start (the media library, with
// Qt Multimedia behind it): found beside the executable (the build tree's bin/, an installed
// bin/), in ../lib/quorvia from it (an installed layout), or in the build tree's bin/ (tests,
// benchmarks and tools built elsewhere in it).
namespace LoadableLibrary {

// The library's root object, or null (logged) when it cannot be found or loaded. Loaded once;
// later calls give the same object.
QObject *load(const QString &baseName);

// Whether the library is loaded in this process.
bool isLoaded(const QString &baseName);

// Looks only in `folders` for a library not loaded yet (tests: a client without its libraries);
// empty restores the usual places.
void setFolders(const QStringList &folders);

}
