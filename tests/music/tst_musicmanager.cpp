// MusicManager against the fixture site: the parameters of each request, what each answer hands
// the delegate, which delegate it reaches, and failures that carry no token.

#include "fixture-site/area_music.h"
#include "fixture-site/fixturesite.h"
#include "music/musicmanager.h"
#include "platform/secretstore.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace {

// initTestCase stores this value and withoutTokenNoTokenIsSent restores it. Every failure row then
// checks that no error text contains its leading "music-token".
const QString Token = QStringLiteral("music-token+&=#5");

using Params = QMap<QString, QString>;
using Start = std::function<void(MusicManager &)>;

// Every delegate callback stores its payload and appends one tag to calls, such as "songs:5/25" or
// "songError:<text>". Tests can then compare the order and number of delegate calls as a plain
// string list.
class Recorder : public QObject, public MusicManagerDelegate
{
public:
    // Holds one entry per callback, in arrival order. run waits on its size, so each callback must
    // append exactly one entry.
    QStringList calls;
    std::optional<GenreList> genres;
    std::optional<SongList> songs;
    std::optional<MusicAlbumList> albums;
    std::shared_ptr<SongObject> song;
    std::shared_ptr<AlbumObject> album;

    // An absent list is tagged "none" rather than counted, so "none" and "0" keep an absent list
    // apart from an empty one.
    static QString count(qsizetype n) { return QString::number(n); }

    void getMusicGenreByUserIDSuccessfully(const std::optional<GenreList> &list) override
    {
        genres = list;
        calls << "genres:" + (list ? count(list->size()) : QStringLiteral("none"));
    }
    void getMusicGenreByUserIDError(const QString &error) override { calls << "genresError:" + error; }
    void getAllSongsSuccessfullyWith(const std::optional<SongList> &list, qint32 total) override
    {
        songs = list;
        // The total is appended as given even when the list is absent, giving tags like
        // "songs:none/0".
        calls << QStringLiteral("songs:%1/%2").arg(list ? count(list->size()) : QStringLiteral("none")).arg(total);
    }
    void getAllSOngsError(const QString &error) override { calls << "songsError:" + error; }
    void getAllAlbumSuccessfullyWith(const std::optional<MusicAlbumList> &list) override
    {
        albums = list;
        calls << "albums:" + (list ? count(list->size()) : QStringLiteral("none"));
    }
    void getAllAlbumError(const QString &error) override { calls << "albumsError:" + error; }
    void getSongDetailResult(const std::shared_ptr<SongObject> &one) override
    {
        song = one;
        // The tag carries the song's id, for example "song:906" for the silent fixture song.
        calls << QStringLiteral("song:%1").arg(one->sSongID);
    }
    void getSongDetailError(const QString &error) override { calls << "songError:" + error; }
    void getAlbumDetailResult(const std::shared_ptr<AlbumObject> &one) override
    {
        album = one;
        calls << QStringLiteral("album:%1").arg(one->aAlbumID);
    }
    void getAlbumDetailError(const QString &error) override { calls << "albumError:" + error; }
};

// Ties a row name to three things: the API method the site should see, a lambda that starts that
// request on a manager, and the tag prefix its error callback writes. The parameter, wrong-kind
// and failure tests all share this one table.
struct Operation
{
    QString method;
    Start start;
    QString errorPrefix;
};

