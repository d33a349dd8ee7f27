// A conversation of 2,000 messages (texts of mixed length and stickers, from both members),
// answered as one history page by the fixture site, of which the screen keeps its window of the
// newest (Conversation::MaxRows): the time per frame while scrolling through them
// (scroll step + repaint, in the main thread's processor time), the time from an incoming
// "receive:message" to its row painted, and the memory the process holds. The baseline is a bare
// list of the same size, scroll bar, row count and scroll distance (scrolling.h), in turn with it
// in this process.
#include "core/entities.h"
#include "core/entitystore.h"
#include "core/phrases.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "harness.h"
#include "messages/chatviewcontroller.h"
#include "messages/socketclient.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/animations.h"
#include "platform/ui/navigationcontroller.h"
#include "residentmemory.h"
#include "scrolling.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int MessageCount = 2000;
constexpr int Step = bench::ScrollStep;
constexpr int Rounds = 5;
constexpr double RatioBudget = 2.5;
constexpr double FrameBudgetMs = 16;
constexpr int Me = 1;
constexpr int Friend = 2;

QString textFor(int i)
{
    static const QStringList words{QStringLiteral("see"),       QStringLiteral("you"),    QStringLiteral("tonight"),
                                   QStringLiteral("&amp;"),     QStringLiteral("bring"),  QStringLiteral("the"),
                                   QStringLiteral("projector"), QStringLiteral("please"), QStringLiteral("thanks!")};
    QStringList text;
    const int length = 1 + (i * 7919) % 40; // from one word to a long paragraph
    for (int w = 0; w < length; ++w)
        text << words.at((i + w) % words.size());
    return text.join(QLatin1Char(' '));
}

QJsonArray logs(const fixture::FixtureSite &site)
{
    QJsonArray list;
    for (int i = 0; i < MessageCount; ++i) {
        const bool mine = (i / 3) % 2 == 0;
        QJsonObject entry{{"id", 10000 + i}, {"from", mine ? Me : Friend}, {"to", mine ? Friend : Me}};
        if (i % 11 == 5) {
            entry.insert("text", "");
            entry.insert("sticker", QJsonObject{{"url", site.pictureUrl(QStringLiteral("sticker-%1").arg(i % 4))}});
        } else {
            entry.insert("text", textFor(i));
        }
        list.append(entry);
    }
    return list;
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvia-bench"));
    Animations::setDurationScale(0);
    SecretStore::shared().useMemoryBackend();

    fixture::FixtureSite site;
    site.listen();
    const QJsonArray history = logs(site);
    site.onPath(QStringLiteral("/bench-key/chat/get/*"), [history](const fixture::Request &) {
        return fixture::Response::json(QJsonObject{{"logs", history}});
    });
    site.onPath(QStringLiteral("/bench-member/stickers"),
                [](const fixture::Request &) { return fixture::Response::json(QJsonArray{}); });
    Settings &settings = Settings::standard();
    settings.setInteger(QStringLiteral("userID"), Me);
    settings.setString(QStringLiteral("chatServerUrl"), site.url());
    settings.setString(QStringLiteral("chatServerKey"), QStringLiteral("bench-key"));
    SecretStore::shared().setValue(SecretStore::MessageKey, QStringLiteral("bench-member"));

    const double memoryBefore = residentMiB();
    auto friendUser = EntityStore::shared().create<User>();
    friendUser->uID = Friend;
    friendUser->uFullName = QStringLiteral("Marco Bellandi");
    friendUser->uImage = site.pictureUrl(QStringLiteral("member-2"));
    auto *screen = new ChatViewController;
    screen->setCurrentFriend(friendUser);
    NavigationController navigation(new ViewController);
    navigation.resize(ViewController::DefaultSize);
    navigation.show();
    navigation.pushViewController(screen, false);
    navigation.finishTransition();

    QElapsedTimer load;
    load.start();
    const int rows = std::min(MessageCount, int(Conversation::MaxRows));
    while (screen->conversation().size() < rows && load.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (screen->conversation().size() < rows) {
        std::fprintf(stderr, "the conversation did not load\n");
        return 1;
    }
    std::printf("conversation of %d messages loaded, its %d newest kept and laid out: %lld ms\n", MessageCount, rows,
                static_cast<long long>(load.elapsed()));

    TableView &table = *screen->messageTableView();
    bench::scrollFrames(table, Step); // pictures arrive
    bench::settle(500);

    // The floor: a bare list of the same size, thin scroll bar, row count and scroll distance,
    // with a picture at hand on every eleventh row as the stickers are, scrolled in turn with it.
    bench::ListShape shape;
    shape.size = table.size();
    shape.rows = rows;
    shape.distance = table.verticalScrollBar()->maximum();
    shape.pictureEvery = 11;
    bench::BareList bare(shape);
    std::printf("both: %d x %d points, %d rows, %d points of scrolling in steps of %d, stickers at hand\n",
                shape.size.width(), shape.size.height(), shape.rows, shape.distance, Step);
    std::vector<double> oursCpu;
    std::vector<double> bareCpu;
    std::vector<double> oursCpuWorst;
    const bench::Comparison wall = bench::compare(
        Rounds,
        [&] {
            std::vector<double> cpu;
            const std::vector<double> frames = bench::scrollFrames(table, Step, &cpu);
            oursCpu.insert(oursCpu.end(), cpu.begin(), cpu.end());
            oursCpuWorst.push_back(cpu.empty() ? 0 : *std::max_element(cpu.begin(), cpu.end()));
            return frames;
        },
        [&] {
            std::vector<double> cpu;
            const std::vector<double> frames = bare.scrollAgain(&cpu);
            bareCpu.insert(bareCpu.end(), cpu.begin(), cpu.end());
            return frames;
        });
    bench::Comparison cpu;
    cpu.ours = bench::Figures::of(oursCpu);
    cpu.baseline = bench::Figures::of(bareCpu);
    cpu.oursWorstPerRound = oursCpuWorst;
    bench::report("scrolling the conversation: main thread's processor time per frame", cpu, "ms", RatioBudget);
    bench::budget("worst frame in processor time", cpu.worstOfRounds(), FrameBudgetMs, " ms");
    bench::report("  the same frames on the clock (not budgeted: the machine's load stretches them)", wall);

    // An incoming message, from the socket's hand-over to its row painted at the bottom.
    SocketClient &socket = SocketClient::defaultManager();
    socket.setSocketClientDelegate(screen);
    std::vector<double> incoming;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer timer;
        timer.start();
        socket.dispatchEvent(
            QJsonObject{{"name", "receive:message"},
                        {"args", QJsonArray{QJsonObject{{"userId", Friend}, {"message", textFor(i)}}}}});
        QCoreApplication::processEvents();
        table.viewport()->repaint();
        incoming.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double incomingMedian = median(incoming);
    const double incomingWorst = *std::max_element(incoming.begin(), incoming.end());
    std::printf("incoming message to painted row: median %.2f ms, worst %.2f ms\n", incomingMedian, incomingWorst);
    bench::budget("incoming message to painted row, median", incomingMedian, 8, " ms");
    std::printf("memory: %.1f MiB resident, %.1f MiB more than before the screen\n", residentMiB(),
                residentMiB() - memoryBefore);
    return bench::finish("bench_conversation");
}
