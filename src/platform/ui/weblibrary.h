#pragma once

#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// Which off-the-record profile a page runs in. Site pages share one, which holds the member's
// session once a page with the login token has opened; markup the site sends (an embed) runs in
// another that shares nothing with it.
enum class WebProfile { Site, Isolated };

// One page as the web library's engine shows it inside a WebView, which drives it and decides
// what it may load.
class WebContent
{
public:
    struct Events
    {
        // Asked for every navigation; false stops it. `typed`: a load the view asked for itself
        // (an address or its own HTML), not one the page started.
        std::function<bool(const QUrl &url, bool typed, bool isMainFrame)> acceptNavigation;
        // Whether a page asking for a new window may have the address opened in its place.
        std::function<bool(const QUrl &url)> acceptNewWindow;
        std::function<void()> loadStarted;
        std::function<void(bool ok)> loadFinished;
        std::function<void(const QUrl &url)> urlChanged;
        std::function<void(const QString &title)> titleChanged;
        // The page's process ended other than normally.
        std::function<void(int exitCode)> processEnded;
        std::function<void(bool isError, const QString &message, int lineNumber, const QString &sourceId)>
            consoleMessage;
        // Escape was pressed in the page and nothing in it used the key: no handler of the page
        // cancelled it, and no open dialog or full-screen element of the page took it.
        std::function<void()> escapeUnused;
    };

    virtual ~WebContent() = default;
    // The engine's own view, a child of the widget given when it was made.
    virtual QWidget *widget() = 0;
    virtual void load(const QUrl &url) = 0;
    virtual void setHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual void stop() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
};

// What the web library (libquorvia_web.so, loaded on first use) offers: everything of the client
// that needs the web engine, so that a start-up that shows no web page never loads it.
class WebLibrary
{
public:
    static constexpr const char *BaseName = "quorvia_web";

    virtual ~WebLibrary() = default;
    // A page in `profile`, with no bridge to native code, no local file access and no disk cache.
    virtual std::unique_ptr<WebContent> createContent(QWidget *parent, WebProfile profile,
                                                      WebContent::Events events) = 0;
    // A window of its own titled `title`, in a private profile, showing `url` until the page reaches an address
    // under `redirectPrefix` (`finished` hears it) or the window is closed (`finished` hears
    // nothing). `finished` is called once.
    virtual void presentRedirectWindow(const QString &title, const QUrl &url, const QUrl &redirectPrefix,
                                       std::function<void(const std::optional<QUrl> &)> finished) = 0;

    // Starts the engine with the profiles pages are made in, so that the first page does not wait
    // for it, one step per call (the engine with its first profile, then the other), each short
    // enough for a turn of the event loop; false once nothing is left to do. Nothing is loaded and
    // no page is made.
    virtual bool warmUp() = 0;

    // The member signed out: the site profile's cookies, storage and cache go with their session
    // (pages still open keep the old profile until they close), and the isolated profile's cookies.
    virtual void forgetSiteSession() = 0;

    // Loaded on first use; null (logged) when the library cannot be found or loaded.
    static WebLibrary *instance();
    // forgetSiteSession() when the library is loaded; a process that showed no page has nothing
    // to forget, and does not load the engine for it.
    static void forgetSiteSessionIfLoaded();
};

#define QuorviaWebLibrary_iid "org.quorvia.WebLibrary/2"
Q_DECLARE_INTERFACE(WebLibrary, QuorviaWebLibrary_iid)
