// What a member's session holds against its ceilings in the table of bounds, under the two loads
// that once grew it without end:
// - memory: a chat server writing messages of just under a MiB into the open conversation as fast
//   as the client reads them, for 60 s (`--seconds N` to change), then the screen closed: the
//   process's resident memory at its most and after, beside 300 MB, and the conversation's rows
//   and bytes beside their row of the table;
// - disk: 5,000 distinct pictures loaded one after another through the picture loader: the
//   picture folder's bytes and files at their most, beside their row of the table.
// Ceilings, not ratios: a plain-Qt program keeps what it is given, so there is no floor to compare
// with; each figure is printed beside the ceiling it must stay within.
#include "benchprocess.h"
#include "core/entities.h"
#include "core/entitystore.h"
#include "fixture-site/fixturesite.h"
#include "harness.h"
#include "messages/chatviewcontroller.h"
#include "messages/socketclient.h"
#include "platform/secretstore.h"
#include "platform/sessionbounds.h"
#include "platform/settings.h"
#include "platform/ui/animations.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/navigationcontroller.h"
#include "residentmemory.h"
#include "scrolling.h"
#include "support/scriptedchatpeer.h"
#include "support/testimages.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Me = 1;
constexpr int Flooder = 2;
constexpr double MemoryCeilingMB = 300;
constexpr int Pictures = 5000;

double megabytes(double mebibytes)
{
    return mebibytes * 1024 * 1024 / 1e6;
}

void memoryCase(int seconds)
{
    using SessionBounds::Held;
    // Every frame the same message: the chat server sends faster than any client decodes.
    const QByteArray event = QStringLiteral(R"(5:::{"name":"receive:message","args":[{"userId":%1,"message":"%2"}]})")
                                 .arg(Flooder)
                                 .arg(QStringLiteral("flood ").repeated(170000))
                                 .toUtf8();
    testsupport::ScriptedChatPeer peer;
    if (!peer.listen()) {
        std::printf("memory: the chat server could not listen\n");
        return;
    }
    peer.setScript(testsupport::ScriptedChatPeer::flood(event));
    Settings &settings = Settings::standard();
    settings.setInteger(QStringLiteral("userID"), Me);
    settings.setString(QStringLiteral("chatServerUrl"), QStringLiteral("http://127.0.0.1:%1").arg(peer.port()));
    settings.setString(QStringLiteral("chatServerKey"), QStringLiteral("bench-key"));
    settings.setInteger(SocketClient::PortSettingKey, peer.port());
    SecretStore::shared().setValue(SecretStore::MessageKey, QStringLiteral("bench-member"));

    const double before = residentMiB();
    auto flooder = EntityStore::shared().create<User>();
    flooder->uID = Flooder;
    flooder->uFullName = QStringLiteral("Marco Bellandi");
    auto navigation = std::make_unique<NavigationController>(new ViewController);
    navigation->resize(ViewController::DefaultSize);
    navigation->show();
    auto *screen = new ChatViewController;
    screen->setCurrentFriend(flooder);
    navigation->pushViewController(screen, false);
    navigation->finishTransition();
    SocketClient &socket = SocketClient::defaultManager();
    socket.setSocketClientDelegate(screen);
    socket.openSocket();

    double most = residentMiB();
    int mostRows = 0;
    qint64 mostRowBytes = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        bench::settle(100);
        most = std::max(most, residentMiB());
        mostRows = std::max(mostRows, screen->conversation().size());
        mostRowBytes = std::max(mostRowBytes, screen->conversation().bytes());
    }
    const int shown = screen->conversation().size();
    socket.setIsAppExit(true);
    socket.disconnectSocket();
    navigation->popViewController(false);
    navigation->finishTransition();
    navigation.reset();
    bench::settle(2000);
    const double after = residentMiB();

    const SessionBounds::Bound &rows = SessionBounds::of(Held::ConversationRows);
    std::printf("memory: %d s of messages of %.2f MB each into the open conversation (%d rows shown at the end)\n",
                seconds, event.size() / 1e6, shown);
    std::printf("  resident: %.1f MB before, %.1f MB at most, %.1f MB once the screen was closed; store holds %d "
                "entities, %.1f MB of text\n",
                megabytes(before), megabytes(most), megabytes(after), EntityStore::shared().pendingCount(),
                EntityStore::shared().pendingBytes() / 1e6);
    bench::budget("resident memory at most", megabytes(most), MemoryCeilingMB, " MB");
    bench::budget("resident memory after the screen closed", megabytes(after), MemoryCeilingMB, " MB");
    bench::budget("conversation rows at most", mostRows, double(rows.count));
    bench::budget("conversation text at most", mostRowBytes / 1e6, rows.bytes / 1e6, " MB");
}

std::pair<qint64, qint64> folderUse(const QString &folder)
{
    qint64 files = 0;
    qint64 bytes = 0;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        ++files;
        bytes += file.size();
    }
    return {files, bytes};
}

void diskCase()
{
    using SessionBounds::Held;
    // Noise barely compresses: each file is about as large as a feed picture.
    const QByteArray picture = testsupport::png(testsupport::noise(220));
    fixture::FixtureSite site;
    site.listen();
    site.onPath(QStringLiteral("/bench/pictures/*"),
                [picture](const fixture::Request &) { return fixture::Response::png(picture); });
    QTemporaryDir folder;
    ImageLoader loader;
    loader.setDiskCacheFolder(folder.path());
    const SessionBounds::Bound &disk = SessionBounds::of(Held::PictureDisk);
    qint64 mostFiles = 0;
    qint64 mostBytes = 0;
    QObject target;
    QElapsedTimer clock;
    clock.start();
    // A few at a time, as a list asks for the rows it shows.
    constexpr int InFlight = 8;
    int asked = 0;
    int landed = 0;
    const auto ask = [&](auto &self) -> void {
        if (asked >= Pictures)
            return;
        const QUrl url(site.url() + QStringLiteral("bench/pictures/%1.png").arg(asked++));
        auto *holder = new QObject(&target);
        loader.load(url, holder, [&, holder](const QImage &) {
            ++landed;
            holder->deleteLater();
            if (landed % 50 == 0) {
                const auto [files, bytes] = folderUse(folder.path());
                mostFiles = std::max(mostFiles, files);
                mostBytes = std::max(mostBytes, bytes);
            }
            self(self);
        });
    };
    for (int i = 0; i < InFlight; ++i)
        ask(ask);
    while (landed < Pictures && clock.elapsed() < 600000)
        bench::settle(20);
    while (!loader.isIdle())
        bench::settle(20);
    const auto [files, bytes] = folderUse(folder.path());
    mostFiles = std::max(mostFiles, files);
    mostBytes = std::max(mostBytes, bytes);
    std::printf("disk: %d distinct pictures of %.0f KB loaded in %.1f s; %lld files, %.1f MiB kept at the end\n",
                landed, picture.size() / 1e3, clock.elapsed() / 1e3, static_cast<long long>(files),
                bytes / double(SessionBounds::MiB));
    bench::budget("picture folder at most", mostBytes / double(SessionBounds::MiB),
                  disk.bytes / double(SessionBounds::MiB), " MiB");
    bench::budget("picture files at most", double(mostFiles), double(disk.count));
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    bench::prepareProcess(home.path());
    QApplication app(argc, argv);
    bench::prepareApplication(app, home.path());
    int seconds = 60;
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--seconds"));
    if (at >= 0 && at + 1 < arguments.size())
        seconds = std::max(1, arguments.at(at + 1).toInt());
    memoryCase(seconds);
    diskCase();
    return bench::finish("bench_bounds");
}
