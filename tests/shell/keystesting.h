#pragma once

// A fresh signed-in client for the keyboard suites, which open each screen of the route catalogue
// from its own client and work it by keys; and the overlays it lays over a screen as a member does.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "support/testsupport.h"

#include "core/routes.h"
#include "feed/shareviewcontroller.h"
#include "feed/socialshareviewcontroller.h"
#include "fixture-site/fixturesite.h"
#include "platform/pushservice.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/focusring.h"
#include "platform/ui/imageview.h"
#include "platform/ui/imagezoomviewer.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/tableview.h"
#include "shell/appdelegate.h"
#include "shell/custompopupviewcontroller.h"
#include "shell/customuiswitch.h"
#include "shell/routeopener.h"
#include "shell/topbarviewcontroller.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTest>

#include <functional>

namespace keystesting {

using namespace apptesting;

inline QWidget *focus()
{
    return QApplication::focusWidget();
}

// Tab from where the focus is until `target` has it, at most a dozen stops on.
inline void tabUntil(QWidget *target)
{
    for (int i = 0; i < 12 && focus() != target; ++i)
        QTest::keyClick(focus(), Qt::Key_Tab);
}

// A field the member types into, outside a list.
inline bool isTypingField(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const TableView *>(w))
            return false;
    }
    return FocusRing::isTypingField(widget);
}

inline QString nameOf(const QWidget *widget)
{
    return widget ? QString::fromLatin1(widget->metaObject()->className()) : QStringLiteral("nothing");
}

inline void sendKey(QWidget *to, QEvent::Type type, Qt::Key key, bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString(), autoRepeat);
    QApplication::sendEvent(to, &event);
}

// A key held down (the repeats a desktop sends while it is held), then pressed again at once.
inline void holdThenPressAgain(const QPointer<QWidget> &target, Qt::Key key)
{
    // "At once" on any machine: a slow one (a sanitized build) may take longer between the two
    // presses than the desktop's double-click interval, after which a second press is a press.
    QStyleHints *hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(testsupport::EventTimeoutMs);
    const auto restore = qScopeGuard([hints, interval] { hints->setMouseDoubleClickInterval(interval); });
    sendKey(target, QEvent::KeyPress, key);
    for (int i = 0; i < 3 && target; ++i) {
        sendKey(target, QEvent::KeyRelease, key, true);
        sendKey(target, QEvent::KeyPress, key, true);
    }
    if (target)
        sendKey(target, QEvent::KeyRelease, key);
    if (target && target->isVisible()) {
        sendKey(target, QEvent::KeyPress, key);
        sendKey(target, QEvent::KeyRelease, key);
    }
}

// The part of `widget` the window shows, in the window's coordinates: its rectangle cut by the
// rectangle of each widget that holds it (a page slid aside, a row scrolled below the fold, shows
// nothing). Worked out from geometry alone, without a grab.
inline QRect visiblePartOf(const QWidget *widget)
{
    QRect part = widget->rect();
    for (const QWidget *w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget())
        part = part.translated(w->pos()) & w->parentWidget()->rect();
    return part;
}

// What a member sees and can act on in `screen`, found by kind and not by whether it takes Tab:
// buttons, switches, fields, date and choice editors, and whatever else takes Tab (a tappable link
// or picture); shown, enabled and taking clicks, outside lists (their rows take Tab themselves),
// within what holds it, and anywhere in what a scroll area scrolls (rows below the fold).
inline QList<QWidget *> controlsOf(QWidget *screen)
{
    QList<QWidget *> controls;
    for (QWidget *widget : screen->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<CustomUISwitch *>(widget) ||
            isTypingField(widget) || qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QComboBox *>(widget) ||
            (widget->focusPolicy() & Qt::TabFocus);
        if (!control || !widget->isVisible() || !widget->isEnabled() || widget->size().isEmpty())
            continue;
        bool reachable = true;
        for (const QWidget *w = widget; reachable && w != screen; w = w->parentWidget()) {
            const QWidget *holder = w->parentWidget();
            // Parts of a list or of an editor (a field's clear button, a date's arrows) are not.
            reachable = !w->testAttribute(Qt::WA_TransparentForMouseEvents) &&
                !qobject_cast<const TableView *>(holder) && !qobject_cast<const QAbstractSpinBox *>(holder) &&
                !qobject_cast<const QComboBox *>(holder) && !qobject_cast<const QLineEdit *>(holder);
            const auto *area = qobject_cast<const QAbstractScrollArea *>(holder ? holder->parentWidget() : nullptr);
            if (reachable && !(area && area->viewport() == holder))
                reachable = w->geometry().intersects(holder->rect());
        }
        // A scroll area holding a form's parts is no control: what it holds is.
        if (reachable && !qobject_cast<QAbstractScrollArea *>(widget))
            controls.append(widget);
    }
    return controls;
}

enum class Overlay { MailPopUp, FriendPopUp, NotificationPopUp, ZoomedListingPicture, TwitterSheet };

struct ScreenUnder
{
    QPointer<ViewController> screen;
    QPointer<NavigationController> stack;
};

