// A huge answer landing: 100,000 notifications from the fixture site (on a thread of its own)
// through the request funnel to the notification entities, against plain Qt receiving the same
// bytes (a QNetworkAccessManager GET whose answer is read with QJsonDocument::fromJson into plain
// structs). Measured: the longest stall of the main thread from the request to the result, as the
// gaps between ticks of a 1-ms timer. Budget: no stall over 16 ms.
// The baseline runs in a process of its own ("bench_large_answer --baseline" prints its rounds), so
// neither side inherits the other's freed memory: the allocator's tidying of a list freed by one
// side would otherwise land on the other's first request.

#include "benchprocess.h"
#include "benchsite.h"
#include "core/apihandler.h"
#include "core/apirequest.h"
#include "core/entitystore.h"
#include "core/notificationmanager.h"
#include "harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int Items = 100000;
constexpr int Rounds = 3;
const QString Method = QStringLiteral("accountapi.getNotifications");

QJsonDocument answer()
{
    QJsonArray items;
    for (int i = 1; i <= Items; ++i)
        items.append(QJsonObject{
            {"notification_id", i},
            {"message", QStringLiteral("Ada Lindqvist commented on your photo number %1.").arg(i)},
            {"user_image", "http://127.0.0.1:8080/pictures/avatar-2.png"},
            {"time_phrase", "2 hours ago"},
            {"link", QStringLiteral("http://127.0.0.1:8080/photo/%1/").arg(i)},
            {"quorvia",
             QJsonObject{{"link", QJsonObject{{"request", QJsonObject{{"item_id", i}, {"type_id", "photo"}}}}}}}});
    return QJsonDocument(QJsonObject{{"output", items}});
}

struct PlainNotification
{
    qint32 id = 0;
    QString text, image, date, link;
};

// Runs `start` (which calls `finished` once the list is at hand) and returns the longest stall of
// this thread meanwhile, in milliseconds on the clock, with the processor time of that stall.
double longestStall(const std::function<void(std::function<void(int)>)> &start, double *cpuOfLongest, int *count)
{
    QElapsedTimer clock;
    double lastTick = 0;
    double lastCpu = bench::threadCpuMs();
    double longest = 0;
    bool done = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        const double cpu = bench::threadCpuMs();
        if (now - lastTick > longest) {
            longest = now - lastTick;
            *cpuOfLongest = cpu - lastCpu;
        }
        lastTick = now;
        lastCpu = cpu;
    });
    clock.start();
    ticker.start();
    start([&](int n) {
        *count = n;
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The stall that ends with the result counts too.
    const double now = double(clock.nsecsElapsed()) / 1e6;
    if (now - lastTick > longest) {
        longest = now - lastTick;
        *cpuOfLongest = bench::threadCpuMs() - lastCpu;
    }
    return longest;
}

}

