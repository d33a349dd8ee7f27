// Feed parsing from the answer's JSON text to entities: a page of 50 items and a synthetic answer
// of 1,000 items, with the memory each parsed item costs. Prints figures; asserts nothing.

#include "core/entitystore.h"
#include "feed/feedparser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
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

double medianMilliseconds(const QByteArray &text, int runs)
{
    std::vector<double> times;
    times.reserve(runs);
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const FeedList feeds = parse(text);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (feeds.isEmpty())
            std::fprintf(stderr, "nothing parsed\n");
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir store;
    EntityStore::shared().setFilePath(store.filePath(QStringLiteral("bench.sqlite")));

    const QByteArray page = answer(50);
    const QByteArray large = answer(1000);
    parse(page); // warm up allocators and caches

    const double pageMs = medianMilliseconds(page, 200);
    const double largeMs = medianMilliseconds(large, 30);

    // Memory that the parsed entities keep (with their photos, shared items and the store's hold).
    const size_t before = mallinfo2().uordblks;
    FeedList kept = parse(large);
    const size_t after = mallinfo2().uordblks;
    const double perItem = static_cast<double>(after - before) / static_cast<double>(kept.size());

    std::printf("feed page of 50 items (%lld bytes of JSON) to entities: median %.3f ms (target 1 ms)\n",
                static_cast<long long>(page.size()), pageMs);
    std::printf("synthetic answer of 1,000 items (%lld bytes of JSON): median %.3f ms (target 20 ms)\n",
                static_cast<long long>(large.size()), largeMs);
    std::printf("memory per parsed item: %.0f bytes\n", perItem);
    return 0;
}
