// The top-bar screens: badges counted once per push, the pop-ups opening and closing, their
// titles, and where a pick in a pop-up leads.
#include "shelltesting.h"
#include "support/testsupport.h"

#include "core/entitystore.h"
#include "core/phrases.h"
#include "core/routes.h"
#include "core/sessionstate.h"
#include "feed/centerviewcontroller.h"
#include "fixture-site/fixturesite.h"
#include "platform/notificationcenter.h"
#include "platform/secretstore.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/custompopupviewcontroller.h"
#include "shell/forumbaseviewcontroller.h"
#include "shell/notificationviewcontroller.h"
#include "shell/routeopener.h"
#include "shell/sidepanelshell.h"
#include "shell/webviewwithbackcontroller.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <array>

using namespace shelltesting;

// Each test builds its own screens in Hosted stacks or a shell and drops them on return. The badge
// counters and the notification centre are shared singletons, so init() puts the counters back to
// zero before every test.
class TestBaseScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before every test function and every data row, so no row sees counters, phrases or site
    // requests left over from the one before.
    void init();

    // The first group covers how the three badge counters move and how the labels on every live
    // top bar follow them.
    void pushesAreCountedOnceWhateverScreensAreAlive_data();
    void pushesAreCountedOnceWhateverScreensAreAlive();
    void openingAPopUpClearsItsCounterEverywhere();
    void aSeenListStaysSeenUntilSomethingNew_data();
    void aSeenListStaysSeenUntilSomethingNew();
    void aScreenShowsTheCountersWhenItAppears();
    void topBarLayout();
    void barsShowWhenTheScreenIsShownOnItsOwn();
    void aLongerBackTitleStaysInSight_data();
    void aLongerBackTitleStaysInSight();

    // The second group covers the three badge pop-ups: opening, switching, closing, geometry,
    // titles and keys.
    void popUpToggling();
    void openingOnePopUpClosesTheOther();
    void veilTapRestoresFlagsAndImages();
    void popUpSitsUnderTheBarWithItsArrowOnTheButton();
    void popUpTitles_data();
    void popUpTitles();
    void aClickAnywhereOnABadgeButtonOpensAndSwitchesPopUps_data();
    void aClickAnywhereOnABadgeButtonOpensAndSwitchesPopUps();
    void escapeAndAltLeftPressTheBackButton_data();
    void escapeAndAltLeftPressTheBackButton();
    void escapeClosesABadgePopUpOnly_data();
    void escapeClosesABadgePopUpOnly();

    // The last group covers where a pick inside a pop-up leads, with screens registered by name or
    // the site's page as fallback.
    void pickingANotificationClosesThePopUpAndOpensItsScreen();
    void pickingAMemberOpensTheProfile();
    void pickingAConversation_data();
    void pickingAConversation();
    void listsOfOtherSubsystemsComeFromTheRegistry();
    void withoutTheirListsTheMailAndFriendPopUpsOfferTheSite();

private:
    // Started once for the whole case and quiet-checked before each test. Its url is the base of
    // every expected link.
    std::unique_ptr<fixture::FixtureSite> m_site;
};

void TestBaseScreens::initTestCase()
{
    // A scale of zero is set once for all tests, so pop-ups open and close through the same calls
    // without any test waiting on a timed animation.
    Animations::setDurationScale(0);
    m_site = testsupport::startSite();
    // The token holds '+' and '/' so that the expected links show it percent-encoded: "tok+en/1"
    // becomes "tok%2Ben%2F1".
    SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("tok+en/1"));
}

void TestBaseScreens::init()
{
    // The fixture site must have nothing in flight before the test starts.
    QVERIFY(testsupport::quietSite(*m_site));
    resetCounters();
    // With no phrase dictionary, pop-up titles fall back to their fixed texts unless a test sets
    // its own dictionary.
    Phrases::setPhraseDict(std::nullopt);
}

void TestBaseScreens::pushesAreCountedOnceWhateverScreensAreAlive_data()
{
    // Each row pairs the name posted to the notification centre with the counter it should move.
    // The kind travels as an int and is cast back in the test.
    QTest::addColumn<QString>("notification");
    QTest::addColumn<int>("kind");
    QTest::addRow("mail") << BadgeCounters::UpdateMailBadge << int(BadgeCounters::Kind::Mails);
    QTest::addRow("friend requests") << BadgeCounters::UpdateFriendRequestBadge << int(BadgeCounters::Kind::Friends);
    QTest::addRow("notifications") << BadgeCounters::UpdateNotificationBadge << int(BadgeCounters::Kind::Notifications);
}

// Picks the label of the screen that shows `kind`. Notifications breaks out of the switch to the
// final return, which also serves any value outside the three.
static QLabel *labelFor(TopBarViewController *screen, BadgeCounters::Kind kind)
{
    switch (kind) {
    case BadgeCounters::Kind::Mails:
        return screen->numberMailsLabel();
    case BadgeCounters::Kind::Friends:
        return screen->numberFriendRequestsLabel();
    case BadgeCounters::Kind::Notifications:
        break;
    }
    return screen->numberNotificationsLabel();
}

