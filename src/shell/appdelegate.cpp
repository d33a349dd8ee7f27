#include "shell/appdelegate.h"

#include "core/entitystore.h"
#include "core/facebooksessioncontroller.h"
#include "core/phrases.h"
#include "core/secretsgate.h"
#include "platform/httpclient.h"
#include "platform/networkactivity.h"
#include "platform/pushservice.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/drafts.h"
#include "platform/ui/facebookdialog.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/phonelayout.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/webwarmup.h"
#include "platform/urlcache.h"
#include "shell/logging.h"
#include "shell/loginviewcontroller.h"
#include "shell/routeopener.h"
#include "shell/sidepanelshell.h"
#include "shell/splashviewcontroller.h"

#include <QApplication>
#include <QCloseEvent>
#include <QNetworkAccessManager>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

class ApplicationWindow : public ViewController
{
public:
    ApplicationWindow()
    {
        setWindowTitle(QStringLiteral("Quorvia"));
        setAutoFillBackground(true);
        // Beside the phone's screen when the window is wider than a phone.
        setPalette(QPalette(QColor(0x2b, 0x2b, 0x2b)));
        // The screens are laid out for a phone screen as tall as the window: a taller window shows
        // more of every screen, a wider one shows the phone's width centred, and a window shorter or
        // narrower than a phone (on a small screen) scrolls it.
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("phoneScroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(false);
        m_scroll->setFocusPolicy(Qt::NoFocus);
        m_canvas = new QWidget;
        m_canvas->setAutoFillBackground(true);
        m_canvas->setPalette(palette());
        m_scroll->setWidget(m_canvas);
        for (QScrollBar *bar : {m_scroll->verticalScrollBar(), m_scroll->horizontalScrollBar()})
            connect(bar, &QScrollBar::valueChanged, this, [this] { placeStrip(); });
        m_scroll->viewport()->setAutoFillBackground(true);
        m_scroll->viewport()->setPalette(palette());
        m_phone = new QWidget(m_canvas);
        m_phone->setObjectName(QStringLiteral("phoneScreen"));
        m_phone->setAutoFillBackground(true);
        m_phone->setPalette(QPalette(Qt::white));
        m_phone->setGeometry(QRect(QPoint(), DefaultSize));
        resize(DefaultSize);
        m_layout = new PhoneLayout(this, DefaultSize, QStringLiteral("window"));
        m_layout->restore();
        placePhone();
    }

    void setRootViewController(ViewController *root)
    {
        if (m_root == root)
            return;
        if (m_root)
            m_root->removeFromParentViewController();
        m_root = root;
        if (root) {
            root->setGeometry(m_phone->rect());
            addChildViewController(root, m_phone);
            root->show();
        }
        if (m_strip)
            m_strip->raise();
    }

    void addStatusStrip()
    {
        if (m_strip)
            return;
        // Over everything in the window, at the top of the phone wherever it is scrolled to.
        m_strip = new QWidget(this);
        m_strip->setObjectName(QStringLiteral("statusStrip"));
        m_strip->setAutoFillBackground(true);
        m_strip->setPalette(QPalette(QColor(0, 0, 0, qRound(0.8 * 255))));
        m_strip->setAttribute(Qt::WA_TransparentForMouseEvents);
        addActivityMark();
        placeStrip();
        m_strip->show();
        m_strip->raise();
    }

    QWidget *statusStrip() const { return m_strip; }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // A draft anywhere in the client, and the forms the session keeps unsent, are asked about
        // first; the window closes once the member threw them away.
        if (Drafts::heldIn(this) || Drafts::unsentForms(this) > 0) {
            event->ignore();
            QPointer<ApplicationWindow> self(this);
            Drafts::confirmEnding(this, [self] {
                if (self)
                    self->close();
            });
            return;
        }
        ViewController::closeEvent(event);
        if (!event->isAccepted())
            return;
        // The client is this window: its other windows (an external sign-in page, a dialog) go
        // with it, and the application ends even while one of them is open. After this event,
        // so the window has finished closing.
        QTimer::singleShot(0, qApp, [] {
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        });
    }

