/*
 * Shows one event on two tabs over a single table: Info, with the header, the description and a
 * paged wall of feeds, and Member, with the event's members in named groups. m_tab chooses what
 * every table method returns and which answers may change the screen, so an answer meant for the
 * tab not shown is kept or dropped but not drawn. The event and the members come from the shared
 * EventManager through the delegate methods here. The wall is fetched page by page through
 * m_pager, using the callback text the event came with. An RSVP answer waits in m_pendingRsvp
 * until the site takes it, and only then becomes m_rsvpID.
 */
#include "events/eventitemviewcontroller.h"

#include "core/apioperation.h"
#include "core/apiverdict.h"
#include "core/phrases.h"
#include "core/sessionstate.h"
#include "events/eventheaderview.h"
#include "events/logging.h"
#include "feed/feedimages.h"
#include "platform/html.h"
#include "platform/membersession.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/notice.h"
#include "platform/ui/textmeasure.h"
#include "shell/failureclick.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

#include <QJsonDocument>
#include <QLabel>
#include <QRegularExpression>

#include <cmath>

namespace {

// The description's wrap width. Its measured height and its label both use it, so the header row
// is as tall as the label's text.
constexpr int DescriptionWidth = 300;
constexpr int DescriptionTop = 10;
constexpr int PostButtonHeight = 40;

// Shared by the measuring in getDetailEventResules and the drawing in descriptionHeader; two
// different fonts would let the row height and the label disagree.
QFont descriptionFont()
{
    return TextMeasure::systemFont(13);
}

// One of the two tabs under the table: black when not selected and blue when selected, as
// selectTab sets it.
Button *tabButton(QWidget *parent, const QString &title)
{
    auto *button = new Button(parent);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setFont(ShellStyle::systemFont(13));
    button->setBackgroundImage(QStringLiteral("black_button_bg.png"), Button::Normal);
    button->setBackgroundImage(QStringLiteral("blue_button_bg.png"), Button::Selected);
    return button;
}

// A posting button. The same decoded phrase titles both states, and the highlighted state switches
// to the shared grey background with dark grey text.
Button *postButton(QWidget *parent, const QString &normalBackground, const QString &phraseKey)
{
    auto *button = new Button(parent);
    button->setBackgroundImage(normalBackground, Button::Normal);
    button->setBackgroundImage(QStringLiteral("status_button_normal.png"), Button::Highlighted);
    button->setFont(ShellStyle::systemFont(13));
    button->setTitleColor(Qt::white, Button::Normal);
    button->setTitleColor(Qt::darkGray, Button::Highlighted);
    button->setTitleEdgeInsets(QMargins(20, -2, 0, 0));
    const QString title = Phrases::decodedPhrase(phraseKey);
    button->setTitle(title, Button::Normal);
    button->setTitle(title, Button::Highlighted);
    return button;
}

// A member's row: the picture, square, then the name.
class MemberCell : public TableViewCell
{
public:
    static constexpr int PictureSize = 34;

    MemberCell()
        : TableViewCell(EventItemViewController::MemberCellIdentifier)
    {
        imageView()->setGeometry(15, 5, PictureSize, PictureSize);
        imageView()->setContentMode(ImageView::ContentMode::AspectFill);
        textLabel()->setFont(ShellStyle::systemFont(14));
        // A member's name is shown exactly as given, never read as markup.
        textLabel()->setTextFormat(Qt::PlainText);
    }

    void showMember(const MemberObject &member)
    {
        textLabel()->setText(member.mMemberName);
        // Member pictures are small and many: kept in memory only, like every feed picture.
        FeedImages::load(imageView(), member.mImagePath, QStringLiteral("no-image.png"), FeedImages::Appearance::Plain);
    }

protected:
    // Centres the picture in whatever height the row has: in a row 50 high it sits at (50 - 34) /
    // 2 = 8. The name starts 12 past the picture, at 61; in a 320-wide row it is 320 - 76 = 244
    // wide, and it never goes below zero.
    void layoutSubviews() override
    {
        TableViewCell::layoutSubviews();
        const int top = (height() - PictureSize) / 2;
        imageView()->setGeometry(15, top, PictureSize, PictureSize);
        textLabel()->setGeometry(15 + PictureSize + 12, 0, qMax(0, width() - PictureSize - 42), height());
    }
};

}

