#include "shell/webviewwithbackcontroller.h"

#include "core/global.h"
#include "core/phrases.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/plainlabel.h"
#include "platform/ui/webview.h"
#include "shell/shellstyle.h"

#include <QLabel>

namespace {
constexpr int BackTitleInset = 15;
constexpr int BrowserBarHeight = 40;
}

WebViewWithBackController::WebViewWithBackController(QWidget *parent)
    : ViewController(parent)
{
}

void WebViewWithBackController::viewDidLoad()
{
    // The back bar.
    auto *bar = new ImageView(this);
    m_bar = bar;
    bar->setGeometry(0, StatusBarHeight, width(), BarHeight);
    bar->setImage(QStringLiteral("navigation_bar_background"));
    m_backButton = new Button(bar);
    m_backButton->setGeometry(-30, 0, 130, BarHeight);
    m_backButton->setImage(QStringLiteral("arrow_left.png"));
    m_backButton->setTitle(Phrases::decodedPhrase(QStringLiteral("core.back")));
    m_backButton->setTitleColor(Qt::white);
    QFont font = m_backButton->font();
    font.setPixelSize(14);
    m_backButton->setFont(font);
    m_backButton->setTitleEdgeInsets(QMargins(BackTitleInset, 0, 0, 0));
    KeyActions::backKeysPress(m_backButton);
    connect(m_backButton, &QAbstractButton::clicked, this, &WebViewWithBackController::backButtonPressed);
    // The title given, else the page's, between the back button and the bar's right end.
    m_titleLabel = new PlainLabel(bar);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    QPalette titlePalette = m_titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    m_titleLabel->setPalette(titlePalette);
    ShellStyle::setBarTitle(m_titleLabel, title(), titleLeft());

    // The page. Markup given by the caller came from the site, and an isolated link leads to what
    // others chose: they run apart from the member's session.
    m_webView = new WebView(this, isIsolated() ? WebProfile::Isolated : WebProfile::Site);
    m_webView->shouldStartLoad = [this](const QUrl &url, bool) {
        m_spinner->startAnimating();
        m_currentLink = url;
        return true;
    };
    connect(m_webView, &WebView::didStartLoad, this, [this] { m_spinner->startAnimating(); });
    connect(m_webView, &WebView::titleChanged, this, [this](const QString &pageTitle) {
        if (title().isEmpty())
            ShellStyle::setBarTitle(m_titleLabel, pageTitle, titleLeft());
    });
    connect(m_webView, &WebView::didFinishLoad, this, [this] {
        m_spinner->stopAnimating();
        updateBrowserButtons();
    });
    // A failed load stops the spinner; the page shows what it shows, and is still in the history,
    // so the back arrow leads away from it.
    connect(m_webView, &WebView::didFailLoad, this, [this] {
        m_spinner->stopAnimating();
        updateBrowserButtons();
    });
    connect(m_webView, &WebView::urlChanged, this, &WebViewWithBackController::updateBrowserButtons);

    // The browser bar.
    m_bottomView = new QWidget(this);
    m_bottomView->setAutoFillBackground(true);
    m_bottomView->setPalette(QPalette(Qt::black));
    const auto browserButton = [this](const QString &picture) {
        auto *b = new Button(m_bottomView);
        b->setImage(picture);
        return b;
    };
    m_backWebViewButton = browserButton(QStringLiteral("back_browser_btn"));
    m_forwardButton = browserButton(QStringLiteral("forward_browser_btn"));
    m_openSafariButton = browserButton(QStringLiteral("safari_browser_btn"));
    m_backWebViewButton->setActive(false);
    m_forwardButton->setActive(false);
    m_openSafariButton->hide();
    connect(m_backWebViewButton, &QAbstractButton::clicked, this, &WebViewWithBackController::backWebViewButtonPressed);
    connect(m_forwardButton, &QAbstractButton::clicked, this, &WebViewWithBackController::forwardButtonPressed);
    connect(m_openSafariButton, &QAbstractButton::clicked, this, &WebViewWithBackController::openSafariButtonPressed);

    m_spinner = new ActivityIndicator(ActivityIndicator::Style::Gray, this);
    m_spinner->raise();
    placeParts();

    // Loaded once, bypassing every cache; HTML given with the link as its base wins over the link.
    const QUrl address(m_link);
    if (!m_embed.isEmpty())
        m_webView->loadHtml(m_embed, address);
    else
        m_webView->loadRequest(address, RequestTimeout);
}

void WebViewWithBackController::placeParts()
{
    // The back bar at the top, the browser bar at the bottom and the page between them, however
    // tall the window makes the screen.
    const int w = width();
    const int h = height();
    const int top = StatusBarHeight;
    m_bar->setGeometry(0, top, w, BarHeight);
    m_bottomView->setGeometry(0, h - BrowserBarHeight, w, BrowserBarHeight);
    m_webView->setGeometry(0, top + BarHeight, w, qMax(0, m_bottomView->y() - top - BarHeight));
    m_backWebViewButton->setGeometry(w / 2 - 70, 7, 60, 25);
    m_forwardButton->setGeometry(w / 2 - 5, 7, 100, 25);
    m_openSafariButton->setGeometry(w / 2 + 100, 7, 80, 25);
    m_spinner->centerAt(QPoint(w / 2, h / 2));
}

void WebViewWithBackController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    if (m_bar)
        placeParts();
}

void WebViewWithBackController::updateBrowserButtons()
{
    m_backWebViewButton->setActive(m_webView->canGoBack());
    m_forwardButton->setActive(m_webView->canGoForward());
}

int WebViewWithBackController::titleLeft() const
{
    // A little past the arrow and "Back", which sit in the middle of the wider back button.
    const QFontMetrics metrics(m_backButton->font());
    const int content = int(m_backButton->image().deviceIndependentSize().width()) + BackTitleInset +
        metrics.horizontalAdvance(m_backButton->title());
    return m_backButton->x() + (m_backButton->width() + content) / 2 + 8;
}

void WebViewWithBackController::backButtonPressed()
{
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void WebViewWithBackController::backWebViewButtonPressed()
{
    m_webView->goBack();
}

void WebViewWithBackController::forwardButtonPressed()
{
    m_webView->goForward();
}

void WebViewWithBackController::openSafariButtonPressed()
{
    // The browser keeps the address in its history: the member's token stays here.
    WebView::openExternally(
        QUrl(Global::defaultGlobal().withoutLoginToken(m_currentLink.toString(QUrl::FullyEncoded))));
}
