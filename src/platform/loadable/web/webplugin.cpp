#include "webplugin.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <algorithm>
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

QWebEngineProfile *&siteProfile()
{
    static QWebEngineProfile *site = nullptr;
    return site;
}

QWebEngineProfile *isolatedProfile()
{
    static QWebEngineProfile *isolated = makeProfile(false);
    return isolated;
}

QWebEngineProfile *profileFor(WebProfile which)
{
    if (which == WebProfile::Isolated)
        return isolatedProfile();
    QWebEngineProfile *&site = siteProfile();
    if (!site)
        site = makeProfile(true);
    return site;
}

// Every page made here, so that a profile retired at sign-out is deleted once none uses it: an
// off-the-record profile keeps its local storage for as long as it exists.
QList<QPointer<QWebEnginePage>> &livePages()
{
    static QList<QPointer<QWebEnginePage>> pages;
    return pages;
}

QList<QWebEngineProfile *> &retiredProfiles()
{
    static QList<QWebEngineProfile *> retired;
    return retired;
}

void deleteUnusedRetiredProfiles()
{
    livePages().removeIf([](const QPointer<QWebEnginePage> &page) { return page.isNull(); });
    retiredProfiles().removeIf([](QWebEngineProfile *profile) {
        const bool used =
            std::any_of(livePages().cbegin(), livePages().cend(),
                        [profile](const QPointer<QWebEnginePage> &page) { return page && page->profile() == profile; });
        if (!used)
            delete profile;
        return !used;
    });
}

void registerPage(QWebEnginePage *page)
{
    // Pages gone since are dropped here too, so a long session's list holds only the pages alive.
    livePages().removeIf([](const QPointer<QWebEnginePage> &live) { return live.isNull(); });
    livePages().append(page);
    // After the page's own destruction has finished, which the profile must outlive.
    QObject::connect(page, &QObject::destroyed, QCoreApplication::instance(), [] {
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            if (!retiredProfiles().isEmpty())
                deleteUnusedRetiredProfiles();
        });
    });
}

// Qt's web channel client, read from its resource once for every page; empty when it is missing.
const QString &webChannelScript()
{
    static const QString source = [] {
        QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return source;
}

// What the page's Escape watcher calls, over the web channel of the application's script world:
// page scripts live in another world and can neither see nor call it.
class EscapeBridge : public QObject
{
    Q_OBJECT
public:
    explicit EscapeBridge(std::function<void()> unused, QObject *parent)
        : QObject(parent)
        , m_unused(std::move(unused))
    {
    }

    // The page left an Escape unused.
    Q_INVOKABLE void escapeUnused()
    {
        if (m_unused)
            m_unused();
    }

private:
    std::function<void()> m_unused;
};

// The page: every navigation, load event and message of its scripts goes to the view that owns it,
// through the page's own copy of what the view asked to hear. The page is the view's child and
// outlives the view's members while the view is torn down, and events still come then.
class ContentPage : public QWebEnginePage
{
public:
    ContentPage(QWebEngineProfile *profile, QObject *parent, WebContent::Events events)
        : QWebEnginePage(profile, parent)
        , m_events(std::move(events))
    {
        registerPage(this);
        watchEscape();
        connect(this, &QWebEnginePage::loadStarted, this, [this] {
            if (m_events.loadStarted)
                m_events.loadStarted();
        });
        connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            if (m_events.loadFinished)
                m_events.loadFinished(ok);
        });
        connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
            if (m_events.urlChanged)
                m_events.urlChanged(url);
        });
        connect(this, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
            if (m_events.titleChanged)
                m_events.titleChanged(title);
        });
        connect(this, &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                    if (status != QWebEnginePage::NormalTerminationStatus && m_events.processEnded)
                        m_events.processEnded(exitCode);
                });
    }

    // A page's request for a new window opens the address here instead.
    void openFromNewWindow(const QUrl &url)
    {
        if (!m_events.acceptNewWindow || m_events.acceptNewWindow(url))
            load(url);
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        return !m_events.acceptNavigation || m_events.acceptNavigation(url, type == NavigationTypeTyped, isMainFrame);
    }

    QWebEnginePage *createWindow(WebWindowType) override;

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override
    {
        if (m_events.consoleMessage)
            m_events.consoleMessage(level == ErrorMessageLevel, message, lineNumber, sourceID);
    }

