#pragma once

#include "firstpaint.h"
#include "launchclock.h"
#include "residentmemory.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QTimer>

#include <cstdio>

namespace bench {

// The window of bench_launch's floors: a 10-row list of a phone's size. At its first paint it
// prints "<ms from the start time given> <MiB resident> <ms of CPU time>" and ends the program.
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
        QObject::connect(&m_poll, &QTimer::timeout, &m_list, [this] {
            if (!m_watch.painted)
                return;
            std::printf("%.1f %.1f %.1f\n", double(launchClockNs() - m_started) / 1e6, residentMiB(), processCpuMs());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        m_poll.start(1);
    }

    void show() { m_list.show(); }

private:
    qint64 m_started;
    QListWidget m_list;
    FirstPaint m_watch;
    QTimer m_poll;
};

}