// A fresh signed-in client with the home feed loaded.
struct Client
{
    explicit Client(fixture::FixtureSite &site)
        : site(site)
        , delegate(&service)
    {
        storeSignedInMember();
        delegate.didFinishLaunching();
    }
    // `duringPush` runs as the screen is on its way in, before its push has ended.
    bool open(const Route &route, const std::function<void()> &duringPush = {})
    {
        if (!QTest::qWaitForWindowExposed(delegate.window()) || !testsupport::quietSite(site))
            return false;
        delegate.window()->activateWindow();
        ViewController *home = delegate.navigationController()->topViewController();
        if (!home)
            return false;
        if (!RouteOpener::open(home, route))
            return false;
        if (duringPush)
            duringPush();
        if (route.presentation == Route::Presentation::Right)
            shellOf(delegate.rootNavigationController())->showRightPanel(false);
        settleTransitions();
        return testsupport::quietSite(site);
    }

    void settleTransitions()
    {
        if (SidePanelController *container = shellOf(delegate.rootNavigationController()))
            container->finishTransition();
        // The centre's stack, or the one a route put in its place.
        for (NavigationController *stack : delegate.window()->findChildren<NavigationController *>())
            stack->finishTransition();
        settle();
    }

    // The home feed's list, its first row in view made current by Down; null when that failed.
    // Opened without the friend requests' pop-up, which would take the keys over the list.
    TableView *homeFeedOnItsFirstRow()
    {
        TableView *table = open(Routes::homeFeed(false)) ? listOnTop() : nullptr;
        if (!table)
            return nullptr;
        table->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(focus(), Qt::Key_Down);
        return table->currentRow() ? table : nullptr;
    }

    // Lays `overlay` over the screen it belongs to, as a member opens it; null when that failed.
    QWidget *openOverlay(Overlay overlay)
    {
        switch (overlay) {
        case Overlay::MailPopUp:
        case Overlay::FriendPopUp:
        case Overlay::NotificationPopUp: {
            if (!open(Routes::homeFeed(false)))
                return nullptr;
            auto *bar = qobject_cast<TopBarViewController *>(KeyActions::screenOnTop(delegate.window()).screen);
            if (!bar)
                return nullptr;
            Button *button = overlay == Overlay::MailPopUp ? bar->mailButton()
                : overlay == Overlay::FriendPopUp          ? bar->friendButton()
                                                           : bar->notificationButton();
            // By keys: from the bar's first control, Tab to the badge, Return.
            bar->sidebarButton()->setFocus(Qt::TabFocusReason);
            tabUntil(button);
            if (focus() != button)
                return nullptr;
            QTest::keyClick(button, Qt::Key_Return);
            settle();
            return overlay == Overlay::MailPopUp  ? bar->popupForMessage()
                : overlay == Overlay::FriendPopUp ? bar->popupForFriendRequest()
                                                  : bar->popupForNotification();
        }
        case Overlay::ZoomedListingPicture: {
            if (!open(Routes::item(QStringLiteral("marketplace"), 700, QString())))
                return nullptr;
            ViewController *listing = KeyActions::screenOnTop(delegate.window()).screen;
            ImageView *picture = nullptr;
            // What came is checked below: the caller is told by a null.
            (void)QTest::qWaitFor([&] { return (picture = catalogueroutes::tappablePictureIn(listing)) != nullptr; },
                                  testsupport::EventTimeoutMs);
            if (!picture)
                return nullptr;
            QTest::mouseClick(picture, Qt::LeftButton);
            (void)QTest::qWaitFor([this] { return delegate.window()->findChild<ImageZoomViewer *>() != nullptr; },
                                  testsupport::EventTimeoutMs);
            return delegate.window()->findChild<ImageZoomViewer *>();
        }
        case Overlay::TwitterSheet: {
            if (!open(Routes::share(catalogueroutes::feedItem(QStringLiteral("user_status"), site.url()))))
                return nullptr;
            auto *share = qobject_cast<ShareViewController *>(KeyActions::screenOnTop(delegate.window()).screen);
            if (!share)
                return nullptr;
            share->socialPage()->shareOnTwitter();
            return share->socialPage()->twitterSheet();
        }
        }
        return nullptr;
    }

    // The screen under what lies over it, and the stack it is the top of.
    ScreenUnder screenUnder() const
    {
        ScreenUnder under;
        for (ViewController *screen = KeyActions::screenOnTop(delegate.window()).screen; screen;
             screen = screen->parentViewController()) {
            if (qobject_cast<CustomPopUpViewController *>(screen))
                continue;
            if (NavigationController *stack = screen->navigationController();
                stack && stack->topViewController() == screen) {
                under.screen = screen;
                under.stack = stack;
                break;
            }
        }
        return under;
    }

    QString topScreenName() const
    {
        const ViewController *top = KeyActions::screenOnTop(delegate.window()).screen;
        return top ? QString::fromLatin1(top->metaObject()->className()) : QString();
    }

    // The largest list shown on the screen on top that shows rows.
    TableView *listOnTop() const
    {
        ViewController *top = KeyActions::screenOnTop(delegate.window()).screen;
        if (!top)
            return nullptr;
        TableView *found = nullptr;
        for (TableView *table : top->findChildren<TableView *>()) {
            if (!table->isVisible() || table->indexPathsForVisibleRows().isEmpty())
                continue;
            const auto area = [](const TableView *t) { return t->width() * t->height(); };
            if (!found || area(table) > area(found))
                found = table;
        }
        return found;
    }

    fixture::FixtureSite &site;
    PushService service;
    AppDelegate delegate;
    RecordingAlertPresenter alerts;
};

}
