#include "platform/ui/webview.h"

#include "platform/httpclient.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/uilogging.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QRegularExpression>
#include <QShortcut>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Makes the windows a web view is about to join ready for it, before the engine's content is made:
// a web view draws through OpenGL, and a window that composes no OpenGL content yet is made again
// for it, a blink the member sees. Done now, that happens once, before there is a page to redraw,
// and a window that never holds a page never composes through OpenGL.
bool composesOpenGL()
{
    // The application shares one OpenGL context (Qt::AA_ShareOpenGLContexts); where it could not
    // be made, there is no OpenGL surface to prepare. The platforms that only draw into memory
    // compose no OpenGL content at all (they have a context, but a window marked so would crash
    // on its first paint there).
    static const QStringList drawOnlyInMemory{QStringLiteral("offscreen"), QStringLiteral("minimal"),
                                              QStringLiteral("vnc")};
    return QOpenGLContext::globalShareContext() && !drawOnlyInMemory.contains(QGuiApplication::platformName());
}

void prepareWindowsFor(QWidget *view)
{
    if (!composesOpenGL())
        return;
    // A view made inside a screen not yet shown goes into a window the member already sees.
    QWidgetList windows;
    if (view->window()->isVisible())
        windows.append(view->window());
    else {
        const QWidgetList all = QApplication::topLevelWidgets();
        std::copy_if(all.cbegin(), all.cend(), std::back_inserter(windows),
                     [](const QWidget *window) { return window->isVisible() && window->windowType() == Qt::Window; });
    }
    for (QWidget *window : std::as_const(windows))
        WebView::prepareWindow(window);
}

bool isWeb(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}

bool WebView::prepareWindow(QWidget *window)
{
    if (!window || !composesOpenGL() ||
        window->findChild<QOpenGLWidget *>(QLatin1String(HostSurfaceName), Qt::FindDirectChildrenOnly))
        return false;
    // A hidden OpenGL child marks the window as composing OpenGL content. It is never shown, so it
    // makes no context of its own.
    auto *marker = new QOpenGLWidget(window);
    marker->setObjectName(QLatin1String(HostSurfaceName));
    marker->hide();
    return true;
}

WebView::WebView(QWidget *parent, WebProfile profile)
    : QWidget(parent)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        stopLoading();
        if (m_loading || m_awaitingStart) {
            m_loading = false;
            emit didFailLoad(tr("The request timed out."));
        }
    });
    prepareWindowsFor(this);
    if (WebLibrary *library = WebLibrary::instance()) {
        m_content = library->createContent(this, profile, contentEvents());
        m_content->widget()->setGeometry(rect());
        setFocusProxy(m_content->widget());
    }
    // Escape goes to the page first; the page tells when it did not use the key, and then it goes
    // Back (a key the page never got comes back from the engine and reaches the window's Back
    // key as any other). While no page is there to tell (before the first page has loaded, after
    // a failed load), Escape goes Back at once.
    m_escapeWithoutPage = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escapeWithoutPage->setContext(Qt::WidgetWithChildrenShortcut);
    m_escapeWithoutPage->setAutoRepeat(false);
    connect(m_escapeWithoutPage, &QShortcut::activated, this, [this] { KeyActions::pressBack(window()); });
    connect(this, &WebView::didFinishLoad, m_escapeWithoutPage, [this] { m_escapeWithoutPage->setEnabled(false); });
    connect(this, &WebView::didFailLoad, m_escapeWithoutPage, [this] { m_escapeWithoutPage->setEnabled(true); });
    // The desktop's Back key goes back in the page's own history first, as a browser's does, and
    // leaves the screen once the page has nowhere left to go back to.
    auto *backKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    backKey->setContext(Qt::WidgetWithChildrenShortcut);
    backKey->setAutoRepeat(false);
    connect(backKey, &QShortcut::activated, this, [this] {
        if (canGoBack())
            goBack();
        else
            KeyActions::pressBack(window());
    });
    m_failureLabel = new QLabel(this);
    m_failureLabel->setTextFormat(Qt::PlainText);
    m_failureLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel->setWordWrap(true);
    m_failureLabel->setMargin(20);
    m_failureLabel->setAutoFillBackground(true);
    m_failureLabel->setStyleSheet(QStringLiteral("background: #f2f2f2; color: #4a4a4a; font-size: 15px;"));
    m_failureLabel->hide();
    connect(this, &WebView::didFailLoad, this, &WebView::showFailure);
    connect(this, &WebView::didStartLoad, m_failureLabel, &QWidget::hide);
    connect(this, &WebView::didFinishLoad, m_failureLabel, &QWidget::hide);
    if (!m_content)
        showFailure(tr("Web pages cannot be shown: the web engine could not be loaded."));
}

WebView::~WebView()
{
    // The page goes first, while what its events reach still exists.
    m_content.reset();
}

