#include "support/testsupport.h"
#include "support/webengine.h"

#include "core/phrases.h"
#include "fixture-site/fixturesite.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/webview.h"
#include "shell/webviewwithbackcontroller.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using fixture::Response;

namespace {

bool isActive(Button *button)
{
    return Animations::alpha(button) == 1.0 && !button->testAttribute(Qt::WA_TransparentForMouseEvents);
}

bool isInactive(Button *button)
{
    return Animations::alpha(button) == 0.5 && button->testAttribute(Qt::WA_TransparentForMouseEvents);
}

// A stack of screens in an active window, with no bar of its own (the screen's own bar is the one
// Back), to push a web screen onto.
struct ActiveStack
{
    ViewController *root = new ViewController;
    NavigationController nav{root};
    bool isActive()
    {
        nav.setNavigationBarHidden(true);
        nav.show();
        nav.activateWindow();
        return QTest::qWaitForWindowActive(&nav);
    }
    // Whether `screen`'s page loaded; the page then has the keyboard.
    static bool loaded(WebViewWithBackController *screen)
    {
        QSignalSpy finished(screen->moduleWebView(), &WebView::didFinishLoad);
        if (!finished.wait(testsupport::EventTimeoutMs))
            return false;
        screen->moduleWebView()->setFocus();
        return true;
    }
};

}

class TestWebViewWithBack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }
    void loadsItsLinkOnceWithBrowserBar();
    void backAndForwardFollowHistory();
    void backArrowLeavesAFailedPage();
    void htmlWinsOverLinkAndResolvesAgainstIt();
    void failedLoadOnlyStopsSpinner();
    void backBarPopsTheScreen();
    void escapeGoesToThePageFirst_data();
    void escapeGoesToThePageFirst();
    void aMadeUpEscapeStaysInThePage();
    void altLeftGoesBackInThePageThenLeaves();
    void aTitleGivenNamesThePage_data();
    void aTitleGivenNamesThePage();

private:
    WebViewWithBackController *push(NavigationController &nav, const QString &link, const QString &html = {});
    std::unique_ptr<fixture::FixtureSite> m_site;
};

