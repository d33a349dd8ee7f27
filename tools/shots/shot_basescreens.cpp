// Shots of the top-bar screens with their badge pop-ups open, the centre-panel web screen and
// the back bar of pushed screens.
#include "shots.h"

#include "core/badgecounters.h"
#include "core/phrases.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/secretstore.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/webview.h"
#include "shell/custompopupviewcontroller.h"
#include "shell/forumbaseviewcontroller.h"
#include "shell/modulebaseviewcontroller.h"
#include "shell/nagationbaseviewcontroller.h"
#include "shell/notificationviewcontroller.h"
#include "shell/webviewcontroller.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

namespace {

// The member's session as the screens expect it: phrases, a token, some unread counts.
void prepare(int friends, int mails, int notifications)
{
    // The phrase table, the token and the counts are set before any screen is built, so each shot
    // starts from the session it asks for.
    Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
    // A token already stored, for instance by an earlier shot, is kept; only a missing one is
    // filled with the demo token, the same one webCentrePanel's link carries.
    if (!SecretStore::shared().value(SecretStore::Token))
        SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("demo-login-token"));
    // All three counts are written on every call, so a shot's badges come from its own arguments
    // and not from whatever the shot before it left.
    BadgeCounters &counters = BadgeCounters::shared();
    counters.setValue(BadgeCounters::Kind::Friends, friends);
    counters.setValue(BadgeCounters::Kind::Mails, mails);
    counters.setValue(BadgeCounters::Kind::Notifications, notifications);
}

// A placeholder body under the bar, so the veil of a pop-up has something to dim.
class FeedLikeScreen : public NagationBaseViewController
{
protected:
    void viewDidLoad() override
    {
        NagationBaseViewController::viewDidLoad();
        // Four white cards stacked 122 px apart, each 112 px tall, so 10 px separate them: the
        // last starts at y = 74 + 3 × 122 = 440 and ends at 552.
        for (int i = 0; i < 4; ++i) {
            auto *card = new QWidget(this);
            card->setAutoFillBackground(true);
            card->setPalette(QPalette(Qt::white));
            card->setGeometry(10, 74 + i * 122, 300, 112);
            auto *line = new QLabel(QStringLiteral("A post on the wall"), card);
            line->setGeometry(12, 10, 276, 20);
            line->setStyleSheet(QStringLiteral("color: #555; font-size: 13px;"));
        }
    }
};

// A module screen whose three bottom tabs read All, My and Friends with the first selected, used
// as the backdrop for the module pop-up shots.
class ModuleListScreen : public ModuleBaseViewController
{
protected:
    void viewDidLoad() override
    {
        ModuleBaseViewController::viewDidLoad();
        const QStringList titles{QStringLiteral("All"), QStringLiteral("My"), QStringLiteral("Friends")};
        // Buttons are listed left, centre, right, so titles[i] lands on the matching tab.
        Button *const tabs[] = {leftBottomButton(), centerBottomButton(), rightButtonButton()};
        for (int i = 0; i < 3; ++i)
            tabs[i]->setTitle(titles.at(i));
        selectBottomTab(0);
    }
};

// The screen at the root of a navigation stack with its bar hidden, shown, with one badge
// button tapped; returns once the pop-up's list has settled.
template<class Screen> QWidget *withPopup(shots::Context &context, Button *(TopBarViewController::*button)() const)
{
    // shots::withBadgeButtonClicked taps the given badge button and returns the navigation stack,
    // which is what the shot captures.
    auto *screen = new Screen;
    NavigationController *navigation = shots::withBadgeButtonClicked(screen, button);
    // The wait ends as soon as there is no pop-up, no notification list inside it, or the list's
    // indicator has stopped, so a tap that opens no list does not hold the shot.
    context.waitUntil([screen] {
        const auto *popup = screen->popupForNotification();
        if (!popup)
            return true;
        const auto *list = popup->template findChild<NotificationViewController *>();
        return !list || !list->activityIndicator()->isAnimating();
    });
    // A further 600 ms lets the rows finish appearing after the indicator stops.
    context.settle(600);
    return navigation;
}

QWidget *notificationPopup(shots::Context &context)
{
    // The pop-up's rows come from the scripted answer below, not from these counts.
    prepare(2, 3, 0);
    // The captured answer with a row of every kind the list routes (the tool runs from a build tree).
    QFile file(QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
               QStringLiteral("/../../tests/data/notifications_routes.json"));
    // If the file cannot be opened, no answer is scripted and the pop-up loads without it.
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray answer = file.readAll();
        // Every {site} in the captured answer becomes the fixture site's URL, so links and
        // pictures in the rows point at the site that serves them.
        answer.replace("{site}", context.site().url().toUtf8());
        // Scripted before the tap, so the answer is in place when the pop-up asks for
        // notifications.
        context.site().scriptNext(QStringLiteral("accountapi.getNotifications"),
                                  fixture::Response::json(QJsonDocument::fromJson(answer)));
    }
    return withPopup<FeedLikeScreen>(context, &TopBarViewController::notificationButton);
}