private:
    // The engine hands a key back to the widgets when the page did not take it, but never an
    // Escape the page was given, used or not. A script of our own, in the application's world apart
    // from the page's scripts, watches each Escape until its key comes up and calls the bridge
    // when nothing used it. Used is: a listener of the page that ran for it (on key down or up,
    // whatever it did with the event), a cancelled key, a focus or a field's value that changed,
    // an element that changed or went (a menu closing), a dialog that Escape cancelled or closed, a
    // full-screen element; a key that ends an input method's composition is never Back. Only a
    // modal dialog takes Escape by itself; a dialog merely open does not. A small script in the
    // page's world tells it which listeners ran for Escape (one whose code names the key, inline
    // handlers of the page's markup among them; a listener for other keys is not one); a page can
    // only make a key count as used that way. Only keys the member pressed count: an Escape a page
    // script made up never goes Back.
    void watchEscape()
    {
        auto *channel = new QWebChannel(this);
        channel->registerObject(QStringLiteral("escape"),
                                new EscapeBridge(
                                    [this] {
                                        if (m_events.escapeUnused)
                                            m_events.escapeUnused();
                                    },
                                    channel));
        setWebChannel(channel, QWebEngineScript::ApplicationWorld);

        const QString &channelScript = webChannelScript();
        if (channelScript.isEmpty())
            return;
        addScript(QStringLiteral("quorvia-webchannel"), QWebEngineScript::ApplicationWorld, channelScript);
        addScript(QStringLiteral("quorvia-escape-listeners"), QWebEngineScript::MainWorld,
                  QStringLiteral(R"((function () {
    // Whether a listener is one for Escape: its code names the key (by name or by its code 27). A
    // listener whose code cannot be read (a bound function) may be one.
    var forEscape = new WeakMap();
    var namesEscape = function (listener) {
        if (!forEscape.has(listener)) {
            var code = '';
            try {
                code = String(typeof listener === 'function' ? listener : listener.handleEvent);
            } catch (e) {
                code = '[native code]';
            }
            forEscape.set(listener, /\[native code\]|\bEsc(ape)?\b|\b27\b/.test(code));
        }
        return forEscape.get(listener);
    };
    var heard = function (event, listener) {
        if (event && event.isTrusted && event.key === 'Escape' && namesEscape(listener))
            document.dispatchEvent(new Event('quorvia-escape-heard'));
    };
    var keyType = function (type) { return type === 'keydown' || type === 'keyup'; };
    var wrappers = new WeakMap();
    var wrapped = new WeakSet();
    var wrap = function (listener) {
        if (!listener || (typeof listener !== 'function' && typeof listener !== 'object') || wrapped.has(listener))
            return listener;
        var wrapper = wrappers.get(listener);
        if (!wrapper) {
            wrapper = function (event) {
                heard(event, listener);
                return typeof listener === 'function' ? listener.apply(this, arguments)
                                                      : listener.handleEvent(event);
            };
            wrappers.set(listener, wrapper);
            wrapped.add(wrapper);
        }
        return wrapper;
    };
    var add = EventTarget.prototype.addEventListener;
    var remove = EventTarget.prototype.removeEventListener;
    EventTarget.prototype.addEventListener = function (type, listener, options) {
        return add.call(this, type, keyType(type) ? wrap(listener) : listener, options);
    };
    EventTarget.prototype.removeEventListener = function (type, listener, options) {
        return remove.call(this, type, keyType(type) && listener ? (wrappers.get(listener) || listener) : listener,
                           options);
    };
    [window, Document.prototype, HTMLElement.prototype].forEach(function (owner) {
        ['onkeydown', 'onkeyup'].forEach(function (name) {
            var property = Object.getOwnPropertyDescriptor(owner, name);
            if (!property || !property.set)
                return;
            Object.defineProperty(owner, name, {
                configurable: true, enumerable: property.enumerable,
                get: function () { return property.get.call(this); },
                set: function (handler) { property.set.call(this, typeof handler === 'function' ? wrap(handler) : handler); }
            });
        });
    });
    // A handler written in the page's markup (onkeydown="...") is set without the setter above:
    // wrapped on its way, before it runs.
    ['keydown', 'keyup'].forEach(function (type) {
        add.call(window, type, function (event) {
            if (!event.isTrusted || event.key !== 'Escape')
                return;
            event.composedPath().forEach(function (node) {
                var handler = node['on' + type];
                if (typeof handler === 'function' && !wrapped.has(handler))
                    node['on' + type] = handler;
            });
        }, true);
    });
})();)"));
        addScript(QStringLiteral("quorvia-escape"), QWebEngineScript::ApplicationWorld, QStringLiteral(R"((function () {
    var bridge = null;
    if (typeof QWebChannel !== 'undefined' && typeof qt !== 'undefined' && qt.webChannelTransport)
        new QWebChannel(qt.webChannelTransport, function (channel) { bridge = channel.objects.escape; });
    var current = null;
    var valueOf = function (element) {
        return element && 'value' in element ? String(element.value) : null;
    };
    // Changes of the page's body: an element whose attributes changed or that went.
    var observer = new MutationObserver(function (records) { note(records); });
    var note = function (records) {
        if (!current)
            return;
        records.forEach(function (record) {
            var inHead = document.head && document.head.contains(record.target);
            if (!inHead && (record.type === 'attributes' || record.removedNodes.length > 0))
                current.used = true;
        });
    };
    var decide = function () {
        var key = current;
        if (!key || key.decided)
            return;
        key.decided = true;
        note(observer.takeRecords());
        observer.disconnect();
        current = null;
        var active = document.activeElement;
        if (key.used || key.down.defaultPrevented || (key.up && key.up.defaultPrevented) || key.composing ||
            active !== key.active || valueOf(active) !== key.value || !!document.fullscreenElement)
            return;
        if (bridge)
            bridge.escapeUnused();
    };
    document.addEventListener('quorvia-escape-heard', function () {
        if (current)
            current.used = true;
    }, true);
    ['cancel', 'close'].forEach(function (type) {
        addEventListener(type, function () {
            if (current)
                current.used = true;
        }, true);
    });
    addEventListener('keydown', function (event) {
        if (!event.isTrusted || event.key !== 'Escape' || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey)
            return;
        if (event.repeat) {
            if (current)
                current.used = true;
            return;
        }
        if (current)
            decide();
        observer.takeRecords();
        current = {
            down: event, up: null, used: false, decided: false,
            composing: event.isComposing || event.keyCode === 229,
            active: document.activeElement, value: valueOf(document.activeElement)
        };
        observer.observe(document, { subtree: true, childList: true, attributes: true });
    }, true);
    // A key whose release never comes here is decided when the focus leaves the page, not after a
    // while: a busy machine may bring the release (and an input method's word with it) late.
    addEventListener('blur', function (event) {
        if (event.target === window && current)
            decide();
    }, true);
    addEventListener('keyup', function (event) {
        if (!event.isTrusted || event.key !== 'Escape' || !current)
            return;
        current.up = event;
        if (event.isComposing)
            current.composing = true;
        // Once the page's own listeners of the release have run.
        setTimeout(decide, 0);
    }, true);
})();)"));
    }

    // A script of ours, run in `world` as each document (a frame's too) is created.
    void addScript(const QString &name, quint32 world, const QString &source)
    {
        QWebEngineScript script;
        script.setName(name);
        script.setWorldId(world);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setRunsOnSubFrames(true);
        script.setSourceCode(source);
        scripts().insert(script);
    }

    const WebContent::Events m_events;
};

