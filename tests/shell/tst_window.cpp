// The application's window: the phone's screens keep its width, centred, and take the window's
// height when the member makes the window larger or maximises it, drawn at the scale the desktop
// gives the screen and nothing more; the size is kept for the next start; other windows of the
// process are left as they are; the window is made ready for web pages just before the first web
// screen, once; and closing it ends the client, its other windows with it.
#include "apptesting.h"
#include "support/testsupport.h"

#include "application.h"
#include "fixture-site/fixturesite.h"
#include "platform/networkactivity.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/loadablelibrary.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/phonelayout.h"
#include "platform/ui/weblibrary.h"
#include "platform/ui/webview.h"
#include "shell/appdelegate.h"
#include "shell/webviewwithbackcontroller.h"

#include <QApplication>
#include <QDialog>
#include <QOpenGLWidget>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <memory>

using namespace apptesting;

namespace {

const QSize Phone = ViewController::DefaultSize;
const QColor Margin(0x2b, 0x2b, 0x2b);

bool near(qreal a, qreal b)
{
    return qAbs(a - b) < 0.01;
}

void forgetWindowSize()
{
    Settings &settings = Settings::standard();
    settings.removeObject(QStringLiteral("windowSize"));
    settings.removeObject(QStringLiteral("windowMaximized"));
    settings.synchronize();
}

QRect phoneIn(AppDelegate &delegate)
{
    QWidget *screen = delegate.rootNavigationController();
    return QRect(screen->mapTo(delegate.window(), QPoint()), screen->size());
}

QWidget *hostSurface(QWidget *window)
{
    return window->findChild<QOpenGLWidget *>(QLatin1String(WebView::HostSurfaceName), Qt::FindDirectChildrenOnly);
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
        QVERIFY(testsupport::quietSite(*m_site));
        clearSettings();
        forgetWindowSize();
    }

    void screensTakeTheHeightOfALargerWindow()
    {
        AppDelegate delegate;
        QVERIFY(delegate.didFinishLaunching());
        ViewController *window = delegate.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const qreal ratio = window->screen()->devicePixelRatio();
        QCOMPARE(window->size(), Phone);
        QCOMPARE(phoneIn(delegate), QRect(QPoint(), Phone));
        // Starting does not bring the web engine up, nor an OpenGL surface for it.
        QVERIFY(!LoadableLibrary::isLoaded(QString::fromLatin1(WebLibrary::BaseName)));
        QVERIFY(!testsupport::isLibraryMapped(QStringLiteral("libQt6WebEngine")));
        QVERIFY(!hostSurface(window));

        // Twice a phone: the screens as wide as a phone, centred, as tall as the window, at the
        // screen's own scale.
        window->resize(Phone * 2);
        QTRY_COMPARE(phoneIn(delegate), QRect(160, 0, Phone.width(), Phone.height() * 2));
        QVERIFY(near(window->devicePixelRatioF(), ratio));
        QCOMPARE(delegate.statusStrip()->geometry(), QRect(160, 0, 320, ViewController::StatusBarHeight));
        const QImage shot = window->grab().toImage();
        QCOMPARE(shot.size(), (QSizeF(Phone * 2) * ratio).toSize());
        QCOMPARE(shot.pixelColor(5, 5), Margin);

        // Maximised: the phone in the middle of the screen's free area, from top to bottom.
        window->showMaximized();
        QTRY_VERIFY(window->isMaximized() && window->width() > Phone.width());
        QTRY_COMPARE(phoneIn(delegate).center().x(), window->rect().center().x());
        QTRY_COMPARE(phoneIn(delegate).size(), QSize(Phone.width(), qMax(Phone.height(), window->height())));
        QCOMPARE(phoneIn(delegate).y(), 0);

        // Back down; no smaller than a phone.
        window->showNormal();
        window->resize(200, 300);
        QTRY_COMPARE(window->size(), Phone);
        QCOMPARE(phoneIn(delegate), QRect(QPoint(), Phone));
    }

