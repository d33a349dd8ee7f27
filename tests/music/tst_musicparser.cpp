// The music answers read by the house rules: the song's own switches, the one truth reader for
// likes, decoded texts beside raw ones, defaults for null and missing keys, and pages.

#include "core/entitystore.h"
#include "music/musicparser.h"
#include "music/songclock.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A record of tests/data/music_records.json.
QJsonObject record(const QString &name)
{
    // Read and parsed once, on first call. An unknown name yields an empty object, because value()
    // returns undefined and toObject() turns that into {}.
    static const QJsonObject records =
        QJsonDocument::fromJson(testsupport::readData(QStringLiteral("music_records.json"))).object();
    return records.value(name).toObject();
}

// Parses inline JSON text; invalid text or a non-object gives an empty object.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

// Calls MusicParser's and SongClock's static readers directly on JSON values, with no site
// involved.
class TestMusicParser : public QObject
{
    Q_OBJECT

private slots:
    void songSwitches_data()
    {
        QTest::addColumn<QString>("value"); // the JSON value of both keys, or "missing"
        QTest::addColumn<bool>("canPostComment");
        QTest::addColumn<bool>("isLike");
        QTest::newRow("1") << "1" << true << true;
        // A quoted "1" counts the same as the number 1 for both switches.
        QTest::newRow("\"1\"") << "\"1\"" << true << true;
        QTest::newRow("true") << "true" << true << true;
        // Comments are open only on the site's 1; a like is any yes.
        QTest::newRow("2") << "2" << false << true;
        QTest::newRow("0") << "0" << false << false;
        QTest::newRow("\"0\"") << "\"0\"" << false << false;
        QTest::newRow("false") << "false" << false << false;
        // Null, a missing key and an object all read as no for both switches.
        QTest::newRow("null") << "null" << false << false;
        QTest::newRow("missing") << "missing" << false << false;
        QTest::newRow("an object") << "{}" << false << false;
    }
    void songSwitches()
    {
        QFETCH(QString, value);
        QFETCH(bool, canPostComment);
        QFETCH(bool, isLike);
        // For "missing" the object has neither key; otherwise the same value goes under both. For
        // example, value 2 gives {"can_post_comment":2,"is_liked":2}.
        const QByteArray json = value == u"missing"
            ? QByteArray("{}")
            : QStringLiteral("{\"can_post_comment\":%1,\"is_liked\":%1}").arg(value).toUtf8();
        const SongObject song = MusicParser::parseSong(QJsonDocument::fromJson(json).object());
        QCOMPARE(song.canPostComment, canPostComment);
        QCOMPARE(song.isLike, isLike);
    }

    void songFields()
    {
        const SongObject song = MusicParser::parseSong(record(QStringLiteral("song with every field")));
        QCOMPARE(song.sSongID, 77);
        // The title, short text and timestamp compare decoded ("Rock & Roll", "Café", "2 < 3"),
        // while the two addresses below keep "&amp;".
        QCOMPARE(song.sTitle, QStringLiteral("Rock & Roll"));
        QCOMPARE(song.sShortText, QStringLiteral("Café"));
        QCOMPARE(song.sTimeStamp, QStringLiteral("2 < 3"));
        // Addresses come as they are.
        QCOMPARE(song.sURLSong, QStringLiteral("http://x/a&amp;b.mp3"));
        QCOMPARE(song.sUserImageURL, QStringLiteral("http://x/p&amp;q.png"));
        QCOMPARE(song.sDuration, QStringLiteral("3:20"));
        QCOMPARE(song.sTotalPlay, 12);
        QCOMPARE(song.sTotalLike, 4);
        QCOMPARE(song.sTotalComment, 5);
        QCOMPARE(song.sUserID, 9);
        QCOMPARE(song.sAlbumID, 11);
    }

