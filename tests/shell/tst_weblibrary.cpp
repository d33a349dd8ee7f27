// The web engine is the web library's, loaded by the first web view: a program that shows no web
// page never maps it, and a client whose web library is missing says so on its web screens.
// This suite reaches the engine only through the client's own classes, so it does not link it.
#include "support/testsupport.h"

#include "fixture-site/fixturesite.h"
#include "platform/facebooksession.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/facebookdialog.h"
#include "platform/ui/loadablelibrary.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/weblibrary.h"
#include "platform/ui/webview.h"
#include "shell/webviewcontroller.h"
#include "shell/webviewwithbackcontroller.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using fixture::Response;

namespace {

const QString Web = QString::fromLatin1(WebLibrary::BaseName);

// A web screen as the shell opens it: its view, its spinner.
struct OpenedScreen
{
    ViewController *screen = nullptr;
    WebView *view = nullptr;
    ActivityIndicator *spinner = nullptr;
};

OpenedScreen open(NavigationController &nav, const QString &kind, const QString &link)
{
    OpenedScreen opened;
    if (kind == QLatin1String("centre page")) {
        auto *screen = new WebViewController;
        screen->setLinkForWebView(link);
        nav.pushViewController(screen, false);
        opened = {screen, screen->moduleWebView(), screen->activityIndicator()};
    } else {
        auto *screen = new WebViewWithBackController;
        screen->setLinkForWebView(link);
        if (kind == QLatin1String("embed"))
            screen->setEmbedString(QStringLiteral("<p>embedded</p>"));
        if (kind != QLatin1String("page"))
            screen->setIsolated(true);
        nav.pushViewController(screen, false);
        opened = {screen, screen->moduleWebView(), screen->activityIndicator()};
    }
    return opened;
}

}

class TestWebLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Animations::setDurationScale(0);
        m_site = testsupport::startSite();
        m_site->onPath(QStringLiteral("/pages/plain.html"), [](const fixture::Request &) {
            return Response::html("<html><head><title>Plain</title></head><body>A page</body></html>");
        });
        // Nothing has shown a web page yet: the engine is not in the process.
        QVERIFY(!LoadableLibrary::isLoaded(Web));
        QVERIFY(!testsupport::isLibraryMapped(QStringLiteral("libQt6WebEngine")));
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void withoutTheLibraryAWebScreenSaysSo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("centre page") << QStringLiteral("centre page");
        QTest::addRow("page with a back bar") << QStringLiteral("page");
        QTest::addRow("isolated page") << QStringLiteral("isolated page");
        QTest::addRow("embed") << QStringLiteral("embed");
    }

    void withoutTheLibraryAWebScreenSaysSo()
    {
        QFETCH(QString, kind);
        QTemporaryDir empty;
        LoadableLibrary::setFolders({empty.path()});
        const auto restore = qScopeGuard([] { LoadableLibrary::setFolders({}); });
        NavigationController nav(new ViewController);
        nav.setNavigationBarHidden(true);
        nav.resize(320, 568);
        nav.show();
        const OpenedScreen opened = open(nav, kind, m_site->url() + QStringLiteral("pages/plain.html"));
        QVERIFY(opened.view);
        QVERIFY(!opened.view->engineView());
        QTRY_VERIFY(opened.view->failureLabel()->isVisible());
        QVERIFY(opened.view->failureLabel()->text().contains(QLatin1String("could not be loaded")));
        QCOMPARE(opened.view->failureLabel()->geometry(), opened.view->rect());
        QVERIFY(!opened.spinner->isAnimating());
        // The screen goes on working: the browser arrows lead nowhere, a new load says it failed.
        QVERIFY(!opened.view->canGoBack());
        QSignalSpy failed(opened.view, &WebView::didFailLoad);
        opened.view->loadRequest(QUrl(m_site->url() + QStringLiteral("pages/plain.html")));
        QCOMPARE(failed.size(), 1);
        QVERIFY(m_site->requestsFor(QStringLiteral("/pages/plain.html")).isEmpty());
        QVERIFY(!LoadableLibrary::isLoaded(Web));
        QVERIFY(!testsupport::isLibraryMapped(QStringLiteral("libQt6WebEngine")));
    }

    // The Facebook sign-in window cannot open either: the member is told, and the sign-in ends.
    void withoutTheLibraryFacebookSignInEnds()
    {
        QTemporaryDir empty;
        LoadableLibrary::setFolders({empty.path()});
        const auto restore = qScopeGuard([] { LoadableLibrary::setFolders({}); });
        RecordingAlertPresenter alerts;
        int answers = 0;
        std::optional<QUrl> answer = QUrl(QStringLiteral("http://unchanged/"));
        FacebookDialog::webViewPresenter()->present(QUrl(m_site->url() + QStringLiteral("dialog/oauth")),
                                                    QUrl(QStringLiteral("https://redirect.example/")),
                                                    [&](const std::optional<QUrl> &url) {
                                                        ++answers;
                                                        answer = url;
                                                    });
        QCOMPARE(answers, 1);
        QVERIFY(!answer);
        QCOMPARE(alerts.count(), 1);
        QVERIFY(alerts.last().message.contains(QLatin1String("could not be loaded")));
    }

    // The first web screen brings the engine in, and the page shows.
    void firstWebScreenLoadsTheEngine()
    {
        QVERIFY(!LoadableLibrary::isLoaded(Web));
        NavigationController nav(new ViewController);
        nav.setNavigationBarHidden(true);
        nav.resize(320, 568);
        nav.show();
        auto *screen = new WebViewWithBackController;
        screen->setLinkForWebView(m_site->url() + QStringLiteral("pages/plain.html"));
        nav.pushViewController(screen, false);
        QVERIFY(screen->moduleWebView()->engineView());
        QSignalSpy finished(screen->moduleWebView(), &WebView::didFinishLoad);
        QVERIFY(finished.wait(testsupport::EventTimeoutMs));
        QVERIFY(screen->moduleWebView()->failureLabel()->isHidden());
        QTRY_COMPARE(screen->titleLabel()->text(), QStringLiteral("Plain"));
        QVERIFY(LoadableLibrary::isLoaded(Web));
        QVERIFY(testsupport::isLibraryMapped(QStringLiteral("libQt6WebEngineCore")));
    }

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestWebLibrary)
#include "tst_weblibrary.moc"
