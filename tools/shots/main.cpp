/*
 * Runs named screenshots of the app's screens against a demo site on loopback. Static Registration
 * objects in the shot files fill a registry keyed by name; main picks the wanted names, builds
 * each shot's widget through its function, lets events run for that shot's settle time, captures
 * the pixels as "<folder>/<name>.png" and deletes the widget before the next shot. Context's
 * settle and waitUntil pump the event loop so timers and network answers can arrive while a shot
 * waits. The remaining helpers wrap a screen in a shown container the way the app would present
 * it.
 */
#include "shots.h"

#include "core/phrases.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/ui/animations.h"
#include "platform/ui/appearance.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/viewcontroller.h"
#include "shell/topbarviewcontroller.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdio>

namespace shots {
namespace {

struct Entry
{
    // Builds and returns the widget to photograph, or nullptr when there is no screen.
    ShotFunction function;
    // How long events keep running after the widget is shown, before it is captured.
    int settleMs;
};

QMap<QString, Entry> &registry()
{
    // A function-local static exists before its first use, so Registration objects in other files,
    // whatever order they are constructed in, always find the map ready.
    static QMap<QString, Entry> entries;
    return entries;
}

}

Registration::Registration(const char *name, ShotFunction function, int settleMs)
{
    // A second registration under the same name replaces the first.
    registry().insert(QString::fromLatin1(name), {std::move(function), settleMs});
}

void Context::settle(int milliseconds) const
{
    // Pumps events for at least `milliseconds`, up to 20 ms per processEvents call; with 0 or less
    // it returns without pumping.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

SidePanelController *moduleShell(ViewController *list, ViewController *panel)
{
    // The caller owns the returned container; the list sits centre in a navigation with its bar
    // hidden and the panel on the right.
    auto *container = new SidePanelController;
    container->resize(ViewController::DefaultSize);
    auto *navigation = new NavigationController(list);
    navigation->setNavigationBarHidden(true);
    container->setCenterPanel(navigation);
    container->setRightPanel(panel);
    container->show();
    return container;
}

NavigationController *withBadgeButtonClicked(TopBarViewController *screen,
                                             Button *(TopBarViewController::*button)() const)
{
    auto *navigation = new NavigationController(screen);
    navigation->setNavigationBarHidden(true);
    navigation->resize(ViewController::DefaultSize);
    navigation->show();
    (screen->*button)()->click();
    return navigation;
}

NavigationController *pushedScreen(ViewController *screen)
{
    // The screen is pushed over an empty placeholder root rather than made the root, with no
    // animation.
    auto *navigation = new NavigationController(new ViewController);
    navigation->setNavigationBarHidden(true);
    navigation->resize(ViewController::DefaultSize);
    navigation->pushViewController(screen, false);
    navigation->show();
    return navigation;
}

bool Context::waitUntil(const std::function<bool()> &done, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    // Returns true at once, with no pumping, when `done` already holds; false only after more than
    // `timeoutMs` has passed.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}

int main(int argc, char *argv[])
{
    // Without a display the tool still runs; a platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::isolate();
    Appearance::ApplicationArguments arguments(argc, argv);
    // Qt reads this attribute only when it is set before the QApplication exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(arguments.argc(), arguments.argv());
    app.setAttribute(Qt::AA_Use96Dpi, true);
    Appearance::apply();

    // mid(1) drops the program name; the first remaining argument is the output folder.
    const QStringList args = Appearance::ApplicationArguments::own(app.arguments()).mid(1);
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: quorvia-shots <folder> [shot names...]\nshots:");
        for (const QString &name : shots::registry().keys())
            std::fprintf(stderr, " %s", qPrintable(name));
        std::fprintf(stderr, "\n");
        return 2;
    }
    const QString folder = args.first();
    const QStringList wanted = args.mid(1);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    Animations::setDurationScale(0);
    auto site = testsupport::startSite();
    // Screens read their words from the demo site's phrases, as after a settings answer.
    Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
    shots::Context context(*site);

    int written = 0;
    int failed = 0;
    // Shots run in the registry's name order; a wanted name that no shot has produces nothing.
    for (auto it = shots::registry().cbegin(); it != shots::registry().cend(); ++it) {
        if (!wanted.isEmpty() && !wanted.contains(it.key()))
            continue;
        QWidget *widget = it->function(context);
        if (!widget) {
            std::fprintf(stderr, "%s: no screen\n", qPrintable(it.key()));
            ++failed;
            continue;
        }
        // A size set by the shot itself is kept.
        if (!widget->testAttribute(Qt::WA_Resized))
            widget->resize(ViewController::DefaultSize);
        widget->show();
        context.settle(it->settleMs);
        const QString path = folder + QLatin1Char('/') + it.key() + QStringLiteral(".png");
        // What the screen shows, as the member sees it (a fresh render would paint even a part that
        // never reached the screen); a render only where the platform keeps no pixels.
        QPixmap shown = widget->screen() ? widget->screen()->grabWindow(widget->winId()) : QPixmap();
        if (shown.isNull())
            shown = widget->grab();
        if (shown.save(path)) {
            std::printf("%s\n", qPrintable(path));
            ++written;
        } else {
            std::fprintf(stderr, "%s: cannot write %s\n", qPrintable(it.key()), qPrintable(path));
            ++failed;
        }
        // The next shot starts only after 50 ms more of events following the deletion.
        delete widget;
        context.settle(50);
    }
    std::printf("%d shots written\n", written);
    // Any failed shot makes the exit status 1, even when others were written.
    return failed ? 1 : 0;
}