    // Maximised and back: the window comes back to the size it had, also where the desktop brings
    // it back a few pixels off (a window manager that counts its border in), and that size is the
    // one kept for the next start. A size the member gives it afterwards stays.
    void unmaximisingGivesTheSizeBack()
    {
        AppDelegate delegate;
        QVERIFY(delegate.didFinishLaunching());
        ViewController *window = delegate.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QSize before(400, 700);
        window->resize(before);
        QTRY_COMPARE(window->size(), before);
        for (int turn = 0; turn < 2; ++turn) {
            window->showMaximized();
            QTRY_VERIFY(window->isMaximized() && window->size() != before);
            window->showNormal();
            QTRY_VERIFY(!window->isMaximized() && window->size() == before);
            // The desktop's own restore, two pixels taller.
            window->resize(before + QSize(0, 2));
            QTRY_COMPARE(window->size(), before);
            QTest::qWait(100); // wait-ok: the size came back; nothing may change it afterwards
            QCOMPARE(window->size(), before);
            QCOMPARE(phoneIn(delegate), QRect(QPoint(40, 0), QSize(Phone.width(), before.height())));
        }
        QCOMPARE(Settings::standard().objectForKey(QStringLiteral("windowSize")).toSize(), before);
        window->resize(before + QSize(0, 60));
        QTRY_COMPARE(window->size(), before + QSize(0, 60));
        QTest::qWait(100); // wait-ok: the member's size was reached; it must stay
        QCOMPARE(window->size(), before + QSize(0, 60));
    }

    // In a window wider than a phone, an alert and an action sheet veil the phone's screen only,
    // and the sheet's buttons take the phone's width, not the window's.
    void alertsStayOnThePhone()
    {
        AppDelegate delegate;
        QVERIFY(delegate.didFinishLaunching());
        ViewController *window = delegate.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->resize(640, 568);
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
        // The window grows, wider and taller: the veils follow the phone.
        window->resize(800, 700);
        QTRY_COMPARE(window->size(), QSize(800, 700));
        for (AlertOverlay *overlay : overlays)
            QTRY_COMPARE(overlay->geometry(), QRect(240, 0, 320, 700));
        for (AlertOverlay *overlay : overlays)
            overlay->close();
    }

    // A window taken down while its last screens start a request as they go (a cell sending the
    // like it held back) is not told of it: its activity mark has gone with it.
    void requestsStartedAsTheWindowGoesReachNoMark()
    {
        auto delegate = std::make_unique<AppDelegate>();
        QVERIFY(delegate->didFinishLaunching());
        QVERIFY(QTest::qWaitForWindowExposed(delegate->window()));
        struct Leaving : QWidget
        {
            using QWidget::QWidget;
            ~Leaving() override
            {
                NetworkActivity::shared().begin();
                NetworkActivity::shared().end();
            }
        };
        new Leaving(delegate->window());
        const int before = NetworkActivity::shared().running();
        delegate.reset();
        QCOMPARE(NetworkActivity::shared().running(), before);
    }

    void sizeIsKeptForTheNextStart()
    {
        {
            AppDelegate first;
            QVERIFY(first.didFinishLaunching());
            QVERIFY(QTest::qWaitForWindowExposed(first.window()));
            first.window()->resize(480, 580);
            QTRY_COMPARE(first.window()->size(), QSize(480, 580));
        }
        {
            AppDelegate next;
            QVERIFY(next.didFinishLaunching());
            ViewController *window = next.window();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(window->size(), QSize(480, 580));
            QCOMPARE(phoneIn(next), QRect(80, 0, Phone.width(), 580));
            window->showMaximized();
            QTRY_VERIFY(window->isMaximized());
        }
        AppDelegate last;
        QVERIFY(last.didFinishLaunching());
        QVERIFY(QTest::qWaitForWindowExposed(last.window()));
        QTRY_VERIFY(last.window()->isMaximized());
    }

