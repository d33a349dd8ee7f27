// The track list of a music album against the fixture site: the album row and numbered songs,
// paging up to the site's total, pull-to-refresh, and where rows lead.

#include "feed/screentesting.h"
#include "fixture-site/area_music.h"
#include "music/listtrackalbumvc.h"
#include "music/musicscreens.h"
#include "music/songdetailviewcontroller.h"
#include "music/trackcells.h"
#include "shell/textlabel.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace fixture::music;

namespace {

// Builds the album the list is opened with; the play count 583 and track count 25 are what the
// album row must print as "Play: 583     Track: 25".
std::shared_ptr<AlbumObject> album(qint32 id, const QString &name = QStringLiteral("Morning Sessions"))
{
    auto album = std::make_shared<AlbumObject>();
    album->aAlbumID = id;
    album->aNameAlbum = name;
    album->aTotalPlay = 583;
    album->aTotalTrack = 25;
    return album;
}

// Builds a getAllSongs answer of `count` songs with ids from 7000 upward and titles "Song 0",
// "Song 1"…, and puts `total` under api.total exactly as given, so a test can hand over a number,
// text or anything else; songs(3, 3) gives ids 7000, 7001 and 7002.
QJsonObject songs(int count, const QJsonValue &total)
{
    QJsonArray output;
    for (int i = 0; i < count; ++i)
        output.append(QJsonObject{{"song_id", 7000 + i}, {"title", QStringLiteral("Song %1").arg(i)}});
    return QJsonObject{{"output", output}, {"api", QJsonObject{{"total", total}}}};
}

} // namespace

