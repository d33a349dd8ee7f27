/*
 * Shows one album's songs in a grouped table whose first row describes the album and whose later
 * rows are its songs. setAlbumObj stores the album and its plain-text name; viewDidLoad uses the
 * name for the back title and cellForRow uses it for the album row, so it must be set before the
 * view loads. The pager calls fetch with each ticket's page, and fetch asks for that page of the
 * album's songs and passes on the site's total. Table row n from 1 up shows pager item n-1,
 * numbered n.
 */
#include "music/listtrackalbumvc.h"
#include "platform/html.h"

#include "core/apioperation.h"
#include "core/phrases.h"
#include "core/routes.h"
#include "music/musicmanager.h"
#include "music/trackcells.h"
#include "platform/ui/button.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

ListTrackAlbumVC::ListTrackAlbumVC(QWidget *parent)
    : ForumBaseViewController(parent)
    , m_pager(std::make_unique<Pager<SongObject>>(
          [this](const PagerBase::Ticket &ticket, const Pager<SongObject>::Reply &reply) { fetch(ticket, reply); }))
{
}

ListTrackAlbumVC::~ListTrackAlbumVC() = default;

void ListTrackAlbumVC::setAlbumObj(const std::shared_ptr<AlbumObject> &album)
{
    m_albumObj = album;
    // The name is decoded once here. A null album leaves it empty, and the back title then falls
    // back to the "music.music" phrase, as it does for a name of only spaces.
    m_albumName = album ? Html::plainText(album->aNameAlbum) : QString();
}

void ListTrackAlbumVC::viewDidLoad()
{
    ForumBaseViewController::viewDidLoad();
    // The album's name, or what the screen is while it is not known.
    setBackTitle(m_albumName.simplified().isEmpty()
                     ? Phrases::decodedPhraseOr(QStringLiteral("music.music"), QStringLiteral("Music"))
                     : m_albumName.simplified());
    addButton()->hide();
    // The table starts one pixel below the navigation bar's last row, since QRect::bottom() is
    // inclusive.
    const int top = navigationbarBackground()->geometry().bottom() + 1;
    m_albumTableView = new TableView(this, TableView::Style::Grouped);
    m_albumTableView->setGeometry(0, top, width(), height() - top);
    m_albumTableView->setBackgroundColor(Qt::white);
    m_albumTableView->setDataSource(this);
    m_albumTableView->setDelegate(this);
    m_list = new PagedList(this, m_albumTableView, m_pager.get());
    m_list->layout();
    m_list->start();
}

void ListTrackAlbumVC::resizeEvent(QResizeEvent *event)
{
    ForumBaseViewController::resizeEvent(event);
    // A resize before viewDidLoad finds no table and no list to place.
    if (!m_albumTableView)
        return;
    const int top = navigationbarBackground()->geometry().bottom() + 1;
    m_albumTableView->setGeometry(0, top, width(), height() - top);
    m_list->layout();
}

void ListTrackAlbumVC::fetch(const PagerBase::Ticket &ticket, const Pager<SongObject>::Reply &reply)
{
    // With no album object the request asks for album 0.
    const qint32 albumId = m_albumObj ? m_albumObj->aAlbumID : 0;
    Api::call<SongPage>(
        MusicManager::albumSongsOperation(albumId, ticket.page), reply.context(),
        [reply](const SongPage &page) {
            // An absent song list is passed on as an answer without a list; otherwise the page's
            // songs go with the site's total, which bounds the pages.
            if (!page.songs)
                return reply.answeredWithoutList();
            reply.answered(*page.songs, page.total);
        },
        [reply](const Api::Error &error) { reply.failed(error.description); });
}

int ListTrackAlbumVC::numberOfRows(TableView *, int)
{
    // The extra row is the album row, so with 3 songs loaded there are 4 rows, and with none the
    // album row still shows.
    return int(m_pager->count()) + 1;
}

TableViewCell *ListTrackAlbumVC::cellForRow(TableView *table, const IndexPath &path)
{
    if (path.row == 0) {
        auto *cell = static_cast<AlbumTrackCell *>(table->dequeueReusableCell(AlbumTrackCell::ReuseIdentifier));
        if (!cell)
            cell = new AlbumTrackCell;
        // Without an album object, a default AlbumObject supplies the image path and the counts.
        const AlbumObject album = m_albumObj ? *m_albumObj : AlbumObject();
        cell->setAlbum(m_albumName, album.aAlbumImagePath, album.aTotalPlay, album.aTotalTrack);
        return cell;
    }
    auto *cell = static_cast<TrackCell *>(table->dequeueReusableCell(TrackCell::ReuseIdentifier));
    if (!cell)
        cell = new TrackCell;
    // Row 1 shows pager item 0 and numbers it 1, so the number shown is the row itself.
    if (const std::shared_ptr<SongObject> song = m_pager->at(path.row - 1))
        cell->setTrack(path.row, song->sTitle, song->sDuration);
    return cell;
}

qreal ListTrackAlbumVC::heightForRow(TableView *, const IndexPath &path)
{
    // The album row is 80 high and each song row 50.
    return path.row == 0 ? AlbumRowHeight : TrackRowHeight;
}

qreal ListTrackAlbumVC::heightForHeader(TableView *, int)
{
    // Every section header, including the first, is 10 high.
    return SectionHeaderHeight;
}

void ListTrackAlbumVC::didSelectRow(TableView *table, const IndexPath &path)
{
    table->deselectRow(path, true);
    // The album row opens nothing.
    if (path.row == 0)
        return;
    // A song the site gave no id cannot be opened: the song screen would ask for song 0.
    const std::shared_ptr<SongObject> song = m_pager->at(path.row - 1);
    if (song && song->sSongID != 0)
        RouteOpener::open(this, Routes::song(song->sSongID, QVariant::fromValue(song)));
}
