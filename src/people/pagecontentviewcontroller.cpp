/*
 * Runs a page's profile screen. viewDidLoad builds the bar, a ProfileWall with fetch, route,
 * delete and height rules, and the tabs, then restarts the wall. A restart calls fetchWall, which
 * reads the page first; pageArrived stores it, its like id and its feed callback, and redraws the
 * header. The wall is then read with that callback. Loading more skips the page read. The header
 * cell is handed out on demand and kept in a guarded pointer, so later page, like or picture
 * changes redraw it. A like changes the header at once, and likeRefused puts it back if the site
 * refuses.
 */
#include "people/pagecontentviewcontroller.h"

#include "core/phrases.h"
#include "core/routes.h"
#include "core/sessionstate.h"
#include "feed/feedtopbar.h"
#include "feed/likecontroller.h"
#include "people/infoviewcontroller.h"
#include "people/logging.h"
#include "people/peoplerequests.h"
#include "people/profiletabs.h"
#include "platform/html.h"
#include "platform/membersession.h"
#include "platform/notificationcenter.h"
#include "platform/ui/button.h"
#include "platform/ui/imagepicker.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"

#include <QJsonDocument>

namespace {

// The page wall sizes a row by the item's type alone: only a "photo" item holds pictures and a
// link its preview, every other type (an "advancedphoto" too) is a plain row; a status adds its
// height, less 5, and a title taller than the header what it overflows by.
qreal pageWallRowHeight(const Feed &feed, const FeedPresentation &presentation)
{
    const QString type = feed.fType.value_or(QString());
    // A plain row starts at 159. A photo item with more than one picture is 405, one with one
    // picture or none is 360, and a link is 220.
    qreal height = 159;
    if (type == QLatin1String("photo"))
        height = presentation.imageLinks.size() > 1 ? 405 : 360;
    else if (type == QLatin1String("link"))
        height = 220;
    if (!feed.fStatus.value_or(QString()).isEmpty())
        height += presentation.statusHeight - 5;
    // Example: a photo item with two pictures, a status 30 high and a header overflow of 10 gives
    // 405 + 25 + 10 = 440.
    return height + presentation.headerOverflow;
}

}

PageContentViewController::PageContentViewController(QWidget *parent)
    : ViewController(parent)
{
}

PageContentViewController::~PageContentViewController() = default;

TableView *PageContentViewController::pageFeedTableView() const
{
    // Null until viewDidLoad has made the wall and the tabs.
    return m_wall ? m_wall->table() : nullptr;
}

InfoViewController *PageContentViewController::infoViewController() const
{
    return m_tabs ? m_tabs->infoViewController() : nullptr;
}

ViewController *PageContentViewController::listAlbumViewController() const
{
    return m_tabs ? m_tabs->photosViewController() : nullptr;
}

bool PageContentViewController::isOwnedByMember() const
{
    // False without a page or a signed-in member. An owner id of 0 never matches, so a page
    // without an owner has no owner here.
    const std::shared_ptr<User> &member = SessionState::shared().userGlobal;
    if (!m_currentPage || !member)
        return false;
    const qint32 owner = m_currentPage->pOwnerId.value_or(0);
    return owner != 0 && owner == member->uID.value_or(0);
}

void PageContentViewController::viewDidLoad()
{
    FeedTopBar::setBackgroundColor(this, Qt::white);
    // The bar starts with an empty title. pageArrived names the page once it is read.
    const FeedTopBar::TopBarParts bar = FeedTopBar::build(this, StatusBarHeight, QString(), QRect(-25, 0, 150, 44), 15);
    m_backButton = bar.backButton;
    connect(m_backButton, &Button::clicked, this, &PageContentViewController::backButtonPressed);

    m_wall = new ProfileWall(this, this);
    // The wall asks this screen for every batch. The done and failed callbacks go straight back to
    // the wall.
    m_wall->setFetch([this](const ProfileWall::WallPager::Ticket &ticket, QObject *context,
                            std::function<void(const FeedList &)> done,
                            std::function<void(const QString &)> failed) { fetchWall(ticket, context, done, failed); });
    m_wall->setRowRoute(
        [](const std::shared_ptr<Feed> &feed) { return Routes::pageWallRow(feed, SessionState::shared().userGlobal); });
    // The page's wall does not say who may delete; its owner may delete any item on it.
    m_wall->setDeleteRule([this](const Feed &) { return isOwnedByMember(); });
    m_wall->setHeightRule(&pageWallRowHeight);

    // The albums route takes m_currentPageID as it stands now, so setCurrentPageID must come
    // before the view loads.
    m_tabs = new ProfileTabs(this, m_wall, Routes::albums(Routes::PhotoViews::Page, 0, m_currentPageID));
    m_tabs->infoViewController()->loadInfoForPage();
    m_tabs->startOn(ProfileTabs::Wall);

    layoutContent();
    m_wall->restart();

    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("StatusUploaded"),
                                                    [this](const NamedNotification &) { statusUploaded(); });
}

void PageContentViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // Before the view loads m_tabs is still null, so layout waits until viewDidLoad.
    if (isViewLoaded())
        layoutContent();
}

void PageContentViewController::layoutContent()
{
    m_tabs->layout(StatusBarHeight + BarHeight);
}

// Loading: the page first, then its wall with the page's callback.

void PageContentViewController::fetchWall(const ProfileWall::WallPager::Ticket &ticket, QObject *context,
                                          const std::function<void(const FeedList &)> &done,
                                          const std::function<void(const QString &)> &failed)
{
    // Loading more reads only the next wall page, using the callback already held.
    if (ticket.trigger == PagerBase::Trigger::LoadMore) {
        askWall(ticket.page, context, done, failed);
        return;
    }
    // Starting over reads the page again: its header, and the callback its wall is read with.
    Api::call<PageContent>(
        PageManager::pageContentOperation(m_currentPageID), context,
        [this, page = ticket.page, context, done, failed](const PageContent &content) {
            // The page is stored before the wall request, so askWall sends the callback that just
            // arrived.
            pageArrived(content);
            askWall(page, context, done, failed);
        },
        [failed](const Api::Error &error) {
            qCWarning(lcPeople).noquote() << "Page failed:" << error.description;
            // A failed page read fails the whole load, and the wall is not asked.
            failed(error.description);
        });
}

void PageContentViewController::pageArrived(const PageContent &content)
{
    m_currentPage = content.page;
    // The bar names the page.
    FeedTopBar::setScreenTitle(m_backButton, Html::plainText(content.page->pTitle.value_or(QString())));
    m_pageLikeID = content.page->pLikeID.value_or(0);
    // The callback object is kept as JSON text. With none, the bytes stay empty and askWall
    // reports an empty wall.
    m_callBackData = content.feedCallback
        ? QJsonDocument(content.feedCallback->toObject()).toJson(QJsonDocument::Indented)
        : QByteArray();
    showHeader();
}

void PageContentViewController::askWall(int page, QObject *context, const std::function<void(const FeedList &)> &done,
                                        const std::function<void(const QString &)> &failed)
{
    // A page without a callback has no wall to read.
    if (m_callBackData.isEmpty()) {
        done({});
        return;
    }
    Api::call<FeedList>(
        PageManager::wallOperation(m_callBackData, page), context, [done](const FeedList &feeds) { done(feeds); },
        [failed](const Api::Error &error) {
            // A wall failure only reports it; the page and its header already read are kept.
            qCWarning(lcPeople).noquote() << "Page wall failed:" << error.description;
            failed(error.description);
        });
}

void PageContentViewController::insertRowAtTop()
{
    // A pull at the top starts over, and the page is read again as well.
    m_wall->refresh();
}

void PageContentViewController::insertRowAtBottom()
{
    // Reaching the bottom reads the next wall page only.
    m_wall->loadMore();
}

void PageContentViewController::statusUploaded()
{
    m_wall->refresh();
}

// The header

TableViewCell *PageContentViewController::wallHeaderCell(TableView *table)
{
    // A reused header cell keeps the connections made when it was created. Only a new cell is
    // connected, so each tap reaches this screen once.
    auto *cell = static_cast<ProfileHeaderCell *>(table->dequeueReusableCell(ProfileHeaderCell::ReuseIdentifier));
    if (!cell) {
        cell = new ProfileHeaderCell(ProfileHeader::Kind::Page);
        connect(cell, &ProfileHeaderCell::avatarTapped, this, &PageContentViewController::profileButtonPressed);
        connect(cell, &ProfileHeaderCell::likeButtonTapped, this, &PageContentViewController::pageLikeButtonPressed);
        connect(cell, &ProfileHeaderCell::memberButtonTapped, this, &PageContentViewController::memberButtonPressed);
        connect(cell, &ProfileHeaderCell::statusButtonTapped, this, &PageContentViewController::statusButtonPressed);
        connect(cell, &ProfileHeaderCell::photoButtonTapped, this,
                &PageContentViewController::uploadpPhotoButtonPressed);
    }
    // The cell spans the viewport's width at the fixed height that wallHeaderHeight reports.
    cell->resize(table->viewport()->width(), HeaderHeight);
    // Kept in a QPointer, so showHeader does nothing once the cell is gone.
    m_headerCell = cell;
    showHeader();
    return cell;
}

