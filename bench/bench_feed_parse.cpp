// Feed parsing from the answer's JSON text to entities (a page of 50 items and an answer of 1,000),
// beside two baselines on the same bytes: a bare QJsonDocument::fromJson, and that parse followed by
// reading every value once. Budget: ours within 2.0 times the bare parse (ratio of medians).
// A long session: the same page refreshed 1,000 times through the store, the latest page held as
// the feed holds it, against the same bytes parsed into plain structs. Budgets: the heap grows by
// less than 5 MiB, and the save at quit stays within 100 ms.

#include "core/entitystore.h"
#include "feed/feedparser.h"
#include "harness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QJsonArray urls(int item, int count)
{
    QJsonArray array;
    for (int j = 0; j < count; ++j)
        array.append(QStringLiteral("http://127.0.0.1:8080/pictures/feed-%1-%2.png").arg(item).arg(j));
    return array;
}

// Items of every kind the parser tells apart, in the proportions of the demo feed.
QJsonObject item(int i)
{
    static const char *const types[] = {"user_status", "photo",  "photo", "advancedphoto",
                                        "link",        "friend", "blog",  "video"};
    const QString type = QString::fromLatin1(types[i % 8]);
    QJsonObject quorvia{{"type_id", type}};
    QJsonObject object{
        {"feed_id", 10000 + i},
        {"item_id", 500 + i},
        {"user_id", 1 + i % 8},
        {"user_name", "Ada Lindqvist"},
        {"user_image", "http://127.0.0.1:8080/pictures/avatar-2.png"},
        {"title_phrase",
         QStringLiteral("<a href=\"http://127.0.0.1:8080/ada\">Ada Lindqvist</a> shared a %1.").arg(type)},
        {"time_phrase", "2 hours ago"},
        {"feed_icon", "http://127.0.0.1:8080/pictures/icon.png"},
        {"feed_status", "Out for a walk along the river, then coffee &amp; cake."},
        {"feed_link", QStringLiteral("http://127.0.0.1:8080/index.php?do=/feed/%1/").arg(i)},
        {"feed_total_like", i % 13},
        {"total_comment", i % 5 == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(i % 7)},
        {"enable_like", true},
        {"feed_is_liked", i % 3 == 0},
        {"can_post_comment", true},
        {"can_share_item_on_feed", true},
        {"can_delete", i % 8 == 0},
    };
    if (i % 11 == 0)
        object.insert("no_share", false);
    const int pictures = i % 8 == 1 ? 1 : (i % 8 == 2 || i % 8 == 3) ? 3 : 0;
    if (pictures > 0) {
        object.insert("feed_image", urls(i, pictures));
        if (pictures > 1) {
            QJsonArray info;
            QJsonArray ids;
            for (int j = 0; j < pictures; ++j) {
                info.append(QJsonObject{{"total_comment", j}, {"total_like", j + 1}, {"is_liked", j == 0}});
                ids.append(i * 10 + j);
            }
            object.insert("photo_info", info);
            object.insert("photos_id", ids);
        }
    } else if (type == QLatin1StringView("link")) {
        object.insert("feed_title", "Ten trails for spring");
        object.insert("feed_title_extra", "example.org");
        object.insert("feed_content", "Short walks with long views.");
        object.insert("feed_image", urls(i, 1));
    } else if (type == QLatin1StringView("friend")) {
        object.insert("feed_title", "Bruno Okafor");
        object.insert("feed_image", urls(i, 1));
        quorvia.insert("link", QJsonObject{{"request", QJsonObject{{"user_id", 3}}}});
    } else if (type != QLatin1StringView("user_status")) {
        object.insert("parent_feed_id", 900 + i);
        object.insert("parent_module_id", type);
        object.insert("share_feed",
                      QJsonObject{{"feed_title", "A post worth sharing"},
                                  {"feed_content", "What it is about, in two lines of text."},
                                  {"feed_info", "shared"},
                                  {"feed_link", "http://127.0.0.1:8080/index.php?do=/blog/1/"},
                                  {"feed_image", "http://127.0.0.1:8080/pictures/shared.png"},
                                  {"full_name", "Chiara Vos"}});
    }
    object.insert("quorvia", quorvia);
    return object;
}

QByteArray answer(int count)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(item(i));
    return QJsonDocument(QJsonObject{{"output", items}}).toJson(QJsonDocument::Compact);
}

FeedList parse(const QByteArray &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return FeedParser::parseItems(document.object().value(QLatin1StringView("output")), FeedParser::Source::HomeFeed);
}