void TestBaseScreens::pushesAreCountedOnceWhateverScreensAreAlive()
{
    QFETCH(QString, notification);
    QFETCH(int, kind);
    const auto counter = BadgeCounters::Kind(kind);

    // A module list with its category screen pushed over it, and a centre panel elsewhere.
    Hosted<ModuleListScreen> list;
    // The category screen covers the list under it. The list must still follow the counter even
    // though it is not on top.
    auto *category = new ModuleListScreen;
    list.navigation->pushViewController(category, false);
    Hosted<FeedLikeScreen> feed;

    for (int i = 0; i < 3; ++i)
        NotificationCenter::defaultCenter().post(notification);

    QCOMPARE(BadgeCounters::shared().value(counter), 3);
    for (TopBarViewController *screen :
         std::initializer_list<TopBarViewController *>{list.screen, category, feed.screen}) {
        QLabel *label = labelFor(screen, counter);
        // isVisibleTo(screen) asks whether the label would show within its own screen, so a
        // covered screen still passes.
        QVERIFY(label->isVisibleTo(screen));
        QCOMPARE(label->text(), QStringLiteral("3"));
    }
    // The other two counters did not move.
    for (auto other : {BadgeCounters::Kind::Friends, BadgeCounters::Kind::Mails, BadgeCounters::Kind::Notifications}) {
        if (other != counter) {
            QCOMPARE(BadgeCounters::shared().value(other), 0);
            QVERIFY(!labelFor(feed.screen, other)->isVisibleTo(feed.screen));
        }
    }
}

// Opening a pop-up zeroes its shared counter, so every screen hides the label at once, not only
// the one clicked. A later post counts up from zero again.
void TestBaseScreens::openingAPopUpClearsItsCounterEverywhere()
{
    Hosted<FeedLikeScreen> feed;
    Hosted<ModuleListScreen> list;
    for (int i = 0; i < 3; ++i)
        NotificationCenter::defaultCenter().post(BadgeCounters::UpdateMailBadge);
    QCOMPARE(feed.screen->numberMailsLabel()->text(), QStringLiteral("3"));

    feed.screen->mailButton()->click();
    QCOMPARE(BadgeCounters::shared().numberMails(), 0);
    QVERIFY(!feed.screen->numberMailsLabel()->isVisibleTo(feed.screen));
    QVERIFY(!list.screen->numberMailsLabel()->isVisibleTo(list.screen));

    NotificationCenter::defaultCenter().post(BadgeCounters::UpdateMailBadge);
    // The post after opening counts from zero, so both screens read "1", not "4".
    QCOMPARE(feed.screen->numberMailsLabel()->text(), QStringLiteral("1"));
    QVERIFY(feed.screen->numberMailsLabel()->isVisibleTo(feed.screen));
    QCOMPARE(list.screen->numberMailsLabel()->text(), QStringLiteral("1"));
}

void TestBaseScreens::aSeenListStaysSeenUntilSomethingNew_data()
{
    // The rows show the pop-up marks what it saw. In "a seen push", seed 3 plus 1 push shows 4,
    // and opening marks 4 seen. A seed of 4 then shows 0 and a seed of 5 shows 1. In "the site
    // forgot", a seed of 0 shows 0, and the following 2 all count as new.
    QTest::addColumn<int>("pushes"); // counted after the seed of 3, before the pop-up opens
    QTest::addColumn<QList<int>>("seeds"); // what the member's data counts afterwards
    QTest::addColumn<QList<int>>("shown");
    QTest::addRow("the site still counts the seen ones") << 0 << QList<int>{3, 3} << QList<int>{0, 0};
    QTest::addRow("one new") << 0 << QList<int>{4} << QList<int>{1};
    QTest::addRow("a seen push") << 1 << QList<int>{4, 5} << QList<int>{0, 1};
    QTest::addRow("the site forgot the seen ones") << 0 << QList<int>{0, 2} << QList<int>{0, 2};
}

// The member's data is asked again (the home feed reloads): what was seen in the pop-up does not
// come back; only what the site counts beyond it does.
void TestBaseScreens::aSeenListStaysSeenUntilSomethingNew()
{
    QFETCH(int, pushes);
    QFETCH(QList<int>, seeds);
    QFETCH(QList<int>, shown);
    Hosted<FeedLikeScreen> feed;
    BadgeCounters::shared().seed(BadgeCounters::Kind::Notifications, 3);
    for (int i = 0; i < pushes; ++i)
        NotificationCenter::defaultCenter().post(BadgeCounters::UpdateNotificationBadge);
    // The label reads the seed plus the pushes, for example 3 + 1 gives "4".
    QCOMPARE(feed.screen->numberNotificationsLabel()->text(), QString::number(3 + pushes));
    feed.screen->notificationButton()->click();
    // Opening the pop-up clears the count, the pushed ones included.
    QCOMPARE(BadgeCounters::shared().numberNotifications(), 0);
    feed.screen->notificationButton()->click(); // closed again
    for (qsizetype i = 0; i < seeds.size(); ++i) {
        BadgeCounters::shared().seed(BadgeCounters::Kind::Notifications, seeds.at(i));
        QCOMPARE(BadgeCounters::shared().numberNotifications(), shown.at(i));
        // The label shows only when the count left over is above zero.
        QCOMPARE(feed.screen->numberNotificationsLabel()->isVisibleTo(feed.screen), shown.at(i) > 0);
    }
}

