/*
 * Shows a member's wall, or another feed source, as a table whose section 0 is the header row from
 * ProfileWallHeader and whose every later section holds one item from the pager. The constructor
 * wires the table, a PagedList that drives the WallPager, and the pager's request callback send,
 * which uses the injected Fetch if set and otherwise calls the site with the feed source or the
 * member's feed operation, flattening titles before the pager sees them. Row layouts are cached
 * per item in m_presentations; both the cache and m_rowsStart reset whenever the rows are
 * replaced. Cell actions find items by pointer through positionOf, and delete and report go
 * through a FeedRowActions built afresh for each call.
 */
#include "people/profilewall.h"

#include "core/global.h"
#include "core/phrases.h"
#include "core/sessionstate.h"
#include "feed/feedmanager.h"
#include "people/logging.h"
#include "people/peoplerequests.h"
#include "platform/notificationcenter.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/viewcontroller.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"

#include <QLabel>
#include <QtMath>

namespace {

// Table background, seen in the SectionGap strips between item sections.
const QColor WallBackground(0xe7, 0xe7, 0xe7);
// Given to each feed cell once, when it is created; reused cells keep it.
const QString WallCellHost = QStringLiteral("ProfileView");

}

namespace {

// A wall's title line comes with the site's mark-up, which is shown as plain text.
void flattenTitles(const FeedList &feeds)
{
    // The list is const but holds shared pointers, so titles are rewritten in the very Feed
    // objects the pager will keep.
    for (const std::shared_ptr<Feed> &feed : feeds) {
        // Items without a title stay unset; they do not become empty text.
        if (feed->fTitle)
            feed->fTitle = Global::defaultGlobal().flattenHTML(*feed->fTitle);
    }
}

}

// The QObject parent is the screen, so the wall is deleted with it; the pager calls send for each
// page it wants.
ProfileWall::ProfileWall(ViewController *screen, ProfileWallHeader *header)
    : QObject(screen)
    , m_screen(screen)
    , m_header(header)
    , m_pager([this](const WallPager::Ticket &ticket, const WallPager::Reply &reply) { send(ticket, reply); })
{
    // Parented to the screen, not to this object, which is why the destructor detaches it.
    m_table = new TableView(screen, TableView::Style::Plain);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setBackgroundColor(WallBackground);
    // Stays hidden until restart(false) shows it.
    m_table->hide();

    // The shared list base pages the wall: pull, load-more, the spinner and the text under no rows.
    m_list = new PagedList(screen, m_table, &m_pager);
    // It reads the pager this object owns: it goes with it.
    m_list->setParent(this);
    m_list->setEmptyText(NoFeedsText);
    // Every outcome passes through rowsChanged, so the presentation cache is dropped when rows are
    // replaced.
    m_list->setRowsChanged([this](PagerBase::Outcome outcome) { rowsChanged(outcome); });
    // Re-emitted as answered so the screen sees each outcome.
    connect(m_list, &PagedList::settled, this, &ProfileWall::answered);
    m_list->footerLabel()->setFont(FeedLayout::systemFont(15));
    // The member's rows show a new profile picture as soon as the site took it.
    NotificationCenter::defaultCenter().addObserver(this, SessionState::MemberPictureChanged,
                                                    [this](const NamedNotification &) { m_table->reloadData(); });
}

ProfileWall::~ProfileWall()
{
    // The table belongs to the screen and may outlive this object by a moment.
    m_table->setDataSource(nullptr);
    m_table->setDelegate(nullptr);
}

QLabel *ProfileWall::noFeedLabel() const
{
    // The same label that carries NoFeedsText when the wall is empty.
    return m_list->footerLabel();
}

ActivityIndicator *ProfileWall::activityIndicator() const
{
    return m_list->activityIndicator();
}

void ProfileWall::showHeaderFailure(std::function<void()> retry)
{
    m_list->showFailure(std::move(retry));
}

void ProfileWall::layout(const QRect &frame)
{
    // The table gets its frame before the list lays out its own views.
    m_table->setGeometry(frame);
    m_list->layout();
}

void ProfileWall::reloadHeader()
{
    // Reloads every section, not only the header's.
    m_table->reloadData();
}

// Paging

void ProfileWall::restart(bool hideTable)
{
    // A delete still waiting on the site reads this through rows.rowsStart and puts its item back
    // only if the value has not moved since.
    ++m_rowsStart;
    // The cached layouts belong to the old items.
    m_presentations.clear();
    m_list->start();
    // With hideTable the table is left as it is, so a hidden table stays hidden behind the
    // spinner.
    if (!hideTable)
        m_table->show();
}

void ProfileWall::refresh()
{
    m_list->refresh();
}

void ProfileWall::loadMore()
{
    // Goes through the table's infinite-scroll trigger, so it takes the same path as scrolling to
    // the end.
    m_table->triggerInfiniteScrolling();
}

