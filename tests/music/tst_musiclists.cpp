// The song lists, the genre panel and the album list against the fixture site: what each tab
// asks for, refreshing after several pages, an empty later page that keeps the rows, "No song
// found", the panel's two album rows and genres and where each leads (also after a song was
// opened and closed, and when both album rows carry the same text), and the album list's two
// kinds, its empty answers and its rows.

#include "feed/screentesting.h"
#include "fixture-site/area_music.h"
#include "music/albumdetailviewcontroller.h"
#include "music/albummusicviewcontroller.h"
#include "music/musicgenreviewcontroller.h"
#include "music/musicscreens.h"
#include "music/musicviewcontroller.h"
#include "music/songdetailviewcontroller.h"
#include "platform/settings.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

using namespace fixture::music;

namespace {

const QString Songs = QStringLiteral("accountapi.getAllSongs");
const QString Albums = QStringLiteral("accountapi.getAlbums");
const QString Genres = QStringLiteral("accountapi.getMusicGenre");
constexpr int MemberId = 1;

// `count` songs with ids from `first`, and the total the site tells.
fixture::Response songPage(int first, int count, int total)
{
    QJsonArray output;
    for (int i = 0; i < count; ++i)
        output.append(QJsonObject{{"song_id", first + i}, {"title", QStringLiteral("Song %1").arg(first + i)}});
    return fixture::Response::json(QJsonObject{{"output", output}, {"api", QJsonObject{{"total", total}}}});
}

// The shell's panels: the song list in a bar-less stack in the centre, the genre panel on the
// right.
struct Shell
{
    std::unique_ptr<SidePanelController> container = std::make_unique<SidePanelController>();
    MusicViewController *list = new MusicViewController;
    NavigationController *navigation = new NavigationController(list);
    MusicGenreViewController *panel = new MusicGenreViewController;

    Shell()
    {
        navigation->setNavigationBarHidden(true);
        container->resize(ViewController::DefaultSize);
        container->setCenterPanel(navigation);
        container->setRightPanel(panel);
        container->show();
    }
    void openPanel()
    {
        list->showCategoryMenu();
        container->finishTransition();
    }
    void choose(int section, int row)
    {
        panel->didSelectRow(panel->categoryTableView(), IndexPath{section, row});
        container->finishTransition();
        navigation->finishTransition();
    }
    template<class Screen> Screen *top() const { return qobject_cast<Screen *>(navigation->topViewController()); }
    void back()
    {
        navigation->popViewController(false);
        navigation->finishTransition();
    }
};

}

Q_DECLARE_METATYPE(fixture::Response)

class TestMusicLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    // "<list>/<genre>/<page>" of every song request.
    QStringList asked() const
    {
        QStringList result;
        for (const fixture::Request &request : m_site->requestsFor(Songs))
            result
                << QStringLiteral("%1/%2/%3").arg(request.param("list"), request.param("genre"), request.param("page"));
        return result;
    }
    static int rows(const ModuleListViewController *list) { return list->tableView()->numberOfSections(); }
    static bool shows(const QLabel *label, const QString &text)
    {
        return label && label->isVisibleTo(label->window()) && label->text() == text;
    }

    void setPhrase(const QString &key, const QString &text)
    {
        QVariantMap phrases;
        for (auto it = Phrases::phraseDict()->cbegin(); it != Phrases::phraseDict()->cend(); ++it)
            phrases.insert(it.key(), it.value());
        phrases.insert(key, text);
        Phrases::setPhraseDict(phrases);
    }

    // The album list of `type`, pushed in a shown window.
    std::unique_ptr<screentesting::Stack> albumList(const QString &type, AlbumMusicViewController **list)
    {
        auto *screen = new AlbumMusicViewController;
        screen->setAlbumType(type);
        screen->setName(QStringLiteral("Albums"));
        *list = screen;
        return std::make_unique<screentesting::Stack>(screen);
    }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(QStringLiteral("music-lists-token"));
        Settings::standard().setInteger(QStringLiteral("userID"), MemberId);
        setPhrase(QStringLiteral("music.all_songs"), QStringLiteral("All Songs"));
        setPhrase(QStringLiteral("music.my_songs"), QStringLiteral("My Songs"));
        setPhrase(QStringLiteral("music.friends_songs"), QStringLiteral("Friends&#039; Songs"));
        setPhrase(QStringLiteral("music.all_albums"), QStringLiteral("All Albums"));
        setPhrase(QStringLiteral("music.my_albums"), QStringLiteral("My Albums"));
        setPhrase(QStringLiteral("music.music"), QStringLiteral("Music"));
        setPhrase(QStringLiteral("music.music_genres"), QStringLiteral("Music Genres"));
        MusicScreens::registerScreens();
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        setPhrase(QStringLiteral("music.my_albums"), QStringLiteral("My Albums"));
    }

    void tabsAndPaging()
    {
        Shell shell;
        MusicViewController *list = shell.list;
        QTRY_COMPARE(rows(list), PageSize);
        // The line under the bar names the screen.
        QVERIFY(list->titleLine());
        QCOMPARE(list->titleLine()->text(), QStringLiteral("Music"));
        const fixture::Request first = m_site->requestsFor(Songs).first();
        QCOMPARE(first.param("user_id"), QStringLiteral("1"));
        QCOMPARE(first.param("type"), QStringLiteral("song"));
        QCOMPARE(asked(), QStringList{"all/0/1"});
        QCOMPARE(list->leftBottomButton()->title(), QStringLiteral("All Songs"));
        QCOMPARE(list->rightButtonButton()->title(), QStringLiteral("Friends' Songs"));
        QVERIFY(list->searchButton()->isHidden());
        QVERIFY(list->categoryButton()->isVisible());
        auto *cell = qobject_cast<AllSongsCell *>(list->tableView()->cellForRow({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->labelTitle()->text(), list->rowAt(0)->song->sTitle);
        QCOMPARE(cell->labelTotalLike()->text(), QString::number(list->rowAt(0)->song->sTotalLike));
        // Site text shows decoded (the sixth single has entities in its texts).
        QCOMPARE(list->rowAt(5)->song->sTitle, QStringLiteral("Rock & Roll \"Live\""));
        QCOMPARE(list->rowAt(5)->song->sShortText, QStringLiteral("Caf\u00e9 session"));
        QCOMPARE(cell->labelTitle()->textFormat(), Qt::PlainText);

        list->loadMoreList();
        QTRY_COMPARE(rows(list), 2 * PageSize);
        list->loadMoreList();
        QTRY_COMPARE(rows(list), 3 * PageSize);
        // A refresh after three pages puts page 1 in their place; the next scroll asks for page 2.
        list->reloadList();
        QTRY_COMPARE(rows(list), PageSize);
        list->loadMoreList();
        QTRY_COMPARE(rows(list), 2 * PageSize);
        QCOMPARE(asked(), (QStringList{"all/0/1", "all/0/2", "all/0/3", "all/0/1", "all/0/2"}));

        list->centerBottomButton()->click();
        QTRY_COMPARE(asked().last(), QStringLiteral("my/0/1"));
        QTRY_VERIFY(rows(list) > 0);
        for (const auto &row : list->rows())
            QCOMPARE(row->song->sUserID, MemberId);
        list->rightButtonButton()->click();
        QTRY_COMPARE(asked().last(), QStringLiteral("friend/0/1"));
        // The tab shown does nothing.
        list->rightButtonButton()->click();
        QTRY_COMPARE(asked().size(), 7);
        QTest::qWait(100);
        QCOMPARE(asked().size(), 7);
    }

    // Paging stops at the total; a later page that comes back empty or fails keeps the rows and
    // no text covers them; an answer without a list says "No song found".
    void pagingEnds_data()
    {
        QTest::addColumn<int>("firstCount");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("second"); // "none": no request expected
        QTest::newRow("total reached") << 12 << 12 << "none";
        QTest::newRow("empty later page") << 10 << 25 << "empty";
        QTest::newRow("failed later page") << 10 << 25 << "failed";
    }
    void pagingEnds()
    {
        QFETCH(int, firstCount);
        QFETCH(int, total);
        QFETCH(QString, second);
        m_site->scriptNext(Songs, songPage(1, firstCount, total));
        if (second == u"empty")
            m_site->scriptNext(Songs, songPage(100, 0, total));
        else if (second == u"failed")
            m_site->scriptNext(Songs, fixture::Response::text("down", 500));
        Shell shell;
        MusicViewController *list = shell.list;
        QTRY_COMPARE(rows(list), firstCount);
        list->loadMoreList();
        if (second == u"none") {
            QTRY_COMPARE(asked().size(), 1);
            QTest::qWait(300);
            QCOMPARE(asked().size(), 1);
        } else {
            QTRY_COMPARE(asked().size(), 2);
        }
        QTRY_VERIFY(!list->tableView()->isLoadingMore());
        QCOMPARE(rows(list), firstCount);
        QVERIFY(list->tableView()->isVisible());
        QVERIFY(!shows(list->emptyLabel(), MusicViewController::NoSongText));
    }
    // An answer without a list is no empty list: the load failed.
    void noListSaysTheLoadFailed()
    {
        m_site->scriptNext(Songs, fixture::Response::json(QJsonObject{{"output", QJsonValue::Null}}));
        Shell shell;
        QTRY_VERIFY(shows(shell.list->emptyLabel(), PagedList::FailureText));
    }

    void aRowOpensItsSong()
    {
        Shell shell;
        QTRY_COMPARE(rows(shell.list), PageSize);
        shell.list->didSelectRow(shell.list->tableView(), IndexPath{1, 0});
        shell.navigation->finishTransition();
        auto *song = shell.top<SongDetailViewController>();
        QVERIFY(song);
        QCOMPARE(song->songID(), shell.list->rowAt(1)->song->sSongID);
        // The screen shares the row's song, so the counts it changes show in the list.
        QCOMPARE(song->currentObj(), shell.list->rowAt(1)->song);
        QTRY_VERIFY(song->viewHeader());
        song->currentObj()->sTotalComment = 41;
        song->backButtonPressed();
        shell.navigation->finishTransition();
        auto *cell = qobject_cast<AllSongsCell *>(shell.list->tableView()->cellForRow({1, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->labelTotalComment()->text(), QStringLiteral("41"));
    }

    void thePanelLeadsToAlbumsAndGenres()
    {
        Shell shell;
        QTRY_COMPARE(rows(shell.list), PageSize);
        shell.openPanel();
        QCOMPARE(shell.container->visiblePanel(), SidePanelController::Visible::Right);
        QTRY_COMPARE(shell.panel->arrayGenreMusic().size(), 7);
        TableView *table = shell.panel->categoryTableView();
        QVERIFY(table->isVisible());
        QCOMPARE(table->numberOfSections(), 2);
        QCOMPARE(table->numberOfRows(0), 2);
        QCOMPARE(table->numberOfRows(1), 7);
        QCOMPARE(shell.panel->arrayGenreMusic().at(1)->cName, QStringLiteral("Jazz & Blues"));
        const fixture::Request genres = m_site->requestsFor(Genres).first();
        QCOMPARE(genres.param("user_id"), QStringLiteral("1"));
        QCOMPARE(genres.param("login"), QStringLiteral("1"));

        // The first album row: every album, titled by its row.
        shell.choose(0, 0);
        QCOMPARE(shell.container->visiblePanel(), SidePanelController::Visible::Center);
        auto *albums = shell.top<AlbumMusicViewController>();
        QVERIFY(albums);
        QCOMPARE(albums->albumType(), QStringLiteral("all"));
        QCOMPARE(albums->albumLabel()->text(), QStringLiteral("All Albums"));
        shell.back();

        // The second: the member's own.
        shell.container->showRightPanel(false);
        shell.choose(0, 1);
        albums = shell.top<AlbumMusicViewController>();
        QVERIFY(albums);
        QCOMPARE(albums->albumType(), QStringLiteral("my"));
        QCOMPARE(albums->albumLabel()->text(), QStringLiteral("My Albums"));
        shell.back();

        // A genre: its songs, asked with its id.
        shell.container->showRightPanel(false);
        shell.choose(1, 1);
        auto *genre = shell.top<GenreDetailViewController>();
        QVERIFY(genre);
        QCOMPARE(genre->genreID(), 2);
        QCOMPARE(genre->genreLabel()->text(), QStringLiteral("Jazz & Blues"));
        QVERIFY(genre->sidebarButton()->isHidden());
        QVERIFY(genre->backButton()->isVisible());
        QTRY_COMPARE(asked().last(), QStringLiteral("all/2/1"));
        genre->switchToTab(1);
        QTRY_COMPARE(asked().last(), QStringLiteral("my/2/1"));
        genre->backButtonPressed();
        shell.navigation->finishTransition();

        // Into a song and out again: a choice still lands.
        shell.list->didSelectRow(shell.list->tableView(), IndexPath{0, 0});
        shell.navigation->finishTransition();
        QVERIFY(shell.top<SongDetailViewController>());
        shell.back();
        shell.container->showRightPanel(false);
        shell.choose(1, 0);
        genre = shell.top<GenreDetailViewController>();
        QVERIFY(genre);
        QCOMPARE(genre->genreID(), 1);
    }

    // The album rows are told apart by their place, not by their text.
    void albumRowsWithTheSameText()
    {
        setPhrase(QStringLiteral("music.my_albums"), QStringLiteral("All Albums"));
        Shell shell;
        shell.openPanel();
        QTRY_COMPARE(shell.panel->arrayGenreMusic().size(), 7);
        shell.choose(0, 1);
        auto *albums = shell.top<AlbumMusicViewController>();
        QVERIFY(albums);
        QCOMPARE(albums->albumType(), QStringLiteral("my"));
        QTRY_COMPARE(m_site->requestsFor(Albums).size(), 1);
        QCOMPARE(m_site->requestsFor(Albums).first().param("type"), QStringLiteral("my"));
    }

    // A genre the site gave no id would ask for every genre's songs: it opens nothing.
    void aGenreWithoutAnIdOpensNothing()
    {
        m_site->scriptNext(Genres,
                           fixture::Response::output(QJsonArray{QJsonObject{{"name", "Unsorted"}},
                                                                QJsonObject{{"genre_id", "4"}, {"name", "Folk"}}}));
        Shell shell;
        shell.openPanel();
        QTRY_COMPARE(shell.panel->arrayGenreMusic().size(), 2);
        shell.choose(1, 0);
        QCOMPARE(shell.container->visiblePanel(), SidePanelController::Visible::Center);
        QCOMPARE(shell.navigation->topViewController(), shell.list);
        QCOMPARE(m_site->requestsFor(Albums).size(), 0);
    }

    // Genres that failed, or came without their list, say so on a row whose tap asks again; the
    // album rows stay reachable meanwhile.
    void failedGenresSayItAndRetry_data()
    {
        QTest::addColumn<fixture::Response>("answer");
        QTest::newRow("status 500") << fixture::Response::text("down", 500);
        QTest::newRow("no list") << fixture::Response::json(QJsonObject{{"output", QJsonValue::Null}});
    }
    void failedGenresSayItAndRetry()
    {
        QFETCH(fixture::Response, answer);
        m_site->scriptNext(Genres, answer);
        Shell shell;
        shell.openPanel();
        QTRY_VERIFY(!shell.panel->activityIndicator()->isAnimating());
        TableView *table = shell.panel->categoryTableView();
        QVERIFY(table->isVisibleTo(shell.panel));
        QCOMPARE(table->numberOfRows(0), 2);
        QCOMPARE(table->numberOfRows(1), 1);
        QTRY_VERIFY(table->cellForRow(IndexPath{1, 0}));
        QStringList texts;
        for (const QLabel *label : table->cellForRow(IndexPath{1, 0})->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(PagedList::FailureTextWithTap), qPrintable(texts.join(u'|')));

        const qsizetype asked = m_site->requestsFor(Genres).size();
        shell.choose(1, 0);
        QCOMPARE(shell.container->visiblePanel(), SidePanelController::Visible::Right);
        QTRY_COMPARE(shell.panel->arrayGenreMusic().size(), 7);
        QCOMPARE(m_site->requestsFor(Genres).size(), asked + 1);
        QCOMPARE(table->numberOfRows(1), 7);
        QVERIFY(!shell.panel->activityIndicator()->isAnimating());
    }

    // "all" sends no "type"; "my" sends "my" and lists the member's albums only.
    void albumListKinds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("count");
        QTest::newRow("all") << "all" << AlbumCount;
        QTest::newRow("my") << "my" << MemberAlbumCount;
    }
    void albumListKinds()
    {
        QFETCH(QString, type);
        QFETCH(int, count);
        AlbumMusicViewController *list = nullptr;
        auto stack = albumList(type, &list);
        QTRY_COMPARE(list->rows().size(), count);
        const QList<fixture::Request> requests = m_site->requestsFor(Albums);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().hasParam("type"), type == u"my");
        if (type == u"my")
            QCOMPARE(requests.first().param("type"), QStringLiteral("my"));
        QCOMPARE(requests.first().param("page"), QStringLiteral("1"));
        for (const auto &row : list->rows()) {
            if (type == u"my")
                QCOMPARE(row->album->aUserID, MemberId);
        }
        QVERIFY(list->sidebarButton()->isHidden());
        QCOMPARE(list->albumLabel()->text(), QStringLiteral("Albums"));
        // One page only: the end of the table asks for nothing more.
        list->albumTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(m_site->requestsFor(Albums).size(), 1);
        QTest::qWait(200);
        QCOMPARE(m_site->requestsFor(Albums).size(), 1);
    }

    // The row's texts: entities decoded, "by " before the owner even when the site names none,
    // and the plays and tracks.
    void albumRows()
    {
        QJsonArray output{QJsonObject{{"album_id", "15"},
                                      {"name", "Caf&eacute; &amp; Tea"},
                                      {"full_name", "Ana &amp; The Lanterns"},
                                      {"total_play", 12},
                                      {"total_track", "2"}},
                          QJsonObject{{"album_id", 16}, {"name", "Nameless"}}};
        m_site->scriptNext(Albums, fixture::Response::output(output));
        AlbumMusicViewController *list = nullptr;
        auto stack = albumList(QStringLiteral("all"), &list);
        QTRY_COMPARE(list->rows().size(), 2);
        auto *cell = qobject_cast<AlbumMusicCell *>(list->albumTableView()->cellForRow({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->labelNameAlbum()->text(), QStringLiteral("Caf\u00e9 & Tea"));
        QCOMPARE(cell->labelPostedBy()->text(), QStringLiteral("by Ana & The Lanterns"));
        QCOMPARE(cell->labelPlay()->text(), QStringLiteral("Play: 12"));
        QCOMPARE(cell->labelTrack()->text(), QStringLiteral("Track: 2"));
        cell = qobject_cast<AlbumMusicCell *>(list->albumTableView()->cellForRow({1, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->labelPostedBy()->text(), QStringLiteral("by "));
        QCOMPARE(cell->labelPlay()->text(), QStringLiteral("Play: 0"));
        QCOMPARE(list->heightForHeader(list->albumTableView(), 0), qreal(0));
        QCOMPARE(list->heightForHeader(list->albumTableView(), 1), qreal(AlbumMusicViewController::SectionGap));

        // A row opens the album screen with its id and its album.
        list->didSelectRow(list->albumTableView(), IndexPath{0, 0});
        stack->navigation->finishTransition();
        auto *album = qobject_cast<AlbumDetailViewController *>(stack->top());
        QVERIFY(album);
        QCOMPARE(album->albumID(), 15);
        QCOMPARE(album->currentObj(), list->rows().first()->album);
    }

    // An empty list shows an empty table without a label; no list at all says the load failed; a
    // refresh then answered with three albums shows them and no label.
    void albumListAnswers()
    {
        m_site->scriptNext(Albums, fixture::Response::output(QJsonArray()));
        AlbumMusicViewController *list = nullptr;
        auto stack = albumList(QStringLiteral("all"), &list);
        QTRY_VERIFY(list->albumTableView()->isVisible());
        QCOMPARE(list->rows().size(), 0);
        QVERIFY(!list->noAlbumLabel()->isVisible());

        m_site->scriptNext(Albums, fixture::Response::json(QJsonObject{{"output", QJsonValue::Null}}));
        AlbumMusicViewController *other = nullptr;
        auto otherStack = albumList(QStringLiteral("all"), &other);
        QTRY_VERIFY(shows(other->noAlbumLabel(), PagedList::FailureText));
        m_site->scriptNext(
            Albums,
            fixture::Response::output(
                QJsonArray{QJsonObject{{"album_id", 1}}, QJsonObject{{"album_id", 2}}, QJsonObject{{"album_id", 3}}}));
        other->insertRowAtTop();
        QTRY_COMPARE(other->rows().size(), 3);
        QVERIFY(!other->noAlbumLabel()->isVisible());
        QCOMPARE(m_site->requestsFor(Albums).last().param("page"), QStringLiteral("1"));
    }
};

QUORVIA_TEST_MAIN(TestMusicLists)
#include "tst_musiclists.moc"
