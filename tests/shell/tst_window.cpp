// The application's window: the phone's screens drawn at the window's scale when the member makes
// it larger or maximises it, the size kept for the next start, and a window that stays the same
// native window when the first web screen opens in it.
#include "apptesting.h"
#include "support/testsupport.h"

#include "application.h"
#include "fixture-site/fixturesite.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/loadablelibrary.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/weblibrary.h"
#include "platform/ui/webview.h"
#include "shell/appdelegate.h"
#include "shell/webviewwithbackcontroller.h"

#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

using namespace apptesting;

namespace {

const QSize Phone = ViewController::DefaultSize;

// Resizes the window as a window manager would: to a size in the screen's pixels.
void resizeOnScreen(QWidget *window, QSize pixels)
{
    window->resize((QSizeF(pixels) / window->devicePixelRatioF()).toSize());
}

// The window's size in the screen's pixels.
QSize onScreen(const QWidget *widget)
{
    return (QSizeF(widget->size()) * widget->devicePixelRatioF()).toSize();
}

bool near(qreal a, qreal b)
{
    return qAbs(a - b) < 0.01;
}

// Equal but for the point a scale's rounding may add.
bool sameSize(QSize a, QSize b)
{
    return qAbs(a.width() - b.width()) <= 1 && qAbs(a.height() - b.height()) <= 1;
}

void forgetWindowSize()
{
    Settings &settings = Settings::standard();
    settings.removeObject(QStringLiteral("windowSize"));
    settings.removeObject(QStringLiteral("windowMaximized"));
    settings.synchronize();
}

}

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Animations::setDurationScale(0);
        Application::registerScreens();
        m_site = testsupport::startSite();
        m_site->onPath(QStringLiteral("/pages/plain.html"), [](const fixture::Request &) {
            return fixture::Response::html("<html><body><p>A page</p></body></html>");
        });
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void init()
    {
        clearSettings();
        forgetWindowSize();
    }

    void screensGrowWithTheWindow()
    {
        AppDelegate delegate;
        QVERIFY(delegate.didFinishLaunching());
        ViewController *window = delegate.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QWidget *screen = delegate.rootNavigationController();
        const QSize available = window->screen()->availableGeometry().size();
        QVERIFY(available.width() > available.height() * Phone.width() / Phone.height());
        QCOMPARE(window->size(), Phone);
        QCOMPARE(window->devicePixelRatioF(), 1.0);
        // Starting does not bring the web engine up.
        QVERIFY(!LoadableLibrary::isLoaded(QString::fromLatin1(WebLibrary::BaseName)));
        QVERIFY(!testsupport::isLibraryMapped(QStringLiteral("libQt6WebEngine")));

        // Twice a phone: the same layout, drawn twice as large.
        resizeOnScreen(window, Phone * 2);
        QTRY_VERIFY(near(window->devicePixelRatioF(), 2));
        QCOMPARE(window->size(), Phone);
        QCOMPARE(screen->size(), Phone);
        QCOMPARE(onScreen(screen), Phone * 2);
        QCOMPARE(window->grab().size(), Phone * 2);

        // Wider than a phone: drawn at the height's scale, centred.
        resizeOnScreen(window, QSize(1280, 1136));
        QTRY_COMPARE(window->size(), QSize(640, 568));
        QVERIFY(near(window->devicePixelRatioF(), 2));
        QCOMPARE(screen->mapTo(window, QPoint()), QPoint(160, 0));
        QCOMPARE(delegate.statusStrip()->geometry(), QRect(160, 0, 320, ViewController::StatusBarHeight));

        // Maximised: as large as the screen's free area lets a phone be. The area is wider than a
        // phone's shape, so the phone takes the whole height.
        window->showMaximized();
        QTRY_VERIFY(window->isMaximized() && window->devicePixelRatioF() > 1.2);
        QVERIFY(sameSize(QSize(Phone.width(), window->height()), Phone));
        QVERIFY(window->width() > Phone.width());
        QVERIFY(onScreen(window).height() > available.height() * 9 / 10);
        QCOMPARE(screen->size(), Phone);

        // Back down to a phone's size; no smaller than that.
        window->showNormal();
        resizeOnScreen(window, QSize(200, 300));
        QTRY_VERIFY(near(window->devicePixelRatioF(), 1));
        QTRY_VERIFY(sameSize(window->size(), Phone));
    }

    // In a window wider than a phone, an alert and an action sheet veil the phone's screen only,
    // and the sheet's buttons take the phone's width, not the window's.
    void alertsStayOnThePhone()
    {
        AppDelegate delegate;
        QVERIFY(delegate.didFinishLaunching());
        ViewController *window = delegate.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        resizeOnScreen(window, QSize(1280, 1136));
        QTRY_COMPARE(window->size(), QSize(640, 568));
        QWidget *screen = delegate.rootNavigationController();
        const QRect phone(screen->mapTo(window, QPoint()), Phone);
        QCOMPARE(phone, QRect(160, 0, 320, 568));

        Alert::showActionSheet(QStringLiteral("Your RSVP"), QStringLiteral("Cancel"),
                               {QStringLiteral("Attending"), QStringLiteral("Maybe Attending")}, screen, {});
        Alert::show(QStringLiteral("Saved"), QStringLiteral("Your RSVP was saved."), screen);
        const QList<AlertOverlay *> overlays = window->findChildren<AlertOverlay *>();
        QCOMPARE(overlays.size(), 2);
        for (AlertOverlay *overlay : overlays) {
            QCOMPARE(overlay->geometry(), phone);
            const QWidget *box = overlay->findChild<QWidget *>(QStringLiteral("alertBox"));
            QVERIFY(box);
            QVERIFY2(overlay->rect().contains(box->geometry()),
                     qPrintable(QStringLiteral("%1 %2").arg(box->x()).arg(box->width())));
        }
        // The window grows: the veils follow the phone.
        resizeOnScreen(window, QSize(1600, 1136));
        QTRY_COMPARE(window->size(), QSize(800, 568));
        for (AlertOverlay *overlay : overlays)
            QTRY_COMPARE(overlay->geometry(), QRect(240, 0, 320, 568));
        for (AlertOverlay *overlay : overlays)
            overlay->close();
    }

    void sizeIsKeptForTheNextStart()
    {
        {
            AppDelegate first;
            QVERIFY(first.didFinishLaunching());
            QVERIFY(QTest::qWaitForWindowExposed(first.window()));
            resizeOnScreen(first.window(), Phone * 3 / 2);
            QTRY_VERIFY(near(first.window()->devicePixelRatioF(), 1.5));
        }
        // Other windows start from the screen's own scale.
        QVERIFY(near(QGuiApplication::primaryScreen()->devicePixelRatio(), 1));
        {
            AppDelegate next;
            QVERIFY(next.didFinishLaunching());
            ViewController *window = next.window();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QTRY_VERIFY(near(window->devicePixelRatioF(), 1.5));
            QCOMPARE(window->size(), Phone);
            QCOMPARE(onScreen(window), Phone * 3 / 2);
            window->showMaximized();
            QTRY_VERIFY(window->isMaximized());
        }
        AppDelegate last;
        QVERIFY(last.didFinishLaunching());
        QVERIFY(QTest::qWaitForWindowExposed(last.window()));
        QTRY_VERIFY(last.window()->isMaximized());
        QTRY_VERIFY(last.window()->devicePixelRatioF() > 1.1);
    }

    // Where web views need an OpenGL surface (under X), the window has it from the start: the
    // first web screen does not make the window again, which the member would see as a blink.
    void firstWebScreenKeepsTheWindow()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("drawn into memory: web views draw in software and the window is never made again");
        AppDelegate delegate;
        QVERIFY(delegate.didFinishLaunching());
        ViewController *window = delegate.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const WId native = window->winId();
        QWindow *handle = window->windowHandle();
        QVERIFY(!LoadableLibrary::isLoaded(QString::fromLatin1(WebLibrary::BaseName)));
        QVERIFY(!testsupport::isLibraryMapped(QStringLiteral("libQt6WebEngine")));

        auto *web = new WebViewWithBackController;
        web->setLinkForWebView(m_site->url() + QStringLiteral("pages/plain.html"));
        delegate.rootNavigationController()->pushViewController(web, false);
        QVERIFY(web->moduleWebView());
        QSignalSpy finished(web->moduleWebView(), &WebView::didFinishLoad);
        QVERIFY(finished.wait(testsupport::EventTimeoutMs));
        // The engine came in with that screen, after the window was made.
        QVERIFY(testsupport::isLibraryMapped(QStringLiteral("libQt6WebEngineCore")));
        QCOMPARE(window->windowHandle(), handle);
        QCOMPARE(window->winId(), native);
    }

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestWindow)
#include "tst_window.moc"