// The counters are set before the screen exists. The new screen must read them when it appears,
// not wait for the next post.
void TestBaseScreens::aScreenShowsTheCountersWhenItAppears()
{
    // Seeded before the screen exists (the home feed seeds them from the member's data).
    BadgeCounters::shared().setValue(BadgeCounters::Kind::Friends, 4);
    BadgeCounters::shared().setValue(BadgeCounters::Kind::Notifications, 12);
    Hosted<FeedLikeScreen> feed;
    QCOMPARE(feed.screen->numberFriendRequestsLabel()->text(), QStringLiteral("4"));
    QVERIFY(feed.screen->numberFriendRequestsLabel()->isVisibleTo(feed.screen));
    QCOMPARE(feed.screen->numberNotificationsLabel()->text(), QStringLiteral("12"));
    // Mails stayed at the zero init() set, so its label is hidden.
    QVERIFY(!feed.screen->numberMailsLabel()->isVisibleTo(feed.screen));

    // Covered by a pushed screen, it still follows the counters and shows them on its return.
    auto *pushed = new FeedLikeScreen;
    feed.navigation->pushViewController(pushed, false);
    // Posted while the feed is covered: its label goes from 4 to 5, and it shows that after the
    // pop.
    NotificationCenter::defaultCenter().post(BadgeCounters::UpdateFriendRequestBadge);
    feed.navigation->popViewController(false);
    QCOMPARE(feed.screen->numberFriendRequestsLabel()->text(), QStringLiteral("5"));
    QCOMPARE(BadgeCounters::shared().numberFriends(), 5);
}

// The expected rectangles are in pixels on the default 320-wide screen. Each badge label ends on
// its button's right edge: mail 148 + 38 = 186 = 168 + 18, friends 88 + 38 = 126 = 108 + 18,
// notifications 208 + 38 = 246 = 228 + 18.
void TestBaseScreens::topBarLayout()
{
    Hosted<ModuleListScreen> list;
    TopBarViewController *s = list.screen;
    // The bar background spans y 20 to 64. The pop-ups later start at that 64.
    QCOMPARE(s->navigationbarBackground()->geometry(), QRect(0, 20, 320, 44));
    QCOMPARE(s->sidebarButton()->geometry(), QRect(5, 0, 38, 44));
    QCOMPARE(s->mailButton()->geometry(), QRect(148, 0, 38, 44));
    QCOMPARE(s->friendButton()->geometry(), QRect(88, 0, 38, 44));
    QCOMPARE(s->notificationButton()->geometry(), QRect(208, 0, 38, 44));
    QCOMPARE(s->searchButton()->geometry(), QRect(265, 0, 38, 44));
    QCOMPARE(s->numberMailsLabel()->geometry(), QRect(168, 5, 18, 18));
    QCOMPARE(s->numberFriendRequestsLabel()->geometry(), QRect(108, 7, 18, 18));
    QCOMPARE(s->numberNotificationsLabel()->geometry(), QRect(228, 7, 18, 18));
    // The bottom bar's 528 + 40 = 568 reaches the bottom of the screen.
    QCOMPARE(list.screen->bottomView()->geometry(), QRect(0, 528, 320, 40));
    QCOMPARE(list.screen->centerBottomButton()->geometry(), QRect(106, 0, 106, 40));
}

// No navigation stack here. Both screens are plain top-level widgets, so the bars must come from
// the screen's own show.
void TestBaseScreens::barsShowWhenTheScreenIsShownOnItsOwn()
{
    // Shown as a window, a screen builds its content while Qt is showing it.
    FeedLikeScreen feed;
    feed.show();
    QVERIFY(feed.navigationbarBackground()->isVisible());
    QVERIFY(feed.mailButton()->isVisible());
    // The mail counter is zero after init(), so its label stays hidden while the rest of the bar
    // shows.
    QVERIFY(!feed.numberMailsLabel()->isVisible());
    ForumBaseViewController pushed;
    pushed.show();
    QVERIFY(pushed.navigationbarBackground()->isVisible());
    QVERIFY(pushed.addButton()->isVisible());
}

void TestBaseScreens::aLongerBackTitleStaysInSight_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("short") << QStringLiteral("Back");
    QTest::newRow("one word") << QStringLiteral("Comments");
    QTest::newRow("long") << QStringLiteral("Comments and replies");
}

