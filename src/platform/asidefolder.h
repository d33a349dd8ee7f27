#pragma once

#include <QString>

// A cache folder of the member's emptied without the window waiting for its files: set aside at
// once (one rename), so whoever opens the folder next finds it empty, and deleted on a worker.
namespace AsideFolder {

// Sets `folder` aside and deletes it on a worker; `folder` is made again, empty. Where it cannot be
// renamed, its files are deleted where they are, on a worker. Nothing when there is no folder.
void empty(const QString &folder);

// Deletes, on a worker, what earlier runs set aside beside `folder` and did not finish deleting
// (the client ended first).
void deleteLeftovers(const QString &folder);

}