namespace {

ItemViewController::Shape eventShape()
{
    ItemViewController::Shape shape;
    shape.itemType = QStringLiteral("event");
    shape.tableStyle = TableView::Style::Grouped;
    // The table leaves TabBarHeight free at its bottom, and layoutItemScreen puts the two tab
    // buttons there.
    shape.tableMargins = QMargins(0, 0, 0, EventItemViewController::TabBarHeight);
    // Every appearance asks again.
    shape.requestsOnLoad = false;
    return shape;
}

}

EventItemViewController::EventItemViewController(QWidget *parent)
    : ItemViewController(eventShape(), parent)
    , m_pager([this](const WallPager::Ticket &ticket, const WallPager::Reply &reply) { fetchWall(ticket, reply); })
{
    m_pager.setListener([this](const WallPager::Ticket &ticket, PagerBase::Outcome outcome, const QString &) {
        wallPageArrived(ticket, outcome);
    });
}

EventItemViewController::~EventItemViewController() = default;

void EventItemViewController::viewDidLoad()
{
    ItemViewController::viewDidLoad();

    // The header waits outside the table until the event is there.
    m_header = new EventHeaderView;
    setHeader(m_header, false);
    connect(m_header->buttonUpdateRSVP(), &Button::clicked, this, &EventItemViewController::updateRSVPButtonPressed);

    m_infoButton = tabButton(this, QStringLiteral("Info"));
    m_memberButton = tabButton(this, QStringLiteral("Member"));
    m_infoButton->setSelected(true);
    connect(m_infoButton, &Button::clicked, this, &EventItemViewController::loadInfoEvent);
    connect(m_memberButton, &Button::clicked, this, &EventItemViewController::loadMemberEvent);

    m_eventTableview = itemTable();
    // A pull reloads whichever tab is shown through insertRowAtTop; reaching the end asks for the
    // next wall page through insertRowAtBottom.
    m_eventTableview->addPullToRefresh([this] { insertRowAtTop(); });
    m_eventTableview->addInfiniteScrolling([this] { insertRowAtBottom(); });

    m_noFeedLabel = new QLabel(NoFeedsText, this);
    m_noFeedLabel->setTextFormat(Qt::PlainText);
    m_noFeedLabel->setFont(ShellStyle::systemFont(15));
    m_noFeedLabel->setAlignment(Qt::AlignCenter);
    // The failure text may take two lines.
    m_noFeedLabel->setWordWrap(true);
    m_noFeedLabel->setAutoFillBackground(true);
    // Only the failure text retries on a tap. The same label also shows NoFeedsText, and a tap
    // then does nothing.
    FailureClick::retries(m_noFeedLabel, [this] {
        if (m_noFeedLabel->text() == PagedList::FailureText)
            m_eventTableview->triggerPullToRefresh();
    });
    ShellStyle::setBackgroundColor(m_noFeedLabel, Qt::white);
    m_noFeedLabel->hide();

    m_activityIndicator = new ActivityIndicator(ActivityIndicator::Style::Gray, this);
    m_activityIndicator->resize(20, 20);
    m_activityIndicator->startAnimating();
    // Last, because layoutItemScreen does nothing until the spinner exists.
    layoutItemScreen();
}

// The tabs split the width, with the right one taking the odd pixel: at 321 wide, Info gets 160
// and Member gets 161. The 20 by 20 spinner is centred on the table.
void EventItemViewController::layoutItemScreen()
{
    if (!m_activityIndicator)
        return;
    const QRect table = m_eventTableview->geometry();
    m_infoButton->setGeometry(0, table.bottom() + 1, width() / 2, TabBarHeight);
    m_memberButton->setGeometry(width() / 2, table.bottom() + 1, width() - width() / 2, TabBarHeight);
    m_noFeedLabel->resize(width(), 40);
    m_activityIndicator->move(table.center() - QPoint(10, 10));
}