// Receives a "new window" navigation and hands its address to the page that asked.
class WindowCatcher : public QWebEnginePage
{
public:
    WindowCatcher(QWebEngineProfile *profile, ContentPage *opener)
        : QWebEnginePage(profile, opener)
        , m_opener(opener)
    {
        registerPage(this);
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (m_opener)
            m_opener->openFromNewWindow(url);
        deleteLater();
        return false;
    }

private:
    QPointer<ContentPage> m_opener;
};

QWebEnginePage *ContentPage::createWindow(WebWindowType)
{
    return new WindowCatcher(profile(), this);
}

class ContentView : public QWebEngineView, public WebContent
{
public:
    ContentView(QWidget *parent, WebProfile profile, Events events)
        : QWebEngineView(parent)
        , m_page(new ContentPage(profileFor(profile), this, std::move(events)))
    {
        setPage(m_page);
    }

    QWidget *widget() override { return this; }
    void load(const QUrl &url) override { m_page->load(url); }
    void setHtml(const QString &html, const QUrl &baseUrl) override { m_page->setHtml(html, baseUrl); }
    void stop() override { m_page->triggerAction(QWebEnginePage::Stop); }
    bool canGoBack() const override { return m_page->history()->canGoBack(); }
    bool canGoForward() const override { return m_page->history()->canGoForward(); }
    void back() override { m_page->history()->back(); }
    void forward() override { m_page->history()->forward(); }
    QUrl url() const override { return m_page->url(); }
    QString title() const override { return m_page->title(); }

private:
    ContentPage *m_page;
};