    void resizeEvent(QResizeEvent *event) override
    {
        ViewController::resizeEvent(event);
        if (!m_layout)
            return;
        placePhone();
    }

private:
    void placePhone()
    {
        m_scroll->setGeometry(rect());
        // The scroll bars take room only when the window is smaller than the phone.
        const bool shortWindow = height() < DefaultSize.height();
        const bool narrowWindow = width() < DefaultSize.width();
        const int bar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
        const QSize room(width() - (shortWindow ? bar : 0), height() - (narrowWindow ? bar : 0));
        // As tall as the room the window has (a sideways bar takes its part), a phone's at least.
        const QSize phone(DefaultSize.width(), qMax(DefaultSize.height(), room.height()));
        m_canvas->resize(room.expandedTo(phone));
        m_phone->setGeometry(QRect(QPoint(qMax(0, (m_canvas->width() - phone.width()) / 2), 0), phone));
        if (m_root)
            m_root->setGeometry(m_phone->rect());
        placeStrip();
    }

    // The network-activity mark at the strip's left end: it spins while any request of the member
    // runs, and stays a moment after the last one, so requests in a row do not make it blink.
    void addActivityMark()
    {
        m_activityMark = new ActivityIndicator(ActivityIndicator::Style::White, m_strip);
        m_activityMark->setObjectName(QStringLiteral("networkActivity"));
        m_activityMark->setAccessibleName(QStringLiteral("Loading"));
        // A little smaller than the strip, as a phone's status bar draws it.
        const int side = StatusBarHeight - 6;
        m_activityMark->setGeometry(QRect(8, (StatusBarHeight - side) / 2, side, side));
        m_activityLinger.setSingleShot(true);
        m_activityLinger.setInterval(ActivityLingerMs);
        connect(&m_activityLinger, &QTimer::timeout, m_activityMark, [mark = m_activityMark] {
            if (!NetworkActivity::shared().isBusy())
                mark->stopAnimating();
        });
        // Held by the timer, a member: the window's children go after its members, and one may
        // still start a request as it goes (a feed cell sends the like it was holding back).
        connect(&NetworkActivity::shared(), &NetworkActivity::busyChanged, &m_activityLinger,
                [this](bool busy) { showActivity(busy); });
        showActivity(NetworkActivity::shared().isBusy());
    }

    void showActivity(bool busy)
    {
        if (busy) {
            m_activityLinger.stop();
            m_activityMark->startAnimating();
        } else {
            m_activityLinger.start();
        }
    }

    void placeStrip()
    {
        if (m_strip)
            m_strip->setGeometry(QRect(m_phone->mapTo(this, QPoint()), QSize(m_phone->width(), StatusBarHeight)));
    }

    QScrollArea *m_scroll = nullptr;
    QWidget *m_canvas = nullptr;
    QWidget *m_phone = nullptr;
    PhoneLayout *m_layout = nullptr;
    QPointer<ViewController> m_root;
    QPointer<QWidget> m_strip;
    static constexpr int ActivityLingerMs = 250;
    ActivityIndicator *m_activityMark = nullptr;
    QTimer m_activityLinger;
};

namespace {
QPointer<AppDelegate> &currentDelegate()
{
    static QPointer<AppDelegate> delegate;
    return delegate;
}
}

AppDelegate::AppDelegate(PushService *pushService, QObject *parent)
    : QObject(parent)
    , m_pushService(pushService ? pushService : &PushService::shared())
{
    currentDelegate() = this;
}

AppDelegate::~AppDelegate()
{
    PushRouter::shared().setShellOpener({});
    if (m_waitingShell) {
        // Gone before the keyring answered: what the shell asked for goes with it.
        SecretsGate::dropWaiting();
        delete m_waitingShell->container;
    }
    delete m_window;
}

AppDelegate *AppDelegate::current()
{
    return currentDelegate();
}

