// Shots of the videos: the list, the category panel beside it, and the video screen with its
// comments.
#include "shots.h"

#include "feed/commentthread.h"
#include "fixture-site/fixturesite.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/webview.h"
#include "shell/categorypanelviewcontroller.h"
#include "shell/webviewwithbackcontroller.h"
#include "videos/videocategoryviewcontroller.h"
#include "videos/videoitemviewcontroller.h"
#include "videos/videolistcell.h"
#include "videos/videolistviewcontroller.h"
#include "videos/videoplayerviewcontroller.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

namespace {

// Waits until the list holds at least one row, then runs the event loop 800 ms more so pictures
// can arrive before the shell is grabbed.
QWidget *listShot(shots::Context &context)
{
    auto *list = new VideoListViewController;
    SidePanelController *container = shots::moduleShell(list, new VideoCategoryViewController);
    context.waitUntil([list] { return !list->rows().isEmpty(); });
    context.settle(800);
    return container;
}

QWidget *panelShot(shots::Context &context)
{
    auto *list = new VideoListViewController;
    auto *panel = new VideoCategoryViewController;
    SidePanelController *container = shots::moduleShell(list, panel);
    context.waitUntil([list] { return !list->rows().isEmpty(); });
    // The menu is opened only once rows exist, and finishTransition skips the slide so the grab
    // shows the panel fully open; the panel's categories are then awaited separately.
    list->showCategoryMenu();
    container->finishTransition();
    context.waitUntil([panel] { return !panel->arrayCategory().isEmpty(); });
    context.settle(600);
    return container;
}

QWidget *videoShot(shots::Context &context)
{
    auto *screen = new VideoItemViewController;
    screen->setVideoID(807);
    NavigationController *navigation = shots::pushedScreen(screen);
    // Both the video and its comments are in the picture, so the shot waits for the loaded object
    // first and then for at least one comment in its thread.
    context.waitUntil([screen] { return screen->currentObj().has_value(); });
    context.waitUntil([screen] { return !screen->commentThread()->comments().isEmpty(); });
    context.settle(800);
    return navigation;
}

// The video's first load fails: the screen says so, and F5 asks again once the site is back.
QWidget *failedVideoShot(shots::Context &context, bool retried)
{
    // The next getVideoById answer is a 500 with body "down", so the screen's first load fails; in
    // the retried shot the later wait for a loaded video needs the F5 request to be answered
    // normally.
    context.site().scriptNext(QStringLiteral("accountapi.getVideoById"), fixture::Response::text("down", 500));
    auto *screen = new VideoItemViewController;
    screen->setVideoID(807);
    NavigationController *navigation = shots::pushedScreen(screen);
    // The label pointer is checked before isVisible because the screen may not have created it
    // yet.
    context.waitUntil([screen] { return screen->failureLabel() && screen->failureLabel()->isVisible(); });
    if (retried) {
        // Press and release both go to the stack's window, as a real keystroke would, and the
        // retried shot then waits until the video has loaded.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
        QCoreApplication::sendEvent(navigation->window(), &press);
        QCoreApplication::sendEvent(navigation->window(), &release);
        context.waitUntil([screen] { return screen->currentObj().has_value(); });
    }
    context.settle(800);
    return navigation;
}

// A listed video's player page, from the demo site on loopback.
QWidget *playerPageShot(shots::Context &context)
{
    auto *screen = new VideoItemViewController;
    screen->setVideoID(800);
    NavigationController *navigation = shots::pushedScreen(screen);
    context.waitUntil([screen] { return screen->currentObj().has_value(); });
    // Playing pushes a new screen; finishing the transition makes it the top controller at once.
    // If that screen is not a WebViewWithBackController the cast gives null and the load wait is
    // skipped.
    screen->playVideoFromURL();
    navigation->finishTransition();
    auto *web = qobject_cast<WebViewWithBackController *>(navigation->topViewController());
    if (web)
        context.waitUntil([web] { return !web->moduleWebView()->isLoading(); }, 15000);
    context.settle(1500);
    return navigation;
}

// A player page that cannot be reached says so.
QWidget *playerFailedShot(shots::Context &context)
{
    auto *player = new VideoPlayerViewController;
    // A loopback address on port 1 stands for a page that cannot be reached; the wait allows 15 s
    // for the player view's failure label, and no settle follows here.
    player->setLinkForWebView(QStringLiteral("https://127.0.0.1:1/player/Qv1d3o-Id_0"));
    NavigationController *navigation = shots::pushedScreen(player);
    context.waitUntil([player] { return player->playerView() && player->playerView()->failureLabel()->isVisible(); },
                      15000);
    return navigation;
}

// A title that fits the row's two lines beside one that ends the second in an ellipsis.
QWidget *longTitleShot(shots::Context &)
{
    auto *column = new QWidget;
    // Two 105-high rows placed 110 apart, at y 0 and 110, end at 215, inside the column's 220.
    column->resize(320, 220);
    int y = 0;
    for (const QString &title :
         {QStringLiteral("Trail run in the dunes"),
          QStringLiteral(
              "A walk along the harbour wall at dawn, with the gulls, the fishing boats and the first ferry")}) {
        VideoObject video;
        video.vTitle = title;
        video.vFullname = QStringLiteral("Lena Vogt");
        video.vTimeStamp = QStringLiteral("2 days ago");
        video.vTotalLike = 5;
        video.vTotalComment = 1;
        auto *cell = new VideoListCell(column);
        cell->setGeometry(0, y, 320, 105);
        cell->showRow(VideoRow::of(video));
        y += 110;
    }
    return column;
}

// The third argument is how long the returned widget settles before it is grabbed; it is 400 when
// left out.
shots::Registration list("videos-list", &listShot, 800);
shots::Registration longTitle("videos-list-long-title", &longTitleShot, 400);
shots::Registration playerPage("videos-player-page", &playerPageShot, 800);
shots::Registration playerFailed("videos-player-failed", &playerFailedShot, 300);
shots::Registration panel("videos-category-panel", &panelShot, 600);
shots::Registration video("videos-screen", &videoShot, 800);
// Both failure shots share failedVideoShot, and the lambda picks whether F5 is sent.
shots::Registration videoFailed(
    "videos-screen-failed", [](shots::Context &context) { return failedVideoShot(context, false); }, 300);
shots::Registration videoRetried(
    "videos-screen-retried-by-f5", [](shots::Context &context) { return failedVideoShot(context, true); }, 800);

}
