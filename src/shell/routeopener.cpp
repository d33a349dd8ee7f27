#include "shell/routeopener.h"

#include "platform/ui/drafts.h"
#include "platform/ui/focusreturn.h"
#include "platform/ui/focusring.h"
#include "platform/ui/heightanchors.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/logging.h"
#include "shell/webviewcontroller.h"
#include "shell/webviewwithbackcontroller.h"

#include <QApplication>
#include <QPointer>

namespace {

// Stands on the right while a right panel is not registered, so the shell keeps its shape.
class EmptyPanel : public ViewController
{
public:
    // Without autoFillBackground the palette's colour would not be painted, and the panel would
    // show whatever lies behind it.
    EmptyPanel()
    {
        setAutoFillBackground(true);
        setPalette(QPalette(QColor(0x23, 0x23, 0x23)));
    }
};

// A route without this key gives an empty link.
QString linkOf(const Route &route)
{
    return route.values.value(RouteKeys::LinkForWebView).toString();
}

// inCenter picks the plain WebViewController, which gets only the link; html, isolated and title
// reach only the pushed WebViewWithBackController and are dropped for the centre.
ViewController *webScreen(bool inCenter, const QString &link, const QString &html = {}, bool isolated = false,
                          const QString &title = {})
{
    if (inCenter) {
        auto *web = new WebViewController;
        web->setLinkForWebView(link);
        return web;
    }
    auto *web = new WebViewWithBackController;
    web->setLinkForWebView(link);
    web->setEmbedString(html);
    web->setIsolated(isolated);
    web->setTitle(title);
    return web;
}

bool isShellWebScreen(const QString &screen)
{
    return screen == ScreenNames::WebViewController || screen == ScreenNames::WebViewWithBackController;
}

// Takes ownership of screen: it is deleted when from has no navigation stack, so callers must not
// touch it after a null return. hideBar hides the bar of the whole stack, and nothing here shows
// it again.
ViewController *stackOpen(ViewController *from, ViewController *screen, bool hideBar)
{
    NavigationController *navigation = from ? from->navigationController() : nullptr;
    if (!navigation) {
        qCWarning(lcShell) << "no navigation stack to open a screen on";
        delete screen;
        return nullptr;
    }
    if (hideBar)
        navigation->setNavigationBarHidden(true);
    navigation->pushViewController(screen, true);
    return screen;
}

}

namespace RouteOpener {

// True for a registered name even if its maker later yields no ViewController, so makeScreen can
// still return null.
bool canMakeScreen(const Route &route)
{
    return ScreenFactory::shared().contains(route.screen) || isShellWebScreen(route.screen);
}

// A registered name wins over the shell's web screen names. A made object that is not a
// ViewController is deleted and null is returned, with no fallback.
ViewController *makeScreen(const Route &route)
{
    ScreenFactory &factory = ScreenFactory::shared();
    if (factory.contains(route.screen)) {
        QObject *made = factory.make(route.request());
        if (auto *screen = qobject_cast<ViewController *>(made))
            return screen;
        qCWarning(lcShell).noquote() << "the registered maker of" << route.screen << "made no screen";
        delete made;
        return nullptr;
    }
    if (isShellWebScreen(route.screen))
        return webScreen(route.screen == ScreenNames::WebViewController, linkOf(route),
                         route.values.value(RouteKeys::EmbedString).toString(),
                         route.values.value(RouteKeys::Isolated).toBool(),
                         route.values.value(RouteKeys::Title).toString());
    return nullptr;
}

// The checks run in order: an invalid route gives null, then the route's own screen, then an
// EmptyPanel for Right even without a fallback, then the fallback page. For example, a Push to an
// unregistered "X" with fallbackLink "p" gives a WebViewWithBackController on "p".
ViewController *make(const Route &route)
{
    if (!route.isValid())
        return nullptr;
    if (ViewController *screen = makeScreen(route))
        return screen;
    if (route.presentation == Route::Presentation::Right)
        return new EmptyPanel;
    qCInfo(lcShell).noquote() << route.screen << "is not available yet; opening its site page";
    if (route.fallbackLink.isEmpty())
        return nullptr;
    return webScreen(route.presentation == Route::Presentation::Center, route.fallbackLink);
}

ViewController *open(ViewController *from, const Route &route)
{
    if (!route.isValid())
        return nullptr;
    const bool own = canMakeScreen(route);
    switch (route.presentation) {
    case Route::Presentation::Push:
        if (ViewController *screen = make(route))
            return stackOpen(from, screen, own && route.hidesNavigationBar);
        return nullptr;
    case Route::Presentation::Overlay: {
        if (!own) {
            // The site page stands in, pushed as any other page.
            Route page = route;
            // The copy is a push, so the recursive call goes straight to the Push case and does
            // not come back here.
            page.presentation = Route::Presentation::Push;
            return open(from, page);
        }
        ViewController *screen = makeScreen(route);
        if (!screen || !from)
            return nullptr;
        // Tab goes round the overlay's controls, never to the screens under it, and the keyboard
        // goes back where it was when the overlay goes.
        FocusRing::keepTabWithin(screen);
        FocusReturn::overlaid(screen);
        from->addChildViewController(screen);
        screen->setGeometry(from->rect());
        HeightAnchors::of(from).add({screen}, HeightAnchors::Anchor::Fill);
        screen->show();
        screen->raise();
        // What lies over the window has the keyboard at once (a viewer's arrows work without a
        // click on it), in a form's first field if it holds one.
        FocusRing::openForm(screen);
        // Focus is set only when openForm left it outside the overlay or nowhere, so a field that
        // openForm chose keeps it.
        if (QWidget *focus = QApplication::focusWidget(); !focus || !screen->isAncestorOf(focus))
            screen->setFocus(Qt::OtherFocusReason);
        return screen;
    }
    case Route::Presentation::Center:
    case Route::Presentation::Right: {
        SidePanelController *container = from ? from->sidePanelController() : nullptr;
        if (!container) {
            qCWarning(lcShell) << "no side-panel shell to open a panel in";
            return nullptr;
        }
        // A new centre takes the place of the screens there: a draft among them is asked about
        // first, and the route opens once the member threw it away.
        if (route.presentation == Route::Presentation::Center && Drafts::heldIn(container->centerPanel())) {
            // QPointer: if from is destroyed before the member answers, the callback does nothing.
            // route is captured by value, so it outlives the caller's copy.
            QPointer<ViewController> origin(from);
            Drafts::confirmLeaving(container->centerPanel(), [origin, route] {
                if (origin)
                    open(origin, route);
            });
            // Null here does not mean failure: the route may still open later from the callback.
            return nullptr;
        }
        ViewController *screen = make(route);
        if (!screen)
            return nullptr;
        // Right ignores wrapsInNavigation. A wrapped centre gets a bar-less NavigationController
        // rooted at the screen, yet the screen itself, not the wrapper, is returned.
        if (route.presentation == Route::Presentation::Right) {
            container->setRightPanel(screen);
        } else if (route.wrapsInNavigation) {
            auto *navigation = new NavigationController(screen);
            navigation->setNavigationBarHidden(true);
            container->setCenterPanel(navigation);
        } else {
            container->setCenterPanel(screen);
        }
        return screen;
    }
    }
    // Reached only for a presentation value outside the switch's cases.
    return nullptr;
}

}