class TestTrackList : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    // Every getAllSongs request the site has recorded, in order, so first() is page 1 and last()
    // is the latest page asked for.
    QList<fixture::Request> pageRequests() const
    {
        return m_site->requestsFor(QStringLiteral("accountapi.getAllSongs"));
    }

    // Counts section 0, which holds the album row above the songs, so a page of 10 songs counts as
    // 11 rows.
    static int rows(ListTrackAlbumVC *list) { return list->albumTableView()->numberOfRows(0); }

    // Asks for the next page the way reaching the end does, and waits for the list to settle.
    void scrollToEnd(ListTrackAlbumVC *list)
    {
        // The next page must have finished loading before the caller counts rows, else the count
        // can still be the old one.
        list->albumTableView()->triggerInfiniteScrolling();
        QTRY_VERIFY_WITH_TIMEOUT(!list->pager().isLoadingMore(), testsupport::EventTimeoutMs);
    }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(QStringLiteral("track-token"));
        // Registered once for the whole run, before any list is built in the tests below.
        MusicScreens::registerScreens();
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // 10 of 25: pages 2 and 3 as the member reaches the end, then nothing more.
    void pagesUpToTheTotal()
    {
        auto *list = new ListTrackAlbumVC;
        list->setAlbumObj(album(LongAlbumId));
        screentesting::Stack stack(list);
        // Page 1 brings 10 songs, plus the album row on top.
        QTRY_COMPARE_WITH_TIMEOUT(rows(list), 11, testsupport::EventTimeoutMs);
        const fixture::Request first = pageRequests().first();
        QCOMPARE(first.param(QStringLiteral("type")), QStringLiteral("album"));
        QCOMPARE(first.param(QStringLiteral("genre")), QStringLiteral("11"));
        QCOMPARE(first.param(QStringLiteral("list")), QStringLiteral("all"));
        QCOMPARE(first.param(QStringLiteral("page")), QStringLiteral("1"));
        // The album's list is asked for without a member's id.
        QVERIFY(!first.hasParam(QStringLiteral("user_id")));

        scrollToEnd(list);
        // Page 2 adds 10 more songs (21 rows); page 3 adds the last 5 of the 25 (26 rows).
        QCOMPARE(rows(list), 21);
        scrollToEnd(list);
        QCOMPARE(rows(list), 26);
        // At the total, reaching the end asks for nothing: the last request stays page 3, and the
        // 200 ms wait shows that no page 4 follows late.
        scrollToEnd(list);
        QTRY_COMPARE(pageRequests().size(), 3);
        QTRY_COMPARE(pageRequests().last().param(QStringLiteral("page")), QStringLiteral("3"));
        QTRY_COMPARE(rows(list), 26);
        QTest::qWait(200);
        QCOMPARE(pageRequests().size(), 3);
        QCOMPARE(pageRequests().last().param(QStringLiteral("page")), QStringLiteral("3"));
        QCOMPARE(rows(list), 26);

        // The twelfth song wears the badge 12; its title and length beside it.
        list->albumTableView()->scrollToRow({0, 12}, TableView::ScrollPosition::Middle, false);
        auto *cell = qobject_cast<TrackCell *>(list->albumTableView()->cellForRow({0, 12}));
        QVERIFY(cell);
        QCOMPARE(cell->badge()->text(), QStringLiteral("12"));
        QCOMPARE(cell->titleLabel()->text(), list->pager().at(11)->sTitle);
        QCOMPARE(cell->durationLabel()->text(), list->pager().at(11)->sDuration);
    }

    void theAlbumRow()
    {
        auto *list = new ListTrackAlbumVC;
        list->setAlbumObj(album(LongAlbumId));
        screentesting::Stack stack(list);
        QTRY_COMPARE_WITH_TIMEOUT(rows(list), 11, testsupport::EventTimeoutMs);
        auto *cell = qobject_cast<AlbumTrackCell *>(list->albumTableView()->cellForRow({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->nameLabel()->text(), QStringLiteral("Morning Sessions"));
        QCOMPARE(cell->countsLabel()->text(), QStringLiteral("Play: 583     Track: 25"));
        // The album row is 80 high and each song row 50.
        QCOMPARE(list->albumTableView()->rectForRow({0, 0}).height(), 80.0);
        QCOMPARE(list->albumTableView()->rectForRow({0, 1}).height(), 50.0);
        // Tapping it opens nothing.
        list->didSelectRow(list->albumTableView(), {0, 0});
        // The list stays on top, with no screen pushed.
        QCOMPARE(stack.top(), list);
    }

    void aSongRowOpensTheSong()
    {
        auto *list = new ListTrackAlbumVC;
        list->setAlbumObj(album(ShortAlbumId));
        screentesting::Stack stack(list);
        QTRY_COMPARE_WITH_TIMEOUT(rows(list), 11, testsupport::EventTimeoutMs);
        // Row 3 is the song at pager index 2; the pushed screen gets that song's id and shares the
        // same object, so changes made on the song screen show in the list's row.
        list->didSelectRow(list->albumTableView(), {0, 3});
        stack.navigation->finishTransition();
        auto *song = qobject_cast<SongDetailViewController *>(stack.top());
        QVERIFY(song);
        QCOMPARE(song->songID(), list->pager().at(2)->sSongID);
        QCOMPARE(song->currentObj().get(), list->pager().at(2).get());
        song->backButtonPressed();
    }

    void aSongWithoutIdOpensNothing()
    {
        QJsonObject answer = songs(3, 3);
        QJsonArray output = answer.value("output").toArray();
        // Row 2 gets a null song_id and row 3 has no song_id key at all; selecting either must
        // push no screen.
        output[1] = QJsonObject{{"song_id", QJsonValue::Null}, {"title", "No id"}};
        output[2] = QJsonObject{{"title", "Missing id"}};
        answer["output"] = output;
        m_site->scriptNext(QStringLiteral("accountapi.getAllSongs"), fixture::Response::json(answer));
        auto *list = new ListTrackAlbumVC;
        list->setAlbumObj(album(ShortAlbumId));
        screentesting::Stack stack(list);
        QTRY_COMPARE(rows(list), 4);
        for (int row : {2, 3}) {
            list->didSelectRow(list->albumTableView(), {0, row});
            stack.navigation->finishTransition();
            QCOMPARE(stack.top(), list);
        }
        // Any getSong request made anyway would carry songId "0", so those are checked for after a
        // wait.
        QTest::qWait(200); // wait-ok: shows that no song is asked for under id 0
        for (const fixture::Request &asked : m_site->requestsFor(QStringLiteral("accountapi.getSong")))
            QVERIFY(asked.param(QStringLiteral("songId")) != QStringLiteral("0"));
    }

    void totalsAndAnswersWithoutSongs_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<bool>("asksMore");
        // A total of 0 stops paging even though 10 songs came; a total given as the text "12"
        // still lets one more page be asked for; a null output on page 1 leaves only the album row
        // and no paging.
        QTest::newRow("a total of 0 never pages") << songs(10, 0) << 11 << false;
        QTest::newRow("a total as text") << songs(10, QStringLiteral("12")) << 11 << true;
        QTest::newRow("no list on page 1 leaves the album row")
            << QJsonObject{{"output", QJsonValue::Null}, {"api", QJsonObject{{"total", 5}}}} << 1 << false;
    }
    void totalsAndAnswersWithoutSongs()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(int, rowsAfter);
        QFETCH(bool, asksMore);
        m_site->scriptNext(QStringLiteral("accountapi.getAllSongs"), fixture::Response::json(answer));
        auto *list = new ListTrackAlbumVC;
        list->setAlbumObj(album(LongAlbumId));
        screentesting::Stack stack(list);
        // Page 1 has been answered once the pager is no longer starting over; only then are the
        // rows counted.
        QTRY_VERIFY_WITH_TIMEOUT(!list->pager().isStartingOver(), testsupport::EventTimeoutMs);
        QCOMPARE(rows(list), rowsAfter);
        list->albumTableView()->triggerInfiniteScrolling();
        // One request means the scroll asked for nothing; two means page 2 was asked for.
        QTRY_COMPARE(pageRequests().size(), asksMore ? 2 : 1);
        // The wait shows that no further request arrives later.
        QTest::qWait(300);
        QCOMPARE(pageRequests().size(), asksMore ? 2 : 1);
    }

    void refreshReplacesTheRows()
    {
        auto *list = new ListTrackAlbumVC;
        list->setAlbumObj(album(LongAlbumId));
        screentesting::Stack stack(list);
        QTRY_COMPARE_WITH_TIMEOUT(rows(list), 11, testsupport::EventTimeoutMs);
        scrollToEnd(list);
        QCOMPARE(rows(list), 21);
        // Pull-to-refresh throws away the 21 rows and loads page 1 again, back to 11 rows.
        list->albumTableView()->triggerPullToRefresh();
        QTRY_COMPARE_WITH_TIMEOUT(rows(list), 11, testsupport::EventTimeoutMs);
        QCOMPARE(pageRequests().last().param(QStringLiteral("page")), QStringLiteral("1"));
        QVERIFY(!list->albumTableView()->isRefreshing());
        // Paging starts over.
        scrollToEnd(list);
        // After a refresh the next page is 2 again, not 3.
        QCOMPARE(pageRequests().last().param(QStringLiteral("page")), QStringLiteral("2"));

        // A failed refresh keeps the rows.
        m_site->scriptNext(QStringLiteral("accountapi.getAllSongs"), fixture::Response::text("busy", 500));
        list->albumTableView()->triggerPullToRefresh();
        QTRY_VERIFY_WITH_TIMEOUT(!list->albumTableView()->isRefreshing(), testsupport::EventTimeoutMs);
        QCOMPARE(rows(list), 21);
    }
};

QUORVIA_TEST_MAIN(TestTrackList)
#include "tst_tracklist.moc"
