// Start-up, each launch in a fresh process with a fresh profile, from the process start to the
// first paint, against two floors: a bare Qt window of a 10-row list (bench-bare-window), and the
// same window in a program that first does what a signed-in client cannot start without
// (bench-loaded-window: the token read from the keyring over the session bus, an SQLite file
// opened through the driver, the home feed fetched from the site):
// - signed in: the client's start-up (bench-launched-client: the client's wiring, linking only what
//   the client links; secrets from the keyring over the session bus, phrases, the shell, the home
//   feed from the demo site) until the paint that first shows the feed's rows (the chat socket,
//   opened in chat mode once they are up, is not counted); budgets: 1.5 times the loaded window in time, in CPU time
//   (every thread of the process) and in resident memory; the ratios to the bare window are printed beside;
// - first launch: to the splash's first paint and on to the sign-in screen (after the splash's
//   fixed wait once the site's settings are in).
// Without a session bus the program runs itself again in a private one with a throwaway keyring.
// "bench_launch [--rounds N] [--signed-in]": N paired launches of each kind (default 7); only the
// signed-in launch with --signed-in.

#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "harness.h"
#include "launchclock.h"
#include "platform/pushservice.h"
#include "platform/secretstore.h"
#include "support/chatserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Rounds = 7;
constexpr double RatioBudget = 1.5; // against the loaded window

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

// Where the client keeps the artwork it drew, in a profile.
const QString ArtworkFolder = QStringLiteral("cache/quorvia/quorvia/artwork");

