#pragma once

#include <QString>

// Where the application keeps its files.
namespace AppPaths {
// The member's documents folder: the application's data folder (created when missing).
QString documentsDir();
// The cache folder (pictures only; API answers never go to disk).
QString cacheDir();
// The bundle's resources: "resources/" beside the executable, holding config.plist and pictures.
QString resourcesDir();
// Tests and tools may point the documents and resources folders elsewhere.
void setDocumentsDir(const QString &path);
void setResourcesDir(const QString &path);
}