// Sets each row's title on the Back button of a pushed forum screen.
void TestBaseScreens::aLongerBackTitleStaysInSight()
{
    QFETCH(QString, title);
    Hosted<ForumBaseViewController> pushed;
    Button *back = pushed.screen->backButton();
    // The button's content (arrow, inset, title) is centred; where it starts with "Back" is where
    // every title must start, so neither the arrow nor the title's end is cut.
    const auto contentLeft = [back] {
        const QFontMetrics metrics(back->font());
        const qreal content =
            back->image().deviceIndependentSize().width() + 15 + metrics.horizontalAdvance(back->title());
        return back->x() + (back->width() - content) / 2;
    };
    const qreal backLeft = contentLeft();
    pushed.screen->setBackTitle(title);
    QCOMPARE(back->title(), title);
    // A longer title may not start left of where "Back" started. The half pixel allows for
    // rounding the centred offset.
    QVERIFY2(contentLeft() >= backLeft - 0.5, qPrintable(QString::number(contentLeft())));
    // The button must also end more than 40 pixels short of the screen's right edge.
    QVERIFY(back->geometry().right() < pushed.screen->width() - 40);
}

void TestBaseScreens::popUpToggling()
{
    Hosted<FeedLikeScreen> feed;
    FeedLikeScreen *s = feed.screen;
    // No pop-up is open on a new screen.
    QVERIFY(!s->isShowFriendRequest());

    s->friendButton()->click();
    QVERIFY(s->isShowFriendRequest());
    // The button's picture switches to its active form while its pop-up is open, and back when it
    // closes.
    QVERIFY(showsPicture(s->friendButton(), "friend_btn_active.png"));
    QPointer<CustomPopUpViewController> first = s->popupForFriendRequest();
    QVERIFY(first);
    QVERIFY(first->isVisibleTo(s));

    s->friendButton()->click();
    QVERIFY(!s->isShowFriendRequest());
    QVERIFY(showsPicture(s->friendButton(), "friend_btn.png"));
    QCOMPARE(BadgeCounters::shared().numberFriends(), 0);
    // The pop-up object goes away only after control returns to the event loop, so its guarded
    // pointer is polled, not checked once.
    QTRY_VERIFY(!first);

    // Each opening makes a new pop-up.
    s->friendButton()->click();
    QVERIFY(s->popupForFriendRequest());
    QVERIFY(s->isShowFriendRequest());
}

// Only one pop-up is open at a time: opening another clears the first one's flag and picture and
// deletes it.
void TestBaseScreens::openingOnePopUpClosesTheOther()
{
    Hosted<FeedLikeScreen> feed;
    FeedLikeScreen *s = feed.screen;
    s->mailButton()->click();
    QPointer<CustomPopUpViewController> mail = s->popupForMessage();
    s->friendButton()->click();
    QVERIFY(s->isShowFriendRequest());
    QVERIFY(!s->isShowMessage());
    QVERIFY(showsPicture(s->mailButton(), "mail_btn.png"));
    QVERIFY(showsPicture(s->friendButton(), "friend_btn_active.png"));
    QTRY_VERIFY(!mail);

    s->notificationButton()->click();
    QVERIFY(s->isShowNotify());
    QVERIFY(!s->isShowFriendRequest() && !s->isShowMessage());
    QVERIFY(showsPicture(s->friendButton(), "friend_btn.png"));
    QVERIFY(showsPicture(s->notificationButton(), "notification_btn_active.png"));
}

// Tapping the veil of an open pop-up closes it, restores the flag and the button's picture, and
// deletes the pop-up.
void TestBaseScreens::veilTapRestoresFlagsAndImages()
{
    Hosted<FeedLikeScreen> feed;
    FeedLikeScreen *s = feed.screen;
    s->notificationButton()->click();
    QPointer<CustomPopUpViewController> popup = s->popupForNotification();
    QVERIFY(popup);

    // A real click low on the veil, under the content area.
    QWidget *veil = popup->backgroundView();
    // The veil fills the pop-up (504 high). The content ends at 42 + 400 = 442, so a click at y
    // 484 lands on the veil, not on the content.
    QTest::mouseClick(veil, Qt::LeftButton, {}, QPoint(160, veil->height() - 20));
    QVERIFY(!s->isShowNotify());
    QVERIFY(showsPicture(s->notificationButton(), "notification_btn.png"));
    QTRY_VERIFY(!popup);

    // The button opens a fresh pop-up again.
    s->notificationButton()->click();
    QVERIFY(s->isShowNotify());
}

void TestBaseScreens::popUpSitsUnderTheBarWithItsArrowOnTheButton()
{
    Hosted<FeedLikeScreen> feed;
    FeedLikeScreen *s = feed.screen;
    QStringList animations;
    // The observer records animation names only around the click and is cleared at once, so no
    // later test feeds this list.
    Animations::setObserver([&animations](const QString &name, QWidget *) { animations << name; });
    s->mailButton()->click();
    Animations::setObserver({});
    CustomPopUpViewController *popup = s->popupForMessage();
    // The pop-up starts at y 64, just under the bar's 20 + 44. The arrow's centre at 155 + 11.5 =
    // 166.5 sits on the mail button's centre at 148 + 19 = 167.
    QCOMPARE(popup->geometry(), QRect(0, 64, 320, 504));
    QCOMPARE(popup->arrowUpImageView()->geometry(), QRect(155, 0, 23, 12));
    // The header starts under the 12-pixel arrow, and the content under the 12 + 30 header.
    QCOMPARE(popup->headerView()->geometry(), QRect(5, 12, 310, 30));
    QCOMPARE(popup->contentView()->geometry(), QRect(5, 42, 310, 400));
    QCOMPARE(popup->backgroundView()->geometry(), popup->rect());
    QVERIFY(animations.contains(QStringLiteral("showAlert")));
    QCOMPARE(Animations::alpha(popup), 1.0);
    // On top of the screen's own content.
    QCOMPARE(s->children().last(), popup);
}

