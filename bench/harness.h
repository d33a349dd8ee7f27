#pragma once

// The shared way every benchmark compares the project's code with a plain-Qt baseline doing the
// same work: both run in this process, in turn, over several rounds, so the machine's load weighs
// on both alike and the ratio stays meaningful when absolute times do not. Budgets are ratios
// (or, for frames, the 16 ms a frame may take), and each prints whether it is met.

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

// Median, 99th percentile and worst of a set of samples.
struct Figures
{
    double median = 0;
    double p99 = 0;
    double worst = 0;
    int count = 0;

    static Figures of(std::vector<double> samples)
    {
        Figures f;
        f.count = int(samples.size());
        if (samples.empty())
            return f;
        std::sort(samples.begin(), samples.end());
        const size_t middle = samples.size() / 2;
        f.median = samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
        f.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
        f.worst = samples.back();
        return f;
    }
};

// The figures of both sides over every round, and the worst of each round of ours.
struct Comparison
{
    Figures ours;
    Figures baseline;
    std::vector<double> oursWorstPerRound;
    double ratio() const { return baseline.median > 0 ? ours.median / baseline.median : 0; }
    double worstOfRounds() const
    {
        return oursWorstPerRound.empty() ? 0 : *std::max_element(oursWorstPerRound.begin(), oursWorstPerRound.end());
    }
};

// One round of one side: the samples it measured (milliseconds, MiB, ...).
using Round = std::function<std::vector<double>()>;

// Runs the baseline and ours in turn, `rounds` times, starting with the baseline on even rounds
// and with ours on odd ones, so neither always runs on a warmer or a colder machine.
inline Comparison compare(int rounds, const Round &ours, const Round &baseline)
{
    std::vector<double> oursAll;
    std::vector<double> baselineAll;
    Comparison result;
    const auto runOurs = [&] {
        const std::vector<double> samples = ours();
        oursAll.insert(oursAll.end(), samples.begin(), samples.end());
        result.oursWorstPerRound.push_back(samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()));
    };
    const auto runBaseline = [&] {
        const std::vector<double> samples = baseline();
        baselineAll.insert(baselineAll.end(), samples.begin(), samples.end());
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            runBaseline();
            runOurs();
        } else {
            runOurs();
            runBaseline();
        }
    }
    result.ours = Figures::of(std::move(oursAll));
    result.baseline = Figures::of(std::move(baselineAll));
    return result;
}

// Processor time this thread has used (user and system), in milliseconds: unlike the time on the
// clock, it does not grow while other processes hold the processor.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times `work` once per sample: processor time of this thread, and (when `wall` is given) the
// time on the clock as well.
inline std::vector<double> timeEach(int samples, const std::function<void()> &work, std::vector<double> *wall = nullptr)
{
    std::vector<double> times;
    times.reserve(size_t(samples));
    QElapsedTimer timer;
    for (int i = 0; i < samples; ++i) {
        timer.start();
        const double cpu = threadCpuMs();
        work();
        times.push_back(threadCpuMs() - cpu);
        if (wall)
            wall->push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

// Budgets met and missed in this process, for the closing line.
struct Tally
{
    int met = 0;
    int over = 0;
};

inline Tally &tally()
{
    static Tally t;
    return t;
}

// Prints one budget's verdict; a missed one stands out as "OVER BUDGET".
inline void budget(const char *what, double value, double limit, const char *unit = "")
{
    const bool met = value <= limit;
    (met ? tally().met : tally().over) += 1;
    if (met)
        std::printf("  budget met: %s %.2f%s <= %.2f%s\n", what, value, unit, limit, unit);
    else
        std::printf("  OVER BUDGET: %s %.2f%s > %.2f%s\n", what, value, unit, limit, unit);
}

// Prints both sides and their ratio of medians; `budgetRatio` > 0 adds the ratio's verdict.
inline void report(const char *title, const Comparison &c, const char *unit = "ms", double budgetRatio = 0)
{
    std::printf("%s\n", title);
    std::printf("  ours:     median %9.3f %s  p99 %9.3f %s  worst %9.3f %s  (%d samples)\n", c.ours.median, unit,
                c.ours.p99, unit, c.ours.worst, unit, c.ours.count);
    std::printf("  baseline: median %9.3f %s  p99 %9.3f %s  worst %9.3f %s  (%d samples)\n", c.baseline.median, unit,
                c.baseline.p99, unit, c.baseline.worst, unit, c.baseline.count);
    std::printf("  ratio of medians: %.2f\n", c.ratio());
    if (budgetRatio > 0)
        budget("ratio of medians", c.ratio(), budgetRatio);
    std::fflush(stdout);
}

// The closing line of a benchmark program; its exit status stays 0 (figures are not tests).
inline int finish(const char *program)
{
    std::printf("%s: %d budgets met, %d over budget\n", program, tally().met, tally().over);
    std::fflush(stdout);
    return 0;
}

}
