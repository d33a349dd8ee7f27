/*
 * Qt Test cases for the view that wraps the web engine, run against a local fixture site that
 * initTestCase starts once and keeps in m_site for every later test. Each test scripts the pages
 * it needs on that site with onPath or scriptNext, drives a WebView or a bare WebContent, and
 * checks the view's signals together with the requests the site recorded. The load helper turns
 * one request into a pass or fail by waiting for didFinishLoad and checking isLoading on both
 * sides of it. The cases cover the navigation policy table, history, refused local files, base
 * URLs, timeouts, referers, logged page messages and teardown mid-load.
 */
#include "support/testsupport.h"
#include "support/webengine.h"

#include "fixture-site/fixturesite.h"
#include "platform/ui/weblibrary.h"
#include "platform/ui/webview.h"

#include <QApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using fixture::Response;

// Holds only the shared fixture site and the load helper; every slot but initTestCase relies on
// m_site having been started first.
class TestWebView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void engineRunsForRootToo();
    void navigationPolicy_data();
    void navigationPolicy();
    void historyDrivesBackAndForward();
    void pageCannotReachLocalFiles();
    void htmlResolvesAgainstItsBase();
    void slowPageTimesOutOnce_data();
    void slowPageTimesOutOnce();
    void nonWebAddressIsNotLoaded();
    void otherHostsSeeNoTokenInReferer();
    void pageScriptMessagesLogNoToken();
    void contentTornDownWhileItLoads();

private:
    bool load(WebView &view, const QUrl &url);
    // Created in initTestCase and kept for the whole run, so paths added by one test stay
    // registered for the later ones.
    std::unique_ptr<fixture::FixtureSite> m_site;
};

bool TestWebView::load(WebView &view, const QUrl &url)
{
    // The spy is made before the request so that a finish reported during or just after
    // loadRequest is still counted.
    QSignalSpy finished(&view, &WebView::didFinishLoad);
    view.loadRequest(url);
    // Loading from the request on, before the engine tells that it started, until it ended.
    if (!view.isLoading()) {
        qWarning("not loading right after the request");
        return false;
    }
    // wait returns false when no didFinishLoad arrives within the event timeout, which makes the
    // helper fail the same way as the checks around it.
    if (!finished.wait(testsupport::EventTimeoutMs))
        return false;
    if (view.isLoading()) {
        qWarning("still loading once finished");
        return false;
    }
    return true;
}

void TestWebView::initTestCase()
{
    m_site = testsupport::startSite();
    // The 'next' link on this page leads to two.html; the history and local-file tests click it
    // through script.
    m_site->onPath(QStringLiteral("/web/one.html"), [](const fixture::Request &) {
        return Response::html("<html><body><a id='next' href='/web/two.html'>next</a></body></html>");
    });
    m_site->onPath(QStringLiteral("/web/two.html"),
                   [](const fixture::Request &) { return Response::html("<html><body>two</body></html>"); });
}

// The test's application object is made as the client's: as root the engine is told on its
// command line to run without its sandbox, a page still loads, and the program's own options
// never see the engine's part.
void TestWebView::engineRunsForRootToo()
{
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype engineArgs = arguments.indexOf(QStringLiteral("--webEngineArgs"));
    // The sandbox flag must appear after the engine marker exactly when the effective user is
    // root: as non-root both sides are false, and as root both must be true.
    QCOMPARE(engineArgs >= 0 && arguments.indexOf(QStringLiteral("--no-sandbox")) > engineArgs, geteuid() == 0);
    // own() must drop the engine's part of the command line, marker and flag alike, while keeping
    // the program name at index 0, as the next check shows.
    QVERIFY(!Appearance::ApplicationArguments::own(arguments).contains(QStringLiteral("--webEngineArgs")));
    QVERIFY(!Appearance::ApplicationArguments::own(arguments).contains(QStringLiteral("--no-sandbox")));
    QCOMPARE(Appearance::ApplicationArguments::own(arguments).value(0), arguments.value(0));
    WebView view;
    QVERIFY(load(view, QUrl(m_site->url() + QStringLiteral("web/one.html"))));
}

