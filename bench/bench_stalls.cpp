// The longest stall of the main thread while the member does what used to freeze the window: an
// album post of four 4000 x 3000 pictures, a photo post of one, sign-out and quit while another
// process holds the store file, sign-in while another holds the settings file, a 100,000-item answer and a
// 100,000-entry notifications list in the bell, the Pages list on 100,000 pages and an item's 100,000 comments, the
// menu naming 100,000 of the member's pages, the blog, video and listing lists on 100,000 rows each, and the comment
// screen on 100,000 comments with its move to the last one (each long list's screen also closed, until its rows are
// freed), a conversation whose chat server answers a 6-row history request with 100,000 rows while messages arrive,
// and a mail thread of 10,000 mails scrolled to its top. A
// stall is the processor time the main thread spends between two ticks of a 1-ms timer (the clock's gap is printed
// beside it, and for the waits on the locked file it is the figure that counts). The baseline is the longest turn of
// a bare event loop ticking the same timer in this process, over as long. Budget: no stall over 50 ms.
//
// `bench_stalls --hold-lock <file>` (`--hold-settings-lock <settings file>`) is the other process:
// it holds the file's write lock until its standard input closes.

#include "benchprocess.h"
#include "benchsite.h"
#include "blogs/blogviewcontroller.h"
#include "core/apioperation.h"
#include "core/auth.h"
#include "core/entities.h"
#include "core/entitystore.h"
#include "core/notificationmanager.h"
#include "core/phrases.h"
#include "core/sessionstate.h"
#include "feed/commentviewcontroller.h"
#include "feed/feedmanager.h"
#include "feed/statusmanager.h"
#include "harness.h"
#include "longestturn.h"
#include "marketplace/marketplaceviewcontroller.h"
#include "messages/chatviewcontroller.h"
#include "people/pageviewcontroller.h"
#include "platform/propertylist.h"
#include "platform/settings.h"
#include "platform/slicedrelease.h"
#include "platform/socketio/client.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/tableview.h"
#include "platform/ui/webview.h"
#include "platform/ui/webwarmup.h"
#include "shell/appdelegate.h"
#include "shell/newleftviewcontroller.h"
#include "shell/notificationviewcontroller.h"
#include "shell/signout.h"
#include "shell/webviewcontroller.h"
#include "videos/videolistviewcontroller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLockFile>
#include <QPainter>
#include <QProcess>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr double BudgetMs = 50.0;
constexpr int Items = 100000;
const QString NotificationsMethod = QStringLiteral("accountapi.getNotifications");

using bench::longestTurn;
using bench::Stall;

// The floor: a bare event loop ticking the same timer for `ms`.
Stall bareLoop(double ms)
{
    QElapsedTimer clock;
    clock.start();
    return longestTurn([] {}, [&] { return double(clock.elapsed()) >= std::clamp(ms, 100.0, 3000.0); });
}

// A picture like a photo: soft gradients with fine grain, so it neither compresses to nothing nor
// is pure noise.
QImage photo(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 grain = 2654435761u * quint32(seed + 1);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            grain = grain * 1664525u + 1013904223u;
            const int g = int(grain >> 28);
            line[x] = qRgb((x * 255 / width + g + seed * 40) & 0xff, (y * 255 / height + g) & 0xff,
                           ((x + y) * 255 / (width + height) + g) & 0xff);
        }
    }
    return image;
}

class PostWatcher : public QObject, public StatusManagerDelegate
{
public:
    bool finished = false;
    bool failed = false;
    QElapsedTimer since;
    double prepared = -1; // ms from the post to the pictures being ready, and to the first upload report
    double uploading = -1;
    void preparedPictures(int done, int total) override
    {
        if (done == total)
            prepared = double(since.nsecsElapsed()) / 1e6;
    }
    void updateProcessWithPercentage(double) override
    {
        if (uploading < 0)
            uploading = double(since.nsecsElapsed()) / 1e6;
    }
    void postStatusWithPrivacyIDSuccessully() override { finished = true; }
    void postStatusWithPrivacyIDError(const QString &) override { finished = failed = true; }
    void postStatusWithAlbumIDSuccessfully() override { finished = true; }
    void postStatusWithAlbumIDError(const QString &) override { finished = failed = true; }
};

// Says "held" to the process that started this one and returns once it closes our input.
void heldUntilInputCloses()
{
    std::printf("held\n");
    std::fflush(stdout);
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    while (!in.atEnd() || in.waitForReadyRead(-1)) {
        if (in.readAll().isEmpty() && in.atEnd())
            break;
    }
}

// The other process that holds the store file's write lock.
int holdLock(const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
    db.setDatabaseName(path);
    if (!db.open())
        return 2;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("BEGIN EXCLUSIVE")))
        return 3;
    heldUntilInputCloses();
    query.exec(QStringLiteral("ROLLBACK"));
    return 0;
}

// The other process that holds the settings file's lock, as another writer of it (or a disk that
// takes seconds for its write) does.
int holdSettingsLock(const QString &path)
{
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(10000))
        return 2;
    heldUntilInputCloses();
    return 0;
}

// Another process holding the store file (or, told so, the settings file) while it lives.
class LockHolder
{
public:
    explicit LockHolder(const QString &path, const QString &how = QStringLiteral("--hold-lock"))
    {
        m_process.start(QCoreApplication::applicationFilePath(), {how, path});
        m_held = m_process.waitForStarted() && m_process.waitForReadyRead(30000) &&
            m_process.readAllStandardOutput().startsWith("held");
    }
    ~LockHolder()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    bool held() const { return m_held; }

private:
    QProcess m_process;
    bool m_held = false;
};

