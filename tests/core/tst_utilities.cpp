/*
 * Unit tests for helpers around one configured site. They cover percent encoding and API address
 * building, hex colour and integer parsing, report addresses, image cropping and HTML flattening.
 * They also cover adding and stripping the login token (only on the site), the JSON readers for
 * single values, records and paged answers, and loading a missing or malformed config.
 * initTestCase writes and loads a property-list config naming SiteUrl, so every expected address
 * is built on that site. init stores a token before each row, because one test removes it.
 * Data-driven slots take their rows from the matching _data function through QFETCH and QTEST.
 */
#include "core/apihandler.h"
#include "core/config.h"
#include "core/global.h"
#include "core/jsonread.h"
#include "platform/paths.h"
#include "platform/propertylist.h"
#include "platform/secretstore.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

using Json = std::optional<QString>;
using JsonInt = std::optional<qint32>;
using JsonFlag = std::optional<bool>;
// QTest columns need registered metatypes; the optionals let a row say that a reader returns no
// value at all, as distinct from a default or empty value.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(JsonInt)
Q_DECLARE_METATYPE(JsonFlag)

// The configuration these tests run under: a site on a default port, so ports are compared as
// the browser would.
static const QString SiteUrl = QStringLiteral("http://site.test/");

// QTest runs the private slots in declaration order, so missingOrBrokenConfig runs last; m_dir
// lives as long as the fixture and holds every config file the tests write.
class TestUtilities : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test function.
    void initTestCase();
    // Runs before every data row of every test function, not just once per function.
    void init();

    void percentEncoding_data();
    void percentEncoding();
    void addressOfAnOperation();

    void colourFromHex_data();
    void colourFromHex();
    void intFromHexString_data();
    void intFromHexString();
    void reportAddress_data();
    void reportAddress();

    void crop_data();
    void crop();
    void cropOfNothing();

    void flattenHTML_data();
    void flattenHTML();

    void loginTokenOnlyOnTheSite_data();
    void loginTokenOnlyOnTheSite();
    void loginTokenLeftOut_data();
    void loginTokenLeftOut();

    void jsonReads_data();
    void jsonReads();
    void jsonObjectsSkipOtherElements();
    void moduleRecordReads_data();
    void moduleRecordReads();
    void aRecordFindsEachMemberOnce();
    void pageReads_data();
    void pageReads();

    void missingOrBrokenConfig();

private:
    // Replaces the loaded configuration with content; each call overwrites the same file.
    void useConfig(const QVariant &content);
    // Removed with the fixture; the tests reuse its "config.plist" and also name an "absent.plist"
    // that is never written.
    QTemporaryDir m_dir;
};

// QVERIFY returns only from this helper, so if writing fails the test is marked failed, loadFrom
// is skipped and the caller carries on.
void TestUtilities::useConfig(const QVariant &content)
{
    const QString path = m_dir.filePath(QStringLiteral("config.plist"));
    QVERIFY(PropertyList::writeFile(path, content));
    Config::getInstance().loadFrom(path);
}

void TestUtilities::initTestCase()
{
    // A dictionary with only a "url" entry is enough for siteUrl to return it verbatim.
    useConfig(QVariantMap{{QStringLiteral("url"), SiteUrl}});
    QCOMPARE(Config::siteUrl(), SiteUrl);
}

void TestUtilities::init()
{
    // The token holds '+', '/' and '=' so every expected address shows each of them
    // percent-encoded, as tok%2Ben%2F%3D.
    SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("tok+en/="));
}

void TestUtilities::percentEncoding_data()
{
    // Only letters, digits and - . _ ~ pass through; anything else, including / ? # % and the
    // space, becomes %XX, and non-ASCII is encoded byte by byte as UTF-8 (é gives %C3%A9).
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::addRow("unreserved stay") << "AZaz09-._~"
                                     << "AZaz09-._~";
    QTest::addRow("space") << "a b"
                           << "a%20b";
    QTest::addRow("ampersand and equals") << "a&b=c"
                                          << "a%26b%3Dc";
    QTest::addRow("plus") << "1+1"
                          << "1%2B1";
    QTest::addRow("path and query marks") << "/?#%"
                                          << "%2F%3F%23%25";
    QTest::addRow("non-ASCII as UTF-8") << QStringLiteral("é€") << "%C3%A9%E2%82%AC";
    QTest::addRow("empty") << ""
                           << "";
}

void TestUtilities::percentEncoding()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(ApiHandler::percentEncode(text), encoded);
    // Decoding the expected form must give the text back, so the table cannot hold an encoding
    // that loses characters.
    QCOMPARE(QUrl::fromPercentEncoding(encoded.toLatin1()), text);
}

