#pragma once

#include "core/config.h"
#include "platform/paths.h"
#include "platform/secretstore.h"
#include "platform/ui/animations.h"
#include "platform/ui/loadablelibrary.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QString>

// A benchmark process's own folders and session, the same for every benchmark that shows screens.
namespace bench {

// Before the application object: private folders under `home` and, unless told otherwise, the
// offscreen platform.
inline void prepareProcess(const QString &home)
{
    for (const char *name : {"config", "cache", "data", "documents", "resources"})
        QDir(home).mkpath(QString::fromLatin1(name));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/cache")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// After it: fixed DPI, the folders, a signed-in session in memory, no animations and only the
// client's warnings in the output.
inline void prepareApplication(QApplication &app, const QString &home)
{
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QCoreApplication::setApplicationName(QStringLiteral("quorvia-bench"));
    AppPaths::setDocumentsDir(home + QStringLiteral("/documents"));
    AppPaths::setResourcesDir(home + QStringLiteral("/resources"));
    SecretStore::shared().useMemoryBackend();
    SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("bench-token"));
    Animations::setDurationScale(0);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvia.*.debug=false\nquorvia.*.info=false"));
#ifdef QUORVIA_LOADABLE_DIR
    LoadableLibrary::addFolder(QStringLiteral(QUORVIA_LOADABLE_DIR)); // the build tree's bin/
#endif
}

}