void EventItemViewController::viewWillAppear(bool animated)
{
    ItemViewController::viewWillAppear(animated);
    // Every appearance starts over on the Info tab: a post written meanwhile shows.
    selectTab(InfoTab);
    requestItem();
}

// The manager is shared, so the delegate is set again before every request, as the tab switches
// and pulls here also do.
void EventItemViewController::requestItem()
{
    EventManager &manager = EventManager::defaultManager();
    manager.setEventManagerDelegate(this);
    manager.getDetailEventWithEventID(m_eventID);
}

// Only marks the tab; loading the tab is the caller's job.
void EventItemViewController::selectTab(Tab tab)
{
    m_tab = tab;
    m_infoButton->setSelected(tab == InfoTab);
    m_memberButton->setSelected(tab == MemberTab);
}

// Detail

void EventItemViewController::getDetailEventResules(const std::optional<EventObject> &event,
                                                    const std::optional<QJsonValue> &feedCallback)
{
    // A reply without an event counts as a failure with an empty error. getDetailEventError logs
    // only non-empty errors, so it is logged here instead.
    if (!event) {
        qCInfo(lcEvents) << "event" << m_eventID << "came without its event";
        getDetailEventError(QString());
        return;
    }
    // m_isFinishLoad lets viewForHeader build the description header for section 0.
    m_isFinishLoad = true;
    m_eventObj = std::make_shared<EventObject>(*event);
    // While an answer is in flight, the reloaded event's own answer is ignored, and m_rsvpID keeps
    // the one the button showed before.
    if (!m_pendingRsvp)
        m_rsvpID = event->rsvpID;
    m_header->fill(*event);
    // fill showed the event's own answer; this puts back the answer this screen keeps, which
    // differs while one is pending.
    m_header->showRsvp(m_rsvpID);
    // fill looked only at the event's ID. Here the screen's ID must also be known, and no answer
    // may be in flight.
    m_header->buttonUpdateRSVP()->setEnabled(event->eEventID != 0 && m_eventID != 0 && !m_pendingRsvp);

    m_description = Html::typedText(event->eDescription);
    // Rounded up so a fractional height cannot clip the last line: a height of 47.3 becomes 48.
    m_descriptionHeight = std::ceil(TextMeasure::height(m_description, descriptionFont(), DescriptionWidth));

    m_callBackData.clear();
    // The wall's callback is kept as indented JSON text and sent with every page request. Without
    // a callback the text stays empty, and that means the event has no wall.
    if (feedCallback) {
        const QJsonDocument callback =
            feedCallback->isArray() ? QJsonDocument(feedCallback->toArray()) : QJsonDocument(feedCallback->toObject());
        m_callBackData = callback.toJson(QJsonDocument::Indented);
    }

    // On the Member tab the event is only stored. loadInfoEvent asks for it again when the member
    // goes back to Info.
    if (m_tab == InfoTab) {
        showHeader(true);
        m_eventTableview->show();
        // An event the site names no wall for still shows itself, with no wall under it.
        showNoFeeds(m_callBackData.isEmpty());
        m_eventTableview->reloadData();
        m_activityIndicator->stopAnimating();
    }
    // Reported whatever the tab, so the item is known even while the Member tab is shown.
    itemArrived({.id = m_eventID, .title = Html::typedText(event->eTitle)});
    if (m_callBackData.isEmpty()) {
        qCInfo(lcEvents) << "event" << m_eventID << "came without a wall";
        // The Member tab's spinner waits for the members, not for the event.
        if (m_tab == InfoTab)
            stopIndicators();
        return;
    }
    // The rows already shown stay until the first page replaces them.
    m_pager.request(m_pager.count() == 0 ? PagerBase::Trigger::FirstLoad : PagerBase::Trigger::Refresh);
}