void makeMembers(int count)
{
    static int next = 1;
    for (int i = 0; i < count; ++i)
        EntityStore::shared().create<User>()->uID = next++;
}

struct Case
{
    const char *title;
    int rounds;
    std::function<Stall()> run;
    bool clockCounts = false; // a wait, not work: the clock's gap is the figure
};

QString caseFilter;

void measure(const Case &c)
{
    if (!caseFilter.isEmpty() && !QString::fromUtf8(c.title).contains(caseFilter))
        return;
    std::vector<double> oursClock;
    std::vector<double> oursLasted;
    double lastLasted = 0;
    const bench::Round ours = [&] {
        const Stall stall = c.run();
        oursClock.push_back(stall.clock);
        oursLasted.push_back(stall.lasted);
        lastLasted = stall.lasted;
        return std::vector<double>{stall.cpu};
    };
    const bench::Round bare = [&] { return std::vector<double>{bareLoop(lastLasted > 0 ? lastLasted : 500).cpu}; };
    const bench::Comparison cpu = bench::compare(c.rounds, ours, bare);
    bench::report(c.title, cpu, "ms");
    const bench::Figures clock = bench::Figures::of(oursClock);
    const bench::Figures lasted = bench::Figures::of(oursLasted);
    std::printf("  longest turn on the clock: worst %.1f ms; the case took %.0f ms at worst\n", clock.worst,
                lasted.worst);
    std::printf("  ratio of the worst turn to the bare loop's: %.1f\n",
                cpu.baseline.worst > 0 ? cpu.ours.worst / cpu.baseline.worst : 0.0);
    bench::budget("longest stall (processor time)", cpu.ours.worst, BudgetMs, " ms");
    if (c.clockCounts)
        bench::budget("longest stall (clock)", clock.worst, BudgetMs, " ms");
    std::fflush(stdout);
}

// A chat server speaking socket.io 0.9 on a thread of its own, that floods every connection with
// one tiny frame ("2::", a ping to answer, or "8::", a noop) as fast as its socket takes them.
class FloodServer : public QThread
{
public:
    explicit FloodServer(QByteArray frame)
        : m_frame(std::move(frame))
    {
    }
    ~FloodServer() override
    {
        quit();
        wait();
    }

    // Starts the thread and returns the port it listens on (0 when it could not).
    quint16 begin()
    {
        start();
        m_ready.acquire();
        return m_port;
    }

protected:
    void run() override
    {
        QTcpServer http;
        QWebSocketServer sockets(QStringLiteral("flood"), QWebSocketServer::NonSecureMode);
        if (http.listen(QHostAddress::LocalHost, 0))
            m_port = http.serverPort();
        QObject::connect(&http, &QTcpServer::newConnection, &http, [&] {
            while (QTcpSocket *socket = http.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [socket, &sockets] { route(socket, sockets); });
        });
        QObject::connect(&sockets, &QWebSocketServer::newConnection, &sockets, [&] {
            while (QWebSocket *socket = sockets.nextPendingConnection())
                flood(socket);
        });
        m_ready.release();
        exec();
    }

private:
    // The handshake is answered here; the websocket's upgrade goes to the websocket server.
    static void route(QTcpSocket *socket, QWebSocketServer &sockets)
    {
        const QByteArray head = socket->peek(8192);
        if (!head.contains("\r\n\r\n"))
            return;
        QObject::disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
        if (head.contains("/websocket/")) {
            sockets.handleConnection(socket);
            return;
        }
        socket->readAll();
        const QByteArray body = "flood:60:60:websocket";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void flood(QWebSocket *socket)
    {
        socket->sendTextMessage(QStringLiteral("1::"));
        auto *timer = new QTimer(socket);
        timer->setInterval(0);
        const QString frame = QString::fromLatin1(m_frame);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, frame] {
            for (int i = 0; i < 200; ++i)
                socket->sendTextMessage(frame);
        });
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        timer->start();
    }

    QByteArray m_frame;
    quint16 m_port = 0;
    QSemaphore m_ready;
};

// The client's chat connection to a flooding server for `ms`: the longest turn meanwhile.
Stall chatFlood(const QByteArray &frame, int ms, int *drops)
{
    FloodServer server(frame);
    const quint16 port = server.begin();
    socketio::Client client;
    QObject::connect(&client, &socketio::Client::disconnected, &client, [drops] { ++*drops; });
    QElapsedTimer clock;
    const Stall stall = longestTurn(
        [&] {
            clock.start();
            client.connectToHost(QStringLiteral("127.0.0.1"), port);
        },
        [&] { return clock.elapsed() > ms; });
    client.disconnectFromHost();
    return stall;
}

// 3,000 chat events reaching an open conversation in one turn, as one read of the chat connection
// can bring them (texts, or stickers whose picture is on the site): the longest turn from the
// events to every row being in, and half a second more for what follows (the scroll, pictures).
Stall chatBurst(const fixture::FixtureSite &site, bool stickers)
{
    constexpr int Burst = 3000;
    constexpr qint32 FriendId = 2;
    auto chatFriend = EntityStore::shared().create<User>();
    chatFriend->uID = FriendId;
    chatFriend->uFullName = QStringLiteral("Marco Bellandi");
    auto *screen = new ChatViewController;
    screen->setCurrentFriend(chatFriend);
    NavigationController navigation(new ViewController);
    navigation.resize(375, 667);
    navigation.show();
    navigation.pushViewController(screen, false);
    navigation.finishTransition();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QString sticker = site.pictureUrl(QStringLiteral("sticker-burst"));
    QElapsedTimer after;
    return longestTurn(
        [&] {
            for (int i = 0; i < Burst; ++i) {
                if (stickers)
                    screen->receiveStickerWithStickerUrl(sticker, FriendId);
                else
                    screen->receiveMessageWithMessageContent(
                        QStringLiteral("Message %1 of the burst, long enough to wrap in its bubble.").arg(i), FriendId);
            }
        },
        [&] {
            // The conversation keeps a window of its newest rows: the burst is in once nothing
            // waits to be shown.
            if (!after.isValid() && screen->arrivals().isEmpty())
                after.start();
            return after.isValid() && after.elapsed() > 500;
        });
}