ViewController *AppDelegate::window() const
{
    return m_window;
}

QWidget *AppDelegate::statusStrip() const
{
    return m_window ? m_window->statusStrip() : nullptr;
}

void AppDelegate::setRoot(NavigationController *root)
{
    m_rootNavigation = root;
    m_window->setRootViewController(root);
    // The web engine may start once this screen is drawn and the window rests.
    WebWarmUp::firstScreenShown();
}

bool AppDelegate::didFinishLaunching(const std::optional<QVariantMap> &launchPayload)
{
    // Secrets are read once, from the very start: the keyring answers while the window, the
    // phrases and the first screen are made.
    SecretStore &secrets = SecretStore::shared();
    secrets.startLoading();
    // So are the phrases of the last session, parsed on a worker while the window is made and shown.
    MultiLanguage::loadAside(MultiLanguage::FileName);

    // 1. Pushes: the router keeps the device token and routes what arrives.
    PushRouter &router = PushRouter::shared();
    router.attach(*m_pushService);
    router.setShellOpener([this](const PushRoute &route) { openShellForPush(route); });
    m_pushService->registerForRemoteNotifications(PushService::Badge | PushService::Sound | PushService::Alert);
    FacebookDialog::install();

    // 2. The window.
    m_window = new ApplicationWindow;
    m_window->show();
    // A second start of the client hands over to this one: the window comes forward.
    connect(m_pushService, &PushService::activationRequested, m_window, [window = m_window] {
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
    });

    // 8. The shared URL cache: API answers stay out of its disk part.
    m_urlCache = new UrlCache;
    HttpClient::shared().networkAccessManager()->setCache(m_urlCache);

    // 10. The status strip, once.
    m_window->addStatusStrip();

    // 12. The keyboard manager is off until a form screen wants it.
    KeyboardManager &keyboard = KeyboardManager::sharedManager();
    keyboard.setEnable(false);
    keyboard.setEnableAutoToolbar(false);
    keyboard.setShouldToolbarUsesTextFieldTintColor(true);

    // The first screen shows the phrases of the last session: it is made once they are read, and the
    // window keeps drawing meanwhile.
    if (!MultiLanguage::whenRead(MultiLanguage::FileName, this,
                                 [this, launchPayload] { continueLaunch(launchPayload); }))
        continueLaunch(launchPayload);
    return true;
}

void AppDelegate::continueLaunch(const std::optional<QVariantMap> &launchPayload)
{
    SecretStore &secrets = SecretStore::shared();
    // 3-4. Phrases from the last session, no badge.
    Phrases::setPhraseDict(MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName));
    m_pushService->setBadge(0);

    // 5-7. Signed in (by the stored flag): the shell; otherwise the splash.
    const bool signedIn = Settings::standard().boolForKey(QStringLiteral("isUserLoginCompleted"));
    if (signedIn && !secrets.isLoaded()) {
        // The keyring is still answering: the shell and its first screen are built meanwhile,
        // out of sight, and whatever needs a secret (the requests that carry the token, the chat
        // socket) waits at the gate until the read has ended (secretsRead).
        SecretsGate::hold();
        m_waitingShell = SidePanelShell::build();
        m_waitingPayload = launchPayload;
        // Told after this returns, never in the middle of the build above.
        secrets.whenLoaded(this, [this] { QTimer::singleShot(0, this, &AppDelegate::secretsRead); });
    } else {
        startSession(signedIn, launchPayload);
    }
}

void AppDelegate::secretsRead()
{
    std::optional<SidePanelShell> shell = std::exchange(m_waitingShell, std::nullopt);
    const std::optional<QVariantMap> payload = std::exchange(m_waitingPayload, std::nullopt);
    if (!shell)
        return;
    if (hasLoginToken()) {
        startSession(true, payload, *shell);
        SecretsGate::open();
    } else {
        // Nothing the shell asked for goes out without its token, and the shell goes.
        SecretsGate::dropWaiting();
        delete shell->container;
        startSession(true, payload);
    }
}