void ProfileWall::send(const WallPager::Ticket &ticket, const WallPager::Reply &reply)
{
    // An injected fetch wins over both m_feedSource and m_memberId.
    if (m_fetch) {
        // The callbacks capture reply by value and do not touch this object.
        m_fetch(
            ticket, reply.context(),
            [reply](const FeedList &feeds) {
                flattenTitles(feeds);
                reply.answered(feeds);
            },
            [reply](const QString &error) {
                qCWarning(lcPeople).noquote() << "Wall failed:" << error;
                reply.failed(error);
            });
        return;
    }
    // An answer without a list says nothing of the rows shown: the load failed.
    Api::call<std::optional<FeedList>>(
        Api::listed(m_feedSource ? m_feedSource(ticket.page)
                                 : FeedManager::profileFeedOperation(m_memberId, ticket.page)),
        reply.context(),
        [reply](const std::optional<FeedList> &feeds) {
            // An empty list is a real answer for the pager; only a missing list counts as a failed
            // load.
            if (!feeds) {
                qCWarning(lcPeople) << "Wall failed: the answer holds no list";
                reply.answeredWithoutList();
                return;
            }
            flattenTitles(*feeds);
            reply.answered(*feeds);
        },
        [reply](const Api::Error &error) {
            qCWarning(lcPeople).noquote() << "Wall failed:" << error.description;
            reply.failed(error.description);
        });
}

void ProfileWall::rowsChanged(PagerBase::Outcome outcome)
{
    // Appended pages keep the cache and m_rowsStart, so a pending delete can still put its item
    // back.
    if (!PagerBase::replacesRows(outcome))
        return;
    // A refused delete puts its item back only into the rows it was taken from.
    ++m_rowsStart;
    m_presentations.clear();
}

// Table

int ProfileWall::numberOfSections(TableView *)
{
    // With no header, items already in the pager are not shown either.
    if (!m_header->hasWallHeader())
        return 0;
    // Example: header plus 3 items gives 4 sections, with item i in section i + 1.
    return 1 + int(m_pager.count());
}

int ProfileWall::numberOfRows(TableView *, int)
{
    // One row per section; items are spaced by section headers, not by rows.
    return 1;
}

// A refresh or the member's own post brings items above the one the keyboard is on.
QVariant ProfileWall::identityOfRow(TableView *, const IndexPath &path)
{
    // Items are identified by 'F', their id (0 when missing) and the Feed itself; a section past
    // the end yields a null QVariant.
    if (path.section == 0)
        return QStringLiteral("wall header");
    // value() returns a null pointer for an index out of range.
    const std::shared_ptr<Feed> feed = currentFeeds().value(path.section - 1);
    return feed ? idIdentity('F', feed->fID.value_or(0), feed) : QVariant();
}

qreal ProfileWall::heightForRow(TableView *, const IndexPath &path)
{
    if (path.section == 0)
        return m_header->wallHeaderHeight();
    return rowHeightOf(currentFeeds().value(path.section - 1));
}

qreal ProfileWall::rowHeightOf(const std::shared_ptr<Feed> &feed)
{
    // A null item, from a section past the end, takes no height.
    if (!feed)
        return 0;
    // The presentation is made on first request and reused, so a height rule reads only cached
    // values.
    const FeedPresentation &presentation = m_presentations.presentationFor(feed);
    return m_heightRule ? m_heightRule(*feed, presentation) : presentation.rowHeight;
}

qreal ProfileWall::heightForHeader(TableView *, int section)
{
    // No gap above the header; every item section gets SectionGap above it.
    return section == 0 ? 0 : FeedLayout::SectionGap;
}

TableViewCell *ProfileWall::cellForRow(TableView *table, const IndexPath &path)
{
    if (path.section == 0)
        return m_header->wallHeaderCell(table);
    // The cast relies on this identifier being used only for CustomFeedCell.
    auto *cell = static_cast<CustomFeedCell *>(table->dequeueReusableCell(CustomFeedCell::ReuseIdentifier));
    if (!cell) {
        cell = new CustomFeedCell;
        cell->setSuperViewName(WallCellHost);
    }
    const std::shared_ptr<Feed> feed = currentFeeds().value(path.section - 1);
    const FeedPresentation &presentation = m_presentations.presentationFor(feed);
    // Sized to the viewport width and the row height rounded up, e.g. 123.4 becomes 124.
    cell->resize(table->viewport()->width(), qCeil(rowHeightOf(feed)));
    cell->isImageInteractionAllowed = true;
    // The index handed over is the item's index (section - 1); this object is both action and
    // gallery delegate.
    cell->fillWithFeed(feed, path.section - 1, this, this, &presentation);
    return cell;
}

void ProfileWall::didSelectRow(TableView *table, const IndexPath &path)
{
    // Deselected first, so even the header row does not stay highlighted.
    table->deselectRow(path);
    if (path.section == 0)
        return;
    if (const std::shared_ptr<Feed> feed = currentFeeds().value(path.section - 1))
        open(m_rowRoute ? m_rowRoute(feed) : Routes::feedRow(feed, SessionState::shared().userGlobal));
}

