// Start-up, each launch in a fresh process with a fresh profile, in turn with a bare Qt window of a
// 10-row list (bench-bare-window), from the process start to the first paint:
// - signed in: the client's start-up (secrets from the keyring over the session bus, phrases, the
//   shell, the home feed from the demo site, the chat socket opened in chat mode) until the first
//   feed rows are painted; budgets: 2.0 times the bare window in time, in CPU time (every thread of
//   the process) and in resident memory;
// - first launch: to the splash's first paint and on to the sign-in screen (after the splash's
//   fixed wait once the site's settings are in).
// Without a session bus the program runs itself again in a private one with a throwaway keyring.

#include "application.h"
#include "feed/centerviewcontroller.h"
#include "firstpaint.h"
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "harness.h"
#include "platform/paths.h"
#include "platform/pushservice.h"
#include "platform/secretstore.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/tableview.h"
#include "residentmemory.h"
#include "shell/appdelegate.h"
#include "shell/loginviewcontroller.h"
#include "support/chatserver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 7;
constexpr double RatioBudget = 2.0;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Notes the first paint of `screen` or of a widget inside it (a screen may paint nothing itself).
class ScreenPaint : public QObject
{
public:
    QWidget *screen = nullptr;
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (screen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget == screen || screen->isAncestorOf(widget))
                painted = true;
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

// The client's start-up in this child process, wired as app/main.cpp wires it. Prints
// "<ms> <MiB> <CPU ms>" at the first paint of the feed's rows (signed in) or
// "<ms> <MiB> <ms> <CPU ms>" at the splash's first paint (and then the sign-in screen's).
int launch(int argc, char *argv[], qint64 startedNs, const QString &profile)
{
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

    const auto ms = [startedNs] { return double(nowNs() - startedNs) / 1e6; };
    bench::FirstPaint window;
    // Any widget's paint is the window's first (the window itself is covered by its screens).
    app.installEventFilter(&window);
    ScreenPaint target;
    app.installEventFilter(&target);
    QWidget *watched = nullptr;
    double splashMs = 0;
    double splashMiB = 0;
    double splashCpuMs = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!watched) {
            if (CenterViewController *feed = homeFeed(delegate)) {
                if (!feed->feedTableView()->visibleCells().isEmpty())
                    watched = feed->feedTableView()->viewport();
            } else if (auto *login = qobject_cast<LoginViewController *>(
                           delegate.rootNavigationController()->topViewController())) {
                watched = login;
            }
            if (watched) {
                target.screen = watched;
                watched->update();
            }
        }
        if (window.painted && splashMs == 0 && !homeFeed(delegate)) {
            splashMs = ms();
            splashMiB = residentMiB();
            splashCpuMs = processCpuMs();
        }
        if (target.painted) {
            if (splashMs > 0)
                std::printf("%.1f %.1f %.1f %.1f\n", splashMs, splashMiB, ms(), splashCpuMs);
            else
                std::printf("%.1f %.1f %.1f\n", ms(), residentMiB(), processCpuMs());
            std::fflush(stdout);
            app.exit(0);
        }
    });
    poll.start(1);
    QTimer::singleShot(30000, &app, [&] {
        std::fprintf(stderr, "bench_launch: no first paint in 30 s (window painted: %d, screen watched: %s)\n",
                     int(window.painted), watched ? watched->metaObject()->className() : "none");
        app.exit(1);
    });
    return app.exec();
}

// Runs `program` with `arguments` while this process's event loop keeps turning (the site answers
// from it); gives its output's figures, empty on failure.
QList<double> runChild(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    while (child.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        child.waitForFinished(1);
    }
    QList<double> figures;
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return figures;
    for (const QByteArray &figure : child.readAllStandardOutput().trimmed().split(' '))
        figures.append(figure.toDouble());
    return figures;
}

