// Every route the catalogue can produce opens something: the screen it names when the client has
// it, else the site page that stands in for it. A route that would open nothing fails here.
#include "support/testsupport.h"

#include "application.h"
#include "catalogueroutes.h"
#include "core/routes.h"
#include "fixture-site/fixturesite.h"
#include "platform/secretstore.h"
#include "platform/ui/button.h"
#include "platform/ui/viewcontroller.h"
#include "shell/forumbaseviewcontroller.h"
#include "shell/routeopener.h"
#include "shell/webviewcontroller.h"
#include "shell/webviewwithbackcontroller.h"

#include <QApplication>
#include <QSet>
#include <QTest>

Q_DECLARE_METATYPE(Route)

using catalogueroutes::everyRoute;

class TestRouteCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = testsupport::startSite(false);
        QVERIFY(m_site);
        SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("tok"));
        Application::registerScreens();
    }

    void everyRouteOpensItsScreenOrItsSitePage_data()
    {
        QTest::addColumn<Route>("route");
        for (const auto &[name, route] : everyRoute(m_site->url()))
            QTest::addRow("%s", qPrintable(name)) << route;
    }

    void everyRouteOpensItsScreenOrItsSitePage()
    {
        QFETCH(Route, route);
        QVERIFY(route.isValid());
        QVERIFY2(ScreenNames::all().contains(route.screen), qPrintable(route.screen));
        std::unique_ptr<ViewController> opened(RouteOpener::make(route));
        QVERIFY2(opened, "the route opens nothing");
        if (RouteOpener::canMakeScreen(route)) {
            // Screens register under their class name.
            QCOMPARE(QString::fromLatin1(opened->metaObject()->className()), route.screen);
        } else if (route.presentation == Route::Presentation::Right) {
            // An empty panel keeps the shell's shape.
            QVERIFY(!qobject_cast<WebViewController *>(opened.get()));
        } else {
            QVERIFY2(!route.fallbackLink.isEmpty(), "an unregistered screen without a site page");
            QVERIFY(route.fallbackLink.startsWith(m_site->url()));
            QString link;
            if (auto *web = qobject_cast<WebViewWithBackController *>(opened.get()))
                link = web->linkForWebView();
            else if (auto *centre = qobject_cast<WebViewController *>(opened.get()))
                link = centre->linkForWebView();
            QCOMPARE(link, route.fallbackLink);
            // The centre gets the centre's web screen, anything pushed the one with a back bar.
            QCOMPARE(route.presentation == Route::Presentation::Center,
                     qobject_cast<WebViewController *>(opened.get()) != nullptr);
        }
    }

    // A screen with a back bar names itself there: a bar that says only "Back" leaves the member
    // guessing where they are.
    void everyBackBarNamesItsScreen_data() { everyRouteOpensItsScreenOrItsSitePage_data(); }
    void everyBackBarNamesItsScreen()
    {
        QFETCH(Route, route);
        std::unique_ptr<ViewController> opened(RouteOpener::make(route));
        QVERIFY(opened);
        auto *barred = qobject_cast<ForumBaseViewController *>(opened.get());
        if (!barred)
            return;
        barred->resize(320, 568);
        barred->loadViewIfNeeded();
        const QString title = barred->backButton()->title();
        QVERIFY2(!title.isEmpty() && title != QStringLiteral("Back"), qPrintable(route.screen));
    }

    void aRouteThatOpensNothingIsCaught()
    {
        Route route;
        route.screen = QStringLiteral("NoSuchScreen");
        QVERIFY(!RouteOpener::make(route));
        QVERIFY(!RouteOpener::make(Route()));
    }

    // Names outside routes: the two pop-up lists are made by the screens that host them.
    void everyScreenNameIsReachable()
    {
        QSet<QString> reached{ScreenNames::MessageViewController, ScreenNames::FriendRequestsViewController};
        for (const auto &[name, route] : everyRoute(m_site->url()))
            reached.insert(route.screen);
        for (const QString &screen : ScreenNames::all())
            QVERIFY2(reached.contains(screen), qPrintable(screen));
    }

    // A friend's picture in a row opens the friend's profile; the friend's site page, with the
    // token, stands in where the profile screen is missing.
    void friendPictureOpensTheProfile()
    {
        const Route route = Routes::profile(7);
        std::unique_ptr<ViewController> opened(RouteOpener::make(route));
        QVERIFY(opened);
        QCOMPARE(QString::fromLatin1(opened->metaObject()->className()), ScreenNames::FriendProfileViewController);
        QCOMPARE(route.fallbackLink,
                 m_site->url() + QStringLiteral("index.php?do=/mobile/user/profile/user_7/&loginToken=tok"));
    }

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestRouteCatalogue)
#include "tst_routecatalogue.moc"