void EventItemViewController::getDetailEventError(const QString &error)
{
    if (!error.isEmpty())
        qCInfo(lcEvents).noquote() << "event" << m_eventID << "failed:" << error;
    // A failure heard on the Member tab is only logged; that tab has its own failure path.
    if (m_tab != InfoTab)
        return;
    stopIndicators();
    // Not "No Feeds": the event itself did not load. The table takes the pull that tries again.
    m_eventTableview->show();
    // With no event ever shown, the shared item failure takes over the screen.
    if (!isItemKnown()) {
        itemFailed();
        return;
    }
    // Back on Info from Member: the event known before shows again, its description and wall
    // included, and the member is told the reload failed.
    m_isFinishLoad = true;
    showHeader(true);
    // Rows already on the wall stay without a footer, and only an empty wall says it failed.
    if (m_pager.count() == 0)
        showLoadFailed();
    m_eventTableview->reloadData();
    itemFailed();
}

// Wall

void EventItemViewController::fetchWall(const WallPager::Ticket &ticket, const WallPager::Reply &reply)
{
    // A list, even an empty one, replaces the rows; an answer without one keeps them.
    Api::call<std::optional<FeedList>>(
        Api::listed(EventManager::wallPageOperation(m_callBackData, ticket.page)), reply.context(),
        [reply](const std::optional<FeedList> &feeds) {
            // An empty list still replaces the rows, while a reply with no list keeps the rows
            // shown.
            if (feeds)
                reply.answered(*feeds);
            else
                reply.answeredWithoutList();
        },
        [reply](const Api::Error &error) {
            qCInfo(lcEvents).noquote() << "event wall:" << error.description;
            reply.failed(error.description);
        });
}

void EventItemViewController::wallPageArrived(const WallPager::Ticket &, PagerBase::Outcome outcome)
{
    using Outcome = PagerBase::Outcome;
    // New rows: the cached presentations belong to the feeds just replaced.
    if (outcome == Outcome::Replaced)
        m_presentations.clear();
    if (m_tab == InfoTab && m_eventTableview) {
        // Unlisted, a reply with no list, is treated as a failure for what the member sees.
        const bool failed = outcome == Outcome::Failed || outcome == Outcome::Unlisted;
        // Checked in order: new rows hide the label; with no rows, a failure shows the failure
        // text and any other outcome but Stale shows No Feeds; with rows, a failure shows a notice
        // over them and keeps the rows.
        if (outcome == Outcome::Replaced || outcome == Outcome::Appended)
            showNoFeeds(false);
        else if (m_pager.count() == 0 && failed)
            showLoadFailed();
        else if (m_pager.count() == 0 && outcome != Outcome::Stale)
            showNoFeeds(true);
        else if (failed)
            Notice::showOver(Api::FailureNotice, this);
        m_eventTableview->reloadData();
    }
    // The Member tab's spinner waits for the members, not for the wall.
    if (outcome != Outcome::Stale && m_eventTableview && m_tab == InfoTab)
        stopIndicators();
    // Sent for every outcome, on either tab.
    emit wallAnswered(outcome);
}

void EventItemViewController::showNoFeeds(bool shown)
{
    // The text is set again because showLoadFailed puts the failure text in the same label.
    m_noFeedLabel->setText(NoFeedsText);
    m_noFeedLabel->setVisible(shown);
    // Hidden means no footer at all, so the table takes no space for it.
    m_eventTableview->setTableFooterView(shown ? m_noFeedLabel : nullptr);
}

void EventItemViewController::showLoadFailed()
{
    m_noFeedLabel->setText(PagedList::FailureText);
    m_noFeedLabel->show();
    m_eventTableview->setTableFooterView(m_noFeedLabel);
}

void EventItemViewController::stopIndicators()
{
    m_activityIndicator->stopAnimating();
    m_eventTableview->stopRefreshAnimation();
    m_eventTableview->stopInfiniteScrollingAnimation();
}

void EventItemViewController::insertRowAtTop()
{
    if (m_tab == InfoTab) {
        requestItem();
        return;
    }
    EventManager &manager = EventManager::defaultManager();
    manager.setEventManagerDelegate(this);
    manager.getMemberInEventWithID(m_eventID);
}

void EventItemViewController::insertRowAtBottom()
{
    // The wall stops asking after an empty page, until it starts over; the members come whole.
    if (m_tab != InfoTab || m_callBackData.isEmpty() || !m_pager.request(PagerBase::Trigger::LoadMore))
        m_eventTableview->stopInfiniteScrollingAnimation();
}