void TestUtilities::addressOfAnOperation()
{
    // Even with no parameters the address ends in "api.php?" directly after the site.
    QCOMPARE(ApiHandler::urlWithParams({}), SiteUrl + QStringLiteral("api.php?"));

    const QString address = ApiHandler::urlWithParams({{QStringLiteral("method"), QStringLiteral("accountapi.getFeed")},
                                                       {QStringLiteral("page"), QStringLiteral("2")},
                                                       {QStringLiteral("token"), QStringLiteral("a b")}});
    QVERIFY(address.startsWith(SiteUrl + QStringLiteral("api.php?")));
    // The 8 skips "api.php?", leaving only the name=value pairs joined by '&'.
    QStringList pairs = address.mid(SiteUrl.size() + 8).split(QLatin1Char('&'));
    pairs.sort(); // the order carries no meaning
    // A space in a value is encoded as %20, not '+'.
    QCOMPARE(pairs,
             (QStringList{QStringLiteral("method=accountapi.getFeed"), QStringLiteral("page=2"),
                          QStringLiteral("token=a%20b")}));
}

void TestUtilities::colourFromHex_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<qreal>("alpha");
    QTest::addColumn<QColor>("expected");
    // The '#' is optional; text with no hex digits, or empty text, gives black with the requested
    // alpha.
    QTest::addRow("with #") << "#848484" << 1.0 << QColor(0x84, 0x84, 0x84);
    QTest::addRow("without #") << "848484" << 1.0 << QColor(0x84, 0x84, 0x84);
    QTest::addRow("channels in order") << "dd2233" << 1.0 << QColor(0xdd, 0x22, 0x33);
    QTest::addRow("no hex digits") << "zz" << 0.5 << QColor::fromRgbF(0, 0, 0, 0.5);
    QTest::addRow("empty") << "" << 0.25 << QColor::fromRgbF(0, 0, 0, 0.25);
}

void TestUtilities::colourFromHex()
{
    QFETCH(QString, hex);
    QFETCH(qreal, alpha);
    QFETCH(QColor, expected);
    const QColor colour = Global::defaultGlobal().getUIColorObjectFromHexString(hex, alpha);
    // rgb() always reports full alpha, so this compares only the red, green and blue channels.
    QCOMPARE(colour.rgb(), expected.rgb());
    // Alpha is compared with a tolerance because the colour stores it at limited precision, so 0.5
    // may come back slightly off.
    QVERIFY(qAbs(colour.alphaF() - expected.alphaF()) < 0.01);
}

void TestUtilities::intFromHexString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("value");
    // Parsing skips any number of leading '#', accepts a 0x prefix and stops at the first non-hex
    // character. A leading blank yields 0. More than eight digits ("123456789ab" has eleven)
    // saturate at 0xFFFFFFFF instead of wrapping.
    QTest::addRow("plain") << "ff" << 255u;
    QTest::addRow("leading #") << "#FF00ff" << 0xFF00FFu;
    QTest::addRow("several #") << "##12" << 0x12u;
    QTest::addRow("stops at the first non-digit") << "12zz34" << 0x12u;
    QTest::addRow("0x prefix") << "0x1A" << 0x1Au;
    QTest::addRow("no digits") << "zz" << 0u;
    QTest::addRow("only #") << "#" << 0u;
    QTest::addRow("leading blank is not skipped") << " 12" << 0u;
    QTest::addRow("too large saturates") << "123456789ab" << 0xFFFFFFFFu;
}

void TestUtilities::intFromHexString()
{
    QFETCH(QString, text);
    QFETCH(quint32, value);
    QCOMPARE(Global::defaultGlobal().intFromHexString(text), value);
}

void TestUtilities::reportAddress_data()
{
    // The type goes into the path segment type_<type> and the token follows as &loginToken=, not
    // as a '?' query.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expectedTail");
    QTest::addRow("photo") << 12 << "photo"
                           << "mobile/accountapi/report/type_photo/item_12&loginToken=tok%2Ben%2F%3D";
    // Site data must stay inside its path segment.
    QTest::addRow("hostile type") << 3 << "a/b?c#d&e"
                                  << "mobile/accountapi/report/type_a%2Fb%3Fc%23d%26e/item_3&loginToken=tok%2Ben%2F%3D";
}