void TestWebView::navigationPolicy_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<bool>("ownHtml");
    QTest::addColumn<bool>("allowed");
    QTest::addRow("site page") << "http://127.0.0.1:8080/index.php?do=/x" << true << false << true;
    QTest::addRow("other https host") << "https://video.example.org/embed/1" << false << false << true;
    QTest::addRow("file") << "file:///etc/passwd" << true << false << false;
    QTest::addRow("file in a frame") << "file:///etc/passwd" << false << false << false;
    QTest::addRow("custom handler") << "fb://profile/1" << true << false << false;
    QTest::addRow("mail") << "mailto:someone@example.org" << true << false << false;
    QTest::addRow("javascript") << "javascript:alert(1)" << true << false << false;
    QTest::addRow("blank frame") << "about:blank" << false << false << true;
    QTest::addRow("other about page") << "about:settings" << true << false << false;
    // A data URL is allowed only when it is the view's own HTML in the main frame; the next two
    // rows flip one of those conditions each and expect a refusal.
    QTest::addRow("own html") << "data:text/html;charset=UTF-8,<p>x</p>" << true << true << true;
    QTest::addRow("data from the page") << "data:text/html,<p>x</p>" << true << false << false;
    QTest::addRow("data in a frame") << "data:text/html,<p>x</p>" << false << true << false;
    QTest::addRow("web without host") << "http:///x" << true << false << false;
}

void TestWebView::navigationPolicy()
{
    QFETCH(QString, address);
    QFETCH(bool, mainFrame);
    QFETCH(bool, ownHtml);
    QFETCH(bool, allowed);
    QCOMPARE(WebView::isNavigationAllowed(QUrl(address), mainFrame, ownHtml), allowed);
}

void TestWebView::historyDrivesBackAndForward()
{
    WebView view;
    view.resize(320, 480);
    view.show();
    QVERIFY(load(view, QUrl(m_site->url() + QStringLiteral("web/one.html"))));
    QVERIFY(!view.canGoBack());
    // A second spy made after the first load counts only the load started by the click.
    QSignalSpy finished(&view, &WebView::didFinishLoad);
    testsupport::enginePage(&view)->runJavaScript(QStringLiteral("document.getElementById('next').click();"));
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    QCOMPARE(view.url().path(), QStringLiteral("/web/two.html"));
    QVERIFY(view.canGoBack());
    QVERIFY(!view.canGoForward());
    view.goBack();
    // goBack completes asynchronously, so the path is polled until it changes back.
    QTRY_COMPARE_WITH_TIMEOUT(view.url().path(), QStringLiteral("/web/one.html"), testsupport::EventTimeoutMs);
    QTRY_VERIFY(view.canGoForward());
    QVERIFY(!view.canGoBack());
}

void TestWebView::pageCannotReachLocalFiles()
{
    WebView view;
    QVERIFY(load(view, QUrl(m_site->url() + QStringLiteral("web/one.html"))));
    // Made after the first load, so only refusals caused by the steps below are counted.
    QSignalSpy refused(&view, &WebView::navigationRefused);
    // Even a load asked of the page directly (the engine's own checks only guard pages) cannot
    // open a local file.
    testsupport::enginePage(&view)->load(QUrl(QStringLiteral("file:///etc/hostname")));
    QTRY_COMPARE_WITH_TIMEOUT(refused.size(), 1, testsupport::EventTimeoutMs);
    QCOMPARE(refused.last().first().toUrl().scheme(), QStringLiteral("file"));
    QTRY_COMPARE(view.url().path(), QStringLiteral("/web/one.html"));
    // The short wait shows the refused file is not loaded later; the URL still names one.html
    // afterwards.
    QTest::qWait(100);
    QCOMPARE(view.url().path(), QStringLiteral("/web/one.html"));

    // A screen's own hook can refuse what the policy allows.
    QStringList asked;
    // The hook gets each URL before it loads; returning false refuses even a same-site page that
    // the policy would allow, and asked records each call.
    view.shouldStartLoad = [&asked](const QUrl &url, bool) {
        asked << url.path();
        return false;
    };
    testsupport::enginePage(&view)->runJavaScript(QStringLiteral("document.getElementById('next').click();"));
    QTRY_COMPARE_WITH_TIMEOUT(asked, QStringList{QStringLiteral("/web/two.html")}, testsupport::EventTimeoutMs);
    QTRY_COMPARE(view.url().path(), QStringLiteral("/web/one.html"));
    QTest::qWait(200);
    QCOMPARE(view.url().path(), QStringLiteral("/web/one.html"));
}

