#include "support/testsupport.h"

#include "core/config.h"
#include "fixture-site/fixturesite.h"
#include "platform/httpclient.h"
#include "platform/paths.h"
#include "platform/propertylist.h"
#include "platform/secretstore.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/loadablelibrary.h"
#include "platform/ui/webview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <utility>

#include <dlfcn.h>
#include <unistd.h>

namespace testsupport {

static QTemporaryDir *isolationRoot()
{
    // Removed with everything in it when the suite's process ends: a run of every suite would
    // otherwise leave hundreds of folders of caches and stores behind.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quorvia-test-XXXXXX"));
    return &dir;
}

void isolate()
{
    // What the test machine needs, set here rather than by the client: the media and web libraries
    // from the build tree; sound into GStreamer's null sink where there is no sound device (Qt's
    // FFmpeg backend ends the process there); the web engine without its sandbox, which does not
    // run for root. Set before the application object and any thread exist.
    LoadableLibrary::addFolder(QStringLiteral(QUORVIA_LOADABLE_DIR));
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir *root = isolationRoot();
    const QString base = root->path();
    for (const char *name : {"config", "data", "cache", "documents", "resources"})
        QDir(base).mkpath(QString::fromLatin1(name));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(base + QStringLiteral("/cache")));
    // The keyring daemon of the test wrapper has already read XDG_DATA_HOME; changing it here
    // only moves our own data.
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/data")));
    QCoreApplication::setOrganizationName(QStringLiteral("quorvia-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("quorvia"));
    AppPaths::setDocumentsDir(base + QStringLiteral("/documents"));
    AppPaths::setResourcesDir(base + QStringLiteral("/resources"));
    if (qEnvironmentVariableIsEmpty("QUORVIA_TEST_KEYRING"))
        SecretStore::shared().useMemoryBackend();
}

QString dataPath(const QString &name)
{
    return QString::fromLocal8Bit(qgetenv("QUORVIA_TEST_DATA")) + QLatin1Char('/') + name;
}

QByteArray readData(const QString &name)
{
    QFile file(dataPath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(name));
    return file.readAll();
}

std::unique_ptr<fixture::FixtureSite> startSite(bool withDemoData)
{
    auto site = std::make_unique<fixture::FixtureSite>();
    if (withDemoData)
        site->installDemoData();
    if (!site->listen())
        qFatal("fixture site cannot listen");
    const QString path = site->writeConfig(AppPaths::resourcesDir());
    Config::getInstance().loadFrom(path);
    return site;
}

std::unique_ptr<fixture::FixtureSite> startSignedIn(const QString &token)
{
    SecretStore::shared().setValue(SecretStore::Token, token);
    return startSite();
}

void stopSite(std::unique_ptr<fixture::FixtureSite> &site)
{
    site.reset();
    QTest::qWait(100);
}

bool underAddressSanitizer()
{
    return dlsym(RTLD_DEFAULT, "__asan_init") != nullptr;
}

// Every network user of the client at rest at this instant: no request of the HTTP client (API
// calls, uploads, songs, the Facebook graph) unfinished, no picture on its way (read from disk,
// fetched, decoded or shaped), no web page loading, and nothing on the worker threads (answers
// and pages parsed aside, pictures encoded for an upload or read for the picker) whose result
// would come back and ask for more.
static bool idleNow()
{
    const QNetworkAccessManager *network = HttpClient::shared().networkAccessManager();
    const auto replies = network->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    if (!std::all_of(replies.begin(), replies.end(), [](const QNetworkReply *reply) { return reply->isFinished(); }))
        return false;
    const QWidgetList widgets = QApplication::allWidgets();
    const bool pageLoading = std::any_of(widgets.begin(), widgets.end(), [](QWidget *widget) {
        const auto *view = qobject_cast<WebView *>(widget);
        return view && view->isLoading();
    });
    return !pageLoading && ImageLoader::shared().isIdle() && QThreadPool::globalInstance()->activeThreadCount() == 0;
}

// Idle, and still idle once what was queued for the main thread has run (a finished reply's or a
// worker's result, a queued invocation): a result waiting in the event queue may ask for more.
bool clientIdle()
{
    if (!idleNow())
        return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return idleNow();
}

bool quietSite(fixture::FixtureSite &site)
{
    const bool quiet = QTest::qWaitFor([&site] { return clientIdle() && site.isQuiet(); }, EventTimeoutMs);
    site.clearRequests();
    return quiet;
}

bool waitForSteps(const std::function<bool()> &done, const std::function<qint64()> &progress)
{
    while (!done()) {
        const qint64 last = progress();
        if (!QTest::qWaitFor([&] { return done() || progress() != last; }, EventTimeoutMs))
            return false;
    }
    return true;
}

QString holdPicture(fixture::FixtureSite &site, const QString &name, const bool &released)
{
    const QString link = site.pictureUrl(name);
    fixture::Response held = fixture::Response::png(fixture::FixtureSite::makePicture(name));
    held.heldUntil = [&released] { return released; };
    site.scriptNext(QUrl(link).path(), held);
    return link;
}

void dropEveryTry(fixture::FixtureSite &site, const QString &key)
{
    // The first send and the network layer's three resends.
    for (int i = 0; i < 4; ++i)
        site.dropNextRequest(key);
}

void useSiteUrl(const QString &url)
{
    const QString path = isolationRoot()->filePath(QStringLiteral("site-config.plist"));
    PropertyList::writeFile(path, QVariantMap{{QStringLiteral("url"), url}});
    Config::getInstance().loadFrom(path);
}

bool isLibraryMapped(const QString &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.lastIndexOf('/');
        if (slash >= 0 && QString::fromUtf8(line.mid(slash + 1)).contains(name))
            return true;
    }
    return false;
}

QString closedAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

Offline::Offline()
    : m_previous(Config::siteUrl())
{
    useSiteUrl(closedAddress());
}

Offline::~Offline()
{
    useSiteUrl(m_previous);
}

PoolHeld::PoolHeld()
    : m_go(std::make_shared<QSemaphore>())
    , m_threads(QThreadPool::globalInstance()->maxThreadCount())
{
    auto started = std::make_shared<QSemaphore>();
    for (int i = 0; i < m_threads; ++i) {
        QThreadPool::globalInstance()->start([started, go = m_go] {
            started->release();
            go->acquire();
        });
    }
    m_holding = started->tryAcquire(m_threads, EventTimeoutMs);
}

PoolHeld::~PoolHeld()
{
    release();
}

void PoolHeld::release()
{
    if (m_threads > 0)
        m_go->release(std::exchange(m_threads, 0));
}

}
