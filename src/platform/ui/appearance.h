#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

// What the client sets up for itself before and right after the application object exists, so
// the client, the tests and the screenshots run and look alike on every desktop.
namespace Appearance {

// The arguments the application object is made with: the program's own and, when running as root,
// the web engine's switch that runs it without its sandbox (the sandbox cannot run as root, and
// without the switch the engine would end the whole process at the first web page). The engine
// reads its switches after `--webEngineArgs`; this object must outlive the application object.
class ApplicationArguments
{
public:
    ApplicationArguments(int argc, char *argv[]);
    ApplicationArguments(const ApplicationArguments &) = delete;
    ApplicationArguments &operator=(const ApplicationArguments &) = delete;

    int &argc() { return m_argc; }
    char **argv() { return m_pointers.data(); }

    // `arguments` without the web engine's part, for the program's own option parser.
    static QStringList own(const QStringList &arguments);

private:
    std::vector<QByteArray> m_values;
    std::vector<char *> m_pointers;
    int m_argc = 0;
};

// After the application object: one style and one light palette, so no desktop theme decides a
// colour the screens depend on (a black text box with dark text, for one).
void apply();

}
