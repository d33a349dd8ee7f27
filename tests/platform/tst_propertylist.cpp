/*
 * Tests PropertyList, which turns QVariant trees into XML property-list text and back, and reads
 * and writes such files. One round trip covers every value kind the writer handles, then special
 * doubles and input laid out by hand. Malformed input must give std::nullopt, both from parse and
 * from readFile on the same bytes. The rest checks that very deep nesting is refused and a missing
 * file reads as nothing. It also checks that writeFile creates parent folders, replaces the old
 * file, and on failure leaves that file whole with no extra files beside it.
 */
#include "platform/propertylist.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Wraps a fragment in the XML declaration, the DOCTYPE and the plist root element, so each case
// writes only the body. inner goes in unchanged, so an empty inner leaves the root holding only a
// newline.
QByteArray plist(const QByteArray &inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
        inner + "\n</plist>\n";
}

} // namespace

// m_folder is a temporary directory shared by every test function, so cases that write files use
// distinct names inside it.
class TestPropertyList : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // Holds one value of each kind the writer must carry. The strings need escaping, including a
    // CDATA terminator, non-ASCII text and an emoji, and leading, trailing and inner whitespace
    // must survive. It also holds an empty string and empty bytes, 64-bit integers up to 1 << 53 =
    // 9007199254740992, a tiny double, a UTC date-time, bytes containing NUL and 0xFF, empty
    // nested list and map, and keys with dots.
    static QVariantMap everyKind()
    {
        return QVariantMap{
            {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:8080/")},
            {QStringLiteral("empty"), QString()},
            {QStringLiteral("markup"), QStringLiteral("<b>a & b</b> \"q\" 'x' ]]> ü 😀")},
            {QStringLiteral("spaces"), QStringLiteral("  padded\n\tlines  ")},
            {QStringLiteral("negative"), qint64(-7)},
            {QStringLiteral("large"), qint64(1) << 53},
            {QStringLiteral("real"), 0.1},
            {QStringLiteral("tiny"), 1e-300},
            {QStringLiteral("yes"), true},
            {QStringLiteral("no"), false},
            {QStringLiteral("when"), QDateTime(QDate(2026, 12, 14), QTime(5, 30, 7), Qt::UTC)},
            {QStringLiteral("bytes"), QByteArray("\0\x01\xFFpng", 6)},
            {QStringLiteral("noBytes"), QByteArray()},
            {QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariantList{}, QVariantMap{}}},
            {QStringLiteral("nested"),
             QVariantMap{{QStringLiteral("feed.like"), QStringLiteral("Like")},
                         {QStringLiteral("deeper"), QVariantMap{{QStringLiteral("k"), 1}}}}},
        };
    }

