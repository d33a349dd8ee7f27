/*
 * Builds the song lists on the generic ModuleList. declaration() supplies the tab titles, a fetch
 * that asks MusicManager for a page of songs by tab kind and genre, the cell callbacks, each row's
 * identity and the route to the song screen. MusicViewController adds the genre panel's choices
 * and the screen's title. GenreDetailViewController differs only in its back button and the
 * genre's name in the title line.
 */
#include "music/musicviewcontroller.h"

#include "core/phrases.h"
#include "music/logging.h"
#include "music/musicgenreviewcontroller.h"
#include "music/musicmanager.h"
#include "shell/routeopener.h"

QString SongListViewController::kindOfTab(int tab)
{
    static const QString kinds[] = {QStringLiteral("all"), QStringLiteral("my"), QStringLiteral("friend")};
    // qBound keeps any tab index inside the array: -1 reads as "all", and 3 or more reads as
    // "friend".
    return kinds[qBound(0, tab, 2)];
}

SongListViewController::Declaration SongListViewController::declaration()
{
    Declaration declaration;
    declaration.chrome.tabTitles = {Phrases::decodedPhrase(QStringLiteral("music.all_songs")),
                                    Phrases::decodedPhrase(QStringLiteral("music.my_songs")),
                                    Phrases::decodedPhrase(QStringLiteral("music.friends_songs"))};
    declaration.chrome.emptyText = NoSongText;
    declaration.chrome.sectionHeaderHeight = 15;
    declaration.chrome.firstSectionHeaderHeight = 5;
    declaration.fetch = [](const Request &request, QObject *asker, const Reply &reply) {
        // The request's tab picks the list kind and its category picks the genre; the signed-in
        // member's id goes with every kind, and "song" names the item type.
        answerWith(
            MusicManager::songsOperation(MusicManager::signedInUserId(), request.page, kindOfTab(request.tab),
                                         QStringLiteral("song"), request.category),
            asker, reply,
            [](const SongPage &page) {
                // An absent song list stays absent instead of becoming an empty page, so "no
                // array" and "no rows" stay apart for the list.
                return RowsPage{page.songs ? std::optional(SongRow::prepare(*page.songs)) : std::nullopt, page.total};
            },
            [reply](const Api::Error &error) {
                // Only the error's description is logged and shown; the list receives it through
                // reply.failed.
                qCInfo(lcMusic).noquote() << "songs failed:" << error.description;
                reply.failed(error.description);
            });
    };
    declaration.cellIdentifier = AllSongsCell::ReuseIdentifier;
    declaration.makeCell = [] { return new AllSongsCell; };
    declaration.fillCell = [](TableViewCell *cell, const SongRow &row) {
        static_cast<AllSongsCell *>(cell)->showRow(row);
    };
    declaration.rowHeight = [](const SongRow &) { return qreal(AllSongsCell::RowHeight); };
    declaration.identity = [](const std::shared_ptr<SongRow> &row) {
        // Rows are keyed by 'S' plus the song id; a row without a song is keyed on 0.
        return idIdentity('S', row->song ? row->song->sSongID : 0, row);
    };
    declaration.route = [](const SongRow &row) -> std::optional<Route> {
        // A song the site gave no id cannot be opened: it would show another one.
        if (row.song->sSongID == 0)
            return std::nullopt;
        // The row's own shared_ptr travels with the route, so the song screen updates the very
        // object this list shows.
        return Routes::song(row.song->sSongID, QVariant::fromValue(row.song));
    };
    return declaration;
}

SongListViewController::SongListViewController(QWidget *parent)
    : ModuleList<SongRow>(declaration(), parent)
{
}

void SongListViewController::viewWillAppear(bool animated)
{
    ModuleList<SongRow>::viewWillAppear(animated);
    // Back from a song: its counts may have changed.
    if (tableView())
        tableView()->reloadData();
}

MusicViewController::MusicViewController(QWidget *parent)
    : SongListViewController(parent)
{
    // Only the home list turns on the category button that opens the genre panel.
    setShowsCategoryButton(true);
}

void MusicViewController::pushToGenreMusic(const std::shared_ptr<Category> &genre)
{
    if (!genre)
        return;
    // Genre 0 means every genre to the site: a genre without an id has no songs of its own.
    const qint32 genreId = genre->cID.value_or(0);
    if (genreId == 0) {
        qCInfo(lcMusic) << "A genre without an id was chosen; nothing to open";
        return;
    }
    // A genre without a name routes an empty title line.
    RouteOpener::open(this, Routes::musicGenre(genreId, genre->cName.value_or(QString())));
}

void MusicViewController::pushToAlbums(bool mine)
{
    // The panel's album rows set both the list kind, "my" or "all", and the phrase shown as the
    // album list's title.
    const QString phrase = mine ? MusicGenreViewController::MyAlbumsPhrase : MusicGenreViewController::AllAlbumsPhrase;
    RouteOpener::open(
        this, Routes::musicAlbums(mine ? QStringLiteral("my") : QStringLiteral("all"), Phrases::decodedPhrase(phrase)));
}

void MusicViewController::leadingRowChosen(int row)
{
    // Any leading row other than MyAlbumsRow opens the site's album list rather than the member's.
    pushToAlbums(row == MusicGenreViewController::MyAlbumsRow);
}

GenreDetailViewController::GenreDetailViewController(QWidget *parent)
    : SongListViewController(parent)
{
    // The genre list sits over the home list, so it shows a back button.
    setShowsBackButton(true);
}

QString MusicViewController::titleLineText() const
{
    // Falls back to "Music" when the phrase is not found.
    return Phrases::decodedPhraseOr(QStringLiteral("music.music"), QStringLiteral("Music"));
}
