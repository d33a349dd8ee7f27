// How the client ends: a stop signal asks the event loop to quit, and the handler leaves the
// interrupted code's errno as it found it, even when its own write fails.
#include "platform/applifetime.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QTest>

#include <cerrno>
#include <csignal>

class TestAppLifetime : public QObject
{
    Q_OBJECT

private slots:
    void aStopSignalKeepsTheInterruptedErrno()
    {
        AppLifetime::quitOnStopSignals();
        // Enough signals to fill the handler's pipe, so its later writes fail and set errno
        // themselves; the event loop does not run meanwhile to empty it.
        for (int sent = 0; sent < 70000; ++sent) {
            errno = EDOM;
            ::raise(SIGHUP);
            QCOMPARE(errno, EDOM);
        }
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestAppLifetime)
#include "tst_applifetime.moc"
