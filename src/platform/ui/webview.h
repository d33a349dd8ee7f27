#pragma once

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

class QLabel;
class QWebEngineProfile;

// Which off-the-record profile a page runs in. Site pages share one, which holds the member's
// session once a page with the login token has opened; markup the site sends (an embed) runs in
// another that shares nothing with it.
enum class WebProfile { Site, Isolated };

// The page of every web view: navigation only to http and https (plus the blank pages frames use
// and the page's own HTML), in one off-the-record profile, so no address with a login token reaches
// disk, with no bridge to native code and no local file access.
class WebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit WebPage(QObject *parent = nullptr, WebProfile profile = WebProfile::Site);

    // Asked for every navigation the policy allows; refusing stops it. Screens use it as their
    // should-start hook.
    std::function<bool(const QUrl &url, NavigationType type, bool isMainFrame)> shouldStartLoad;

    // The policy alone: http and https always; "about:blank" and "about:srcdoc"; a "data:" address
    // only as the page's own HTML load in the main frame.
    static bool isNavigationAllowed(const QUrl &url, bool isMainFrame, bool ownHtmlLoad);
    static QWebEngineProfile *sharedProfile();
    static QWebEngineProfile *isolatedProfile();

    // Set while the view loads HTML it was given.
    void expectOwnHtml() { m_expectingHtml = true; }

signals:
    void navigationRefused(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    // Page scripts' messages reach the log without the script's address, which is the page's own
    // address (and so its login token) for an inline script.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    bool m_expectingHtml = false;
};

// The embedded browser of the web screens.
class WebView : public QWebEngineView
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeout = 60000;
    // setHtml() goes through a data: address, which the engine caps at 2 MB.
    static constexpr qsizetype MaxHtmlBytes = 2 * 1024 * 1024 - 1024;

    explicit WebView(QWidget *parent = nullptr, WebProfile profile = WebProfile::Site);

    WebPage *webPage() const { return m_page; }

    // Loads the address (http and https only), bypassing every cache, failing after `timeoutMs`.
    void loadRequest(const QUrl &url, int timeoutMs = DefaultTimeout);
    // Shows HTML with `baseUrl` for its relative references (only an http or https base is used).
    void loadHtml(const QString &html, const QUrl &baseUrl);

    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    void stopLoading();
    bool isLoading() const { return m_loading; }

    // Opens the address in the system's browser; only http and https are handed over.
    static bool openExternally(const QUrl &url);
    // Makes a top-level window ready to hold web views before it is shown: without this, the
    // window is destroyed and made again (it blinks) when the first web view appears in it, since
    // a web view needs the window's surface to be an OpenGL one. Loads no web engine. Does nothing
    // where the platform has no OpenGL or draws only into memory (web views draw in software there).
    static void prepareHostWindow(QWidget *window);

    // Covers the page with the reason while the last load failed, so a failure never looks like a
    // blank or the engine's own error page; the next load takes it away.
    QLabel *failureLabel() const { return m_failureLabel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

signals:
    void didStartLoad();
    void didFinishLoad();
    void didFailLoad(const QString &error);

private:
    void onLoadStarted();
    void onLoadFinished(bool ok);

    void showFailure(const QString &error);

    WebPage *m_page;
    QLabel *m_failureLabel = nullptr;
    QTimer m_timeout;
    bool m_loading = false;
    bool m_timedOut = false;
    // A load was asked for and the page has not said it started: a busy machine can take longer
    // than the time-out to start it.
    bool m_awaitingStart = false;
};