// Sign-in while another process holds the settings file: the answer's settings, phrases and
// secrets are stored, and the member goes on at once whatever the disk does.
Stall signInWithASlowDisk()
{
    struct Watcher : AuthDelegate
    {
        bool done = false;
        bool failed = false;
        void loggedIn(Auth *) override { done = true; }
        void failedLoggingIn(const QString &) override { done = failed = true; }
    } watcher;
    Stall stall;
    {
        LockHolder holder(Settings::standard().fileName(), QStringLiteral("--hold-settings-lock"));
        if (!holder.held())
            std::printf("  (the other process could not hold the settings file)\n");
        Auth auth;
        auth.setDelegate(&watcher);
        QElapsedTimer after;
        // Turns go on for a while after the answer: whatever it left to the loop counts.
        stall = longestTurn([&] { auth.loginWith(fixture::demoAccount().email, QStringLiteral("demo1234")); },
                            [&] {
                                if (watcher.done && !after.isValid())
                                    after.start();
                                return after.isValid() && after.elapsed() > 1500;
                            });
        if (watcher.failed || !watcher.done)
            std::printf("  (the sign-in failed)\n");
    }
    // The write that waited goes in before the next round holds the file again.
    Settings::standard().flush();
    return stall;
}

QJsonDocument notificationsAnswer()
{
    QJsonArray items;
    for (int i = 1; i <= Items; ++i)
        items.append(QJsonObject{{"notification_id", i},
                                 {"message", QStringLiteral("Ada Lindqvist commented on your photo number %1.").arg(i)},
                                 {"user_image", "http://127.0.0.1:9/pictures/avatar-2.png"},
                                 {"time_phrase", "2 hours ago"},
                                 {"link", QStringLiteral("http://127.0.0.1:9/photo/%1/").arg(i)}});
    return QJsonDocument(QJsonObject{{"output", items}});
}

// A site answer of `Items` records made by `record(i)`, under "output".
QJsonDocument listAnswer(const std::function<QJsonObject(int)> &record)
{
    QJsonArray items;
    for (int i = 1; i <= Items; ++i)
        items.append(record(i));
    return QJsonDocument(QJsonObject{{"output", items}});
}

// `opened`, and the turns after `close` lets go of the screen's long list, until every row it held
// is freed and a while after: the longer turn of the two, the time of both.
Stall andClosed(Stall opened, const std::function<void()> &close)
{
    QElapsedTimer after;
    const Stall closed = longestTurn(close, [&] {
        if (!after.isValid() && SlicedRelease::waiting() == 0)
            after.start();
        return after.isValid() && after.elapsed() > 500;
    });
    std::printf("  closing it: longest turn %.1f ms (clock %.1f ms), rows freed after %.0f ms\n", closed.cpu,
                closed.clock, closed.lasted - 500);
    if (closed.cpu > opened.cpu) {
        opened.cpu = closed.cpu;
        opened.at = opened.lasted + closed.at;
    }
    opened.clock = std::max(opened.clock, closed.clock);
    opened.lasted += closed.lasted;
    return opened;
}

// The Pages list opened on an answer of `Items` pages, until every row is in the table and a
// while after (the table measures a long list a slice per turn).
Stall pagesList(fixture::FixtureSite &site, const QJsonDocument &answer)
{
    QMetaObject::invokeMethod(
        &site, [&] { site.scriptNext(QStringLiteral("accountapi.getAllPage"), fixture::Response::json(answer)); },
        Qt::BlockingQueuedConnection);
    auto owned = std::make_unique<PageViewController>();
    PageViewController &pages = *owned;
    pages.resize(375, 667);
    QElapsedTimer after;
    const Stall stall = longestTurn([&] { pages.show(); },
                                    [&] {
                                        TableView *table = pages.pageTableView();
                                        if (!after.isValid() && table && table->numberOfSections() >= Items &&
                                            !table->isMeasuringRows())
                                            after.start();
                                        return after.isValid() && after.elapsed() > 500;
                                    });
    if (!after.isValid())
        std::printf("  (the list did not show every page)\n");
    return andClosed(stall, [&] { owned.reset(); });
}

// An item's comments read from an answer of `Items` comments, until they are at hand.
Stall commentsAnswer(fixture::FixtureSite &site, const QJsonDocument &answer, EntityStore &store)
{
    QMetaObject::invokeMethod(
        &site, [&] { site.scriptNext(QStringLiteral("accountapi.getFeedComments"), fixture::Response::json(answer)); },
        Qt::BlockingQueuedConnection);
    QObject asker;
    bool done = false;
    qsizetype count = 0;
    const Stall stall = longestTurn(
        [&] {
            Api::call<CommentList>(
                FeedManager::commentsOperation(42, QStringLiteral("photo"), 1), &asker,
                [&](const CommentList &comments) {
                    count = comments.size();
                    done = true;
                },
                [&](const Api::Error &) { done = true; });
        },
        [&] { return done; });
    if (count != Items)
        std::printf("  (%lld comments at hand)\n", static_cast<long long>(count));
    store.save();
    return stall;
}

// --- The first web screen and the launch's phrase read ---

const QString WebPage = QStringLiteral("pages/first-web-screen.html");

