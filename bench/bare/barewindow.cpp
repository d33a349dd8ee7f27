// The start-up baseline of bench_launch: a bare Qt window with a 10-row list, linked with Qt
// Widgets only. Prints "<ms from the start time given> <MiB resident> <ms of CPU time>" at the
// list's first paint.

#include "../floorwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const qint64 started = argc > 1 ? QByteArray(argv[1]).toLongLong() : 0;
    QApplication app(argc, argv);
    bench::FloorWindow window(started);
    window.show();
    return app.exec();
}
