/*
 * Lists the members of a page or a member's friends, a page at a time. The pager is built with a
 * fetch callback; viewDidLoad builds the bar and table, hands both with the pager to a PagedList,
 * and starts it, after which the pager calls fetch for each page it wants. Each member is a
 * section of one row, so section headers make the gaps between them. Names shown in cells are
 * cached per member and dropped whenever a load replaces the rows.
 */
#include "people/memberviewcontroller.h"
#include "platform/html.h"

#include "core/phrases.h"
#include "core/sessionstate.h"
#include "feed/feedtopbar.h"
#include "feed/friendcell.h"
#include "people/logging.h"
#include "people/peoplerequests.h"
#include "people/peoplestyle.h"
#include "people/profileheader.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"

#include <QLabel>

MemberViewController::MemberViewController(QWidget *parent)
    : ViewController(parent)
    , m_pager([this](const MemberPager::Ticket &ticket, const MemberPager::Reply &reply) { fetch(ticket, reply); })
{
}

MemberViewController::~MemberViewController() = default;

QLabel *MemberViewController::noFriendLabel() const
{
    // Null until viewDidLoad creates the list.
    return m_list ? m_list->footerLabel() : nullptr;
}

ActivityIndicator *MemberViewController::activityIndicator() const
{
    return m_list ? m_list->activityIndicator() : nullptr;
}

void MemberViewController::viewDidLoad()
{
    FeedTopBar::setBackgroundColor(this, PeopleStyle::ListBackground);
    m_top = StatusBarHeight;
    const FeedTopBar::TopBarParts bar = FeedTopBar::build(this, m_top, listName(), QRect(-25, 0, 150, 44), 15);
    m_backButton = bar.backButton;
    connect(m_backButton, &Button::clicked, this, &MemberViewController::backButtonPressed);

    m_table = new TableView(this, TableView::Style::Plain);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setBackgroundColor(Qt::transparent);
    // A 10-pixel blank header puts space above the first member; layoutContent keeps its width
    // equal to the table's.
    m_tableHeader = new QWidget;
    m_tableHeader->resize(0, 10);
    m_table->setTableHeaderView(m_tableHeader);

    m_list = new PagedList(this, m_table, &m_pager);
    m_list->setEmptyText(NoFriendsText);
    m_list->setRowsChanged([this](PagerBase::Outcome outcome) {
        if (PagerBase::replacesRows(outcome))
            m_shownNames.clear();
    });
    // Geometry is set before start so the list's first layout has a real table size.
    layoutContent();
    m_list->start();
}

QString MemberViewController::listName() const
{
    // Every mode other than PageView gets the friends title.
    if (m_superView == MemberLists::PageView)
        return ProfileHeader::pageMembersName();
    return Phrases::decodedPhrase(QStringLiteral("profile.friends"));
}

void MemberViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // Before viewDidLoad the table and list do not exist, so there is nothing to place.
    if (isViewLoaded())
        layoutContent();
}

void MemberViewController::layoutContent()
{
    const int top = m_top + BarHeight;
    // The table starts below the bar and is inset by ListInset on both sides.
    m_table->setGeometry(PeopleStyle::ListInset, top, width() - 2 * PeopleStyle::ListInset, height() - top);
    m_tableHeader->resize(m_table->width(), 10);
    m_list->layout();
}

void MemberViewController::fetch(const MemberPager::Ticket &ticket, const MemberPager::Reply &reply)
{
    // The operation depends on the mode, the page or friend id and the page number the pager asks
    // for.
    const std::optional<Api::Operation<UserList>> operation =
        MemberLists::membersOperation(m_superView, m_currentPageId, m_currentFriendId, ticket.page);
    // A mode this screen does not know lists nobody: nothing is asked.
    if (!operation)
        return;
    // The reply is copied into both callbacks so the pager hears back whichever way the call ends.
    Api::call<std::optional<UserList>>(
        Api::listed(*operation), reply.context(),
        [reply](const std::optional<UserList> &members) {
            // An answer without a list is reported apart from a list, even an empty one.
            if (!members)
                reply.answeredWithoutList();
            else
                reply.answered(*members);
        },
        [reply](const Api::Error &error) {
            qCWarning(lcPeople).noquote() << "Member list failed:" << error.description;
            reply.failed(error.description);
        });
}

void MemberViewController::backButtonPressed()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

int MemberViewController::numberOfSections(TableView *)
{
    // One section per loaded member, each holding the single row numberOfRows gives.
    return int(m_pager.count());
}

QString MemberViewController::shownName(const std::shared_ptr<User> &member)
{
    // A null member gets an empty name and leaves the cache untouched.
    if (!member)
        return {};
    return m_shownNames.valueFor(
        member, [](const User &shown) { return Html::plainText(shown.uFullName.value_or(QString())); });
}

int MemberViewController::numberOfRows(TableView *, int)
{
    return 1;
}

// A refresh may bring members above the one the keyboard is on.
QVariant MemberViewController::identityOfRow(TableView *, const IndexPath &path)
{
    const std::shared_ptr<User> member = m_pager.at(path.section);
    // The identity follows the member, not the position; a missing id becomes 0.
    return member ? idIdentity('U', member->uID.value_or(0), member) : QVariant();
}

qreal MemberViewController::heightForRow(TableView *, const IndexPath &)
{
    return RowHeight;
}

qreal MemberViewController::heightForHeader(TableView *, int section)
{
    // The first member sits right under the table header; each later one is SectionGap pixels
    // below the previous.
    return section == 0 ? 0 : SectionGap;
}

TableViewCell *MemberViewController::cellForRow(TableView *table, const IndexPath &path)
{
    auto *cell = static_cast<FriendCell *>(table->dequeueReusableCell(FriendCell::ReuseIdentifier));
    if (!cell)
        cell = new FriendCell;
    const std::shared_ptr<User> member = m_pager.at(path.section);
    cell->friendNameLabel()->setText(shownName(member));
    // With no member or no image, an empty picture name goes along with the no-image picture's
    // name.
    cell->loadPicture(member ? member->uImage.value_or(QString()) : QString(), QStringLiteral("no-image.png"));
    return cell;
}

void MemberViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    // Deselected first, so the row is not left highlighted even when nothing opens.
    table->deselectRow(path);
    const std::shared_ptr<User> member = m_pager.at(path.section);
    if (!member)
        return;
    // A missing id becomes 0; the session's userGlobal goes along with the id.
    const Route route = Routes::member(member->uID.value_or(0), SessionState::shared().userGlobal);
    // Emitted before the route opens, so listeners see it even if opening moves away from this
    // screen.
    emit routeOpened(route);
    RouteOpener::open(this, route);
}
