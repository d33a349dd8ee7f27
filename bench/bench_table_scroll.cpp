// Scrolls a table of 2,000 rows of mixed heights, each with a picture from the image loader, and
// prints the time per frame (scroll step + repaint), first while pictures arrive from the fixture
// site, then again with them in memory.
#include "fixture-site/fixturesite.h"
#include "platform/ui/animations.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"
#include "platform/ui/pictures.h"
#include "platform/ui/tableview.h"
#include "scrollframes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int RowCount = 2000;
constexpr int DistinctPictures = 300;
constexpr int Step = 37; // points per frame: a brisk flick

class Rows : public TableViewDataSource, public TableViewDelegate
{
public:
    explicit Rows(fixture::FixtureSite &site)
        : m_site(site)
    {
    }

    int numberOfRows(TableView *, int) override { return RowCount; }
    qreal heightForRow(TableView *, const IndexPath &p) override
    {
        // Indexing by (row * 7) % 5 gives rows 0 to 4 the heights 60, 159, 360, 90 and 220, so
        // every run of five rows mixes all five heights rather than growing steadily.
        static const int heights[] = {60, 90, 159, 220, 360};
        return heights[(p.row * 7) % 5];
    }
    TableViewCell *cellForRow(TableView *table, const IndexPath &p) override
    {
        TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("row"));
        // A new cell and its two child widgets are built only when the table has no reusable "row"
        // cell, so the widget count printed at the end shows how well reuse works.
        if (!cell) {
            cell = new TableViewCell(QStringLiteral("row"));
            auto *picture = new ImageView(cell->contentView());
            picture->setObjectName(QStringLiteral("picture"));
            picture->setContentMode(ImageView::ContentMode::AspectFill);
            auto *text = new QLabel(cell->contentView());
            text->setObjectName(QStringLiteral("text"));
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(true);
        }
        // The height comes from the same function the table uses for layout, so the children's
        // geometry matches the row they sit in.
        const int height = int(heightForRow(table, p));
        auto *picture = cell->findChild<ImageView *>(QStringLiteral("picture"));
        // The picture fills the row less an 8-point margin on each side, and its width is capped
        // at 120: a 60 row gives a 44 by 44 picture, and a 360 row gives 120 by 344.
        const int side = height - 16;
        picture->setGeometry(8, 8, qMin(side, 120), side);
        // Rows share 300 picture addresses through row % DistinctPictures, so later rows ask for
        // pictures already requested, and the placeholder is passed for display until the picture
        // arrives.
        ImageLoader::shared().setImage(
            picture, QUrl(m_site.pictureUrl(QStringLiteral("bench-%1").arg(p.row % DistinctPictures))), m_placeholder);
        auto *text = cell->findChild<QLabel *>(QStringLiteral("text"));
        // The text starts 8 points to the right of the picture and ends at x = 300: beside a
        // 44-wide picture it starts at x = 60 and is 240 wide.
        text->setGeometry(qMin(side, 120) + 16, 8, 300 - qMin(side, 120) - 16, side);
        text->setText(QStringLiteral("Row %1 of mixed height %2: a status line long enough to wrap over "
                                     "more than one line of the row.")
                          .arg(p.row)
                          .arg(height));
        return cell;
    }

private:
    fixture::FixtureSite &m_site;
    QImage m_placeholder = Pictures::image(QStringLiteral("photo-placeholder.png"));
};

using scrollframes::Figures;

Figures scrollThrough(TableView &table)
{
    return scrollframes::scrollThrough(table, Step);
}

}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    // The cache location points into a temporary directory that is removed when main returns, so
    // the first pass finds no pictures left over from an earlier run.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path()));
    // An offscreen platform is used unless the caller has already chosen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvia-bench"));
    Animations::setDurationScale(0);

    // The site makes its pictures on its own thread, so the frames measure only the client.
    QThread siteThread;
    fixture::FixtureSite site;
    site.moveToThread(&siteThread);
    siteThread.start();
    bool listening = false;
    // The blocking queued call runs listen on the site's thread and waits for its result before
    // the table asks for any picture.
    QMetaObject::invokeMethod(
        &site, [&site, &listening] { listening = site.listen(); }, Qt::BlockingQueuedConnection);
    if (!listening) {
        std::fprintf(stderr, "fixture site cannot listen\n");
        return 1;
    }
    Rows rows(site);
    TableView table;
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.resize(320, 504);
    table.show();
    table.reloadData();

    // This first pass is timed while pictures are still being fetched.
    const Figures cold = scrollThrough(table);
    // Let the last pictures land before the second pass.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const Figures warm = scrollThrough(table);

    std::printf("table scroll: %d rows of mixed heights, %d distinct pictures, %d px per frame\n", RowCount,
                DistinctPictures, Step);
    std::printf("  pictures arriving: %d frames, median %.2f ms, max %.2f ms\n", cold.frames, cold.median, cold.max);
    std::printf("  pictures in memory: %d frames, median %.2f ms, max %.2f ms\n", warm.frames, warm.median, warm.max);
    std::printf("  row widgets built: %d\n", table.createdCellCount());
    std::fflush(stdout);
    // moveToThread has to be called from the object's current thread, so the site is handed back
    // to the main thread there before its thread stops and before it is destroyed at the end of
    // main.
    QMetaObject::invokeMethod(
        &site, [&site] { site.moveToThread(QCoreApplication::instance()->thread()); }, Qt::BlockingQueuedConnection);
    siteThread.quit();
    siteThread.wait();
    return 0;
}