bool AppDelegate::hasLoginToken()
{
    return !SecretStore::shared().value(SecretStore::Token).value_or(QString()).isEmpty();
}

void AppDelegate::startSession(bool signedIn, const std::optional<QVariantMap> &launchPayload,
                               std::optional<SidePanelShell> built)
{
    Settings &settings = Settings::standard();
    // A flag without a token (the keyring lost or emptied) would send every request unsigned: the
    // member signs in again.
    const bool tokenLost = signedIn && !hasLoginToken();
    // The Facebook session reads its cached token when made: after the secrets are in.
    FacebookSessionController::shared().setAlertPresenter(
        [](const QString &title, const QString &message) { Alert::show(title, message); });
    if (tokenLost) {
        qCWarning(lcShell) << "signed in, but the keyring holds no login token: back to the sign-in screen";
        settings.setBool(QStringLiteral("isUserLoginCompleted"), false);
        settings.synchronize();
        signedIn = false;
    }
    if (signedIn) {
        const SidePanelShell shell = built ? *built : SidePanelShell::build();
        m_navigationController = shell.centerNavigation;
        auto *root = new NavigationController(shell.container);
        root->setNavigationBarHidden(true);
        setRoot(root);
        if (launchPayload)
            PushRouter::shared().didReceiveRemoteNotification(*launchPayload, PushService::AppState::Inactive);
    } else if (tokenLost) {
        auto *login = new LoginViewController;
        auto *root = new NavigationController(login);
        root->setNavigationBarHidden(true);
        m_navigationController = root;
        setRoot(root);
        Alert::show(QStringLiteral("Please sign in again"),
                    QStringLiteral("Your sign-in could not be read from the keyring."), login);
    } else {
        auto *root = new NavigationController(new SplashViewController);
        root->setNavigationBarHidden(true);
        m_navigationController = root;
        setRoot(root);
    }
}

void AppDelegate::openShellForPush(const PushRoute &route)
{
    if (!m_rootNavigation) {
        qCWarning(lcShell) << "a push arrived before the window: not opened";
        return;
    }
    // The push's screens take the place of every screen of the window: a draft among them is asked
    // about first, and the push opens once the member threw it away.
    if (Drafts::heldIn(m_rootNavigation)) {
        QPointer<AppDelegate> self(this);
        Drafts::confirmLeaving(m_rootNavigation, [self, route] {
            if (self)
                self->openShellForPush(route);
        });
        return;
    }
    const SidePanelShell shell = SidePanelShell::build(Routes::homeFeedOfShell(route.needToShowFriendRequest));
    m_navigationController = shell.centerNavigation;
    QList<ViewController *> stack{shell.container};
    if (route.screen) {
        if (ViewController *screen = RouteOpener::make(*route.screen))
            stack.append(screen);
        else
            qCInfo(lcShell).noquote() << route.screen->screen << "is not available: the push opens the shell only";
    }
    m_rootNavigation->setViewControllers(stack, false);
    emit pushShellOpened(shell.container);
}

void AppDelegate::applicationWillTerminate()
{
    // Nothing on screen waits for what follows: the store's last write, the keyring.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    EntityStore::shared().saveBeforeEnd();
    // The settings and the phrase file written aside reach the disk before the process ends.
    Settings::standard().flush();
    MultiLanguage::flush();
    FacebookSessionController::shared().applicationWillTerminate();
}

bool AppDelegate::saveSecretsBeforeExit(int timeoutMs)
{
    SecretStore &secrets = SecretStore::shared();
    if (!secrets.hasPendingChanges())
        return true;
    // The application loop itself, not one nested in it: the keyring's answers come through it.
    QObject context;
    secrets.whenSaved(&context, [] { QCoreApplication::exit(0); });
    QTimer::singleShot(timeoutMs, &context, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    const bool saved = !secrets.hasPendingChanges();
    if (!saved)
        qCWarning(lcShell) << "The keyring did not take every change before the end";
    return saved;
}