// In a process of its own (`--first-web-screen <url> cold|warm`): the window with its first screen
// drawn, then a web screen (as the menu's Quizzes opens one) pushed until its page has loaded.
// Warm: the warm-up the client arms at start ran first, and its own longest turn is printed too.
// Prints "<cpu> <clock>" of the screen's longest turn, then the warm-up's on a second line.
int firstWebScreen(const QString &url, bool warm)
{
    NavigationController navigation(new ViewController);
    navigation.setNavigationBarHidden(true);
    navigation.resize(320, 568);
    if (warm)
        WebWarmUp::arm();
    Stall warmUp;
    warmUp = longestTurn(
        [&] {
            navigation.show();
            WebWarmUp::firstScreenShown();
        },
        [&] { return !warm || WebWarmUp::isWarm(); }, 60000);
    // The window settles before the member taps.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    bool loaded = false;
    const Stall screen = longestTurn(
        [&] {
            auto *web = new WebViewController;
            web->setLinkForWebView(url);
            navigation.pushViewController(web, false);
            QObject::connect(web->moduleWebView(), &WebView::didFinishLoad, web, [&loaded] { loaded = true; });
            QObject::connect(web->moduleWebView(), &WebView::didFailLoad, web, [&loaded] { loaded = true; });
        },
        [&] { return loaded; }, 60000);
    std::printf("%.2f %.2f\n%.2f %.2f\n", screen.cpu, screen.clock, warmUp.cpu, warmUp.clock);
    return loaded ? 0 : 1;
}

// Runs this program (or the bare web program) once and reads the lines of figures it prints.
std::vector<Stall> figuresOf(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    std::vector<Stall> stalls;
    if (!process.waitForFinished(180000) || process.exitCode() != 0) {
        std::printf("  (%s %s did not end well: %s)\n", qPrintable(program), qPrintable(arguments.join(u' ')),
                    process.readAllStandardError().right(400).constData());
        process.kill();
        return stalls;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 2)
            stalls.push_back(Stall{fields.at(0).toDouble(), fields.at(1).toDouble(), 0, 0});
    }
    return stalls;
}

// The first web screen, its engine cold (no warm-up) and after the warm-up, each launch in a process
// of its own, against a bare QWebEngineView's first page in a process of its own.
void firstWebScreenCases(fixture::FixtureSite &site)
{
    QMetaObject::invokeMethod(
        &site,
        [&site] {
            site.onPath(QLatin1Char('/') + WebPage, [](const fixture::Request &) {
                return fixture::Response::html(
                    "<html><head><title>Quizzes</title></head><body><h1>Quizzes</h1><p>Which harbour has the "
                    "oldest lighthouse of the coast?</p></body></html>");
            });
        },
        Qt::BlockingQueuedConnection);
    const QString url = site.url() + WebPage;
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-bare-web");
    const QString self = QCoreApplication::applicationFilePath();
    struct Web
    {
        const char *title;
        const char *mode;
        size_t line; // 0: the screen's turn, 1: the warm-up's
        bool budgeted; // false: the path a member takes only by tapping before the warm-up ran
    };
    for (const Web &web :
         {Web{"the first web screen after the warm-up", "warm", 0, true},
          Web{"the web engine's warm-up after the first screen is drawn", "warm", 1, true},
          Web{"the first web screen before any warm-up (the engine cold; for reference)", "cold", 0, false}}) {
        if (!caseFilter.isEmpty() && !QString::fromUtf8(web.title).contains(caseFilter))
            continue;
        std::vector<double> clock;
        const bench::Round ours = [&] {
            const std::vector<Stall> stalls =
                figuresOf(self, {QStringLiteral("--first-web-screen"), url, QString::fromLatin1(web.mode)});
            clock.push_back(stalls.size() > web.line ? stalls.at(web.line).clock : -1);
            return std::vector<double>{stalls.size() > web.line ? stalls.at(web.line).cpu : -1};
        };
        const bench::Round baseline = [&] {
            const std::vector<Stall> stalls = figuresOf(bare, {url});
            return std::vector<double>{stalls.empty() ? -1 : stalls.front().cpu};
        };
        const bench::Comparison cpu = bench::compare(3, ours, baseline);
        bench::report(web.title, cpu, "ms");
        std::printf("  longest turn on the clock: worst %.1f ms\n", bench::Figures::of(clock).worst);
        if (web.budgeted)
            bench::budget("longest stall (processor time)", cpu.ours.worst, BudgetMs, " ms");
        std::fflush(stdout);
    }
}

// The launch with the phrases of an earlier run on disk (20,000 of them), to its first screen: the
// window's longest turn meanwhile. Each round's file differs, so it is read again.
Stall launchWithPhrases()
{
    static int round = 0;
    ++round;
    QVariantMap phrases;
    for (int i = 0; i < 20000; ++i)
        phrases.insert(QStringLiteral("phrase.number.%1").arg(i),
                       QStringLiteral("Phrase %1 of round %2").arg(i).arg(round));
    PropertyList::writeFile(MultiLanguage::pathForFile(MultiLanguage::FileName), phrases);
    Settings::standard().setBool(QStringLiteral("isUserLoginCompleted"), false);
    std::unique_ptr<AppDelegate> delegate;
    const QString expected = phrases.value(QStringLiteral("phrase.number.7")).toString();
    QElapsedTimer after;
    const Stall stall = longestTurn(
        [&] {
            delegate = std::make_unique<AppDelegate>();
            delegate->didFinishLaunching();
        },
        [&] {
            if (!after.isValid() && delegate->rootNavigationController() &&
                Phrases::phrase(QStringLiteral("phrase.number.7")) == expected)
                after.start();
            return after.isValid() && after.elapsed() > 300;
        });
    if (!after.isValid())
        std::printf("  (the first screen did not come with the phrases)\n");
    delegate.reset();
    return stall;
}
// Turns the loop until `table` holds `rows` sections and has measured them all, then half a second
// more: a long list is measured a slice per turn, and every turn of that counts.
std::function<bool()> tableFilled(const std::function<TableView *()> &table, int rows, QElapsedTimer &after)
{
    return [table, rows, &after] {
        TableView *shown = table();
        if (!after.isValid() && shown && shown->numberOfSections() >= rows && !shown->isMeasuringRows())
            after.start();
        return after.isValid() && after.elapsed() > 500;
    };
}