void TestWebView::htmlResolvesAgainstItsBase()
{
    WebView view;
    QSignalSpy finished(&view, &WebView::didFinishLoad);
    // Clearing first means only the picture request made by this HTML is counted below.
    m_site->clearRequests();
    view.loadHtml(QStringLiteral("<html><body><img src='pictures/embedded.png'></body></html>"),
                  QUrl(m_site->url() + QStringLiteral("video/7/")));
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    // The picture resolves either against the base, to /video/7/pictures/embedded.png, or against
    // the site root, to /pictures/embedded.png; this waits until exactly one of the two has been
    // requested, and the next line requires it to be the base-relative one.
    QTRY_COMPARE(m_site->requestsFor(QStringLiteral("/video/7/pictures/embedded.png")).size() +
                     m_site->requestsFor(QStringLiteral("/pictures/embedded.png")).size(),
                 1);
    QCOMPARE(m_site->requestsFor(QStringLiteral("/video/7/pictures/embedded.png")).size(), 1);
}

void TestWebView::slowPageTimesOutOnce_data()
{
    QTest::addColumn<int>("timeoutMs");
    // Before the page has said it started (a busy machine starts it late), and while it loads.
    QTest::addRow("before the start") << 1;
    QTest::addRow("while loading") << 300;
}

void TestWebView::slowPageTimesOutOnce()
{
    QFETCH(int, timeoutMs);
    // The page would come long after every wait of this test.
    Response slow = Response::html("<html>late</html>");
    // Four times the event timeout keeps the response away for longer than every wait in this
    // test.
    slow.delayMs = 4 * testsupport::EventTimeoutMs;
    m_site->scriptNext(QStringLiteral("/web/slow.html"), slow);
    WebView view;
    QSignalSpy failed(&view, &WebView::didFailLoad);
    QSignalSpy finished(&view, &WebView::didFinishLoad);
    view.loadRequest(QUrl(m_site->url() + QStringLiteral("web/slow.html")), timeoutMs);
    QVERIFY(failed.wait(testsupport::EventTimeoutMs));
    QCOMPARE(failed.first().first().toString(), QStringLiteral("The request timed out."));
    // Exactly one failure must be reported, with no later duplicate and no finish, and the view
    // must no longer be loading.
    QTRY_COMPARE(failed.size(), 1);
    QTest::qWait(500); // nothing more arrives in this window
    QCOMPARE(failed.size(), 1);
    QCOMPARE(finished.size(), 0);
    QVERIFY(!view.isLoading());
}

void TestWebView::nonWebAddressIsNotLoaded()
{
    WebView view;
    QSignalSpy failed(&view, &WebView::didFailLoad);
    QSignalSpy started(&view, &WebView::didStartLoad);
    view.loadRequest(QUrl(QStringLiteral("file:///etc/hostname")));
    // Checked right after the call with no waiting, so the failure for a non-web address has to be
    // reported synchronously, and no start is reported within 100 ms afterwards.
    QCOMPARE(failed.size(), 1);
    QTest::qWait(100);
    QCOMPARE(started.size(), 0);
    QVERIFY(!WebView::openExternally(QUrl(QStringLiteral("file:///etc/hostname"))));
}

void TestWebView::otherHostsSeeNoTokenInReferer()
{
    // Two sites on two ports are two origins; the page is opened with a token in its address.
    fixture::FixtureSite other;
    QVERIFY(other.listen());
    m_site->onPath(QStringLiteral("/web/with-picture.html"), [&other](const fixture::Request &) {
        return Response::html("<html><body><img src='" + other.pictureUrl(QStringLiteral("outside")).toUtf8() +
                              "'><img src='/pictures/inside.png'></body></html>");
    });
    m_site->clearRequests();
    WebView view;
    QVERIFY(load(view, QUrl(m_site->url() + QStringLiteral("web/with-picture.html?loginToken=SECRET-TOKEN"))));
    QTRY_COMPARE(other.requestsFor(QStringLiteral("/pictures/outside.png")).size(), 1);
    const QByteArray outside = other.requestsFor(QStringLiteral("/pictures/outside.png")).first().header("Referer");
    // The Referer sent to the other origin must carry neither the query token nor the page's path.
    QVERIFY2(!outside.contains("SECRET-TOKEN"), outside.constData());
    QVERIFY(!outside.contains("with-picture"));
}

