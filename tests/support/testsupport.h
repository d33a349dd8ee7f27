#pragma once

#include "platform/ui/appearance.h"

#include <QSemaphore>
#include <QString>
#include <QTest>

#include <functional>
#include <memory>

namespace fixture {
class FixtureSite;
}

namespace testsupport {

// How long a test waits for something that is certain to come (an answer, a signal, a paint):
// long enough for a machine under heavy load and for the sanitized builds, and spent only when
// the thing does not come. A short wait is only for checking that nothing arrives in a window.
constexpr int EventTimeoutMs = 60000;

// Gives the test process its own config, data, cache and documents folders (so tests run in
// parallel), names the application, and keeps secrets in memory unless the test asks for the keyring.
void isolate();

// Path of a file under tests/data.
QString dataPath(const QString &name);
QByteArray readData(const QString &name);

// A fixture site with its demo data, listening on loopback, and the client's configuration
// pointed at it.
std::unique_ptr<fixture::FixtureSite> startSite(bool withDemoData = true);

// The same with the member signed in under `token`.
std::unique_ptr<fixture::FixtureSite> startSignedIn(const QString &token);

// Closes the site while the application still runs, so the client's network threads see their
// connections close before the application object goes.
void stopSite(std::unique_ptr<fixture::FixtureSite> &site);

// True when no network user of the client has work on its way (API requests, uploads, pictures,
// answers parsed on workers) and what they queued for the main thread has run.
bool clientIdle();

// True in a suite linked against the libraries built with AddressSanitizer: its allocator keeps
// freed memory aside and doubles what each allocation costs, so peak memory says nothing there.
bool underAddressSanitizer();

// Starts a test function or data row from a quiet fixture, in every suite's init(): waits (up to
// EventTimeoutMs) until the whole client is idle (clientIdle) and the site has answered everything
// it was asked, then forgets the recorded requests, so nothing of what ran before lands in what
// comes next. False when they never went quiet. Use as QVERIFY(testsupport::quietSite(*m_site)).
[[nodiscard]] bool quietSite(fixture::FixtureSite &site);

// Waits for `done` through a long but healthy piece of work (a large answer joining, many rows
// measured): each wait is for the next step, a change of `progress`, so the work may take as long as
// a slow machine needs; false only when `progress` stood still for EventTimeoutMs before `done`.
[[nodiscard]] bool waitForSteps(const std::function<bool()> &done, const std::function<qint64()> &progress);

// Drops every try of the next request for `key` (an API method or a path): the network layer sends
// a request up to three times more when its connection closes before any answer (a kept-alive one
// may have been closed by the server in between), so one drop alone may never be seen. Once the
// failure was seen, site.forgetScripts(key) takes back the drops no try used, so they reach no
// later request.
void dropEveryTry(fixture::FixtureSite &site, const QString &key);

// The next request for the site's picture `name` is answered only once `released` reads true (a
// slow site); returns the picture's address.
QString holdPicture(fixture::FixtureSite &site, const QString &name, const bool &released);

// Points the configuration at another site address.
void useSiteUrl(const QString &url);

// "http://127.0.0.1:<port>/" with a loopback port nobody listens on.
QString closedAddress();

// Whether a shared library whose file name holds `name` ("libQt6Multimedia", "libssl") is mapped
// into this process now.
bool isLibraryMapped(const QString &name);

// While it lives, the site address names a loopback port nobody listens on.
class Offline
{
public:
    Offline();
    ~Offline();
    Offline(const Offline &) = delete;
    Offline &operator=(const Offline &) = delete;

private:
    QString m_previous;
};

// While it lives (or until `release()`), every thread of Qt's global pool waits: what the client
// hands to a worker there has not begun.
class PoolHeld
{
public:
    PoolHeld();
    ~PoolHeld();
    PoolHeld(const PoolHeld &) = delete;
    PoolHeld &operator=(const PoolHeld &) = delete;
    // Whether every thread of the pool is held.
    bool holding() const { return m_holding; }
    void release();

private:
    std::shared_ptr<QSemaphore> m_go;
    int m_threads = 0;
    bool m_holding = false;
};

}

// Test mains that isolate the process first. GUI tests use QUORVIA_TEST_MAIN; a main of its own
// (one that also runs as a helper process) ends with QUORVIA_TEST_MAIN_BODY.
#define QUORVIA_TEST_MAIN_BODY(TestObject)                                                                             \
    testsupport::isolate();                                                                                            \
    Appearance::ApplicationArguments arguments(argc, argv);                                                            \
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                                        \
    QApplication app(arguments.argc(), arguments.argv());                                                              \
    app.setAttribute(Qt::AA_Use96Dpi, true);                                                                           \
    Appearance::apply();                                                                                               \
    TestObject tc;                                                                                                     \
    QTEST_SET_MAIN_SOURCE_PATH                                                                                         \
    return QTest::qExec(&tc, argc, argv);

#define QUORVIA_TEST_MAIN(TestObject)                                                                                  \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QUORVIA_TEST_MAIN_BODY(TestObject)                                                                             \
    }

#define QUORVIA_TEST_GUILESS_MAIN(TestObject)                                                                          \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        testsupport::isolate();                                                                                        \
        QCoreApplication app(argc, argv);                                                                              \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

// Qt Test's QTRY_VERIFY, QTRY_VERIFY2 and QTRY_COMPARE give up after 5 s, which a loaded machine
// can miss: here they wait up to EventTimeoutMs.
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, testsupport::EventTimeoutMs)
#define QTRY_VERIFY2(expr, messageExpression)                                                                          \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, testsupport::EventTimeoutMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, testsupport::EventTimeoutMs)