void TestBaseScreens::popUpTitles_data()
{
    QTest::addColumn<bool>("moduleList");
    QTest::addColumn<QStringList>("titles");
    // The centre panel takes its titles from the phrase dictionary, with "&amp;" decoded to "&".
    // The module list keeps its fixed texts and ignores the phrases set in the test.
    QTest::addRow("centre panel: phrases, decoded")
        << false
        << QStringList{QStringLiteral("Mail & chat"), QStringLiteral("Friend requests"), QStringLiteral("Alerts")};
    QTest::addRow("module list: fixed texts")
        << true
        << QStringList{QStringLiteral("MESSAGES"), QStringLiteral("Friend Requests"), QStringLiteral("NOTIFICATIONS")};
}

void TestBaseScreens::popUpTitles()
{
    QFETCH(bool, moduleList);
    QFETCH(QStringList, titles);
    Phrases::setPhraseDict(QVariantMap{{QStringLiteral("friend.message"), QStringLiteral("Mail &amp; chat")},
                                       {QStringLiteral("friend.friend_requests"), QStringLiteral("Friend requests")},
                                       {QStringLiteral("notification.notifications"), QStringLiteral("Alerts")}});
    Hosted<FeedLikeScreen> feed;
    Hosted<ModuleListScreen> list;
    // Both screens exist in every row. Only the one named by the row is clicked.
    TopBarViewController *s = moduleList ? static_cast<TopBarViewController *>(list.screen) : feed.screen;
    // Each click opens its pop-up and closes the one before, so each title is read right after its
    // own click.
    s->mailButton()->click();
    QCOMPARE(s->popupForMessage()->titleLabel()->text(), titles.at(0));
    s->friendButton()->click();
    QCOMPARE(s->popupForFriendRequest()->titleLabel()->text(), titles.at(1));
    s->notificationButton()->click();
    QCOMPARE(s->popupForNotification()->titleLabel()->text(), titles.at(2));
}

namespace {

// A click as the mouse makes it: the window finds the widget under the point (in `widget`).
void clickAt(QWidget *widget, const QPoint &point)
{
    QWidget *window = widget->window();
    const QPoint inWindow = widget->mapTo(window, point);
    const QWidget *hit = window->childAt(inWindow);
    QVERIFY2(hit == widget || widget->isAncestorOf(hit),
             qPrintable(QStringLiteral("the click lands on %1").arg(hit ? hit->metaObject()->className() : "nothing")));
    // The click goes to the window handle, so Qt's own hit test routes it as with a real mouse.
    // This needs the window exposed first.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inWindow);
}

}

void TestBaseScreens::aClickAnywhereOnABadgeButtonOpensAndSwitchesPopUps_data()
{
    // Badge 0 is friend requests, 1 is mail and 2 is notifications, the order of the button list
    // in the test.
    QTest::addColumn<int>("badge");
    QTest::addColumn<bool>("inShell");
    for (bool inShell : {false, true}) {
        const char *where = inShell ? "home feed in the shell" : "screen";
        QTest::addRow("%s: friend requests", where) << 0 << inShell;
        QTest::addRow("%s: mail", where) << 1 << inShell;
        QTest::addRow("%s: notifications", where) << 2 << inShell;
    }
}