void TestWebViewWithBack::initTestCase()
{
    Animations::setDurationScale(0);
    m_site = testsupport::startSite();
    m_site->onPath(QStringLiteral("/pages/first.html"), [](const fixture::Request &) {
        return Response::html("<html><head><title>First &amp; only</title></head>"
                              "<body><a id='next' href='/pages/second.html'>next</a></body></html>");
    });
    m_site->onPath(QStringLiteral("/pages/second.html"),
                   [](const fixture::Request &) { return Response::html("<html><body>second</body></html>"); });
    // Pages for the Escape key. Each says "ready" in its title once it has the keyboard, since the
    // engine gives the page its focus a moment after the view has it.
    const auto escapePage = [](const char *body, const char *script) {
        const QString html = QStringLiteral("<html><body>%1<script>%2"
                                            "(function ready() {"
                                            "  if (document.hasFocus()) document.title = 'ready';"
                                            "  else setTimeout(ready, 20);"
                                            "})();</script></body></html>")
                                 .arg(QLatin1String(body), QLatin1String(script));
        return [html](const fixture::Request &) { return Response::html(html.toUtf8()); };
    };
    m_site->onPath(QStringLiteral("/pages/escape-unused.html"), escapePage("<p>Nothing here uses Escape</p>", ""));
    // Uses Escape itself, as a search box clearing or an in-page menu closing would.
    m_site->onPath(QStringLiteral("/pages/escape-used.html"),
                   escapePage("<p>A menu of the page</p>",
                              "var uses = 0; document.addEventListener('keydown', function (e) {"
                              "  if (e.key === 'Escape') {"
                              "    e.preventDefault(); document.title = 'used ' + (++uses);"
                              "  }"
                              "});"));
    // Listeners that take Escape without cancelling it: one that only stops it going further, one
    // that acts when the key comes up.
    m_site->onPath(QStringLiteral("/pages/escape-stopped.html"),
                   escapePage("<p>A menu of the page</p>",
                              "var uses = 0; document.addEventListener('keydown', function (e) {"
                              "  if (e.key === 'Escape') {"
                              "    e.stopPropagation(); document.title = 'used ' + (++uses);"
                              "  }"
                              "});"));
    m_site->onPath(QStringLiteral("/pages/escape-keyup.html"),
                   escapePage("<p>A menu of the page</p>",
                              "var uses = 0; window.onkeyup = function (e) {"
                              "  if (e.key === 'Escape') document.title = 'used ' + (++uses);"
                              "};"));
    // A listener for other keys only, which Escape passes by.
    m_site->onPath(QStringLiteral("/pages/escape-other-keys.html"),
                   escapePage("<p>A form of the page</p>",
                              "document.addEventListener('keydown', function (e) {"
                              "  if (e.key === 'Enter') document.title = 'sent';"
                              "});"));
    // A handler written in the page's markup that uses Escape, changing nothing else of the page.
    m_site->onPath(QStringLiteral("/pages/escape-inline.html"),
                   escapePage("<div id='m' tabindex='0' onkeydown=\"if (event.key === 'Escape') uses++;\""
                              " onkeyup=\"if (event.key === 'Escape') document.title = 'used ' + uses;\">menu</div>",
                              "var uses = 0; document.getElementById('m').focus();"));
    // A page that makes up an Escape of its own, key down and up, once it has the keyboard.
    m_site->onPath(QStringLiteral("/pages/escape-made-up.html"),
                   escapePage("<p>Pressing keys by itself</p>",
                              "(function press() {"
                              "  if (!document.hasFocus()) { setTimeout(press, 20); return; }"
                              "  ['keydown', 'keyup'].forEach(function (type) {"
                              "    document.body.dispatchEvent(new KeyboardEvent(type, {key: 'Escape', keyCode: 27,"
                              "                                                          bubbles: true}));"
                              "  });"
                              "  setTimeout(function () { document.title = 'pressed'; }, 200);"
                              "})();"));
    // A search field Escape empties by itself, with no key listener of the page.
    m_site->onPath(QStringLiteral("/pages/escape-search.html"),
                   escapePage("<input type='search' id='q' value='kites'>",
                              "var q = document.getElementById('q'); q.focus();"
                              "q.addEventListener('input', function () { document.title = 'cleared'; });"));
    // A dialog merely open (not modal), which Escape does not close.
    m_site->onPath(QStringLiteral("/pages/escape-open-dialog.html"),
                   escapePage("<dialog open><p>Note</p></dialog>", ""));
    // A field in which an input method is composing a word.
    m_site->onPath(QStringLiteral("/pages/escape-composing.html"),
                   escapePage("<input id='q'>",
                              "var q = document.getElementById('q'); q.focus();"
                              "q.addEventListener('compositionstart', function () {"
                              "  setTimeout(function () { document.title = 'composing'; }, 0);"
                              "});"));
    // A modal dialog open in the page, which Escape closes without any handler of the page.
    m_site->onPath(QStringLiteral("/pages/escape-dialog.html"),
                   escapePage("<dialog id='d'><p>Sure?</p></dialog>",
                              "var d = document.getElementById('d'); d.showModal();"
                              "d.addEventListener('close', function () { document.title = 'closed'; });"));
    Phrases::setPhraseDict(QVariantMap{{QStringLiteral("core.back"), QStringLiteral("Back &amp; out")}});
}

WebViewWithBackController *TestWebViewWithBack::push(NavigationController &nav, const QString &link,
                                                     const QString &html)
{
    auto *screen = new WebViewWithBackController;
    screen->setLinkForWebView(link);
    if (!html.isEmpty())
        screen->setEmbedString(html);
    nav.pushViewController(screen, true);
    return screen;
}