void TestUtilities::reportAddress()
{
    QFETCH(int, id);
    QFETCH(QString, type);
    QFETCH(QString, expectedTail);
    // The whole address must match SiteUrl plus the tail exactly.
    const QString address = Global::defaultGlobal().reportUrlForFeedWithFeedId(id, type);
    QCOMPARE(address, SiteUrl + expectedTail);
    const QUrl url(address);
    // Because the token is joined with '&' and the type's / ? # & are percent-encoded, nothing in
    // the address parses as a query or a fragment.
    QVERIFY(url.query().isEmpty());
    QVERIFY(url.fragment().isEmpty());
}

// Source pictures are drawn in quarters: red, green, blue, white from the left, so the part kept
// shows which quarters survive.
static QImage quarters(int width, int height)
{
    // With width 200, i * width / 4 gives strips starting at 0, 50, 100 and 150, each 50 pixels
    // wide and full height.
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::white};
    for (int i = 0; i < 4; ++i)
        painter.fillRect(i * width / 4, 0, width / 4, height, colours[i]);
    return image;
}

void TestUtilities::crop_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSizeF>("target");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QSize>("pixels");
    // Each row gives the source pixel size, the target size in points, the screen scale, the
    // expected pixel size of the result and the expected colour at four sample points.
    QTest::addColumn<QList<QColor>>("leftToRight"); // colours at 1/8, 3/8, 5/8, 7/8 of the width

    // 200×100 fills 50×50 by drawing at 100×50: the left half (red, green) remains.
    QTest::addRow("wide into square") << QSize(200, 100) << QSizeF(50, 50) << 1.0 << QSize(50, 50)
                                      << QList<QColor>{Qt::red, Qt::red, Qt::green, Qt::green};
    // Equal source and target sizes keep all four quarters in place.
    QTest::addRow("same size is only redrawn") << QSize(80, 40) << QSizeF(80, 40) << 1.0 << QSize(80, 40)
                                               << QList<QColor>{Qt::red, Qt::green, Qt::blue, Qt::white};
    // 40×400 scaled to fill 80 points of width becomes 80×800, and only the top 40 rows are kept,
    // so all four quarters still appear side by side.
    QTest::addRow("tall into wide keeps the top") << QSize(40, 400) << QSizeF(80, 40) << 1.0 << QSize(80, 40)
                                                  << QList<QColor>{Qt::red, Qt::green, Qt::blue, Qt::white};
    // On a scale-2 screen 200×100 pixels are 100×50 points: drawn at 100×50 points, 2 pixels each.
    QTest::addRow("scale 2") << QSize(200, 100) << QSizeF(50, 50) << 2.0 << QSize(100, 100)
                             << QList<QColor>{Qt::red, Qt::red, Qt::green, Qt::green};
}

void TestUtilities::crop()
{
    QFETCH(QSize, source);
    QFETCH(QSizeF, target);
    QFETCH(qreal, scale);
    QFETCH(QSize, pixels);
    QFETCH(QList<QColor>, leftToRight);

    // The scale argument is passed here; the calls in cropOfNothing leave it out and rely on the
    // default.
    const QImage result =
        Global::defaultGlobal().imageAfterCrop(quarters(source.width(), source.height()), target, scale);
    // The result has target × scale pixels, and its device pixel ratio is set to the scale so it
    // still draws at the target size in points.
    QCOMPARE(result.size(), pixels);
    QCOMPARE(result.devicePixelRatio(), scale);
    for (int i = 0; i < 4; ++i) {
        // For a 50-pixel width the samples fall at x = 6, 18, 31 and 43, at half height, well
        // inside each expected strip.
        const QColor seen = result.pixelColor((2 * i + 1) * pixels.width() / 8, pixels.height() / 2);
        // On failure the message names the sample (for example "at 3/8") and the colour actually
        // found.
        QVERIFY2(seen.rgb() == leftToRight[i].rgb(),
                 qPrintable(QStringLiteral("at %1/8: %2").arg(2 * i + 1).arg(seen.name())));
    }
}

void TestUtilities::cropOfNothing()
{
    // ignoreMessage expects exactly this warning; if it is not emitted the test fails.
    QTest::ignoreMessage(QtWarningMsg, "could not scale image");
    // A null source yields a null image.
    QVERIFY(Global::defaultGlobal().imageAfterCrop(QImage(), QSizeF(10, 10)).isNull());
    QTest::ignoreMessage(QtWarningMsg, "could not scale image");
    // A target of zero width also yields a null image and the same warning.
    QVERIFY(Global::defaultGlobal().imageAfterCrop(quarters(8, 8), QSizeF(0, 10)).isNull());
}