void TestBaseScreens::aClickAnywhereOnABadgeButtonOpensAndSwitchesPopUps()
{
    QFETCH(int, badge);
    QFETCH(bool, inShell);
    // Counts showing on every button, as a member with news sees them.
    const auto news = [] {
        for (const QString &name : {BadgeCounters::UpdateFriendRequestBadge, BadgeCounters::UpdateMailBadge,
                                    BadgeCounters::UpdateNotificationBadge})
            NotificationCenter::defaultCenter().post(name);
    };
    // The top bar on a screen of its own, or the home feed where a signed-in start puts it.
    std::unique_ptr<Hosted<FeedLikeScreen>> alone;
    std::unique_ptr<NavigationController> root;
    // Registered only for this test's length under the centre screen's name, so a screen asked for
    // by that name is made as a CenterViewController.
    Registration home(ScreenNames::CenterViewController,
                      [](const QVariantMap &) -> QObject * { return new CenterViewController; });
    TopBarViewController *s = nullptr;
    if (inShell) {
        const SidePanelShell shell = SidePanelShell::build();
        // The shell's container becomes the root of a shown stack with its bar hidden, the same
        // way Hosted sets up a single screen.
        root = std::make_unique<NavigationController>(shell.container);
        root->setNavigationBarHidden(true);
        root->resize(ViewController::DefaultSize);
        root->show();
        s = qobject_cast<TopBarViewController *>(shell.center);
        QVERIFY(s);
    } else {
        alone = std::make_unique<Hosted<FeedLikeScreen>>();
        s = alone->screen;
    }
    // Real mouse events are sent to the window, so it must be exposed before the first click.
    QVERIFY(QTest::qWaitForWindowExposed(s->window(), testsupport::EventTimeoutMs));
    const QList<Button *> buttons{s->friendButton(), s->mailButton(), s->notificationButton()};
    const auto shown = [s] { return QList<bool>{s->isShowFriendRequest(), s->isShowMessage(), s->isShowNotify()}; };
    // The expected flags when the pop-up at `index` is the only one open.
    const auto only = [](int index) {
        QList<bool> flags{false, false, false};
        flags[index] = true;
        return flags;
    };

    // The middle of the picture, the count on its corner, and the top and bottom edges.
    const QSize size = buttons.first()->size();
    // For a 38 by 44 button these points are (19, 22), (32, 14), (19, 1) and (19, 42). The second
    // lies on the count label, which friends has at 20 to 38 across and 7 to 25 down from the
    // button's corner.
    for (const QPoint &point : {QPoint(size.width() / 2, size.height() / 2), QPoint(size.width() - 6, 14),
                                QPoint(size.width() / 2, 1), QPoint(size.width() / 2, size.height() - 2)}) {
        // Each round posts news again, since the previous round's openings cleared the counters
        // and hid the labels that should lie on the clicked points.
        news();
        QVERIFY(s->numberMailsLabel()->isVisible() && s->numberFriendRequestsLabel()->isVisible() &&
                s->numberNotificationsLabel()->isVisible());
        clickAt(buttons.at(badge), point);
        QCOMPARE(shown(), only(badge));
        // With a pop-up open, another button switches to its own pop-up.
        for (int other : {(badge + 1) % 3, (badge + 2) % 3}) {
            clickAt(buttons.at(other), point);
            QCOMPARE(shown(), only(other));
        }
        // And the open one's own button closes it.
        clickAt(buttons.at((badge + 2) % 3), point);
        QCOMPARE(shown(), (QList<bool>{false, false, false}));
    }
}

void TestBaseScreens::escapeAndAltLeftPressTheBackButton_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Both keys are tried on a pushed list with a back bar and on a site page opened through the
    // route opener.
    for (const char *screen : {"list with a back bar", "site page"}) {
        QTest::addRow("%s: Escape", screen) << QString::fromLatin1(screen) << int(Qt::Key_Escape) << 0;
        QTest::addRow("%s: Alt+Left", screen)
            << QString::fromLatin1(screen) << int(Qt::Key_Left) << int(Qt::AltModifier);
    }
}

