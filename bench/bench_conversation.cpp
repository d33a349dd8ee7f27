// A conversation of 2,000 messages (texts of mixed length and stickers, from both members),
// answered as one history page by the fixture site: the time per frame while scrolling through it
// (scroll step + repaint, median and worst), the time from an incoming "receive:message" to its
// row painted, and the memory the process holds. A plain Qt list of the same texts, scrolled the
// same way in the same process, is the baseline.
#include "core/entities.h"
#include "core/entitystore.h"
#include "core/phrases.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "messages/chatviewcontroller.h"
#include "messages/socketclient.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/animations.h"
#include "platform/ui/navigationcontroller.h"
#include "residentmemory.h"
#include "scrollframes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int MessageCount = 2000;
constexpr int Step = 37;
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
    while (screen->conversation().size() < MessageCount && load.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (screen->conversation().size() < MessageCount) {
        std::fprintf(stderr, "the conversation did not load\n");
        return 1;
    }
    std::printf("conversation of %d messages loaded and laid out: %lld ms\n", MessageCount,
                static_cast<long long>(load.elapsed()));

    TableView &table = *screen->messageTableView();
    scrollframes::scrollThrough(table, Step); // pictures arrive
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const scrollframes::Figures frames = scrollframes::scrollThrough(table, Step);
    std::printf("scrolling frames (%d): median %.2f ms, p99 %.2f ms, worst %.2f ms (targets 4 / 16)\n", frames.frames,
                frames.median, frames.p99, frames.max);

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
    std::printf("incoming message to painted row: median %.2f ms, worst %.2f ms (target 8)\n", incomingMedian,
                incomingWorst);
    std::printf("memory: %.1f MiB resident, %.1f MiB more than before the screen\n", residentMiB(),
                residentMiB() - memoryBefore);

    // The baseline: a plain list of the same texts, word-wrapped, scrolled the same way.
    QListWidget plain;
    plain.resize(ViewController::DefaultSize);
    plain.setWordWrap(true);
    plain.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    plain.setUniformItemSizes(false);
    for (int i = 0; i < MessageCount; ++i)
        plain.addItem(textFor(i));
    plain.show();
    QCoreApplication::processEvents();
    QScrollBar *bar = plain.verticalScrollBar();
    std::vector<double> times;
    bar->setValue(0);
    while (bar->value() < bar->maximum()) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() + Step);
        QCoreApplication::processEvents();
        plain.viewport()->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double baseline = median(times);
    std::printf("plain Qt list baseline: median %.2f ms per frame; ratio %.2f\n", baseline,
                baseline > 0 ? frames.median / baseline : 0.0);
    return frames.median <= 4 && frames.max <= 16 && incomingMedian <= 8 ? 0 : 2;
}