// Stops every request under the redirect address and hands the first one over.
class RedirectCatcher : public QWebEngineUrlRequestInterceptor
{
public:
    RedirectCatcher(QUrl prefix, std::function<void(const QUrl &)> caught, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_prefix(std::move(prefix))
        , m_caught(std::move(caught))
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (url.scheme() == m_prefix.scheme() && url.host() == m_prefix.host() && url.port() == m_prefix.port() &&
            url.path().startsWith(m_prefix.path())) {
            info.block(true);
            // Leave the engine's callback before the window goes away.
            QTimer::singleShot(0, this, [this, url] { m_caught(url); });
        }
    }

private:
    QUrl m_prefix;
    std::function<void(const QUrl &)> m_caught;
};

class RedirectWindow : public QWebEngineView
{
public:
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (onClose)
            std::exchange(onClose, nullptr)();
        QWebEngineView::closeEvent(event);
        // The page goes at once, not with the window later: closing the client with this window
        // open then waits for no page of it.
        if (QWebEnginePage *shown = page(); shown && shown->parent() == this) {
            shown->triggerAction(QWebEnginePage::Stop);
            delete shown;
        }
    }
};

}

std::unique_ptr<WebContent> WebPlugin::createContent(QWidget *parent, WebProfile profile, WebContent::Events events)
{
    return std::make_unique<ContentView>(parent, profile, std::move(events));
}

bool WebPlugin::warmUp()
{
    // The first profile starts the engine itself (its processes, its network service). The site
    // profile holds nothing of a member until a page with the login token opens in it.
    static const WebProfile steps[] = {WebProfile::Site, WebProfile::Isolated};
    static size_t done = 0;
    if (done == std::size(steps))
        return false;
    profileFor(steps[done++]);
    return true;
}

void WebPlugin::forgetSiteSession()
{
    isolatedProfile()->cookieStore()->deleteAllCookies();
    QWebEngineProfile *site = std::exchange(siteProfile(), nullptr);
    if (!site)
        return;
    // Pages still open (closing with the member's shell) keep the old profile, emptied of its
    // cookies and cache; the next page gets a new one, without the member's storage.
    site->cookieStore()->deleteAllCookies();
    site->clearHttpCache();
    site->clearAllVisitedLinks();
    retiredProfiles().append(site);
    deleteUnusedRetiredProfiles();
}

void WebPlugin::presentRedirectWindow(const QString &title, const QUrl &url, const QUrl &redirectPrefix,
                                      std::function<void(const std::optional<QUrl> &)> finished)
{
    // A private profile: nothing of the pages is kept on disk.
    auto *window = new RedirectWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The profile must outlive its page, which goes with the window.
    auto *profile = new QWebEngineProfile;
    QObject::connect(window, &QObject::destroyed, profile, &QObject::deleteLater);
    auto *page = new QWebEnginePage(profile, window);
    window->setPage(page);
    auto done = std::make_shared<std::function<void(const std::optional<QUrl> &)>>(std::move(finished));
    auto finish = [done](const std::optional<QUrl> &result) {
        if (*done)
            std::exchange(*done, nullptr)(result);
    };
    window->onClose = [finish] { finish(std::nullopt); };
    profile->setUrlRequestInterceptor(new RedirectCatcher(
        redirectPrefix,
        [window, finish](const QUrl &caught) {
            window->onClose = nullptr;
            finish(caught);
            window->close();
        },
        profile));
    window->resize(480, 640);
    window->setWindowTitle(title);
    window->load(url);
    window->show();
}

#include "webplugin.moc"
