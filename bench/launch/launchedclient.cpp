// The client's start-up as bench_launch measures it: the wiring of app/main.cpp in a program that
// links what the client links (no test support, no fixture site), so the launch pays for the
// client's own libraries only. Run as "bench-launched-client <start ns> <profile folder>"; prints
// "<ms> <MiB> <CPU ms>" at the first paint of the feed's rows (signed in) or
// "<ms> <MiB> <ms> <CPU ms>" at the splash's first paint (and then the sign-in screen's).

#include "../firstpaint.h"
#include "../launchclock.h"
#include "../residentmemory.h"
#include "application.h"
#include "feed/centerviewcontroller.h"
#include "platform/paths.h"
#include "platform/pushservice.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/tableview.h"
#include "platform/ui/webwarmup.h"
#include "shell/appdelegate.h"
#include "shell/loginviewcontroller.h"
#include "shell/splashviewcontroller.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Notes the first paint of `screen` or of a widget inside it (a screen may paint nothing itself),
// or, before a screen is named, of the widget `showing` gives (null while it has nothing to show),
// and calls `afterPaint` once that paint is done, before whatever the client queued meanwhile
// (filters of the application see the paint before the widget's own do).
class ScreenPaint : public QObject
{
public:
    QWidget *screen = nullptr;
    std::function<QWidget *()> showing;
    std::function<void()> afterPaint;
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            QWidget *target = screen ? screen : showing ? showing() : nullptr;
            if (target && (widget == target || target->isAncestorOf(widget))) {
                painted = true;
                QMetaObject::invokeMethod(this, afterPaint, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

CenterViewController *homeFeed(AppDelegate &delegate)
{
    NavigationController *root = delegate.rootNavigationController();
    auto *container = root ? qobject_cast<SidePanelController *>(root->topViewController()) : nullptr;
    auto *center = container ? qobject_cast<NavigationController *>(container->centerPanel()) : nullptr;
    return center ? qobject_cast<CenterViewController *>(center->topViewController()) : nullptr;
}

}

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    const qint64 startedNs = QByteArray(argv[1]).toLongLong();
    const QString profile = QString::fromLocal8Bit(argv[2]);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(profile + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(profile + QStringLiteral("/cache")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(profile + QStringLiteral("/data")));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("quorvia"));
    QCoreApplication::setApplicationName(QStringLiteral("quorvia"));
    QLoggingCategory::setFilterRules(QStringLiteral("quorvia.*.debug=false"));
    AppPaths::setResourcesDir(profile + QStringLiteral("/resources"));

    Application::registerScreens();
    PushService &push = PushService::shared();
    push.startListening(profile + QStringLiteral("/push"));
    AppDelegate delegate;
    delegate.didFinishLaunching(push.launchPayload());
    WebWarmUp::arm();

    const auto ms = [startedNs] { return double(bench::launchClockNs() - startedNs) / 1e6; };
    bench::FirstPaint window;
    // Any widget's paint is the window's first (the window itself is covered by its screens).
    app.installEventFilter(&window);
    ScreenPaint target;
    // The feed's rows are timed once the paint that first shows them is done, not at a frame asked
    // for after they were seen: what the client starts once its rows are up is not part of the
    // launch.
    target.showing = [&delegate]() -> QWidget * {
        CenterViewController *feed = homeFeed(delegate);
        return feed && !feed->feedTableView()->visibleCells().isEmpty() ? feed->feedTableView()->viewport() : nullptr;
    };
    app.installEventFilter(&target);
    QWidget *watched = nullptr;
    double splashMs = 0;
    double splashMiB = 0;
    double splashCpuMs = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        // The sign-in screen of a first launch (a feed is watched by `target.showing`).
        if (!watched && !target.painted && !homeFeed(delegate)) {
            // No root yet while a signed-in launch waits for the keyring.
            if (NavigationController *root = delegate.rootNavigationController())
                watched = qobject_cast<LoginViewController *>(root->topViewController());
            if (watched) {
                target.screen = watched;
                watched->update();
            }
        }
        // The splash, not the empty window a signed-in launch shows while the keyring answers.
        NavigationController *root = delegate.rootNavigationController();
        if (window.painted && splashMs == 0 && root &&
            qobject_cast<SplashViewController *>(root->topViewController())) {
            splashMs = ms();
            splashMiB = residentMiB();
            splashCpuMs = processCpuMs();
        }
    });
    target.afterPaint = [&] {
        if (splashMs > 0)
            std::printf("%.1f %.1f %.1f %.1f\n", splashMs, splashMiB, ms(), splashCpuMs);
        else
            std::printf("%.1f %.1f %.1f\n", ms(), residentMiB(), processCpuMs());
        std::fflush(stdout);
        app.exit(0);
    };
    poll.start(1);
    QTimer::singleShot(30000, &app, [&] {
        std::fprintf(stderr, "bench_launch: no first paint in 30 s (window painted: %d, screen watched: %s)\n",
                     int(window.painted), watched ? watched->metaObject()->className() : "none");
        app.exit(1);
    });
    return app.exec();
}
