/*
 * Builds the argument list the application object is made with and sets a fixed style and palette
 * afterwards. ApplicationArguments copies argv into byte arrays it owns and hands out pointers
 * into them, adding the web engine's separator and its no-sandbox switch when the effective user
 * is root.
 */
#include "platform/ui/appearance.h"

#include "platform/ui/uilogging.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <unistd.h>

namespace Appearance {
namespace {

const char engineArgs[] = "--webEngineArgs";

}

ApplicationArguments::ApplicationArguments(int argc, char *argv[])
{
    bool engineArgsGiven = false;
    for (int i = 0; i < argc; ++i) {
        m_values.emplace_back(argv[i]);
        // Remembers whether the separator was already given, so it is not added a second time.
        engineArgsGiven = engineArgsGiven || m_values.back() == engineArgs;
    }
    if (geteuid() == 0) {
        // Everything after the separator is the engine's, so the switch goes last.
        if (!engineArgsGiven)
            m_values.emplace_back(engineArgs);
        m_values.emplace_back("--no-sandbox");
        qCInfo(lcUi) << "running as root: the web engine runs without its sandbox";
    }
    // Pointers are taken only once m_values is complete; the extra trailing null ends argv but is
    // not counted in argc.
    for (QByteArray &value : m_values)
        m_pointers.push_back(value.data());
    m_argc = int(m_values.size());
    m_pointers.push_back(nullptr);
}

QStringList ApplicationArguments::own(const QStringList &arguments)
{
    // Without the separator indexOf() gives -1, and mid(0, -1) returns the whole list.
    return arguments.mid(0, arguments.indexOf(QLatin1String(engineArgs)));
}

void apply()
{
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    // Fusion's own palette is light and does not follow the desktop's colour scheme.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

}