// Built once, on first call. failures_data iterates its keys, so each entry added here adds three
// failure rows. Two pairs of entries share a method: both album rows use accountapi.getAlbums, and
// both song-list rows use accountapi.getAllSongs.
const QMap<QString, Operation> &operations()
{
    static const QMap<QString, Operation> table{
        {"genres", {"accountapi.getMusicGenre", [](MusicManager &m) { m.getMusicGenreByUserID(6); }, "genresError:"}},
        {"songs",
         {"accountapi.getAllSongs",
          [](MusicManager &m) { m.getAllSongsWithUserID(6, 2, QStringLiteral("friend"), QStringLiteral("song"), 3); },
          "songsError:"}},
        {"all albums",
         {"accountapi.getAlbums", [](MusicManager &m) { m.getAllAlbumWithType(QStringLiteral("all"), 1); },
          "albumsError:"}},
        {"my albums",
         {"accountapi.getAlbums", [](MusicManager &m) { m.getAllAlbumWithType(QStringLiteral("my"), 3); },
          "albumsError:"}},
        {"album songs",
         {"accountapi.getAllSongs",
          [](MusicManager &m) { m.getAllSongsInAlbumWithAlbumID(fixture::music::LongAlbumId, 2); }, "songsError:"}},
        {"song",
         {"accountapi.getSong", [](MusicManager &m) { m.getSongDetailWithSongID(fixture::music::ShortSongId); },
          "songError:"}},
        {"album",
         {"accountapi.getAlbum", [](MusicManager &m) { m.getAlbumDetailWithID(fixture::music::ShortAlbumId); },
          "albumError:"}},
    };
    return table;
}

} // namespace

// One fixture site and one MusicManager live for the whole test case. Tests swap the manager's
// delegate rather than making a new manager.
class TestMusicManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    MusicManager m_manager;

    // Points the manager at the recorder, starts the request, then spins the event loop until the
    // recorder holds calls entries. calls counts every entry so far, so a recorder reused across
    // several runs must be given the running total, as in answers with 1, 2 and 3.
    void run(Recorder &recorder, const Start &start, int calls = 1)
    {
        m_manager.setMusicManagerDelegate(&recorder);
        start(m_manager);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.calls.size(), calls, testsupport::EventTimeoutMs);
    }

