#include "platform/ui/appearance.h"

#include "platform/ui/uilogging.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <unistd.h>

namespace Appearance {

void prepareWebEngine()
{
    if (geteuid() != 0 || !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qCInfo(lcUi) << "running as root: the web engine runs without its sandbox";
}

void apply()
{
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    // Fusion's own palette is light and does not follow the desktop's colour scheme.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

}
