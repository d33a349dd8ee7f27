// The song list: 2,000 songs answered as one page by the fixture site, each poster's picture at an
// address of its own, so they arrive from the site while the rows scroll.

#include "fixture-site/fixturesite.h"
#include "listcase.h"
#include "music/musicviewcontroller.h"
#include "platform/ui/navigationcontroller.h"

#include <QJsonArray>
#include <QJsonObject>

namespace bench {

namespace {

// The number of songs answered, and the row count that list() waits for.
constexpr int SongCount = 2000;

// Values cycle by remainder. For example, i = 65 gives song_id "70065", "Posted by Member 15", "5
// days ago", duration "3:05" (65 % 60 padded to two digits with '0'), 2 likes, 0 comments and
// is_liked 0.
QJsonObject song(int i, const QString &picture)
{
    return QJsonObject{{QStringLiteral("song_id"), QString::number(70000 + i)},
                       {QStringLiteral("title"), QStringLiteral("Song %1 &amp; friends").arg(i)},
                       {QStringLiteral("short_text"), QStringLiteral("Posted by Member %1").arg(i % 50)},
                       {QStringLiteral("time_stamp"), QStringLiteral("%1 days ago").arg(i % 30)},
                       {QStringLiteral("duration"), QStringLiteral("3:%1").arg(i % 60, 2, 10, QLatin1Char('0'))},
                       {QStringLiteral("total_like"), i % 7},
                       {QStringLiteral("total_comment"), i % 5},
                       {QStringLiteral("is_liked"), i % 3 == 0 ? 1 : 0},
                       {QStringLiteral("user_image_path"), picture}};
}

class SongList : public ListUnderTest
{
public:
    // The reply is scripted before the screen exists and is shown, as in the other list cases.
    SongList(ListEnvironment &environment, int round)
    {
        QJsonArray songs;
        // Round 1, song 9 gets the picture name "song-1-9", so every song in every round has an
        // address of its own.
        for (int i = 0; i < SongCount; ++i)
            songs.append(song(i, environment.site.pictureUrl(QStringLiteral("song-%1-%2").arg(round).arg(i))));
        // Unlike the marketplace answer, the total here is the number 2000, not a string.
        const QJsonObject answer{{QStringLiteral("output"), songs},
                                 {QStringLiteral("api"), QJsonObject{{QStringLiteral("total"), SongCount}}}};
        // The answer is captured by copy; the environment is captured by reference and must
        // outlive the call.
        environment.onSite([&environment, answer] {
            environment.site.scriptNext(QStringLiteral("accountapi.getAllSongs"), fixture::Response::json(answer));
        });
        m_screen = new MusicViewController;
        m_navigation = std::make_unique<NavigationController>(m_screen);
        m_navigation->setNavigationBarHidden(true);
        m_navigation->resize(ViewController::DefaultSize);
        m_navigation->show();
    }

    QAbstractScrollArea *list() override
    {
        // Returns null until the screen holds at least SongCount rows.
        return m_screen->rows().size() >= SongCount ? m_screen->tableView() : nullptr;
    }

private:
    MusicViewController *m_screen = nullptr;
    std::unique_ptr<NavigationController> m_navigation;
};

}

ListCase songList()
{
    // Reports SongCount rows: one row per song.
    return {QStringLiteral("song list, %1 songs, every poster's picture distinct").arg(SongCount), SongCount,
            [](ListEnvironment &environment, int round) -> std::unique_ptr<ListUnderTest> {
                return std::make_unique<SongList>(environment, round);
            }};
}

}