private slots:
    void initTestCase()
    {
        // The token is stored before the site starts, so every request in the test case can find
        // it.
        SecretStore::shared().setValue(SecretStore::Token, Token);
        m_site = testsupport::startSite();
    }
    void cleanupTestCase()
    {
        m_site.reset();
        QTest::qWait(100);
    }
    // Each test runs only if quietSite reports true for the shared site; otherwise the test fails
    // here.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void requestParameters_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Params>("expected"); // beside "method" and "token"
        QTest::newRow("genres") << "genres" << Params{{"user_id", "6"}, {"login", "1"}};
        QTest::newRow("songs")
            << "songs" << Params{{"user_id", "6"}, {"page", "2"}, {"list", "friend"}, {"type", "song"}, {"genre", "3"}};
        // The "all" type sends no type parameter at all, while "my" sends type=my in the next row.
        QTest::newRow("all albums carry no type") << "all albums" << Params{{"page", "1"}};
        QTest::newRow("my albums") << "my albums" << Params{{"page", "3"}, {"type", "my"}};
        // An album's songs go out as list=all and type=album, with the album id in the genre slot
        // and no user_id. The row expects the fixture's LongAlbumId to be sent as "11".
        QTest::newRow("an album's songs: the album in genre, no member")
            << "album songs" << Params{{"page", "2"}, {"list", "all"}, {"type", "album"}, {"genre", "11"}};
        // The song key is camel-case "songId", while the album uses "album_id".
        QTest::newRow("song") << "song" << Params{{"songId", "900"}};
        QTest::newRow("album") << "album" << Params{{"album_id", "12"}};
    }
    void requestParameters()
    {
        QFETCH(QString, operation);
        QFETCH(Params, expected);
        // value() gives a default Operation for an unknown key, so every row must name a key that
        // exists in the table.
        const Operation &op = operations().value(operation);
        Recorder recorder;
        run(recorder, op.start);
        // Stops with the recorded tag if the request ended in an error callback, before looking at
        // what the site received.
        QVERIFY2(!recorder.calls.first().contains(u"Error"), qPrintable(recorder.calls.first()));
        const QList<fixture::Request> requests = m_site->requestsFor(op.method);
        // Exactly one request per operation: a second send of the same method fails here.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().verb, QByteArray("GET"));
        // expected is the fetched copy, so adding the two common parameters does not change the
        // data row.
        expected.insert(QStringLiteral("method"), op.method);
        // The token holds "+", "&", "=" and "#": it arrives whole only when encoded.
        expected.insert(QStringLiteral("token"), Token);
        // The whole map is compared, so an extra parameter fails the test as surely as a wrong
        // value.
        QCOMPARE(requests.first().params, expected);
    }

    void withoutTokenNoTokenIsSent()
    {
        SecretStore::shared().remove(SecretStore::Token);
        // The guard puts the token back on every exit, including the early return of a failed
        // check, so later tests still send it.
        const auto restore = qScopeGuard([] { SecretStore::shared().setValue(SecretStore::Token, Token); });
        Recorder recorder;
        run(recorder, operations().value("song").start);
        // Only the absence of the "token" key is checked. The request still has to be answered for
        // run to return.
        QVERIFY(!m_site->requestsFor("accountapi.getSong").first().hasParam(QStringLiteral("token")));
    }

    void answers()
    {
        Recorder recorder;
        run(recorder, [](MusicManager &m) { m.getAllSongsInAlbumWithAlbumID(fixture::music::LongAlbumId, 3); });
        // Five songs on page 3 of the long album, out of a total of 25 reported by the site.
        QCOMPARE(recorder.calls, QStringList{"songs:5/25"});
        QCOMPARE(recorder.songs->first()->sSongID, 1121);
        // The song's address must point back at the fixture site's own URL.
        QVERIFY(recorder.songs->first()->sURLSong.startsWith(m_site->url()));

        Recorder one;
        run(one, [](MusicManager &m) { m.getSongDetailWithSongID(fixture::music::SilentSongId); });
        QCOMPARE(one.calls, QStringList{"song:906"});
        // The silent song's answer gives no usable length, so the duration keeps SongObject's
        // "-:--" default, and comments are closed.
        QCOMPARE(one.song->sDuration, QStringLiteral("-:--"));
        QVERIFY(!one.song->canPostComment);

        Recorder lists;
        run(lists, [](MusicManager &m) { m.getMusicGenreByUserID(1); });
        // The second and third runs pass 2 and 3 because lists keeps the calls of the earlier
        // runs.
        run(
            lists, [](MusicManager &m) { m.getAllAlbumWithType(QStringLiteral("my"), 1); }, 2);
        run(
            lists, [](MusicManager &m) { m.getAlbumDetailWithID(fixture::music::ShortAlbumId); }, 3);
        QCOMPARE(
            lists.calls,
            (QStringList{"genres:7", QStringLiteral("albums:%1").arg(fixture::music::MemberAlbumCount), "album:12"}));
        // The genre name arrives decoded ("&"), while the album name below keeps "&amp;", matching
        // the parser's rules.
        QCOMPARE(lists.genres->at(1)->cName, QStringLiteral("Jazz & Blues"));
        QCOMPARE(lists.album->aNameAlbum, QStringLiteral("Night &amp; Day"));
    }

    // Answers whose "output" has the wrong kind: lists come absent (songs with total 0); one song
    // or album asked for and not in the answer is a failure, never a blank item.
    void answersOfTheWrongKind()
    {
        const auto script = [this](const char *method, const QJsonObject &answer) {
            // Queues a one-off JSON answer for the next request to that method.
            m_site->scriptNext(QString::fromLatin1(method), fixture::Response::json(answer));
        };
        script("accountapi.getMusicGenre", {{"output", QJsonObject{}}});
        // A null output with an api total of 9; the expected tag "songs:none/0" shows the total is
        // dropped along with the list.
        script("accountapi.getAllSongs", {{"output", QJsonValue::Null}, {"api", QJsonObject{{"total", 9}}}});
        // This answer has no "output" key at all, a different case from the null outputs around
        // it.
        script("accountapi.getAlbums", {{"api", QJsonObject{}}});
        // An array where one song object is expected.
        script("accountapi.getSong", {{"output", QJsonArray{1}}});
        script("accountapi.getAlbum", {{"output", QJsonValue::Null}});
        Recorder recorder;
        run(recorder, operations().value("genres").start);
        run(recorder, operations().value("songs").start, 2);
        run(recorder, operations().value("all albums").start, 3);
        run(recorder, operations().value("song").start, 4);
        run(recorder, operations().value("album").start, 5);
        QCOMPARE(recorder.calls.mid(0, 3), (QStringList{"genres:none", "songs:none/0", "albums:none"}));
        // Exactly five callbacks, one per request, with no extra error reported beside a list
        // result.
        QCOMPARE(recorder.calls.size(), 5);
        // Only the prefix is checked; the wording of the error text is not fixed.
        QVERIFY2(recorder.calls.at(3).startsWith(u"songError:"), qPrintable(recorder.calls.at(3)));
        QVERIFY2(recorder.calls.at(4).startsWith(u"albumError:"), qPrintable(recorder.calls.at(4)));
    }

    // Every failure reaches the operation's error method once, with a text that names no secret.
    void failures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("failure");
        // keys() yields the names in QMap's sorted order. Each name is paired with three failures,
        // giving rows named "<operation>, <failure>".
        for (const QString &operation : operations().keys()) {
            for (const char *failure : {"status 500", "not JSON", "dropped"})
                QTest::addRow("%s, %s", qPrintable(operation), failure) << operation << QString::fromLatin1(failure);
        }
    }
    void failures()
    {
        QFETCH(QString, operation);
        QFETCH(QString, failure);
        const Operation &op = operations().value(operation);
        if (failure == u"status 500") {
            // The body is well-formed JSON with an empty list, so the error has to come from the
            // 500 status and not from parsing.
            m_site->scriptNext(op.method, fixture::Response::json(QJsonObject{{"output", QJsonArray()}}, 500));
        } else if (failure == u"not JSON") {
            // An HTML body, so the answer fails as JSON.
            m_site->scriptNext(op.method, fixture::Response::html("<html>maintenance</html>"));
        } else {
            // Every attempt at this method is dropped, so any retry the client makes fails the
            // same way.
            testsupport::dropEveryTry(*m_site, op.method);
        }
        Recorder recorder;
        run(recorder, op.start);
        // Drops no try used reach no later request.
        m_site->forgetScripts(op.method);
        // run has already waited for exactly one call, so first() is the only callback.
        const QString call = recorder.calls.first();
        // Text must follow the prefix, so an error callback with an empty message fails.
        QVERIFY2(call.startsWith(op.errorPrefix) && call.size() > op.errorPrefix.size(), qPrintable(call));
        // Searching for the token's leading text also catches a percent-encoded copy, since
        // encoding leaves that part unchanged.
        QVERIFY2(!call.contains(u"music-token"), qPrintable(call));
    }

    // Each answer goes to the delegate of the moment it was asked, and to nobody once it is gone.
    void answersGoToTheDelegateThatAsked()
    {
        Recorder first;
        // Made on the heap so it can be deleted while its song request is still in flight.
        auto *gone = new Recorder;
        Recorder later;
        m_manager.setMusicManagerDelegate(&first);
        m_manager.getMusicGenreByUserID(1);
        m_manager.setMusicManagerDelegate(gone);
        m_manager.getSongDetailWithSongID(fixture::music::ShortSongId);
        // The song request was started while gone was the delegate. Switching to later afterwards
        // must not redirect that answer to later.
        m_manager.setMusicManagerDelegate(&later);
        delete gone;
        QTRY_COMPARE(first.calls, QStringList{"genres:7"});
        QTRY_VERIFY(testsupport::clientIdle()); // the other answer arrives and finds nobody
        // later never asked, so it stays empty even though it is the current delegate when the
        // song answer arrives.
        QVERIFY(later.calls.isEmpty());
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestMusicManager)
#include "tst_musicmanager.moc"