void scriptAnswer(fixture::FixtureSite &site, const QString &method, const QJsonDocument &answer)
{
    QMetaObject::invokeMethod(
        &site, [&] { site.scriptNext(method, fixture::Response::json(answer)); }, Qt::BlockingQueuedConnection);
}

// A module's tabbed list (`Screen`) opened on an answer of `Items` rows to `method`, until every
// row is in its table and a while after, then closed.
template<class Screen> Stall moduleList(fixture::FixtureSite &site, const QString &method, const QJsonDocument &answer)
{
    scriptAnswer(site, method, answer);
    auto owned = std::make_unique<Screen>();
    Screen &screen = *owned;
    screen.resize(375, 667);
    QElapsedTimer after;
    double shown = 0;
    const Stall stall = longestTurn(
        [&] {
            const double cpu = bench::threadCpuMs();
            screen.show();
            shown = bench::threadCpuMs() - cpu;
        },
        tableFilled([&] { return screen.tableView(); }, Items, after));
    std::printf("  the screen shown in %.1f ms\n", shown);
    if (!after.isValid())
        std::printf("  (the list did not show every row)\n");
    std::printf("  longest turn ended at %.0f ms\n", stall.at);
    return andClosed(stall, [&] { owned.reset(); });
}

// The menu on a member's answer naming `Items` of their pages, until every page is in its table
// and a while after, then closed.
Stall menuPages(fixture::FixtureSite &site, const QJsonDocument &answer)
{
    scriptAnswer(site, QStringLiteral("accountapi.getUserInfo"), answer);
    auto owned = std::make_unique<NewLeftViewController>();
    NewLeftViewController &menu = *owned;
    menu.resize(320, 667);
    QElapsedTimer after;
    const auto filled = [&] {
        TableView *table = menu.sideBarTableView();
        if (!after.isValid() && table && table->numberOfRows(MenuRouting::Pages) >= Items && !table->isMeasuringRows())
            after.start();
        return after.isValid() && after.elapsed() > 500;
    };
    const Stall stall = longestTurn([&] { menu.show(); }, filled);
    if (!after.isValid())
        std::printf("  (the menu did not show every page)\n");
    const Stall closed = andClosed(stall, [&] { owned.reset(); });
    SessionState::shared().forgetMember();
    return closed;
}

// The comment screen of an item opened on an answer of `Items` comments, until it has moved to the
// last comment and a while after, then closed.
Stall commentScreen(fixture::FixtureSite &site, const QJsonDocument &answer)
{
    scriptAnswer(site, QStringLiteral("accountapi.getFeedComments"), answer);
    auto feed = EntityStore::shared().create<Feed>();
    feed->fID = 42;
    feed->fItemID = 42;
    feed->fType = QStringLiteral("photo");
    feed->fNumberComments = Items;
    feed->fStatus = QStringLiteral("A photo with many comments");
    // Handed its item, as the feed opens it: an item asked by id would wait for an answer the bench
    // site does not script.
    auto *screen = new CommentViewController;
    screen->setCurrentFeed(feed);
    auto owned = std::make_unique<NavigationController>(new ViewController);
    NavigationController &navigation = *owned;
    navigation.resize(375, 667);
    navigation.show();
    QElapsedTimer opened;
    QElapsedTimer after;
    double shownMs = 0;
    const Stall stall = longestTurn(
        [&] {
            opened.start();
            navigation.pushViewController(screen, false);
            navigation.finishTransition();
        },
        [&] {
            TableView *table = screen->commentTableView();
            const int sections = table ? table->numberOfSections() : 0;
            if (!after.isValid() && sections >= Items && !table->pendingScrollRow() && table->contentOffset() > 0 &&
                table->indexPathsForVisibleRows().contains(IndexPath{sections - 1, 0})) {
                shownMs = double(opened.nsecsElapsed()) / 1e6;
                after.start();
            }
            return after.isValid() && after.elapsed() > 500;
        });
    if (after.isValid())
        std::printf("  the last comment shown %.0f ms after the screen opened\n", shownMs);
    else
        std::printf("  (the screen did not move to the last comment)\n");
    return andClosed(stall, [&] { owned.reset(); });
}