WebContent::Events WebView::contentEvents()
{
    WebContent::Events events;
    events.acceptNavigation = [this](const QUrl &url, bool typed, bool isMainFrame) {
        return acceptNavigation(url, typed, isMainFrame);
    };
    events.acceptNewWindow = [](const QUrl &url) { return isNavigationAllowed(url, true, false); };
    events.loadStarted = [this] { onLoadStarted(); };
    events.loadFinished = [this](bool ok) { onLoadFinished(ok); };
    events.urlChanged = [this](const QUrl &url) { emit urlChanged(url); };
    events.titleChanged = [this](const QString &title) { emit titleChanged(title); };
    events.processEnded = [this](int exitCode) { onProcessEnded(exitCode); };
    events.consoleMessage = [this](bool isError, const QString &message, int lineNumber, const QString &sourceId) {
        logConsoleMessage(isError, message, lineNumber, sourceId);
    };
    events.escapeUnused = [this] {
        if (isVisible())
            KeyActions::pressBack(window());
    };
    return events;
}

bool WebView::isNavigationAllowed(const QUrl &url, bool isMainFrame, bool ownHtmlLoad)
{
    if (isWeb(url))
        return !url.host().isEmpty();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("about"))
        return url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc");
    if (scheme == QLatin1String("data"))
        return ownHtmlLoad && isMainFrame;
    return false;
}

bool WebView::acceptNavigation(const QUrl &url, bool typed, bool isMainFrame)
{
    const bool own = m_expectingHtml && isMainFrame && typed;
    if (isMainFrame)
        m_expectingHtml = false;
    if (!isNavigationAllowed(url, isMainFrame, own)) {
        qCInfo(lcUi) << "web view refused a navigation to a" << url.scheme() << "address";
        emit navigationRefused(url);
        return false;
    }
    if (shouldStartLoad && !shouldStartLoad(url, isMainFrame))
        return false;
    return true;
}

// Page scripts' messages reach the log without the script's address, which is the page's own
// address (and so its login token) for an inline script.
void WebView::logConsoleMessage(bool isError, const QString &message, int lineNumber, const QString &sourceId)
{
    // What a page prints may hold its own address too.
    static const QRegularExpression token(QStringLiteral("loginToken=[^&#\\s\"']*"));
    const QString text = QString(message).replace(token, QStringLiteral("loginToken=(removed)"));
    const QString source = HttpClient::redactedUrl(QUrl(sourceId));
    if (isError)
        qCWarning(lcUi).noquote() << "page script error at" << source << "line" << lineNumber << ":" << text;
    else
        qCDebug(lcUi).noquote() << "page script at" << source << "line" << lineNumber << ":" << text;
}

void WebView::loadRequest(const QUrl &url, int timeoutMs)
{
    if (!isWeb(url) || url.host().isEmpty()) {
        qCInfo(lcUi) << "web view: not a web address";
        emit didFailLoad(tr("The address cannot be opened."));
        return;
    }
    if (!m_content) {
        emit didFailLoad(m_failureLabel->text());
        return;
    }
    m_timedOut = false;
    m_awaitingStart = true;
    m_timeout.start(timeoutMs);
    m_content->load(url);
}

void WebView::loadHtml(const QString &html, const QUrl &baseUrl)
{
    if (html.toUtf8().size() > MaxHtmlBytes) {
        emit didFailLoad(tr("The page is too large to show."));
        return;
    }
    if (!m_content) {
        emit didFailLoad(m_failureLabel->text());
        return;
    }
    m_timedOut = false;
    m_awaitingStart = false;
    m_expectingHtml = true;
    m_content->setHtml(html, isWeb(baseUrl) ? baseUrl : QUrl());
}

void WebView::showFailure(const QString &error)
{
    m_failureLabel->setText(error);
    m_failureLabel->setGeometry(rect());
    m_failureLabel->show();
    m_failureLabel->raise();
}

void WebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->widget()->setGeometry(rect());
    m_failureLabel->setGeometry(rect());
}

bool WebView::canGoBack() const
{
    return m_content && m_content->canGoBack();
}

bool WebView::canGoForward() const
{
    return m_content && m_content->canGoForward();
}

void WebView::goBack()
{
    if (canGoBack())
        m_content->back();
}

void WebView::goForward()
{
    if (canGoForward())
        m_content->forward();
}

void WebView::stopLoading()
{
    if (m_content)
        m_content->stop();
}

QUrl WebView::url() const
{
    return m_content ? m_content->url() : QUrl();
}

QString WebView::title() const
{
    return m_content ? m_content->title() : QString();
}

QWidget *WebView::engineView() const
{
    return m_content ? m_content->widget() : nullptr;
}

bool WebView::openExternally(const QUrl &url)
{
    if (!isWeb(url))
        return false;
    return QDesktopServices::openUrl(url);
}

void WebView::onLoadStarted()
{
    const bool awaited = std::exchange(m_awaitingStart, false);
    if (awaited && m_timedOut) {
        // The start of a load whose time-out was reported already: it ends here, unreported.
        stopLoading();
        return;
    }
    m_loading = true;
    emit didStartLoad();
}

void WebView::onLoadFinished(bool ok)
{
    m_timeout.stop();
    if (!m_loading && m_timedOut)
        return; // the time-out has reported this load already
    m_loading = false;
    if (ok)
        emit didFinishLoad();
    else
        emit didFailLoad(tr("The page could not be loaded."));
}

// A page whose process ended is a failed page, never the end of the client.
void WebView::onProcessEnded(int exitCode)
{
    qCWarning(lcUi) << "web page process ended with" << exitCode;
    m_timeout.stop();
    m_loading = false;
    m_awaitingStart = false;
    emit didFailLoad(tr("The page stopped unexpectedly."));
}
