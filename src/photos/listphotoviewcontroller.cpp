/*
 * Drives the photo grid, a table whose rows each hold four thumbnails and are fed by a pager. The
 * pager's fetch callback picks the request from m_parentView and hands the answer back through the
 * reply. viewDidLoad builds the top bar, the table and the PagedList, lays them out and starts the
 * list. layoutContent derives the thumbnail side from the table width, reloads the table when that
 * side changes, and runs again on every resize. Row count, row height and each cell's photos come
 * from the pager's items, and a cell's tap gives photoTapped an index into them.
 */
#include "photos/listphotoviewcontroller.h"

#include "core/phrases.h"
#include "core/routes.h"
#include "feed/feedtopbar.h"
#include "photos/logging.h"
#include "photos/photogridcell.h"
#include "photos/photomanager.h"
#include "platform/html.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

#include <QLabel>

namespace {

// The same color string PhotoGridCell gives its cells, used here for the screen and the table.
const QString GridBackground = QStringLiteral("dddddd");

}

ListPhotoViewController::ListPhotoViewController(QWidget *parent)
    : ViewController(parent)
    , m_pager([this](const PhotoPager::Ticket &ticket, const PhotoPager::Reply &reply) { fetch(ticket, reply); })
{
    resize(DefaultSize);
}

ListPhotoViewController::~ListPhotoViewController() = default;

bool ListPhotoViewController::showsRecentPhotos() const
{
    // Profile, Page and Sidebar are the recent-photo views; any other parent view means a single
    // album.
    return m_parentView == Routes::PhotoViews::Profile || m_parentView == Routes::PhotoViews::Page ||
        m_parentView == Routes::PhotoViews::Sidebar;
}

QLabel *ListPhotoViewController::noPhotoLabel() const
{
    return m_list ? m_list->footerLabel() : nullptr;
}

ActivityIndicator *ListPhotoViewController::activityIndicator() const
{
    return m_list ? m_list->activityIndicator() : nullptr;
}

void ListPhotoViewController::viewDidLoad()
{
    ShellStyle::setBackgroundColor(this, ShellStyle::color(GridBackground));
    // Its y, just below the status bar, is where the top bar starts; layoutContent later sets its
    // size to the screen's and keeps that y.
    m_frameForIOS7 = QRect(0, StatusBarHeight, width(), height());

    // A recent-photo grid gets the fixed phrase as its title; an album grid shows its own name
    // through Html::typedText.
    const QString title = showsRecentPhotos() ? Phrases::decodedPhrase(QStringLiteral("photo.recent_photos"))
                                              : Html::typedText(m_currentAlbumName);
    const FeedTopBar::TopBarParts bar =
        FeedTopBar::build(this, m_frameForIOS7.y(), title, QRect(5, 0, 200, BarHeight), 8);
    m_bar = bar.bar;
    m_backButton = bar.backButton;
    m_backButton->setFont(ShellStyle::systemFont(14));
    m_backButton->setContentAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_backButton, &Button::clicked, this, &ListPhotoViewController::backButtonPressed);

    m_photoTableView = new TableView(this, TableView::Style::Plain);
    m_photoTableView->setDataSource(this);
    m_photoTableView->setDelegate(this);
    m_photoTableView->setBackgroundColor(ShellStyle::color(GridBackground));
    m_photoTableView->setAllowsSelection(false);
    m_tableHeader = new QWidget;
    m_tableHeader->resize(0, HeaderHeight);
    m_photoTableView->setTableHeaderView(m_tableHeader);

    m_list = new PagedList(this, m_photoTableView, &m_pager);
    // An album grid is asked for whole in one request; recent photos come page by page.
    m_list->setWholeList(!showsRecentPhotos());
    // The leading spaces indent the text, because the footer label is left-aligned.
    m_list->setEmptyText(QStringLiteral("  ") + Phrases::decodedPhrase(QStringLiteral("photo.no_photos_found")));
    m_list->footerLabel()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Laying out first sets m_widthForPhoto, so it is no longer 0 when the list starts and rows
    // are measured.
    layoutContent();
    m_list->start();
}

