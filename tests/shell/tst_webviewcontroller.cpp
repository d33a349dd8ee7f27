// The site page as the shell's centre panel: its layout under the bar, loading its link, the
// browser bar, and the badges it shows.
#include "shelltesting.h"
#include "support/testsupport.h"

#include "fixture-site/fixturesite.h"
#include "platform/notificationcenter.h"
#include "platform/secretstore.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/animations.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/webview.h"
#include "shell/webviewcontroller.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace shelltesting;

// Every test shares one fixture site started in initTestCase; before each test, init checks that
// the site is quiet and calls resetCounters, so the badge counts asserted below begin from the
// same state in every run.
class TestWebViewController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        resetCounters();
    }

    void layoutUnderTheBar();
    void loadsItsLinkOnceAndBrowses();
    void badgesWhileItIsTheCentrePanel();
    void menuAndChatButtonsOpenTheSidePanels();

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
};

void TestWebViewController::initTestCase()
{
    Animations::setDurationScale(0);
    m_site = testsupport::startSite();
    // The token is stored before any screen is built; it is the same value the blog link in
    // loadsItsLinkOnceAndBrowses carries as loginToken.
    SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("member-token"));
}

void TestWebViewController::layoutUnderTheBar()
{
    WebViewController screen;
    screen.setLinkForWebView(m_site->url() + QStringLiteral("index.php?do=/mobile/user/profile/"));
    screen.resize(320, 568);
    screen.loadViewIfNeeded();
    // The screen's content starts 20 points down, under the status band.
    QCOMPARE(screen.initPointForIos7(), QPoint(0, 20));
    const QRect web = screen.moduleWebView()->geometry();
    // Worked numbers: the page starts at 64, which is the 20-point band plus 44 points of bar, and
    // is 568 - 104 = 464 tall, so it ends at 528 and leaves 40 points for the browser bar.
    QCOMPARE(web, QRect(0, 64, 320, 568 - 104));
    QCOMPARE(568 - (web.y() + web.height()), 40);
    // The browser bar starts 3 points under the page; its last 3 points lie below the view.
    QCOMPARE(screen.bottomView()->geometry(), QRect(0, web.y() + web.height() + 3, 320, 40));
    // The back arrow spans x 90 to 150, and the forward button starts at 155, 5 points after it.
    QCOMPARE(screen.backWebViewButton()->geometry(), QRect(90, 7, 60, 25));
    QCOMPARE(screen.forwardButton()->geometry(), QRect(155, 7, 100, 25));
    QVERIFY(screen.openSafariButton()->isHidden());
    // With no history yet, the back arrow is dimmed to half alpha and disabled.
    QCOMPARE(Animations::alpha(screen.backWebViewButton()), 0.5);
    QVERIFY(!screen.backWebViewButton()->isEnabled());
    QVERIFY(!screen.forwardButton()->isEnabled());
}

void TestWebViewController::loadsItsLinkOnceAndBrowses()
{
    const QString link = m_site->url() + QStringLiteral("index.php?do=/mobile/blog/&loginToken=member-token&");
    WebViewController screen;
    screen.setLinkForWebView(link);
    screen.resize(320, 568);
    screen.show();
    QSignalSpy finished(screen.moduleWebView(), &WebView::didFinishLoad);
    // No load is called here: showing the screen is what starts loading its link.
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    QVERIFY(!screen.activityIndicator()->isAnimating());
    // The site saw exactly one request for the link, so showing the screen loads it only once.
    QCOMPARE(m_site->requestsFor(QStringLiteral("/mobile/blog/")).size(), 1);
    QCOMPARE(screen.currentLink(), link);
    // Changing the link later loads nothing.
    screen.setLinkForWebView(m_site->url() + QStringLiteral("index.php?do=/mobile/forum/"));
    QCOMPARE(m_site->requestsFor(QStringLiteral("/mobile/forum/")).size(), 0);

    // A second page makes the back button usable; going back makes forward usable instead.
    screen.moduleWebView()->loadRequest(QUrl(m_site->url() + QStringLiteral("mobile/blog/more/")));
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    // QTRY is used because the arrow state may settle only after didFinishLoad has fired.
    QTRY_VERIFY(screen.backWebViewButton()->isEnabled());
    QCOMPARE(Animations::alpha(screen.backWebViewButton()), 1.0);
    screen.backWebViewButton()->click();
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    QTRY_VERIFY(screen.forwardButton()->isEnabled());
    // Back to the first page, the history has nothing earlier, so only forward stays usable.
    QVERIFY(!screen.backWebViewButton()->isEnabled());
}

void TestWebViewController::badgesWhileItIsTheCentrePanel()
{
    BadgeCounters::shared().setValue(BadgeCounters::Kind::Mails, 2);
    SidePanelController panels;
    auto *screen = new WebViewController;
    screen->setLinkForWebView(m_site->url() + QStringLiteral("index.php?do=/mobile/user/setting/"));
    panels.setCenterPanel(screen);
    panels.resize(320, 568);
    panels.show();
    // Once shown as the centre panel, the screen counts as on screen, and only then does it show
    // badges.
    QVERIFY(screen->isOnScreen());
    QCOMPARE(screen->numberMailsLabel()->text(), QStringLiteral("2"));
    QVERIFY(screen->numberMailsLabel()->isVisibleTo(screen));
    // The notifications label stays hidden while it has no count to show.
    QVERIFY(!screen->numberNotificationsLabel()->isVisibleTo(screen));

    NotificationCenter::defaultCenter().post(BadgeCounters::UpdateNotificationBadge);
    // Each posted update raises its badge by one: notifications go to 1, and mail goes from the 2
    // set above to 3.
    QCOMPARE(screen->numberNotificationsLabel()->text(), QStringLiteral("1"));
    QVERIFY(screen->numberNotificationsLabel()->isVisibleTo(screen));
    NotificationCenter::defaultCenter().post(BadgeCounters::UpdateMailBadge);
    QCOMPARE(screen->numberMailsLabel()->text(), QStringLiteral("3"));
}

void TestWebViewController::menuAndChatButtonsOpenTheSidePanels()
{
    SidePanelController panels;
    auto *screen = new WebViewController;
    screen->setLinkForWebView(m_site->url() + QStringLiteral("index.php?do=/mobile/user/privacy/"));
    panels.setLeftPanel(new ViewController);
    panels.setRightPanel(new ViewController);
    panels.setCenterPanel(screen);
    panels.resize(320, 568);
    panels.show();
    screen->sidebarButton()->click();
    // With the animation scale at 0, finishTransition completes the slide at once, so the visible
    // panel can be read straight away.
    panels.finishTransition();
    QCOMPARE(panels.visiblePanel(), SidePanelController::Visible::Left);
    // Returning to the centre first makes sure the right-hand button is tested from the centre,
    // not from the left panel.
    panels.showCenterPanel(false);
    screen->searchButton()->click();
    panels.finishTransition();
    QCOMPARE(panels.visiblePanel(), SidePanelController::Visible::Right);
}

QUORVIA_TEST_MAIN(TestWebViewController)
#include "tst_webviewcontroller.moc"