void TestUtilities::flattenHTML_data()
{
    // The expected outputs decide which '<' and '>' bound a tag. A '<' with a blank after it, or
    // with no closing '>', stays as text. All tags are removed, the ends are trimmed, and line
    // breaks inside the text are kept.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::addRow("tags removed") << "<b>Hi</b> there"
                                  << "Hi there";
    QTest::addRow("ends trimmed") << "  <p>x</p>  "
                                  << "x";
    QTest::addRow("lone < stays") << "a < b"
                                  << "a < b";
    QTest::addRow("comparison stays") << "1 < 2 and 3 > 2"
                                      << "1 < 2 and 3 > 2";
    QTest::addRow("lone > stays") << "3 > 2"
                                  << "3 > 2";
    QTest::addRow("attributes") << "<a href=\"x\">link</a>"
                                << "link";
    QTest::addRow("every occurrence") << "<b>one</b> <b>two</b>"
                                      << "one two";
    QTest::addRow("inner line breaks stay") << "<br/>a\n<br/>b\n"
                                            << "a\nb";
    QTest::addRow("unclosed at the end") << "text <b"
                                         << "text <b";
    // Only the inner "<b>" is removed, leaving the outer '<' and '>'.
    QTest::addRow("doubled <") << "<<b>>x"
                               << "<>x";
    // After "<b>" and "<a <b>" go, only a blank remains, and trimming empties it.
    QTest::addRow("a tag ending in another tag") << "<b> <a <b>"
                                                 << "";
    QTest::addRow("empty") << ""
                           << "";
    QTest::addRow("only blanks") << " \n\t "
                                 << "";
}

void TestUtilities::flattenHTML()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(Global::defaultGlobal().flattenHTML(html), text);
}

void TestUtilities::loginTokenOnlyOnTheSite_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("withToken");
    // The token is added only when the scheme, host and port match the site. Host and scheme
    // compare case-insensitively, and an explicit :80 counts as http's default port. A longer
    // host, user-info before '@', a relative link or an empty link never match.
    QTest::addRow("site page") << "http://site.test/index.php?do=/blog/" << true;
    QTest::addRow("explicit default port") << "http://site.test:80/x" << true;
    QTest::addRow("case of scheme and host") << "HTTP://SITE.test/x" << true;
    QTest::addRow("other scheme") << "https://site.test/x" << false;
    QTest::addRow("other port") << "http://site.test:8080/x" << false;
    QTest::addRow("other host") << "http://elsewhere.test/x" << false;
    QTest::addRow("host suffix") << "http://site.test.evil.test/x" << false;
    QTest::addRow("user-info trick") << "http://site.test@evil.test/x" << false;
    QTest::addRow("relative") << "index.php?do=/x" << false;
    QTest::addRow("empty") << "" << false;
}

void TestUtilities::loginTokenOnlyOnTheSite()
{
    QFETCH(QString, link);
    QFETCH(bool, withToken);
    const Global &global = Global::defaultGlobal();
    // isSiteLink and withLoginToken must agree on every row.
    QCOMPARE(global.isSiteLink(link), withToken);
    // The default form appends "&loginToken=" and the encoded token; a link that is not on the
    // site comes back unchanged.
    QCOMPARE(global.withLoginToken(link), withToken ? link + QStringLiteral("&loginToken=tok%2Ben%2F%3D") : link);
    // The second argument is a format where %1 receives the link and %2 the encoded token.
    QCOMPARE(global.withLoginToken(link, QStringLiteral("%1?loginToken=%2")),
             withToken ? link + QStringLiteral("?loginToken=tok%2Ben%2F%3D") : link);

    // The removal lasts only for this row, because init stores the token again before the next
    // one.
    SecretStore::shared().remove(SecretStore::Token); // signed out: links open unchanged
    QCOMPARE(global.withLoginToken(link), link);
}