    void songDefaults()
    {
        // The default-constructed SongObject is the reference for every defaults case; its
        // duration default is "-:--", not empty.
        SongObject expected;
        QCOMPARE(expected.sDuration, QStringLiteral("-:--"));
        // Uses SongObject's equality, so every field must sit at its default for the comparison to
        // pass.
        QCOMPARE(MusicParser::parseSong(object("{}")), expected);
        QCOMPARE(MusicParser::parseSong(record(QStringLiteral("song of nulls"))), expected);
        // "output" that is not an object: every field at its default.
        QCOMPARE(MusicParser::parseSong(QJsonValue(QJsonArray{1, 2})), expected);
        QCOMPARE(MusicParser::parseSong(QJsonValue()), expected);
        // Values of the wrong kind read as absent.
        QCOMPARE(MusicParser::parseSong(record(QStringLiteral("song of wrong kinds"))), expected);
    }

    // The album's like follows the truth reader: a 0 or false "is_liked" is not liked.
    void albumIsLiked_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("liked");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("\"1\"") << "\"1\"" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("\"0\"") << "\"0\"" << false;
        QTest::newRow("null") << "null" << false;
    }
    void albumIsLiked()
    {
        QFETCH(QString, value);
        QFETCH(bool, liked);
        const QByteArray json = QStringLiteral("{\"is_liked\":%1}").arg(value).toUtf8();
        QCOMPARE(MusicParser::parseAlbum(QJsonDocument::fromJson(json).object()).aIsLike, liked);
        // A missing key is also checked in every row, and always reads as not liked.
        QCOMPARE(MusicParser::parseAlbum(object("{}")).aIsLike, false);
    }

    void albumFields()
    {
        const AlbumObject album = MusicParser::parseAlbum(QJsonValue(record(QStringLiteral("album with every field"))));
        QCOMPARE(album.aAlbumID, 11);
        QCOMPARE(album.aUserID, 3);
        // No album text is decoded.
        QCOMPARE(album.aNameAlbum, QStringLiteral("Night &amp; Day"));
        QCOMPARE(album.aFullname, QStringLiteral("Chlo&eacute;"));
        QCOMPARE(album.aText, QStringLiteral("a &lt;b&gt;"));
        QCOMPARE(album.aTimeStamp, QStringLiteral("1 week ago"));
        QCOMPARE(album.aTotalTrack, 25);
        QCOMPARE(album.aTotalPlay, 7);
        QCOMPARE(album.aTotalLike, 2);
        QCOMPARE(album.aTotalComment, 1);
        QCOMPARE(album.aAlbumImagePath, QStringLiteral("http://x/c.png"));
        // A null value gives a default AlbumObject, the same as an absent record.
        QCOMPARE(MusicParser::parseAlbum(QJsonValue(QJsonValue::Null)), AlbumObject());
    }

    void songPages_data()
    {
        QTest::addColumn<QString>("answer"); // a case of "song pages" in music_records.json
        QTest::addColumn<int>("songs"); // -1: no list
        QTest::addColumn<int>("total");
        // The row name doubles as the case key, so each name must match a key under "song pages"
        // in the data file.
        const auto add = [](const char *name, int songs, int total) {
            QTest::newRow(name) << QString::fromLatin1(name) << songs << total;
        };
        add("songs and a total", 2, 25);
        add("an empty page keeps its total", 0, 4);
        // Both a missing api object and a null total read as total 0 while the list is kept.
        add("no api: total 0", 1, 0);
        add("null total", 1, 0);
        add("api of the wrong kind", 0, 0);
        // One object survives beside the skipped elements, and the api total of 9 is still read.
        add("elements that are not objects are skipped", 1, 9);
        // An output that is not an array gives no list at all, and the total falls to 0 with it.
        add("output an object", -1, 0);
        add("output null", -1, 0);
        add("no output", -1, 0);
    }
    void songPages()
    {
        QFETCH(QString, answer);
        QFETCH(int, songs);
        QFETCH(int, total);
        const SongPage page = MusicParser::parseSongPage(record(QStringLiteral("song pages")).value(answer));
        // Checked because an undefined case would parse as "no output", and rows expecting -1 and
        // 0 would then pass by accident.
        QVERIFY(!record(QStringLiteral("song pages")).value(answer).isUndefined());
        QCOMPARE(page.songs.has_value(), songs >= 0);
        // The size is compared only when a list exists.
        if (page.songs)
            QCOMPARE(int(page.songs->size()), songs);
        QCOMPARE(page.total, total);
    }

    void albumLists()
    {
        // An object or an undefined value gives no list, not an empty one.
        QVERIFY(!MusicParser::parseAlbums(QJsonValue(QJsonObject())).has_value());
        QVERIFY(!MusicParser::parseAlbums(QJsonValue()).has_value());
        // The number 7 is skipped, but the empty object is kept as an album with default fields,
        // so two albums remain.
        const auto albums = MusicParser::parseAlbums(QJsonArray{QJsonObject{{"album_id", 4}}, 7, QJsonObject()});
        QVERIFY(albums.has_value());
        QCOMPARE(albums->size(), 2);
        QCOMPARE(albums->first()->aAlbumID, 4);
        // An empty array gives a present but empty list, unlike the absent results above.
        QVERIFY(MusicParser::parseAlbums(QJsonArray())->isEmpty());
    }

    void genres()
    {
        const auto genres = MusicParser::parseGenres(QJsonArray{
            QJsonObject{{"genre_id", "4"}, {"name", "Jazz &amp; Blues"}},
            QJsonObject{{"genre_id", 4}},
            QJsonObject{{"genre_id", QJsonValue::Null}, {"name", QJsonValue::Null}},
            QStringLiteral("not a genre"),
        });
        QVERIFY(genres.has_value());
        QCOMPARE(genres->size(), 3);
        QCOMPARE(genres->at(0)->cName, QStringLiteral("Jazz & Blues"));
        // Numeric text and a number give the same id.
        QCOMPARE(genres->at(0)->cID, 4);
        QCOMPARE(genres->at(1)->cID, 4);
        QCOMPARE(genres->at(1)->cName, QString());
        // A null id reads as 0, and the null name reads as an empty string, like the missing one
        // above.
        QCOMPARE(genres->at(2)->cID, 0);
        QVERIFY(!MusicParser::parseGenres(QJsonValue(QJsonObject())).has_value());
        // Every answer makes new entities.
        const auto again = MusicParser::parseGenres(QJsonArray{QJsonObject{{"genre_id", "4"}}});
        // Pointer comparison: same id, but a distinct object, so no genre is reused across calls.
        QVERIFY(again->first() != genres->first());
    }

    void timeLabel_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("label");
        QTest::newRow("start") << 0.0 << "3:20"
                               << "0:00 / 3:20";
        // 59.99 seconds is cut to 59, shown as "0:59" and not "1:00".
        QTest::newRow("seconds are cut, not rounded") << 59.99 << "3:20"
                                                      << "0:59 / 3:20";
        QTest::newRow("a minute") << 60.0 << "3:20"
                                  << "1:00 / 3:20";
        // 75.9 seconds is cut to 75, which is 1 minute 15, so "1:15".
        QTest::newRow("the example") << 75.9 << "3:20"
                                     << "1:15 / 3:20";
        // 605.2 seconds is cut to 605, which gives "10:05"; minutes are not padded to a fixed
        // width.
        QTest::newRow("ten minutes") << 605.2 << "10:30"
                                     << "10:05 / 10:30";
        // The duration text is appended as given, even the "-:--" placeholder.
        QTest::newRow("no length known") << 61.0 << "-:--"
                                         << "1:01 / -:--";
        // A negative position and a NaN one (next row) both show as "0:00".
        QTest::newRow("a position before the start") << -3.0 << "0:02"
                                                     << "0:00 / 0:02";
        QTest::newRow("no position") << qQNaN() << "0:02"
                                     << "0:00 / 0:02";
    }
    void timeLabel()
    {
        QFETCH(double, seconds);
        QFETCH(QString, duration);
        QFETCH(QString, label);
        // The label is "<position> / <duration>", with the position as whole minutes and two-digit
        // seconds.
        QCOMPARE(SongClock::label(seconds, duration), label);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestMusicParser)
#include "tst_musicparser.moc"
