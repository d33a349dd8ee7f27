// The videos' answers read by the parser: each key's null and wrong-kind rule, pages with and
// without "output" and "api"/"total", one-video answers of every shape, and categories.

#include "core/entitystore.h"
#include "support/testsupport.h"
#include "videos/videoparser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Reads a JSON text into its top-level object. Text that is not a JSON object gives an empty
// object, so a caller sees missing keys rather than an error.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A field of the video as text, so one table can state every field's reading.
QString field(const VideoObject &video, const QString &name)
{
    // Turns an optional text into a quoted value or the word absent. This keeps an empty but
    // present text ('') apart from a missing one, e.g. full_name "" reads '' while full_name null
    // reads absent.
    const auto optional = [](const std::optional<QString> &text) {
        return text ? QString("'" + *text + "'") : QStringLiteral("absent");
    };
    if (name == u"id")
        return QString::number(video.vVideoID);
    if (name == u"title")
        return "'" + video.vTitle + "'";
    if (name == u"full_name")
        return optional(video.vFullname);
    if (name == u"is_liked")
        return QString::fromLatin1(video.isLikedByMe ? "yes" : "no");
    if (name == u"can_post_comment")
        return QString::fromLatin1(video.vCanPostComment ? "yes" : "no");
    if (name == u"total_like")
        return QString::number(video.vTotalLike);
    // video_url and embed_url both land in vVideoURL. The Source passed to parseVideo decides
    // which key fills it: list rows read video_url and detail rows read embed_url.
    if (name == u"video_url" || name == u"embed_url")
        return optional(video.vVideoURL);
    if (name == u"youtube_video_url")
        return optional(video.vYoutubeURL);
    if (name == u"duration")
        return "'" + video.vDuration + "'";
    // An unknown name gives "?", which no expected value holds, so a mistyped key in the table
    // fails its row instead of passing.
    return QStringLiteral("?");
}

} // namespace