void TestUtilities::loginTokenLeftOut_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("shown");
    // withoutLoginToken removes loginToken whether it follows '&' or '?'. When it was the first
    // query item, the next '&' becomes the '?'. It removes every occurrence and keeps any
    // fragment. A parameter whose name only ends in loginToken is left alone.
    QTest::addRow("after the path") << "http://site.test/index.php?do=/blog/&loginToken=tok%2Ben%2F%3D"
                                    << "http://site.test/index.php?do=/blog/";
    QTest::addRow("module page form") << "http://site.test/blog/&loginToken=tok%2Ben%2F%3D&"
                                      << "http://site.test/blog/&";
    QTest::addRow("between parameters") << "http://site.test/item_1&loginToken=t&page=2"
                                        << "http://site.test/item_1&page=2";
    QTest::addRow("first query item") << "http://site.test/x?loginToken=t&a=1"
                                      << "http://site.test/x?a=1";
    QTest::addRow("only query item") << "http://site.test/x?loginToken=t"
                                     << "http://site.test/x";
    QTest::addRow("before a fragment") << "http://site.test/x&loginToken=t#top"
                                       << "http://site.test/x#top";
    QTest::addRow("twice") << "http://site.test/x&loginToken=a&loginToken=b"
                           << "http://site.test/x";
    QTest::addRow("a longer name is another parameter") << "http://site.test/x?myloginToken=t"
                                                        << "http://site.test/x?myloginToken=t";
    QTest::addRow("no token") << "http://site.test/x?a=1"
                              << "http://site.test/x?a=1";
}

void TestUtilities::loginTokenLeftOut()
{
    QFETCH(QString, link);
    QFETCH(QString, shown);
    QCOMPARE(Global::defaultGlobal().withoutLoginToken(link), shown);
}

void TestUtilities::jsonReads_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<Json>("text");
    QTest::addColumn<JsonInt>("integer");
    // An empty optional in a column means that reader returns no value for the row.
    QTest::addColumn<JsonFlag>("flag");
    // Read with the null defaults "", 100 and false, as the feed parsers do.
    QTest::addRow("absent") << QByteArray("{}") << Json() << JsonInt() << JsonFlag();
    // An explicit null gives each reader's default: empty text, 100 and false.
    QTest::addRow("null takes the caller's default")
        << QByteArray(R"({"v": null})") << Json(QString()) << JsonInt(100) << JsonFlag(false);
    QTest::addRow("text") << QByteArray(R"({"v": "abc"})") << Json(QStringLiteral("abc")) << JsonInt()
                          << JsonFlag(false);
    QTest::addRow("numeric text") << QByteArray(R"({"v": "12"})") << Json(QStringLiteral("12")) << JsonInt(12)
                                  << JsonFlag(true);
    QTest::addRow("number") << QByteArray(R"({"v": 12})") << Json(QStringLiteral("12")) << JsonInt(12)
                            << JsonFlag(true);
    QTest::addRow("zero text") << QByteArray(R"({"v": "0"})") << Json(QStringLiteral("0")) << JsonInt(0)
                               << JsonFlag(false);
    // text and integer return nothing for a boolean, while flag reads it directly.
    QTest::addRow("bool") << QByteArray(R"({"v": true})") << Json() << JsonInt() << JsonFlag(true);
    QTest::addRow("bool as text") << QByteArray(R"({"v": "false"})") << Json(QStringLiteral("false")) << JsonInt()
                                  << JsonFlag(false);
    QTest::addRow("object") << QByteArray(R"({"v": {"a": 1}})") << Json() << JsonInt() << JsonFlag();
    QTest::addRow("array") << QByteArray(R"({"v": [1]})") << Json() << JsonInt() << JsonFlag();
    QTest::addRow("empty text") << QByteArray(R"({"v": ""})") << Json(QString()) << JsonInt() << JsonFlag(false);
    // As text, "Y" and "t" read as true, while "no", "false", "0" and "" read as false.
    QTest::addRow("text Y") << QByteArray(R"({"v": "Y"})") << Json(QStringLiteral("Y")) << JsonInt() << JsonFlag(true);
    QTest::addRow("text t") << QByteArray(R"({"v": "t"})") << Json(QStringLiteral("t")) << JsonInt() << JsonFlag(true);
    QTest::addRow("text no") << QByteArray(R"({"v": "no"})") << Json(QStringLiteral("no")) << JsonInt()
                             << JsonFlag(false);
    // A fraction truncates to 0 as an integer, but the nonzero number still flags true.
    QTest::addRow("fraction") << QByteArray(R"({"v": 0.5})") << Json(QStringLiteral("0.5")) << JsonInt(0)
                              << JsonFlag(true);
    QTest::addRow("false") << QByteArray(R"({"v": false})") << Json() << JsonInt() << JsonFlag(false);
    // 1e12 does not fit in 32 bits, so integer returns nothing, while text renders it without an
    // exponent.
    QTest::addRow("out of range") << QByteArray(R"({"v": 1e12})") << Json(QStringLiteral("1000000000000")) << JsonInt()
                                  << JsonFlag(true);
}

