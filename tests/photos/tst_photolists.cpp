// The album list and the photo grid against the fixture site: what each mode asks for, paging,
// refresh and load-more, the empty text, failures, the recent-photos row, opening the grid and
// laying the viewer over it at the tapped photo.

#include "core/entitystore.h"
#include "core/phrases.h"
#include "core/routes.h"
#include "fixture-site/area_photos.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "photos/albumcell.h"
#include "photos/listalbumviewcontroller.h"
#include "photos/listphotoviewcontroller.h"
#include "photos/photogridcell.h"
#include "photos/photoscreens.h"
#include "photos/photoviewercontroller.h"
#include "platform/secretstore.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"
#include "shell/textlabel.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

// Registers Route with Qt's meta-type system, so the QVariant arguments that QSignalSpy records
// for routeOpened can be read back with value<Route>().
Q_DECLARE_METATYPE(Route)

namespace {

using Params = QMap<QString, QString>;

// Method names that requestsFor filters the fixture site's request log by; lastParams reads the
// latest request under the same name.
const QString GetAlbums = QStringLiteral("accountapi.getPhotoAlbums");
const QString GetPhotos = QStringLiteral("accountapi.getPhotos");
// View names that pick the album list's mode: Profile and PageView make it a paged, embedded list,
// while Sidebar (or any other name, as albumModes shows) makes it the site's whole list.
const QString Profile = Routes::PhotoViews::Profile;
const QString PageView = Routes::PhotoViews::Page;
const QString Sidebar = Routes::PhotoViews::Sidebar;
// Demo ids of a member and of a page; they reach the site as "user_id" "1" and "item_id" "2" in
// the expected params.
constexpr int DemoMember = 1;
constexpr int DemoPage = 2;

// A screen at the root of a shown, bar-less navigation stack.
template<class Screen> struct Shown
{
    // The screen pointer is kept only to reach the screen; the navigation is held in a unique_ptr,
    // so it is destroyed when the Shown goes out of scope at the end of each test.
    explicit Shown(Screen *made)
        : screen(made)
        , navigation(std::make_unique<NavigationController>(made))
    {
        // With the navigation's own bar hidden, the table's y offset that albumModes compares
        // comes from the screen's own layout alone.
        navigation->setNavigationBarHidden(true);
        // DefaultSize is the phone size that the grid's widths are checked against (306 points of
        // table in gridGeometry).
        navigation->resize(ViewController::DefaultSize);
        // Shown for real, because QWidget::isVisible is true only when every ancestor is shown,
        // and the tests assert on visibility.
        navigation->show();
    }
    Screen *screen;
    std::unique_ptr<NavigationController> navigation;
};

// The indicator stops whether the first answer succeeded or failed (emptyAndFailedLists relies on
// the failure case). The null check comes first so a screen that has not made its indicator yet is
// retried, not dereferenced.
template<class Screen> void waitForFirstAnswer(Screen *screen)
{
    QTRY_VERIFY(screen->activityIndicator() && !screen->activityIndicator()->isAnimating());
}

// Ids in list order, so comparing two results also compares their order; a photo without an id
// counts as 0.
template<class Items> QList<qint32> photoIds(const Items &photos)
{
    QList<qint32> ids;
    for (const auto &photo : photos)
        ids << photo->pID.value_or(0);
    return ids;
}

}

class TestPhotoLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    // With no request logged, value(-1) returns a default Request, so the result is an empty map
    // rather than a crash. The token and method params are removed so comparisons cover only the
    // query's own fields.
    Params lastParams(const QString &method) const
    {
        Params params = m_site->requestsFor(method).value(m_site->requestsFor(method).size() - 1).params;
        params.remove(QStringLiteral("token"));
        params.remove(QStringLiteral("method"));
        return params;
    }

    // User, page and view are all set before the screen is shown, and albumModes checks that the
    // very first request already carries them; the helper returns only after the first answer.
    std::unique_ptr<Shown<ListAlbumViewController>> showAlbums(const QString &view, qint32 userId, qint32 pageId)
    {
        auto *screen = new ListAlbumViewController;
        screen->setSuperViewName(view);
        screen->setCurrentUserID(userId);
        screen->setCurrentPageID(pageId);
        auto shown = std::make_unique<Shown<ListAlbumViewController>>(screen);
        waitForFirstAnswer(screen);
        return shown;
    }

    // An album id of 0 with no name gives the recent-photos grid (recentModes and the back-button
    // title rely on it); a nonzero id shows that album.
    std::unique_ptr<Shown<ListPhotoViewController>> showGrid(const QString &view, qint32 userId, qint32 pageId,
                                                             qint32 albumId = 0, const QString &albumName = {})
    {
        auto *screen = new ListPhotoViewController;
        screen->setParentView(view);
        screen->setCurrentUserId(userId);
        screen->setCurrentPageId(pageId);
        screen->setCurrentAlbumID(albumId);
        screen->setCurrentAlbumName(albumName);
        auto shown = std::make_unique<Shown<ListPhotoViewController>>(screen);
        waitForFirstAnswer(screen);
        return shown;
    }

