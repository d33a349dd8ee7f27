// The photo viewer on an item of 10 large photos whose pictures are already at hand: the time from
// opening to the first photo painted, and the time per frame while paging through all 10 (a drag
// step + repaint). Beside it, in the same process, a plain-Qt baseline: ten labels holding the same
// pictures pre-scaled, in a strip moved the same way. Prints both and their ratio.
#include "benchprocess.h"
#include "benchsite.h"
#include "core/config.h"
#include "core/entitystore.h"
#include "core/phrases.h"
#include "fixture-site/area_photos.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "photos/photopager.h"
#include "photos/photoviewercontroller.h"
#include "photos/photozoomview.h"
#include "platform/paths.h"
#include "platform/secretstore.h"
#include "platform/ui/animations.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int PhotoCount = 10;
// With a pager 320 points wide, the nine page widths of 2,880 points take 78 drag steps per round,
// since 77 steps of 37 reach only 2,849.
constexpr int Step = 37; // points per frame of a drag
constexpr int Rounds = 5;

struct Frames
{
    double median = 0;
    double p99 = 0;
    double worst = 0;
};

// Sorts its own copy. The median is the upper middle value for an even count, and the 99th
// percentile is at index size*99/100. With 5 opening times that index is 4, so p99 equals the
// worst.
Frames figures(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 99 / 100], times.back()};
}

// Checks `done` before the clock, so a condition already met returns true at once. Otherwise it
// turns the event loop in slices of up to 20 ms with a 1 ms sleep between them, and gives false
// after `timeoutMs`.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Builds a fresh set on each call through the shared EntityStore, so every opened viewer gets its
// own. The ids are 800 to 809, likes are i, comments are 2i, and the even photos are liked.
std::vector<std::shared_ptr<Photo>> photos()
{
    std::vector<std::shared_ptr<Photo>> list;
    for (int i = 0; i < PhotoCount; ++i) {
        auto photo = EntityStore::shared().create<Photo>();
        photo->pID = 800 + i;
        photo->pNumberLikes = i;
        photo->pNumberComments = i * 2;
        photo->pIsLiked = i % 2 == 0;
        list.push_back(photo);
    }
    return list;
}