void TestUtilities::jsonReads()
{
    QFETCH(QByteArray, object);
    QFETCH(Json, text);
    QFETCH(JsonInt, integer);
    QFETCH(JsonFlag, flag);
    // Every row is a JSON object; value("v") is undefined when the key is absent.
    const QJsonObject json = QJsonDocument::fromJson(object).object();
    const QString key = QStringLiteral("v");
    QCOMPARE(JsonRead::text(json, key, QString()), text);
    QCOMPARE(JsonRead::integer(json, key, 100), integer);
    QCOMPARE(JsonRead::flag(json, key, false), flag);
    // Only the explicit-null row reaches this check.
    if (json.value(key).isNull() && json.contains(key)) // without a default, null reads as absent
        QVERIFY(!JsonRead::text(json, key) && !JsonRead::integer(json, key) && !JsonRead::flag(json, key));
}

void TestUtilities::jsonObjectsSkipOtherElements()
{
    // Only the two objects survive; numbers, null, strings and arrays are skipped, and the order
    // is kept.
    const QJsonDocument document = QJsonDocument::fromJson(R"([{"a": 1}, 2, null, "x", {"b": 2}, []])");
    const QList<QJsonObject> objects = JsonRead::objects(document.array());
    QCOMPARE(objects.size(), 2);
    QCOMPARE(objects[1].value(QStringLiteral("b")).toInt(), 2);
    // A lone object is not treated as a one-element list, so the result is empty.
    QVERIFY(JsonRead::objects(QJsonValue(QJsonObject{{QStringLiteral("a"), 1}})).isEmpty());
    // An undefined value also gives an empty list.
    QVERIFY(JsonRead::objects(QJsonValue()).isEmpty());
}

void TestUtilities::moduleRecordReads_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<qint32>("id");
    QTest::addColumn<qint32>("count"); // read with 100 for null, as the photo lists do
    QTest::addColumn<QString>("textOr"); // read with "-" as the fallback
    QTest::addColumn<Json>("textOrEmpty");
    // Each row expects: id (never made up, 0 when unreadable), count with 100 for null, text with
    // "-" as the fallback, text or empty, and truth.
    QTest::addColumn<bool>("truth");
    const QString dash = QStringLiteral("-");
    const Json empty = QString();
    // Numeric text is trimmed before parsing (" 12 " gives 12). Values beyond 32 bits give 0, 2.5
    // truncates to 2, and booleans, objects and arrays give 0 and the fallback text. truth holds
    // for nonzero numbers, numeric text and true; "0", words and empty text are false.
    QTest::addRow("missing") << QByteArray("{}") << 0 << 0 << dash << Json() << false;
    QTest::addRow("null") << QByteArray(R"({"v": null})") << 0 << 100 << dash << empty << false;
    QTest::addRow("number") << QByteArray(R"({"v": 12})") << 12 << 12 << u"12"_s << Json(u"12"_s) << true;
    QTest::addRow("numeric text") << QByteArray(R"({"v": " 12 "})") << 12 << 12 << u" 12 "_s << Json(u" 12 "_s) << true;
    QTest::addRow("negative number") << QByteArray(R"({"v": -5})") << -5 << -5 << u"-5"_s << Json(u"-5"_s) << true;
    QTest::addRow("negative text") << QByteArray(R"({"v": "-5"})") << -5 << -5 << u"-5"_s << Json(u"-5"_s) << true;
    QTest::addRow("zero text") << QByteArray(R"({"v": "0"})") << 0 << 0 << u"0"_s << Json(u"0"_s) << false;
    QTest::addRow("huge number") << QByteArray(R"({"v": 1e12})") << 0 << 0 << u"1000000000000"_s
                                 << Json(u"1000000000000"_s) << true;
    QTest::addRow("huge numeric text") << QByteArray(R"({"v": "99999999999"})") << 0 << 0 << u"99999999999"_s
                                       << Json(u"99999999999"_s) << true;
    QTest::addRow("fraction") << QByteArray(R"({"v": 2.5})") << 2 << 2 << u"2.5"_s << Json(u"2.5"_s) << true;
    QTest::addRow("word") << QByteArray(R"({"v": "abc"})") << 0 << 0 << u"abc"_s << Json(u"abc"_s) << false;
    QTest::addRow("empty text") << QByteArray(R"({"v": ""})") << 0 << 0 << u""_s << empty << false;
    QTest::addRow("true") << QByteArray(R"({"v": true})") << 0 << 0 << dash << Json() << true;
    QTest::addRow("false") << QByteArray(R"({"v": false})") << 0 << 0 << dash << Json() << false;
    QTest::addRow("object") << QByteArray(R"({"v": {"v": 1}})") << 0 << 0 << dash << Json() << false;
    QTest::addRow("array") << QByteArray(R"({"v": [1]})") << 0 << 0 << dash << Json() << false;
}

