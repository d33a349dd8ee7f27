// A signed-in launch against the demo site on loopback: from the start of the client's process to
// the first rows of the home feed painted, and the resident memory at that moment. The benchmark
// serves the site itself and starts the launch in fresh child processes of its own program.
// Target: 400 ms or less to the first rows (median).

#include "core/config.h"
#include "core/routes.h"
#include "core/screenfactory.h"
#include "feed/centerviewcontroller.h"
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/paths.h"
#include "platform/pushservice.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "residentmemory.h"
#include "shell/appdelegate.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 9;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Waits for the first paint of the feed's rows.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The client's launch, signed in, in this (child) process. Prints "<ms> <MiB>".
int launch(int argc, char *argv[], qint64 startedNs, const QString &profile)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(profile + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(profile + QStringLiteral("/cache")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(profile + QStringLiteral("/data")));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("quorvia-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("quorvia"));
    AppPaths::setResourcesDir(profile + QStringLiteral("/resources"));
    AppPaths::setDocumentsDir(profile + QStringLiteral("/documents"));
    Config::getInstance().loadFrom(profile + QStringLiteral("/resources/config.plist"));
    SecretStore::shared().useMemoryBackend();
    SecretStore::shared().setValue(SecretStore::Token, fixture::session::LoginToken);

    ScreenFactory::shared().registerScreen(ScreenNames::CenterViewController,
                                           [](const QVariantMap &) { return new CenterViewController; });
    PushService push;
    AppDelegate delegate(&push);
    delegate.didFinishLaunching();

    auto *container = qobject_cast<SidePanelController *>(delegate.rootNavigationController()->topViewController());
    auto *center = qobject_cast<NavigationController *>(container->centerPanel());
    auto *feed = qobject_cast<CenterViewController *>(center->topViewController());
    PaintWatch watch;
    bool watching = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!watching && !feed->feedTableView()->visibleCells().isEmpty()) {
            watching = true;
            feed->feedTableView()->viewport()->installEventFilter(&watch);
            feed->feedTableView()->viewport()->update();
        }
        if (watch.painted) {
            const double ms = double(nowNs() - startedNs) / 1e6;
            std::printf("%.1f %.1f\n", ms, residentMiB());
            std::fflush(stdout);
            app.exit(0);
        }
    });
    poll.start();
    QTimer::singleShot(20000, &app, [&app] { app.exit(1); });
    return app.exec();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}

int main(int argc, char *argv[])
{
    if (argc >= 4 && qstrcmp(argv[1], "--launch") == 0)
        return launch(argc, argv, QByteArray(argv[2]).toLongLong(), QString::fromLocal8Bit(argv[3]));

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    fixture::FixtureSite site;
    site.installDemoData();
    site.setProperty("chatServer", QString()); // mail mode: the launch opens no chat socket
    if (!site.listen()) {
        std::fprintf(stderr, "bench_launch: the site cannot listen\n");
        return 1;
    }

    std::vector<double> times;
    std::vector<double> memory;
    for (int run = 0; run < Runs; ++run) {
        // Each launch gets a fresh profile holding a signed-in member of the demo site.
        QTemporaryDir profile;
        QDir(profile.path()).mkpath(QStringLiteral("resources"));
        site.writeConfig(profile.filePath(QStringLiteral("resources")));
        QDir(profile.path()).mkpath(QStringLiteral("config/quorvia-bench/quorvia"));
        QFile ini(profile.filePath(QStringLiteral("config/quorvia-bench/quorvia/settings.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write(QStringLiteral("[General]\nisUserLoginCompleted=true\nuserID=%1\nchatServerKey=\n")
                      .arg(fixture::demoAccount().id)
                      .toUtf8());
        ini.close();

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 started = nowNs();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--launch"), QString::number(started), profile.path()});
        // The site answers from this process: keep the event loop turning until the child is done.
        while (child.state() != QProcess::NotRunning || child.bytesAvailable() == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            child.waitForFinished(1);
            if (child.state() == QProcess::NotRunning)
                break;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || figures.size() != 2) {
            std::fprintf(stderr, "bench_launch: run %d did not reach the feed\n", run + 1);
            return 1;
        }
        times.push_back(figures.at(0).toDouble());
        memory.push_back(figures.at(1).toDouble());
    }
    std::printf("signed-in launch to the first feed rows painted, %d runs: median %.1f ms, min %.1f ms, max %.1f ms "
                "(target 400 ms)\n",
                Runs, median(times), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()));
    std::printf("resident memory then: median %.1f MiB, max %.1f MiB\n", median(memory),
                *std::max_element(memory.begin(), memory.end()));
    return 0;
}
