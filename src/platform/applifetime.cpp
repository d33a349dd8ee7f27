/*
 * Holds two process-wide helpers: a list of objects that a Qt post routine deletes newest first
 * while the application object is destroyed, and a self-pipe that turns stop signals into an
 * orderly exit of the event loop. The signal handler only writes a byte; a socket notifier on the
 * pipe's read end quits the loop.
 */
#include "platform/applifetime.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<QPointer<QObject>> &pending()
{
    static std::vector<QPointer<QObject>> objects;
    return objects;
}

bool routineAdded = false;

void deletePending()
{
    std::vector<QPointer<QObject>> objects;
    // Swapped out before deleting, so a destructor that calls deleteBeforeShutdown again starts a
    // fresh list and registers the routine again instead of growing the vector being walked.
    objects.swap(pending());
    routineAdded = false;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        delete it->data();
}

}

void AppLifetime::deleteBeforeShutdown(QObject *object)
{
    if (!object)
        return;
    if (!routineAdded) {
        qAddPostRoutine(deletePending);
        routineAdded = true;
    }
    pending().emplace_back(object);
}

namespace {

// A signal handler may only write to a pipe; the event loop reads it and quits from there.
int stopPipe[2] = {-1, -1};

void writeStopByte(int)
{
    // The write may set errno; the code the signal interrupted must find its own errno unchanged.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
    errno = savedErrno;
}

}

void AppLifetime::quitOnStopSignals()
{
    QCoreApplication *app = QCoreApplication::instance();
    // A second call, or one made without an application object, does nothing; an open read end
    // marks that the pipe exists.
    if (!app || stopPipe[0] >= 0)
        return;
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcPlatform) << "Stop signals are not handled: no pipe";
        return;
    }
    auto *notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char bytes[16];
        // The read end is non-blocking, so this drains every queued byte and stops; several
        // signals still end in one exit.
        while (::read(stopPipe[0], bytes, sizeof bytes) > 0) { }
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = writeStopByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}
