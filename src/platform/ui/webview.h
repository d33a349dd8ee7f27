#pragma once

#include "platform/ui/weblibrary.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QShortcut;

// The embedded browser of the web screens. The page itself is the web library's (loaded with the
// first web view, platform/ui/weblibrary.h); this view decides what it may load, times loads out
// and says when one failed. Navigation goes only to http and https (plus the blank pages frames
// use and the view's own HTML), in an off-the-record profile, so no address with a login token
// reaches disk, with no bridge to native code the page's scripts could reach (the one web channel,
// which only says an Escape went unused, lives in a script world of our own) and no local file
// access.
class WebView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeout = 60000;
    // setHtml() goes through a data: address, which the engine caps at 2 MB.
    static constexpr qsizetype MaxHtmlBytes = 2 * 1024 * 1024 - 1024;

    explicit WebView(QWidget *parent = nullptr, WebProfile profile = WebProfile::Site);
    ~WebView() override;

    // Asked for every navigation the policy allows; refusing stops it. Screens use it as their
    // should-start hook.
    std::function<bool(const QUrl &url, bool isMainFrame)> shouldStartLoad;

    // The policy alone: http and https always; "about:blank" and "about:srcdoc"; a "data:" address
    // only as the view's own HTML load in the main frame.
    static bool isNavigationAllowed(const QUrl &url, bool isMainFrame, bool ownHtmlLoad);

    // Loads the address (http and https only), bypassing every cache, failing after `timeoutMs`.
    void loadRequest(const QUrl &url, int timeoutMs = DefaultTimeout);
    // Shows HTML with `baseUrl` for its relative references (only an http or https base is used).
    void loadHtml(const QString &html, const QUrl &baseUrl);

    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    void stopLoading();
    // From the load asked for until it ends: a load the engine has not started yet counts, for as
    // long as its time-out runs.
    bool isLoading() const { return m_loading || (m_awaitingStart && m_timeout.isActive()); }
    QUrl url() const;
    QString title() const;

    // The web library's view of the page, or null when the library could not be loaded.
    QWidget *engineView() const;

    // Opens the address in the system's browser; only http and https are handed over.
    static bool openExternally(const QUrl &url);
    // The hidden OpenGL child a window gets just before its first web view is made (where the
    // platform composes OpenGL content), so the engine's content never makes the window again.
    static constexpr const char *HostSurfaceName = "webHostSurface";
    // Gives `window` that child now, if it needs one: the window is made again for OpenGL here
    // (the web engine's warm-up does it as the window rests) rather than in the turn of the first
    // web screen. False when there was nothing to do.
    static bool prepareWindow(QWidget *window);

    // Covers the page with the reason while the last load failed, so a failure never looks like a
    // blank or the engine's own error page; the next load takes it away. Without the web library
    // it says so from the start.
    QLabel *failureLabel() const { return m_failureLabel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

signals:
    void didStartLoad();
    void didFinishLoad();
    void didFailLoad(const QString &error);
    void urlChanged(const QUrl &url);
    void titleChanged(const QString &title);
    void navigationRefused(const QUrl &url);

private:
    WebContent::Events contentEvents();
    bool acceptNavigation(const QUrl &url, bool typed, bool isMainFrame);
    void onLoadStarted();
    void onLoadFinished(bool ok);
    void onProcessEnded(int exitCode);
    void logConsoleMessage(bool isError, const QString &message, int lineNumber, const QString &sourceId);

    void showFailure(const QString &error);

    std::unique_ptr<WebContent> m_content;
    QLabel *m_failureLabel = nullptr;
    QShortcut *m_escapeWithoutPage = nullptr;
    QTimer m_timeout;
    bool m_loading = false;
    bool m_timedOut = false;
    // A load was asked for and the page has not said it started: a busy machine can take longer
    // than the time-out to start it.
    bool m_awaitingStart = false;
    // Set while the view loads HTML it was given.
    bool m_expectingHtml = false;
};
