// Every list of the client scrolled from top to bottom while its pictures arrive from the fixture
// site, in turn with a bare QListView of as many rows (a text and a 100 x 100 picture per row),
// over five rounds. Budgets: median frame within 2.5 times the bare list's, no frame of any round
// over 16 ms, and the memory after the first scroll within the list's picture cache limit plus
// 40 MiB of the memory before it. Lists are named in `lists()` below.

#include "benchprocess.h"
#include "core/config.h"
#include "core/phrases.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "harness.h"
#include "lists/listcase.h"
#include "platform/paths.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/animations.h"
#include "residentmemory.h"
#include "scrolling.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>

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

void run(bench::ListEnvironment &environment, const bench::ListCase &list)
{
    bench::BareList bare(list.rows);
    std::vector<double> before;
    std::vector<double> after;
    std::vector<double> oursCpu;
    std::vector<double> bareCpu;
    std::vector<double> oursCpuWorst;
    std::vector<bench::CostliestFrame> costliest;
    int round = 0;
    const bench::Round ours = [&]() -> std::vector<double> {
        const std::unique_ptr<bench::ListUnderTest> made = list.make(environment, round++);
        QElapsedTimer waited;
        waited.start();
        QAbstractScrollArea *area = nullptr;
        while (!(area = made->list()) && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!area) {
            std::printf("  the list did not show its rows\n");
            return {};
        }
        before.push_back(residentMiB());
        std::vector<double> cpu;
        costliest.emplace_back();
        const std::vector<double> frames = bench::scrollFrames(*area, bench::ScrollStep, &cpu, &costliest.back());
        oursCpu.insert(oursCpu.end(), cpu.begin(), cpu.end());
        oursCpuWorst.push_back(cpu.empty() ? 0 : *std::max_element(cpu.begin(), cpu.end()));
        bench::settle(500); // the last pictures land
        after.push_back(residentMiB());
        return frames;
    };
    const bench::Round baseline = [&] { return bare.scroll(&bareCpu); };
    const bench::Comparison result = bench::compare(Rounds, ours, baseline);

    bench::report(qPrintable(list.name + QStringLiteral(": time per frame on the clock")), result, "ms",
                  MedianRatioBudget);
    std::printf("  worst frame per round:");
    for (double worst : result.oursWorstPerRound)
        std::printf(" %.2f", worst);
    std::printf(" ms\n");
    bench::budget("worst frame of every round", result.worstOfRounds(), FrameBudgetMs, " ms");
    // The clock counts the time other processes hold the processor; the main thread's own time
    // per frame shows what the list itself did in its worst frame.
    bench::Comparison cpu;
    cpu.ours = bench::Figures::of(oursCpu);
    cpu.baseline = bench::Figures::of(bareCpu);
    cpu.oursWorstPerRound = oursCpuWorst;
    bench::report("  the same frames in the main thread's processor time", cpu, "ms", MedianRatioBudget);
    std::printf("  worst frame per round:");
    for (double worst : cpu.oursWorstPerRound)
        std::printf(" %.2f", worst);
    std::printf(" ms\n");
    std::printf("  that frame per round, user + system time (page faults):");
    for (const bench::CostliestFrame &frame : costliest)
        std::printf(" %.1f + %.1f (%ld)", frame.userMs, frame.systemMs, frame.pageFaults);
    std::printf("\n");
    bench::budget("worst frame of every round in processor time", cpu.worstOfRounds(), FrameBudgetMs, " ms");
    if (!before.empty()) {
        std::printf("  memory: %.1f MiB before the first scroll, %.1f MiB after it (%.1f MiB after the last)\n",
                    before.front(), after.front(), after.back());
        bench::budget("memory growth over the first scroll", after.front() - before.front(),
                      list.pictureCacheMiB + MemoryAllowanceMiB, " MiB");
    }
    std::fflush(stdout);
}

}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    bench::prepareProcess(home.path());
    QApplication app(argc, argv);
    bench::prepareApplication(app, home.path());
    QLoggingCategory::setFilterRules(QStringLiteral("quorvia.*.debug=false\nquorvia.*.info=false"));

    // The site answers and makes its pictures on its own thread, so the frames measure only the client.
    QThread siteThread;
    fixture::FixtureSite site;
    site.moveToThread(&siteThread);
    siteThread.start();
    bench::ListEnvironment environment{site, [&site](const std::function<void()> &work) {
                                           QMetaObject::invokeMethod(&site, work, Qt::BlockingQueuedConnection);
                                       }};
    bool listening = false;
    environment.onSite([&site, &listening] {
        site.installDemoData();
        listening = site.listen();
    });
    if (!listening) {
        std::fprintf(stderr, "bench_lists: the fixture site cannot listen\n");
        return 1;
    }
    Config::getInstance().loadFrom(site.writeConfig(AppPaths::resourcesDir()));
    Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
    Settings::standard().setInteger(QStringLiteral("userID"), 1);
    Settings::standard().setString(QStringLiteral("chatServerKey"), QString());

    // An argument runs only the lists whose name holds it ("bench_lists marketplace").
    const QString only = app.arguments().value(1);
    for (const bench::ListCase &list : lists()) {
        if (list.name.contains(only))
            run(environment, list);
    }

    environment.onSite([&site] { site.moveToThread(QCoreApplication::instance()->thread()); });
    siteThread.quit();
    siteThread.wait();
    return bench::finish("bench_lists");
}
