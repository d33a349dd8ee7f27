// Every list of the client scrolled from top to bottom twice, first while its pictures arrive from
// the fixture site and then with them at hand, in turn with a bare QListView of the same size,
// thin scroll bar, row count and scroll distance, in the same picture state, over five rounds.
// Each list runs in a process of its own (the program starts itself with `--case N`), so its
// memory figure is its own. Budgets: median frame within 2.5 times the bare list's in both states,
// no frame of any round over 16 ms of the main thread's processor time, and the memory after the
// first scroll within both picture caches' limits plus 40 MiB of the memory before it. Lists are
// named in `lists()` below.

#include "benchprocess.h"
#include "benchsite.h"
#include "feed/feedimages.h"
#include "fixture-site/fixturesite.h"
#include "harness.h"
#include "lists/listcase.h"
#include "platform/settings.h"
#include "platform/ui/imageloader.h"
#include "residentmemory.h"
#include "scrolling.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 5;
constexpr double FrameBudgetMs = 16;
constexpr double MedianRatioBudget = 2.5;
constexpr double MemoryAllowanceMiB = 40;

// The lists of the client; a module adds its own here.
std::vector<bench::ListCase> lists()
{
    return {bench::homeFeedList(),    bench::memberWallList(), bench::allPagesList(),
            bench::marketplaceList(), bench::eventList(),      bench::photoGridList(),
            bench::songList(),        bench::inboxList(),      bench::plainTableList()};
}

// Both picture caches a list may fill: the feed's pictures at the size shown and the loader's.
double pictureCachesMiB()
{
    return (FeedImages::cacheLimit() + ImageLoader::shared().memoryCacheLimit()) / 1024.0;
}

// One state's frames of both sides: clock and main-thread processor time.
struct Frames
{
    std::vector<double> oursWall, bareWall, oursCpu, bareCpu;
    std::vector<double> oursWallWorst, oursCpuWorst;
    std::vector<bench::CostliestFrame> costliest;

    void addOurs(const std::vector<double> &wall, const std::vector<double> &cpu)
    {
        oursWall.insert(oursWall.end(), wall.begin(), wall.end());
        oursCpu.insert(oursCpu.end(), cpu.begin(), cpu.end());
        oursWallWorst.push_back(wall.empty() ? 0 : *std::max_element(wall.begin(), wall.end()));
        oursCpuWorst.push_back(cpu.empty() ? 0 : *std::max_element(cpu.begin(), cpu.end()));
    }
    void addBare(const std::vector<double> &wall, const std::vector<double> &cpu)
    {
        bareWall.insert(bareWall.end(), wall.begin(), wall.end());
        bareCpu.insert(bareCpu.end(), cpu.begin(), cpu.end());
    }

    void report(const QString &title) const
    {
        const auto printWorst = [](const std::vector<double> &worst) {
            std::printf("  worst frame per round:");
            for (double w : worst)
                std::printf(" %.2f", w);
            std::printf(" ms\n");
        };
        // The main thread's own time per frame is what the list did; the clock adds the time
        // other processes held the processor, so its ratio is shown but not held to the budget.
        bench::Comparison cpu;
        cpu.ours = bench::Figures::of(oursCpu);
        cpu.baseline = bench::Figures::of(bareCpu);
        cpu.oursWorstPerRound = oursCpuWorst;
        bench::report(qPrintable(title + QStringLiteral(": main thread's processor time per frame")), cpu, "ms",
                      MedianRatioBudget);
        printWorst(cpu.oursWorstPerRound);
        if (!costliest.empty()) {
            std::printf("  that frame per round, user + system time (page faults):");
            for (const bench::CostliestFrame &frame : costliest)
                std::printf(" %.1f + %.1f (%ld)", frame.userMs, frame.systemMs, frame.pageFaults);
            std::printf("\n  that frame per round, frame of frames: scroll step + events + repaint ms, rows built, "
                        "queued calls, longest event (type, receiver; BENCH_EXPLAIN):");
            for (const bench::CostliestFrame &frame : costliest)
                std::printf("\n    [%d/%d: %.1f + %.1f + %.1f, %d, %d, %.1f ms %s]", frame.index, frame.frames,
                            frame.scrollMs, frame.eventsMs, frame.paintMs, frame.rowsBuilt, frame.queuedCalls,
                            frame.longestEventMs, frame.longestEvent.constData());
            std::printf("\n");
        }
        bench::budget("worst frame of every round in processor time", cpu.worstOfRounds(), FrameBudgetMs, " ms");
        bench::Comparison wall;
        wall.ours = bench::Figures::of(oursWall);
        wall.baseline = bench::Figures::of(bareWall);
        wall.oursWorstPerRound = oursWallWorst;
        bench::report("  the same frames on the clock (not budgeted: the machine's load stretches them)", wall);
        printWorst(wall.oursWorstPerRound);
    }
};

