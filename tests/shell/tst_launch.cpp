// Start-up: the splash and the way to the sign-in screen, a signed-in start, the launch push,
// the URL cache and the save at termination.
#include "apptesting.h"
#include "support/latekeyring.h"
#include "support/testsupport.h"

#include "application.h"
#include "core/entitystore.h"
#include "core/phrases.h"
#include "fixture-site/fixturesite.h"
#include "platform/httpclient.h"
#include "platform/networkactivity.h"
#include "platform/paths.h"
#include "platform/propertylist.h"
#include "platform/pushservice.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"
#include "platform/ui/loadablelibrary.h"
#include "platform/ui/medialibrary.h"
#include "platform/ui/weblibrary.h"
#include "platform/urlcache.h"
#include "shell/appdelegate.h"
#include "shell/loginviewcontroller.h"
#include "shell/splashviewcontroller.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkCacheMetaData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <thread>

using namespace apptesting;

namespace {

const QString SettingsPage = QStringLiteral("/accountapi/setting/");

// Stands for a screen of a later module that a push names; it keeps the values it was made with.
class NamedScreen : public ViewController
{
public:
    explicit NamedScreen(const QVariantMap &values)
        : values(values)
    {
    }
    QVariantMap values;
};

QVariantMap mailPush()
{
    return QJsonDocument::fromJson(
               R"({"aps": {"action": {"route": "mail/thread", "request": {"user_id": 2, "thread_id": 15}}}})")
        .object()
        .toVariantMap();
}

using testsupport::LateKeyring;

// The status strip is the topmost view of the window.
bool stripOnTop(const AppDelegate &delegate)
{
    QWidget *top = nullptr;
    for (QObject *child : delegate.window()->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child); widget && widget->isVisible())
            top = widget;
    }
    return top && top == delegate.statusStrip();
}

}

