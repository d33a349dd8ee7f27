#pragma once

#include "core/apioperation.h"
#include "core/entities.h"
#include "core/pager.h"
#include "core/routes.h"
#include "feed/customfeedcell.h"
#include "feed/feedlayout.h"
#include "feed/feedparser.h"
#include "feed/feedrowactions.h"
#include "feed/galleryviewcontroller.h"
#include "feed/photovieweractiondelegate.h"
#include "platform/ui/tableview.h"

#include <QObject>
#include <QPointer>

#include <functional>

class ActivityIndicator;
class PagedList;
class QLabel;
class ViewController;

// The row above a wall's items (the profile header), supplied by the screen that shows the wall.
class ProfileWallHeader
{
public:
    virtual ~ProfileWallHeader() = default;
    // False while there is nothing to show at all (a member whose data has not arrived): the
    // table then has no section.
    virtual bool hasWallHeader() const { return true; }
    virtual qreal wallHeaderHeight() const = 0;
    virtual TableViewCell *wallHeaderCell(TableView *table) = 0;
};

// A member's wall as a profile screen shows it: section 0 is the screen's header row, every
// further section one item of the member's feed in the shared feed cell, drawn 10 points in from
// each side, with the row layout cached per item. It pages through the wall (first page, pull to
// refresh, load more at the end, restart), answers the cells' actions and opens what a row leads
// to. Its paging is the shared pager's: each request carries its own ticket, so an answer only
// ever lands on the wall that asked for it, and only while the wall is still at the same start;
// one load-more is in flight at a time, and an empty later page ends the wall until it starts
// over (a pull, a restart).
//
// The screen owns the wall, lays out its table and shows or hides it with its tabs.
class ProfileWall : public QObject,
                    public TableViewDataSource,
                    public TableViewDelegate,
                    public FeedActionDelegate,
                    public GalleryActionDelegate,
                    public PhotoViewerActionDelegate
{
    Q_OBJECT
public:
    static inline const QString NoFeedsText = QStringLiteral("  No Feeds Found");

    using WallPager = Pager<Feed>;

    ProfileWall(ViewController *screen, ProfileWallHeader *header);
    ~ProfileWall() override;

    // How the wall asks for a page of items, for walls that are not a member's feed (a page's):
    // the request of `ticket`, sent with `context` (gone when nobody takes the answer any more),
    // answering through `done` or `failed` (each safe to call after the wall is gone). Without it
    // the wall asks for the member's feed.
    using Fetch =
        std::function<void(const WallPager::Ticket &ticket, QObject *context,
                           std::function<void(const FeedList &)> done, std::function<void(const QString &)> failed)>;
    void setFetch(Fetch fetch) { m_fetch = std::move(fetch); }
    // What a tapped row opens; a feed row's route unless set.
    void setRowRoute(std::function<Route(const std::shared_ptr<Feed> &)> rowRoute) { m_rowRoute = std::move(rowRoute); }
    // Whose wall it is; requests ask for this member's feed.
    void setMemberId(qint32 memberId) { m_memberId = memberId; }
    qint32 memberId() const { return m_memberId; }
    // Another wall than a member's (a page's): the request of one page of it.
    using FeedSource = std::function<Api::Operation<FeedList>(int page)>;
    void setFeedSource(FeedSource source) { m_feedSource = std::move(source); }
    // Which items the member may delete; by default those the site marks so ("can_delete").
    using DeleteRule = std::function<bool(const Feed &feed)>;
    void setDeleteRule(DeleteRule rule) { m_deleteRule = std::move(rule); }
    // How tall an item's row is, for walls that size rows otherwise than the feed (a page's);
    // it reads only the item and its presentation, made once, so scrolling measures nothing.
    using HeightRule = std::function<qreal(const Feed &feed, const FeedPresentation &presentation)>;
    void setHeightRule(HeightRule rule) { m_heightRule = std::move(rule); }

    TableView *table() const { return m_table; }
    QLabel *noFeedLabel() const;
    ActivityIndicator *activityIndicator() const;
    const FeedList &currentFeeds() const { return m_pager.items(); }
    // The page the next load-more asks for.
    int page() const { return m_pager.currentPage(); }
    bool atEnd() const { return m_pager.atEnd(); }

    // Page 1 over an emptied wall; the table waits hidden behind the spinner when `hideTable`.
    void restart(bool hideTable = true);
    // Page 1 replacing the rows when it brings any (pull to refresh, a new post).
    void refresh();
    // The next page, as scrolling to the end asks it: nothing while one is on its way, nor after
    // an empty page until the wall starts over.
    void loadMore();
    // The screen's own data for the header could not be loaded: the wall says so with the shared
    // failure text, and the next pull runs `retry` instead of asking for a page.
    void showHeaderFailure(std::function<void()> retry);
    // Lays the table out in `frame` of the screen and centres the spinner on the screen.
    void layout(const QRect &frame);
    // The header row changed (the member's data, a new avatar).
    void reloadHeader();

    // TableViewDataSource, TableViewDelegate
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    qreal heightForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

    // FeedActionDelegate, GalleryActionDelegate, PhotoViewerActionDelegate
    void likeButtonPressedWithNumberLikes(int numberLikes, int feedIndex, const std::shared_ptr<Feed> &feed) override;
    void commentButtonPressedAtFeedIndex(int feedIndex, const std::shared_ptr<Feed> &feed) override;
    void shareButtonPressWithFeed(const std::shared_ptr<Feed> &feed) override;
    void photoTappedWith(const QString &imageLink, const std::shared_ptr<Feed> &feed) override;
    void linkImageTappedWith(const QString &link) override;
    void didSelectUserWithUserId(qint32 userId) override;
    void reportButtonPressedAtFeed(const std::shared_ptr<Feed> &feed) override;
    void galleryTappedWithImages(const QStringList &images, int currentImageIndex,
                                 const std::shared_ptr<Feed> &currentFeed) override;
    void likeLabelTappedAtFeed(const std::shared_ptr<Feed> &feed) override;
    void commentLabelTappedAtFeed(const std::shared_ptr<Feed> &feed) override;

    // The report sheet's choices for an item: "Delete" only when the site lets the member delete
    // it, "Report" for any item the site can name.
    QStringList sheetButtons(const Feed &feed);
    // Takes the item off the wall and asks the site to delete it; a refusal puts it back.
    void deleteFeed(const std::shared_ptr<Feed> &feed);
    ViewController *photoViewerController() const { return m_photoViewerController; }
    // Opens a route from the screen; returns the screen opened.
    ViewController *open(const Route &route);

signals:
    // Every route the wall opens (tests and diagnostics).
    void routeOpened(const Route &route);
    // Every answer, after the rows changed.
    void answered(PagerBase::Outcome outcome);

private:
    void send(const WallPager::Ticket &ticket, const WallPager::Reply &reply);
    void rowsChanged(PagerBase::Outcome outcome);
    qsizetype positionOf(const std::shared_ptr<Feed> &feed) const;
    void openPhotoViewer(const QStringList &images, int index, const std::shared_ptr<Feed> &feed);
    qreal rowHeightOf(const std::shared_ptr<Feed> &feed);
    FeedRowActions rowActions();

    QPointer<ViewController> m_screen;
    ProfileWallHeader *m_header;
    Fetch m_fetch;
    std::function<Route(const std::shared_ptr<Feed> &)> m_rowRoute;
    qint32 m_memberId = 0;
    FeedSource m_feedSource;
    DeleteRule m_deleteRule;
    HeightRule m_heightRule;
    WallPager m_pager;
    // Bumped whenever the rows start over, so a refused delete puts its item back only into the
    // rows it was taken from.
    quint64 m_rowsStart = 0;
    FeedPresentationCache m_presentations;
    TableView *m_table = nullptr;
    PagedList *m_list = nullptr;
    QPointer<ViewController> m_photoViewerController;
};