// The readers every module parser reads its records with: ids never made up, counts with the
// caller's null rule, texts with a fallback, and the truth reader.
void TestUtilities::moduleRecordReads()
{
    // QTEST compares each value with the column of the same name in the current row.
    QFETCH(QByteArray, object);
    const QJsonObject json = QJsonDocument::fromJson(object).object();
    const QLatin1StringView key("v");
    QTEST(JsonRead::id(json, key), "id");
    QTEST(JsonRead::count(json, key, 100), "count");
    // Without a default, count equals the count read with 100 except on null, where it gives 0.
    QCOMPARE(JsonRead::count(json, key), json.value(key).isNull() ? 0 : JsonRead::count(json, key, 100));
    QTEST(JsonRead::textOr(json, key, QStringLiteral("-")), "textOr");
    const Json text = JsonRead::textOrEmpty(json, key);
    QTEST(text, "textOrEmpty");
    if (json.contains(key) && json.value(key).isNull())
        QVERIFY(text && !text->isNull()); // a null stays apart from a text never set
    QTEST(JsonRead::truth(json, QStringLiteral("v")), "truth");

    // A record walked once reads as the object does, whether its keys name the key or not.
    static const JsonRead::Keys naming{"a"_L1, "v"_L1, "vv"_L1};
    static const JsonRead::Keys notNaming{"w"_L1};
    // The same reads run through one record whose key list includes "v" and one whose list does
    // not, so both the named and the unnamed lookups must agree with the plain object.
    for (const JsonRead::Keys *keys : {&naming, &notNaming}) {
        // The key lists are static, so they outlive every record built from them.
        const JsonRead::Record record(json, *keys);
        QCOMPARE(JsonRead::id(record, key), JsonRead::id(json, key));
        QCOMPARE(JsonRead::count(record, key, 100), JsonRead::count(json, key, 100));
        QCOMPARE(JsonRead::integer(record, key, 7), JsonRead::integer(json, key, 7));
        QCOMPARE(JsonRead::textOrEmpty(record, key), text);
        QCOMPARE(JsonRead::text(record, key), JsonRead::text(json, key));
        QCOMPARE(JsonRead::truth(record, key), JsonRead::truth(json, key));
        QCOMPARE(record.value(key), json.value(key));
    }
}

// Keys of one length, a key the reader does not name, a key the object lacks, a key sent twice
// and one outside Latin-1: each member is found under its own key.
void TestUtilities::aRecordFindsEachMemberOnce()
{
    const QJsonObject json =
        QJsonDocument::fromJson(
            R"({"feed_id": 1, "item_id": 2, "user_id": 3, "a": 4, "k": 5, "k": 6, "\u00e9t\u00e9": 7})")
            .object();
    // "zz" is missing from the object, "user_id" is missing from the keys, and "item_id" and
    // "feed_id" are the same length.
    static const JsonRead::Keys keys{"item_id"_L1, "feed_id"_L1, "zz"_L1, "a"_L1, "k"_L1};
    const JsonRead::Record record(json, keys);
    QCOMPARE(JsonRead::id(record, "feed_id"_L1), 1);
    QCOMPARE(JsonRead::id(record, "item_id"_L1), 2);
    // A key the record was not given still resolves through the object.
    QCOMPARE(JsonRead::id(record, "user_id"_L1), 3); // not named: looked up in the object
    QCOMPARE(JsonRead::id(record, "a"_L1), 4);
    // The result is compared with the object's own answer rather than with 5 or 6, so the check
    // holds whichever duplicate the parser kept.
    QCOMPARE(JsonRead::id(record, "k"_L1), JsonRead::id(json, "k"_L1));
    QVERIFY(record.constFind("zz"_L1) == record.constEnd());
    // A named key the object lacks reads as undefined, not null.
    QVERIFY(record.value("zz"_L1).isUndefined());
    QCOMPARE(JsonRead::id(record, QLatin1StringView("\xe9t\xe9")), 7);
}