// Tabs

void EventItemViewController::loadInfoEvent()
{
    // A tap on the tab already shown does nothing, so the list is not cleared.
    if (m_tab == InfoTab)
        return;
    selectTab(InfoTab);
    // Until the event comes again, viewForHeader builds no description, and the hidden table shows
    // only the spinner.
    m_isFinishLoad = false;
    m_eventTableview->setTableFooterView(nullptr);
    m_eventTableview->reloadData();
    m_eventTableview->hide();
    m_activityIndicator->startAnimating();
    requestItem();
}

void EventItemViewController::loadMemberEvent()
{
    // As with Info, a tap on the shown tab keeps what is there.
    if (m_tab == MemberTab)
        return;
    selectTab(MemberTab);
    failureLabel()->hide();
    // Cleared so numberOfSections returns 0 while the members load, instead of the wall's
    // sections.
    m_arrayMembers.clear();
    m_eventTableview->reloadData();
    m_eventTableview->hide();
    m_activityIndicator->startAnimating();
    EventManager &manager = EventManager::defaultManager();
    manager.setEventManagerDelegate(this);
    manager.getMemberInEventWithID(m_eventID);
}

void EventItemViewController::getMemberInEvenrResults(const RSVPList &groups)
{
    // Members that come after the member went back to Info are dropped.
    if (m_tab != MemberTab)
        return;
    m_arrayMembers = groups;
    // The event's header belongs to the Info tab.
    showHeader(false);
    showNoFeeds(false);
    m_eventTableview->show();
    m_eventTableview->reloadData();
    stopIndicators();
    emit membersShown();
}

void EventItemViewController::getMemberInEventError(const QString &error)
{
    qCInfo(lcEvents).noquote() << "members of event" << m_eventID << "failed:" << error;
    if (m_tab != MemberTab)
        return;
    // A failed pull keeps the members already shown and says so in a notice.
    if (!m_arrayMembers.isEmpty()) {
        // A pull that failed keeps the members shown, and says so.
        stopIndicators();
        Notice::showOver(Api::FailureNotice, this);
        return;
    }
    // The member pulls again, or taps Info and Member, to try again; the list says it failed rather
    // than showing an empty table.
    showHeader(false);
    m_arrayMembers.clear();
    m_eventTableview->reloadData();
    m_eventTableview->show();
    stopIndicators();
    showLoadFailed();
}

// RSVP

void EventItemViewController::updateRSVPButtonPressed()
{
    if (!m_eventObj || m_eventID == 0 || m_pendingRsvp)
        return;
    const QStringList entries{Phrases::phrase(QStringLiteral("event.attending")),
                              Phrases::phrase(QStringLiteral("event.maybe_attending")),
                              Phrases::phrase(QStringLiteral("event.not_attending"))};
    // The sheet may be answered after the screen is gone; the weak pointer then makes the choice
    // do nothing.
    QPointer<EventItemViewController> self(this);
    Alert::showActionSheet(Phrases::phrase(QStringLiteral("event.your_rsvp")),
                           Phrases::phrase(QStringLiteral("accountapi.cancel")), entries, this, [self](int index) {
                               // The sheet's entries map to answers by position: the first entry
                               // sends 1 and the third sends 3. Cancel, or any index outside 0 to
                               // 2, sends nothing.
                               if (self && index >= 0 && index < 3)
                                   self->chooseRsvp(index + 1);
                           });
}

