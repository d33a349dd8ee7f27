#pragma once

#include "core/pushrouter.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <optional>

#include "platform/ui/navigationcontroller.h"
#include "shell/sidepanelshell.h"
class PushService;
class SidePanelController;
class UrlCache;
class ViewController;

// The application's one window, phone-sized: the root navigation stack with, above everything,
// the 20-point status strip.
class ApplicationWindow;

// The application delegate: the launch sequence (push registration, the phrase dictionary, the
// signed-in or splash start, the URL cache), push routing into a fresh shell, and the save at
// termination.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    // `pushService` hands out the device token and pushes (the process-wide one by default).
    explicit AppDelegate(PushService *pushService = nullptr, QObject *parent = nullptr);
    ~AppDelegate() override;

    static AppDelegate *current();

    // The launch sequence; `launchPayload` is the push the client was started with.
    bool didFinishLaunching(const std::optional<QVariantMap> &launchPayload = std::nullopt);
    // Saves the local store and closes the Facebook session (its cached token stays).
    void applicationWillTerminate();
    // For the end of the process, once the application loop has ended and nothing is on screen:
    // runs that loop once more until the keyring has answered every change (a sign-out's
    // removals: one left unsaved would leave the secret behind), at most `timeoutMs`. True when
    // every change was saved.
    static bool saveSecretsBeforeExit(int timeoutMs = 5000);
    // Opens the shell a push names: a new shell with the push's screen above it.
    void openShellForPush(const PushRoute &route);

    ViewController *window() const;
    // The window's root navigation stack (bar hidden).
    NavigationController *rootNavigationController() const { return m_rootNavigation; }
    // The centre panel's stack (signed-in start, push) or the splash's stack (signed-out start).
    NavigationController *navigationController() const { return m_navigationController; }
    QWidget *statusStrip() const;
    UrlCache *urlCache() const { return m_urlCache; }

signals:
    // A push opened a shell (with the screen it names, if any, above it).
    void pushShellOpened(SidePanelController *container);

private:
    void setRoot(NavigationController *root);
    // The launch once the phrases of the last session are at hand: the first screen.
    void continueLaunch(const std::optional<QVariantMap> &launchPayload);
    // The signed-in shell, the sign-in screen (the flag says signed in, the keyring holds no
    // token) or the splash, as root; `built` is a shell made while the keyring was read.
    void startSession(bool signedIn, const std::optional<QVariantMap> &launchPayload,
                      std::optional<SidePanelShell> built = std::nullopt);
    // The launch's keyring read has ended: the shell built meanwhile goes up, or the sign-in.
    void secretsRead();
    static bool hasLoginToken();

    PushService *m_pushService;
    ApplicationWindow *m_window = nullptr;
    QPointer<NavigationController> m_rootNavigation;
    QPointer<NavigationController> m_navigationController;
    UrlCache *m_urlCache = nullptr;
    std::optional<SidePanelShell> m_waitingShell;
    std::optional<QVariantMap> m_waitingPayload;
};