void TestWebViewWithBack::loadsItsLinkOnceWithBrowserBar()
{
    NavigationController nav(new ViewController);
    nav.setNavigationBarHidden(true);
    nav.show();
    m_site->clearRequests();
    const QString link = m_site->url() + QStringLiteral("pages/first.html");
    WebViewWithBackController *screen = push(nav, link);
    QSignalSpy finished(screen->moduleWebView(), &WebView::didFinishLoad);
    bool spunWhileLoading = false;
    connect(screen->moduleWebView(), &WebView::didStartLoad, this,
            [&] { spunWhileLoading = screen->activityIndicator()->isAnimating(); });
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    QVERIFY(spunWhileLoading);
    QVERIFY(!screen->activityIndicator()->isAnimating());
    QCOMPARE(screen->currentLink(), QUrl(link));
    QCOMPARE(screen->backButton()->title(), QStringLiteral("Back & out"));
    // The bar shows the page's title.
    QTRY_COMPARE(screen->titleLabel()->text(), QStringLiteral("First & only"));
    QVERIFY(screen->titleLabel()->isVisible());
    QVERIFY(isInactive(screen->backWebViewButton()));
    QVERIFY(isInactive(screen->forwardButton()));
    QVERIFY(screen->openSafariButton()->isHidden());

    // Covering and uncovering the screen does not load the link again.
    nav.pushViewController(new ViewController, false);
    nav.popViewController(false);
    QTRY_COMPARE(m_site->requestsFor(QStringLiteral("/pages/first.html")).size(), 1);
    QTest::qWait(200);
    QCOMPARE(m_site->requestsFor(QStringLiteral("/pages/first.html")).size(), 1);
    // Changing the link after the view loaded changes nothing.
    screen->setLinkForWebView(m_site->url() + QStringLiteral("pages/second.html"));
    // The page is loaded once more by hand: once that load has reached the site, a load the new
    // link had started would have reached it first.
    screen->moduleWebView()->loadRequest(QUrl(link));
    QTRY_COMPARE(m_site->requestsFor(QStringLiteral("/pages/first.html")).size(), 2);
    QTest::qWait(50);
    QCOMPARE(m_site->requestsFor(QStringLiteral("/pages/second.html")).size(), 0);

    // Layout: back bar under the status band, page under it, browser bar at the bottom, and so
    // at every height the window gives the screen, shorter or taller.
    for (const int height : {568, 900, 640, 1024, 568}) {
        nav.resize(320, height);
        QCOMPARE(screen->height(), height);
        QCOMPARE(screen->moduleWebView()->geometry(), QRect(0, 64, 320, height - 84 - 20));
        QCOMPARE(screen->bottomView()->geometry(), QRect(0, height - 40, 320, 40));
        QCOMPARE(screen->backWebViewButton()->geometry().topLeft(), QPoint(90, 7));
        QCOMPARE(screen->forwardButton()->geometry().left(), screen->backWebViewButton()->geometry().right() + 1 + 5);
        QVERIFY(qAbs(screen->activityIndicator()->geometry().center().y() - height / 2) <= 1);
    }
}

void TestWebViewWithBack::backAndForwardFollowHistory()
{
    NavigationController nav(new ViewController);
    nav.show();
    WebViewWithBackController *screen = push(nav, m_site->url() + QStringLiteral("pages/first.html"));
    QSignalSpy finished(screen->moduleWebView(), &WebView::didFinishLoad);
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    testsupport::enginePage(screen->moduleWebView())
        ->runJavaScript(QStringLiteral("document.getElementById('next').click();"));
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    QCOMPARE(screen->currentLink().path(), QStringLiteral("/pages/second.html"));
    QVERIFY(isActive(screen->backWebViewButton()));
    QVERIFY(isInactive(screen->forwardButton()));
    QTest::mouseClick(screen->backWebViewButton(), Qt::LeftButton);
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    QCOMPARE(screen->moduleWebView()->url().path(), QStringLiteral("/pages/first.html"));
    QVERIFY(isInactive(screen->backWebViewButton()));
    QVERIFY(isActive(screen->forwardButton()));
    screen->forwardButtonPressed();
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    QCOMPARE(screen->moduleWebView()->url().path(), QStringLiteral("/pages/second.html"));
}

