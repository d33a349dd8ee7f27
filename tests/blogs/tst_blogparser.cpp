// The blogs' answers read by the parser: each entry key's null and wrong-kind rule (the liked
// flag by the one truth reader), pages with and without "output" and "api"/"total", one-entry
// answers of every shape, category names kept as sent, and comments' null against missing.

#include "blogs/blogparser.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Wraps the text in brackets so any JSON value, including a bare null, number or string, parses as
// an array. The value is then taken back out as the array's first element.
QJsonValue json(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return document.array().first();
}

// A field of the entry as text, so one table states every field's reading.
QString field(const BlogFeed &blog, const QString &name)
{
    // A set value is shown in quotes, so an empty text "''" stays distinct from "unset".
    const auto text = [](const std::optional<QString> &value) {
        return value ? QString("'" + *value + "'") : QStringLiteral("unset");
    };
    // Numbers print -1 when unset. No row expects -1, so each row shows the parser setting that
    // field.
    if (name == u"blog_id")
        return QString::number(blog.bID.value_or(-1));
    if (name == u"title")
        return text(blog.bTitle);
    if (name == u"text")
        return text(blog.bContent);
    if (name == u"time_stamp")
        return text(blog.bDate);
    if (name == u"user_image_path")
        return text(blog.bImageUrl);
    if (name == u"total_like")
        return QString::number(blog.bNumberLikes.value_or(-1));
    if (name == u"total_comment")
        return QString::number(blog.bNumberComments.value_or(-1));
    // The optional flag prints "yes" or "no" when set and "unset" otherwise.
    if (name == u"is_liked")
        return blog.bIsLiked ? QString::fromLatin1(*blog.bIsLiked ? "yes" : "no") : QStringLiteral("unset");
    // An unknown key gives "?", so a misspelled key in the table fails instead of passing.
    return QStringLiteral("?");
}

} // namespace