class TestLaunch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Animations::setDurationScale(0);
        Application::registerScreens();
        m_site = testsupport::startSite();
    }

    void init()
    {
        clearSettings();
        QVERIFY(quiet());
        MultiLanguage::flush(); // nothing of the previous test is still being written
        QFile::remove(MultiLanguage::pathForFile(MultiLanguage::FileName));
    }

    void firstStartShowsTheSplashThenTheSignInScreen()
    {
        // A slow settings answer moves the sign-in screen later: it comes 3 s after the answer.
        fixture::Response slow = fixture::Response::json(QJsonObject{
            {QStringLiteral("display_fb"), QStringLiteral("1")},
            {QStringLiteral("app_id"), fixture::session::FacebookAppId},
            {QStringLiteral("phrases"), QJsonObject{{QStringLiteral("user.login_button"), QStringLiteral("Log in")}}}});
        slow.delayMs = 1000;
        m_site->scriptNext(SettingsPage, slow);

        PushService push;
        push.setBadge(7);
        AppDelegate delegate(&push);
        QElapsedTimer sinceLaunch;
        sinceLaunch.start();
        QVERIFY(delegate.didFinishLaunching());

        NavigationController *root = delegate.rootNavigationController();
        QVERIFY(root);
        QVERIFY(root->isNavigationBarHidden());
        QCOMPARE(root->viewControllers().size(), 1);
        QVERIFY(qobject_cast<SplashViewController *>(root->topViewController()));
        QCOMPARE(delegate.navigationController(), root);
        QCOMPARE(push.badge(), 0);
        QVERIFY(delegate.statusStrip());
        QCOMPARE(delegate.statusStrip()->geometry(), QRect(0, 0, 320, 20));
        QCOMPARE(delegate.window()->size(), QSize(320, 568));
        QCOMPARE(HttpClient::shared().networkAccessManager()->cache(), delegate.urlCache());

        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginViewController *>(root->topViewController()),
                                 testsupport::EventTimeoutMs);
        // A timer may fire up to 5% early (Qt's coarse timers): the answer's 1 s and the 3 s after it.
        QVERIFY2(sinceLaunch.elapsed() >= (1000 + SplashViewController::LoginDelayMs) * 95 / 100,
                 "the sign-in screen came before 3 s after the answer");
        QCOMPARE(root->viewControllers().size(), 2); // the splash stays below
        QCOMPARE(m_site->requestsFor(SettingsPage).size(), 1);
        Settings &settings = Settings::standard();
        QVERIFY(settings.boolForKey(QStringLiteral("display_fb")));
        QCOMPARE(settings.stringForKey(QStringLiteral("app_id")), fixture::session::FacebookAppId);
        QCOMPARE(Phrases::phrase(QStringLiteral("user.login_button")), QStringLiteral("Log in"));
        QTRY_VERIFY(QFile::exists(MultiLanguage::pathForFile(MultiLanguage::FileName)));
        // The status strip stays above the pushed screen.
        QVERIFY(stripOnTop(delegate));
    }

    // The phrases of the last session are read on a worker while the window shows: the launch
    // returns without waiting for them, and the first screen comes with them once they are read.
    void launchDoesNotWaitForThePhraseFile()
    {
        QVariantMap phrases;
        for (int i = 0; i < 20000; ++i)
            phrases.insert(QStringLiteral("filler.%1").arg(i), QStringLiteral("Phrase number %1").arg(i));
        phrases.insert(QStringLiteral("user.login_button"), QStringLiteral("Enter"));
        QVERIFY(PropertyList::writeFile(MultiLanguage::pathForFile(MultiLanguage::FileName), phrases));
        // The splash's settings answer would bring phrases of its own: it waits until the checks.
        bool answer = false;
        fixture::Response settings = fixture::Response::json(QJsonObject{{QStringLiteral("display_fb"), 0}});
        settings.heldUntil = [&answer] { return answer; };
        m_site->scriptNext(SettingsPage, settings);
        const auto answered = qScopeGuard([&] {
            answer = true;
            QTRY_VERIFY(quiet());
        });

        PushService push;
        AppDelegate delegate(&push);
        {
            // No worker reads the file yet. A launch that waited for it would wait until the pool
            // is let go by the thread below, and come back with its first screen made.
            testsupport::PoolHeld held;
            QVERIFY(held.holding());
            QSemaphore launched;
            std::thread letGo([&] {
                launched.tryAcquire(1, testsupport::EventTimeoutMs / 3);
                held.release();
            });
            const auto joined = qScopeGuard([&] {
                launched.release();
                letGo.join();
            });
            QVERIFY(delegate.didFinishLaunching());
            QVERIFY2(!delegate.rootNavigationController(), "the launch waited for the phrase file");
            QVERIFY(delegate.window()->isVisible());
        }
        NavigationController *root = nullptr;
        QTRY_VERIFY((root = delegate.rootNavigationController()));
        QVERIFY(qobject_cast<SplashViewController *>(root->topViewController()));
        QCOMPARE(Phrases::phrase(QStringLiteral("user.login_button")), QStringLiteral("Enter"));
        QVERIFY(stripOnTop(delegate));
    }

    // While any request of the member runs, the strip's mark spins: the splash's settings read, a
    // picture; it stops once they have ended.
    void networkActivityShowsInTheStrip()
    {
        fixture::Response slow = fixture::Response::json(QJsonObject{{QStringLiteral("display_fb"), 0}});
        slow.delayMs = 1500;
        m_site->scriptNext(SettingsPage, slow);
        PushService push;
        AppDelegate delegate(&push);
        QVERIFY(delegate.didFinishLaunching());
        auto *mark = delegate.statusStrip()->findChild<ActivityIndicator *>(QStringLiteral("networkActivity"));
        QVERIFY(mark);
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(SettingsPage).size(), 1, testsupport::EventTimeoutMs);
        QVERIFY(mark->isAnimating());
        QVERIFY(mark->isVisibleTo(delegate.window()));
        // Inside the strip, at its left end.
        QVERIFY(delegate.statusStrip()->rect().contains(mark->geometry()));
        QVERIFY(mark->geometry().right() < delegate.statusStrip()->width() / 4);
        QTRY_VERIFY_WITH_TIMEOUT(!NetworkActivity::shared().isBusy(), testsupport::EventTimeoutMs);
        QTRY_VERIFY(!mark->isAnimating());
        QVERIFY(!mark->isVisibleTo(delegate.window()));

        // A picture is a request of the member too.
        fixture::Response picture =
            fixture::Response::png(fixture::FixtureSite::makePicture(QStringLiteral("activity"), 8, 8));
        picture.delayMs = 1000;
        m_site->scriptNext(QStringLiteral("/pictures/activity-mark.png"), picture);
        QObject asker;
        bool loaded = false;
        ImageLoader::shared().load(QUrl(m_site->pictureUrl(QStringLiteral("activity-mark"))), &asker,
                                   [&loaded](const QImage &) { loaded = true; });
        QTRY_VERIFY(mark->isAnimating());
        QTRY_VERIFY_WITH_TIMEOUT(loaded, testsupport::EventTimeoutMs);
        QTRY_VERIFY(!mark->isAnimating());
    }

    void splashDotsSitUnderTheMiddle()
    {
        AppDelegate delegate(&m_push);
        delegate.didFinishLaunching();
        auto *splash = qobject_cast<SplashViewController *>(delegate.rootNavigationController()->topViewController());
        QVERIFY(splash);
        QVERIFY(splash->dotAnimationView());
        QCOMPARE(splash->dotAnimationView()->pos(), QPoint(139, 237)); // (139, 236.5) rounded
        QVERIFY(!splash->splashImageView()->image().isNull()); // the tall-screen launch picture
        // Its settings request must reach the site before the next test scripts an answer.
        QTRY_COMPARE(m_site->requestsFor(SettingsPage).size(), 1);
    }

    void launchImageNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QString>("expected");
        QTest::addRow("tall phone") << "Default" << true << 568.0 << 2.0 << "Default-568h@2x";
        QTest::addRow("tall phone, extension") << "Default.png" << true << 568.0 << 2.0 << "Default-568h@2x.png";
        QTest::addRow("short phone") << "Default" << true << 480.0 << 2.0 << "Default";
        QTest::addRow("tablet") << "Default" << false << 1024.0 << 2.0 << "Default";
    }

    void launchImageNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, phone);
        QFETCH(qreal, height);
        QFETCH(qreal, scale);
        QFETCH(QString, expected);
        QCOMPARE(SplashViewController::launchImageName(name, phone, height, scale), expected);
    }

    void settingsAnswerIsStored_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("displayFb");
        QTest::addColumn<QString>("appId"); // "" : removed
        QTest::addColumn<bool>("phraseFileKept");
        QTest::addRow("no facebook, no app id, no phrases")
            << QByteArray(R"({"display_fb": "0"})") << false << QString() << true;
        QTest::addRow("phrases null") << QByteArray(R"({"display_fb": 1, "app_id": "77", "phrases": null})") << true
                                      << QStringLiteral("77") << true;
    }

    void settingsAnswerIsStored()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, displayFb);
        QFETCH(QString, appId);
        QFETCH(bool, phraseFileKept);
        Settings::standard().setString(QStringLiteral("app_id"), QStringLiteral("earlier"));
        MultiLanguage::saveMultiLanguagePhraseToFile(
            MultiLanguage::FileName, QVariantMap{{QStringLiteral("feed.like"), QStringLiteral("Like")}});
        m_site->scriptNext(SettingsPage, fixture::Response::json(QJsonDocument::fromJson(answer)));
        AppDelegate delegate(&m_push);
        delegate.didFinishLaunching();
        NavigationController *root = delegate.rootNavigationController();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginViewController *>(root->topViewController()),
                                 testsupport::EventTimeoutMs);
        QCOMPARE(Settings::standard().boolForKey(QStringLiteral("display_fb")), displayFb);
        QCOMPARE(Settings::standard().stringForKey(QStringLiteral("app_id")).value_or(QString()), appId);
        const auto file = MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName);
        QCOMPARE(file.has_value() && file->contains(QStringLiteral("feed.like")), phraseFileKept);
        // The dictionary in memory follows the answer: nothing, so the client's own English shows.
        QVERIFY(!Phrases::phraseDict() || !Phrases::phraseDict()->contains(QStringLiteral("feed.like")));
    }

    void unreachableSiteIsRetried()
    {
        // A dropped GET is sent again by the network layer itself; an error status is not.
        m_site->scriptNext(SettingsPage, fixture::Response::json(QJsonObject{}, 503));
        AppDelegate delegate(&m_push);
        delegate.didFinishLaunching();
        NavigationController *root = delegate.rootNavigationController();
        auto *splash = qobject_cast<SplashViewController *>(root->topViewController());
        QVERIFY(splash);
        QTRY_VERIFY_WITH_TIMEOUT(splash->unreachableLabel()->isVisible(), testsupport::EventTimeoutMs);
        QVERIFY(splash->unreachableLabel()->text().contains(QStringLiteral("cannot be reached")));
        QCOMPARE(splash->failedRequests(), 1);
        QVERIFY(splash->continueButton()->isHidden()); // no phrases of an earlier run to go on with
        // The second request, 2 s later, gets through: the member moves on.
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(SettingsPage).size(), 2, testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!splash->unreachableLabel()->isVisible(), testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginViewController *>(root->topViewController()),
                                 testsupport::EventTimeoutMs);
    }

    void unreachableSiteCanBeLeftWithEarlierSettings()
    {
        MultiLanguage::saveMultiLanguagePhraseToFile(
            MultiLanguage::FileName, QVariantMap{{QStringLiteral("user.login_button"), QStringLiteral("Sign in")}});
        m_site->scriptNext(SettingsPage, fixture::Response::json(QJsonObject{}, 503));
        AppDelegate delegate(&m_push);
        delegate.didFinishLaunching();
        NavigationController *root = delegate.rootNavigationController();
        auto *splash = qobject_cast<SplashViewController *>(root->topViewController());
        QTRY_VERIFY_WITH_TIMEOUT(!splash->continueButton()->isHidden(), testsupport::EventTimeoutMs);
        QTest::mouseClick(splash->continueButton(), Qt::LeftButton);
        QVERIFY(qobject_cast<LoginViewController *>(root->topViewController()));
        QCOMPARE(Phrases::phrase(QStringLiteral("user.login_button")), QStringLiteral("Sign in"));
        QCOMPARE(m_site->requestsFor(SettingsPage).size(), 1);
    }

    void retryDelays_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("delay");
        QTest::addRow("first") << 1 << 2000;
        QTest::addRow("second") << 2 << 4000;
        QTest::addRow("third") << 3 << 8000;
        QTest::addRow("fourth") << 4 << 30000;
        QTest::addRow("tenth") << 10 << 30000;
    }

    void retryDelays()
    {
        QFETCH(int, failures);
        QFETCH(int, delay);
        QCOMPARE(SplashViewController::retryDelayMs(failures), delay);
    }

    void signedInStartBuildsTheShell()
    {
        storeSignedInMember();
        // An expired token is not checked at launch.
        SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("expired"));
        AppDelegate delegate(&m_push);
        delegate.didFinishLaunching();
        NavigationController *root = delegate.rootNavigationController();
        QVERIFY(root->isNavigationBarHidden());
        QCOMPARE(root->viewControllers().size(), 1);
        auto *container = qobject_cast<SidePanelController *>(root->topViewController());
        QVERIFY(container);
        QVERIFY(menuOf(container));
        QVERIFY(container->rightPanel());
        auto *center = qobject_cast<NavigationController *>(container->centerPanel());
        QVERIFY(center);
        QVERIFY(center->isNavigationBarHidden());
        QCOMPARE(delegate.navigationController(), center);
        QCOMPARE(container->visiblePanel(), SidePanelController::Visible::Center);
        settle();
        QVERIFY(m_site->requestsFor(SettingsPage).isEmpty());
        QVERIFY(m_site->requestsFor(QStringLiteral("/accountapi/checkkey/")).isEmpty());
        // Nothing on the first screen plays sound, shows video or a web page: the media and web
        // libraries, and Qt Multimedia and the web engine behind them, stay unloaded.
        QVERIFY(!LoadableLibrary::isLoaded(QString::fromLatin1(MediaLibrary::BaseName)));
        QVERIFY(!testsupport::isLibraryMapped(QStringLiteral("libQt6Multimedia")));
        QVERIFY(!LoadableLibrary::isLoaded(QString::fromLatin1(WebLibrary::BaseName)));
        QVERIFY(!testsupport::isLibraryMapped(QStringLiteral("libQt6WebEngine")));
    }

    // The flag says signed in but the keyring holds no token: the sign-in screen, the e-mail kept,
    // with a word on why, and no request sent without a token.
    void signedInWithoutTokenSignsInAgain()
    {
        QVERIFY(quiet());
        storeSignedInMember();
        SecretStore::shared().remove(SecretStore::Token);
        RecordingAlertPresenter alerts;
        AppDelegate delegate(&m_push);
        delegate.didFinishLaunching(mailPush());
        showsTheSignInAgain(delegate, alerts);
        if (QTest::currentTestFailed())
            return;
        settle();
        QTest::qWait(100);
        QVERIFY2(sentTargets().isEmpty(), qPrintable(sentTargets().join(u' ')));
    }

    // The keyring answers while the shell is built: nothing is sent before it has, and then the
    // feed goes with the token; a read that finds no token, or fails, ends on the sign-in screen
    // as a start without a token does, and nothing the shell asked for is sent.
    void signedInStartBuildsTheShellWhileTheKeyringAnswers_data()
    {
        QTest::addColumn<bool>("tokenStored");
        QTest::addColumn<bool>("readFails");
        QTest::addRow("token read") << true << false;
        QTest::addRow("no token stored") << false << false;
        QTest::addRow("read failed") << true << true;
    }

    void signedInStartBuildsTheShellWhileTheKeyringAnswers()
    {
        QFETCH(bool, tokenStored);
        QFETCH(bool, readFails);
        QVERIFY(quiet());
        storeSignedInMember();
        QHash<QString, QString> stored;
        if (tokenStored)
            stored.insert(SecretStore::Token, fixture::session::LoginToken);
        auto owned = std::make_unique<LateKeyring>(stored, readFails);
        LateKeyring *keyring = owned.get();
        SecretStore::shared().setBackend(std::move(owned));
        const auto restore = qScopeGuard([] { SecretStore::shared().useMemoryBackend(); });
        RecordingAlertPresenter alerts;
        AppDelegate delegate(&m_push);
        delegate.didFinishLaunching(mailPush());

        QVERIFY(keyring->waitingReads() > 0);
        QVERIFY(!delegate.rootNavigationController());
        QTest::qWait(300); // nothing may come while the keyring has not answered
        QVERIFY2(sentTargets().isEmpty(), qPrintable(sentTargets().join(u' ')));

        keyring->answer();
        if (tokenStored && !readFails) {
            QTRY_VERIFY(!m_site->requestsFor(QStringLiteral("accountapi.getFeed")).isEmpty());
            const fixture::Request feed = m_site->requestsFor(QStringLiteral("accountapi.getFeed")).first();
            QCOMPARE(feed.param(QStringLiteral("token")), fixture::session::LoginToken);
            for (const fixture::Request &request : m_site->requests()) {
                if (!request.method().isEmpty())
                    QCOMPARE(request.param(QStringLiteral("token")), fixture::session::LoginToken);
            }
            NavigationController *root = delegate.rootNavigationController();
            QVERIFY(root);
            // The launch push opens over the shell once it is up.
            QCOMPARE(root->viewControllers().size(), 2);
            QVERIFY(qobject_cast<SidePanelController *>(root->viewControllers().first()));
            QCOMPARE(alerts.count(), 0);
            QVERIFY(Settings::standard().boolForKey(QStringLiteral("isUserLoginCompleted")));
            return;
        }
        QTRY_VERIFY(delegate.rootNavigationController());
        showsTheSignInAgain(delegate, alerts);
        if (QTest::currentTestFailed())
            return;
        settle();
        QTest::qWait(300); // what the shell asked for is dropped, so nothing comes
        QVERIFY2(sentTargets().isEmpty(), qPrintable(sentTargets().join(u' ')));
    }

    void launchPush_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addRow("signed in: routed after the shell") << true;
        QTest::addRow("signed out: ignored") << false;
    }

    void launchPush()
    {
        QFETCH(bool, signedIn);
        ScreenFactory::shared().registerScreen(QStringLiteral("ChatViewController"),
                                               [](const QVariantMap &values) { return new NamedScreen(values); });
        storeSignedInMember(signedIn);
        AppDelegate delegate(&m_push);
        delegate.didFinishLaunching(mailPush());
        NavigationController *root = delegate.rootNavigationController();
        if (signedIn) {
            QCOMPARE(root->viewControllers().size(), 2);
            QVERIFY(qobject_cast<SidePanelController *>(root->viewControllers().at(0)));
            auto *chat = dynamic_cast<NamedScreen *>(root->topViewController());
            QVERIFY(chat);
            QCOMPARE(chat->values.value(QStringLiteral("notificationFriendId")).toInt(), 2);
            QCOMPARE(chat->values.value(QStringLiteral("notificationThreadId")).toInt(), 15);
            // The push's shell holds the centre stack now.
            QCOMPARE(delegate.navigationController(), shellOf(root)->centerPanel());
            QVERIFY(stripOnTop(delegate));
        } else {
            QCOMPARE(root->viewControllers().size(), 1);
            QVERIFY(qobject_cast<SplashViewController *>(root->topViewController()));
        }
        ScreenFactory::shared().unregisterScreen(QStringLiteral("ChatViewController"));
    }

    void terminationSavesTheStore()
    {
        const QString storeFile = QDir(AppPaths::documentsDir()).filePath(QStringLiteral("launch-test.sqlite"));
        EntityStore::shared().setFilePath(storeFile);
        auto user = EntityStore::shared().create<User>();
        user->uFullName = QStringLiteral("Saved at the end");
        AppDelegate delegate(&m_push);
        delegate.didFinishLaunching();
        SecretStore::shared().setValue(QStringLiteral("facebookAccessToken"), QStringLiteral("cached-facebook-token"));
        QVERIFY(EntityStore::shared().pendingCount() > 0);
        delegate.applicationWillTerminate();
        QCOMPARE(EntityStore::shared().pendingCount(), 0);
        QVERIFY(QFile::exists(storeFile));
        // Closing the Facebook session keeps its cached token for the next start.
        QCOMPARE(SecretStore::shared().value(QStringLiteral("facebookAccessToken")),
                 QStringLiteral("cached-facebook-token"));
    }

    // At the end of the process the keyring's answers to the last changes (a sign-out's removals)
    // come through the application loop, run once more after it ended; a keyring that never
    // answers holds the end only until the deadline.
    void theEndWaitsForTheKeyringThroughTheApplicationLoop_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addRow("keyring answers") << true;
        QTest::addRow("keyring never answers") << false;
    }
    void theEndWaitsForTheKeyringThroughTheApplicationLoop()
    {
        QFETCH(bool, answers);
        auto owned =
            std::make_unique<LateKeyring>(QHash<QString, QString>{{SecretStore::Token, QStringLiteral("t")}}, false);
        LateKeyring *keyring = owned.get();
        SecretStore &secrets = SecretStore::shared();
        secrets.setBackend(std::move(owned));
        const auto restore = qScopeGuard([] { SecretStore::shared().useMemoryBackend(); });
        secrets.startLoading();
        keyring->answer();
        QVERIFY(secrets.isLoaded());
        keyring->holdChanges();
        secrets.remove(SecretStore::Token);
        QVERIFY(secrets.hasPendingChanges());
        int loopLevel = -1;
        QTimer::singleShot(50, this, [&] {
            loopLevel = QThread::currentThread()->loopLevel();
            if (answers)
                keyring->answerChanges();
        });
        const bool saved = AppDelegate::saveSecretsBeforeExit(answers ? testsupport::EventTimeoutMs : 300);
        QCOMPARE(loopLevel, 1); // the application loop itself, the only one running
        QCOMPARE(saved, answers);
        QCOMPARE(secrets.hasPendingChanges(), !answers);
        QCOMPARE(keyring->stored(SecretStore::Token), answers ? std::nullopt : std::optional(QStringLiteral("t")));
        keyring->answerChanges();
    }

    void urlCacheKeepsApiAnswersOffDisk_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("onDisk");
        QTest::addRow("api GET") << "api.php?method=accountapi.getFeed&page=1&token=abc" << false;
        QTest::addRow("settings page") << "index.php?do=/accountapi/setting/" << false;
        QTest::addRow("site page with the token") << "index.php?do=/mobile/user/profile/&loginToken=abc&" << false;
        QTest::addRow("picture") << "pictures/member-1.png" << true;
    }

    void urlCacheKeepsApiAnswersOffDisk()
    {
        QFETCH(QString, path);
        QFETCH(bool, onDisk);
        QTemporaryDir folder;
        UrlCache cache(folder.path());
        const QUrl url(m_site->url() + path);
        QNetworkCacheMetaData metaData;
        metaData.setUrl(url);
        metaData.setSaveToDisk(true);
        QIODevice *device = cache.prepare(metaData);
        QVERIFY(device);
        device->write("{\"output\": \"member data\"}");
        cache.insert(device);
        // In memory either way; on disk only when nothing secret or personal is in it.
        std::unique_ptr<QIODevice> fromMemory(cache.data(url));
        QVERIFY(fromMemory);
        QCOMPARE(fromMemory->readAll(), QByteArray("{\"output\": \"member data\"}"));
        QCOMPARE(UrlCache::isDiskCacheable(url), onDisk);
        bool anyFile = false;
        QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            files.next();
            anyFile = true;
        }
        QCOMPARE(anyFile, onDisk);
        QCOMPARE(UrlCache::MemoryCapacity, 8388608);
        QCOMPARE(UrlCache::DiskCapacity, 20971520);
    }