private slots:
    void everyKindRoundTrips()
    {
        const QVariantMap original = everyKind();
        const QByteArray xml = PropertyList::serialize(original);
        const std::optional<QVariant> read = PropertyList::parse(xml);
        QVERIFY2(read.has_value(), xml.constData());
        const QVariantMap map = read->toMap();
        // QVariantMap keys come back sorted, so this checks that the same set of keys survived.
        QCOMPARE(map.keys(), original.keys());
        for (auto it = original.cbegin(); it != original.cend(); ++it) {
            const QVariant &back = map.value(it.key());
            // Lists, maps, bytes and dates must come back with their exact type; other values are
            // compared by value in the loop, and a few of their types are pinned after it.
            if (it.value().typeId() == QMetaType::QVariantList || it.value().typeId() == QMetaType::QVariantMap ||
                it.value().typeId() == QMetaType::QByteArray || it.value().typeId() == QMetaType::QDateTime)
                QCOMPARE(back.typeId(), it.value().typeId());
            // The key is the failure message, so a failing entry names itself.
            QVERIFY2(back == it.value(), qPrintable(it.key()));
        }
        QCOMPARE(map.value(QStringLiteral("negative")).typeId(), QMetaType::LongLong);
        QCOMPARE(map.value(QStringLiteral("real")).typeId(), QMetaType::Double);
        QCOMPARE(map.value(QStringLiteral("yes")).typeId(), QMetaType::Bool);
        QCOMPARE(map.value(QStringLiteral("empty")).typeId(), QMetaType::QString);
    }

    // NaN is checked with isnan because it never equals itself. Negative zero, at index 3, only
    // has to be present. 1/3 must match exactly, so the text must hold enough digits to rebuild
    // the same double.
    void specialRealsRoundTrip()
    {
        const QVariantList reals{std::nan(""), HUGE_VAL, -HUGE_VAL, -0.0, 1.0 / 3.0};
        const std::optional<QVariant> read = PropertyList::parse(PropertyList::serialize(reals));
        QVERIFY(read);
        const QVariantList back = read->toList();
        QCOMPARE(back.size(), reals.size());
        QVERIFY(std::isnan(back[0].toDouble()));
        QCOMPARE(back[1].toDouble(), HUGE_VAL);
        QCOMPARE(back[2].toDouble(), -HUGE_VAL);
        QCOMPARE(back[4].toDouble(), 1.0 / 3.0);
    }

    // Files as other tools write them: indented, with comments, Base64 over several lines.
    void readsHandWrittenFile()
    {
        // The reader must skip comments and indentation, join Base64 split over lines, trim spaces
        // around an integer, accept an exponent in a real, decode entities and accept the empty
        // true element.
        const std::optional<QVariant> read = PropertyList::parse(
            plist("<!-- written by hand -->\n<dict>\n\t<key>url</key>\n\t<string>http://site.test/</string>\n"
                  "\t<key>data</key>\n\t<data>\n\tAAH/\n\tcG5n\n\t</data>\n"
                  "\t<key>n</key><integer> 42 </integer>\n"
                  "\t<key>r</key><real>2.5e3</real>\n"
                  "\t<key>d</key><date>2026-01-02T03:04:05Z</date>\n"
                  "\t<key>entity</key><string>a &amp; b &lt;c&gt;</string>\n"
                  "\t<key>t</key><true/>\n"
                  "</dict>"));
        QVERIFY(read);
        const QVariantMap map = read->toMap();
        QCOMPARE(map.value(QStringLiteral("url")).toString(), QStringLiteral("http://site.test/"));
        QCOMPARE(map.value(QStringLiteral("data")).toByteArray(), QByteArray("\0\x01\xFFpng", 6));
        QCOMPARE(map.value(QStringLiteral("n")).toLongLong(), 42);
        QCOMPARE(map.value(QStringLiteral("r")).toDouble(), 2500.0);
        QCOMPARE(map.value(QStringLiteral("d")).toDateTime(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
        QCOMPARE(map.value(QStringLiteral("entity")).toString(), QStringLiteral("a & b <c>"));
        QCOMPARE(map.value(QStringLiteral("t")).toBool(), true);
    }

    // Every row must be rejected. These include non-XML text, the binary form, a cut-off document,
    // an empty or two-valued root, dict key/value mismatches, unknown elements, bad scalar text,
    // and a second element after the root. A 20-digit integer fails because qint64 holds at most
    // 19 digits.
    void malformedGivesNothing_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addRow("empty file") << QByteArray();
        QTest::addRow("not XML") << QByteArray("url = http://site.test/");
        QTest::addRow("JSON") << QByteArray("{\"url\":\"http://site.test/\"}");
        QTest::addRow("binary list") << QByteArray("bplist00\xD1\x01\x02", 11);
        QTest::addRow("truncated") << plist("<dict><key>url</key><string>http://").left(120);
        QTest::addRow("empty plist") << plist("");
        QTest::addRow("two values") << plist("<string>a</string><string>b</string>");
        QTest::addRow("key without value") << plist("<dict><key>url</key></dict>");
        QTest::addRow("value without key") << plist("<dict><string>x</string></dict>");
        QTest::addRow("unknown element") << plist("<dict><key>a</key><colour>red</colour></dict>");
        QTest::addRow("integer not a number") << plist("<integer>12abc</integer>");
        QTest::addRow("integer too large") << plist("<integer>99999999999999999999</integer>");
        QTest::addRow("real not a number") << plist("<real>fast</real>");
        QTest::addRow("bad date") << plist("<date>yesterday</date>");
        QTest::addRow("bad Base64") << plist("<data>!!!</data>");
        QTest::addRow("text inside true") << plist("<true>no</true>");
        QTest::addRow("unclosed array") << plist("<array><string>a</string>");
        QTest::addRow("undeclared entity") << plist("<string>&bogus;</string>");
        QTest::addRow("mismatched tags") << plist("<dict><key>a</key><string>b</dict></string>");
        QTest::addRow("trailing element") << plist("<string>a</string>") + "<string>b</string>";
    }

    void malformedGivesNothing()
    {
        QFETCH(QByteArray, contents);
        QCOMPARE(PropertyList::parse(contents), std::nullopt);

        // All rows share one path; Truncate stops an earlier, longer row's bytes from lingering
        // after a shorter write.
        const QString path = m_folder.filePath(QStringLiteral("malformed.plist"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        QCOMPARE(PropertyList::readFile(path), std::nullopt);
    }

    void deepNestingIsRefused()
    {
        // 100000 nested arrays must be refused with nullopt instead of running the parser out of
        // stack.
        const int depth = 100000;
        const QByteArray xml = plist(QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth));
        QCOMPARE(PropertyList::parse(xml), std::nullopt);
    }

    void missingFileGivesNothing()
    {
        QCOMPARE(PropertyList::readFile(m_folder.filePath(QStringLiteral("absent.plist"))), std::nullopt);
    }

    void writeFileReplacesAtomically()
    {
        // The new/folder directories do not exist yet, so writeFile has to create them.
        const QString path = m_folder.filePath(QStringLiteral("new/folder/Multilanguage.plist"));
        QVERIFY(PropertyList::writeFile(path, everyKind()));
        QCOMPARE(PropertyList::readFile(path)->toMap(), everyKind());

        const QVariantMap replacement{{QStringLiteral("feed.like"), QStringLiteral("Like")}};
        QVERIFY(PropertyList::writeFile(path, replacement));
        QCOMPARE(PropertyList::readFile(path)->toMap(), replacement);

        // A value that cannot be written leaves the previous file whole, and no stray files behind.
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray previous = before.readAll();
        before.close();
        // A QPoint has no property-list form, so this write must fail and return false.
        QVERIFY(!PropertyList::writeFile(path, QVariantMap{{QStringLiteral("x"), QVariant::fromValue(QPoint(1, 2))}}));
        QVERIFY(before.open(QIODevice::ReadOnly));
        QCOMPARE(before.readAll(), previous);
        // Only the target file may remain, so any temporary file used while writing must be
        // removed on failure.
        QCOMPARE(QDir(m_folder.filePath(QStringLiteral("new/folder"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("Multilanguage.plist")});

        // A path that cannot be a file fails without touching anything.
        QVERIFY(!PropertyList::writeFile(m_folder.filePath(QStringLiteral("new")), replacement));
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestPropertyList)
#include "tst_propertylist.moc"
