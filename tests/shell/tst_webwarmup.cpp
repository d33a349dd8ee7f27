// The web engine starts ahead of the first web screen: once the window has drawn its first screen
// and rested (no request of the member under way), the web library is loaded and its engine
// started, before any web page is asked for; the first web screen then shows its page in it.
#include "support/testsupport.h"

#include "fixture-site/fixturesite.h"
#include "platform/httpclient.h"
#include "platform/ui/animations.h"
#include "platform/ui/loadablelibrary.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/weblibrary.h"
#include "platform/ui/webview.h"
#include "platform/ui/webwarmup.h"
#include "shell/webviewwithbackcontroller.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using fixture::Response;

namespace {

const QString Web = QString::fromLatin1(WebLibrary::BaseName);

}

class TestWebWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Animations::setDurationScale(0);
        m_site = testsupport::startSite();
        QVERIFY(!testsupport::isLibraryMapped(QStringLiteral("libQt6WebEngine")));
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void engineIsWarmBeforeTheFirstWebScreen()
    {
        // A request of the member is under way as the first screen is drawn: the engine waits.
        bool answer = false;
        Response held = Response::json(QJsonObject{{QStringLiteral("output"), QJsonArray()}});
        held.heldUntil = [&answer] { return answer; };
        m_site->scriptNext(QStringLiteral("/held-read"), held);
        QObject asker;
        bool answered = false;
        HttpClient::Callbacks callbacks;
        callbacks.success = [&answered](const HttpResponse &) { answered = true; };
        callbacks.failure = [&answered](const HttpError &) { answered = true; };
        HttpClient::shared().get(QUrl(m_site->url() + QStringLiteral("held-read")), &asker, callbacks);
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("/held-read")).size(), 1);

        WebWarmUp::arm();
        NavigationController nav(new ViewController);
        nav.setNavigationBarHidden(true);
        nav.resize(320, 568);
        nav.show();
        WebWarmUp::firstScreenShown();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        QTest::qWait(WebWarmUp::RestMs * 2); // wait-ok: drawn, but a request runs: nothing starts
        QVERIFY(!LoadableLibrary::isLoaded(Web));
        QVERIFY(!WebWarmUp::isWarm());

        // The read ends and the window rests: the engine starts with no web screen asked for.
        answer = true;
        QTRY_VERIFY(answered);
        QTRY_VERIFY(WebWarmUp::isWarm());
        QVERIFY(LoadableLibrary::isLoaded(Web));
        QVERIFY(testsupport::isLibraryMapped(QStringLiteral("libQt6WebEngineCore")));

        // The first web screen shows its page in the engine already started.
        m_site->scriptNext(QStringLiteral("/first-page"),
                           Response::html("<html><head><title>First page</title></head><body>Shown</body></html>"));
        auto *screen = new WebViewWithBackController;
        screen->setLinkForWebView(m_site->url() + QStringLiteral("first-page"));
        nav.pushViewController(screen, false);
        QVERIFY(screen->moduleWebView()->engineView());
        QSignalSpy finished(screen->moduleWebView(), &WebView::didFinishLoad);
        QVERIFY(finished.wait(testsupport::EventTimeoutMs));
        QVERIFY(screen->moduleWebView()->failureLabel()->isHidden());
        QTRY_COMPARE(screen->titleLabel()->text(), QStringLiteral("First page"));
    }

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestWebWarmUp)
#include "tst_webwarmup.moc"
