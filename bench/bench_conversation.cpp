// A conversation of a window's worth of messages (Conversation::MaxRows: texts of mixed length and
// stickers, from both members), paged in from the fixture site's history as the member pulls and
// scrolls up: the time per frame while scrolling through them
// (scroll step + repaint, in the main thread's processor time), the time from an incoming
// "receive:message" to its row painted, and the memory the process holds. The baseline is a bare
// list of the same size, scroll bar, row count and scroll distance (scrolling.h), in turn with it
// in this process. Then a conversation of 10,000 messages scrolled to its first and back to its
// last, paged both ways through the history, beside a bare list of 10,000 rows scrolled as far.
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

constexpr int MessageCount = int(Conversation::MaxRows);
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

// The chat server's history page: `size` rows counted back from the newest, before the row of id
// `mid` when one is named, page `page` of them.
QJsonArray historyPage(const QJsonArray &all, const fixture::Request &request)
{
    const int size = std::clamp(request.param(QStringLiteral("size")).toInt(), 1, 100);
    const int page = std::max(1, request.param(QStringLiteral("page")).toInt());
    const QString mid = request.param(QStringLiteral("mid"));
    qsizetype older = all.size();
    if (!mid.isEmpty()) {
        const qint64 before = mid.toLongLong();
        while (older > 0 && all.at(older - 1).toObject().value("id").toInteger() >= before)
            --older;
    }
    const qsizetype end = std::max<qsizetype>(0, older - qsizetype(page - 1) * size);
    const qsizetype start = std::max<qsizetype>(0, end - size);
    QJsonArray logs;
    for (qsizetype i = start; i < end; ++i)
        logs.append(all.at(i));
    return logs;
}

// Scrolls `screen`'s conversation of `count` messages, by steps of Step points, to its first
// message (up) or its last (down): the window pages as it goes, a pull asking for the history
// older than the first page. The main thread's processor time per frame (step, the pages that land
// meanwhile, repaint); `distance` adds the points travelled.
std::vector<double> scrollThrough(ChatViewController &screen, int count, bool up, int &distance)
{
    TableView &table = *screen.messageTableView();
    QScrollBar *bar = table.verticalScrollBar();
    const QString first = textFor(0);
    const QString last = textFor(count - 1);
    const auto atEnd = [&] {
        const Conversation &rows = screen.conversation();
        if (up)
            return bar->value() == 0 && rows.at(0).message->mID == QString::number(10000 + 0);
        return bar->value() == bar->maximum() && rows.newerPagedOut() == 0 &&
            rows.at(rows.size() - 1).message->mID == QString::number(10000 + count - 1);
    };
    Q_UNUSED(first)
    Q_UNUSED(last)
    std::vector<double> cpu;
    QElapsedTimer guard;
    guard.start();
    while (!atEnd() && guard.elapsed() < 600000) {
        const double start = bench::threadCpuMs();
        const int before = bar->value();
        bar->setValue(up ? before - Step : before + Step);
        distance += std::abs(bar->value() - before);
        QCoreApplication::processEvents();
        if (bar->value() == before) {
            // At the window's edge: the next page, or a pull at the top of what was ever asked.
            if (up && !screen.shouldViewMoreMessage())
                screen.insertRowAtTop();
            const Message *edge = screen.conversation().at(up ? 0 : screen.conversation().size() - 1).message.get();
            while (screen.conversation().at(up ? 0 : screen.conversation().size() - 1).message.get() == edge &&
                   guard.elapsed() < 600000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        table.viewport()->repaint();
        cpu.push_back(bench::threadCpuMs() - start);
    }
    return cpu;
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
    site.onPath(QStringLiteral("/bench-key/chat/get/*"), [history](const fixture::Request &request) {
        return fixture::Response::json(QJsonObject{{"logs", historyPage(history, request)}});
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
    // The newest page, then the older ones the member pulls for and scrolls up to.
    const int rows = std::min(MessageCount, int(Conversation::MaxRows));
    while (screen->conversation().size() < rows && load.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!screen->conversation().isEmpty() && !screen->shouldViewMoreMessage()) {
            screen->messageTableView()->setContentOffset(0);
            if (!screen->shouldViewMoreMessage())
                screen->insertRowAtTop();
        }
    }
    if (screen->conversation().size() < rows) {
        std::fprintf(stderr, "the conversation did not load\n");
        return 1;
    }
    std::printf("conversation of %d messages loaded page by page and laid out: %lld ms\n", rows,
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

    // A conversation of 10,000 messages, its history asked page by page, scrolled to its first
    // message and back to its last: the window pages both ways as it goes. The floor: a bare list of
    // 10,000 rows scrolled the same distance down and up again.
    constexpr int LongCount = 10000;
    QJsonArray longHistory;
    for (int i = 0; i < LongCount; ++i) {
        const bool mine = (i / 3) % 2 == 0;
        longHistory.append(QJsonObject{
            {"id", 10000 + i}, {"from", mine ? Me : Friend + 1}, {"to", mine ? Friend + 1 : Me}, {"text", textFor(i)}});
    }
    site.onPath(QStringLiteral("/bench-long/chat/get/*"), [longHistory](const fixture::Request &request) {
        return fixture::Response::json(QJsonObject{{"logs", historyPage(longHistory, request)}});
    });
    settings.setString(QStringLiteral("chatServerKey"), QStringLiteral("bench-long"));
    auto longFriend = EntityStore::shared().create<User>();
    longFriend->uID = Friend + 1;
    longFriend->uFullName = QStringLiteral("Aiko Tanaka");
    auto *longScreen = new ChatViewController;
    longScreen->setCurrentFriend(longFriend);
    navigation.pushViewController(longScreen, false);
    navigation.finishTransition();
    load.restart();
    while (longScreen->conversation().isEmpty() && load.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (longScreen->conversation().isEmpty()) {
        std::fprintf(stderr, "the long conversation did not load\n");
        return 1;
    }
    TableView &longTable = *longScreen->messageTableView();
    longTable.scrollToRow(IndexPath{0, longScreen->conversation().size() - 1}, TableView::ScrollPosition::Bottom,
                          false);
    int travelled = 0;
    load.restart();
    std::vector<double> longCpu = scrollThrough(*longScreen, LongCount, true, travelled);
    const qint64 upMs = load.restart();
    const std::vector<double> down = scrollThrough(*longScreen, LongCount, false, travelled);
    const qint64 downMs = load.elapsed();
    longCpu.insert(longCpu.end(), down.begin(), down.end());
    std::printf("%d messages scrolled to the first and back to the last: %d points, %zu frames, %lld ms up and "
                "%lld ms down on the clock\n",
                LongCount, travelled, longCpu.size(), static_cast<long long>(upMs), static_cast<long long>(downMs));
    bench::ListShape longShape;
    longShape.size = longTable.size();
    longShape.rows = LongCount;
    longShape.distance = travelled / 2;
    longShape.pictures = false;
    bench::BareList longBare(longShape);
    std::vector<double> longBareCpu;
    for (int pass = 0; pass < 2; ++pass)
        longBare.scrollAgain(&longBareCpu);
    bench::Comparison longCompared;
    longCompared.ours = bench::Figures::of(longCpu);
    longCompared.baseline = bench::Figures::of(longBareCpu);
    longCompared.oursWorstPerRound = {*std::max_element(longCpu.begin(), longCpu.end())};
    bench::report("scrolling 10,000 messages both ways, paged: main thread's processor time per frame", longCompared,
                  "ms", RatioBudget);
    std::printf("worst frame (a page landing): %.2f ms of processor time\n", longCompared.worstOfRounds());
    return bench::finish("bench_conversation");
}
