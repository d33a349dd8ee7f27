#pragma once

#include "core/pager.h"
#include "core/routes.h"
#include "core/usermanager.h"
#include "feed/customfeedcell.h"
#include "feed/feedlayout.h"
#include "feed/feedparser.h"
#include "feed/feedrowactions.h"
#include "feed/galleryviewcontroller.h"
#include "feed/photovieweractiondelegate.h"
#include "platform/ui/tableview.h"
#include "shell/nagationbaseviewcontroller.h"

#include <QPointer>

class ActivityIndicator;
class Button;
class PagedList;
class QLabel;

// The home news feed: the status and photo buttons under the top bar and the paged table of feed
// rows. It asks for the signed-in member's data (seeding the badge counters), opens the chat
// socket in chat mode, pages through the feed (first page, pull to refresh, "StatusUploaded",
// load more at the end), and opens what a row or a cell action leads to.
class CenterViewController : public NagationBaseViewController,
                             public TableViewDataSource,
                             public TableViewDelegate,
                             public FeedActionDelegate,
                             public GalleryActionDelegate,
                             public PhotoViewerActionDelegate,
                             public UserDelegate
{
    Q_OBJECT
public:
    static inline const QString NoFeedsText = QStringLiteral("  No Feeds Found");

    explicit CenterViewController(QWidget *parent = nullptr);
    ~CenterViewController() override;

    // Set by push routing before the screen is shown: the friend-request pop-up opens the next
    // time the feed appears, once.
    void setIsNeedToShowFriendRequest(bool show) { m_isNeedToShowFriendRequest = show; }
    bool isNeedToShowFriendRequest() const { return m_isNeedToShowFriendRequest; }

    using FeedPager = Pager<Feed>;

    const FeedList &newFeeds() const { return m_pager.items(); }
    int currentPage() const { return m_pager.currentPage(); }
    TableView *feedTableView() const { return m_feedTableView; }
    QLabel *noFeedLabel() const;
    ActivityIndicator *activityIndicator() const;
    Button *statusButton() const { return m_statusButton; }
    Button *photoButton() const { return m_photoButton; }
    ViewController *photoViewerController() const { return m_photoViewerController; }

    // Paging triggers.
    void insertRowAtTop();
    void insertRowAtBottom();
    void statusUploaded();

    void statusButtonPressed();
    void photoButtonPressed();
    // PhotoViewerActionDelegate
    void likeLabelTappedAtFeed(const std::shared_ptr<Feed> &feed) override;
    void commentLabelTappedAtFeed(const std::shared_ptr<Feed> &feed) override;

    // Opens a route: pushed on this screen's navigation stack, or laid over the screen (the
    // photo viewer). Returns the screen opened, or null.
    ViewController *open(const Route &route);

    // TableViewDataSource, TableViewDelegate
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    qreal heightForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

    // FeedActionDelegate, GalleryActionDelegate
    void likeButtonPressedWithNumberLikes(int numberLikes, int feedIndex, const std::shared_ptr<Feed> &feed) override;
    void commentButtonPressedAtFeedIndex(int feedIndex, const std::shared_ptr<Feed> &feed) override;
    void shareButtonPressWithFeed(const std::shared_ptr<Feed> &feed) override;
    void photoTappedWith(const QString &imageLink, const std::shared_ptr<Feed> &feed) override;
    void linkImageTappedWith(const QString &link) override;
    void didSelectUserWithUserId(qint32 userId) override;
    void reportButtonPressedAtFeed(const std::shared_ptr<Feed> &feed) override;
    void galleryTappedWithImages(const QStringList &images, int currentImageIndex,
                                 const std::shared_ptr<Feed> &currentFeed) override;

    // UserDelegate
    void getUserInfoFromWebserviceSuccessfullyWith(const std::shared_ptr<User> &user) override;

signals:
    // Every route the screen opens, registered or not (tests and diagnostics).
    void routeOpened(const Route &route);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildButtons();
    void buildTable();
    void layoutContent();
    void openChatSocketByMode();
    void openChatSocketAfterNextPaint();
    void openChatSocketNow();
    void fetchPage(const FeedPager::Ticket &ticket, const FeedPager::Reply &reply);
    FeedRowActions rowActions();
    void openPhotoViewer(const QStringList &images, int index, const std::shared_ptr<Feed> &feed);
    int barBottom() const;
    qint32 memberId() const;

    // The latest the chat socket opens when the first rows take longer.
    static constexpr int ChatSocketLatestMs = 3000;
    bool m_chatSocketWanted = false;
    QPointer<QObject> m_chatSocketPaintWatch;

    FeedPager m_pager;
    PagedList *m_list = nullptr;
    FeedPresentationCache m_presentations;
    bool m_isNeedToShowFriendRequest = false;
    Button *m_statusButton = nullptr;
    Button *m_photoButton = nullptr;
    TableView *m_feedTableView = nullptr;
    QWidget *m_tableHeader = nullptr;
    QPointer<ViewController> m_photoViewerController;
};
