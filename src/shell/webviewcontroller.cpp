/*
 * Shows a site page as the shell's centre panel under the top bar it inherits. viewDidLoad adds
 * the web view, a black browser bar with back and forward arrows and a hidden external-browser
 * button, and a spinner, then loads the link set beforehand. The web view's load signals start and
 * stop the spinner and set the arrows from its history; layoutWebContent places the parts, again
 * on each later resize.
 */
#include "shell/webviewcontroller.h"

#include "core/global.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "platform/ui/webview.h"

#include "shell/shellstyle.h"

#include <QResizeEvent>

WebViewController::WebViewController(QWidget *parent)
    : NagationBaseViewController(parent)
{
}

void WebViewController::viewDidLoad()
{
    // The base's setup runs first, so its top bar exists before the page parts are added under it.
    NagationBaseViewController::viewDidLoad();

    m_moduleWebView = new WebView(this);
    // Each request the view starts is recorded, so the external-browser button opens the latest
    // address; returning true lets every load go ahead.
    m_moduleWebView->shouldStartLoad = [this](const QUrl &url, bool) {
        m_activityIndicator->startAnimating();
        m_currentLink = url.toString();
        return true;
    };
    connect(m_moduleWebView, &WebView::didStartLoad, this, [this] { m_activityIndicator->startAnimating(); });
    connect(m_moduleWebView, &WebView::didFinishLoad, this, [this] {
        m_activityIndicator->stopAnimating();
        updateHistoryButtons();
    });
    // A page that failed is still in the history: the back arrow leads away from it.
    connect(m_moduleWebView, &WebView::didFailLoad, this, [this] {
        m_activityIndicator->stopAnimating();
        updateHistoryButtons();
    });
    // The arrows also follow address changes, not only finished or failed loads.
    connect(m_moduleWebView, &WebView::urlChanged, this, &WebViewController::updateHistoryButtons);

    m_bottomView = new QWidget(this);
    ShellStyle::setBackgroundColor(m_bottomView, Qt::black);

    m_backWebViewButton = new Button(m_bottomView);
    m_backWebViewButton->setImage(QStringLiteral("back_browser_btn"));
    connect(m_backWebViewButton, &Button::clicked, this, &WebViewController::backWebViewButtonPressed);
    // Both arrows start inactive; updateHistoryButtons enables them once the history allows.
    m_backWebViewButton->setActive(false);

    m_forwardButton = new Button(m_bottomView);
    m_forwardButton->setImage(QStringLiteral("forward_browser_btn"));
    connect(m_forwardButton, &Button::clicked, this, &WebViewController::forwardButtonPressed);
    m_forwardButton->setActive(false);

    m_openSafariButton = new Button(m_bottomView);
    m_openSafariButton->setImage(QStringLiteral("safari_browser_btn"));
    connect(m_openSafariButton, &Button::clicked, this, &WebViewController::openSafariButtonPressed);
    m_openSafariButton->hide();

    m_activityIndicator = new ActivityIndicator(ActivityIndicator::Style::Gray, this);
    layoutWebContent();

    // The link is read only here, so setting it after the view has loaded has no effect.
    m_moduleWebView->loadRequest(QUrl(m_linkForWebView));
}

void WebViewController::layoutWebContent()
{
    const int w = width();
    const int h = height();
    const int top = m_initPointForIos7.y() + BarHeight;
    m_moduleWebView->setGeometry(0, top, w, h - 84 - m_initPointForIos7.y());
    // The bar starts 3 points under the page, so its last 3 points lie below the view.
    m_bottomView->setGeometry(0, m_moduleWebView->geometry().bottom() + 1 + 3, w, BrowserBarHeight);
    const int half = w / 2;
    // The buttons sit around the centre: at width 320, half is 160, so back spans x 90 to 150 and
    // forward 155 to 255.
    m_backWebViewButton->setGeometry(half - 70, 7, 60, 25);
    m_forwardButton->setGeometry(half - 5, 7, 100, 25);
    m_openSafariButton->setGeometry(half + 100, 7, 80, 25);
    m_activityIndicator->centerAt(QPoint(half, h / 2));
    m_activityIndicator->raise();
}

void WebViewController::resizeEvent(QResizeEvent *event)
{
    NagationBaseViewController::resizeEvent(event);
    // A resize can arrive before viewDidLoad has built the parts; until the web view exists there
    // is nothing to place.
    if (m_moduleWebView)
        layoutWebContent();
}

void WebViewController::updateHistoryButtons()
{
    m_backWebViewButton->setActive(m_moduleWebView->canGoBack());
    m_forwardButton->setActive(m_moduleWebView->canGoForward());
}

void WebViewController::backWebViewButtonPressed()
{
    // The check keeps a click with no history behind it from navigating.
    if (m_moduleWebView->canGoBack())
        m_moduleWebView->goBack();
}

void WebViewController::forwardButtonPressed()
{
    if (m_moduleWebView->canGoForward())
        m_moduleWebView->goForward();
}

void WebViewController::openSafariButtonPressed()
{
    // The browser keeps the address in its history: the member's token stays here.
    WebView::openExternally(QUrl(Global::defaultGlobal().withoutLoginToken(m_currentLink)));
}
