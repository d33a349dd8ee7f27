// Memory after a long scroll: the home feed of 10,000 items, every picture at an address of its
// own, scrolled from top to bottom a screen at a time with each screen's pictures landing, and
// the resident memory it grew by. Beside it, the bare list of scrolling.h with as many rows, the
// same size and scroll distance and a picture per row arriving the same way, kept in a cache as
// large as the client's two. Each side runs in a process of its own (the program starts itself
// with `--side ours` and `--side bare`). Budget: both picture caches' limits plus 40 MiB.

#include "benchprocess.h"
#include "benchsite.h"
#include "feed/feedimages.h"
#include "fixture-site/fixturesite.h"
#include "harness.h"
#include "lists/listcase.h"
#include "platform/ui/imageloader.h"
#include "residentmemory.h"
#include "scrolling.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Rows = 10000;
constexpr double AllowanceMiB = 40;
// Time each screen's pictures have to land before the next.
constexpr int LandMs = 15;

// Scrolls a screen at a time from the top, letting the pictures of each screen land.
void scrollByScreens(QAbstractScrollArea &area, int distance)
{
    QScrollBar *bar = area.verticalScrollBar();
    const int end = distance > 0 ? qMin(distance, bar->maximum()) : bar->maximum();
    const int step = qMax(1, area.viewport()->height());
    bar->setValue(0);
    while (bar->value() < end) {
        bar->setValue(qMin(bar->value() + step, end));
        area.viewport()->repaint();
        bench::settle(LandMs);
    }
    bench::settle(1000);
}

// Prints "shape W H DISTANCE" and "grew X" for the parent.
int ours(bench::ListEnvironment &environment)
{
    const bench::ListCase feed = bench::homeFeedList(Rows);
    const std::unique_ptr<bench::ListUnderTest> made = feed.make(environment, 0);
    QAbstractScrollArea *area = bench::shownList(*made, 120000);
    if (!area)
        return 1;
    bench::settle(500);
    const double before = residentMiB();
    scrollByScreens(*area, 0);
    const double after = residentMiB();
    std::printf("shape %d %d %d\n", area->width(), area->height(), area->verticalScrollBar()->maximum());
    std::printf("grew %.1f (%.1f MiB before, %.1f MiB after; feed pictures kept %.1f MiB)\n", after - before, before,
                after, FeedImages::cacheCost() / 1024.0);
    return 0;
}

int bare(bench::ListEnvironment &environment, const QStringList &shapeArguments)
{
    bench::ListShape shape;
    shape.size = QSize(shapeArguments.value(0).toInt(), shapeArguments.value(1).toInt());
    shape.distance = shapeArguments.value(2).toInt();
    shape.rows = Rows;
    fixture::FixtureSite &site = environment.site;
    shape.pictureUrl = [&site](int, int row) { return site.pictureUrl(QStringLiteral("bare-memory-%1").arg(row)); };
    bench::BareList list(shape);
    bench::settle(500);
    const double before = residentMiB();
    list.startRound(0);
    scrollByScreens(list.view(), shape.distance);
    const double after = residentMiB();
    std::printf("grew %.1f (%.1f MiB before, %.1f MiB after)\n", after - before, before, after);
    return 0;
}

// Runs one side in a process of its own and gives its output.
QByteArray side(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    return child.readAllStandardOutput();
}

QByteArray lineStartingWith(const QByteArray &output, const QByteArray &start)
{
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith(start))
            return line.mid(start.size());
    }
    return {};
}

}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    bench::prepareProcess(home.path());
    QApplication app(argc, argv);
    bench::prepareApplication(app, home.path());
    const QStringList arguments = app.arguments().mid(1);

    if (arguments.value(0) == QLatin1StringView("--side")) {
        bench::SiteOnThread siteOnThread;
        if (!siteOnThread.start())
            return 1;
        bench::ListEnvironment environment = bench::listEnvironment(siteOnThread.site);
        const int status =
            arguments.value(1) == QLatin1StringView("bare") ? bare(environment, arguments.mid(2)) : ours(environment);
        std::fflush(stdout);
        return status;
    }

    const double budget = (FeedImages::cacheLimit() + ImageLoader::shared().memoryCacheLimit()) / 1024.0 + AllowanceMiB;
    std::printf("memory after scrolling %d rows of the home feed, every picture distinct, a screen at a time\n", Rows);
    const QByteArray oursOutput = side({QStringLiteral("--side"), QStringLiteral("ours")});
    const QList<QByteArray> shape = lineStartingWith(oursOutput, "shape ").split(' ');
    const QByteArray oursGrowth = lineStartingWith(oursOutput, "grew ");
    if (shape.size() < 3 || oursGrowth.isEmpty()) {
        std::printf("  OVER BUDGET: the feed did not scroll\n");
        bench::tally().over += 1;
        return bench::finish("bench_scroll_memory");
    }
    const QByteArray bareGrowth =
        lineStartingWith(side({QStringLiteral("--side"), QStringLiteral("bare"), QString::fromLatin1(shape.at(0)),
                               QString::fromLatin1(shape.at(1)), QString::fromLatin1(shape.at(2))}),
                         "grew ");
    std::printf("  both: %s x %s points, %d rows, %s points of scrolling\n", shape.at(0).constData(),
                shape.at(1).constData(), Rows, shape.at(2).constData());
    std::printf("  ours:     grew %s MiB\n", oursGrowth.constData());
    std::printf("  baseline: grew %s MiB\n", bareGrowth.isEmpty() ? "(no figure)" : bareGrowth.constData());
    const double oursMiB = oursGrowth.split(' ').value(0).toDouble();
    const double bareMiB = bareGrowth.split(' ').value(0).toDouble();
    if (bareMiB > 0)
        std::printf("  ratio: %.2f\n", oursMiB / bareMiB);
    bench::budget("memory growth (both picture caches' limits + 40 MiB)", oursMiB, budget, " MiB");
    return bench::finish("bench_scroll_memory");
}