private slots:
    // Zero-length animations make each pushed or popped screen settle as soon as finishTransition
    // runs. The token is stored before the site starts, and lastParams strips it from every
    // request.
    void initTestCase()
    {
        Animations::setDurationScale(0);
        // Each request carries this value as "token", which lastParams strips again.
        SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("photo-lists-token"));
        m_site = testsupport::startSite();
        QVERIFY(m_site);
        // The demo phrases are loaded so the empty-list texts built with decodedPhrase match what
        // the screens show.
        Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
        // Registers the photo screens so RouteOpener::make and the route-driven pushes can build
        // them.
        PhotoScreens::registerScreens();
    }

    void cleanupTestCase()
    {
        // The site is stopped first; the short wait then lets queued events that reach it run out
        // before the process ends.
        m_site.reset();
        QTest::qWait(100);
    }

    // Every test starts with a quiet site, so request counts such as "size() == 2" count only that
    // test's own requests.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // The menu's photos entry opens the site's albums.
    void menuOpensTheSiteAlbums()
    {
        // The center panel's route is what the menu opens; the screen is made directly, never
        // shown, and deleted by the unique_ptr.
        const PanelRoutes panels = Routes::module(QStringLiteral("photo"), m_site->url());
        std::unique_ptr<ViewController> opened(RouteOpener::make(panels.center));
        auto *albums = qobject_cast<ListAlbumViewController *>(opened.get());
        QVERIFY(albums);
        QCOMPARE(albums->superViewName(), Sidebar);
    }

    // The site's album list, as the menu opens it, at the phone's size and twice it: the wheel,
    // the scroll bar, End and Page Down each bring the last album whole into view, above the
    // window's bottom edge.
    void theLastAlbumCanBeBroughtWholeIntoView_data()
    {
        // Eight rows: four ways of scrolling, each at the default size and at twice it.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QSize>("size");
        for (const QSize &size : {ViewController::DefaultSize, ViewController::DefaultSize * 2}) {
            for (const char *way : {"wheel", "scroll bar", "End", "Page Down"})
                QTest::addRow("%s, %dx%d", way, size.width(), size.height()) << QString::fromLatin1(way) << size;
        }
    }
    void theLastAlbumCanBeBroughtWholeIntoView()
    {
        QFETCH(QString, way);
        QFETCH(QSize, size);
        // The site's whole list, as the menu opens it, with no member or page.
        auto shown = showAlbums(Sidebar, 0, 0);
        ListAlbumViewController *screen = shown->screen;
        // Resized after the first answer, so the table is laid out at the larger size too.
        shown->navigation->resize(size);
        TableView *table = screen->albumTableView();
        // More than three albums are needed for the list to reach past the viewport at either
        // size.
        QTRY_VERIFY(table->isVisible() && screen->currentAlbums().size() > 3);
        const int last = int(screen->currentAlbums().size()) - 1;
        // Precondition: the last card starts out below the viewport, so the loop really has to
        // scroll. Each album is its own section, so IndexPath{last, 0} is the last album.
        QVERIFY(table->rectForRow(IndexPath{last, 0}).bottom() > table->viewport()->height());
        table->setFocus();
        // Scrolls one step at a time, at most 200 steps, until a step leaves the scroll bar where
        // it was; that is taken to be the end.
        for (int step = 0; step < 200; ++step) {
            const int before = table->verticalScrollBar()->value();
            if (way == QLatin1String("wheel")) {
                const QPoint at = table->viewport()->rect().center();
                // An angle delta of -120 on y is one notch of the wheel turned toward the user,
                // which scrolls the list down.
                QWheelEvent wheel(at, table->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(table->viewport(), &wheel);
            } else if (way == QLatin1String("scroll bar")) {
                table->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
            } else if (way == QLatin1String("End")) {
                QTest::keyClick(table, Qt::Key_End);
            } else {
                QTest::keyClick(table, Qt::Key_PageDown);
            }
            // Whatever the step set off (a reload of the list at its end) has settled.
            QTRY_VERIFY(!table->isLoadingMore() && !table->isRefreshing() && testsupport::clientIdle());
            // Compared only after the QTRY above, because a reload at the list's end can move the
            // scroll bar after the step itself.
            if (table->verticalScrollBar()->value() == before)
                break;
        }
        // The last card lies whole inside the list's viewport, and the viewport inside the window.
        const QRectF card = table->rectForRow(IndexPath{last, 0}).translated(0, -table->contentOffset());
        QVERIFY2(card.top() >= 0 && card.bottom() <= table->viewport()->height(),
                 qPrintable(QStringLiteral("card %1..%2, viewport %3")
                                .arg(card.top())
                                .arg(card.bottom())
                                .arg(table->viewport()->height())));
        // The viewport's bottom edge mapped into the window, so a viewport taller than the window
        // would fail even when the card fits inside the viewport.
        const QPoint viewportBottom =
            table->viewport()->mapTo(shown->navigation.get(), QPoint(0, table->viewport()->height()));
        QVERIFY2(
            viewportBottom.y() <= shown->navigation->height(),
            qPrintable(
                QStringLiteral("viewport ends at %1 of %2").arg(viewportBottom.y()).arg(shown->navigation->height())));
    }

    // Each row gives the params and album count of the first load and of one load-more. Paged
    // modes ask 10 per page and append, so a member goes from 10 to 20; the site mode sends no
    // params and returns as many albums as the demo has members both times.
    void albumModes_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("userId");
        QTest::addColumn<int>("pageId");
        QTest::addColumn<Params>("firstParams");
        QTest::addColumn<int>("firstCount");
        QTest::addColumn<Params>("moreParams");
        QTest::addColumn<int>("moreCount");
        // Number of albums the site-wide list holds in this fixture, used as the count both before
        // and after a load-more.
        const int siteAlbums = int(fixture::demoMembers().size());
        QTest::addRow("a member's, paged, inside the profile")
            << Profile << DemoMember << 0 << Params{{"user_id", "1"}, {"limit", "10"}, {"page", "1"}} << 10
            << Params{{"user_id", "1"}, {"limit", "10"}, {"page", "2"}} << 20;
        // A page's second load ends at the page's whole album count from the fixture, rather than
        // at 20.
        QTest::addRow("a page's, paged, inside the page")
            << PageView << 0 << DemoPage << Params{{"page", "1"}, {"module", "pages"}, {"item_id", "2"}} << 10
            << Params{{"page", "2"}, {"module", "pages"}, {"item_id", "2"}}
            << fixture::photos::pageAlbumCount(DemoPage);
        QTest::addRow("the site's, whole: more asks again and replaces")
            << Sidebar << 0 << 0 << Params{} << siteAlbums << Params{} << siteAlbums;
        // An unknown view name falls back to the site mode, and its user and page ids are not
        // sent.
        QTest::addRow("another view name is the site's")
            << QStringLiteral("Elsewhere") << 4 << 5 << Params{} << siteAlbums << Params{} << siteAlbums;
    }

    void albumModes()
    {
        QFETCH(QString, view);
        QFETCH(int, userId);
        QFETCH(int, pageId);
        QFETCH(Params, firstParams);
        QFETCH(int, firstCount);
        QFETCH(Params, moreParams);
        QFETCH(int, moreCount);

        auto shown = showAlbums(view, userId, pageId);
        ListAlbumViewController *screen = shown->screen;
        QCOMPARE(screen->currentAlbums().size(), firstCount);
        QCOMPARE(lastParams(GetAlbums), firstParams);
        QVERIFY(screen->albumTableView()->isVisible());
        // The recent-photos row sits in the table header in every mode.
        QCOMPARE(screen->albumTableView()->tableHeaderView(), screen->recentPhotoView());
        // Inside a profile or page the host's bar stands above the list.
        const bool embedded = view == Profile || view == PageView;
        // Embedded in a profile or a page, the screen draws no bar of its own and the table starts
        // at y 0; otherwise it starts below the status bar and the bar.
        QCOMPARE(screen->navigationbarBackground()->isVisible(), !embedded);
        QCOMPARE(screen->albumTableView()->y(),
                 embedded ? 0 : ViewController::StatusBarHeight + ViewController::BarHeight);

        // Album objects are recorded by address, not by id, so the check below tells replaced
        // objects from kept ones.
        QSet<const Album *> before;
        for (const auto &album : screen->currentAlbums())
            before.insert(album.get());
        // One load-more, which must make exactly a second GetAlbums request.
        screen->albumTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(m_site->requestsFor(GetAlbums).size(), 2);
        QTRY_COMPARE(screen->currentAlbums().size(), moreCount);
        QTRY_VERIFY(!screen->albumTableView()->isLoadingMore());
        QCOMPARE(lastParams(GetAlbums), moreParams);
        // In the site mode a load-more replaces the list; none of the first answer's objects may
        // remain.
        if (view != Profile && view != PageView) {
            // Replaced by the new answer: no album of the first answer is left.
            for (const auto &album : screen->currentAlbums())
                QVERIFY(!before.contains(album.get()));
        }
    }

    // After a refresh the list is page 1 only and the next load-more asks page 2; an empty page
    // is the end.
    void memberPagingAndRefresh()
    {
        // After the first page, page() already holds the next page to ask, which is 2.
        auto shown = showAlbums(Profile, DemoMember, 0);
        ListAlbumViewController *screen = shown->screen;
        TableView *table = screen->albumTableView();
        QCOMPARE(screen->page(), 2);
        // The demo member has 23 albums: page 2 brings 10 more (20) and page 3 the last 3 (23).
        for (int expected : {20, 23}) {
            table->triggerInfiniteScrolling();
            QTRY_COMPARE(screen->currentAlbums().size(), expected);
        }
        QCOMPARE(fixture::photos::memberAlbumCount(DemoMember), 23);
        // Page 4 comes back empty; that ends the list, leaves the 23 albums and does not show the
        // empty text.
        table->triggerInfiniteScrolling();
        QTRY_COMPARE(lastParams(GetAlbums).value("page"), QStringLiteral("4"));
        QTRY_VERIFY(!table->isLoadingMore());
        QCOMPARE(screen->currentAlbums().size(), 23);
        QVERIFY(screen->noPhotoLabel()->isHidden());

        // A pull asks page 1 again and keeps only its 10 albums, one section each, so the next
        // load-more starts over at page 2.
        table->triggerPullToRefresh();
        QTRY_COMPARE(screen->currentAlbums().size(), 10);
        QCOMPARE(lastParams(GetAlbums).value("page"), QStringLiteral("1"));
        QVERIFY(!table->isRefreshing());
        QCOMPARE(table->numberOfSections(), 10);
        table->triggerInfiniteScrolling();
        QTRY_COMPARE(screen->currentAlbums().size(), 20);
        QCOMPARE(lastParams(GetAlbums).value("page"), QStringLiteral("2"));
    }

    // No albums: the header row stays and the empty text shows under it; a failed first load says
    // it failed instead. A failed load-more leaves the albums and asks the same page next time.
    void emptyAndFailedLists()
    {
        // The empty text is the phrase with two leading spaces.
        const QString empty =
            QStringLiteral("  ") + Phrases::decodedPhrase(QStringLiteral("photo.no_albums_found_here"));
        {
            // Member 99 has no albums here: the table stays visible with its header row and zero
            // sections, and the label shows the empty text under it.
            auto shown = showAlbums(Profile, 99, 0);
            ListAlbumViewController *screen = shown->screen;
            QVERIFY(screen->currentAlbums().isEmpty());
            QVERIFY(screen->albumTableView()->isVisible());
            QVERIFY(screen->noPhotoLabel()->isVisible());
            QCOMPARE(screen->noPhotoLabel()->text(), empty);
            QCOMPARE(screen->albumTableView()->tableHeaderView(), screen->recentPhotoView());
            QCOMPARE(screen->albumTableView()->numberOfSections(), 0);
        }
        // Only the next GetAlbums request fails with a 500; the label then shows the shared
        // failure text instead of the empty text, and the refresh state ends.
        m_site->scriptNext(GetAlbums, fixture::Response::text("down", 500));
        {
            auto shown = showAlbums(Sidebar, 0, 0);
            QVERIFY(shown->screen->noPhotoLabel()->isVisible());
            QCOMPARE(shown->screen->noPhotoLabel()->text(), PagedList::FailureText);
            QVERIFY(!shown->screen->albumTableView()->isRefreshing());
        }
        // A failed load-more keeps the first 10 albums and the label stays hidden; the next
        // load-more still asks page 2, so no page is skipped.
        auto shown = showAlbums(Profile, DemoMember, 0);
        ListAlbumViewController *screen = shown->screen;
        m_site->scriptNext(GetAlbums, fixture::Response::text("down", 500));
        screen->albumTableView()->triggerInfiniteScrolling();
        QTRY_VERIFY(!screen->albumTableView()->isLoadingMore());
        QCOMPARE(screen->currentAlbums().size(), 10);
        QVERIFY(screen->noPhotoLabel()->isHidden());
        screen->albumTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(screen->currentAlbums().size(), 20);
        QCOMPARE(lastParams(GetAlbums).value("page"), QStringLiteral("2"));
    }

    // The recent-photos row and a card open the grid; coming back reloads the list from page 1.
    void tapsOpenTheGridAndReturnReloads_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("userId");
        QTest::addColumn<int>("pageId");
        QTest::addRow("member") << Profile << DemoMember << 0;
        QTest::addRow("page") << PageView << 0 << DemoPage;
        QTest::addRow("site") << Sidebar << 0 << 0;
    }

    void tapsOpenTheGridAndReturnReloads()
    {
        QFETCH(QString, view);
        QFETCH(int, userId);
        QFETCH(int, pageId);
        auto shown = showAlbums(view, userId, pageId);
        ListAlbumViewController *screen = shown->screen;
        NavigationController *navigation = shown->navigation.get();
        // Records each route the list opens, so the route behind each tap can be checked.
        QSignalSpy routes(screen, &ListAlbumViewController::routeOpened);

        // A click on the header row opens exactly one route, the recent photos for the same view,
        // member and page.
        QTest::mouseClick(screen->recentPhotoView(), Qt::LeftButton);
        QCOMPARE(routes.size(), 1);
        QCOMPARE(routes.last().first().value<Route>(), Routes::recentPhotos(view, userId, pageId));
        // Completes the push so the grid is the top screen and its settings can be read.
        navigation->finishTransition();
        auto *grid = qobject_cast<ListPhotoViewController *>(navigation->topViewController());
        QVERIFY(grid);
        QCOMPARE(grid->parentView(), view);
        QCOMPARE(grid->currentUserId(), userId);
        QCOMPARE(grid->currentPageId(), pageId);
        QVERIFY(grid->showsRecentPhotos());

        // Back on the list: emptied, hidden and loaded again from the first page.
        const qsizetype asked = m_site->requestsFor(GetAlbums).size();
        navigation->popViewController(false);
        navigation->finishTransition();
        QTRY_COMPARE(m_site->requestsFor(GetAlbums).size(), asked + 1);
        // The site mode sends no page param, so only the paged modes are checked for page 1.
        if (view != Sidebar)
            QCOMPARE(lastParams(GetAlbums).value("page"), QStringLiteral("1"));
        QTRY_VERIFY(!screen->currentAlbums().isEmpty());

        // Section 1 is the second album; the route and the grid's album id must come from that
        // same album.
        const std::shared_ptr<Album> second = screen->currentAlbums().at(1);
        screen->didSelectRow(screen->albumTableView(), IndexPath{1, 0});
        navigation->finishTransition();
        QCOMPARE(routes.last().first().value<Route>(),
                 Routes::albumPhotos(second->alID.value_or(0), second->alName.value_or(QString())));
        grid = qobject_cast<ListPhotoViewController *>(navigation->topViewController());
        QVERIFY(grid);
        QVERIFY(!grid->showsRecentPhotos());
        QCOMPARE(grid->currentAlbumID(), second->alID.value_or(-1));
    }

    // Cards 15 points apart, the first right under the header row; the count follows the name.
    void albumCards()
    {
        // Albums are sections: the first card starts right under the header row, and the next one
        // starts SectionGap below the first card's bottom.
        auto shown = showAlbums(Profile, DemoMember, 0);
        ListAlbumViewController *screen = shown->screen;
        TableView *table = screen->albumTableView();
        const QRectF first = table->rectForRow(IndexPath{0, 0});
        const QRectF second = table->rectForRow(IndexPath{1, 0});
        QCOMPARE(first.top(), qreal(ListAlbumViewController::HeaderHeight));
        QCOMPARE(first.height(), qreal(AlbumCell::Height));
        QCOMPARE(second.top() - first.bottom(), qreal(ListAlbumViewController::SectionGap));

        // The demo's second album name carries an entity.
        auto *cell = qobject_cast<AlbumCell *>(table->cellForRow(IndexPath{1, 0}));
        QVERIFY(cell);
        const Album &album = *screen->currentAlbums().at(1);
        // The stored name keeps the entity as the site sent it; the label shows it decoded.
        QCOMPARE(album.alName.value_or(QString()), QStringLiteral("Rock &amp; Roll nights"));
        QCOMPARE(cell->albumNameLabel()->text(), QStringLiteral("Rock & Roll nights"));
        QCOMPARE(cell->numberPhotosLabel()->text(), PhotoAlbumRow::of(album).numberPhotos);
        // The count's x is the name's x, plus the decoded name's width in bold 12 rounded up, plus
        // 5; its y sits 4 points above the name's.
        const qreal nameWidth =
            QFontMetricsF(ShellStyle::boldSystemFont(12)).horizontalAdvance(QStringLiteral("Rock & Roll nights"));
        QCOMPARE(cell->numberPhotosLabel()->x(), cell->albumNameLabel()->x() + qCeil(nameWidth) + 5);
        QCOMPARE(cell->numberPhotosLabel()->y(), cell->albumNameLabel()->y() - 4);
    }

    // A name shows whole wherever the card has room for it: on one line with the count when both
    // fit, else on two lines with the count after the second (or on a line of its own below a
    // name that fills one); only a name longer than that is cut. The count always shows whole,
    // after the name, inside the card.
    void albumNamesShowWholeWhereTheCardHasRoom_data()
    {
        // Each row gives a card width, a name, whether the name must show whole and how many lines
        // it takes.
        QTest::addColumn<int>("cardWidth");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<int>("lines");
        const QString trip = QStringLiteral("Bike trip to the coast");
        const QString saga = QStringLiteral("A weekend of long walks along the northern cliffs with the whole family, "
                                            "two friends from school, their parents, the neighbours' old dog and a "
                                            "borrowed tent that nobody knew how to put up in the wind");
        // Widths of 306, 260, 230 and 600 points move the same trip name between one line, one
        // line with the count pushed to the next, and two lines.
        QTest::addRow("short name, phone card") << 306 << QStringLiteral("Market mornings") << true << 1;
        QTest::addRow("trip name, phone card") << 306 << trip << true << 1;
        QTest::addRow("longer name, phone card: two lines")
            << 306 << QStringLiteral("Bike trip to the coast and back again") << true << 2;
        QTest::addRow("trip name, narrower card: the count below") << 260 << trip << true << 1;
        QTest::addRow("trip name, narrower still") << 230 << trip << true << 2;
        QTest::addRow("trip name, wide card") << 600 << trip << true << 1;
        QTest::addRow("name longer than two lines, phone card") << 306 << saga << false << 2;
        QTest::addRow("name longer than two lines, wide card") << 600 << saga << false << 2;
    }
    void albumNamesShowWholeWhereTheCardHasRoom()
    {
        QFETCH(int, cardWidth);
        QFETCH(QString, name);
        QFETCH(bool, whole);
        QFETCH(int, lines);
        // A free-standing album from the shared store, with every field the card shows set, so no
        // site request is involved.
        auto album = EntityStore::shared().create<Album>();
        album->alName = name;
        album->alNumberPhotos = 3;
        album->alDescription = QStringLiteral("Along the shore");
        album->alDate = QStringLiteral("3 days ago");
        // The cell is sized to the card width first and filled afterwards.
        AlbumCell cell;
        cell.resize(cardWidth, AlbumCell::Height);
        cell.fill(*album, PhotoAlbumRow::of(*album));

        TextLabel *nameLabel = cell.albumNameLabel();
        // shownText holds the line breaks as laid out, so splitting on '\n' gives the shown lines;
        // joining them with spaces must give the name back when nothing was cut.
        const QStringList shownLines = nameLabel->shownText().split(u'\n');
        QCOMPARE(shownLines.size(), lines);
        const QString shown = shownLines.join(u' ');
        if (whole) {
            QCOMPARE(shown, name);
        } else {
            // A cut name ends in U+2026, the ellipsis character, and the text before it, trimmed,
            // must start the real name.
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            QVERIFY2(name.startsWith(shown.chopped(1).trimmed()), qPrintable(shown));
        }
        // Every line shows: none wraps again or falls below the label.
        QVERIFY(nameLabel->textSize().height() <= nameLabel->height());
        QVERIFY(nameLabel->textSize().height() < (lines + 1) * QFontMetricsF(nameLabel->font()).lineSpacing());
        QVERIFY(nameLabel->geometry().right() < cardWidth);

        // The count, whole, 5 points after the end of the name's last line and 4 points higher,
        // or, where that line has no room left, 4 points above the line below it.
        TextLabel *count = cell.numberPhotosLabel();
        // Three photos read as "(3 photos)".
        QCOMPARE(count->shownText(), QStringLiteral("(3 photos)"));
        QVERIFY2(count->geometry().right() < cardWidth, qPrintable(QString::number(count->geometry().right())));
        const QFont font = ShellStyle::boldSystemFont(12);
        // Line height rounded up to whole points, the same way the count's y offset is measured.
        const int lineHeight = qCeil(QFontMetricsF(font).lineSpacing());
        const qreal lastLineEnd = nameLabel->x() + QFontMetricsF(font).horizontalAdvance(shownLines.last());
        // Two placements are allowed. On its own line below the name: y = name y + lines ×
        // lineHeight − 4 and x = name x, and only when 5 points plus the count would pass the card
        // width less its 8-point margin. Otherwise on the last line: y = name y + (lines − 1) ×
        // lineHeight − 4. With 2 lines that is name y + 2·lineHeight − 4 against name y +
        // lineHeight − 4.
        if (count->y() == nameLabel->y() + lines * lineHeight - 4) {
            QCOMPARE(count->x(), nameLabel->x());
            QVERIFY(lastLineEnd + 5 + count->width() > cardWidth - 8); // no room after the name
        } else {
            QCOMPARE(count->y(), nameLabel->y() + (lines - 1) * lineHeight - 4);
            // The gap is checked as at least 4 rather than exactly 5, which leaves room for
            // rounding of the measured line end.
            QVERIFY2(count->x() >= lastLineEnd + 4,
                     qPrintable(QStringLiteral("%1 < %2").arg(count->x()).arg(lastLineEnd)));
        }
        // A cut name is cut where the room ends, not before: its last line and the count reach
        // the card's right margin but for about a letter.
        if (!whole)
            QVERIFY(count->geometry().right() >= cardWidth - 8 - 3 * QFontMetricsF(font).averageCharWidth());

        // The description and the date below the name, inside the card.
        QVERIFY(cell.descriptionLabel()->y() >= nameLabel->y() + nameLabel->textSize().height());
        QVERIFY(cell.dateLabel()->y() >= cell.descriptionLabel()->y() + cell.descriptionLabel()->textSize().height());
        QVERIFY(cell.dateLabel()->geometry().bottom() < AlbumCell::Height);
        QCOMPARE(cell.dateLabel()->shownText(), QStringLiteral("3 days ago"));
    }

    // The count after an album's name agrees with its number.
    void albumCountReadsInTheRightNumber_data()
    {
        // One photo takes the singular; zero takes the plural, like any other count.
        QTest::addColumn<int>("photos");
        QTest::addColumn<QString>("shown");
        QTest::addRow("none") << 0 << "(0 photos)";
        QTest::addRow("one") << 1 << "(1 photo)";
        QTest::addRow("several") << 15 << "(15 photos)";
    }
    void albumCountReadsInTheRightNumber()
    {
        QFETCH(int, photos);
        QFETCH(QString, shown);
        auto album = EntityStore::shared().create<Album>();
        album->alNumberPhotos = photos;
        QCOMPARE(PhotoAlbumRow::of(*album).numberPhotos, shown);
    }

    // 306 points of table on a 320-point screen: 75-point thumbnails at 0, 77, 154, 231 in rows of
    // 85; five photos make two rows, the last three slots empty.
    void gridGeometry()
    {
        // Album 101 has 5 photos in the fixture.
        QCOMPARE(fixture::photos::albumPhotoCount(101), 5);
        // The back button shows the album name decoded, "&amp;" as "&".
        auto shown = showGrid(QString(), 0, 0, 101, QStringLiteral("Summer &amp; more"));
        ListPhotoViewController *grid = shown->screen;
        TableView *table = grid->photoTableView();
        QCOMPARE(grid->currentPhotos().size(), 5);
        // Four 75-point thumbnails, 77 points apart: 231 + 75 = 306, the table's whole width, with
        // 2 points between thumbnails.
        QCOMPARE(table->width(), 306);
        QCOMPARE(grid->widthForPhoto(), 75);
        QCOMPARE(grid->standartImageFrame(), QRect(0, 0, 75, 75));
        // Five photos at four a row make ceil(5 / 4) = 2 rows. Each row is 85 points: the
        // thumbnail sits 5 points down and is 75 high.
        QCOMPARE(table->numberOfRows(0), 2);
        QCOMPARE(table->rectForRow(IndexPath{0, 0}).height(), 85.0);
        QCOMPARE(table->rectForRow(IndexPath{0, 0}).top(), qreal(ListPhotoViewController::HeaderHeight));
        QCOMPARE(grid->backButton()->title(), QStringLiteral("Summer & more"));

        auto *firstRow = qobject_cast<PhotoGridCell *>(table->cellForRow(IndexPath{0, 0}));
        auto *secondRow = qobject_cast<PhotoGridCell *>(table->cellForRow(IndexPath{0, 1}));
        QVERIFY(firstRow && secondRow);
        const QList<int> xs{0, 77, 154, 231};
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(firstRow->thumbnail(column)->geometry(), QRect(xs.at(column), 5, 75, 75));
            // Each thumbnail's tag is the photo's index in the list, row × 4 + column, so the
            // second row's first thumbnail is photo 4.
            QCOMPARE(firstRow->thumbnail(column)->tag(), column);
            // Only the fifth photo fills the second row; its other three slots are hidden.
            QCOMPARE(secondRow->thumbnail(column)->isVisible(), column == 0);
        }
        QCOMPARE(secondRow->thumbnail(0)->tag(), 4);
    }

    // An album comes whole: scrolling to its end asks for it again and replaces the grid.
    void albumModeReplaces()
    {
        auto shown = showGrid(QString(), 0, 0, 101);
        ListPhotoViewController *grid = shown->screen;
        const QList<qint32> ids = photoIds(grid->currentPhotos());
        // In album mode a load-more asks for the whole album again, with page "undefined", and the
        // grid keeps the same photos in the same order.
        grid->photoTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(m_site->requestsFor(GetPhotos).size(), 2);
        QTRY_VERIFY(!grid->photoTableView()->isLoadingMore());
        QCOMPARE(photoIds(grid->currentPhotos()), ids);
        QCOMPARE(lastParams(GetPhotos), (Params{{"album_id", "101"}, {"page", "undefined"}}));

        // The demo's second album of every owner is empty.
        auto empty = showGrid(QString(), 0, 0, 102);
        QVERIFY(empty->screen->noPhotoLabel()->isVisible());
        QCOMPARE(empty->screen->noPhotoLabel()->text(),
                 QStringLiteral("  ") + Phrases::decodedPhrase(QStringLiteral("photo.no_photos_found")));
    }

    // The first recent-photos request for each mode: the member is sent as user_id, the page as
    // item_id with module "pages", and the site sends the page number alone.
    void recentModes_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("userId");
        QTest::addColumn<int>("pageId");
        QTest::addColumn<Params>("firstParams");
        QTest::addRow("member") << Profile << DemoMember << 0 << Params{{"user_id", "1"}, {"page", "1"}};
        QTest::addRow("page") << PageView << 0 << DemoPage
                              << Params{{"item_id", "2"}, {"module", "pages"}, {"page", "1"}};
        QTest::addRow("site") << Sidebar << 0 << 0 << Params{{"page", "1"}};
    }

    // Recent photos append page by page; a refresh replaces them with page 1 and the next
    // load-more asks page 2.
    void recentModes()
    {
        QFETCH(QString, view);
        QFETCH(int, userId);
        QFETCH(int, pageId);
        QFETCH(Params, firstParams);
        // Photos per page as the fixture serves them; every count below is a multiple of it.
        const int perPage = fixture::photos::RecentPhotosPerPage;
        auto shown = showGrid(view, userId, pageId);
        ListPhotoViewController *grid = shown->screen;
        QCOMPARE(lastParams(GetPhotos), firstParams);
        QCOMPARE(grid->currentPhotos().size(), perPage);
        QCOMPARE(grid->backButton()->title(), Phrases::decodedPhrase(QStringLiteral("photo.recent_photos")));
        const QList<qint32> firstPage = photoIds(grid->currentPhotos());

        grid->photoTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(grid->currentPhotos().size(), 2 * perPage);
        QCOMPARE(lastParams(GetPhotos).value("page"), QStringLiteral("2"));
        // After two pages, page() holds 3, the next page to ask.
        QCOMPARE(grid->page(), 3);
        // Four photos a row, so the row count is the number of photos divided by 4.
        QCOMPARE(grid->photoTableView()->numberOfRows(0), 2 * perPage / 4);

        grid->photoTableView()->triggerPullToRefresh();
        QTRY_COMPARE(grid->currentPhotos().size(), perPage);
        // A pull brings back exactly the first page's photos, in the same order.
        QCOMPARE(photoIds(grid->currentPhotos()), firstPage);
        QCOMPARE(lastParams(GetPhotos).value("page"), QStringLiteral("1"));
        grid->photoTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(grid->currentPhotos().size(), 2 * perPage);
        QCOMPARE(lastParams(GetPhotos).value("page"), QStringLiteral("2"));
    }

    void failedLoadMoreDoesNotSkipAPage()
    {
        auto shown = showGrid(Sidebar, 0, 0);
        ListPhotoViewController *grid = shown->screen;
        // Only the load-more request fails with a 503: the first page stays, no empty text shows,
        // and the next load-more still asks page 2.
        m_site->scriptNext(GetPhotos, fixture::Response::text("down", 503));
        grid->photoTableView()->triggerInfiniteScrolling();
        QTRY_VERIFY(!grid->photoTableView()->isLoadingMore());
        QCOMPARE(grid->currentPhotos().size(), fixture::photos::RecentPhotosPerPage);
        QVERIFY(grid->noPhotoLabel()->isHidden());
        grid->photoTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(grid->currentPhotos().size(), 2 * fixture::photos::RecentPhotosPerPage);
        QCOMPARE(lastParams(GetPhotos).value("page"), QStringLiteral("2"));

        // Now the first load itself fails, and the label shows.
        m_site->scriptNext(GetPhotos, fixture::Response::text("down", 503));
        auto failed = showGrid(Sidebar, 0, 0);
        QVERIFY(failed->screen->noPhotoLabel()->isVisible());
    }

    // A tap lays the viewer over the grid at that photo, with every photo of the grid in order;
    // closing it leaves the grid as it was, without asking again.
    void tapOpensTheViewerAtThatPhoto()
    {
        auto shown = showGrid(Sidebar, 0, 0);
        ListPhotoViewController *grid = shown->screen;
        TableView *table = grid->photoTableView();
        table->triggerInfiniteScrolling();
        QTRY_COMPARE(grid->currentPhotos().size(), 2 * fixture::photos::RecentPhotosPerPage);
        // Ends with the grid scrolled back to its top, so the cell of row 1 is on screen to be
        // clicked.
        table->scrollToRow(IndexPath{0, 9}, TableView::ScrollPosition::Bottom, false);
        table->scrollToRow(IndexPath{0, 0}, TableView::ScrollPosition::Top, false);
        auto *row = qobject_cast<PhotoGridCell *>(table->cellForRow(IndexPath{0, 1}));
        QVERIFY(row);
        const qsizetype asked = m_site->requestsFor(GetPhotos).size();
        // Thumbnail 1 of row 1 is photo 1 × 4 + 1 = 5, which the viewer's page and current photo
        // must match.
        QTest::mouseClick(row->thumbnail(1), Qt::LeftButton);

        auto *viewer = qobject_cast<PhotoViewerController *>(grid->photoViewerController());
        QVERIFY(viewer);
        // The viewer is a child of the grid, laid over it, not pushed on the navigation stack.
        QCOMPARE(viewer->parentViewController(), grid);
        QCOMPARE(viewer->page(), 5);
        // The viewer gets every loaded photo, both pages, not just the one tapped.
        QCOMPARE(viewer->numberOfPhoto(), 2 * fixture::photos::RecentPhotosPerPage);
        QCOMPARE(viewer->currentPhoto(), grid->currentPhotos().at(5));
        QCOMPARE(qsizetype(viewer->photoViewPhotos().size()), grid->currentPhotos().size());

        const QList<qint32> ids = photoIds(grid->currentPhotos());
        // Closing the viewer must not ask the site again; the short wait catches a request that
        // would come late.
        viewer->doneButtonPressed();
        QTRY_VERIFY(!grid->photoViewerController());
        QTRY_COMPARE(m_site->requestsFor(GetPhotos).size(), asked);
        QTRY_COMPARE(photoIds(grid->currentPhotos()), ids);
        QTest::qWait(100);
        QCOMPARE(m_site->requestsFor(GetPhotos).size(), asked);
        QCOMPARE(photoIds(grid->currentPhotos()), ids);
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so its moc output is included here.
QUORVIA_TEST_MAIN(TestPhotoLists)
#include "tst_photolists.moc"
