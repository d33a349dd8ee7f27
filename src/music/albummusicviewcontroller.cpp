/*
 * Shows the album list as a table with one section per album, each section holding a single
 * AlbumMusicCell row. The pager built in the constructor calls fetch, which asks for page 1 of the
 * albums and answers with the prepared rows and a total equal to their count. viewDidLoad builds
 * the title label, the back button and the table, then hands the table and the pager to a
 * PagedList and starts it. layoutContent places the title and the table under the navigation bar,
 * and selecting a row opens the album route with that row's album object.
 */
#include "music/albummusicviewcontroller.h"

#include "core/apioperation.h"
#include "core/routes.h"
#include "music/logging.h"
#include "music/musicmanager.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/plainlabel.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

#include <QLabel>

// The fetch callback captures this. The pager is owned through m_pager, so it cannot outlive the
// controller whose fetch it calls.
AlbumMusicViewController::AlbumMusicViewController(QWidget *parent)
    : NagationBaseViewController(parent)
    , m_pager(std::make_unique<Pager<MusicAlbumRow>>(
          [this](const PagerBase::Ticket &ticket, const Pager<MusicAlbumRow>::Reply &reply) { fetch(ticket, reply); }))
{
}

AlbumMusicViewController::~AlbumMusicViewController() = default;

void AlbumMusicViewController::viewDidLoad()
{
    NagationBaseViewController::viewDidLoad();
    // The label reads m_name only here, so setName must come before the view loads; a later
    // setName changes m_name but not the label.
    m_albumLabel = new PlainLabel(this);
    m_albumLabel->setTextFormat(Qt::PlainText);
    m_albumLabel->setText(m_name);
    sidebarButton()->hide();
    searchButton()->hide();
    Button *back = ShellStyle::addBackButton(navigationbarBackground());
    connect(back, &Button::clicked, this, &AlbumMusicViewController::backButtonPressed);

    m_albumTableView = new TableView(this, TableView::Style::Plain);
    m_albumTableView->setBackgroundColor(ShellStyle::color(QStringLiteral("dddddd")));
    m_albumTableView->setDataSource(this);
    m_albumTableView->setDelegate(this);
    // This blank table header gives the gap above the first album, because heightForHeader gives
    // section 0 no header of its own.
    auto *top = new QWidget;
    top->resize(width(), SectionGap);
    m_albumTableView->setTableHeaderView(top);
    m_list = new PagedList(this, m_albumTableView, m_pager.get());
    // An empty list shows an empty table; an answer without one says the load failed.
    m_list->setEmptyText(QString(), PagedList::EmptyRule::EmptyTable);
    // layoutContent returns early until the table exists, so it runs here, once the table and the
    // list are built and before the list starts.
    layoutContent();
    m_list->start();
}

void AlbumMusicViewController::resizeEvent(QResizeEvent *event)
{
    NagationBaseViewController::resizeEvent(event);
    layoutContent();
}

void AlbumMusicViewController::layoutContent()
{
    // resizeEvent can arrive before viewDidLoad has made the table, the label and the list; layout
    // waits for them.
    if (!m_albumTableView)
        return;
    // QRect::bottom() is the last pixel row, so the content starts one below it. For example, a
    // bar at y 0 with height 64 has bottom 63, so top is 64: the title covers 64 to 93 and the
    // table starts at 94.
    const int top = navigationbarBackground()->geometry().bottom() + 1;
    m_albumLabel->setGeometry(10, top, width() - 10, TitleLineHeight);
    m_albumTableView->setGeometry(0, top + TitleLineHeight, width(), height() - top - TitleLineHeight);
    m_list->layout();
}

void AlbumMusicViewController::fetch(const PagerBase::Ticket &, const Pager<MusicAlbumRow>::Reply &reply)
{
    // The site sends the albums as one page: every request asks for page 1.
    Api::call<std::optional<MusicAlbumList>>(
        MusicManager::albumsOperation(m_albumType, 1), reply.context(),
        [reply](const std::optional<MusicAlbumList> &albums) {
            // An absent album list is passed on as an answer without a list, which the empty rule
            // set in viewDidLoad treats apart from an empty one.
            if (!albums)
                return reply.answeredWithoutList();
            const QList<std::shared_ptr<MusicAlbumRow>> rows = MusicAlbumRow::prepare(*albums);
            // The total is the page itself, so the end of the table asks for nothing more.
            reply.answered(rows, rows.size());
        },
        [reply](const Api::Error &error) {
            // The log and the pager get the short description, not the full one that
            // MusicManager's own send passes to delegates.
            qCInfo(lcMusic).noquote() << "albums failed:" << error.description;
            reply.failed(error.description);
        });
}

QLabel *AlbumMusicViewController::noAlbumLabel() const
{
    // The no-album text lives in the PagedList's footer label, so this is null until viewDidLoad
    // has made the list.
    return m_list ? m_list->footerLabel() : nullptr;
}

void AlbumMusicViewController::insertRowAtTop()
{
    // Before viewDidLoad there is no table, and the call does nothing.
    if (m_albumTableView)
        m_albumTableView->triggerPullToRefresh();
}

void AlbumMusicViewController::backButtonPressed()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

int AlbumMusicViewController::numberOfSections(TableView *)
{
    // Each album is its own section so that the SectionGap headers separate the cards;
    // numberOfRows is always 1.
    return int(m_pager->count());
}

int AlbumMusicViewController::numberOfRows(TableView *, int)
{
    return 1;
}

// An album the member made comes on top with the refresh that follows it.
QVariant AlbumMusicViewController::identityOfRow(TableView *, const IndexPath &path)
{
    const std::shared_ptr<MusicAlbumRow> row = m_pager->at(path.section);
    // A row whose album object is missing gives id 0 to idIdentity; a missing row gives an empty
    // identity.
    return row ? idIdentity('A', row->album ? row->album->aAlbumID : 0, row) : QVariant();
}

TableViewCell *AlbumMusicViewController::cellForRow(TableView *table, const IndexPath &path)
{
    // The cast assumes that everything queued under this identifier is an AlbumMusicCell; a new
    // one is made when none is queued.
    auto *cell = static_cast<AlbumMusicCell *>(table->dequeueReusableCell(AlbumMusicCell::ReuseIdentifier));
    if (!cell)
        cell = new AlbumMusicCell;
    if (const std::shared_ptr<MusicAlbumRow> row = m_pager->at(path.section))
        cell->showRow(*row);
    return cell;
}

qreal AlbumMusicViewController::heightForRow(TableView *, const IndexPath &)
{
    return AlbumMusicCell::RowHeight;
}

qreal AlbumMusicViewController::heightForHeader(TableView *, int section)
{
    // With three albums the table stacks a 10 gap from the table header, 80, 10, 80, 10, 80:
    // section 0 adds no header of its own.
    return section == 0 ? 0 : SectionGap;
}

QWidget *AlbumMusicViewController::viewForHeader(TableView *table, int)
{
    // A new blank widget is made on each call, as wide as the viewport and SectionGap high.
    auto *header = new QWidget;
    header->resize(table->viewport()->width(), SectionGap);
    return header;
}

void AlbumMusicViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    table->deselectRow(path, true);
    // The route carries both the id and the row's own album object, wrapped in a QVariant.
    const std::shared_ptr<MusicAlbumRow> row = m_pager->at(path.section);
    // An album the site gave no id cannot be opened: it would show another one.
    if (!row || row->album->aAlbumID == 0)
        return;
    RouteOpener::open(this, Routes::musicAlbum(row->album->aAlbumID, QVariant::fromValue(row->album)));
}
