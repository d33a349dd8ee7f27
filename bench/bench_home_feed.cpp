// The home feed with 1,000 items of every kind of the demo feed, answered as one page by the
// fixture site: the time to parse and size every row, the time per frame while scrolling through
// all of them (scroll step + repaint), first while pictures arrive, then with them at hand, and
// the memory the process holds.
#include "core/apirequest.h"
#include "core/config.h"
#include "core/phrases.h"
#include "feed/centerviewcontroller.h"
#include "feed/feedimages.h"
#include "feed/feedlayout.h"
#include "feed/feedparser.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/paths.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/animations.h"
#include "platform/ui/navigationcontroller.h"
#include "residentmemory.h"
#include "scrollframes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int ItemCount = 1000;
constexpr int Step = 37; // points per frame: a brisk flick

using scrollframes::Figures;

Figures scrollThrough(TableView &table)
{
    return scrollframes::scrollThrough(table, Step);
}

template<typename F> void onSite(fixture::FixtureSite &site, F &&f)
{
    QMetaObject::invokeMethod(&site, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

// Every item of the demo feed, page by page, as the site writes them.
QJsonArray demoItems()
{
    QJsonArray items;
    for (int page = 1;; ++page) {
        QEventLoop loop;
        QJsonArray answer;
        ApiRequest::send(
            ApiRequest::Form::Get,
            ApiRequest::params(QStringLiteral("accountapi.getFeed"), {{QStringLiteral("page"), QString::number(page)}}),
            &loop,
            [&](const QJsonValue &output) {
                answer = output.toArray();
                loop.quit();
            },
            [&](const ApiRequest::Error &) { loop.quit(); });
        loop.exec();
        if (answer.isEmpty())
            return items;
        for (const QJsonValue &item : answer)
            items.append(item);
    }
}

}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    for (const char *name : {"config", "cache", "data", "documents", "resources"})
        QDir(home.path()).mkpath(QString::fromLatin1(name));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/cache")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QCoreApplication::setApplicationName(QStringLiteral("quorvia-bench"));
    AppPaths::setDocumentsDir(home.path() + QStringLiteral("/documents"));
    AppPaths::setResourcesDir(home.path() + QStringLiteral("/resources"));
    SecretStore::shared().useMemoryBackend();
    SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("bench-token"));
    Animations::setDurationScale(0);
    const double memoryAtStart = residentMiB();

    // The site answers and makes its pictures on its own thread, so the frames measure only the client.
    QThread siteThread;
    fixture::FixtureSite site;
    site.moveToThread(&siteThread);
    siteThread.start();
    bool listening = false;
    onSite(site, [&site, &listening] {
        site.installDemoData();
        listening = site.listen();
    });
    if (!listening) {
        std::fprintf(stderr, "fixture site cannot listen\n");
        return 1;
    }
    Config::getInstance().loadFrom(site.writeConfig(AppPaths::resourcesDir()));
    Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
    Settings::standard().setInteger(QStringLiteral("userID"), 1);
    Settings::standard().setString(QStringLiteral("chatServerKey"), QString());

    const QJsonArray demo = demoItems();
    if (demo.isEmpty()) {
        std::fprintf(stderr, "the demo feed is empty\n");
        return 1;
    }
    QJsonArray thousand;
    for (int i = 0; i < ItemCount; ++i) {
        QJsonObject item = demo.at(i % demo.size()).toObject();
        item.insert(QStringLiteral("feed_id"), 100000 + i);
        thousand.append(item);
    }

    // Row heights from data alone: once for the layout rules, once with everything a row shows.
    // The fonts are loaded first, as they are by the time a page arrives in the application.
    FeedLayout::statusHeight(QStringLiteral("warm up the fonts"));
    FeedLayout::titleSize(QStringLiteral("warm up the fonts"));
    QElapsedTimer timer;
    timer.start();
    const FeedList parsed = FeedParser::parseItems(thousand, FeedParser::Source::HomeFeed);
    const double parseMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    qreal total = 0;
    for (const auto &feed : parsed)
        total += FeedLayout::rowHeight(*feed);
    const double heightsMs = double(timer.nsecsElapsed()) / 1e6;
    // As the screen asks: every row's height through its cache when the page lands.
    FeedPresentationCache cache;
    timer.restart();
    for (const auto &feed : parsed)
        total += cache.rowHeight(feed);
    const double screenHeightsMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    for (const auto &feed : parsed)
        total += cache.rowHeight(feed);
    const double cachedMs = double(timer.nsecsElapsed()) / 1e6;
    // Everything a row shows (decoded texts, measured title), made when a row is first shown.
    timer.restart();
    for (const auto &feed : parsed)
        cache.presentationFor(feed);
    const double presentationsMs = double(timer.nsecsElapsed()) / 1e6;

    // The screen itself, with the thousand items as its first page.
    onSite(site, [&site, &thousand] {
        site.scriptNext(QStringLiteral("accountapi.getFeed"), fixture::Response::output(thousand));
    });
    const double memoryBeforeScreen = residentMiB();
    auto *screen = new CenterViewController;
    NavigationController navigation(screen);
    navigation.setNavigationBarHidden(true);
    navigation.resize(ViewController::DefaultSize);
    timer.restart();
    navigation.show();
    while (screen->newFeeds().size() < ItemCount && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double firstPageMs = double(timer.nsecsElapsed()) / 1e6;
    if (screen->newFeeds().size() != ItemCount) {
        std::fprintf(stderr, "the feed did not show %d items\n", ItemCount);
        return 1;
    }
    const double memoryWithRows = residentMiB();

    TableView &table = *screen->feedTableView();
    const Figures cold = scrollThrough(table);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const Figures warm = scrollThrough(table);
    const double memoryAfterScrolling = residentMiB();

    std::printf("home feed: %d items of %d demo kinds, %.0f points of rows, %d points per frame\n", ItemCount,
                int(demo.size() < 17 ? demo.size() : 17), table.contentHeight(), Step);
    std::printf("  parse %d items: %.2f ms\n", ItemCount, parseMs);
    std::printf("  row heights for %d items: %.2f ms (layout rules), %.2f ms (through the screen's cache), %.3f ms "
                "(cached)\n",
                ItemCount, heightsMs, screenHeightsMs, cachedMs);
    std::printf("  everything the rows show, for all %d items: %.2f ms (made per row when first shown)\n", ItemCount,
                presentationsMs);
    std::printf("  first page of %d items on screen (request, parse, heights, first rows): %.1f ms\n", ItemCount,
                firstPageMs);
    std::printf("  scrolling, pictures arriving: %d frames, median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n",
                cold.frames, cold.median, cold.p99, cold.max);
    std::printf("  scrolling, pictures at hand: %d frames, median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n",
                warm.frames, warm.median, warm.p99, warm.max);
    std::printf("  row widgets built: %d\n", table.createdCellCount());
    std::printf("  memory: %.1f MiB at start, %.1f MiB before the screen, %.1f MiB with the rows, %.1f MiB after "
                "scrolling (cropped pictures kept: %.1f MiB)\n",
                memoryAtStart, memoryBeforeScreen, memoryWithRows, memoryAfterScrolling,
                FeedImages::cacheCost() / 1024.0);
    std::printf("  targets: median frame <= 4 ms, worst frame <= 16 ms, heights for 1,000 rows <= 10 ms\n");
    std::fflush(stdout);
    Q_UNUSED(total)

    onSite(site, [&site] { site.moveToThread(QCoreApplication::instance()->thread()); });
    siteThread.quit();
    siteThread.wait();
    return 0;
}