void TestWebViewWithBack::backArrowLeavesAFailedPage()
{
    NavigationController nav(new ViewController);
    nav.show();
    WebViewWithBackController *screen = push(nav, m_site->url() + QStringLiteral("pages/first.html"));
    QSignalSpy finished(screen->moduleWebView(), &WebView::didFinishLoad);
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    QSignalSpy failed(screen->moduleWebView(), &WebView::didFailLoad);
    m_site->scriptNext(QStringLiteral("/pages/missing.html"), Response::text("gone", 404));
    testsupport::enginePage(screen->moduleWebView())
        ->runJavaScript(QStringLiteral("location.href = '/pages/missing.html';"));
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() + failed.size() >= 2, testsupport::EventTimeoutMs);
    QTRY_VERIFY(isActive(screen->backWebViewButton()));
    QTest::mouseClick(screen->backWebViewButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(screen->moduleWebView()->url().path(), QStringLiteral("/pages/first.html"),
                              testsupport::EventTimeoutMs);
}

void TestWebViewWithBack::htmlWinsOverLinkAndResolvesAgainstIt()
{
    NavigationController nav(new ViewController);
    nav.show();
    m_site->clearRequests();
    WebViewWithBackController *screen =
        push(nav, m_site->url() + QStringLiteral("video/9/"),
             QStringLiteral("<html><body><p id='embed'>player</p><img src='poster.png'></body></html>"));
    QSignalSpy finished(screen->moduleWebView(), &WebView::didFinishLoad);
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    QTRY_COMPARE(m_site->requestsFor(QStringLiteral("/video/9/poster.png")).size(), 1);
    // The link itself is never fetched.
    QCOMPARE(m_site->requestsFor(QStringLiteral("/video/9/")).size(), 0);
}

void TestWebViewWithBack::failedLoadOnlyStopsSpinner()
{
    NavigationController nav(new ViewController);
    nav.show();
    m_site->dropNextRequest(QStringLiteral("/pages/broken.html"));
    WebViewWithBackController *screen = push(nav, m_site->url() + QStringLiteral("pages/broken.html"));
    QSignalSpy failed(screen->moduleWebView(), &WebView::didFailLoad);
    QVERIFY(failed.wait(testsupport::EventTimeoutMs));
    QVERIFY(!screen->activityIndicator()->isAnimating());
    QVERIFY(isInactive(screen->backWebViewButton()));
    QVERIFY(isInactive(screen->forwardButton()));
    QCOMPARE(nav.topViewController(), screen);
}

void TestWebViewWithBack::backBarPopsTheScreen()
{
    auto *root = new ViewController;
    NavigationController nav(root);
    nav.show();
    QPointer<WebViewWithBackController> screen = push(nav, m_site->url() + QStringLiteral("pages/first.html"));
    QTest::mouseClick(screen->backButton(), Qt::LeftButton, {}, QPoint(80, 22));
    QCOMPARE(nav.topViewController(), root);
    QTRY_VERIFY(screen.isNull());
}

// Escape reaches the page first: only a key the page did not use goes Back. Where no page could
// use it (a failed load) it goes Back at once.
void TestWebViewWithBack::escapeGoesToThePageFirst_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("titleAfterFirstEscape"); // empty: the first Escape goes Back
    QTest::addColumn<bool>("composing");
    QTest::addColumn<bool>("held"); // the first Escape comes up well after it went down
    QTest::addRow("page without a use for it") << "pages/escape-unused.html" << QString() << false << false;
    QTest::addRow("listener that cancels it") << "pages/escape-used.html"
                                              << "used 1" << false << false;
    QTest::addRow("listener that only stops it") << "pages/escape-stopped.html"
                                                 << "used 1" << false << false;
    QTest::addRow("listener of the key's release") << "pages/escape-keyup.html"
                                                   << "used 1" << false << false;
    QTest::addRow("listener of a late release") << "pages/escape-keyup.html"
                                                << "used 1" << false << true;
    QTest::addRow("listener for other keys") << "pages/escape-other-keys.html" << QString() << false << false;
    QTest::addRow("handler in the markup") << "pages/escape-inline.html"
                                           << "used 1" << false << false;
    QTest::addRow("search field it empties") << "pages/escape-search.html"
                                             << "cleared" << false << false;
    QTest::addRow("modal dialog") << "pages/escape-dialog.html"
                                  << "closed" << false << false;
    QTest::addRow("dialog open, not modal") << "pages/escape-open-dialog.html" << QString() << false << false;
    QTest::addRow("input method composing") << "pages/escape-composing.html"
                                            << "composing" << true << false;
    QTest::addRow("failed page") << "pages/broken.html" << QString() << false << false;
}

