#include "platform/ui/appearance.h"

#include "platform/ui/uilogging.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <unistd.h>

namespace Appearance {

void prepareWebEngine()
{
    // The web engine's sandbox does not run for root. Turning it off is for whoever starts the
    // client so (a container, a test machine: the tests and scripts/run do), never for the
    // client to decide for itself.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qCWarning(lcUi) << "running as root: the web engine needs QTWEBENGINE_DISABLE_SANDBOX=1 to show pages";
}

void apply()
{
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    // Fusion's own palette is light and does not follow the desktop's colour scheme.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

}