void TestUtilities::pageReads_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<qint32>("records"); // -1: no list, the rows on screen stay
    QTest::addColumn<qint32>("total");
    QTest::addColumn<qint32>("totalAlone"); // the total read without looking at the list
    QTest::addColumn<bool>("firstObject"); // whether "output" has an object as its first element
    // The list comes from "output" and the total from "api"."total".
    QTest::addRow("list and total") << QByteArray(R"({"output": [{"a": 1}, {"b": 2}], "api": {"total": 9}})") << 2 << 9
                                    << 9 << true;
    // Non-object elements are skipped, and a numeric string total "9" reads as 9.
    QTest::addRow("elements of other kinds skipped")
        << QByteArray(R"({"output": [{"a": 1}, 2, null, "x", [], {"b": 2}], "api": {"total": "9"}})") << 2 << 9 << 9
        << true;
    // firstObject needs the first element itself to be an object, while the page list just skips
    // what is not.
    QTest::addRow("first element not an object")
        << QByteArray(R"({"output": [2, {"a": 1}], "api": {"total": 1}})") << 1 << 1 << 1 << false;
    QTest::addRow("empty list") << QByteArray(R"({"output": [], "api": {"total": 4}})") << 0 << 4 << 4 << false;
    // When "output" is not an array there are no items and page.total is 0, although pageTotal
    // read alone still finds 4.
    QTest::addRow("output an object") << QByteArray(R"({"output": {"a": 1}, "api": {"total": 4}})") << -1 << 0 << 4
                                      << false;
    QTest::addRow("output null") << QByteArray(R"({"output": null, "api": {"total": 4}})") << -1 << 0 << 4 << false;
    QTest::addRow("no output") << QByteArray(R"({"api": {"total": 4}})") << -1 << 0 << 4 << false;
    // A null, wordy, out-of-range or misplaced total reads as 0.
    QTest::addRow("total null") << QByteArray(R"({"output": [{}], "api": {"total": null}})") << 1 << 0 << 0 << true;
    QTest::addRow("total a word") << QByteArray(R"({"output": [{}], "api": {"total": "many"}})") << 1 << 0 << 0 << true;
    QTest::addRow("total huge") << QByteArray(R"({"output": [{}], "api": {"total": 1e15}})") << 1 << 0 << 0 << true;
    QTest::addRow("api not an object") << QByteArray(R"({"output": [{}], "api": [4]})") << 1 << 0 << 0 << true;
    // A top-level array has neither "output" nor "api", so nothing is read.
    QTest::addRow("answer an array") << QByteArray(R"([{"output": [{}]}])") << -1 << 0 << 0 << false;
}

void TestUtilities::pageReads()
{
    QFETCH(QByteArray, answer);
    QFETCH(qint32, records);
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    // A top-level array is passed as an array value; anything else, including unparseable input,
    // is passed as an object.
    const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    // page maps each record through the callable; the identity used here lets the items be
    // compared directly with firstObject's result.
    const auto page = JsonRead::page<QList<QJsonObject>>(value, [](const QJsonObject &record) { return record; });
    QCOMPARE(page.items.has_value(), records >= 0);
    if (page.items)
        QCOMPARE(page.items->size(), records);
    QTEST(page.total, "total");
    QTEST(JsonRead::pageTotal(value), "totalAlone");
    // For an array answer, toObject() gives an empty object, so "output" is undefined and no
    // object is found.
    const std::optional<QJsonObject> first = JsonRead::firstObject(value.toObject().value(QStringLiteral("output")));
    QTEST(first.has_value(), "firstObject");
    // When both exist, the first object must be the first page item.
    if (first && page.items)
        QCOMPARE(*first, page.items->first());
}

void TestUtilities::missingOrBrokenConfig()
{
    // The warning is required; without it the test fails.
    QTest::ignoreMessage(QtWarningMsg, "Config file does not exist");
    Config::getInstance().loadFrom(m_dir.filePath(QStringLiteral("absent.plist")));
    // With no file loaded, reading "url" gives an invalid value, and the site URL becomes empty.
    QVERIFY(!Config::read(QStringLiteral("url")).isValid());
    QCOMPARE(Config::siteUrl(), QString());
    // With an empty site, the API address is just the relative "api.php?".
    QCOMPARE(ApiHandler::urlWithParams({}), QStringLiteral("api.php?"));
    // With no site configured, not even the usual site address counts as a site link.
    QVERIFY(!Global::defaultGlobal().isSiteLink(QStringLiteral("http://site.test/")));

    // A property list whose root is a list rather than a dictionary also leaves the site URL
    // empty.
    useConfig(QVariantList{QStringLiteral("not a dictionary")});
    QCOMPARE(Config::siteUrl(), QString());

    // Reloading the site config leaves the same state initTestCase set up.
    useConfig(QVariantMap{{QStringLiteral("url"), SiteUrl}});
    QCOMPARE(Config::siteUrl(), SiteUrl);
}

QUORVIA_TEST_MAIN(TestUtilities)
#include "tst_utilities.moc"
