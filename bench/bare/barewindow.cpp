// The start-up baseline of bench_launch: a bare Qt window with a 10-row list, linked with Qt
// Widgets only. Prints "<ms from the start time given> <MiB resident> <ms of CPU time>" at the
// list's first paint.

#include "../firstpaint.h"
#include "../launchclock.h"
#include "../residentmemory.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    const qint64 started = argc > 1 ? QByteArray(argv[1]).toLongLong() : 0;
    QApplication app(argc, argv);
    QListWidget list;
    for (int i = 0; i < 10; ++i)
        list.addItem(QStringLiteral("Row %1").arg(i + 1));
    bench::FirstPaint watch;
    list.viewport()->installEventFilter(&watch);
    list.resize(320, 568);
    list.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!watch.painted)
            return;
        std::printf("%.1f %.1f %.1f\n", double(bench::launchClockNs() - started) / 1e6, residentMiB(), processCpuMs());
        std::fflush(stdout);
        app.exit(0);
    });
    poll.start(1);
    return app.exec();
}