namespace {
// Every log record while a test runs: its text and the source file it names.
QStringList capturedLog;
// Saved when captureLog is installed, so each captured record is also passed on to the handler
// that was active before.
QtMessageHandler previousHandler = nullptr;
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The file is absent for some records, so an empty name is used in its place.
    capturedLog << QString::fromUtf8(context.file ? context.file : "") + QLatin1Char(' ') + message;
    previousHandler(type, context, message);
}
}

void TestWebView::pageScriptMessagesLogNoToken()
{
    // The script logs its own address, token included, and then calls an undefined function so the
    // engine also reports an error.
    m_site->onPath(QStringLiteral("/web/noisy.html"), [](const fixture::Request &) {
        return Response::html("<html><body><script>console.error('noisy page at ' + location.href);"
                              "undefinedFunction();</script></body></html>");
    });
    capturedLog.clear();
    previousHandler = qInstallMessageHandler(captureLog);
    // The guard puts the old handler back on every exit, including the early return of a failed
    // QVERIFY.
    const auto restore = qScopeGuard([] { qInstallMessageHandler(previousHandler); });
    WebView view;
    QVERIFY(load(view, QUrl(m_site->url() + QStringLiteral("web/noisy.html?loginToken=SECRET-TOKEN"))));
    // Both messages are awaited before the scan, so the token check runs over a log that already
    // holds the page's output.
    QTRY_VERIFY_WITH_TIMEOUT(capturedLog.join(QLatin1Char('\n')).contains(QLatin1String("noisy page at")),
                             testsupport::EventTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(capturedLog.join(QLatin1Char('\n')).contains(QLatin1String("undefinedFunction")),
                             testsupport::EventTimeoutMs);
    // Every captured line is checked, so a token in any record, from any source file, fails the
    // test.
    for (const QString &line : std::as_const(capturedLog))
        QVERIFY2(!line.contains(QLatin1String("SECRET-TOKEN")), qPrintable(line));
}

// A page torn down mid-load (its screen closed) may still report events while its view goes: it
// reports them from what it keeps itself, and lets go of all of it with its view.
void TestWebView::contentTornDownWhileItLoads()
{
    Response slow = Response::html("<html>late</html>");
    slow.delayMs = 4 * testsupport::EventTimeoutMs;
    m_site->scriptNext(QStringLiteral("/web/torn.html"), slow);
    WebLibrary *library = WebLibrary::instance();
    QVERIFY(library);
    // What the events hold lives on the heap, so a use after it has gone is seen by the sanitizer.
    auto log = std::make_shared<QStringList>();
    WebContent::Events events;
    events.loadStarted = [log] { log->append(QStringLiteral("started")); };
    events.loadFinished = [log](bool ok) { log->append(ok ? QStringLiteral("finished") : QStringLiteral("failed")); };
    events.urlChanged = [log](const QUrl &) { log->append(QStringLiteral("url")); };
    events.titleChanged = [log](const QString &) { log->append(QStringLiteral("title")); };
    QWidget host;
    // The events are moved into the content, which is created on an isolated profile inside the
    // host widget.
    std::unique_ptr<WebContent> content = library->createContent(&host, WebProfile::Isolated, std::move(events));
    host.show();
    content->load(QUrl(m_site->url() + QStringLiteral("web/torn.html")));
    // Waiting for the start makes the reset below happen while the page is still loading.
    QTRY_VERIFY(log->contains(QStringLiteral("started")));
    content.reset();
    // A count of 1 means destroying the content released every event lambda along with it.
    QCOMPARE(log.use_count(), 1);
    const qsizetype reported = log->size();
    // The log size is taken once the teardown is over; it must not grow afterwards.
    QTRY_COMPARE(log->size(), reported);
    QTest::qWait(300); // the page had started; nothing comes after the view has gone
    QCOMPARE(log->size(), reported);
}

QUORVIA_TEST_MAIN(TestWebView)
#include "tst_webview.moc"