// Reads every value of a JSON tree once, as any parser of it must at least do.
qsizetype readAll(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        qsizetype n = 0;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            n += it.key().size() + readAll(it.value());
        return n;
    }
    case QJsonValue::Array: {
        qsizetype n = 0;
        for (const QJsonValue &element : value.toArray())
            n += readAll(element);
        return n;
    }
    case QJsonValue::String:
        return value.toString().size();
    case QJsonValue::Double:
        return qsizetype(value.toDouble()) & 1;
    case QJsonValue::Bool:
        return value.toBool();
    default:
        return 0;
    }
}

// Entities made in a round leave the store after it (outside the timed part), as a save would.
void forgetEntities()
{
    EntityStore::shared().save();
}

void compareOn(const QString &title, const QByteArray &text, int rounds, int samples)
{
    qsizetype sink = 0;
    std::vector<double> oursWall;
    std::vector<double> bareWall;
    const bench::Round ours = [&] {
        const std::vector<double> times = bench::timeEach(
            samples, [&] { sink += parse(text).size(); }, &oursWall);
        forgetEntities();
        return times;
    };
    const bench::Round bare = [&] {
        return bench::timeEach(
            samples, [&] { sink += QJsonDocument::fromJson(text).object().size(); }, &bareWall);
    };
    const bench::Round reading = [&] {
        return bench::timeEach(samples, [&] { sink += readAll(QJsonDocument::fromJson(text).object()); });
    };
    const bench::Comparison againstBare = bench::compare(rounds, ours, bare);
    bench::report(qPrintable(title + QStringLiteral(", against a bare QJsonDocument::fromJson (processor time)")),
                  againstBare, "ms", 2.0);
    bench::Comparison wall;
    wall.ours = bench::Figures::of(oursWall);
    wall.baseline = bench::Figures::of(bareWall);
    bench::report(qPrintable(title + QStringLiteral(", the same runs on the clock")), wall);
    const bench::Comparison againstReading = bench::compare(rounds, ours, reading);
    bench::report(qPrintable(title + QStringLiteral(", against fromJson reading every value once (processor time)")),
                  againstReading);
    if (sink == 0)
        std::fprintf(stderr, "nothing parsed\n");
}

// The feed item as plain structs, for the long session's baseline.
struct PlainPhoto
{
    qint32 id = 0;
    qint32 likes = 0;
    qint32 comments = 0;
    bool liked = false;
};

struct PlainItem
{
    qint32 id = 0;
    qint32 itemId = 0;
    qint32 likes = 0;
    qint32 comments = 0;
    bool liked = false;
    QString type, userName, userImage, title, status, link, image, date;
    std::vector<PlainPhoto> photos;
    QString shareTitle, shareContent;
};

std::vector<PlainItem> parsePlain(const QByteArray &text)
{
    std::vector<PlainItem> items;
    const QJsonArray output = QJsonDocument::fromJson(text).object().value(QLatin1StringView("output")).toArray();
    items.reserve(size_t(output.size()));
    for (const QJsonValue &value : output) {
        const QJsonObject object = value.toObject();
        PlainItem item;
        item.id = object.value(QLatin1StringView("feed_id")).toInt();
        item.itemId = object.value(QLatin1StringView("item_id")).toInt();
        item.likes = object.value(QLatin1StringView("feed_total_like")).toInt();
        item.comments = object.value(QLatin1StringView("total_comment")).toInt();
        item.liked = object.value(QLatin1StringView("feed_is_liked")).toBool();
        item.type =
            object.value(QLatin1StringView("quorvia")).toObject().value(QLatin1StringView("type_id")).toString();
        item.userName = object.value(QLatin1StringView("user_name")).toString();
        item.userImage = object.value(QLatin1StringView("user_image")).toString();
        item.title = object.value(QLatin1StringView("title_phrase")).toString();
        item.status = object.value(QLatin1StringView("feed_status")).toString();
        item.link = object.value(QLatin1StringView("feed_link")).toString();
        item.date = object.value(QLatin1StringView("time_phrase")).toString();
        const QJsonArray images = object.value(QLatin1StringView("feed_image")).toArray();
        for (const QJsonValue &image : images)
            item.image += image.toString() + QLatin1Char(';');
        const QJsonArray ids = object.value(QLatin1StringView("photos_id")).toArray();
        const QJsonArray info = object.value(QLatin1StringView("photo_info")).toArray();
        for (qsizetype j = 0; j < info.size(); ++j) {
            const QJsonObject details = info.at(j).toObject();
            item.photos.push_back({ids.at(j).toInt(), details.value(QLatin1StringView("total_like")).toInt(),
                                   details.value(QLatin1StringView("total_comment")).toInt(),
                                   details.value(QLatin1StringView("is_liked")).toBool()});
        }
        const QJsonObject share = object.value(QLatin1StringView("share_feed")).toObject();
        item.shareTitle = share.value(QLatin1StringView("feed_title")).toString();
        item.shareContent = share.value(QLatin1StringView("feed_content")).toString();
        items.push_back(std::move(item));
    }
    return items;
}

