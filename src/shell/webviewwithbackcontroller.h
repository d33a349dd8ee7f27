#pragma once

#include "platform/ui/viewcontroller.h"

#include <QUrl>

class ActivityIndicator;
class Button;
class QLabel;
class WebView;

// A site page (or a piece of HTML) pushed with its own back bar above it and a small browser bar
// under it. The link and the HTML are read once, when the view loads; HTML, and a link marked
// isolated, are shown in the isolated web profile, which holds no session of the member. The bar
// shows the screen's title where one was set before the view loads (what the page shows, as a
// video's name), else the page's own title.
class WebViewWithBackController : public ViewController
{
    Q_OBJECT
public:
    static constexpr int RequestTimeout = 60000;

    explicit WebViewWithBackController(QWidget *parent = nullptr);

    void setLinkForWebView(const QString &link) { m_link = link; }
    QString linkForWebView() const { return m_link; }
    void setEmbedString(const QString &html) { m_embed = html; }
    QString embedString() const { return m_embed; }
    // Shows the link apart from the member's session too (HTML always is).
    void setIsolated(bool isolated) { m_isolated = isolated; }
    bool isIsolated() const { return m_isolated || !m_embed.isEmpty(); }

    WebView *moduleWebView() const { return m_webView; }
    QWidget *bottomView() const { return m_bottomView; }
    Button *backButton() const { return m_backButton; }
    QLabel *titleLabel() const { return m_titleLabel; }
    Button *backWebViewButton() const { return m_backWebViewButton; }
    Button *forwardButton() const { return m_forwardButton; }
    Button *openSafariButton() const { return m_openSafariButton; }
    ActivityIndicator *activityIndicator() const { return m_spinner; }
    QUrl currentLink() const { return m_currentLink; }

    void backButtonPressed();
    void backWebViewButtonPressed();
    void forwardButtonPressed();
    void openSafariButtonPressed();

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeParts();
    void updateBrowserButtons();
    // Where the title may start on the bar.
    int titleLeft() const;

    QString m_link;
    QString m_embed;
    bool m_isolated = false;
    QUrl m_currentLink;
    QWidget *m_bar = nullptr;
    WebView *m_webView = nullptr;
    QWidget *m_bottomView = nullptr;
    Button *m_backButton = nullptr;
    QLabel *m_titleLabel = nullptr;
    Button *m_backWebViewButton = nullptr;
    Button *m_forwardButton = nullptr;
    Button *m_openSafariButton = nullptr;
    ActivityIndicator *m_spinner = nullptr;
};