// The long lists beside the Pages list: the menu's pages, the blog, video and listing lists, and
// the comment screen with its move to the last comment.
void longLists(fixture::FixtureSite &site, const QJsonDocument &pages, const QJsonDocument &comments)
{
    const qint32 member = fixture::demoAccount().id;
    Settings::standard().setInteger(QStringLiteral("userID"), member);
    QJsonArray sidebar;
    for (const QJsonValue &page : pages.object().value(QStringLiteral("output")).toArray()) {
        QJsonObject item = page.toObject();
        item.insert(QStringLiteral("icon_image"), item.take(QStringLiteral("user_image_path")));
        sidebar.append(item);
    }
    const QJsonDocument userInfo(QJsonObject{{"output",
                                              QJsonObject{{"user_id", member},
                                                          {"full_name", "Ada Lindqvist"},
                                                          {"appMod", QJsonObject()},
                                                          {"sidebar_item", sidebar}}}});
    measure(
        {"the menu on a member's answer naming 100,000 of their pages", 2, [&] { return menuPages(site, userInfo); }});

    const QString text = QStringLiteral("Walked the coast path from the harbour to the lighthouse &amp; back, "
                                        "with the wind at our backs and a long stop at the cafe on the cliff.");
    const QJsonDocument blogs = listAnswer([&](int i) {
        return QJsonObject{{"blog_id", i},
                           {"title", QStringLiteral("A walk on the coast, part %1").arg(i)},
                           {"time_stamp", "2 hours ago"},
                           {"text", text},
                           {"user_image_path", "http://127.0.0.1:9/pictures/avatar-2.png"},
                           {"total_like", i % 30},
                           {"total_comment", i % 7}};
    });
    measure({"the blog list on an answer of 100,000 entries", 2,
             [&] { return moduleList<BlogViewController>(site, QStringLiteral("accountapi.getBlogs"), blogs); }});
    const QJsonDocument videos = listAnswer([&](int i) {
        return QJsonObject{{"id", i},
                           {"title", QStringLiteral("Harbour &amp; lighthouse at dusk, take %1 of the evening").arg(i)},
                           {"full_name", "Ada Lindqvist"},
                           {"time_stamp", "2 hours ago"},
                           {"photo", "http://127.0.0.1:9/pictures/video.png"},
                           {"total_like", i % 30},
                           {"total_comment", i % 7}};
    });
    measure({"the video list on an answer of 100,000 videos", 2, [&] {
                 return moduleList<VideoListViewController>(site, QStringLiteral("accountapi.getVideos"), videos);
             }});
    const QJsonDocument listings = listAnswer([&](int i) {
        return QJsonObject{{"listing_id", i},
                           {"title", QStringLiteral("Bicycle &amp; trailer, number %1").arg(i)},
                           {"price", "120.00"},
                           {"currency_id", "EUR"},
                           {"full_name", "Ada Lindqvist"},
                           {"time_stamp", "2 hours ago"},
                           {"user_image_path", "http://127.0.0.1:9/pictures/avatar-2.png"},
                           {"text", text},
                           {"total_like", i % 30},
                           {"total_comment", i % 7}};
    });
    measure({"the listing list on an answer of 100,000 listings", 2, [&] {
                 return moduleList<MarketPlaceViewController>(site, QStringLiteral("accountapi.getListings"), listings);
             }});
    measure({"the comment screen on 100,000 comments, moved to the last", 2,
             [&] { return commentScreen(site, comments); }});
}

// The conversation screen pushed over a bottom screen in a shown window, settled.
struct ShownConversation
{
    explicit ShownConversation(ChatViewController *screen)
        : navigation(new ViewController)
    {
        navigation.resize(375, 667);
        navigation.show();
        navigation.pushViewController(screen, false);
        navigation.finishTransition();
    }
    NavigationController navigation;
};

// A chat server that answers the request for the newest 6 rows with `answer` (100,000 rows) a
// little after the screen asked, while 400 messages arrive, a few each millisecond: the longest
// turn from the screen opening to the page and every message being in, and half a second more.
Stall hugeHistoryPage(fixture::FixtureSite &site, const QJsonDocument &answer)
{
    constexpr int Arriving = 400;
    constexpr qint32 FriendId = 2;
    const QString key = QStringLiteral("benchkey");
    Settings::standard().setString(QStringLiteral("chatServerUrl"), site.url());
    Settings::standard().setString(QStringLiteral("chatServerKey"), key);
    QMetaObject::invokeMethod(
        &site,
        [&] {
            fixture::Response response = fixture::Response::json(answer);
            response.delayMs = 200;
            site.scriptNext(QLatin1Char('/') + key + QStringLiteral("/chat/get/"), response);
        },
        Qt::BlockingQueuedConnection);
    auto chatFriend = EntityStore::shared().create<User>();
    chatFriend->uID = FriendId;
    chatFriend->uFullName = QStringLiteral("Marco Bellandi");
    auto *screen = new ChatViewController;
    screen->setCurrentFriend(chatFriend);
    std::unique_ptr<ShownConversation> shown;
    int sent = 0;
    QTimer arrivals;
    arrivals.setInterval(1);
    QObject::connect(&arrivals, &QTimer::timeout, &arrivals, [&] {
        for (int i = 0; i < 4 && sent < Arriving; ++i, ++sent)
            screen->receiveMessageWithMessageContent(QStringLiteral("Live message %1 while the page comes").arg(sent),
                                                     FriendId);
    });
    // The spinner turns until the page has landed (live rows do not stop it); a failure says so.
    const auto paged = [&] {
        return !screen->activityIndicator()->isAnimating() && screen->failureLabel()->isHidden();
    };
    QElapsedTimer after;
    const Stall stall = longestTurn(
        [&] {
            shown = std::make_unique<ShownConversation>(screen);
            arrivals.start();
        },
        [&] {
            if (!after.isValid() && sent == Arriving && screen->arrivals().isEmpty() && paged())
                after.start();
            return after.isValid() && after.elapsed() > 500;
        });
    arrivals.stop();
    std::printf("  rows held: %d; the page landed: %s; longest turn ended at %.0f ms\n", screen->conversation().size(),
                paged() ? "yes" : "no", stall.at);
    return andClosed(stall, [&] { shown.reset(); });
}