// A fresh profile: the site's configuration, and for a signed-in launch the settings a sign-in
// in chat mode leaves (its secrets are in the keyring).
struct Profile
{
    QTemporaryDir dir;
    Profile(fixture::FixtureSite &site, const testsupport::ChatServer *chat)
    {
        QDir(dir.path()).mkpath(QStringLiteral("resources"));
        site.writeConfig(dir.filePath(QStringLiteral("resources")));
        QDir(dir.path()).mkpath(QStringLiteral("config/quorvia/quorvia"));
        if (!chat)
            return;
        QFile ini(dir.filePath(QStringLiteral("config/quorvia/quorvia/settings.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(QStringLiteral("[General]\nisUserLoginCompleted=true\nuserID=%1\nchatServerKey=%2\n"
                                     "chatServerUrl=%3\nchatServerPort=%4\n")
                          .arg(fixture::demoAccount().id)
                          .arg(chat->options().key, chat->url())
                          .arg(chat->port())
                          .toUtf8());
    }
};

// Figures gathered beside the timed ones (memory, CPU time), compared as the times are.
void reportBeside(const char *title, const std::vector<double> &ours, const std::vector<double> &bare, const char *unit,
                  double budgetRatio)
{
    bench::Comparison figures;
    figures.ours = bench::Figures::of(ours);
    figures.baseline = bench::Figures::of(bare);
    bench::report(title, figures, unit, budgetRatio);
}

// Without a session bus: this program again inside a private one, with an unlocked throwaway keyring.
int inPrivateSessionBus(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath(QStringLiteral("data"));
    QDir(tmp.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(tmp.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), tmp.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("QUORVIA_BENCH_BUS"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    QStringList arguments{QStringLiteral("--"),
                          QStringLiteral("sh"),
                          QStringLiteral("-c"),
                          QStringLiteral("printf %s bench-keyring | gnome-keyring-daemon --unlock "
                                         "--components=secrets >/dev/null && exec \"$@\""),
                          QStringLiteral("sh"),
                          QCoreApplication::applicationFilePath()};
    child.start(QStringLiteral("dbus-run-session"), arguments);
    child.waitForFinished(-1);
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

}

int main(int argc, char *argv[])
{
    if (argc >= 4 && qstrcmp(argv[1], "--launch") == 0)
        return launch(argc, argv, QByteArray(argv[2]).toLongLong(), QString::fromLocal8Bit(argv[3]));
    if (qEnvironmentVariableIsEmpty("QUORVIA_BENCH_BUS"))
        return inPrivateSessionBus(argc, argv);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    if (qEnvironmentVariableIsEmpty("QUORVIA_SOURCE_DIR"))
        qputenv("QUORVIA_SOURCE_DIR", QUORVIA_SOURCE_TREE); // where the chat server lives
    testsupport::ChatServer chat;
    if (!chat.start()) {
        std::fprintf(stderr, "bench_launch: the chat server did not start\n");
        return 1;
    }
    fixture::FixtureSite site;
    site.installDemoData();
    site.setProperty("chatServer", QStringLiteral("127.0.0.1:%1").arg(chat.port()));
    site.setProperty("chatServerSecret", chat.options().secret);
    if (!site.listen()) {
        std::fprintf(stderr, "bench_launch: the site cannot listen\n");
        return 1;
    }
    // The signed-in member's secrets, in the keyring the launches read.
    {
        SecretStore keyring(SecretStore::keyringBackend());
        keyring.setValue(SecretStore::Token, fixture::session::LoginToken);
        keyring.setValue(SecretStore::ChatServerSecret, chat.options().secret);
        keyring.setValue(SecretStore::MessageKey, chat.keyFor(fixture::demoAccount().id));
    }

    const QString self = QCoreApplication::applicationFilePath();
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-bare-window");
    std::vector<double> bareMiB;
    std::vector<double> bareCpuMs;
    const bench::Round bareRound = [&]() -> std::vector<double> {
        const QList<double> figures = runChild(bare, {QString::number(nowNs())});
        if (figures.size() != 3)
            return {};
        bareMiB.push_back(figures.at(1));
        bareCpuMs.push_back(figures.at(2));
        return {figures.at(0)};
    };

    std::vector<double> signedInMiB;
    std::vector<double> signedInCpuMs;
    bool failed = false;
    // One launch in a fresh profile; its figures, or none (and `failed`) when it gave fewer than `count`.
    const auto launchOnce = [&](const testsupport::ChatServer *signedInChat, int count) {
        Profile profile(site, signedInChat);
        const QList<double> figures =
            runChild(self, {QStringLiteral("--launch"), QString::number(nowNs()), profile.dir.path()});
        if (figures.size() != count) {
            failed = true;
            return QList<double>();
        }
        return figures;
    };
    const bench::Round signedIn = [&]() -> std::vector<double> {
        const QList<double> figures = launchOnce(&chat, 3);
        if (figures.isEmpty())
            return {};
        signedInMiB.push_back(figures.at(1));
        signedInCpuMs.push_back(figures.at(2));
        return {figures.at(0)};
    };
    const bench::Comparison signedInTimes = bench::compare(Rounds, signedIn, bareRound);
    if (failed)
        std::printf("a signed-in launch did not reach the feed\n");
    bench::report("signed-in launch to the first feed rows painted, against a bare window with a 10-row list",
                  signedInTimes, "ms", RatioBudget);
    reportBeside("CPU time then (every thread)", signedInCpuMs, bareCpuMs, "ms", RatioBudget);
    reportBeside("resident memory then", signedInMiB, bareMiB, "MiB", RatioBudget);

    bareMiB.clear();
    bareCpuMs.clear();
    std::vector<double> splashMiB;
    std::vector<double> splashCpuMs;
    std::vector<double> signInMs;
    failed = false;
    const bench::Round firstLaunch = [&]() -> std::vector<double> {
        const QList<double> figures = launchOnce(nullptr, 4);
        if (figures.isEmpty())
            return {};
        splashMiB.push_back(figures.at(1));
        signInMs.push_back(figures.at(2));
        splashCpuMs.push_back(figures.at(3));
        return {figures.at(0)};
    };
    const bench::Comparison firstTimes = bench::compare(Rounds, firstLaunch, bareRound);
    if (failed)
        std::printf("a first launch did not reach the sign-in screen\n");
    bench::report("first launch to the splash painted, against the bare window", firstTimes);
    reportBeside("CPU time then (every thread)", splashCpuMs, bareCpuMs, "ms", 0);
    reportBeside("resident memory then", splashMiB, bareMiB, "MiB", 0);
    const bench::Figures signIn = bench::Figures::of(signInMs);
    std::printf("first launch on to the sign-in screen painted: median %.1f ms, worst %.1f ms (the splash waits "
                "3,000 ms once the settings are in)\n",
                signIn.median, signIn.worst);
    return bench::finish("bench_launch");
}
