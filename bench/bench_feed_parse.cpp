// Feed parsing from the answer's JSON text to entities (a page of 50 items and an answer of 1,000),
// beside two baselines on the same bytes: a bare QJsonDocument::fromJson, and that parse followed by
// reading every value once. Budget: ours within 2.0 times the bare parse (ratio of medians).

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

    // Memory that the parsed entities keep (with their photos, shared items and the store's hold).
    const size_t before = mallinfo2().uordblks;
    FeedList kept = parse(large);
    const size_t after = mallinfo2().uordblks;
    std::printf("memory per parsed item: %.0f bytes\n",
                static_cast<double>(after - before) / static_cast<double>(kept.size()));
    return bench::finish("bench_feed_parse");
}