ViewController *ProfileWall::open(const Route &route)
{
    // With an invalid route or a screen already gone, nothing opens and no signal is sent.
    if (!route.isValid() || !m_screen)
        return nullptr;
    emit routeOpened(route);
    return RouteOpener::open(m_screen, route);
}

qsizetype ProfileWall::positionOf(const std::shared_ptr<Feed> &feed) const
{
    if (!feed)
        return -1;
    // Identity by pointer: -1 once the item has left the pager, e.g. after a refresh replaced the
    // rows.
    return m_pager.indexOf(feed.get());
}

// Cell actions: items are found by identity, since rows above them may have gone.

void ProfileWall::likeButtonPressedWithNumberLikes(int numberLikes, int, const std::shared_ptr<Feed> &feed)
{
    // The count is written only for items still on the wall.
    if (positionOf(feed) >= 0)
        feed->fNumberLikes = numberLikes;
}

void ProfileWall::commentButtonPressedAtFeedIndex(int, const std::shared_ptr<Feed> &feed)
{
    if (positionOf(feed) >= 0)
        open(Routes::comments(feed));
}

void ProfileWall::commentLabelTappedAtFeed(const std::shared_ptr<Feed> &feed)
{
    if (positionOf(feed) >= 0)
        open(Routes::comments(feed));
}

void ProfileWall::shareButtonPressWithFeed(const std::shared_ptr<Feed> &feed)
{
    // Sharing checks only for a null item, not whether it is still shown.
    if (feed)
        open(Routes::share(feed));
}

void ProfileWall::linkImageTappedWith(const QString &link)
{
    // The token goes only to the site's own pages, never to a link a member shared.
    open(Routes::linkPreview(link));
}

void ProfileWall::didSelectUserWithUserId(qint32 userId)
{
    open(Routes::member(userId, SessionState::shared().userGlobal));
}

void ProfileWall::likeLabelTappedAtFeed(const std::shared_ptr<Feed> &feed)
{
    const qsizetype position = positionOf(feed);
    // The item index plus 1 is its section.
    if (position >= 0)
        m_table->reloadSections({int(position) + 1}, TableView::RowAnimation::Middle);
}

void ProfileWall::photoTappedWith(const QString &imageLink, const std::shared_ptr<Feed> &feed)
{
    // One picture becomes a one-element gallery opened at index 0.
    openPhotoViewer({imageLink}, 0, feed);
}

void ProfileWall::galleryTappedWithImages(const QStringList &images, int currentImageIndex,
                                          const std::shared_ptr<Feed> &currentFeed)
{
    openPhotoViewer(images, currentImageIndex, currentFeed);
}

void ProfileWall::openPhotoViewer(const QStringList &images, int index, const std::shared_ptr<Feed> &feed)
{
    if (!feed || !Routes::canOpenPhotoViewer(images, index))
        return;
    // Kept only when a viewer opened; the QPointer clears itself when the viewer is destroyed.
    if (ViewController *viewer = open(Routes::photoViewer(feed, images, index, this)))
        m_photoViewerController = viewer;
}

// Delete and report

FeedRowActions ProfileWall::rowActions()
{
    // Built afresh per call; every closure reads this wall's live pager, cache and table.
    FeedRowActions::Rows rows;
    rows.screen = m_screen.data();
    rows.takeOut = [this](const std::shared_ptr<Feed> &feed) {
        const qsizetype position = positionOf(feed);
        if (position >= 0) {
            // Pager first, so numberOfSections already counts one less when the table deletes the
            // section.
            m_pager.remove(feed.get());
            m_presentations.remove(feed.get());
            m_table->deleteSections({int(position) + 1}, TableView::RowAnimation::Top);
        }
        // Returns -1 when the item was no longer shown, so there is nothing to put back.
        return position;
    };
    rows.putBack = [this](qsizetype position, const std::shared_ptr<Feed> &feed) {
        // Put back at the item's old index.
        m_pager.insert(position, feed);
        m_list->rowsInserted();
    };
    rows.shows = [this](const std::shared_ptr<Feed> &feed) { return positionOf(feed) >= 0; };
    rows.rowsStart = [this] { return m_rowsStart; };
    rows.open = [this](const Route &route) { open(route); };
    // May be empty; FeedRowActions then decides on its own.
    rows.canDelete = m_deleteRule;
    return FeedRowActions(std::move(rows));
}

QStringList ProfileWall::sheetButtons(const Feed &feed)
{
    // Each call builds its own FeedRowActions.
    return rowActions().sheetButtons(feed);
}

void ProfileWall::reportButtonPressedAtFeed(const std::shared_ptr<Feed> &feed)
{
    rowActions().showSheet(feed);
}

void ProfileWall::deleteFeed(const std::shared_ptr<Feed> &feed)
{
    rowActions().deleteItem(feed);
}
