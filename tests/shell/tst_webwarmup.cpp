// The web engine starts ahead of the first web screen: once the window has drawn its first screen
// and rested (no request of the member under way), the web library is loaded and its engine
// started, before any web page is asked for; the first web screen then shows its page in it. Every
// way the client starts (signed out, signed in, after a sign-out, with or without the phrases of
// a last session) warms it, each launched as the client's main does, in a process of its own.
#include "apptesting.h"
#include "support/testsupport.h"

#include "application.h"
#include "core/phrases.h"
#include "platform/pushservice.h"
#include "shell/appdelegate.h"
#include "shell/loginviewcontroller.h"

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
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using fixture::Response;

namespace {

const QString Web = QString::fromLatin1(WebLibrary::BaseName);
// Set in the process a launch row runs in.
const char *const LaunchPathVariable = "QUORVIA_LAUNCH_PATH";

enum class LaunchPath { Newcomer, AfterSignOut, SignedIn, SignedInWithoutPhrases };

}

Q_DECLARE_METATYPE(LaunchPath)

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

    // Each way in starts the engine before any web screen is asked for, the window resting on
    // its first screen (a sign-in screen's field blinking its cursor rests too); the first web
    // screen then opens in it.
    void everyLaunchPathWarmsTheEngine_data()
    {
        QTest::addColumn<LaunchPath>("path");
        QTest::addRow("a newcomer's first launch") << LaunchPath::Newcomer;
        QTest::addRow("a launch after a sign-out") << LaunchPath::AfterSignOut;
        QTest::addRow("signed in") << LaunchPath::SignedIn;
        QTest::addRow("signed in, no phrase file") << LaunchPath::SignedInWithoutPhrases;
    }

    void everyLaunchPathWarmsTheEngine()
    {
        QFETCH(LaunchPath, path);
        const QByteArray row = QTest::currentDataTag();
        if (qgetenv(LaunchPathVariable) != row) {
            // A process of its own, where nothing has loaded the engine yet.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(LaunchPathVariable), QString::fromUtf8(row));
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("everyLaunchPathWarmsTheEngine:") + QString::fromUtf8(row)});
            QVERIFY(child.waitForStarted(testsupport::EventTimeoutMs));
            QVERIFY(child.waitForFinished(-1));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
            const QByteArray passed = QByteArray("PASS   : TestWebWarmUp::everyLaunchPathWarmsTheEngine(") + row + ')';
            QVERIFY2(output.contains(passed), output.constData());
            return;
        }

        const bool signedIn = path == LaunchPath::SignedIn || path == LaunchPath::SignedInWithoutPhrases;
        apptesting::clearSettings();
        if (signedIn)
            apptesting::storeSignedInMember();
        if (path == LaunchPath::AfterSignOut) {
            // What a sign-out leaves: the e-mail, and no member signed in.
            Settings::standard().setString(QStringLiteral("accountName"), fixture::demoAccount().email);
            Settings::standard().synchronize();
        }
        if (path != LaunchPath::Newcomer && path != LaunchPath::SignedInWithoutPhrases) {
            MultiLanguage::saveMultiLanguagePhraseToFile(
                MultiLanguage::FileName, QVariantMap{{QStringLiteral("user.login_button"), QStringLiteral("Log in")}});
            MultiLanguage::flush();
        }
        PushService push;
        AppDelegate delegate(&push);
        Application::start(delegate, std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(delegate.window()));
        if (!signedIn)
            QTRY_VERIFY(qobject_cast<LoginViewController *>(delegate.rootNavigationController()->topViewController()));

        // Warm, with no web screen made.
        QTRY_VERIFY_WITH_TIMEOUT(WebWarmUp::isWarm(), 4 * testsupport::EventTimeoutMs);
        QVERIFY(delegate.window()->findChildren<WebView *>().isEmpty());
        QVERIFY(LoadableLibrary::isLoaded(Web));

        m_site->scriptNext(QStringLiteral("/first-page"),
                           Response::html("<html><head><title>First page</title></head><body>Shown</body></html>"));
        auto *screen = new WebViewWithBackController;
        screen->setLinkForWebView(m_site->url() + QStringLiteral("first-page"));
        delegate.navigationController()->pushViewController(screen, false);
        QSignalSpy finished(screen->moduleWebView(), &WebView::didFinishLoad);
        QVERIFY(finished.wait(testsupport::EventTimeoutMs));
        QTRY_COMPARE(screen->titleLabel()->text(), QStringLiteral("First page"));
    }

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestWebWarmUp)
#include "tst_webwarmup.moc"