void EventItemViewController::chooseRsvp(int answer)
{
    // Only one answer may be in flight at a time.
    if (m_pendingRsvp)
        return;
    // The answer counts once the site took it; until then the button shows the one it knew.
    m_pendingRsvp = answer;
    m_header->buttonUpdateRSVP()->setEnabled(false);
    // Heard after the member left too: its failure is then told over the window they are in.
    const QPointer<EventItemViewController> self(this);
    const ActionOutcome pressed(this);
    // The failure text names the event when it has a title, such as "your answer to Summer
    // Picnic", and uses a general phrase otherwise.
    const QString title = m_eventObj ? Html::plainText(m_eventObj->eTitle).trimmed() : QString();
    const QString what =
        title.isEmpty() ? QStringLiteral("your answer to the event") : QStringLiteral("your answer to %1").arg(title);
    // Sent on the member's session context, not this screen's, so the reply still comes after the
    // screen is gone.
    Api::call<EventManager::RsvpAnswer>(
        EventManager::rsvpOperation(m_eventID, answer), MemberSession::context(),
        [self](const EventManager::RsvpAnswer &taken) {
            if (self)
                self->updateRSVPResults(taken.notice);
        },
        [self, pressed, what](const Api::Error &error) {
            if (self)
                self->rsvpFailed(error, pressed, what);
            else
                pressed.failed(what, Api::siteWords(error));
        });
}

void EventItemViewController::updateRSVPResults(const std::optional<QString> &notice)
{
    // A reply with no answer pending changes nothing.
    if (!m_pendingRsvp)
        return;
    // The answer is committed here: the kept value, the stored event and the button all take it,
    // and the button is enabled again.
    m_rsvpID = *m_pendingRsvp;
    m_pendingRsvp.reset();
    if (m_eventObj)
        m_eventObj->rsvpID = m_rsvpID;
    m_header->showRsvp(m_rsvpID);
    m_header->buttonUpdateRSVP()->setEnabled(true);
    if (notice)
        Alert::show(QString(), *notice, this);
}

void EventItemViewController::rsvpFailed(const Api::Error &error, const ActionOutcome &pressed, const QString &what)
{
    qCInfo(lcEvents).noquote() << "RSVP to event" << m_eventID << "failed:" << error.description;
    m_pendingRsvp.reset();
    m_header->buttonUpdateRSVP()->setEnabled(true);
    // pressed.failed returns the window where it told the failure, if any. The retry text is shown
    // over that same window.
    if (QWidget *shown = pressed.failed(what, Api::siteWords(error)))
        Alert::show(QString(), RetryText, shown);
}

// Posting

bool EventItemViewController::offersPosting() const
{
    // Posting needs a loaded event that allows comments and a known event ID.
    return m_eventObj && m_eventObj->eCanPostComment && m_eventID != 0;
}

void EventItemViewController::statusButtonPressed()
{
    // Checked again at the tap, because the button was built from the event known at that time.
    if (!offersPosting())
        return;
    open(Routes::eventStatusComposer(m_eventID, m_eventObj ? m_eventObj->eUserID : 0,
                                     SessionState::shared().userGlobal));
}

void EventItemViewController::uploadpPhotoButtonPressed()
{
    if (!offersPosting())
        return;
    open(
        Routes::eventPhotoComposer(m_eventID, m_eventObj ? m_eventObj->eUserID : 0, SessionState::shared().userGlobal));
}

// Table

int EventItemViewController::numberOfSections(TableView *)
{
    if (m_tab == MemberTab)
        return int(m_arrayMembers.size());
    // One section per wall item, each with a single row, and at least one section so the
    // description header shows even with no wall: 0 items give 1 section with 0 rows, and 3 items
    // give 3 sections.
    return qMax(1, int(m_pager.count()));
}

int EventItemViewController::numberOfRows(TableView *, int section)
{
    if (m_tab == MemberTab) {
        const RSVPObject &group = m_arrayMembers.at(section);
        // A group with no member list shows its name with no rows under it.
        return group.rArrayMember ? int(group.rArrayMember->size()) : 0;
    }
    return m_pager.count() > 0 ? 1 : 0;
}

// A refresh or the member's own post brings items above the one the keyboard is on.
QVariant EventItemViewController::identityOfRow(TableView *, const IndexPath &path)
{
    // The members' groups are a list of the event's, the same each time it comes.
    if (m_tab == MemberTab)
        return {};
    // Keyed by 'F' and the feed's ID, so a row keeps its identity after a refresh moves it.
    const std::shared_ptr<Feed> feed = m_pager.at(path.section);
    return feed ? idIdentity('F', feed->fID.value_or(0), feed) : QVariant();
}