private:
    // The sign-in screen alone, the e-mail kept, one word on why, and the member signed out.
    static void showsTheSignInAgain(const AppDelegate &delegate, const RecordingAlertPresenter &alerts)
    {
        NavigationController *root = delegate.rootNavigationController();
        QCOMPARE(root->viewControllers().size(), 1);
        auto *login = qobject_cast<LoginViewController *>(root->topViewController());
        QVERIFY(login);
        QCOMPARE(login->usernameField()->text(), fixture::demoAccount().email);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, QStringLiteral("Please sign in again"));
        QVERIFY(!Settings::standard().boolForKey(QStringLiteral("isUserLoginCompleted")));
    }

    // A quiet fixture here also has no picture of an earlier shell still on its way: the pictures
    // go through the loader's own network, and a disk lookup comes before each.
    [[nodiscard]] bool quiet()
    {
        if (!QTest::qWaitFor([] { return ImageLoader::shared().isIdle(); }, testsupport::EventTimeoutMs))
            return false;
        return testsupport::quietSite(*m_site);
    }

    QStringList sentTargets() const
    {
        QStringList sent;
        for (const fixture::Request &request : m_site->requests())
            sent << request.rawTarget;
        return sent;
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
    PushService m_push;
};

QUORVIA_TEST_MAIN(TestLaunch)
#include "tst_launch.moc"
