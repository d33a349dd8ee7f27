#pragma once

// The longest turn of the main thread's event loop while something runs, as bench_stalls and its
// baselines in processes of their own measure it.

#include "harness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace bench {

struct Stall
{
    double cpu = 0; // the longest turn's processor time, ms
    double clock = 0; // the longest turn on the clock, ms
    double lasted = 0; // how long the whole case took on the clock, ms
    double at = 0; // when the longest turn ended, ms from the start
};

// Calls `start`, then turns the event loop until `done()` holds (or `limitMs` passed) and returns
// the longest turn meanwhile, the call itself included.
inline Stall longestTurn(const std::function<void()> &start, const std::function<bool()> &done, int limitMs = 120000)
{
    Stall stall;
    QElapsedTimer clock;
    double lastTick = 0;
    double lastCpu = bench::threadCpuMs();
    const auto tick = [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        const double cpu = bench::threadCpuMs();
        if (cpu - lastCpu > stall.cpu) {
            stall.cpu = cpu - lastCpu;
            stall.at = now;
        }
        stall.clock = std::max(stall.clock, now - lastTick);
        lastTick = now;
        lastCpu = cpu;
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, tick);
    clock.start();
    ticker.start();
    start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    tick();
    stall.lasted = double(clock.nsecsElapsed()) / 1e6;
    return stall;
}

}