qreal EventItemViewController::heightForRow(TableView *, const IndexPath &path)
{
    if (m_tab == MemberTab)
        return MemberRowHeight;
    // Row heights come from the cached presentations, and the same presentation sizes the cell in
    // cellForRow.
    return m_presentations.rowHeight(m_pager.at(path.section));
}

qreal EventItemViewController::descriptionHeaderHeight() const
{
    // 70 above the description's own height. The view descriptionHeader builds ends at height +
    // 20, or height + 60 when it has the posting buttons.
    return 70 + m_descriptionHeight;
}

qreal EventItemViewController::heightForHeader(TableView *, int section)
{
    if (m_tab == MemberTab)
        return MemberHeaderHeight;
    return section == 0 ? descriptionHeaderHeight() : 10;
}

qreal EventItemViewController::heightForFooter(TableView *, int)
{
    return 1;
}

QWidget *EventItemViewController::descriptionHeader()
{
    auto *view = new QWidget;
    view->setAutoFillBackground(true);
    ShellStyle::setBackgroundColor(view, Qt::white);
    auto *label = ShellStyle::plainLabel(view, descriptionFont(), Qt::darkGray,
                                         QRect(10, DescriptionTop, DescriptionWidth, int(m_descriptionHeight)));
    label->setObjectName(QStringLiteral("labelDescription"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(m_description);
    // bottom() is the last pixel row: + 1 goes past it, and + 10 leaves a gap under the text.
    int bottom = label->geometry().bottom() + 1 + 10;
    if (offersPosting()) {
        Button *status =
            postButton(view, QStringLiteral("status_button_hightlighted.png"), QStringLiteral("feed.status"));
        status->setObjectName(QStringLiteral("statusButton"));
        // The two posting buttons split 320 pixels in half, side by side under the description.
        status->setGeometry(0, bottom, 160, PostButtonHeight);
        connect(status, &Button::clicked, this, &EventItemViewController::statusButtonPressed);
        Button *photo = postButton(view, QStringLiteral("photo_button_hightlighted.png"), QStringLiteral("user.photo"));
        photo->setObjectName(QStringLiteral("photoButton"));
        photo->setGeometry(160, bottom, 160, PostButtonHeight);
        connect(photo, &Button::clicked, this, &EventItemViewController::uploadpPhotoButtonPressed);
        bottom += PostButtonHeight;
    }
    view->resize(DescriptionWidth + 20, bottom);
    return view;
}

QWidget *EventItemViewController::viewForHeader(TableView *, int section)
{
    if (m_tab == MemberTab) {
        auto *view = new QWidget;
        view->resize(DescriptionWidth, MemberHeaderHeight);
        auto *label = ShellStyle::plainLabel(view, ShellStyle::systemFont(13), Qt::darkGray,
                                             QRect(20, 0, DescriptionWidth, MemberHeaderHeight));
        // The group's name in capitals; a group without a name gets an empty header.
        label->setText(m_arrayMembers.at(section).rName.value_or(QString()).toUpper());
        return view;
    }
    // Only section 0 gets a header, and only once the event is known; the other sections keep the
    // 10-pixel gap.
    if (section != 0 || !m_isFinishLoad)
        return nullptr;
    return descriptionHeader();
}

TableViewCell *EventItemViewController::cellForRow(TableView *table, const IndexPath &path)
{
    if (m_tab == MemberTab) {
        // The cast holds because cells are reused only under their own identifier, and the Member
        // tab uses only MemberCell.
        auto *cell = static_cast<MemberCell *>(table->dequeueReusableCell(MemberCellIdentifier));
        if (!cell)
            cell = new MemberCell;
        cell->showMember(m_arrayMembers.at(path.section).rArrayMember->at(path.row));
        return cell;
    }
    auto *cell = static_cast<CustomFeedCell *>(table->dequeueReusableCell(CustomFeedCell::ReuseIdentifier));
    if (!cell)
        cell = new CustomFeedCell;
    const std::shared_ptr<Feed> feed = m_pager.at(path.section);
    const FeedPresentation &presentation = m_presentations.presentationFor(feed);
    cell->setSuperViewName(Routes::PhotoViews::Profile);
    // Sized to the presentation's row height, rounded up, before filling, so the cell lays out at
    // the height the table gives it.
    cell->resize(table->viewport()->width(), qCeil(presentation.rowHeight));
    cell->fillWithFeed(feed, path.section, this, this, &presentation);
    return cell;
}

void EventItemViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    // Deselected first, so the row does not stay highlighted on either tab.
    table->deselectRow(path, true);
    if (m_tab != InfoTab)
        return;
    if (const std::optional<Route> route = routeForWallRow(m_pager.at(path.section)))
        open(*route);
}

std::optional<Route> EventItemViewController::routeForWallRow(const std::shared_ptr<Feed> &feed)
{
    // An item with no ID, or ID 0, opens nothing.
    if (!feed || feed->fItemID.value_or(0) == 0)
        return std::nullopt;
    static const QStringList commented{QStringLiteral("photo"), QStringLiteral("user_status"), QStringLiteral("link"),
                                       QStringLiteral("pages_comment")};
    // Photos, statuses, links, page comments and any shared item open their comments.
    if (commented.contains(feed->fType.value_or(QString())) || feed->shareInfoForFeed)
        return Routes::comments(feed);
    // Its site page, with the member's token only when the page is on the site.
    const QString page = Routes::itemPage(*feed);
    if (page.isEmpty())
        return std::nullopt;
    return Routes::webPage(page);
}

bool EventItemViewController::canReport(const Feed &feed)
{
    // A type qualifies only if it is made of letters, digits and underscores: "user_status" does,
    // while "photo album" does not because of the space.
    static const QRegularExpression safeType(QStringLiteral("^[A-Za-z0-9_]+$"));
    return feed.fItemID.value_or(0) != 0 && safeType.match(feed.fType.value_or(QString())).hasMatch();
}

// Cell actions

void EventItemViewController::open(const Route &route)
{
    // An invalid route is dropped before the signal, so listeners hear only of routes that are
    // opened.
    if (!route.isValid())
        return;
    emit routeOpened(route);
    RouteOpener::open(this, route);
}

void EventItemViewController::commentButtonPressedAtFeedIndex(int, const std::shared_ptr<Feed> &feed)
{
    // The item itself, not its place: a refresh may have replaced the rows since the cell was filled.
    if (feed && feed->fItemID.value_or(0) != 0)
        open(Routes::comments(feed));
}

void EventItemViewController::shareButtonPressWithFeed(const std::shared_ptr<Feed> &feed)
{
    if (feed)
        open(Routes::share(feed));
}

void EventItemViewController::photoTappedWith(const QString &imageLink, const std::shared_ptr<Feed> &feed)
{
    openPhotoViewer({imageLink}, 0, feed);
}

void EventItemViewController::galleryTappedWithImages(const QStringList &images, int currentImageIndex,
                                                      const std::shared_ptr<Feed> &currentFeed)
{
    openPhotoViewer(images, currentImageIndex, currentFeed);
}

void EventItemViewController::openPhotoViewer(const QStringList &images, int index, const std::shared_ptr<Feed> &feed)
{
    // Nothing opens without a feed, or when the images and index do not pass
    // Routes::canOpenPhotoViewer.
    if (feed && Routes::canOpenPhotoViewer(images, index))
        open(Routes::photoViewer(feed, images, index));
}

void EventItemViewController::linkImageTappedWith(const QString &link)
{
    open(Routes::linkPreview(link));
}

void EventItemViewController::reportButtonPressedAtFeed(const std::shared_ptr<Feed> &feed)
{
    // The Report entry is offered only for items canReport accepts.
    if (!feed || !canReport(*feed))
        return;
    // The sheet may answer after the screen is gone; the weak pointer then drops the choice.
    QPointer<EventItemViewController> self(this);
    Alert::showActionSheet(QString(), QStringLiteral("Cancel"), {QStringLiteral("Report")}, this,
                           [self, feed](int index) {
                               if (self && index == 0)
                                   self->open(Routes::report(*feed));
                           });
}