    // On a screen the desktop or Qt already scales, the phone's window is drawn at that scale and
    // whole, however large it is made, and a second window of the process (the sign-in window, a
    // dialog) keeps the size it asked for. Each row is a process of its own, started with the
    // screen's scale set as a desktop sets it.
    void scaledScreens_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<qreal>("ratio");
        QTest::addRow("QT_SCALE_FACTOR=2") << "QT_SCALE_FACTOR"
                                           << "2" << qreal(2);
        QTest::addRow("QT_SCALE_FACTOR=1.5") << "QT_SCALE_FACTOR"
                                             << "1.5" << qreal(1.5);
        QTest::addRow("QT_SCREEN_SCALE_FACTORS=2") << "QT_SCREEN_SCALE_FACTORS"
                                                   << "2" << qreal(2);
    }

    void scaledScreens()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(qreal, ratio);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(variable, value);
        environment.insert(QStringLiteral("QUORVIA_SCREEN_RATIO"), QString::number(ratio));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("phoneOnThisScreen")});
        QVERIFY(child.waitForStarted(testsupport::EventTimeoutMs));
        QVERIFY(child.waitForFinished(-1));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestWindow::phoneOnThisScreen()"), output.constData());
    }

    // On a screen with less room than the phone, the bar the phone scrolls with takes room beside
    // it: the window is never so narrow (or short) that a second bar comes for the first's width.
    void theScrollBarTakesRoomBesideThePhone_data()
    {
        QTest::addColumn<bool>("shortScreen");
        QTest::addRow("a short screen") << true;
        QTest::addRow("a narrow screen") << false;
    }
    void theScrollBarTakesRoomBesideThePhone()
    {
        QFETCH(bool, shortScreen);
        QWidget window;
        const QSize room = window.screen()->availableSize();
        const QSize phone = shortScreen ? QSize(320, room.height() + 100) : QSize(room.width() + 100, 300);
        auto *layout = new PhoneLayout(&window, phone, QStringLiteral("scrollBarTestWindow"));
        layout->restore();
        const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);
        if (shortScreen)
            QCOMPARE(window.minimumSize(), QSize(phone.width() + bar, room.height()));
        else
            QCOMPARE(window.minimumSize(), QSize(room.width(), phone.height() + bar));
        QVERIFY(window.width() >= window.minimumWidth() && window.height() >= window.minimumHeight());
    }

    // The body of scaledScreens' rows, in the process each starts.
    void phoneOnThisScreen()
    {
        const QByteArray expected = qgetenv("QUORVIA_SCREEN_RATIO");
        if (expected.isEmpty())
            QSKIP("runs in the process of a scaledScreens row");
        const qreal ratio = expected.toDouble();
        AppDelegate delegate;
        QVERIFY(delegate.didFinishLaunching());
        ViewController *window = delegate.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY2(near(window->devicePixelRatioF(), ratio), qPrintable(QString::number(window->devicePixelRatioF())));
        QCOMPARE(phoneIn(delegate), QRect(QPoint(), Phone));

        // A screen with less room than the phone: the window takes the room there is, and the
        // phone scrolls within it, its bottom within reach.
        const QSize room = window->screen()->availableSize();
        if (room.height() < Phone.height()) {
            QVERIFY2(window->height() <= room.height(), qPrintable(QString::number(window->height())));
            QVERIFY(window->minimumHeight() <= room.height());
            auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("phoneScroll"));
            QVERIFY(scroll);
            QScrollBar *bar = scroll->verticalScrollBar();
            QTRY_VERIFY(bar->maximum() > 0);
            bar->setValue(bar->maximum());
            QWidget *screenShown = delegate.rootNavigationController();
            const QPoint bottom = screenShown->mapTo(window, QPoint(0, screenShown->height()));
            QVERIFY2(bottom.y() <= window->height(), qPrintable(QString::number(bottom.y())));
        }

        // Made twice as large, as a window manager would on a corner drag.
        window->resize(Phone * 2);
        QTRY_COMPARE(window->size(), Phone * 2);
        QVERIFY(near(window->devicePixelRatioF(), ratio));
        const QRect phone = phoneIn(delegate);
        QCOMPARE(phone, QRect(160, 0, Phone.width(), Phone.height() * 2));
        // Drawn whole: margins beside the phone's screen, and the screen's far corner drawn by it.
        const QImage shot = window->grab().toImage();
        QCOMPARE(shot.size(), (QSizeF(Phone * 2) * ratio).toSize());
        QCOMPARE(shot.pixelColor(2, 2), Margin);
        const QPoint corner = ((QPointF(phone.bottomRight()) - QPointF(2, 2)) * ratio).toPoint();
        QVERIFY(shot.pixelColor(corner) != Margin);
        QCOMPARE(shot.pixelColor(((QPointF(phone.bottomRight()) + QPointF(4, -2)) * ratio).toPoint()), Margin);

        // A second window: the size it asked for, at the screen's scale and no other.
        QWidget second;
        second.resize(480, 640);
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QCOMPARE(second.size(), QSize(480, 640));
        QVERIFY(near(second.devicePixelRatioF(), ratio));
        QCOMPARE(second.grab().size(), (QSizeF(480, 640) * ratio).toSize());
        QVERIFY(near(window->screen()->devicePixelRatio(), ratio));
    }

    // Where web views need an OpenGL surface (under X), the window gets it just before the first
    // web screen is made, not at start: the window is made again at most then, before the engine
    // has drawn anything, and never for a later web screen.
    void firstWebScreenPreparesTheWindow()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("drawn into memory: web views draw in software and the window is never made again");
        AppDelegate delegate;
        QVERIFY(delegate.didFinishLaunching());
        ViewController *window = delegate.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(!hostSurface(window));
        QVERIFY(!LoadableLibrary::isLoaded(QString::fromLatin1(WebLibrary::BaseName)));
        QVERIFY(!testsupport::isLibraryMapped(QStringLiteral("libQt6WebEngine")));

        const auto openWebScreen = [&] {
            auto *web = new WebViewWithBackController;
            web->setLinkForWebView(m_site->url() + QStringLiteral("pages/plain.html"));
            delegate.rootNavigationController()->pushViewController(web, false);
            QVERIFY(web->moduleWebView());
            QSignalSpy finished(web->moduleWebView(), &WebView::didFinishLoad);
            QVERIFY(finished.wait(testsupport::EventTimeoutMs));
        };
        openWebScreen();
        QVERIFY(hostSurface(window));
        QVERIFY(testsupport::isLibraryMapped(QStringLiteral("libQt6WebEngineCore")));
        const WId native = window->winId();
        QWindow *handle = window->windowHandle();
        delegate.rootNavigationController()->popViewController(false);
        openWebScreen();
        QCOMPARE(window->windowHandle(), handle);
        QCOMPARE(window->winId(), native);
    }

    // Closing the window ends the client, even while another window of it is open (the sign-in
    // page, a dialog): they close with it. Each row is a process of its own, which runs the
    // application's event loop and may load the web engine.
    void closingTheWindowEndsTheClient_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addRow("a dialog") << "dialog";
        QTest::addRow("the sign-in page") << "sign-in page";
    }

    void closingTheWindowEndsTheClient()
    {
        QFETCH(QString, other);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVIA_OTHER_WINDOW"), other);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("clientEndsWithItsWindow")});
        QVERIFY(child.waitForStarted(testsupport::EventTimeoutMs));
        QVERIFY(child.waitForFinished(-1));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestWindow::clientEndsWithItsWindow()"), output.constData());
    }

    // The body of closingTheWindowEndsTheClient's rows, in the process each starts.
    void clientEndsWithItsWindow()
    {
        const QString other = qEnvironmentVariable("QUORVIA_OTHER_WINDOW");
        if (other.isEmpty())
            QSKIP("runs in the process of a closingTheWindowEndsTheClient row");
        AppDelegate delegate;
        QVERIFY(delegate.didFinishLaunching());
        ViewController *window = delegate.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QDialog dialog;
        int pageEnded = 0;
        if (other == QLatin1String("dialog")) {
            dialog.setWindowTitle(QStringLiteral("A dialog"));
            dialog.show();
        } else {
            WebLibrary *web = WebLibrary::instance();
            QVERIFY(web);
            web->presentRedirectWindow(QStringLiteral("Sign in"),
                                       QUrl(m_site->url() + QStringLiteral("pages/plain.html")),
                                       QUrl(m_site->url() + QStringLiteral("done")),
                                       [&pageEnded](const std::optional<QUrl> &) { ++pageEnded; });
        }
        const auto otherWindows = [window] {
            QWidgetList shown;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget != window && widget->isWindow() && widget->isVisible())
                    shown << widget;
            }
            return shown;
        };
        QTRY_COMPARE(otherWindows().size(), 1);

        // The member closes the main window; the loop ends by itself or, failing that, here.
        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
        QTimer::singleShot(0, window, [window] { window->close(); });
        QTimer stillRunning;
        stillRunning.setSingleShot(true);
        connect(&stillRunning, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        stillRunning.start(testsupport::EventTimeoutMs);
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(quitting.size(), 1);
        QVERIFY(!window->isVisible());
        QCOMPARE(otherWindows().size(), 0);
        if (other != QLatin1String("dialog"))
            QCOMPARE(pageEnded, 1); // closed, so `finished` heard nothing: the sign-in ends
    }

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestWindow)
#include "tst_window.moc"
