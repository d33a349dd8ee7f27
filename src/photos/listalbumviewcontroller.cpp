/*
 * Lists albums, one table section per album, under a header row that opens the recent photos.
 * PagedList drives m_pager, which calls fetch with a ticket and a reply. fetch picks the
 * site-wide, member or page request from the mode, which is derived from m_superViewName. Each
 * album's measured card is kept in m_rows and is cleared whenever the pager replaces the rows and
 * on every appearance.
 */
#include "photos/listalbumviewcontroller.h"

#include "core/phrases.h"
#include "photos/logging.h"
#include "photos/photomanager.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"
#include "shell/textlabel.h"

#include <QLabel>

namespace {

constexpr int TableInset = 10;
const QString AlbumsBackground = QStringLiteral("e7e7e7");

}

ListAlbumViewController::ListAlbumViewController(QWidget *parent)
    : NagationBaseViewController(parent)
    , m_pager([this](const AlbumPager::Ticket &ticket, const AlbumPager::Reply &reply) { fetch(ticket, reply); })
{
}

ListAlbumViewController::~ListAlbumViewController() = default;

ListAlbumViewController::Mode ListAlbumViewController::mode() const
{
    // Any other value of m_superViewName, including an empty one, means the site-wide list.
    if (m_superViewName == Routes::PhotoViews::Profile)
        return Mode::Member;
    if (m_superViewName == Routes::PhotoViews::Page)
        return Mode::Page;
    return Mode::Site;
}

QLabel *ListAlbumViewController::noPhotoLabel() const
{
    // Before viewDidLoad there is no PagedList, so this accessor and the next return null.
    return m_list ? m_list->footerLabel() : nullptr;
}

ActivityIndicator *ListAlbumViewController::activityIndicator() const
{
    return m_list ? m_list->activityIndicator() : nullptr;
}

void ListAlbumViewController::viewDidLoad()
{
    NagationBaseViewController::viewDidLoad();
    ShellStyle::setBackgroundColor(this, ShellStyle::color(AlbumsBackground));

    m_albumTableView = new TableView(this, TableView::Style::Plain);
    m_albumTableView->setDataSource(this);
    m_albumTableView->setDelegate(this);
    m_albumTableView->setBackgroundColor(ShellStyle::color(AlbumsBackground));
    m_albumTableView->hide();
    buildHeader();

    m_list = new PagedList(this, m_albumTableView, &m_pager);
    // The site-wide request takes no page number, so in that mode the first answer is the whole
    // list.
    m_list->setWholeList(mode() == Mode::Site);
    m_list->setEmptyText(QStringLiteral("  ") + Phrases::decodedPhrase(QStringLiteral("photo.no_albums_found_here")));
    m_list->footerLabel()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Answers that replace the rows bring new album objects, so the measured rows for the old ones
    // are dropped.
    m_list->setRowsChanged([this](PagerBase::Outcome outcome) {
        if (PagerBase::replacesRows(outcome))
            m_rows.clear();
    });
    layoutContent();
}