// A fresh profile: the site's configuration, and for a signed-in launch the settings a sign-in
// in chat mode leaves (its secrets are in the keyring), the device's push token among them: the
// sign-in registered it, so a signed-in launch finds it rather than making it. A signed-in profile
// also holds the artwork an earlier launch drew (`artworkFrom`), as a member's
// does at every launch but the first.
struct Profile
{
    QTemporaryDir dir;
    Profile(fixture::FixtureSite &site, const testsupport::ChatServer *chat, const QString &artworkFrom = {})
    {
        QDir(dir.path()).mkpath(QStringLiteral("resources"));
        site.writeConfig(dir.filePath(QStringLiteral("resources")));
        QDir(dir.path()).mkpath(QStringLiteral("config/quorvia/quorvia"));
        if (!chat)
            return;
        if (!artworkFrom.isEmpty()) {
            const QString artwork = dir.filePath(ArtworkFolder);
            QDir(artwork).mkpath(QStringLiteral("."));
            for (const QFileInfo &file : QDir(artworkFrom).entryInfoList(QDir::Files))
                QFile::copy(file.filePath(), artwork + QLatin1Char('/') + file.fileName());
        }
        const QString pushToken = QString::fromLatin1(QByteArray(PushService::TokenBytes, '\x5a').toHex());
        QFile ini(dir.filePath(QStringLiteral("config/quorvia/quorvia/settings.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(QStringLiteral("[General]\nisUserLoginCompleted=true\nuserID=%1\nchatServerKey=%2\n"
                                     "chatServerUrl=%3\nchatServerPort=%4\n%5=%6\ndeviceToken=%6\n")
                          .arg(fixture::demoAccount().id)
                          .arg(chat->options().key, chat->url())
                          .arg(chat->port())
                          .arg(PushService::TokenSettingsKey, pushToken)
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
    arguments += app.arguments().mid(1);
    child.start(QStringLiteral("dbus-run-session"), arguments);
    child.waitForFinished(-1);
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QUORVIA_BENCH_BUS"))
        return inPrivateSessionBus(argc, argv);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const QStringList arguments = app.arguments();
    int rounds = Rounds;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--rounds")); at >= 0)
        rounds = qMax(1, arguments.value(at + 1).toInt());
    const bool signedInOnly = arguments.contains(QStringLiteral("--signed-in"));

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

    const QString client = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-launched-client");
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-bare-window");
    const QString loaded = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-loaded-window");
    // The figures of one kind of launch: time, resident memory and CPU time, one of each per launch.
    struct Launches
    {
        std::vector<double> ms;
        std::vector<double> MiB;
        std::vector<double> cpuMs;
        void add(const QList<double> &figures)
        {
            ms.push_back(figures.at(0));
            MiB.push_back(figures.at(1));
            cpuMs.push_back(figures.at(2));
        }
    };
    std::vector<double> bareMiB;
    std::vector<double> bareCpuMs;
    const bench::Round bareRound = [&]() -> std::vector<double> {
        const QList<double> figures = runChild(bare, {QString::number(bench::launchClockNs())});
        if (figures.size() != 3)
            return {};
        bareMiB.push_back(figures.at(1));
        bareCpuMs.push_back(figures.at(2));
        return {figures.at(0)};
    };

    bool failed = false;
    // The artwork a first signed-in launch drew, which every timed signed-in launch finds.
    // A first launch that did not reach the feed (the keyring still starting) is made again.
    std::unique_ptr<Profile> first;
    for (int attempt = 0; attempt < 3; ++attempt) {
        first = std::make_unique<Profile>(site, &chat);
        if (runChild(client, {QString::number(bench::launchClockNs()), first->dir.path()}).size() == 3)
            break;
    }
    const QString drawnArtwork = first->dir.filePath(ArtworkFolder);
    // One launch in a fresh profile; its figures, or none (and `failed`) when it gave fewer than `count`.
    const auto launchOnce = [&](const testsupport::ChatServer *signedInChat, int count) {
        Profile profile(site, signedInChat, drawnArtwork);
        const QList<double> figures = runChild(client, {QString::number(bench::launchClockNs()), profile.dir.path()});
        if (figures.size() != count) {
            failed = true;
            return QList<double>();
        }
        return figures;
    };

    // Signed in: the three launches in a turning order, so none always runs on a warmer machine.
    Launches signedIn;
    Launches bareFloor;
    Launches loadedFloor;
    bool floorFailed = false;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 3; ++turn) {
            switch ((round + turn) % 3) {
            case 0:
                if (const QList<double> figures = launchOnce(&chat, 3); !figures.isEmpty())
                    signedIn.add(figures);
                break;
            case 1:
                if (const QList<double> figures = runChild(bare, {QString::number(bench::launchClockNs())});
                    figures.size() == 3)
                    bareFloor.add(figures);
                else
                    floorFailed = true;
                break;
            default: {
                QTemporaryDir folder;
                if (const QList<double> figures =
                        runChild(loaded, {QString::number(bench::launchClockNs()), site.url(), folder.path()});
                    figures.size() == 3)
                    loadedFloor.add(figures);
                else
                    floorFailed = true;
                break;
            }
            }
        }
    }
    if (failed)
        std::printf("a signed-in launch did not reach the feed\n");
    if (floorFailed)
        std::printf("a launch of a floor window failed\n");
    reportBeside("signed-in launch to the first feed rows painted, against the window that loads what a signed-in "
                 "client needs (keyring over D-Bus, SQLite with its driver, the feed fetched)",
                 signedIn.ms, loadedFloor.ms, "ms", RatioBudget);
    reportBeside("CPU time then (every thread)", signedIn.cpuMs, loadedFloor.cpuMs, "ms", RatioBudget);
    reportBeside("resident memory then", signedIn.MiB, loadedFloor.MiB, "MiB", RatioBudget);
    reportBeside("signed-in launch to the first feed rows painted, against a bare window with a 10-row list",
                 signedIn.ms, bareFloor.ms, "ms", 0);
    reportBeside("CPU time then (every thread)", signedIn.cpuMs, bareFloor.cpuMs, "ms", 0);
    reportBeside("resident memory then", signedIn.MiB, bareFloor.MiB, "MiB", 0);
    reportBeside("the loaded window against the bare window", loadedFloor.ms, bareFloor.ms, "ms", 0);
    if (signedInOnly)
        return bench::finish("bench_launch");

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
    const bench::Comparison firstTimes = bench::compare(rounds, firstLaunch, bareRound);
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