class TestBlogParser : public QObject
{
    Q_OBJECT

private slots:
    // Null, missing and wrong-kind numbers all read as 0, and text read from null or a missing key
    // is empty, never unset. Numbers given as text are converted.
    void entryFields_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Each row's name comes first, then the record, the key to read and its expected reading.
        const auto row = [](const char *name, const char *record, const char *key, const char *expected) {
            QTest::addRow("%s", name) << QString::fromUtf8(record) << QString::fromLatin1(key)
                                      << QString::fromUtf8(expected);
        };
        row("id as number", "{\"blog_id\": 12}", "blog_id", "12");
        row("id as text", "{\"blog_id\": \"12\"}", "blog_id", "12");
        row("id null", "{\"blog_id\": null}", "blog_id", "0");
        row("id missing", "{}", "blog_id", "0");
        row("id of the wrong kind", "{\"blog_id\": [12]}", "blog_id", "0");
        row("title null is empty", "{\"title\": null}", "title", "''");
        row("title missing is empty", "{}", "title", "''");
        row("title keeps its entities", "{\"title\": \"Tea &amp; cake\"}", "title", "'Tea &amp; cake'");
        row("text null is empty", "{\"text\": null}", "text", "''");
        row("date as it comes", "{\"time_stamp\": \"2 hours ago\"}", "time_stamp", "'2 hours ago'");
        row("picture missing is empty", "{}", "user_image_path", "''");
        row("likes as text", "{\"total_like\": \"4\"}", "total_like", "4");
        row("likes null", "{\"total_like\": null}", "total_like", "0");
        row("comments of the wrong kind", "{\"total_comment\": {\"n\": 3}}", "total_comment", "0");
        // Liked is read by value, never by the key's presence.
        row("liked 1", "{\"is_liked\": 1}", "is_liked", "yes");
        row("liked true", "{\"is_liked\": true}", "is_liked", "yes");
        row("liked text 1", "{\"is_liked\": \"1\"}", "is_liked", "yes");
        // Any nonzero number counts as liked, not only 1.
        row("liked 7", "{\"is_liked\": 7}", "is_liked", "yes");
        row("liked 0", "{\"is_liked\": 0}", "is_liked", "no");
        row("liked false", "{\"is_liked\": false}", "is_liked", "no");
        row("liked text 0", "{\"is_liked\": \"0\"}", "is_liked", "no");
        row("liked null", "{\"is_liked\": null}", "is_liked", "no");
        row("liked missing", "{}", "is_liked", "no");
    }
    void entryFields()
    {
        QFETCH(QString, record);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // Each record text is a JSON object, so parseBlogFeed gets the entry directly.
        const std::shared_ptr<BlogFeed> blog =
            BlogParser::parseBlogFeed(QJsonDocument::fromJson(record.toUtf8()).object());
        QCOMPARE(field(*blog, key), expected);
    }

    // The total comes from "api"/"total" as a number or numeric text, else 0. Entries come only
    // from an "output" array, whose non-object elements are skipped.
    void pages_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("total");
        QTest::newRow("entries and a text total")
            << "{\"output\": [{\"blog_id\": 1}, {\"blog_id\": \"2\"}], \"api\": {\"total\": \"25\"}}" << 2 << 25;
        QTest::newRow("empty output keeps the total") << "{\"output\": [], \"api\": {\"total\": 3}}" << 0 << 3;
        QTest::newRow("no api") << "{\"output\": [{\"blog_id\": 1}]}" << 1 << 0;
        QTest::newRow("total null") << "{\"output\": [], \"api\": {\"total\": null}}" << 0 << 0;
        QTest::newRow("total unreadable") << "{\"output\": [], \"api\": {\"total\": \"many\"}}" << 0 << 0;
        // A null output still keeps the total 9 that "api" sent.
        QTest::newRow("output null") << "{\"output\": null, \"api\": {\"total\": 9}}" << 0 << 9;
        QTest::newRow("output an object") << "{\"output\": {\"blog_id\": 1}}" << 0 << 0;
        QTest::newRow("elements that are not objects are skipped")
            << "{\"output\": [1, \"x\", null, {\"blog_id\": 4}, []]}" << 1 << 0;
        // A top-level array is not a page at all: no entries and a total of 0.
        QTest::newRow("not an object") << "[1, 2]" << 0 << 0;
    }
    void pages()
    {
        QFETCH(QString, answer);
        QFETCH(int, entries);
        QFETCH(int, total);
        const BlogParser::BlogPage page = BlogParser::parsePage(json(answer.toUtf8().constData()));
        QCOMPARE(page.blogs.size(), entries);
        QCOMPARE(page.total, total);
    }

    // Two pages are two sets of new entities, even of the same entries.
    void everyPageMakesNewEntities()
    {
        const QJsonValue answer = json("{\"output\": [{\"blog_id\": 8}]}");
        const BlogParser::BlogPage first = BlogParser::parsePage(answer);
        const BlogParser::BlogPage second = BlogParser::parsePage(answer);
        // The pointers differ, so parsing the same answer twice gives separate objects.
        QVERIFY(first.blogs.first().get() != second.blogs.first().get());
        QCOMPARE(second.blogs.first()->bID, 8);
    }

    // parseDetail returns an entry for each shape here, and every non-object output gives an entry
    // of defaults: id 0, empty texts, zero counts and not liked.
    void oneEntry_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        // The id given as text reads 31, and is_liked 0 reads false.
        QTest::newRow("an entry") << "{\"blog_id\": \"31\", \"title\": \"Hello\", \"is_liked\": 0}" << 31 << "Hello";
        QTest::newRow("null") << "null" << 0 << "";
        QTest::newRow("an array") << "[{\"blog_id\": 31}]" << 0 << "";
        QTest::newRow("a text") << "\"31\"" << 0 << "";
    }
    void oneEntry()
    {
        QFETCH(QString, output);
        QFETCH(int, id);
        QFETCH(QString, title);
        const std::shared_ptr<BlogFeed> blog = BlogParser::parseDetail(json(output.toUtf8().constData()));
        QVERIFY(blog);
        QCOMPARE(blog->bID, id);
        QCOMPARE(blog->bTitle, title);
        // Keys absent from the answer read as empty text and zero counts, never as unset.
        QCOMPARE(blog->bContent, QString());
        QCOMPARE(blog->bNumberLikes, 0);
        QCOMPARE(blog->bNumberComments, 0);
        QCOMPARE(blog->bIsLiked, false);
    }

    void categoryNamesArePlainText()
    {
        // Four elements give three categories. The number 5 is skipped, while an object with a
        // null name is kept with an empty name and id 0. Names have entities decoded and markup
        // stripped.
        const CategoryList categories =
            BlogParser::parseCategories(json("[{\"category_id\": \"2\", \"name\": \"Food &amp; <b>Drink</b>\"}, "
                                             "{\"category_id\": 7}, 5, {\"name\": null}]"));
        QCOMPARE(categories.size(), 3);
        QCOMPARE(categories.at(0)->cName, QStringLiteral("Food & Drink"));
        QCOMPARE(categories.at(0)->cID, 2);
        QCOMPARE(categories.at(1)->cName, QString());
        QCOMPARE(categories.at(1)->cID, 7);
        QCOMPARE(categories.at(2)->cID, 0);
        // A null or object output gives an empty list rather than a failure.
        QVERIFY(BlogParser::parseCategories(json("null")).isEmpty());
        QVERIFY(BlogParser::parseCategories(json("{\"a\": 1}")).isEmpty());
    }

    void comments()
    {
        const BlogCommentList comments =
            BlogParser::parseComments(json("[{\"full_name\": null, \"text\": \"Lovely &amp; warm\", \"user_image\": "
                                           "\"http://s.test/a.png\", \"time_phrase\": \"now\"},\n"
                                           "                {\"full_name\": \"Bo\"}, \"skipped\"]"));
        QCOMPARE(comments.size(), 2);
        // Null reads as empty text, a missing key leaves the attribute unset.
        QCOMPARE(comments.at(0)->cUserName, QString());
        // Comment text keeps its entities, unlike category names.
        QCOMPARE(comments.at(0)->cContent, QStringLiteral("Lovely &amp; warm"));
        QCOMPARE(comments.at(0)->cDate, QStringLiteral("now"));
        QCOMPARE(comments.at(1)->cUserName, QStringLiteral("Bo"));
        QCOMPARE(comments.at(1)->cContent, std::nullopt);
        QCOMPARE(comments.at(1)->cUserImage, std::nullopt);
        // Null, an object, an empty array and a string all yield an empty list.
        for (const char *output : {"null", "{\"text\": \"x\"}", "[]", "\"text\""})
            QVERIFY2(BlogParser::parseComments(json(output)).isEmpty(), output);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestBlogParser)
#include "tst_blogparser.moc"