void ListAlbumViewController::buildHeader()
{
    // The whole row is one button, so a tap anywhere on it opens the recent photos.
    m_recentPhotoView = new Button;
    connect(m_recentPhotoView, &Button::clicked, this, &ListAlbumViewController::recentPhotoViewTapped);
    m_recentPhotoLabel = new TextLabel(m_recentPhotoView);
    m_recentPhotoLabel->setFont(ShellStyle::boldSystemFont(14));
    m_recentPhotoLabel->setText(Phrases::decodedPhrase(QStringLiteral("photo.recent_photos")));
    m_recentPhotoImageView = new ImageView(m_recentPhotoView);
    m_recentPhotoImageView->setImage(QStringLiteral("recentphoto_btn"));
    m_touchHereLabel = new TextLabel(m_recentPhotoView);
    m_touchHereLabel->setFont(ShellStyle::systemFont(13));
    m_touchHereLabel->setText(Phrases::decodedPhrase(QStringLiteral("accountapi.touch_here_to_view_all_photo")));
    // The parts let clicks through, so the button under them gets the tap.
    for (QWidget *part : {static_cast<QWidget *>(m_recentPhotoLabel), static_cast<QWidget *>(m_recentPhotoImageView),
                          static_cast<QWidget *>(m_touchHereLabel)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_albumTableView->setTableHeaderView(m_recentPhotoView);
}

void ListAlbumViewController::layoutContent()
{
    if (!m_albumTableView)
        return;
    const bool embedded = mode() != Mode::Site;
    // Inside a profile or a page the host's own bar is above the list.
    navigationbarBackground()->setVisible(!embedded);
    const QRect bar = navigationbarBackground()->geometry();
    // When embedded, the list starts at the top of this view; otherwise it starts just below the
    // bar.
    const int top = embedded ? 0 : bar.y() + bar.height();
    m_albumTableView->setGeometry(TableInset, top, width() - 2 * TableInset, height() - top);

    const int rowWidth = m_albumTableView->width();
    m_recentPhotoView->resize(rowWidth, HeaderHeight);
    // The title is centred: a 300-wide row puts it at x 90 and the icon at 65.
    const int labelX = (rowWidth - 120) / 2;
    m_recentPhotoLabel->setGeometry(labelX, 8, 120, 20);
    m_recentPhotoImageView->setGeometry(labelX - 25, 10, 16, 16);
    m_touchHereLabel->setGeometry(labelX - 25, 10 + 16 + 5, 220, 20);
    m_albumTableView->setTableHeaderView(m_recentPhotoView);
    m_list->layout();
}

void ListAlbumViewController::resizeEvent(QResizeEvent *event)
{
    NagationBaseViewController::resizeEvent(event);
    // A resize before the view loads has nothing to lay out yet.
    if (isViewLoaded())
        layoutContent();
}

void ListAlbumViewController::viewWillAppear(bool animated)
{
    NagationBaseViewController::viewWillAppear(animated);
    layoutContent();
    // From the first page on every appearance, also back from an album.
    m_rows.clear();
    m_list->start();
}

void ListAlbumViewController::fetch(const AlbumPager::Ticket &ticket, const AlbumPager::Reply &reply)
{
    // The site-wide request is the default, and the member or page mode replaces it with a paged
    // request.
    Api::Operation<AlbumList> operation = PhotoManager::albumsAroundWorldOperation();
    if (mode() == Mode::Member)
        operation = PhotoManager::albumsByUserOperation(m_currentUserID, ticket.page);
    else if (mode() == Mode::Page)
        operation = PhotoManager::albumsByPageOperation(m_currentPageID, ticket.page);
    Api::call<std::optional<AlbumList>>(
        Api::listed(operation), reply.context(),
        [reply](const std::optional<AlbumList> &albums) {
            // An answer that brought no list is reported apart from a failed request.
            if (!albums)
                reply.answeredWithoutList();
            else
                reply.answered(*albums);
        },
        [reply](const Api::Error &error) {
            qCWarning(lcPhotos).noquote() << "Album list failed:" << error.description;
            reply.failed(error.description);
        });
}

const PhotoAlbumRow &ListAlbumViewController::rowFor(const std::shared_ptr<Album> &album)
{
    // A row is built by PhotoAlbumRow::of on first use and reused afterwards for the same album
    // object.
    return m_rows.valueFor(album, PhotoAlbumRow::of);
}

// Table

int ListAlbumViewController::numberOfSections(TableView *)
{
    // Each album is its own section with one row, so the sections can be separated by gaps.
    return int(m_pager.count());
}

int ListAlbumViewController::numberOfRows(TableView *, int)
{
    return 1;
}

// A refresh or an album the member made brings albums above the one the keyboard is on.
QVariant ListAlbumViewController::identityOfRow(TableView *, const IndexPath &path)
{
    const std::shared_ptr<Album> album = m_pager.at(path.section);
    // An album without an id is still identified, with 0 as its id.
    return album ? idIdentity('A', album->alID.value_or(0), album) : QVariant();
}

qreal ListAlbumViewController::heightForRow(TableView *, const IndexPath &)
{
    return AlbumCell::Height;
}

qreal ListAlbumViewController::heightForHeader(TableView *, int section)
{
    // No gap is put above the first album.
    return section == 0 ? 0 : SectionGap;
}

TableViewCell *ListAlbumViewController::cellForRow(TableView *table, const IndexPath &path)
{
    auto *cell = static_cast<AlbumCell *>(table->dequeueReusableCell(AlbumCell::ReuseIdentifier));
    if (!cell)
        cell = new AlbumCell;
    const std::shared_ptr<Album> album = m_pager.at(path.section);
    // Sized before filling, so the cover is cropped once at the size shown.
    cell->resize(table->viewport()->width(), AlbumCell::Height);
    if (album)
        cell->fill(*album, rowFor(album));
    return cell;
}

void ListAlbumViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    table->deselectRow(path);
    // An album without an id or a name opens with 0 and empty text.
    if (const std::shared_ptr<Album> album = m_pager.at(path.section))
        open(Routes::albumPhotos(album->alID.value_or(0), album->alName.value_or(QString())));
}

void ListAlbumViewController::recentPhotoViewTapped()
{
    open(Routes::recentPhotos(m_superViewName, m_currentUserID, m_currentPageID));
}

void ListAlbumViewController::open(const Route &route)
{
    // The signal is emitted before the route opens.
    emit routeOpened(route);
    RouteOpener::open(this, route);
}
