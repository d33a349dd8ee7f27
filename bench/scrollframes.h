#pragma once

// Frame times of a table scrolled from top to bottom, shared by the scrolling benchmarks.

#include "platform/ui/tableview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace scrollframes {

struct Figures
{
    double median = 0;
    double p99 = 0;
    double max = 0;
    int frames = 0;
};

// One frame is a scroll step of `step` points, the events it causes, and a repaint of the rows.
inline Figures scrollThrough(TableView &table, int step)
{
    QScrollBar *bar = table.verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    std::vector<double> times;
    QElapsedTimer timer;
    while (bar->value() < bar->maximum()) {
        timer.start();
        bar->setValue(bar->value() + step);
        QCoreApplication::processEvents();
        table.viewport()->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    Figures f;
    f.frames = int(times.size());
    if (times.empty())
        return f;
    std::sort(times.begin(), times.end());
    f.median = times[times.size() / 2];
    f.p99 = times[times.size() * 99 / 100];
    f.max = times.back();
    return f;
}

}