double heapMiB()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// Refreshes the same page `refreshes` times, holding only the latest, with a turn of the event loop
// after each answer as a session has; returns the heap's growth in MiB over the refreshes.
template<class Parse> double sessionGrowth(const QByteArray &page, int refreshes, Parse parse)
{
    auto held = parse(page);
    for (int i = 0; i < 20; ++i) { // settle the allocators and the store's first batches
        held = parse(page);
        QCoreApplication::processEvents();
    }
    const double before = heapMiB();
    for (int i = 0; i < refreshes; ++i) {
        held = parse(page);
        QCoreApplication::processEvents();
    }
    return heapMiB() - before;
}

void longSession(const QByteArray &page)
{
    constexpr int Refreshes = 1000;
    const bench::Comparison growth = bench::compare(
        3, [&] { return std::vector<double>{sessionGrowth(page, Refreshes, parse)}; },
        [&] { return std::vector<double>{sessionGrowth(page, Refreshes, parsePlain)}; });
    bench::report("long session: heap growth over 1,000 refreshes of a 50-item page (MiB), against plain structs",
                  growth, "MiB");
    bench::budget("heap growth over 1,000 refreshes", growth.ours.worst, 5.0, " MiB");

    // The save at quit after sessions of growing length, with three pages more arriving right
    // before it (no turn of the event loop after them): what is left pending is under a batch.
    for (const int refreshes : {100, 1000, 5000}) {
        EntityStore::shared().save();
        for (int i = 0; i < refreshes; ++i) {
            FeedList held = parse(page);
            QCoreApplication::processEvents();
        }
        std::vector<FeedList> last;
        for (int i = 0; i < 3; ++i)
            last.push_back(parse(page));
        const int pending = EntityStore::shared().pendingCount();
        std::vector<double> wall;
        const std::vector<double> cpu = bench::timeEach(
            1, [] { EntityStore::shared().save(); }, &wall);
        std::printf("save at quit after %d refreshes: %d entities pending, %.1f ms (%.1f ms processor time)\n",
                    refreshes, pending, wall.front(), cpu.front());
        bench::budget(qPrintable(QStringLiteral("save at quit after %1 refreshes").arg(refreshes)), wall.front(), 100.0,
                      " ms");
    }

    // The turns of the event loop after each refresh; every few of them writes a batch.
    std::vector<double> turns;
    for (int i = 0; i < 200; ++i) {
        FeedList held = parse(page);
        const double before = bench::threadCpuMs();
        QCoreApplication::processEvents();
        turns.push_back(bench::threadCpuMs() - before);
    }
    const bench::Figures turnCpu = bench::Figures::of(turns);
    std::printf("turn of the event loop after each refresh (a batch of %zu written every few), processor time: "
                "median %.2f ms, worst %.2f ms\n",
                EntityStore::BatchSize, turnCpu.median, turnCpu.worst);
    bench::budget("worst turn writing a batch (processor time)", turnCpu.worst, 16.0, " ms");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvia.store.info=false"));
    QTemporaryDir store;
    EntityStore::shared().setFilePath(store.filePath(QStringLiteral("bench.sqlite")));

    const QByteArray page = answer(50);
    const QByteArray large = answer(1000);
    parse(page); // warm up allocators and caches
    forgetEntities();

    compareOn(QStringLiteral("feed page of 50 items (%1 bytes) to entities").arg(page.size()), page, 15, 20);
    compareOn(QStringLiteral("answer of 1,000 items (%1 bytes) to entities").arg(large.size()), large, 15, 3);

    longSession(page);

    // Memory that the parsed entities keep (with their photos, shared items and the store's hold).
    const size_t before = mallinfo2().uordblks;
    FeedList kept = parse(large);
    const size_t after = mallinfo2().uordblks;
    std::printf("memory per parsed item: %.0f bytes\n",
                static_cast<double>(after - before) / static_cast<double>(kept.size()));
    return bench::finish("bench_feed_parse");
}
