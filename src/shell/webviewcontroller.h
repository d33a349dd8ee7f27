#pragma once

#include "shell/nagationbaseviewcontroller.h"

#include <QPoint>

class ActivityIndicator;
class WebView;

// A page of the site as the shell's centre panel: the top bar with its badges, the web view under
// it and the small browser bar (back, forward) below the page. The link is read once, when the
// view loads.
class WebViewController : public NagationBaseViewController
{
    Q_OBJECT
public:
    static constexpr int BrowserBarHeight = 40;

    explicit WebViewController(QWidget *parent = nullptr);

    void setLinkForWebView(const QString &link) { m_linkForWebView = link; }
    QString linkForWebView() const { return m_linkForWebView; }
    // The address of the last request the web view started.
    QString currentLink() const { return m_currentLink; }
    QPoint initPointForIos7() const { return m_initPointForIos7; }

    WebView *moduleWebView() const { return m_moduleWebView; }
    QWidget *bottomView() const { return m_bottomView; }
    Button *backWebViewButton() const { return m_backWebViewButton; }
    Button *forwardButton() const { return m_forwardButton; }
    Button *openSafariButton() const { return m_openSafariButton; }
    ActivityIndicator *activityIndicator() const { return m_activityIndicator; }

    void backWebViewButtonPressed();
    void forwardButtonPressed();
    void openSafariButtonPressed();

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutWebContent();
    void updateHistoryButtons();

    QString m_linkForWebView;
    QString m_currentLink;
    QPoint m_initPointForIos7{0, StatusBarHeight};
    WebView *m_moduleWebView = nullptr;
    QWidget *m_bottomView = nullptr;
    Button *m_backWebViewButton = nullptr;
    Button *m_forwardButton = nullptr;
    Button *m_openSafariButton = nullptr;
    ActivityIndicator *m_activityIndicator = nullptr;
};