// One frame per drag step through every page, then back to the first.
std::vector<double> pageThrough(QWidget &window, const std::function<void(qreal)> &dragBy, qreal distance)
{
    std::vector<double> times;
    QElapsedTimer timer;
    // Each timed frame covers the drag step, the events it queued and a synchronous repaint of the
    // whole window.
    for (qreal moved = 0; moved < distance; moved += Step) {
        timer.start();
        dragBy(-Step);
        QCoreApplication::processEvents();
        window.repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // A positive drag moves back toward the first page. The extra Step covers the last step's
    // overshoot past `distance`.
    dragBy(distance + Step);
    return times;
}

// The plain-Qt strip: a row of labels with their pictures scaled beforehand, moved by its geometry.
class Baseline : public QWidget
{
public:
    // The strip sits 20 points down and is as tall as the pictures' page size. The labels are laid
    // side by side, one window width each, so the strip is count times the width wide.
    Baseline(const QList<QPixmap> &pictures, const QSize &size)
    {
        resize(size);
        setAutoFillBackground(true);
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
        m_strip = new QWidget(this);
        m_strip->setGeometry(0, 20, size.width() * int(pictures.size()), size.height() - 20);
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            auto *label = new QLabel(m_strip);
            label->setAlignment(Qt::AlignCenter);
            label->setGeometry(int(i) * size.width(), 0, size.width(), size.height() - 20);
            label->setPixmap(pictures.at(i));
        }
    }
    // A negative dx advances. The offset is clamped to 0 through the strip's width less the own
    // width, which is 0 to 2,880 for ten pages 320 wide.
    void dragBy(qreal dx)
    {
        m_offset = std::clamp(m_offset - dx, 0.0, qreal(m_strip->width() - width()));
        m_strip->move(-int(m_offset), m_strip->y());
    }

private:
    QWidget *m_strip;
    qreal m_offset = 0;
};

}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    bench::prepareProcess(home.path());
    QApplication app(argc, argv);
    bench::prepareApplication(app, home.path());

    // The site serves from its own thread, so the timings here take in only the main thread's
    // work.
    bench::SiteOnThread siteOnThread;
    if (!siteOnThread.start())
        return 1;
    fixture::FixtureSite &site = siteOnThread.site;

    QStringList links;
    for (int i = 0; i < PhotoCount; ++i)
        links << fixture::photos::largePictureUrl(site, QStringLiteral("bench-photo-%1").arg(i));

    // Every viewer and baseline is made a child of this 320 x 568 window. Each frame repaints this
    // window.
    QWidget window;
    window.resize(320, 568);
    window.show();
    // Each call makes a new controller on the window, sized to it and opened at the first photo.
    const auto openViewer = [&window, &links] {
        auto *viewer = new PhotoViewerController(&window);
        viewer->setGeometry(window.rect());
        viewer->loadData(links, 0, photos());
        viewer->show();
        return viewer;
    };

    // Every picture fetched and fitted once, as after the member has seen them.
    {
        PhotoViewerController *warm = openViewer();
        // A page counts as ready once its image view holds a picture at least 200 wide. Pages that
        // are null are skipped.
        const bool ready = waitUntil([warm] {
            for (PhotoZoomView *page : warm->pageScrollViews()) {
                if (page && page->imageView()->image().width() < 200)
                    return false;
            }
            return true;
        });
        if (!ready) {
            std::fprintf(stderr, "the pictures did not arrive\n");
            return 1;
        }
        // The warm viewer is deleted, so each timed round opens a new viewer with the pictures
        // already loaded.
        delete warm;
    }
    QList<QPixmap> pictures;
    const QSize pageSize(window.width(), window.height() - 20);
    // The same pictures are fetched again through the shared loader. They are scaled to the page
    // size once, keeping their aspect and smoothing, so the baseline pays no scaling inside its
    // timings.
    for (const QString &link : links) {
        QImage picture;
        QObject receiver;
        ImageLoader::shared().load(QUrl(link), &receiver, [&picture](const QImage &image) { picture = image; });
        waitUntil([&picture] { return !picture.isNull(); });
        pictures << QPixmap::fromImage(picture.scaled(pageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    std::vector<double> opens;
    std::vector<double> frames;
    std::vector<double> baseOpens;
    std::vector<double> baseFrames;
    QElapsedTimer timer;
    for (int round = 0; round < Rounds; ++round) {
        timer.start();
        PhotoViewerController *viewer = openViewer();
        window.repaint();
        // The opening time takes in construction, loading the data, showing the viewer and one
        // synchronous repaint.
        opens.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Nine pager widths reach from the first photo to the last.
        const qreal distance = qreal(PhotoCount - 1) * viewer->pager()->width();
        const std::vector<double> paged = pageThrough(
            window, [viewer](qreal dx) { viewer->pager()->dragBy(dx); }, distance);
        frames.insert(frames.end(), paged.begin(), paged.end());
        // The viewer is deleted before the baseline is built, so only one of them is shown while
        // it is timed.
        delete viewer;

        timer.start();
        // The baseline's time includes building its ten labels and showing them.
        auto *baseline = new Baseline(pictures, window.size());
        baseline->setParent(&window);
        baseline->show();
        window.repaint();
        baseOpens.push_back(double(timer.nsecsElapsed()) / 1e6);
        const std::vector<double> basePaged = pageThrough(
            window, [baseline](qreal dx) { baseline->dragBy(dx); }, distance);
        baseFrames.insert(baseFrames.end(), basePaged.begin(), basePaged.end());
        delete baseline;
    }

    const Frames open = figures(opens);
    const Frames paging = figures(frames);
    const Frames baseOpen = figures(baseOpens);
    const Frames basePaging = figures(baseFrames);
    std::printf("photo viewer, %d photos of %dx%d, pictures at hand, %d rounds\n", PhotoCount,
                fixture::photos::LargeWidth, fixture::photos::LargeHeight, Rounds);
    std::printf("  open to first photo painted: median %.2f ms, worst %.2f ms (target 30 ms)\n", open.median,
                open.worst);
    std::printf("  paging frames (%zu): median %.2f ms, 99th percentile %.2f ms, worst %.2f ms (targets 4 ms, 16 ms)\n",
                frames.size(), paging.median, paging.p99, paging.worst);
    std::printf("plain-Qt baseline (labels with pre-scaled pictures)\n");
    std::printf("  open: median %.2f ms, worst %.2f ms\n", baseOpen.median, baseOpen.worst);
    std::printf("  paging frames: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n", basePaging.median,
                basePaging.p99, basePaging.worst);
    // The 0.001 floor keeps each ratio finite when a baseline figure measures zero.
    std::printf("ratio viewer/baseline: open %.2f, frame median %.2f, frame worst %.2f\n",
                open.median / qMax(0.001, baseOpen.median), paging.median / qMax(0.001, basePaging.median),
                paging.worst / qMax(0.001, basePaging.worst));

    std::fflush(stdout);
    // The targets are only printed, and the exit status is 0 whatever the figures.
    return 0;
}