void TestBaseScreens::escapeAndAltLeftPressTheBackButton()
{
    QFETCH(QString, screen);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Hosted<FeedLikeScreen> feed;
    if (screen == u"site page")
        RouteOpener::open(feed.screen, Routes::webPage(m_site->url() + QStringLiteral("index.php")));
    else
        feed.navigation->pushViewController(new ForumBaseViewController, false);
    // The transition is finished at once, so the pushed screen is on top before the key is sent.
    feed.navigation->finishTransition();
    QVERIFY(feed.navigation->topViewController() != feed.screen);

    // The key goes to the navigation controller and must pop back to the feed.
    QTest::keyClick(feed.navigation.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE(feed.navigation->topViewController(), feed.screen);
    // The screen at the bottom shows no Back button: the key does nothing more.
    QTest::keyClick(feed.navigation.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(feed.navigation->viewControllers().size(), 1);
}

void TestBaseScreens::escapeClosesABadgePopUpOnly_data()
{
    QTest::addColumn<int>("badge");
    // Here the index order is mail, friends, notifications, matching the two arrays below, not the
    // order in the click test above.
    QTest::addRow("mail") << 0;
    QTest::addRow("friend requests") << 1;
    QTest::addRow("notifications") << 2;
}

// Over a screen with a Back button: the first Escape closes the pop-up and goes nowhere, the next
// one goes back.
void TestBaseScreens::escapeClosesABadgePopUpOnly()
{
    QFETCH(int, badge);
    Hosted<FeedLikeScreen> feed;
    auto *second = new FeedLikeScreen;
    // The bar is shown so the pushed screen gets a Back button for the second Escape to press.
    feed.navigation->setNavigationBarHidden(false);
    feed.navigation->pushViewController(second, false);
    feed.navigation->finishTransition();
    // Key clicks are sent only after the stack's window is active.
    QApplication::setActiveWindow(feed.navigation.get());
    QVERIFY(QTest::qWaitForWindowActive(feed.navigation.get(), testsupport::EventTimeoutMs));

    const std::array<Button *, 3> buttons{second->mailButton(), second->friendButton(), second->notificationButton()};
    buttons.at(badge)->click();
    const std::array<CustomPopUpViewController *, 3> popups{second->popupForMessage(), second->popupForFriendRequest(),
                                                            second->popupForNotification()};
    QPointer<CustomPopUpViewController> popup = popups.at(badge);
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());

    // The first Escape only closes the pop-up: every flag clears, every picture is restored, and
    // the pushed screen stays on top.
    QTest::keyClick(feed.navigation.get(), Qt::Key_Escape);
    QTRY_VERIFY(!popup);
    QVERIFY(!second->isShowMessage() && !second->isShowFriendRequest() && !second->isShowNotify());
    QVERIFY(showsPicture(second->mailButton(), "mail_btn.png"));
    QVERIFY(showsPicture(second->friendButton(), "friend_btn.png"));
    QVERIFY(showsPicture(second->notificationButton(), "notification_btn.png"));
    QCOMPARE(feed.navigation->topViewController(), second);

    // With no pop-up left, the next Escape goes back.
    QTest::keyClick(feed.navigation.get(), Qt::Key_Escape);
    QTRY_COMPARE(feed.navigation->topViewController(), feed.screen);
}

void TestBaseScreens::pickingANotificationClosesThePopUpAndOpensItsScreen()
{
    Hosted<FeedLikeScreen> feed;
    FeedLikeScreen *s = feed.screen;
    s->notificationButton()->click();
    QPointer<CustomPopUpViewController> popup = s->popupForNotification();

    // A photo notification with id 12 and a link on the fixture site. It is used twice: once with
    // a comment screen registered and once without.
    auto photo = EntityStore::shared().create<Notification>();
    photo->nItemType = QStringLiteral("photo");
    photo->nItemID = 12;
    photo->nLink = m_site->url() + QStringLiteral("photo/12/");
    {
        // The registration lasts only for this block. Its destructor unregisters the name before
        // the second pick.
        Registration comments(QStringLiteral("CommentViewController"));
        s->didSelectNotificationTableAtNotification(photo);
        QVERIFY(!s->isShowNotify());
        QVERIFY(showsPicture(s->notificationButton(), "notification_btn.png"));
        QTRY_VERIFY(!popup);
        auto *opened = dynamic_cast<RegisteredScreen *>(feed.navigation->topViewController());
        QVERIFY(opened);
        QCOMPARE(opened->name, QStringLiteral("CommentViewController"));
        // The registered screen receives the item's id and type taken from the notification, not
        // its link.
        QCOMPARE(opened->values.value(QStringLiteral("itemID")).toInt(), 12);
        QCOMPARE(opened->values.value(QStringLiteral("itemType")).toString(), QStringLiteral("photo"));
    }
    // Pops the registered screen so the second pick starts from the feed again.
    feed.navigation->popViewController(false);

    // Not registered: the item's site page, in its mobile form, with the token.
    s->didSelectNotificationTableAtNotification(photo);
    auto *web = qobject_cast<WebViewWithBackController *>(feed.navigation->topViewController());
    QVERIFY(web);
    // The link "photo/12/" is opened with "mobile/" before it and "&loginToken=" plus the
    // percent-encoded token after it.
    QCOMPARE(web->linkForWebView(), m_site->url() + QStringLiteral("mobile/photo/12/&loginToken=tok%2Ben%2F1"));
}

void TestBaseScreens::pickingAMemberOpensTheProfile()
{
    Hosted<ModuleListScreen> list;
    ModuleListScreen *s = list.screen;
    Registration profiles(QStringLiteral("FriendProfileViewController"));
    // Both entry points are tried, each from a freshly opened friend-request pop-up. Each must
    // close the pop-up and push a profile screen made with only the member's id, 7.
    for (bool fromButton : {false, true}) {
        s->friendButton()->click();
        QPointer<CustomPopUpViewController> popup = s->popupForFriendRequest();
        if (fromButton)
            s->pushToProfileUserJustAddWithUserID(7);
        else
            s->viewOtherUserProfileWithUserID(7);
        QVERIFY(!s->isShowFriendRequest());
        QVERIFY(showsPicture(s->friendButton(), "friend_btn.png"));
        QTRY_VERIFY(!popup);
        auto *opened = dynamic_cast<RegisteredScreen *>(list.navigation->topViewController());
        QVERIFY(opened);
        QCOMPARE(opened->values, (QVariantMap{{QStringLiteral("currentUserId"), 7}}));
        list.navigation->popViewController(false);
    }
}

void TestBaseScreens::pickingAConversation_data()
{
    QTest::addColumn<bool>("mailMode");
    QTest::addColumn<bool>("threadBlocked");
    QTest::addColumn<bool>("expectMail");
    QTest::addColumn<bool>("expectBlocked");
    // Mail mode passes the mail itself and never marks the thread blocked. Chat mode passes no
    // mail, and passes the blocked flag as the thread has it.
    QTest::addRow("mail mode, blocked thread opens unblocked") << true << true << true << false;
    QTest::addRow("chat mode, blocked") << false << true << false << true;
    QTest::addRow("chat mode, not blocked") << false << false << false << false;
}

void TestBaseScreens::pickingAConversation()
{
    QFETCH(bool, mailMode);
    QFETCH(bool, threadBlocked);
    QFETCH(bool, expectMail);
    QFETCH(bool, expectBlocked);
    // The mode is shared state, set to false again at the end so later tests run in chat mode.
    SessionState::shared().isMailModuleExisted = mailMode;

    auto mail = EntityStore::shared().create<Mail>();
    mail->mThreadID = 40;
    mail->mUserID = 2;
    mail->mUserName = QStringLiteral("Marco Bellandi");
    mail->mUserImageUrl = m_site->url() + QStringLiteral("pictures/member-2.png");
    mail->mIsUserBlocked = threadBlocked;

    Hosted<FeedLikeScreen> feed;
    FeedLikeScreen *s = feed.screen;
    Registration chats(QStringLiteral("ChatViewController"));
    s->mailButton()->click();
    s->didSelectMessageTableViewAtMail(mail);
    QVERIFY(!s->isShowMessage());
    QVERIFY(showsPicture(s->mailButton(), "mail_btn.png"));

    auto *chat = dynamic_cast<RegisteredScreen *>(feed.navigation->topViewController());
    QVERIFY(chat);
    // The chat's friend is built from the mail's fields: id 2, the name and the picture address.
    const auto user = chat->values.value(QStringLiteral("currentFriend")).value<std::shared_ptr<User>>();
    QVERIFY(user);
    QCOMPARE(user->uID, std::optional<qint32>(2));
    QCOMPARE(user->uFullName, mail->mUserName);
    QCOMPARE(user->uImage, mail->mUserImageUrl);
    // Only mail mode hands over the mail, and it is the same shared object, not a copy.
    QCOMPARE(chat->values.contains(QStringLiteral("currentMail")), expectMail);
    if (expectMail)
        QCOMPARE(chat->values.value(QStringLiteral("currentMail")).value<std::shared_ptr<Mail>>(), mail);
    QCOMPARE(chat->values.value(QStringLiteral("isUserBlocked")).toBool(), expectBlocked);
    SessionState::shared().isMailModuleExisted = false;
}

namespace {

// The inbox of the messages subsystem, as it will register: it keeps the screen that opened it.
class InboxStandIn : public RegisteredScreen
{
public:
    // Set from the "messageActionDelegate" value the screen was made with. It stays null if that
    // value is no MessageActionDelegate.
    MessageActionDelegate *delegate = nullptr;
};

}

void TestBaseScreens::listsOfOtherSubsystemsComeFromTheRegistry()
{
    // A guarded pointer, so it turns null once the inbox is deleted along with its pop-up.
    QPointer<InboxStandIn> inbox;
    // Registered under the message list's name for this test only. Opening the mail pop-up must
    // then ask the factory for the inbox instead of showing the site.
    Registration messages(TopBarViewController::MessageListScreen, [&inbox](const QVariantMap &values) -> QObject * {
        auto *screen = new InboxStandIn;
        screen->delegate = dynamic_cast<MessageActionDelegate *>(
            values.value(QStringLiteral("messageActionDelegate")).value<QObject *>());
        inbox = screen;
        return screen;
    });
    Hosted<FeedLikeScreen> feed;
    feed.screen->mailButton()->click();
    QVERIFY(inbox);
    // The inbox reports picks back to the top bar that opened it, and it sits inside the pop-up's
    // content view as a child screen of the pop-up.
    QCOMPARE(inbox->delegate, static_cast<MessageActionDelegate *>(feed.screen));
    QCOMPARE(inbox->parentViewController(), feed.screen->popupForMessage());
    QCOMPARE(inbox->parentWidget(), feed.screen->popupForMessage()->contentView());
    QVERIFY(inbox->isOnScreen());
    // The pick closes the pop-up with its list.
    auto mail = EntityStore::shared().create<Mail>();
    mail->mUserID = 3;
    // A pick made through the inbox's delegate closes the pop-up, and the inbox goes with it.
    inbox->delegate->didSelectMessageTableViewAtMail(mail);
    QTRY_VERIFY(!inbox);
}

// With no list registered for friend requests, the pop-up holds a single child screen whose button
// opens the site.
void TestBaseScreens::withoutTheirListsTheMailAndFriendPopUpsOfferTheSite()
{
    Hosted<FeedLikeScreen> feed;
    FeedLikeScreen *s = feed.screen;
    s->friendButton()->click();
    CustomPopUpViewController *popup = s->popupForFriendRequest();
    // Copies the pop-up's child screens into a QList to count them and take the first.
    const QList<ViewController *> contents = [popup] {
        QList<ViewController *> list;
        for (const auto &child : popup->childViewControllers())
            list << child;
        return list;
    }();
    QCOMPARE(contents.size(), 1);
    auto *open = contents.first()->findChild<Button *>();
    QVERIFY(open);
    open->click();
    QVERIFY(!s->isShowFriendRequest());
    auto *web = qobject_cast<WebViewWithBackController *>(feed.navigation->topViewController());
    QVERIFY(web);
    // The pending-friends page of the site's mobile form, with the percent-encoded token after
    // "&loginToken=".
    QCOMPARE(web->linkForWebView(),
             m_site->url() + QStringLiteral("index.php?do=/mobile/friend/pending/&loginToken=tok%2Ben%2F1"));
}

QUORVIA_TEST_MAIN(TestBaseScreens)
#include "tst_basescreens.moc"
