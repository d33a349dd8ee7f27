#pragma once

#include "firstpaint.h"
#include "launchclock.h"
#include "residentmemory.h"

#include <QCoreApplication>
#include <QListWidget>

#include <cstdio>

namespace bench {

// The window of bench_launch's floors: a 10-row list of a phone's size. Once its first paint is
// done it prints "<ms from the start time given> <MiB resident> <ms of CPU time>" and ends the program.
class FloorWindow
{
public:
    explicit FloorWindow(qint64 startedNs)
        : m_started(startedNs)
    {
        for (int i = 0; i < 10; ++i)
            m_list.addItem(QStringLiteral("Row %1").arg(i + 1));
        m_list.viewport()->installEventFilter(&m_watch);
        m_list.resize(320, 568);
        // Taken as the client's are: once the first paint is done.
        m_watch.afterPaint = [this] {
            std::printf("%.1f %.1f %.1f\n", double(launchClockNs() - m_started) / 1e6, residentMiB(), processCpuMs());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        };
    }

    void show() { m_list.show(); }

private:
    qint64 m_started;
    QListWidget m_list;
    FirstPaint m_watch;
};

}