void run(bench::ListEnvironment &environment, const bench::ListCase &list, int rounds)
{
    // The first list is made before the bare one, which copies its size and scroll distance.
    int round = 0;
    const auto make = [&]() -> std::pair<std::unique_ptr<bench::ListUnderTest>, QAbstractScrollArea *> {
        std::unique_ptr<bench::ListUnderTest> made = list.make(environment, round++);
        QAbstractScrollArea *area = bench::shownList(*made, 60000);
        return {std::move(made), area};
    };
    auto first = make();
    if (!first.second) {
        std::printf("%s\n  OVER BUDGET: the list did not show its rows\n", qPrintable(list.name));
        bench::tally().over += 1;
        return;
    }
    QCoreApplication::processEvents();
    bench::ListShape shape;
    shape.size = first.second->size();
    shape.rows = list.rows;
    shape.distance = first.second->verticalScrollBar()->maximum();
    fixture::FixtureSite &site = environment.site;
    shape.pictureUrl = [&site](int n, int row) {
        return site.pictureUrl(QStringLiteral("bare-%1-%2").arg(n).arg(row));
    };
    bench::BareList bare(shape);
    std::printf("%s\n  both: %d x %d points (viewport %d x %d), %d rows, %d points of scrolling in steps of %d\n",
                qPrintable(list.name), shape.size.width(), shape.size.height(), first.second->viewport()->width(),
                first.second->viewport()->height(), shape.rows, shape.distance, bench::ScrollStep);

    Frames arriving;
    Frames atHand;
    std::vector<double> before;
    std::vector<double> after;
    const bench::Round ours = [&]() -> std::vector<double> {
        auto made = first.first ? std::move(first) : make();
        first = {};
        if (!made.second) {
            std::printf("  the list did not show its rows\n");
            return {};
        }
        QAbstractScrollArea &area = *made.second;
        before.push_back(residentMiB());
        std::vector<double> cpu;
        arriving.costliest.emplace_back();
        std::vector<double> wall = bench::scrollFrames(area, bench::ScrollStep, &cpu, &arriving.costliest.back());
        arriving.addOurs(wall, cpu);
        bench::settle(500); // the last pictures land
        after.push_back(residentMiB());
        cpu.clear();
        atHand.costliest.emplace_back();
        wall = bench::scrollFrames(area, bench::ScrollStep, &cpu, &atHand.costliest.back());
        atHand.addOurs(wall, cpu);
        return {0};
    };
    int bareRound = 0;
    const bench::Round baseline = [&]() -> std::vector<double> {
        std::vector<double> cpu;
        std::vector<double> wall = bare.scroll(bareRound++, &cpu);
        arriving.addBare(wall, cpu);
        bench::settle(500);
        cpu.clear();
        wall = bare.scrollAgain(&cpu);
        atHand.addBare(wall, cpu);
        return {0};
    };
    bench::compare(rounds, ours, baseline);

    arriving.report(QStringLiteral("  pictures arriving"));
    atHand.report(QStringLiteral("  pictures at hand (the second pass)"));
    if (!before.empty()) {
        std::printf("  memory: %.1f MiB before the first scroll, %.1f MiB after it (%.1f MiB after the last)\n",
                    before.front(), after.front(), after.back());
        bench::budget("memory growth over the first scroll (both picture caches + 40 MiB)",
                      after.front() - before.front(), pictureCachesMiB() + MemoryAllowanceMiB, " MiB");
    }
    std::fflush(stdout);
}

// Runs every list whose name holds `only` in a process of its own, one after the other.
int runEachInItsOwnProcess(const QString &only, const QStringList &passOn)
{
    const std::vector<bench::ListCase> all = lists();
    int met = 0;
    int over = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (!all[i].name.contains(only))
            continue;
        QFile load(QStringLiteral("/proc/loadavg"));
        load.open(QIODevice::ReadOnly);
        std::printf("-- case %zu (load average %s)\n", i, load.readAll().split(' ').mid(0, 3).join(' ').constData());
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList{QStringLiteral("--case"), QString::number(i)} + passOn);
        child.waitForFinished(-1);
        const QByteArray output = child.readAllStandardOutput();
        std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
        // The child's closing line carries its tally.
        const int at = output.lastIndexOf("budgets met");
        if (at > 0) {
            const QByteArray line = output.mid(output.lastIndexOf('\n', at) + 1);
            const QList<QByteArray> words = line.split(' ');
            met += words.value(1).toInt();
            over += words.value(4).toInt();
        } else {
            std::printf("  OVER BUDGET: the case ended without its figures\n");
            ++over;
        }
    }
    std::printf("bench_lists: %d budgets met, %d over budget\n", met, over);
    return 0;
}

}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    bench::prepareProcess(home.path());
    QApplication app(argc, argv);
    bench::prepareApplication(app, home.path());

    // "bench_lists [name] [--rounds N]": the lists whose name holds `name`, each in its own process.
    QStringList arguments = app.arguments().mid(1);
    int rounds = Rounds;
    QStringList passOn;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--rounds")); at >= 0) {
        rounds = qMax(1, arguments.value(at + 1).toInt());
        passOn = {QStringLiteral("--rounds"), QString::number(rounds)};
        arguments.remove(at, qMin<qsizetype>(2, arguments.size() - at));
    }
    const qsizetype caseAt = arguments.indexOf(QStringLiteral("--case"));
    if (caseAt < 0)
        return runEachInItsOwnProcess(arguments.value(0), passOn);
    const size_t index = size_t(arguments.value(caseAt + 1).toInt());
    const std::vector<bench::ListCase> all = lists();
    if (index >= all.size())
        return 1;

    // The site answers and makes its pictures on its own thread, so the frames measure only the client.
    bench::SiteOnThread siteOnThread;
    if (!siteOnThread.start())
        return 1;
    bench::ListEnvironment environment = bench::listEnvironment(siteOnThread.site);
    run(environment, all[index], rounds);
    return bench::finish("bench_lists");
}