// A mail thread of `answer`'s mails opened in mail mode, then scrolled to its top (a screenful
// at a time, a step each turn of 16 ms, until the first row is the thread's first mail or the
// top stays put), and half a second more: the longest turn of it all.
Stall hugeMailThread(fixture::FixtureSite &site, const QJsonDocument &answer, const QString &firstMail)
{
    scriptAnswer(site, QStringLiteral("accountapi.getThread"), answer);
    SessionState::shared().isMailModuleExisted = true;
    auto mail = EntityStore::shared().create<Mail>();
    mail->mThreadID = 40;
    mail->mUserID = 2;
    auto *screen = new ChatViewController;
    screen->setCurrentMail(mail);
    std::unique_ptr<ShownConversation> shown;
    QTimer scroll;
    scroll.setInterval(16);
    int stillAtTop = 0;
    bool reachedFirst = false;
    QObject::connect(&scroll, &QTimer::timeout, &scroll, [&] {
        TableView *table = screen->messageTableView();
        if (screen->conversation().isEmpty())
            return;
        reachedFirst =
            screen->conversation().at(0).message->mText.value_or(QString()) == firstMail && table->contentOffset() <= 0;
        stillAtTop = table->contentOffset() <= 0 ? stillAtTop + 1 : 0;
        table->setContentOffset(std::max<qreal>(0, table->contentOffset() - table->viewport()->height()));
    });
    QElapsedTimer after;
    const Stall stall = longestTurn(
        [&] {
            shown = std::make_unique<ShownConversation>(screen);
            scroll.start();
        },
        [&] {
            if (!after.isValid() && (reachedFirst || stillAtTop > 60))
                after.start();
            return after.isValid() && after.elapsed() > 500;
        });
    scroll.stop();
    std::printf("  rows held: %d; the thread's first mail reached: %s; longest turn ended at %.0f ms\n",
                screen->conversation().size(), reachedFirst ? "yes" : "no", stall.at);
    const Stall closed = andClosed(stall, [&] { shown.reset(); });
    SessionState::shared().isMailModuleExisted = false;
    return closed;
}
}

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--hold-lock") {
        QCoreApplication app(argc, argv);
        return holdLock(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && QByteArray(argv[1]) == "--hold-settings-lock") {
        QCoreApplication app(argc, argv);
        return holdSettingsLock(QString::fromLocal8Bit(argv[2]));
    }
    QTemporaryDir home;
    bench::prepareProcess(home.path());
    QApplication app(argc, argv);
    bench::prepareApplication(app, home.path());
    if (argc == 4 && QByteArray(argv[1]) == "--first-web-screen")
        return firstWebScreen(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]) == "warm");
    // `bench_stalls <words>` runs only the cases whose title holds them.
    if (argc > 1)
        caseFilter = QString::fromLocal8Bit(argv[1]);
    QLoggingCategory::setFilterRules(
        QStringLiteral("quorvia.*.debug=false\nquorvia.*.info=false\nquorvia.*.warning=false"));

    bench::SiteOnThread siteOnThread;
    if (!siteOnThread.start())
        return 1;
    fixture::FixtureSite &site = siteOnThread.site;

    // The web engine's processes of the cases in processes of their own, run as root on a test machine.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") && geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    firstWebScreenCases(site);
    measure({"the launch's phrase read (20,000 phrases on disk)", 2, launchWithPhrases});

    std::printf("making the pictures...\n");
    std::fflush(stdout);
    QList<QImage> album;
    for (int i = 0; i < 4; ++i)
        album << photo(4000, 3000, i);

    StatusManager &status = StatusManager::defaultManager();
    const auto post = [&status](const std::function<void()> &send) {
        PostWatcher watcher;
        status.setStatusManagerDelegate(&watcher);
        watcher.since.start();
        const Stall stall = longestTurn(send, [&] { return watcher.finished; });
        if (watcher.failed)
            std::printf("  (the post failed)\n");
        std::printf("  pictures ready after %.0f ms, upload under way after %.0f ms; longest turn ended at %.0f ms\n",
                    watcher.prepared, watcher.uploading, stall.at);
        return stall;
    };
    measure({"album post of four 4000 x 3000 pictures", 2,
             [&] { return post([&] { status.postStatusWithAlbumID(3, album, QStringLiteral("Harbour")); }); }});
    measure({"photo post of one 4000 x 3000 picture", 2,
             [&] { return post([&] { status.postStatusWithPrivacyID(0, album.first(), QStringLiteral("Lake")); }); }});

    // The store file, written once so that it exists, then held by another process while a batch
    // of the member's records waits for it.
    EntityStore &store = EntityStore::shared();
    makeMembers(1);
    store.save();
    const QString storeFile = store.filePath();
    measure({"sign-out while another process holds the store file", 2,
             [&] {
                 LockHolder holder(storeFile);
                 if (!holder.held())
                     std::printf("  (the other process could not hold the file)\n");
                 makeMembers(int(EntityStore::BatchSize));
                 QCoreApplication::processEvents(); // the batch goes to the writer, which waits
                 QElapsedTimer after;
                 // Turns go on for a while after the call: whatever it left to the loop counts.
                 const Stall stall = longestTurn(
                     [&] {
                         SignOut::forgetMember();
                         after.start();
                     },
                     [&] { return after.elapsed() > 1500; });
                 // The writer's work ends before the next round holds the file again.
                 return stall;
             },
             true});

    measure({"quit while another process holds the store file (until the window is gone)", 2,
             [&] {
                 LockHolder holder(storeFile);
                 AppDelegate delegate;
                 QWidget window;
                 window.resize(375, 667);
                 window.show();
                 QCoreApplication::processEvents();
                 makeMembers(100);
                 // The stall the member sees ends when the window is gone; what follows is the
                 // process ending without a window.
                 Stall shown;
                 bool hidden = false;
                 const double cpu = bench::threadCpuMs();
                 QElapsedTimer clock;
                 clock.start();
                 struct HideWatch : QObject
                 {
                     std::function<void()> hidden;
                     bool eventFilter(QObject *watched, QEvent *event) override
                     {
                         if (event->type() == QEvent::Hide)
                             hidden();
                         return QObject::eventFilter(watched, event);
                     }
                 } watch;
                 watch.hidden = [&] {
                     if (hidden)
                         return;
                     hidden = true;
                     shown.clock = double(clock.nsecsElapsed()) / 1e6;
                     shown.cpu = bench::threadCpuMs() - cpu;
                 };
                 window.installEventFilter(&watch);
                 delegate.applicationWillTerminate();
                 shown.lasted = double(clock.nsecsElapsed()) / 1e6;
                 if (!hidden) {
                     shown.clock = shown.lasted;
                     shown.cpu = bench::threadCpuMs() - cpu;
                 }
                 std::printf("  the quit's last save returned after %.0f ms (window gone after %.1f ms)\n",
                             shown.lasted, shown.clock);
                 return shown;
             },
             true});
    // What the quit kept beside the file goes in with the next write.
    store.save();

    measure({"sign-in while another process holds the settings file (a slow disk)", 2, signInWithASlowDisk, true});

    const QJsonDocument answer = notificationsAnswer();
    const auto scriptAnswer = [&] {
        QMetaObject::invokeMethod(
            &site, [&] { site.scriptNext(NotificationsMethod, fixture::Response::json(answer)); },
            Qt::BlockingQueuedConnection);
    };
    NotificationList notifications;
    measure({"an answer of 100,000 items", 2, [&] {
                 // The last round's list is let go first: what is timed is the answer, not this
                 // bench giving back its own copy of 100,000 entities.
                 notifications = {};
                 scriptAnswer();
                 QObject asker;
                 bool done = false;
                 const Stall stall = longestTurn(
                     [&] {
                         Api::call<NotificationList>(
                             NotificationManager::notificationsOperation(), &asker,
                             [&](const NotificationList &list) {
                                 notifications = list;
                                 done = true;
                             },
                             [&](const Api::Error &) { done = true; });
                     },
                     [&] { return done; });
                 store.save();
                 return stall;
             }});
    std::printf("  notifications at hand: %zu\n", notifications.size());

    measure({"a list of 100,000 notifications into the bell", 2, [&] {
                 NotificationViewController bell;
                 bell.resize(375, 667);
                 bell.show();
                 QCoreApplication::processEvents();
                 QElapsedTimer after;
                 return longestTurn(
                     [&] {
                         bell.getAllNotificationsForUserSuccessfullWithNotifications(notifications);
                         after.start();
                     },
                     [&] { return after.elapsed() > 500; });
             }});

    const QJsonDocument pages = listAnswer([](int i) {
        return QJsonObject{
            {"page_id", i},
            {"title", QStringLiteral("Harbour &amp; lighthouse society, chapter %1 of the coast").arg(i)},
            {"category_name", "Clubs"},
            {"user_image_path", "http://127.0.0.1:9/pictures/page.png"},
            {"total_like", i % 300},
            {"total_comment", i % 40}};
    });
    measure({"the Pages list on an answer of 100,000 pages", 2, [&] { return pagesList(site, pages); }});
    const QJsonDocument comments = listAnswer([](int i) {
        return QJsonObject{{"comment_id", i},
                           {"user_id", 2 + i % 50},
                           {"full_name", "Ada Lindqvist"},
                           {"text", QStringLiteral("A comment number %1 on the photo, with a few words.").arg(i)},
                           {"time_phrase", "2 hours ago"},
                           {"user_image", "http://127.0.0.1:9/pictures/avatar-2.png"}};
    });
    measure({"an item's 100,000 comments", 2, [&] { return commentsAnswer(site, comments, store); }});
    longLists(site, pages, comments);

    for (const auto &[title, frame] : {std::pair{"a chat server that floods pings", QByteArray("2::")},
                                       std::pair{"a chat server that floods tiny frames (noops)", QByteArray("8::")}}) {
        int drops = 0;
        measure({title, 2, [&, frame = frame] { return chatFlood(frame, 3000, &drops); }});
        std::printf("  connections dropped by the client: %d\n", drops);
    }
    measure({"3,000 chat messages into an open conversation", 2, [&] { return chatBurst(site, false); }});
    measure({"3,000 chat stickers into an open conversation", 2, [&] { return chatBurst(site, true); }});

    QJsonArray logs;
    for (int i = 1; i <= Items; ++i)
        logs.append(QJsonObject{{"id", QString::number(i)},
                                {"from", i % 2 ? "2" : "1"},
                                {"to", i % 2 ? "1" : "2"},
                                {"text", QStringLiteral("History message %1, a line of talk from long ago.").arg(i)}});
    const QJsonDocument history(QJsonObject{{"logs", logs}});
    logs = {};
    measure({"a history answer of 100,000 rows for a 6-row request while 400 messages arrive", 2,
             [&] { return hugeHistoryPage(site, history); }});
    constexpr int Mails = 10000;
    QJsonArray mails;
    for (int i = 0; i < Mails; ++i)
        mails.append(QJsonObject{{"user_id", i % 2 ? 2 : 1}, {"text", QStringLiteral("mail %1").arg(i)}});
    const QJsonDocument thread(QJsonObject{{"output", mails}});
    measure({"a mail thread of 10,000 mails opened and scrolled to its top", 2,
             [&] { return hugeMailThread(site, thread, QStringLiteral("mail 0")); }});
    return bench::finish("bench_stalls");
}