void TestWebViewWithBack::escapeGoesToThePageFirst()
{
    QFETCH(QString, path);
    QFETCH(QString, titleAfterFirstEscape);
    QFETCH(bool, composing);
    QFETCH(bool, held);
    ActiveStack stack;
    QVERIFY(stack.isActive());
    ViewController *root = stack.root;
    NavigationController &nav = stack.nav;
    const bool fails = path.endsWith(QLatin1String("broken.html"));
    if (fails)
        testsupport::dropEveryTry(*m_site, QLatin1Char('/') + path);
    QPointer<WebViewWithBackController> screen = push(nav, m_site->url() + path);
    QPointer<WebView> view = screen->moduleWebView();
    // A page that went Back has no title to read.
    const auto title = [&view] { return view ? view->title() : QStringLiteral("(gone Back)"); };
    QSignalSpy finished(view, &WebView::didFinishLoad);
    QSignalSpy failed(view, &WebView::didFailLoad);
    QVERIFY((fails ? failed : finished).wait(testsupport::EventTimeoutMs));
    view->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() && view->isAncestorOf(QApplication::focusWidget()));
    if (!fails)
        QTRY_COMPARE(title(), QStringLiteral("ready"));
    if (composing) {
        // An input method starts a word; Escape then belongs to it, never to Back.
        QInputMethodEvent preedit(QStringLiteral("ka"), {});
        QCoreApplication::sendEvent(QApplication::focusWidget(), &preedit);
        QTRY_COMPARE(title(), titleAfterFirstEscape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::qWait(1500); // wait-ok: the composition was seen above; shows no Back follows its Escape
        QCOMPARE(nav.topViewController(), screen.data());
        return;
    }

    if (held) {
        // What the page does on the key's release decides, however late the release comes (a
        // busy machine's is late too).
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::qWait(1500); // wait-ok: the member holds the key down this long
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    if (!titleAfterFirstEscape.isEmpty()) {
        // The page had the key and used it: the member stays on the page.
        QTRY_COMPARE(title(), titleAfterFirstEscape);
        QTest::qWait(300); // wait-ok: shows no Back follows the key the page used
        QCOMPARE(nav.topViewController(), screen.data());
        // A second Escape the page does not use (the dialog is closed; the page counts another use).
        if (titleAfterFirstEscape == QLatin1String("used 1")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_COMPARE(title(), QStringLiteral("used 2"));
            QTest::qWait(300); // wait-ok: shows the page keeps every Escape it uses
            QCOMPARE(nav.topViewController(), screen.data());
            return;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    QTRY_COMPARE(nav.topViewController(), root);
    QTRY_VERIFY(screen.isNull());
    if (fails)
        m_site->forgetScripts(QLatin1Char('/') + path);
}

// An Escape a page's script makes up is no key of the member's: it never goes Back. The member's
// own Escape still does.
void TestWebViewWithBack::aMadeUpEscapeStaysInThePage()
{
    ActiveStack stack;
    QVERIFY(stack.isActive());
    QPointer<WebViewWithBackController> screen =
        push(stack.nav, m_site->url() + QStringLiteral("pages/escape-made-up.html"));
    QVERIFY(stack.loaded(screen));
    // A page that went Back has no title to read.
    QTRY_COMPARE(screen ? screen->moduleWebView()->title() : QStringLiteral("(gone Back)"), QStringLiteral("pressed"));
    QTest::qWait(1500); // wait-ok: the page pressed its keys above; shows no Back follows them
    QCOMPARE(stack.nav.topViewController(), screen.data());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_COMPARE(stack.nav.topViewController(), stack.root);
}

// Alt+Left in a page goes back in the page's own history, and leaves the screen once the page
// has nowhere left to go back to.
void TestWebViewWithBack::altLeftGoesBackInThePageThenLeaves()
{
    ActiveStack stack;
    QVERIFY(stack.isActive());
    QPointer<WebViewWithBackController> screen = push(stack.nav, m_site->url() + QStringLiteral("pages/first.html"));
    QVERIFY(stack.loaded(screen));
    QSignalSpy finished(screen->moduleWebView(), &WebView::didFinishLoad);
    testsupport::enginePage(screen->moduleWebView())
        ->runJavaScript(QStringLiteral("document.getElementById('next').click();"));
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    QTRY_VERIFY(QApplication::focusWidget() && screen->moduleWebView()->isAncestorOf(QApplication::focusWidget()));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    QCOMPARE(screen->moduleWebView()->url().path(), QStringLiteral("/pages/first.html"));
    QCOMPARE(stack.nav.topViewController(), screen.data());
    QTRY_VERIFY(QApplication::focusWidget() && screen->moduleWebView()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE(stack.nav.topViewController(), stack.root);
}

void TestWebViewWithBack::aTitleGivenNamesThePage_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("whole");
    QTest::addRow("short") << QStringLiteral("Kites") << true;
    // Longer than the room between the back button and its mirror image.
    QTest::addRow("wider than the middle") << QStringLiteral("Jazz trio rehearsal") << true;
    QTest::addRow("wider than the bar") << QStringLiteral("A lighthouse timelapse from dusk to the first light of dawn")
                                        << false;
}

// A title given (a video's name) shows from the start and stays when the page names itself; it is
// cut only where the bar lacks room, and then stays clear of the back button.
void TestWebViewWithBack::aTitleGivenNamesThePage()
{
    QFETCH(QString, title);
    QFETCH(bool, whole);
    NavigationController nav(new ViewController);
    nav.setNavigationBarHidden(true);
    nav.show();
    auto *screen = new WebViewWithBackController;
    screen->setLinkForWebView(m_site->url() + QStringLiteral("pages/first.html"));
    screen->setTitle(title);
    nav.pushViewController(screen, false);
    QLabel *label = screen->titleLabel();
    // Where the back button's arrow and title end: they sit in the middle of the button.
    Button *back = screen->backButton();
    const int backEnd = back->x() +
        (back->width() + int(back->image().deviceIndependentSize().width()) + 15 +
         QFontMetrics(back->font()).horizontalAdvance(back->title())) /
            2;
    // The rows' titles are as wide as they say, in the bar's font.
    const int width = QFontMetrics(label->font()).horizontalAdvance(title);
    QVERIFY2(whole == (width <= 320 - backEnd - 16), qPrintable(QString::number(width)));
    const auto check = [&] {
        const QString shown = label->text();
        const int room = label->width();
        if (whole)
            QCOMPARE(shown, title);
        else
            QVERIFY2(shown.endsWith(QChar(0x2026)) && title.startsWith(shown.chopped(1)), qPrintable(shown));
        QVERIFY(QFontMetrics(label->font()).horizontalAdvance(shown) <= room);
        QVERIFY(label->geometry().left() > backEnd);
        QVERIFY(label->geometry().right() < 320);
    };
    check();
    // The page has named itself by the time it finished loading.
    QTRY_VERIFY_WITH_TIMEOUT(screen->currentLink().isValid() && !screen->moduleWebView()->isLoading(),
                             testsupport::EventTimeoutMs);
    check();
}

QUORVIA_TEST_MAIN(TestWebViewWithBack)
#include "tst_webviewwithback.moc"