QWidget *emptyNotificationPopup(shots::Context &context)
{
    prepare(0, 0, 0);
    // An empty array as output gives a list with no rows.
    context.site().scriptNext(QStringLiteral("accountapi.getNotifications"), fixture::Response::output(QJsonArray{}));
    return withPopup<FeedLikeScreen>(context, &TopBarViewController::notificationButton);
}

// Notifications longer than their lines beside a short one.
QWidget *longNotificationPopup(shots::Context &context)
{
    prepare(2, 3, 0);
    QJsonArray notifications;
    // Two long messages around a short one, so wrapped and single-line rows sit side by side.
    for (const QString &message :
         {QStringLiteral("Ann Lee commented on your photo: what a lovely evening by the water, we should all go "
                         "there again next summer with the boats"),
          QStringLiteral("Bo liked your status."),
          QStringLiteral("Marco Bellandi, Lena Vogt and Priya Raman are going to your event \"Harbour summer party "
                         "with music, food and games for the whole family\"")}) {
        notifications.append(QJsonObject{{QStringLiteral("notification_id"), 1},
                                         {QStringLiteral("message"), message},
                                         {QStringLiteral("time_phrase"), QStringLiteral("1 hour ago")}});
    }
    context.site().scriptNext(QStringLiteral("accountapi.getNotifications"), fixture::Response::output(notifications));
    return withPopup<FeedLikeScreen>(context, &TopBarViewController::notificationButton);
}

QWidget *mailPopup(shots::Context &context)
{
    prepare(2, 3, 5);
    return withPopup<FeedLikeScreen>(context, &TopBarViewController::mailButton);
}

QWidget *friendPopupOnModuleList(shots::Context &context)
{
    // No mails here; the friend pop-up opens over the module list instead of the feed-like screen.
    prepare(2, 0, 5);
    return withPopup<ModuleListScreen>(context, &TopBarViewController::friendButton);
}

QWidget *moduleNotifications(shots::Context &context)
{
    prepare(1, 4, 0);
    return withPopup<ModuleListScreen>(context, &TopBarViewController::notificationButton);
}

QWidget *webCentrePanel(shots::Context &context)
{
    prepare(2, 0, 7);
    // The web screen sits in the centre panel of a side panel container at the default size,
    // inside a navigation stack whose bar is hidden.
    auto *panels = new SidePanelController;
    panels->resize(ViewController::DefaultSize);
    auto *screen = new WebViewController;
    // The link carries the same demo token that prepare stores when none is set.
    screen->setLinkForWebView(context.site().url() +
                              QStringLiteral("index.php?do=mobile/blog/&loginToken=demo-login-token&"));
    auto *navigation = new NavigationController(screen);
    navigation->setNavigationBarHidden(true);
    panels->setCenterPanel(navigation);
    panels->show();
    // Waits with an explicit limit of 15000 ms for the web view to exist and its indicator to
    // stop.
    context.waitUntil([screen] { return screen->moduleWebView() && !screen->activityIndicator()->isAnimating(); },
                      15000);
    context.settle(800);
    return panels;
}

// A pushed screen with the back bar, over a top-bar screen.
QWidget *backBar(shots::Context &)
{
    prepare(0, 0, 0);
    // The root FeedLikeScreen keeps its own top bar with the navigation bar hidden; the forum
    // screen is pushed without animation, so it is on top at once and nothing is awaited.
    auto *navigation = new NavigationController(new FeedLikeScreen);
    navigation->setNavigationBarHidden(true);
    navigation->resize(ViewController::DefaultSize);
    navigation->pushViewController(new ForumBaseViewController, false);
    return navigation;
}

// Each Registration is a namespace-scope object, so it is constructed during static
// initialization, before main runs.
shots::Registration notificationsShot("base-popup-notifications", &notificationPopup);
shots::Registration emptyShot("base-popup-notifications-empty", &emptyNotificationPopup);
shots::Registration longShot("base-popup-notifications-long", &longNotificationPopup);
shots::Registration mailShot("base-popup-mail", &mailPopup);
shots::Registration friendShot("module-popup-friends", &friendPopupOnModuleList);
shots::Registration moduleNotificationsShot("module-popup-notifications", &moduleNotifications);
shots::Registration webShot("web-centre-panel", &webCentrePanel, 800);
shots::Registration backBarShot("forum-back-bar", &backBar);

}
