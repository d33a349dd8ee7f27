// The page list and the page screen against the fixture site: the list's paging and its reload at
// every appearance, the page read before its wall with the page's own callback, the like button
// and its undo, the members button, posting and deleting as the page's owner only, the wall rows'
// heights, taps and actions, and a refresh while old rows are still tapped.
#include "core/apiverdict.h"
#include "core/entitystore.h"
#include "core/sessionstate.h"
#include "feed/customfeedcell.h"
#include "feed/feedscreens.h"
#include "feed/statusviewcontroller.h"
#include "fixture-site/area_events.h"
#include "fixture-site/area_pages.h"
#include "people/pagecontentviewcontroller.h"
#include "people/pageviewcontroller.h"
#include "people/peoplescreens.h"
#include "people/profiletabs.h"
#include "peopletesting.h"
#include "photos/photoscreens.h"
#include "platform/notificationcenter.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/pagedlist.h"
#include "shell/textlabel.h"
#include "support/failuretable.h"
#include "support/onscreen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QtMath>

using namespace peopletesting;
using namespace fixture::pages;

namespace {

const QString GetAllPage = QStringLiteral("accountapi.getAllPage");
const QString GetItem = QStringLiteral("accountapi.getItem");

QStringList asked(const fixture::FixtureSite &site, const QString &method, const QString &key)
{
    QStringList values;
    for (const fixture::Request &request : site.requestsFor(method))
        values << request.param(key);
    return values;
}

// The page's and the wall's requests (and likes) the site saw, in order; the album list and the
// pictures ask for their own.
QStringList methods(const fixture::FixtureSite &site)
{
    static const QStringList pageMethods{GetItem, GetFeed, QStringLiteral("accountapi.like"),
                                         QStringLiteral("accountapi.unlike")};
    QStringList seen;
    for (const fixture::Request &request : site.requests()) {
        if (pageMethods.contains(request.method()))
            seen << request.method();
    }
    return seen;
}

std::shared_ptr<Feed> itemOfType(const FeedList &feeds, const QString &type)
{
    for (const std::shared_ptr<Feed> &feed : feeds) {
        if (feed->fType == type)
            return feed;
    }
    return nullptr;
}

} // namespace

class TestPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = start(QStringLiteral("pages-token"), &m_member);
        QVERIFY(m_site);
        FeedScreens::registerScreens();
        PhotoScreens::registerScreens();
        PeopleScreens::registerScreens();
    }

    void init()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        m_alerts.clear();
    }

    void cleanup() { m_stacks.clear(); }

    // The list pages through every page; an empty page past the end keeps the rows.
    void listPaging()
    {
        auto *list = new PageViewController;
        m_stacks.push_back(std::make_unique<screentesting::Stack>(list));
        QVERIFY(!list->pageTableView()->isVisibleTo(list));
        QVERIFY(list->activityIndicator()->isAnimating());
        QTRY_COMPARE(list->newPages().size(), PageSize);
        QVERIFY(list->pageTableView()->isVisibleTo(list));
        QVERIFY(!list->activityIndicator()->isAnimating());
        QCOMPARE(list->pageTableView()->numberOfSections(), PageSize);
        QCOMPARE(list->page(), 2);

        list->insertRowAtBottom();
        QTRY_COMPARE(list->newPages().size(), 2 * PageSize);
        list->insertRowAtBottom();
        QTRY_COMPARE(list->newPages().size(), PageCount);
        list->insertRowAtBottom();
        QTRY_COMPARE(asked(*m_site, GetAllPage, "page"), (QStringList{"1", "2", "3", "4"}));
        QTest::qWait(100);
        QCOMPARE(list->newPages().size(), PageCount);

        // A pull replaces the rows with page 1; the next scroll asks page 2.
        list->insertRowAtTop();
        QTRY_COMPARE(list->newPages().size(), PageSize);
        m_site->clearRequests();
        list->insertRowAtBottom();
        QTRY_COMPARE(list->newPages().size(), 2 * PageSize);
        QCOMPARE(asked(*m_site, GetAllPage, "page"), QStringList{"2"});
    }

    // A failed first page stops the spinner and says so; a pull tries again.
    void listFailure()
    {
        m_site->scriptNext(GetAllPage, fixture::Response::text("down", 500));
        auto *list = new PageViewController;
        m_stacks.push_back(std::make_unique<screentesting::Stack>(list));
        QTRY_VERIFY(!list->activityIndicator()->isAnimating());
        QVERIFY(list->newPages().isEmpty());
        QVERIFY(list->footerLabel()->isVisibleTo(list));
        QCOMPARE(list->footerLabel()->text(), PagedList::FailureText);
        list->insertRowAtTop();
        QTRY_COMPARE(list->newPages().size(), PageSize);
        QVERIFY(!list->footerLabel()->isVisibleTo(list));
    }

    // Titles are decoded, categories shown as sent; a tap pushes the page, and coming back reads
    // the list again from page 1 behind the spinner.
    void listRowsAndComingBack()
    {
        auto *list = new PageViewController;
        m_stacks.push_back(std::make_unique<screentesting::Stack>(list));
        QTRY_COMPARE(list->newPages().size(), PageSize);
        auto *cell = static_cast<PageCell *>(list->pageTableView()->cellForRow(IndexPath{0, 0}));
        QVERIFY(cell);
        QCOMPARE(list->newPages().constFirst()->fullTitle(), QStringLiteral("Harbour Bakery & Tea Room"));
        // The title takes the room up to 8 points short of the arrow, on two lines where one is
        // too short, whole; the category follows under it, inside the row.
        const QRect line = cell->pageNameLabel()->geometry();
        QCOMPARE(line.right() + 1 + 8, cell->arrowImageView()->x());
        QCOMPARE(cell->pageNameLabel()->text(), QStringLiteral("Harbour Bakery & Tea Room"));
        const QRect drawn =
            QFontMetrics(PageCell::titleFont())
                .boundingRect(QRect(0, 0, line.width(), 1000), Qt::TextWordWrap, cell->pageNameLabel()->text());
        QVERIFY2(drawn.height() <= line.height(),
                 qPrintable(QStringLiteral("%1 in %2").arg(drawn.height()).arg(line.height())));
        QVERIFY(cell->pageTitleLabel()->y() > line.bottom());
        QVERIFY(cell->pageTitleLabel()->geometry().bottom() < cell->height());
        list->pageTableView()->scrollToRow({7, 0}, TableView::ScrollPosition::Top, false);
        cell = static_cast<PageCell *>(list->pageTableView()->cellForRow(IndexPath{7, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->pageNameLabel()->text(), QStringLiteral("The Corner Café"));
        QCOMPARE(cell->pageTitleLabel()->text(), QStringLiteral("Food & Drink"));
        list->pageTableView()->scrollToRow({0, 0}, TableView::ScrollPosition::Top, false);

        QSignalSpy routes(list, &PageViewController::routeOpened);
        list->didSelectRow(list->pageTableView(), IndexPath{1, 0});
        QCOMPARE(routes.size(), 1);
        const Route route = routes.first().first().value<Route>();
        QCOMPARE(route.presentation, Route::Presentation::Push);
        QCOMPARE(route.values.value(RouteKeys::CurrentPageID).toInt(), OtherPageId);
        QCOMPARE(route.values.value(RouteKeys::IsNeededToPushBack).toBool(), true);
        auto *page = qobject_cast<PageContentViewController *>(m_stacks.back()->top());
        QVERIFY(page);
        QCOMPARE(page->currentPageID(), OtherPageId);
        QVERIFY(page->isNeededToPushBack());
        QVERIFY(waitForAnswer(page->wall()));

        m_site->clearRequests();
        page->backButtonPressed();
        m_stacks.back()->navigation->finishTransition();
        QCOMPARE(m_stacks.back()->top(), list);
        QVERIFY(!list->pageTableView()->isVisibleTo(list));
        QVERIFY(list->newPages().isEmpty());
        QTRY_COMPARE(list->newPages().size(), PageSize);
        QCOMPARE(asked(*m_site, GetAllPage, "page"), QStringList{"1"});
    }

    // The page first, then wall page 1 with the page's callback written out in full; coming back
    // to the screen reads nothing again.
    void pageThenWall()
    {
        auto *screen = open(OwnPageId);
        QCOMPARE(methods(*m_site), (QStringList{GetItem, GetFeed}));
        const fixture::Request item = m_site->requestsFor(GetItem).constFirst();
        QCOMPARE(item.param("module"), QStringLiteral("pages"));
        QCOMPARE(item.param("item_id"), QString::number(OwnPageId));
        const fixture::Request wall = m_site->requestsFor(GetFeed).constFirst();
        QCOMPARE(wall.param("page"), QStringLiteral("1"));
        const QJsonObject callback = QJsonDocument::fromJson(wall.part("callback")->data).object();
        QCOMPARE(callback.value("item_id").toString(), QString::number(OwnPageId));
        QVERIFY(callback.contains("extra"));
        QCOMPARE(wall.part("callback")->data, QJsonDocument(callback).toJson(QJsonDocument::Indented));
        QCOMPARE(screen->callBackData(), wall.part("callback")->data);

        QVERIFY(screen->pageFeedTableView()->isVisibleTo(screen));
        QCOMPARE(screen->pageFeedTableView()->numberOfSections(), 1 + 6);
        ProfileHeaderCell *header = screen->headerCell();
        QVERIFY(header);
        QCOMPARE(onscreen::shownTip(header->userNameLabel()->toolTip()), QStringLiteral("Harbour Bakery & Tea Room"));
        QVERIFY(header->userNameLabel()->text().startsWith(QStringLiteral("Harbour Bak")));
        QCOMPARE(header->likeButton()->title(), QStringLiteral("Unlike"));
        QCOMPARE(header->memberButton()->title(),
                 QStringLiteral("Members (%1)").arg(fixture::pages::memberIdsOf(OwnPageId).size()));
        // The members button ends where the name ends, short of the row's edge, beside the like
        // button; its title fits it.
        const QRect members = header->memberButton()->geometry();
        QCOMPARE(members.right(), header->userNameLabel()->geometry().right());
        QCOMPARE(header->width() - 1 - members.right(), 10);
        QVERIFY(header->likeButton()->geometry().right() < members.left());
        QVERIFY(QFontMetrics(header->memberButton()->font()).horizontalAdvance(header->memberButton()->title()) <
                members.width());
        // The bar names the page: decoded, ending in an ellipsis where the bar is too narrow.
        const QString barTitle = screen->backButton()->title();
        QVERIFY2(barTitle == QStringLiteral("Harbour Bakery & Tea Room") ||
                     (barTitle.startsWith(QStringLiteral("Harbour Bakery")) && barTitle.endsWith(QChar(0x2026))),
                 qPrintable(barTitle));
        QVERIFY(!screen->wall()->noFeedLabel()->isVisibleTo(screen));

        m_site->clearRequests();
        m_stacks.back()->navigation->pushViewController(new ViewController, false);
        m_stacks.back()->navigation->popViewController(false);
        QTest::qWait(100);
        QVERIFY(m_site->requestsFor(GetItem).isEmpty());
        QVERIFY(m_site->requestsFor(GetFeed).isEmpty());

        // The next scroll asks wall page 2 with the same callback.
        screen->insertRowAtBottom();
        QVERIFY(waitForAnswer(screen->wall()));
        QCOMPARE(asked(*m_site, GetFeed, "page"), QStringList{"2"});
        QCOMPARE(m_site->requestsFor(GetFeed).constFirst().part("callback")->data, screen->callBackData());
        QCOMPARE(screen->wall()->currentFeeds().size(), 9);
    }

    // An empty wall, or a page without a callback, shows "No Feeds Found" under the header.
    void emptyWalls_data()
    {
        QTest::addColumn<int>("pageId");
        QTest::addColumn<bool>("asksWall");
        QTest::addRow("empty wall") << EmptyWallPageId << true;
        QTest::addRow("no callback") << NoCallbackPageId << false;
    }
    void emptyWalls()
    {
        QFETCH(int, pageId);
        QFETCH(bool, asksWall);
        auto *screen = open(pageId);
        QCOMPARE(m_site->requestsFor(GetFeed).size(), asksWall ? 1 : 0);
        QCOMPARE(screen->pageFeedTableView()->numberOfSections(), 1);
        QVERIFY(screen->wall()->noFeedLabel()->isVisibleTo(screen));
        QCOMPARE(screen->wall()->noFeedLabel()->text(), QStringLiteral("  No Feeds Found"));
        QVERIFY(screen->headerCell());
        if (pageId == EmptyWallPageId)
            QCOMPARE(screen->currentPage()->pImageUrl, QStringLiteral(""));
    }

    // A wall answer with a list replaces the rows, an empty list too; one without a list, a
    // refusal or a failure keeps them, and on a first load says the wall failed, never that it is
    // empty.
    void wallAnswers_data() { testsupport::addListAnswerRows(); }
    void wallAnswers()
    {
        QFETCH(fixture::Response, answer);
        QFETCH(bool, listed);
        auto *screen = open(OwnPageId);
        ProfileWall *wall = screen->wall();
        QCOMPARE(wall->currentFeeds().size(), 6);
        m_site->scriptNext(GetFeed, answer);
        screen->insertRowAtTop();
        QVERIFY(waitForAnswer(wall));
        QCOMPARE(wall->currentFeeds().size(), listed ? 0 : 6);
        QCOMPARE(screen->pageFeedTableView()->numberOfSections(), 1 + (listed ? 0 : 6));
        QCOMPARE(wall->noFeedLabel()->isVisibleTo(screen), listed);

        m_site->scriptNext(GetFeed, answer);
        auto *other = open(OtherPageId);
        QVERIFY(other->wall()->currentFeeds().isEmpty());
        QVERIFY(other->wall()->noFeedLabel()->isVisibleTo(other));
        QCOMPARE(other->wall()->noFeedLabel()->text(),
                 listed ? QStringLiteral("  No Feeds Found") : PagedList::FailureText);
    }

    // A like restores the id the site gave, an unlike stores 0; a refusal puts the button back.
    // The members count follows at once: the member joins with a like and leaves with an unlike.
    void likeButton_data()
    {
        QTest::addColumn<int>("pageId");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<int>>("likeIds");
        QTest::addColumn<QList<int>>("membersChange");
        QTest::addColumn<QStringList>("sent");
        QTest::addRow("not liked") << OtherPageId << QStringList{"Unlike", "Like"} << QList<int>{1, 0}
                                   << QList<int>{1, 0} << QStringList{"accountapi.like", "accountapi.unlike"};
        QTest::addRow("liked 7") << LikedSevenPageId << QStringList{"Like", "Unlike"} << QList<int>{0, 7}
                                 << QList<int>{-1, 0} << QStringList{"accountapi.unlike", "accountapi.like"};
    }
    void likeButton()
    {
        QFETCH(int, pageId);
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, likeIds);
        QFETCH(QList<int>, membersChange);
        QFETCH(QStringList, sent);
        auto *screen = open(pageId);
        m_site->clearRequests();
        QSignalSpy finished(screen, &PageContentViewController::likeFinished);
        const int members = int(fixture::pages::memberIdsOf(pageId).size());
        for (int i = 0; i < 2; ++i) {
            screen->headerCell()->likeButton()->click();
            QCOMPARE(screen->headerCell()->likeButton()->title(), titles.at(i));
            QCOMPARE(screen->currentPage()->pLikeID, likeIds.at(i));
            QCOMPARE(screen->headerCell()->memberButton()->title(),
                     QStringLiteral("Members (%1)").arg(members + membersChange.at(i)));
            QTRY_COMPARE(finished.size(), i + 1);
            QCOMPARE(finished.last().first().toBool(), true);
        }
        QCOMPARE(methods(*m_site), sent);
        // Other screens' requests (a poll, a late page of the wall) may come between on a busy machine.
        const QList<fixture::Request> requests = m_site->requests();
        const auto tap = std::find_if(requests.cbegin(), requests.cend(), [&](const fixture::Request &request) {
            return request.method() == sent.constFirst();
        });
        QVERIFY(tap != requests.cend());
        QCOMPARE(tap->param("type"), QStringLiteral("pages"));
        QCOMPARE(tap->param("item_id"), QString::number(pageId));
        // Redrawing the header keeps what the last tap set; the members count stays.
        screen->wall()->reloadHeader();
        QCOMPARE(screen->headerCell()->likeButton()->title(), titles.last());
        QCOMPARE(screen->headerCell()->memberButton()->title(), QStringLiteral("Members (%1)").arg(members));
    }

    void refusedLikeIsUndone()
    {
        auto *screen = open(RefusingPageId);
        QSignalSpy finished(screen, &PageContentViewController::likeFinished);
        const int members = screen->currentPage()->pNumberLikes.value_or(0);
        screen->pageLikeButtonPressed();
        QCOMPARE(screen->headerCell()->likeButton()->title(), QStringLiteral("Unlike"));
        QCOMPARE(screen->currentPage()->pNumberLikes, members + 1);
        QVERIFY(finished.wait(testsupport::EventTimeoutMs));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(screen->headerCell()->likeButton()->title(), QStringLiteral("Like"));
        QCOMPARE(screen->currentPage()->pLikeID, 0);
        QCOMPARE(screen->currentPage()->pNumberLikes, members);
        // The member is told.
        QVERIFY(Notice::current(screen));
        QCOMPARE(Notice::current(screen)->text(), Api::FailureNotice);
    }

    void membersButton()
    {
        auto *screen = open(OtherPageId);
        QSignalSpy routes(screen->wall(), &ProfileWall::routeOpened);
        screen->headerCell()->memberButton()->click();
        QCOMPARE(routes.size(), 1);
        const Route route = routes.first().first().value<Route>();
        QCOMPARE(route.screen, ScreenNames::MemberViewController);
        QCOMPARE(route.values.value(RouteKeys::SuperView).toString(), QStringLiteral("PageView"));
        QCOMPARE(route.values.value(RouteKeys::CurrentPageId).toInt(), OtherPageId);
        QCOMPARE(m_stacks.back()->top()->metaObject()->className(), "MemberViewController");
    }

    // Both post buttons open the composer on the page's wall; only the page's owner posts as the
    // page, and only the owner is offered "Delete".
    void postingAndDeleteAsOwner_data()
    {
        QTest::addColumn<int>("pageId");
        QTest::addColumn<bool>("owner");
        QTest::addRow("own page") << OwnPageId << true;
        QTest::addRow("another member's page") << OtherPageId << false;
    }
    void postingAndDeleteAsOwner()
    {
        QFETCH(int, pageId);
        QFETCH(bool, owner);
        auto *screen = open(pageId);
        QCOMPARE(screen->isOwnedByMember(), owner);
        screen->headerCell()->statusButton()->click();
        auto *composer = qobject_cast<StatusViewController *>(m_stacks.back()->top());
        QVERIFY(composer);
        QCOMPARE(composer->parentViewString(), QStringLiteral("PageProfile"));
        QCOMPARE(composer->ownsPage(), owner);
        m_stacks.back()->navigation->popViewController(false);

        QSignalSpy routes(screen->wall(), &ProfileWall::routeOpened);
        screen->headerCell()->sharePhotoButton()->click();
        QCOMPARE(routes.size(), 1);
        QCOMPARE(routes.first().first().value<Route>().values.value(RouteKeys::ParentViewString).toString(),
                 QStringLiteral("PageProfile"));

        const std::shared_ptr<Feed> first = screen->wall()->currentFeeds().constFirst();
        QCOMPARE(screen->wall()->sheetButtons(*first).contains(Phrases::decodedPhrase(QStringLiteral("feed.delete"))),
                 owner);
        QVERIFY(screen->wall()->sheetButtons(*first).contains(Phrases::decodedPhrase(QStringLiteral("feed.report"))));
    }

    // A picture picked for the page shows in the header at once (it is never sent); only the
    // page's owner is offered the pick.
    void pagePicture_data()
    {
        QTest::addColumn<int>("pageId");
        QTest::addColumn<bool>("owner");
        QTest::addRow("own page") << OwnPageId << true;
        QTest::addRow("another member's page") << OtherPageId << false;
    }
    void pagePicture()
    {
        QFETCH(int, pageId);
        QFETCH(bool, owner);
        screentesting::PickerDouble picker;
        picker.pictures = screentesting::pictures(1);
        auto *screen = open(pageId);
        m_site->clearRequests();
        screen->headerCell()->profileButton()->click();
        QCOMPARE(screen->isShouldReloadProfile(), owner);
        QTest::qWait(50);
        QVERIFY(m_site->requestsFor(QStringLiteral("accountapi.uploadProfilePic")).isEmpty());
    }

    // A tapped picture lays the photo viewer over the page screen.
    void photoViewer()
    {
        auto *screen = open(OwnPageId);
        const std::shared_ptr<Feed> single = screen->wall()->currentFeeds().constFirst();
        screen->wall()->photoTappedWith(single->fImage.value_or(QString()), single);
        QVERIFY(screen->wall()->photoViewerController());
        QCOMPARE(screen->wall()->photoViewerController()->parentWidget(), screen);
    }

    // The page wall sizes rows by type: one picture 360, several 405, a link 220, any other type
    // (an "advancedphoto" too) 159; a status adds its height less 5.
    void rowHeights()
    {
        const QString status = QStringLiteral("Opening hours over the holidays: seven till two, every day but "
                                              "Monday. Orders for cakes by Thursday, please.");
        const auto item = [this, &status](int index, const QString &type, int pictures, bool withStatus) {
            QJsonObject item = fixture::events::wallItem(*m_site, 8700 + index, 6700 + index, type, index);
            QJsonArray images;
            for (int j = 0; j < pictures; ++j)
                images.append(QStringLiteral("pic:page-height-%1-%2").arg(index).arg(j));
            item.insert(QStringLiteral("feed_image"), images);
            item.insert(QStringLiteral("feed_status"), withStatus ? status : QString());
            return item;
        };
        QJsonObject longHeadline = item(9, QStringLiteral("user_status"), 0, true);
        longHeadline.insert(
            QStringLiteral("title_phrase"),
            QStringLiteral("Harbour Bakery shared Priya Raman-Whitfield's photo of the harbour on Priya "
                           "Raman-Whitfield's wall for the summer"));
        m_site->scriptNext(GetFeed,
                           fixture::Response::output(QJsonArray{
                               item(1, QStringLiteral("photo"), 1, false),
                               item(2, QStringLiteral("photo"), 1, true),
                               item(3, QStringLiteral("photo"), 3, false),
                               item(4, QStringLiteral("link"), 1, true),
                               item(5, QStringLiteral("advancedphoto"), 1, false),
                               item(6, QStringLiteral("advancedphoto"), 1, true),
                               item(7, QStringLiteral("user_status"), 0, true),
                               item(8, QStringLiteral("event"), 0, false),
                               longHeadline,
                           }));
        auto *screen = open(OwnPageId);
        TableView *table = screen->pageFeedTableView();
        QCOMPARE(screen->wall()->currentFeeds().size(), 9);
        QCOMPARE(screen->wall()->heightForRow(table, IndexPath{0, 0}), 160);
        const qreal statusHeight = FeedLayout::statusHeight(status);
        QVERIFY(statusHeight > 0);
        const QList<qreal> expected{360,
                                    360 + statusHeight - 5,
                                    405,
                                    220 + statusHeight - 5,
                                    159,
                                    159 + statusHeight - 5,
                                    159 + statusHeight - 5,
                                    159};
        QList<qreal> heights;
        for (int section = 1; section <= 8; ++section)
            heights << screen->wall()->heightForRow(table, IndexPath{section, 0});
        QCOMPARE(heights, expected);
        // The cell is drawn at the height the table reserves.
        table->scrollToRow(IndexPath{6, 0}, TableView::ScrollPosition::Top, false);
        QTRY_VERIFY(table->cellForRow(IndexPath{6, 0}));
        QCOMPARE(table->cellForRow(IndexPath{6, 0})->height(), qCeil(expected.at(5)));

        // A headline of four lines takes the room it needs: the row grows by it, and its date line
        // stays clear of the status.
        const qreal longRow = screen->wall()->heightForRow(table, IndexPath{9, 0});
        QVERIFY(longRow > expected.at(5));
        table->scrollToRow(IndexPath{9, 0}, TableView::ScrollPosition::Top, false);
        QTRY_VERIFY(table->cellForRow(IndexPath{9, 0}));
        auto *cell = qobject_cast<CustomFeedCell *>(table->cellForRow(IndexPath{9, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->height(), qCeil(longRow));
        QVERIFY(cell->feedDate()->geometry().bottom() < cell->feedStatusLabel()->y());
        QVERIFY(cell->feedStatusLabel()->geometry().bottom() < cell->likeAndCommentView()->y());
        QCOMPARE(cell->likeAndCommentView()->geometry().bottom() + 1, cell->feedDate()->parentWidget()->height());
    }

    // Statuses, pictures and comments on the page open their comments; a shared link opens as it
    // is; an event its own screen.
    void rowTaps_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("screen");
        QTest::addRow("page comment") << "pages_comment" << ScreenNames::CommentViewController;
        QTest::addRow("status") << "user_status" << ScreenNames::CommentViewController;
        QTest::addRow("photo") << "photo" << ScreenNames::CommentViewController;
        QTest::addRow("link") << "link" << ScreenNames::WebViewWithBackController;
        QTest::addRow("event") << "event" << ScreenNames::EventItemViewController;
    }
    void rowTaps()
    {
        QFETCH(QString, type);
        QFETCH(QString, screen);
        auto *page = open(OwnPageId);
        const FeedList feeds = page->wall()->currentFeeds();
        const std::shared_ptr<Feed> feed = itemOfType(feeds, type);
        QVERIFY(feed);
        QSignalSpy routes(page->wall(), &ProfileWall::routeOpened);
        page->wall()->didSelectRow(page->pageFeedTableView(), IndexPath{int(feeds.indexOf(feed)) + 1, 0});
        QCOMPARE(routes.size(), 1);
        const Route route = routes.first().first().value<Route>();
        QCOMPARE(route.screen, screen);
        if (type == QLatin1StringView("link")) {
            const QString link = route.values.value(RouteKeys::LinkForWebView).toString();
            QCOMPARE(link, QStringLiteral("https://elsewhere.example/bread?id=4"));
        }
    }

    // Deleting the third item removes its section and sends its item id; a like in a cell stays
    // with its item.
    void deleteAndLike()
    {
        auto *screen = open(OwnPageId);
        ProfileWall *wall = screen->wall();
        const std::shared_ptr<Feed> third = wall->currentFeeds().at(2);
        wall->reportButtonPressedAtFeed(third);
        QCOMPARE(m_alerts.last().otherButtons.constFirst(), Phrases::decodedPhrase(QStringLiteral("feed.delete")));
        m_alerts.tapButton(Phrases::decodedPhrase(QStringLiteral("feed.delete")));
        QCOMPARE(wall->currentFeeds().size(), 5);
        QVERIFY(!wall->currentFeeds().contains(third));
        QCOMPARE(screen->pageFeedTableView()->numberOfSections(), 6);
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.deleteFeed")).size(), 1);
        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.deleteFeed")).constFirst();
        QCOMPARE(request.param("item_id"), QString::number(third->fItemID.value_or(0)));
        QVERIFY(request.param("item_id") != QString::number(third->fID.value_or(0)));
        QTRY_COMPARE(wall->currentFeeds().size(), 5);
        QTest::qWait(100);
        QCOMPARE(wall->currentFeeds().size(), 5);

        const std::shared_ptr<Feed> first = wall->currentFeeds().constFirst();
        wall->likeButtonPressedWithNumberLikes(9, 0, first);
        QCOMPARE(first->fNumberLikes, 9);
        screen->pageFeedTableView()->reloadData();
        QCOMPARE(first->fNumberLikes, 9);
    }

    // A pull reads the page again and replaces the rows with wall page 1; rows tapped meanwhile
    // act on nothing that is gone.
    void refreshWhileOldRowsAreTapped()
    {
        auto *screen = open(OwnPageId);
        ProfileWall *wall = screen->wall();
        screen->insertRowAtBottom();
        QVERIFY(waitForAnswer(wall));
        const FeedList old = wall->currentFeeds();
        QCOMPARE(old.size(), 9);
        m_site->clearRequests();

        m_site->scriptNext(GetItem, latePage(OwnPageId, 300));
        screen->insertRowAtTop();
        // Old rows stay tappable until the answer.
        for (int section = 1; section <= 9; ++section) {
            screen->pageFeedTableView()->cellForRow(IndexPath{section, 0});
            wall->heightForRow(screen->pageFeedTableView(), IndexPath{section, 0});
        }
        wall->likeButtonPressedWithNumberLikes(3, 8, old.last());
        wall->commentButtonPressedAtFeedIndex(8, old.last());
        while (m_stacks.back()->top() != screen)
            m_stacks.back()->navigation->popViewController(false);
        QVERIFY(waitForAnswer(wall));
        QCOMPARE(methods(*m_site), (QStringList{GetItem, GetFeed}));
        QCOMPARE(wall->currentFeeds().size(), 6);
        // Actions on rows that went are dropped.
        wall->deleteFeed(old.last());
        wall->commentButtonPressedAtFeedIndex(8, old.last());
        QCOMPARE(wall->currentFeeds().size(), 6);
        QCOMPARE(m_stacks.back()->top(), screen);

        m_site->clearRequests();
        screen->insertRowAtBottom();
        QVERIFY(waitForAnswer(wall));
        QCOMPARE(asked(*m_site, GetFeed, "page"), QStringList{"2"});
    }

    void newPostReadsThePageAgain()
    {
        auto *screen = open(OtherPageId);
        m_site->clearRequests();
        NotificationCenter::defaultCenter().post(QStringLiteral("StatusUploaded"));
        QVERIFY(waitForAnswer(screen->wall()));
        QCOMPARE(methods(*m_site), (QStringList{GetItem, GetFeed}));
        QCOMPARE(asked(*m_site, GetFeed, "page"), QStringList{"1"});
    }

    // Tabs: the wall tab while chosen changes nothing; photos shows the page's albums.
    void tabs()
    {
        auto *screen = open(OtherPageId);
        ProfileTabs *tabs = screen->tabs();
        tabs->wallButtonPressed();
        QVERIFY(screen->pageFeedTableView()->isVisibleTo(screen));
        tabs->photoButtonPressed();
        QCOMPARE(tabs->buttonPressedIndex(), int(ProfileTabs::Photos));
        QVERIFY(!screen->pageFeedTableView()->isVisibleTo(screen));
        QVERIFY(screen->listAlbumViewController());
        QVERIFY(screen->listAlbumViewController()->isVisibleTo(screen));
    }

    // The wall tab is chosen from the start: a tap on it before the first answer keeps the wall
    // hidden under the spinner.
    void wallTabChosenFromTheStart()
    {
        m_site->scriptNext(GetItem, latePage(OtherPageId, 500));
        auto *screen = new PageContentViewController;
        screen->setCurrentPageID(OtherPageId);
        screen->setIsNeededToPushBack(true);
        m_stacks.push_back(std::make_unique<screentesting::Stack>(screen));
        ProfileTabs *tabs = screen->tabs();
        QCOMPARE(tabs->buttonPressedIndex(), int(ProfileTabs::Wall));
        QCOMPARE(tabs->backgroundOf(ProfileTabs::Wall), QStringLiteral("blue_button_bg.png"));
        tabs->wallButtonPressed();
        QVERIFY(!screen->pageFeedTableView()->isVisibleTo(screen));
        QVERIFY(screen->wall()->activityIndicator()->isAnimating());
        QVERIFY(waitForAnswer(screen->wall()));
        QVERIFY(screen->pageFeedTableView()->isVisibleTo(screen));
    }

    // Opened from the menu (the centre panel), back opens the left panel.
    void backFromTheCentre()
    {
        SidePanelController panels;
        panels.resize(ViewController::DefaultSize);
        auto *screen = new PageContentViewController;
        screen->setCurrentPageID(OtherPageId);
        screen->setIsNeededToPushBack(false);
        panels.setLeftPanel(new ViewController);
        panels.setCenterPanel(screen);
        panels.show();
        QVERIFY(waitForAnswer(screen->wall()));
        screen->backButtonPressed();
        panels.finishTransition();
        QCOMPARE(panels.visiblePanel(), SidePanelController::Visible::Left);
    }

private:
    // The site's answer for the page, given after `delayMs`.
    fixture::Response latePage(int pageId, int delayMs) const
    {
        fixture::Request request;
        request.params.insert(QStringLiteral("item_id"), QString::number(pageId));
        fixture::Response answer = fixture::pages::pageItem(*m_site, request);
        answer.delayMs = delayMs;
        return answer;
    }

    PageContentViewController *open(int pageId)
    {
        auto *screen = new PageContentViewController;
        screen->setCurrentPageID(pageId);
        screen->setIsNeededToPushBack(true);
        m_stacks.push_back(std::make_unique<screentesting::Stack>(screen));
        if (!waitForAnswer(screen->wall()))
            qWarning("the wall did not answer");
        return screen;
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
    std::shared_ptr<User> m_member;
    std::vector<std::unique_ptr<screentesting::Stack>> m_stacks;
    RecordingAlertPresenter m_alerts;
};

QUORVIA_TEST_MAIN(TestPages)
#include "tst_pages.moc"