void ListPhotoViewController::layoutContent()
{
    // Resizes can come before viewDidLoad has built the views; until then there is nothing to
    // place.
    if (!m_photoTableView)
        return;
    m_frameForIOS7.setSize(size());
    m_bar->setGeometry(0, m_frameForIOS7.y(), width(), BarHeight);
    const int top = m_frameForIOS7.y() + BarHeight;
    // The table is inset by TableInset on each side, so on a screen 320 wide it is 306 wide.
    m_photoTableView->setGeometry(TableInset, top, width() - 2 * TableInset, height() - top);
    // Example: a width of 306 gives (306 - 3 * 2) / 4 = 75. Only a changed side reloads the table,
    // so row heights are measured again.
    const int side = PhotoGridCell::sideFor(m_photoTableView->width());
    if (side != m_widthForPhoto) {
        m_widthForPhoto = side;
        m_photoTableView->reloadData();
    }
    m_tableHeader->resize(m_photoTableView->viewport()->width(), HeaderHeight);
    m_list->layout();
}

void ListPhotoViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    if (isViewLoaded())
        layoutContent();
}

void ListPhotoViewController::fetch(const PhotoPager::Ticket &ticket, const PhotoPager::Reply &reply)
{
    // The album request is the default. The three recent-photo views replace it with their paged
    // request for ticket.page, so only they send a page number.
    Api::Operation<PhotoList> operation = PhotoManager::photosByAlbumOperation(m_currentAlbumID);
    if (m_parentView == Routes::PhotoViews::Profile)
        operation = PhotoManager::recentPhotosForUserOperation(m_currentUserId, ticket.page);
    else if (m_parentView == Routes::PhotoViews::Page)
        operation = PhotoManager::recentPhotosForPageOperation(m_currentPageId, ticket.page);
    else if (m_parentView == Routes::PhotoViews::Sidebar)
        operation = PhotoManager::recentPhotosAroundWorldOperation(ticket.page);
    // Answers come back to this screen only, whatever other screen asks for photos meanwhile.
    Api::call<std::optional<PhotoList>>(
        Api::listed(operation), reply.context(),
        [reply](const std::optional<PhotoList> &photos) {
            // A success that carries no list goes to answeredWithoutList, which keeps it apart
            // from a failure. Only failures are logged.
            if (!photos)
                reply.answeredWithoutList();
            else
                reply.answered(*photos);
        },
        [reply](const Api::Error &error) {
            qCWarning(lcPhotos).noquote() << "Photo grid failed:" << error.description;
            reply.failed(error.description);
        });
}

// Table

int ListPhotoViewController::numberOfRows(TableView *, int)
{
    const qsizetype count = m_pager.count();
    // The count is rounded up: 9 photos make (9 + 3) / 4 = 3 rows, and the last row holds one
    // photo. With 0 photos there are no rows.
    return int((count + PhotoGridCell::Columns - 1) / PhotoGridCell::Columns);
}

qreal ListPhotoViewController::heightForRow(TableView *, const IndexPath &)
{
    // Thumbnails start Top (5) below a row's top, which leaves 5 below them; with a side of 75 a
    // row is 85 high.
    return m_widthForPhoto + 10;
}

TableViewCell *ListPhotoViewController::cellForRow(TableView *table, const IndexPath &path)
{
    auto *cell = static_cast<PhotoGridCell *>(table->dequeueReusableCell(PhotoGridCell::ReuseIdentifier));
    // Only a new cell is connected to photoTapped. A reused cell already has the connection, so
    // each tap is delivered once.
    if (!cell) {
        cell = new PhotoGridCell(m_widthForPhoto);
        connect(cell, &PhotoGridCell::photoTapped, this, &ListPhotoViewController::photoTapped);
    }
    cell->resize(table->viewport()->width(), m_widthForPhoto + 10);
    // Row n starts at photo n * 4, so row 2 shows photos 8 to 11.
    cell->fill(m_pager.items(), path.row * PhotoGridCell::Columns);
    return cell;
}

// Actions

void ListPhotoViewController::photoTapped(int index)
{
    const PhotoPager::Items &photos = m_pager.items();
    // Tags are indexes into the pager's items. An index outside them, such as the -1 of an empty
    // slot, opens nothing.
    if (index < 0 || index >= photos.size())
        return;
    QStringList links;
    links.reserve(photos.size());
    std::vector<std::shared_ptr<Photo>> infos;
    infos.reserve(photos.size());
    for (const std::shared_ptr<Photo> &photo : photos) {
        // A photo without a picture still adds an empty link. This keeps links and infos aligned,
        // so index points at the tapped photo in both.
        links.append(photo->pImageUrl.value_or(QString()));
        infos.push_back(photo);
    }
    // The QPointer turns null once the viewer object is destroyed.
    m_photoViewerController = RouteOpener::open(this, Routes::photoViewer(links, index, infos));
}

void ListPhotoViewController::backButtonPressed()
{
    // Without a navigation controller the button does nothing.
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}
