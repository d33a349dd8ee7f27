#pragma once

#include "core/pager.h"
#include "core/routes.h"
#include "events/eventmanager.h"
#include "feed/customfeedcell.h"
#include "feed/feedlayout.h"
#include "feed/galleryviewcontroller.h"
#include "feed/itemviewcontroller.h"
#include "platform/ui/actionoutcome.h"

#include <QByteArray>

#include <memory>
#include <optional>

class ActivityIndicator;
class Button;
class EventHeaderView;
class QLabel;

// One event: its header (picture, title, time, category, place, creator and the member's RSVP
// with the button to change it) and two tabs. Info shows the description with the buttons that
// post a status or a photo on the event's wall, and the wall itself in feed cells; Member shows
// who attends, may attend and does not. The screen asks for the event again every time it comes
// on screen, then for the first page of its wall. Every request names the event by the id it was
// opened with.
class EventItemViewController : public ItemViewController,
                                public EventManagerDelegate,
                                public FeedActionDelegate,
                                public GalleryActionDelegate
{
    Q_OBJECT
public:
    enum Tab { InfoTab = 0, MemberTab = 1 };
    static inline const QString NoFeedsText = QStringLiteral("  No Feeds Found");
    static inline const QString MemberCellIdentifier = QStringLiteral("MemberEventCellID");
    static inline const QString RetryText = QStringLiteral("Please try again.");
    static constexpr int TabBarHeight = 40;
    static constexpr int MemberRowHeight = 44;
    static constexpr int MemberHeaderHeight = 30;

    using WallPager = Pager<Feed>;

    explicit EventItemViewController(QWidget *parent = nullptr);
    ~EventItemViewController() override;

    void setEventID(qint32 eventID) { m_eventID = eventID; }
    qint32 eventID() const { return m_eventID; }
    void setEventObj(const std::shared_ptr<EventObject> &event) { m_eventObj = event; }
    std::shared_ptr<EventObject> eventObj() const { return m_eventObj; }

    int bottomButtonStatus() const { return m_tab; }
    qint32 rsvpID() const { return m_rsvpID; }
    const FeedList &currentFeeds() const { return m_pager.items(); }
    const WallPager &wallPager() const { return m_pager; }
    const RSVPList &arrayMembers() const { return m_arrayMembers; }
    QByteArray callBackData() const { return m_callBackData; }

    TableView *eventTableview() const { return itemTable(); }
    EventHeaderView *headerView() const { return m_header; }
    Button *infoButton() const { return m_infoButton; }
    Button *memberButton() const { return m_memberButton; }
    QLabel *noFeedLabel() const { return m_noFeedLabel; }
    ActivityIndicator *activityIndicator() const { return m_activityIndicator; }
    // Whether the description offers the status and photo buttons.
    bool offersPosting() const;

    // Actions.
    void loadInfoEvent();
    void loadMemberEvent();
    void updateRSVPButtonPressed();
    void insertRowAtTop();
    void insertRowAtBottom();
    void statusButtonPressed();
    void uploadpPhotoButtonPressed();

    // The route a wall row's tap opens (none for an item the site gave no id).
    static std::optional<Route> routeForWallRow(const std::shared_ptr<Feed> &feed);
    // Whether an item may be reported: a known id and a type that stays one path segment.
    static bool canReport(const Feed &feed);

    // EventManagerDelegate
    void getDetailEventResules(const std::optional<EventObject> &event,
                               const std::optional<QJsonValue> &feedCallback) override;
    void getDetailEventError(const QString &error) override;
    void getMemberInEvenrResults(const RSVPList &groups) override;
    void getMemberInEventError(const QString &error) override;
    void updateRSVPResults(const std::optional<QString> &notice) override;

    // TableViewDataSource, TableViewDelegate
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    qreal heightForHeader(TableView *table, int section) override;
    qreal heightForFooter(TableView *table, int section) override;
    QWidget *viewForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

    // FeedActionDelegate, GalleryActionDelegate
    void commentButtonPressedAtFeedIndex(int feedIndex, const std::shared_ptr<Feed> &feed) override;
    void shareButtonPressWithFeed(const std::shared_ptr<Feed> &feed) override;
    void photoTappedWith(const QString &imageLink, const std::shared_ptr<Feed> &feed) override;
    void linkImageTappedWith(const QString &link) override;
    void reportButtonPressedAtFeed(const std::shared_ptr<Feed> &feed) override;
    void galleryTappedWithImages(const QStringList &images, int currentImageIndex,
                                 const std::shared_ptr<Feed> &currentFeed) override;

signals:
    // Every route the screen opens, as it opens it.
    void routeOpened(const Route &route);
    void wallAnswered(PagerBase::Outcome outcome);
    void membersShown();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void requestItem() override;
    void layoutItemScreen() override;

private:
    void fetchWall(const WallPager::Ticket &ticket, const WallPager::Reply &reply);
    void wallPageArrived(const WallPager::Ticket &ticket, PagerBase::Outcome outcome);
    void selectTab(Tab tab);
    void showNoFeeds(bool shown);
    // The footer says the load failed (the shared text, pull to retry) in place of "no feeds".
    void showLoadFailed();
    void stopIndicators();
    void chooseRsvp(int answer);
    // The answer `what` was not taken: told on the screen while the member is on it, else over
    // the window they are in.
    void rsvpFailed(const Api::Error &error, const ActionOutcome &pressed, const QString &what);
    void open(const Route &route);
    void openPhotoViewer(const QStringList &images, int index, const std::shared_ptr<Feed> &feed);
    QWidget *descriptionHeader();
    qreal descriptionHeaderHeight() const;

    qint32 m_eventID = 0;
    std::shared_ptr<EventObject> m_eventObj;
    Tab m_tab = InfoTab;
    bool m_isFinishLoad = false;
    qint32 m_rsvpID = EventObject::NoAnswer;
    std::optional<qint32> m_pendingRsvp;
    QByteArray m_callBackData;
    WallPager m_pager;
    FeedPresentationCache m_presentations;
    RSVPList m_arrayMembers;
    QString m_description; // decoded
    qreal m_descriptionHeight = 0;

    TableView *m_eventTableview = nullptr;
    // The screen's header (ItemViewController owns it): kept whole while the Member tab shows.
    EventHeaderView *m_header = nullptr;
    Button *m_infoButton = nullptr;
    Button *m_memberButton = nullptr;
    QLabel *m_noFeedLabel = nullptr;
    ActivityIndicator *m_activityIndicator = nullptr;
};
