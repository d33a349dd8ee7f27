#include "platform/ui/webview.h"

#include "platform/httpclient.h"
#include "platform/ui/uilogging.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QRegularExpression>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <utility>

namespace {

bool isWeb(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString origin(const QUrl &url)
{
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
               .toString(QUrl::FullyEncoded) +
        QLatin1Char('/');
}

// Pages opened with the login token in their address must not hand that address to other hosts:
// a request to another origin carries only the origin of the page as its referrer.
class RefererGuard : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl first = info.firstPartyUrl();
        const QUrl target = info.requestUrl();
        if (!isWeb(first) || !isWeb(target))
            return;
        if (origin(first) != origin(target))
            info.setHttpHeader("Referer", origin(first).toUtf8());
    }
};

// Receives a "new window" navigation and hands its address to the page that asked.
class WindowCatcher : public QWebEnginePage
{
public:
    WindowCatcher(QWebEngineProfile *profile, WebPage *opener)
        : QWebEnginePage(profile, opener)
        , m_opener(opener)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (m_opener && WebPage::isNavigationAllowed(url, true, false))
            m_opener->load(url);
        deleteLater();
        return false;
    }

private:
    QPointer<WebPage> m_opener;
};

// No storage name: off the record; history, cache and cookies stay in memory.
QWebEngineProfile *makeProfile(bool keepsLocalStorage)
{
    auto *p = new QWebEngineProfile(QCoreApplication::instance());
    p->setHttpCacheType(QWebEngineProfile::NoCache);
    p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    p->setUrlRequestInterceptor(new RefererGuard(p));
    QWebEngineSettings *s = p->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, keepsLocalStorage);
    return p;
}

}

QWebEngineProfile *WebPage::sharedProfile()
{
    static QWebEngineProfile *profile = makeProfile(true);
    return profile;
}

QWebEngineProfile *WebPage::isolatedProfile()
{
    static QWebEngineProfile *profile = makeProfile(false);
    return profile;
}

WebPage::WebPage(QObject *parent, WebProfile profile)
    : QWebEnginePage(profile == WebProfile::Isolated ? isolatedProfile() : sharedProfile(), parent)
{
}

bool WebPage::isNavigationAllowed(const QUrl &url, bool isMainFrame, bool ownHtmlLoad)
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

bool WebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    const bool own = m_expectingHtml && isMainFrame && type == NavigationTypeTyped;
    if (isMainFrame)
        m_expectingHtml = false;
    if (!isNavigationAllowed(url, isMainFrame, own)) {
        qCInfo(lcUi) << "web view refused a navigation to a" << url.scheme() << "address";
        emit navigationRefused(url);
        return false;
    }
    if (shouldStartLoad && !shouldStartLoad(url, type, isMainFrame))
        return false;
    return true;
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                       const QString &sourceID)
{
    // What a page prints may hold its own address too.
    static const QRegularExpression token(QStringLiteral("loginToken=[^&#\\s\"']*"));
    const QString text = QString(message).replace(token, QStringLiteral("loginToken=(removed)"));
    const QString source = HttpClient::redactedUrl(QUrl(sourceID));
    if (level == ErrorMessageLevel)
        qCWarning(lcUi).noquote() << "page script error at" << source << "line" << lineNumber << ":" << text;
    else
        qCDebug(lcUi).noquote() << "page script at" << source << "line" << lineNumber << ":" << text;
}

QWebEnginePage *WebPage::createWindow(WebWindowType)
{
    return new WindowCatcher(profile(), this);
}

WebView::WebView(QWidget *parent, WebProfile profile)
    : QWebEngineView(parent)
    , m_page(new WebPage(this, profile))
{
    setPage(m_page);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        stopLoading();
        if (m_loading || m_awaitingStart) {
            m_loading = false;
            emit didFailLoad(tr("The request timed out."));
        }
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
    connect(m_page, &QWebEnginePage::loadStarted, this, &WebView::onLoadStarted);
    connect(m_page, &QWebEnginePage::loadFinished, this, &WebView::onLoadFinished);
    // A page whose process ended is a failed page, never the end of the client.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                qCWarning(lcUi) << "web page process ended with" << exitCode;
                m_timeout.stop();
                m_loading = false;
                m_awaitingStart = false;
                emit didFailLoad(tr("The page stopped unexpectedly."));
            });
}

void WebView::loadRequest(const QUrl &url, int timeoutMs)
{
    if (!isWeb(url) || url.host().isEmpty()) {
        qCInfo(lcUi) << "web view: not a web address";
        emit didFailLoad(tr("The address cannot be opened."));
        return;
    }
    m_timedOut = false;
    m_awaitingStart = true;
    m_timeout.start(timeoutMs);
    m_page->load(url);
}

void WebView::loadHtml(const QString &html, const QUrl &baseUrl)
{
    if (html.toUtf8().size() > MaxHtmlBytes) {
        emit didFailLoad(tr("The page is too large to show."));
        return;
    }
    m_timedOut = false;
    m_awaitingStart = false;
    m_page->expectOwnHtml();
    m_page->setHtml(html, isWeb(baseUrl) ? baseUrl : QUrl());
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
    QWebEngineView::resizeEvent(event);
    m_failureLabel->setGeometry(rect());
}

bool WebView::canGoBack() const
{
    return m_page->history()->canGoBack();
}

bool WebView::canGoForward() const
{
    return m_page->history()->canGoForward();
}

void WebView::goBack()
{
    if (canGoBack())
        m_page->history()->back();
}

void WebView::goForward()
{
    if (canGoForward())
        m_page->history()->forward();
}

void WebView::stopLoading()
{
    m_page->triggerAction(QWebEnginePage::Stop);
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

void WebView::prepareHostWindow(QWidget *window)
{
    // The application shares one OpenGL context (Qt::AA_ShareOpenGLContexts); where it could not
    // be made, there is no OpenGL surface to prepare. The platforms that only draw into memory
    // compose no OpenGL content at all (they have a context, but a window marked so would crash
    // on its first paint there).
    static const QStringList drawOnlyInMemory{QStringLiteral("offscreen"), QStringLiteral("minimal"),
                                              QStringLiteral("vnc")};
    if (!window || !QOpenGLContext::globalShareContext() || drawOnlyInMemory.contains(QGuiApplication::platformName()))
        return;
    // A hidden OpenGL child marks the window as composing OpenGL content, so it is made with that
    // surface from the start. It is never shown, so it makes no context of its own.
    auto *marker = new QOpenGLWidget(window);
    marker->setObjectName(QStringLiteral("webHostSurface"));
    marker->hide();
}