class TestVideoParser : public QObject
{
    Q_OBJECT

private slots:
    // Each row names a JSON record, whether it is read as a detail answer or a list item, the
    // field to look at through field(), and that field's expected text.
    void recordFields_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // The name goes through "%s" so addRow never treats it as a format string.
        const auto row = [](const char *name, const char *record, bool detail, const char *key, const char *expected) {
            QTest::addRow("%s", name) << QString::fromUtf8(record) << detail << QString::fromLatin1(key)
                                      << QString::fromUtf8(expected);
        };
        // id: a number and numeric text both give the number; null and an object both give 0.
        row("id as number", "{\"id\": 12}", false, "id", "12");
        row("id as text", "{\"id\": \"12\"}", false, "id", "12");
        row("id null", "{\"id\": null}", false, "id", "0");
        row("id of the wrong kind", "{\"id\": {\"x\": 1}}", false, "id", "0");
        // title is plain text, so null and a missing key both read as empty, never absent.
        row("title null is empty", "{\"title\": null}", false, "title", "''");
        row("title missing is empty", "{}", false, "title", "''");
        // A number where text is expected is read as its digits, e.g. 7 becomes '7'.
        row("title a number", "{\"title\": 7}", false, "title", "'7'");
        row("full_name null is absent", "{\"full_name\": null}", false, "full_name", "absent");
        row("full_name missing is absent", "{}", false, "full_name", "absent");
        row("full_name empty stays empty", "{\"full_name\": \"\"}", false, "full_name", "''");
        // is_liked accepts 1, true and "1" as yes. 0, false, "0", null and a missing key all read
        // as no.
        row("liked 1", "{\"is_liked\": 1}", false, "is_liked", "yes");
        row("liked true", "{\"is_liked\": true}", false, "is_liked", "yes");
        row("liked text 1", "{\"is_liked\": \"1\"}", false, "is_liked", "yes");
        row("liked 0", "{\"is_liked\": 0}", false, "is_liked", "no");
        row("liked false", "{\"is_liked\": false}", false, "is_liked", "no");
        row("liked text 0", "{\"is_liked\": \"0\"}", false, "is_liked", "no");
        row("liked null", "{\"is_liked\": null}", false, "is_liked", "no");
        row("liked missing", "{}", false, "is_liked", "no");
        row("comments allowed as text", "{\"can_post_comment\": \"1\"}", false, "can_post_comment", "yes");
        row("comments closed", "{\"can_post_comment\": 0}", false, "can_post_comment", "no");
        // Counts given as text are read as numbers; a null count is 0.
        row("likes as text", "{\"total_like\": \"4\"}", false, "total_like", "4");
        row("likes null", "{\"total_like\": null}", false, "total_like", "0");
        // duration is plain text, so null gives '' rather than absent.
        row("duration null", "{\"duration\": null}", false, "duration", "''");
        // In a list record video_url is read alone: null stays absent even with embed_url set
        // beside it.
        row("list: video_url null is absent", "{\"video_url\": null, \"embed_url\": \"x\"}", false, "video_url",
            "absent");
        row("list: video_url", "{\"video_url\": \"https://v.test/1\"}", false, "video_url", "'https://v.test/1'");
        // A list record never reads the player id: youtube_video_url "abc" is present, yet it
        // comes back absent.
        row("list: no player id", "{\"youtube_video_url\": \"abc\"}", false, "youtube_video_url", "absent");
        // In a detail record embed_url fills the address. Null or missing gives an empty but
        // present text, never absent, and video_url beside it is ignored.
        row("detail: embed_url null is empty", "{\"embed_url\": null, \"video_url\": \"x\"}", true, "embed_url", "''");
        row("detail: embed_url missing is empty", "{}", true, "embed_url", "''");
        row("detail: embed_url", "{\"embed_url\": \"https://v.test/e\"}", true, "embed_url", "'https://v.test/e'");
        // The player id in a detail is likewise empty, not absent, when null.
        row("detail: player id null is empty", "{\"youtube_video_url\": null}", true, "youtube_video_url", "''");
        row("detail: player id", "{\"youtube_video_url\": \"abcdefghijk\"}", true, "youtube_video_url",
            "'abcdefghijk'");
    }
    // Parses the record with the row's Source and compares one field only, so each row pins one
    // key's rule and the other fields' defaults do not get in the way.
    void recordFields()
    {
        QFETCH(QString, record);
        QFETCH(bool, detail);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // A record that is not a JSON object would turn into an empty object here and so test the
        // missing-key rules instead.
        const QJsonObject object = QJsonDocument::fromJson(record.toUtf8()).object();
        const VideoObject video =
            VideoParser::parseVideo(object, detail ? VideoParser::Source::Detail : VideoParser::Source::List);
        QCOMPARE(field(video, key), expected);
    }

    // parseDetail reads a complete detail object in one go, turning ids and counts given as text
    // into numbers ("801" → 801, total_comment "2" → 2). The whole VideoObject is compared,
    // through its equality operator.
    void fullRecord()
    {
        const VideoObject video =
            VideoParser::parseDetail(parse("{\"output\": { "
                                           "            \"id\": \"801\", \"title\": \"Kite &amp; sky\", \"text\": "
                                           "\"Windy\", \"total_like\": 3, \"total_comment\": \"2\", "
                                           "            \"photo\": \"http://s.test/p.png\", \"is_liked\": 1, "
                                           "\"full_name\": \"Marco\", \"user_id\": \"2\", "
                                           "            \"user_image_path\": \"http://s.test/m.png\", \"time_stamp\": "
                                           "\"2 days ago\", \"can_post_comment\": true, "
                                           "            \"duration\": \"1:05\", \"embed_code\": \"<iframe "
                                           "src=\\\"https://p.test/1\\\"></iframe>\", "
                                           "            \"embed_url\": \"\", \"youtube_video_url\": \"abcdefghijk\"}}")
                                         .value(QStringLiteral("output")));
        // Starts from a default VideoObject, so any field not set below must come back at its
        // default.
        VideoObject expected;
        expected.vVideoID = 801;
        expected.vTitle = QStringLiteral("Kite &amp; sky"); // decoded only where it is shown
        expected.vText = QStringLiteral("Windy");
        expected.vTotalLike = 3;
        expected.vTotalComment = 2;
        expected.vPhoto = QStringLiteral("http://s.test/p.png");
        expected.isLikedByMe = true;
        expected.vFullname = QStringLiteral("Marco");
        expected.vUserID = 2;
        expected.vUserImagePath = QStringLiteral("http://s.test/m.png");
        expected.vTimeStamp = QStringLiteral("2 days ago");
        expected.vCanPostComment = true;
        expected.vDuration = QStringLiteral("1:05");
        expected.vEmbed = QStringLiteral("<iframe src=\"https://p.test/1\"></iframe>");
        // An empty embed_url in a detail gives an empty but present address, so the optional holds
        // QString() rather than nullopt.
        expected.vVideoURL = QString();
        expected.vYoutubeURL = QStringLiteral("abcdefghijk");
        QCOMPARE(video, expected);
    }

    // A one-video answer whose "output" is not an object gives a video with every default.
    void detailOfEveryShape_data()
    {
        QTest::addColumn<QString>("answer");
        // A null output, a missing key, an array (even one holding a video), a string and false
        // must all give the same default video.
        QTest::newRow("null") << "{\"output\": null}";
        QTest::newRow("missing") << "{\"api\": {}}";
        QTest::newRow("array") << "{\"output\": [{\"id\": 5}]}";
        QTest::newRow("text") << "{\"output\": \"no such video\"}";
        QTest::newRow("false") << "{\"output\": false}";
    }
    void detailOfEveryShape()
    {
        QFETCH(QString, answer);
        // value() on a missing key gives an undefined QJsonValue, which parseDetail must treat
        // like null.
        const QJsonValue output = QJsonDocument::fromJson(answer.toUtf8()).object().value(QStringLiteral("output"));
        // Every field stays at its default except the two addresses, which a detail reading sets
        // to empty but present, as with embed_url null in recordFields.
        VideoObject expected;
        expected.vVideoURL = QString();
        expected.vYoutubeURL = QString();
        QCOMPARE(VideoParser::parseDetail(output), expected);
    }

    // Each row is a page answer, the number of videos expected (-1 when parsePage gives no list)
    // and the total expected.
    void pages_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("videos"); // -1: no list
        QTest::addColumn<int>("total");

        // An empty array is still a list, of size 0, and the total from api is kept.
        QTest::newRow("empty array keeps the total") << "{\"output\": [], \"api\": {\"total\": 12}}" << 0 << 12;
        // Without api the total is 0 while the videos are still read.
        QTest::newRow("no api gives total 0") << "{\"output\": [{\"id\": 1}, {\"id\": 2}]}" << 2 << 0;
        QTest::newRow("total as text") << "{\"output\": [{\"id\": 1}], \"api\": {\"total\": \"25\"}}" << 1 << 25;
        // A total in text that does not read as a number gives 0, like a missing api or an api
        // that is not an object.
        QTest::newRow("total unreadable") << "{\"output\": [{\"id\": 1}], \"api\": {\"total\": \"many\"}}" << 1 << 0;
        QTest::newRow("api not an object") << "{\"output\": [{\"id\": 1}], \"api\": 3}" << 1 << 0;
        // Items of output that are not objects (a number, null, text, an array) are dropped,
        // leaving the two objects.
        QTest::newRow("non-objects skipped")
            << "{\"output\": [{\"id\": 1}, 7, null, \"x\", [], {\"id\": 2}]}" << 2 << 0;
        // When output is not an array the page has no list at all, and the total is 0 even where
        // api gives 9.
        QTest::newRow("output null") << "{\"output\": null, \"api\": {\"total\": 9}}" << -1 << 0;
        QTest::newRow("output missing") << "{\"api\": {\"total\": 9}}" << -1 << 0;
        QTest::newRow("output an object") << "{\"output\": {\"id\": 1}, \"api\": {\"total\": 9}}" << -1 << 0;
    }
    void pages()
    {
        QFETCH(QString, answer);
        QFETCH(int, videos);
        QFETCH(int, total);
        const VideoParser::VideoPage page = VideoParser::parsePage(QJsonDocument::fromJson(answer.toUtf8()).object());
        // Maps a missing list to -1 so a page with no list differs from a page with an empty one.
        QCOMPARE(page.videos ? int(page.videos->size()) : -1, videos);
        QCOMPARE(page.total, total);
    }

    // Videos come out in the array's order, not sorted by id. An id given as text ("1") keeps its
    // place like the numeric ones.
    void pageKeepsServerOrder()
    {
        const VideoParser::VideoPage page =
            VideoParser::parsePage(parse("{\"output\": [{\"id\": 3}, {\"id\": \"1\"}, {\"id\": 2}]}"));
        QVERIFY(page.videos);
        QList<qint32> ids;
        for (const VideoObject &video : *page.videos)
            ids << video.vVideoID;
        QCOMPARE(ids, (QList<qint32>{3, 1, 2}));
    }

    void categories_data()
    {
        // Each row is an output fragment and the categories expected from it.
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("expected"); // "id:name"; empty with "none" for no list

        // category_id as text or as a number both give 12. The name's &amp; is decoded to &,
        // unlike a video's title.
        QTest::newRow("ids as text and number") << "[{\"category_id\": \"12\", \"name\": \"Music\"}, {\"category_id\": "
                                                   "12, \"name\": \"Film &amp; Animation\"}]"
                                                << QStringList{"12:Music", "12:Film & Animation"};
        // A category with no name gets an empty name, and one with no id gets 0. Neither falls
        // back to -1 or "?" below, so the parser sets both fields whenever it keeps a category.
        QTest::newRow("missing name and id")
            << "[{\"category_id\": 3}, {\"name\": \"Other\"}, {\"name\": null}]" << QStringList{"3:", "0:Other", "0:"};
        // Items that are not objects are dropped, keeping only the object between them.
        QTest::newRow("non-objects skipped")
            << "[1, {\"category_id\": 2, \"name\": \"B\"}, \"x\"]" << QStringList{"2:B"};
        // An empty array gives an empty list, which differs from no list.
        QTest::newRow("empty") << "[]" << QStringList{};
        // An object or null in place of the array gives no list, shown as "none".
        QTest::newRow("not an array") << "{\"category_id\": 2}" << QStringList{"none"};
        QTest::newRow("null") << "null" << QStringList{"none"};
    }
    void categories()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, expected);
        // Wraps the fragment under output so each row, a bare null included, reaches
        // parseCategories as a value taken from an object.
        const QJsonValue value =
            QJsonDocument::fromJson(("{\"output\": " + output + "}").toUtf8()).object().value(QStringLiteral("output"));
        const std::optional<CategoryList> list = CategoryParser::parseCategories(value);
        QStringList read;
        if (!list)
            read << QStringLiteral("none");
        else {
            for (const auto &category : *list)
                read << QStringLiteral("%1:%2").arg(category->cID.value_or(-1)).arg(category->cName.value_or("?"));
        }
        QCOMPARE(read, expected);
    }
};

// The test runs without a GUI application.
QUORVIA_TEST_GUILESS_MAIN(TestVideoParser)
#include "tst_videoparser.moc"