int main(int argc, char *argv[])
{
    const bool baselineOnly = argc > 1 && qstrcmp(argv[1], "--baseline") == 0;
    QTemporaryDir home;
    bench::prepareProcess(home.path());
    QApplication app(argc, argv);
    bench::prepareApplication(app, home.path());
    QLoggingCategory::setFilterRules(QStringLiteral("quorvia.store.info=false"));

    bench::SiteOnThread siteOnThread;
    if (!siteOnThread.start())
        return 1;
    fixture::FixtureSite &site = siteOnThread.site;
    // The answer is made and kept on the site's thread, as a site's answer is made in its own
    // process: nothing of it is allocated or freed on the main thread before the answer arrives.
    QJsonDocument document;
    qlonglong bytes = 0;
    QMetaObject::invokeMethod(
        &site,
        [&] {
            document = answer();
            bytes = document.toJson(QJsonDocument::Compact).size();
        },
        Qt::BlockingQueuedConnection);
    const auto scriptAnswer = [&] {
        QMetaObject::invokeMethod(
            &site, [&] { site.scriptNext(Method, fixture::Response::json(document)); }, Qt::BlockingQueuedConnection);
    };
    if (!baselineOnly)
        std::printf("answer of %d notifications, %lld bytes\n", Items, bytes);

    QNetworkAccessManager bareNetwork;
    const QUrl address(ApiHandler::urlWithParams(ApiRequest::params(Method)));
    std::vector<double> oursCpu;
    std::vector<double> bareCpu;
    int oursCount = 0;
    int bareCount = 0;

    const bench::Round ours = [&] {
        scriptAnswer();
        double cpu = 0;
        QObject asker;
        NotificationList kept;
        const double stall = longestStall(
            [&](std::function<void(int)> finished) {
                Api::call<NotificationList>(
                    NotificationManager::notificationsOperation(), &asker,
                    [&kept, finished](const NotificationList &list) {
                        kept = list;
                        finished(int(list.size()));
                    },
                    [finished](const Api::Error &) { finished(-1); });
            },
            &cpu, &oursCount);
        oursCpu.push_back(cpu);
        // The store's batches of this answer are written before the next round.
        EntityStore::shared().save();
        return std::vector<double>{stall};
    };
    const bench::Round bare = [&] {
        scriptAnswer();
        double cpu = 0;
        std::vector<PlainNotification> kept;
        const double stall = longestStall(
            [&](std::function<void(int)> finished) {
                QNetworkReply *reply = bareNetwork.get(QNetworkRequest(address));
                QObject::connect(reply, &QNetworkReply::finished, reply, [reply, &kept, finished] {
                    reply->deleteLater();
                    const QJsonArray output =
                        QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1StringView("output")).toArray();
                    kept.reserve(size_t(output.size()));
                    for (const QJsonValue &value : output) {
                        const QJsonObject object = value.toObject();
                        kept.push_back({object.value(QLatin1StringView("notification_id")).toInt(),
                                        object.value(QLatin1StringView("message")).toString(),
                                        object.value(QLatin1StringView("user_image")).toString(),
                                        object.value(QLatin1StringView("time_phrase")).toString(),
                                        object.value(QLatin1StringView("link")).toString()});
                    }
                    finished(int(kept.size()));
                });
            },
            &cpu, &bareCount);
        bareCpu.push_back(cpu);
        return std::vector<double>{stall};
    };

    if (baselineOnly) {
        for (int round = 0; round < Rounds; ++round) {
            const double stall = bare().front();
            std::printf("baseline round: %f %f %d\n", stall, bareCpu.back(), bareCount);
        }
        return 0;
    }
    // The baseline's rounds, from its own process.
    std::vector<double> bareStalls;
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--baseline")});
        child.waitForFinished(-1);
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (!line.startsWith("baseline round: "))
                continue;
            const QList<QByteArray> words = line.mid(16).split(' ');
            bareStalls.push_back(words.value(0).toDouble());
            bareCpu.push_back(words.value(1).toDouble());
            bareCount = words.value(2).toInt();
        }
    }
    const bench::Round fromChild = [&, next = size_t(0)]() mutable {
        return next < bareStalls.size() ? std::vector<double>{bareStalls[next++]} : std::vector<double>{};
    };
    const bench::Comparison stalls = bench::compare(Rounds, ours, fromChild);
    bench::report("longest main-thread stall while 100,000 notifications land (clock)", stalls);
    bench::Comparison cpu;
    cpu.ours = bench::Figures::of(oursCpu);
    cpu.baseline = bench::Figures::of(bareCpu);
    bench::report("processor time of that stall", cpu);
    std::printf("  lists at hand: ours %d, baseline %d\n", oursCount, bareCount);
    bench::budget("longest stall (clock)", stalls.ours.worst, 16.0, " ms");
    bench::budget("longest stall (processor time)", cpu.ours.worst, 16.0, " ms");
    return bench::finish("bench_large_answer");
}