void PageContentViewController::showHeader()
{
    // The picked picture goes to the cell only after a pick; otherwise a null image is passed.
    if (m_headerCell)
        m_headerCell->showPage(m_currentPage, m_isShouldReloadProfile ? m_profileImage : QImage());
}

void PageContentViewController::pageLikeButtonPressed()
{
    const std::shared_ptr<Page> page = m_currentPage;
    // Does nothing until the page has been read with a non-zero id.
    if (!page || page->pID.value_or(0) == 0)
        return;
    const qint32 before = page->pLikeID.value_or(0);
    const ProfileHeader::PageLikeChange change = ProfileHeader::pageLikeToggled(before, m_pageLikeID);
    page->pLikeID = change.likeId;
    // The member joins or leaves the page's members with the like.
    const int membersBefore = page->pNumberLikes.value_or(0);
    // The member count never drops below 0: unliking at 0 members leaves 0.
    page->pNumberLikes = qMax(0, membersBefore + (change.like ? 1 : -1));
    showHeader();
    // A page's like is taken with any answer the site does not refuse (no "like" in it), so it
    // has its own operation; its failure is told as every like's is, after the member left too.
    const QPointer<PageContentViewController> self(this);
    const ActionOutcome pressed(this);
    const QString title = Html::plainText(page->pTitle.value_or(QString())).trimmed();
    // A page without a title is called "the page" in the failure notice.
    const QString pageName = title.isEmpty() ? QStringLiteral("the page") : title;
    Api::call<PeopleRequests::Outcome>(
        PageManager::likeOperation(page->pID.value_or(0), change.like), MemberSession::context(),
        [self](const PeopleRequests::Outcome &) {
            // The answer may come after the screen is gone. The QPointer checks skip the screen
            // then, but the failure is still told.
            if (self)
                emit self->likeFinished(true);
        },
        [self, pressed, page, change, before, membersBefore, pageName](const Api::Error &error) {
            qCWarning(lcPeople).noquote() << "Page like failed:" << error.description;
            if (self)
                self->likeRefused(page, change.likeId, before, membersBefore);
            LikeController::shared().tellFailure({self.data(), LikeController::Telling::Way::Notice, pageName}, pressed,
                                                 change.like, Api::siteWords(error));
            if (self)
                emit self->likeFinished(false);
        });
}

void PageContentViewController::likeRefused(const std::shared_ptr<Page> &page, qint32 sent, qint32 before,
                                            int membersBefore)
{
    // Only a button that still shows this change goes back; a later tap or a new page stays.
    if (page != m_currentPage || page->pLikeID.value_or(0) != sent)
        return;
    // Example: a like moves the id from 0 to 7 with 3 members. A refusal that still finds 7 shown
    // restores 0 and 3.
    page->pLikeID = before;
    page->pNumberLikes = membersBefore;
    showHeader();
}

void PageContentViewController::memberButtonPressed()
{
    // This button and the two below do nothing before the page is read, and each opens its screen
    // through the wall.
    if (m_currentPage)
        m_wall->open(Routes::memberList(QStringLiteral("PageView"), m_currentPage->pID.value_or(0), 0));
}

void PageContentViewController::statusButtonPressed()
{
    if (m_currentPage)
        m_wall->open(Routes::pageStatusComposer(m_currentPage, SessionState::shared().userGlobal));
}

void PageContentViewController::uploadpPhotoButtonPressed()
{
    if (m_currentPage)
        m_wall->open(Routes::pagePhotoComposer(m_currentPage, SessionState::shared().userGlobal));
}

void PageContentViewController::profileButtonPressed()
{
    // The picked picture is shown on this screen only; nothing is sent to the site, so only the
    // page's owner is offered the pick.
    if (!isOwnedByMember())
        return;
    QPointer<PageContentViewController> self(this);
    // One picture is picked from the library. An empty pick or a null image leaves the header as
    // it was.
    ImagePicker::present(ImagePicker::Source::PhotoLibrary, 1, this, [self](const QList<QImage> &images) {
        if (!self || images.isEmpty() || images.first().isNull())
            return;
        self->m_profileImage = images.first();
        self->m_isShouldReloadProfile = true;
        self->showHeader();
    });
}

void PageContentViewController::backButtonPressed()
{
    // A pushed screen pops itself; otherwise the back button opens the left side panel.
    if (m_isNeededToPushBack) {
        if (NavigationController *navigation = navigationController())
            navigation->popViewController(true);
        return;
    }
    if (SidePanelController *panels = sidePanelController())
        panels->showLeftPanel(true);
}
