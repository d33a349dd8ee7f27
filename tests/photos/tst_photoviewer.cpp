// The full-screen photo viewer over its openers (the home feed, the item screen, a photo list),
// against the fixture site: paging and the bar, zoom, likes and their undo, the comment panel and
// its older pages.

#include "../feed/screentesting.h"

#include "core/apiverdict.h"
#include "core/routes.h"
#include "feed/centerviewcontroller.h"
#include "feed/commentcell.h"
#include "feed/commentpanel.h"
#include "feed/commentviewcontroller.h"
#include "feed/customfeedcell.h"
#include "feed/likecontroller.h"
#include "feed/previouscommentcell.h"
#include "fixture-site/area_photos.h"
#include "fixture-site/demodata.h"
#include "photos/photopager.h"
#include "photos/photoscreens.h"
#include "photos/photoviewercontroller.h"
#include "photos/photozoomview.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/notice.h"
#include "platform/ui/tableview.h"
#include "shell/routeopener.h"
#include "shell/textlabel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using screentesting::Stack;

namespace {

const QString Like = QStringLiteral("accountapi.like");
const QString Unlike = QStringLiteral("accountapi.unlike");
const QString GetComments = QStringLiteral("accountapi.getFeedComments");
const QString SendComment = QStringLiteral("accountapi.comment");

std::shared_ptr<Photo> photo(qint32 id, qint32 likes, qint32 comments, bool liked)
{
    auto made = EntityStore::shared().create<Photo>();
    made->pID = id;
    made->pNumberLikes = likes;
    made->pNumberComments = comments;
    made->pIsLiked = liked;
    return made;
}

struct Bar
{
    QString like;
    QString likes;
    QString comments;
    bool operator==(const Bar &) const = default;
};

Bar barOf(const PhotoViewerController *viewer)
{
    return {viewer->likeLabel()->text(), viewer->numberLikesLabel()->text(), viewer->numberCommentsLabel()->text()};
}

char *toString(const Bar &bar)
{
    return QTest::toString(QStringLiteral("%1 / %2 / %3").arg(bar.like, bar.likes, bar.comments));
}

}

class TestPhotoViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(QStringLiteral("photo-token"));
        PhotoScreens::registerScreens();
        // The panel's layout rides on the phone keyboard here; the desktop default is tested apart.
        Keyboard::shared().setHeight(Keyboard::Height);
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void init()
    {
        // The feed screen replaces the signed-in member when it loads the member's data.
        screentesting::signInDemoMember(*m_site);
        QVERIFY(testsupport::quietSite(*m_site));
        m_site->setProperty(fixture::RefusePhotoLikesProperty, false);
    }

    void openedFromTheFeed()
    {
        auto *feedScreen = new CenterViewController;
        auto navigation = std::make_unique<NavigationController>(feedScreen);
        navigation->resize(ViewController::DefaultSize);
        navigation->show();
        QTRY_VERIFY_WITH_TIMEOUT(!feedScreen->newFeeds().isEmpty(), testsupport::EventTimeoutMs);
        // The demo feed's item of three described photos.
        std::shared_ptr<Feed> item;
        for (const std::shared_ptr<Feed> &feed : feedScreen->newFeeds()) {
            if (feed->photoForFeed.size() == 3)
                item = feed;
        }
        QVERIFY(item);
        const QStringList links = item->fImage.value_or(QString()).split(QLatin1Char(';'));
        feedScreen->galleryTappedWithImages(links, 2, item);

        auto *viewer = qobject_cast<PhotoViewerController *>(feedScreen->photoViewerController());
        QVERIFY(viewer);
        // Laid over the feed, not pushed, on the tapped picture with its own photo.
        QCOMPARE(viewer->parentViewController(), feedScreen);
        QCOMPARE(viewer->geometry(), feedScreen->rect());
        QCOMPARE(navigation->topViewController(), feedScreen);
        QCOMPARE(viewer->numberOfPhoto(), 3);
        QCOMPARE(viewer->page(), 2);
        QCOMPARE(viewer->currentPhoto(), item->photoForFeed.at(2));
        QCOMPARE(viewer->pager()->contentOffset(), 2.0 * viewer->pager()->width());
        QCOMPARE(viewer->currentFeed(), item);
        QVERIFY(viewer->photoViewerActionDelegate());

        // A like from the viewer goes to the photo under its own id.
        const std::shared_ptr<Photo> shown = item->photoForFeed.at(2);
        const bool wasLiked = shown->pIsLiked.value_or(false);
        const QString method = wasLiked ? Unlike : Like;
        viewer->likeLabelTapped();
        QTRY_COMPARE(m_site->requestsFor(method).size(), 1);
        const fixture::Request like = m_site->requestsFor(method).constFirst();
        QCOMPARE(like.param(QStringLiteral("item_id")), QString::number(shown->pID.value_or(0)));
        QCOMPARE(like.param(QStringLiteral("type")), QStringLiteral("photo"));
        QCOMPARE(shown->pIsLiked.value_or(false), !wasLiked);

        viewer->doneButtonPressed();
        QVERIFY(viewer->isHidden());
        QVERIFY(feedScreen->isVisible());
    }

    // The viewer a click on a feed row's picture opens has the keyboard at once: Left and Right
    // turn its pages with no click on it first.
    void aViewerOpenedByAClickTakesTheKeys()
    {
        auto *feedScreen = new CenterViewController;
        auto navigation = std::make_unique<NavigationController>(feedScreen);
        navigation->resize(ViewController::DefaultSize);
        navigation->show();
        navigation->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(navigation.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!feedScreen->newFeeds().isEmpty(), testsupport::EventTimeoutMs);
        TableView *table = feedScreen->findChild<TableView *>();
        QVERIFY(table);
        // The row of the demo feed's item of three photos, in view.
        int row = 0;
        for (const std::shared_ptr<Feed> &feed : feedScreen->newFeeds()) {
            if (feed->photoForFeed.size() == 3)
                break;
            ++row;
        }
        QVERIFY(row < feedScreen->newFeeds().size());
        CustomFeedCell *cell = nullptr;
        for (int section = 0; section < table->numberOfSections() && !cell; ++section) {
            for (int r = 0; r < table->numberOfRows(section) && !cell; ++r) {
                table->scrollToRow({section, r}, TableView::ScrollPosition::Top, false);
                auto *shown = qobject_cast<CustomFeedCell *>(table->cellForRow({section, r}));
                if (shown && shown->currentFeed() && shown->currentFeed()->photoForFeed.size() == 3)
                    cell = shown;
            }
        }
        QVERIFY(cell);
        QWidget *gallery = cell->galleryViewController();
        QVERIFY(gallery && gallery->isVisible());
        // A click as the member's lands: on the widget under the pointer.
        const QPoint middle = gallery->rect().center();
        QWidget *under = gallery->childAt(middle) ? gallery->childAt(middle) : gallery;
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(gallery, middle));
        QTRY_VERIFY(qobject_cast<PhotoViewerController *>(feedScreen->photoViewerController()));
        auto *viewer = qobject_cast<PhotoViewerController *>(feedScreen->photoViewerController());
        QTRY_VERIFY(QApplication::focusWidget() &&
                    (QApplication::focusWidget() == viewer || viewer->isAncestorOf(QApplication::focusWidget())));
        const int page = viewer->page();
        QTest::keyClick(QApplication::focusWidget(), page > 0 ? Qt::Key_Left : Qt::Key_Right);
        QTRY_COMPARE(viewer->page(), page > 0 ? page - 1 : page + 1);
    }

    void openedFromTheItemScreen()
    {
        auto item = EntityStore::shared().create<Feed>();
        item->fID = 4100;
        item->fItemID = 4100;
        item->fType = QStringLiteral("photo");
        item->fNumberLikes = 12;
        item->fNumberComments = 9;
        const QStringList links{m_site->pictureUrl(QStringLiteral("i-0")), m_site->pictureUrl(QStringLiteral("i-1")),
                                m_site->pictureUrl(QStringLiteral("i-2"))};
        item->fImage = links.join(QLatin1Char(';'));
        for (int i = 0; i < 3; ++i)
            item->addPhotoForFeedObject(photo(300 + i, i, 10 + i, false));

        auto *screen = new CommentViewController;
        screen->setCurrentFeed(item);
        Stack stack(screen);
        screen->galleryTappedWithImages(links, 1, item);
        auto *viewer = screen->findChild<PhotoViewerController *>();
        QVERIFY(viewer);
        QCOMPARE(viewer->page(), 1);
        // The item's totals stay in the bar until the first page change...
        QCOMPARE(barOf(viewer), (Bar{QStringLiteral("Like"), QStringLiteral("12"), QStringLiteral("9")}));
        viewer->pager()->scrollToPage(2, false);
        QCOMPARE(barOf(viewer), (Bar{QStringLiteral("Like"), QStringLiteral("2"), QStringLiteral("12")}));
        viewer->pager()->scrollToPage(1, false);
        QCOMPARE(barOf(viewer), (Bar{QStringLiteral("Like"), QStringLiteral("1"), QStringLiteral("11")}));
    }

    void openedFromAPhotoList()
    {
        // A list of photos hands over every picture, the tapped index and the photos in order.
        QStringList links;
        std::vector<std::shared_ptr<Photo>> photos;
        for (int i = 0; i < 5; ++i) {
            links << m_site->pictureUrl(QStringLiteral("grid-%1").arg(i));
            photos.push_back(photo(700 + i, i * 3, i, i == 4));
        }
        Stack stack(new ViewController);
        ViewController *host = stack.top();
        auto *viewer =
            qobject_cast<PhotoViewerController *>(RouteOpener::open(host, Routes::photoViewer(links, 4, photos)));
        QVERIFY(viewer);
        QCOMPARE(viewer->parentViewController(), host);
        QCOMPARE(viewer->page(), 4);
        QCOMPARE(viewer->currentPhoto()->pID.value_or(0), 704);
        QCOMPARE(barOf(viewer), (Bar{QStringLiteral("Unlike"), QStringLiteral("12"), QStringLiteral("4")}));
        QCOMPARE(viewer->pageScrollViews().size(), 5);
        // Every page shows its own picture once it has come.
        QTRY_VERIFY(!viewer->pageScrollViews().at(4)->imageView()->image().isNull());
    }

    // Many photos: pages are made, and pictures fetched, for the photo shown and its neighbours
    // only, also after paging far away; a page out of reach gives its view back.
    void onlyTheShownPhotoAndItsNeighboursAreMade()
    {
        QStringList links;
        for (int i = 0; i < 40; ++i)
            links << m_site->pictureUrl(QStringLiteral("many-%1").arg(i));
        const auto made = [](const PhotoViewerController *viewer) {
            QList<int> pages;
            for (qsizetype i = 0; i < viewer->pageScrollViews().size(); ++i) {
                if (viewer->pageScrollViews().at(i))
                    pages << int(i);
            }
            return pages;
        };
        const auto fetched = [this] {
            QList<int> pages;
            for (const fixture::Request &request : m_site->requests()) {
                static const QRegularExpression name(QStringLiteral("/pictures/many-(\\d+)\\.png$"));
                if (const QRegularExpressionMatch match = name.match(request.path); match.hasMatch())
                    pages << match.captured(1).toInt();
            }
            std::sort(pages.begin(), pages.end());
            return pages;
        };
        Stack stack(new ViewController);
        auto *viewer = new PhotoViewerController;
        stack.top()->addChildViewController(viewer);
        viewer->setGeometry(stack.top()->rect());
        viewer->loadData(links, 20, {});
        QCOMPARE(viewer->pageScrollViews().size(), 40);
        QCOMPARE(made(viewer), (QList<int>{19, 20, 21}));
        QCOMPARE(viewer->currentScrollView(), viewer->pageScrollViews().at(20));
        QTRY_VERIFY(!viewer->currentScrollView()->imageView()->image().isNull());
        QTRY_COMPARE(fetched(), (QList<int>{19, 20, 21}));

        viewer->pager()->scrollToPage(30, false);
        QCOMPARE(viewer->page(), 30);
        QCOMPARE(made(viewer), (QList<int>{29, 30, 31}));
        QTRY_VERIFY(!viewer->currentScrollView()->imageView()->image().isNull());
        QTRY_COMPARE(fetched(), (QList<int>{19, 20, 21, 29, 30, 31}));

        // A drag to the neighbour makes the page after it.
        viewer->pager()->dragBy(-viewer->pager()->width() * 0.6);
        QCOMPARE(viewer->page(), 31);
        QCOMPARE(made(viewer), (QList<int>{30, 31, 32}));
        QTRY_COMPARE(fetched(), (QList<int>{19, 20, 21, 29, 30, 31, 32}));
        QTRY_VERIFY(m_site->isQuiet());
        QTest::qWait(100); // wait-ok: no other picture is asked
        QCOMPARE(fetched(), (QList<int>{19, 20, 21, 29, 30, 31, 32}));
    }

    void pagingFollowsTheHalfPage_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<qreal>("moved"); // in page widths, + towards the next page
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("settles");
        QTest::addRow("a tenth of a page") << 0 << 0.1 << 0 << 0;
        // A drag of more than a fifth goes on to the next page when let go.
        QTest::addRow("just short of half a page") << 0 << 0.49 << 0 << 1;
        QTest::addRow("half a page") << 0 << 0.5 << 1 << 1;
        QTest::addRow("back from the last page") << 2 << -0.6 << 1 << 1;
        QTest::addRow("two pages on") << 0 << 1.7 << 2 << 2;
    }

    void pagingFollowsTheHalfPage()
    {
        QFETCH(int, start);
        QFETCH(qreal, moved);
        QFETCH(int, page);
        QFETCH(int, settles);
        const std::vector<std::shared_ptr<Photo>> photos{photo(11, 1, 2, true), photo(12, 3, 4, false),
                                                         photo(13, 5, 6, false)};
        Opened opened = open(3, start, photos);
        PhotoViewerController *viewer = opened.viewer;
        const qreal width = viewer->pager()->width();
        // A drag still under way already switches the bar.
        viewer->pager()->dragBy(-moved * width);
        QCOMPARE(viewer->page(), page);
        QCOMPARE(viewer->currentPhoto(), photos.at(page));
        const Photo &shown = *photos.at(page);
        QCOMPARE(
            barOf(viewer),
            (Bar{shown.pIsLiked.value_or(false) ? QStringLiteral("Unlike") : QStringLiteral("Like"),
                 QString::number(shown.pNumberLikes.value_or(0)), QString::number(shown.pNumberComments.value_or(0))}));
        // Let go, it settles on a page, and the bar follows.
        viewer->pager()->endDrag(-moved * width);
        QTRY_COMPARE(viewer->pager()->contentOffset(), settles * width);
        QCOMPARE(viewer->page(), settles);
        QCOMPARE(viewer->currentPhoto(), photos.at(settles));
    }

    void zoomRules()
    {
        Opened opened = open(1, 0, {photo(21, 0, 0, false)});
        PhotoViewerController *viewer = opened.viewer;
        QVERIFY(!viewer->pager());
        PhotoZoomView *zoom = viewer->currentScrollView();
        QVERIFY(zoom);
        ImageView *image = zoom->imageView();
        const QPoint centre = image->rect().center();

        // Double taps: 1 -> 2 -> 4, and 4 stays.
        QTest::mouseDClick(image, Qt::LeftButton, {}, centre);
        QCOMPARE(zoom->zoomScale(), 2.0);
        QCOMPARE(image->size(), zoom->size() * 2);
        viewer->imageDoubleTapped(zoom, QPointF(image->width() / 2.0, image->height() / 2.0));
        QCOMPARE(zoom->zoomScale(), 4.0);
        viewer->imageDoubleTapped(zoom, QPointF(10, 10));
        QCOMPARE(zoom->zoomScale(), 4.0);
        // Zoomed, the single photo can be moved.
        const QPointF before = zoom->contentOffset();
        QTest::mousePress(image, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(image, QPoint(60, 60));
        QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(60, 60));
        QVERIFY(zoom->contentOffset() != before);
        QCOMPARE(zoom->zoomScale(), 4.0);

        // A single tap returns to 1 and hides the controls; another shows them.
        QVERIFY(viewer->doneButton()->isVisible());
        QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(50, 50));
        QTRY_COMPARE(zoom->zoomScale(), 1.0);
        QTRY_VERIFY(viewer->doneButton()->isHidden());
        QVERIFY(viewer->bottomView()->isHidden());
        viewer->imageTapped(zoom);
        QVERIFY(viewer->doneButton()->isVisible());
        QVERIFY(viewer->bottomView()->isVisible());
    }

    void zoomedPageDoesNotPan()
    {
        Opened opened = open(2, 0, {photo(31, 0, 0, false), photo(32, 0, 0, false)});
        PhotoViewerController *viewer = opened.viewer;
        PhotoZoomView *zoom = viewer->currentScrollView();
        viewer->imageDoubleTapped(zoom, QPointF(160, 200));
        QCOMPARE(zoom->zoomScale(), 2.0);
        const QPointF offset = zoom->contentOffset();
        // A drag on a zoomed page moves the pager, not the photo inside its page.
        ImageView *image = zoom->imageView();
        QTest::mousePress(image, Qt::LeftButton, {}, QPoint(300, 100));
        QTest::mouseMove(image, QPoint(200, 100));
        QTest::mouseMove(image, QPoint(100, 100));
        QCOMPARE(zoom->contentOffset(), offset);
        QVERIFY(viewer->pager()->contentOffset() > 0);
        QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(100, 100));
        QTRY_COMPARE(viewer->page(), 1);
    }

    void likeUndoneWhenRefused()
    {
        const std::vector<std::shared_ptr<Photo>> photos{photo(501, 3, 0, false), photo(502, 7, 1, true)};
        Opened opened = open(2, 0, photos);
        PhotoViewerController *viewer = opened.viewer;

        viewer->likeLabelTapped();
        // At once, before the site answers.
        QCOMPARE(barOf(viewer), (Bar{QStringLiteral("Unlike"), QStringLiteral("4"), QStringLiteral("0")}));
        QTRY_COMPARE(m_site->requestsFor(Like).size(), 1);
        QCOMPARE(m_site->requestsFor(Like).constFirst().param(QStringLiteral("item_id")), QStringLiteral("501"));
        QTRY_VERIFY(photos.at(0)->pIsLiked.value_or(false));
        QTest::qWait(50);
        QVERIFY(photos.at(0)->pIsLiked.value_or(false));

        // Swiping away and back shows the photo's new values.
        viewer->pager()->scrollToPage(1, false);
        QCOMPARE(barOf(viewer), (Bar{QStringLiteral("Unlike"), QStringLiteral("7"), QStringLiteral("1")}));
        viewer->pager()->scrollToPage(0, false);
        QCOMPARE(barOf(viewer), (Bar{QStringLiteral("Unlike"), QStringLiteral("4"), QStringLiteral("0")}));

        // A refused unlike is turned back.
        m_site->setProperty(fixture::RefusePhotoLikesProperty, true);
        viewer->likeLabelTapped();
        QCOMPARE(barOf(viewer), (Bar{QStringLiteral("Like"), QStringLiteral("3"), QStringLiteral("0")}));
        QTRY_COMPARE(m_site->requestsFor(Unlike).size(), 1);
        QTRY_COMPARE(barOf(viewer), (Bar{QStringLiteral("Unlike"), QStringLiteral("4"), QStringLiteral("0")}));
        QVERIFY(photos.at(0)->pIsLiked.value_or(false));
        QCOMPARE(photos.at(0)->pNumberLikes.value_or(0), 4);
        // The member is told.
        QVERIFY(Notice::current(viewer));
        QCOMPARE(Notice::current(viewer)->text(), Api::FailureNotice);

        // Refused after the viewer has gone: the photo is still put back.
        viewer->pager()->scrollToPage(1, false);
        viewer->likeLabelTapped();
        QVERIFY(!photos.at(1)->pIsLiked.value_or(true));
        delete opened.stack.release();
        QTRY_COMPARE(m_site->requestsFor(Unlike).size(), 2);
        QTRY_VERIFY(photos.at(1)->pIsLiked.value_or(false));
        QCOMPARE(photos.at(1)->pNumberLikes.value_or(0), 7);
    }

    // "Like · Comment": the dot stands halfway between the two words whichever like word shows,
    // before and after a toggle, and on a page of the other state.
    void theDotStandsBetweenTheWords()
    {
        const std::vector<std::shared_ptr<Photo>> photos{photo(511, 3, 0, false), photo(512, 7, 1, true)};
        Opened opened = open(2, 0, photos);
        PhotoViewerController *viewer = opened.viewer;
        const auto check = [viewer](const QString &likeWord) {
            const TextLabel *like = viewer->likeLabel();
            const TextLabel *dot = nullptr;
            for (TextLabel *label : like->parentWidget()->findChildren<TextLabel *>()) {
                if (label->text() == QLatin1StringView("."))
                    dot = label;
            }
            QVERIFY(dot);
            const TextLabel *comment = viewer->commentLabel();
            QCOMPARE(like->text(), likeWord);
            const int wordEnd = like->x() + like->fontMetrics().horizontalAdvance(like->text());
            const int dotLeft = dot->x();
            const int dotRight = dot->x() + dot->fontMetrics().horizontalAdvance(dot->text());
            const int before = dotLeft - wordEnd;
            const int after = comment->x() - dotRight;
            QVERIFY2(
                before >= 2 && after >= 2 && qAbs(before - after) <= 2,
                qPrintable(QStringLiteral("%1: %2 before the dot, %3 after").arg(likeWord).arg(before).arg(after)));
        };
        check(QStringLiteral("Like"));
        viewer->likeLabelTapped();
        check(QStringLiteral("Unlike"));
        viewer->pager()->scrollToPage(1, false);
        check(QStringLiteral("Unlike"));
        QTRY_COMPARE(m_site->requestsFor(Like).size(), 1);
    }

    // A quick like and unlike: the unlike leaves only once the like is answered, so the site
    // ends as the member's last press rather than as whichever request it took last.
    void quickLikeAndUnlikeGoOneAfterTheOther()
    {
        const std::vector<std::shared_ptr<Photo>> photos{photo(511, 3, 0, false)};
        Opened opened = open(1, 0, photos);
        PhotoViewerController *viewer = opened.viewer;
        auto released = std::make_shared<bool>(false);
        fixture::Response held = fixture::Response::output(QJsonObject{{QStringLiteral("like"), true}});
        held.heldUntil = [released] { return *released; };
        m_site->scriptNext(Like, held);

        viewer->likeLabelTapped();
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(Like).size(), 1, testsupport::EventTimeoutMs);
        viewer->likeLabelTapped();
        QCOMPARE(barOf(viewer), (Bar{QStringLiteral("Like"), QStringLiteral("3"), QStringLiteral("0")}));
        QTest::qWait(300); // the unlike waits
        QVERIFY(m_site->requestsFor(Unlike).isEmpty());
        *released = true;
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(Unlike).size(), 1, testsupport::EventTimeoutMs);
        QCOMPARE(m_site->requestsFor(Unlike).constFirst().param(QStringLiteral("item_id")), QStringLiteral("511"));
        QTRY_VERIFY_WITH_TIMEOUT(!LikeController::shared().isSending(511, QStringLiteral("photo")),
                                 testsupport::EventTimeoutMs);
        QVERIFY(!photos.at(0)->pIsLiked.value_or(true));
        QCOMPARE(photos.at(0)->pNumberLikes.value_or(0), 3);
    }

    // A desktop keyboard takes no room and announces nothing: the panel still opens, from under
    // the status strip to the bottom, and DONE still closes it.
    void commentPanelWithADesktopKeyboard()
    {
        Keyboard::shared().setHeight(0);
        Opened opened = open(1, 0, {photo(6, 0, 2, false)});
        PhotoViewerController *viewer = opened.viewer;
        viewer->commentLabelTapped();
        QVERIFY(viewer->commentTableView());
        const int top = ViewController::StatusBarHeight;
        QCOMPARE(viewer->commentView()->geometry(), QRect(0, top, viewer->width(), viewer->height() - top));
        // The strip covers no part of DONE.
        const Button *done = viewer->commentViewDoneButton();
        QVERIFY(done->isVisibleTo(viewer));
        QCOMPARE(done->mapTo(viewer, QPoint(0, 0)).y(), top);
        QTRY_COMPARE(viewer->commentTableView()->numberOfSections(), 2);
        viewer->commentViewDoneButtonPressed();
        QVERIFY(!viewer->commentView());
        Keyboard::shared().setHeight(Keyboard::Height);
    }

    void commentPanel()
    {
        // The site has two comments on photo 6.
        Opened opened = open(1, 0, {photo(6, 0, 2, false)});
        PhotoViewerController *viewer = opened.viewer;
        viewer->commentLabelTapped();
        QVERIFY(viewer->commentView());
        QTRY_COMPARE(m_site->requestsFor(GetComments).size(), 1);
        const fixture::Request asked = m_site->requestsFor(GetComments).constFirst();
        QCOMPARE(asked.param(QStringLiteral("item_id")), QStringLiteral("6"));
        QCOMPARE(asked.param(QStringLiteral("type")), QStringLiteral("photo"));
        QCOMPARE(asked.param(QStringLiteral("page")), QStringLiteral("1"));
        Keyboard::shared().show(opened.stack->navigation.get());
        QVERIFY(viewer->commentTableView());
        // Between the status strip and the keyboard: the bar 20 points over the keyboard.
        QCOMPARE(viewer->commentView()->geometry(),
                 QRect(0, ViewController::StatusBarHeight, viewer->width(),
                       viewer->height() - ViewController::StatusBarHeight - Keyboard::Height));
        QCOMPARE(viewer->commentBackgroundView()->geometry().bottom() + 1 + 20, viewer->commentView()->height());

        TableView *table = viewer->commentTableView();
        // Both comments are listed: no previous-comments row.
        QTRY_COMPARE(table->numberOfSections(), 2);
        QCOMPARE(viewer->numberCommentsLabel()->text(), QStringLiteral("2"));
        const QString first = fixture::demoCommentText(true, 6, 0);
        QCOMPARE(table->rectForRow({0, 0}).height(), CommentCell::rowHeight(first));
        auto *row = qobject_cast<CommentCell *>(table->cellForRow({0, 0}));
        QVERIFY(row);
        QCOMPARE(row->commentLabel()->text(), first);

        // An empty field sends nothing, and the button stays usable.
        viewer->sendButtonPressed();
        QTRY_VERIFY(viewer->sendButton()->isEnabled());
        QTest::qWait(50);
        QVERIFY(m_site->requestsFor(SendComment).isEmpty());
        QVERIFY(viewer->sendButton()->isEnabled());

        // A sent comment is added as the member's own, as it was sent.
        viewer->commentTextField()->setText(QStringLiteral("Lovely light"));
        viewer->sendButtonPressed();
        QTRY_COMPARE(m_site->requestsFor(SendComment).size(), 1);
        const fixture::Request sent = m_site->requestsFor(SendComment).constFirst();
        QCOMPARE(sent.param(QStringLiteral("item_id")), QStringLiteral("6"));
        QCOMPARE(sent.param(QStringLiteral("type")), QStringLiteral("photo"));
        QCOMPARE(sent.param(QStringLiteral("comment")), QStringLiteral("Lovely light"));
        QTRY_COMPARE(table->numberOfSections(), 3);
        // The count under the photo follows at once.
        QCOMPARE(viewer->numberCommentsLabel()->text(), QStringLiteral("3"));
        const std::shared_ptr<Comment> added = viewer->commentThread().comments().last();
        QCOMPARE(added->cContent.value_or(QString()), QStringLiteral("Lovely light"));
        QCOMPARE(added->cDate.value_or(QString()), QStringLiteral("A few seconds"));
        QCOMPARE(added->cUserName.value_or(QString()), fixture::demoAccount().fullName);
        QVERIFY(viewer->commentTextField()->text().isEmpty());

        // DONE puts the keyboard away and the panel with it.
        viewer->commentViewDoneButtonPressed();
        Keyboard::shared().hide();
        QTRY_VERIFY(!viewer->commentView());
        QVERIFY(viewer->bottomView()->isVisible());
    }

    // The panel follows the item screens' rules: SUBMIT is off while a comment is on its way (a
    // double click posts once), a slower page 1 keeps the comment just sent, text typed meanwhile
    // stays, and the site's refusal gets "Please try again." while a comment that got no answer
    // keeps its text without an alert.
    void commentPanelSendsOnceAndKeepsTheEcho()
    {
        RecordingAlertPresenter alerts;
        Opened opened = open(1, 0, {photo(16, 0, 1, false)});
        PhotoViewerController *viewer = opened.viewer;
        QSignalSpy sent(&viewer->commentThread(), &CommentThread::commentSent);
        fixture::Response slowPage = fixture::Response::output(QJsonArray{
            QJsonObject{{"full_name", "Ann"}, {"user_image", ""}, {"text", "Older"}, {"time_phrase", "1 hour ago"}}});
        slowPage.delayMs = 3000;
        m_site->scriptNext(GetComments, slowPage);
        viewer->commentLabelTapped();
        Keyboard::shared().show(opened.stack->navigation.get());
        QVERIFY(viewer->commentTableView());

        viewer->commentTextField()->setText(QStringLiteral("Lovely light"));
        viewer->sendButtonPressed();
        QVERIFY(!viewer->sendButton()->isEnabled());
        // The second press of a double click.
        viewer->sendButtonPressed();
        viewer->commentTextField()->setText(QStringLiteral("And the colours"));
        QVERIFY(sent.wait(testsupport::EventTimeoutMs));
        QVERIFY(viewer->sendButton()->isEnabled());
        QCOMPARE(m_site->requestsFor(SendComment).size(), 1);
        QCOMPARE(viewer->commentTextField()->text(), QStringLiteral("And the colours"));
        QCOMPARE(viewer->numberCommentsLabel()->text(), QStringLiteral("2"));

        // Page 1 was read before the site took the comment: the comment stays under it.
        QTRY_COMPARE_WITH_TIMEOUT(viewer->commentTableView()->numberOfSections(), 2, testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->commentThread().isLoading(), testsupport::EventTimeoutMs);
        QCOMPARE(viewer->commentTableView()->numberOfSections(), 2);
        QCOMPARE(viewer->commentThread().comments().first()->cContent, std::optional<QString>("Older"));
        QCOMPARE(viewer->commentThread().comments().last()->cContent, std::optional<QString>("Lovely light"));

        testsupport::dropEveryTry(*m_site, SendComment);
        viewer->sendButtonPressed();
        QVERIFY(viewer->commentThread().isSending());
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->commentThread().isSending(), testsupport::EventTimeoutMs);
        m_site->forgetScripts(SendComment);
        QCOMPARE(alerts.count(), 0);
        QCOMPARE(viewer->commentTextField()->text(), QStringLiteral("And the colours"));

        viewer->commentTextField()->setText(QStringLiteral("  "));
        viewer->sendButtonPressed();
        QTRY_COMPARE_WITH_TIMEOUT(alerts.count(), 1, testsupport::EventTimeoutMs);
        QCOMPARE(alerts.last().message, QStringLiteral("Please try again."));
        QCOMPARE(viewer->commentThread().comments().size(), 2);
        Keyboard::shared().hide();
    }

    // A count behind what the comment page lists (the photo's record is older than its comments)
    // takes the number listed, and the member's own comments add to it.
    void theCountNeverFallsBelowWhatIsListed()
    {
        Opened opened = open(1, 0, {photo(10, 0, 0, false)});
        PhotoViewerController *viewer = opened.viewer;
        QCOMPARE(viewer->numberCommentsLabel()->text(), QStringLiteral("0"));
        viewer->commentLabelTapped();
        Keyboard::shared().show(opened.stack->navigation.get());
        QTRY_COMPARE_WITH_TIMEOUT(viewer->commentThread().comments().size(), 2, testsupport::EventTimeoutMs);
        QCOMPARE(viewer->numberCommentsLabel()->text(), QStringLiteral("2"));
        QCOMPARE(viewer->currentPhoto()->pNumberComments, 2);
        Keyboard::shared().hide();
        QTRY_VERIFY(!viewer->commentView());
    }

    // "Previous Comments" leads the panel only while the photo counts more comments than are
    // listed; a tap brings the next older page above the rows, and the row goes once every comment
    // is shown. A page that fails turns the row into the shared failure text and a tap asks it
    // again; the rows shown stay.
    void previousCommentsOnlyWhileMoreAreLeft()
    {
        const auto page = [](const QString &prefix, int count) {
            QJsonArray comments;
            for (int i = 1; i <= count; ++i)
                comments.append(QJsonObject{{"full_name", "Ann"},
                                            {"user_image", ""},
                                            {"text", QString(prefix + QString::number(i))},
                                            {"time_phrase", "1 hour ago"}});
            return fixture::Response::output(comments);
        };
        const auto previousRow = [](PhotoViewerController *viewer) {
            return qobject_cast<PreviousCommentCell *>(viewer->commentTableView()->cellForRow({0, 0}));
        };
        Opened opened = open(1, 0, {photo(30, 0, 12, false)});
        PhotoViewerController *viewer = opened.viewer;
        m_site->scriptNext(GetComments, page(QStringLiteral("new"), 10));
        viewer->commentLabelTapped();
        Keyboard::shared().show(opened.stack->navigation.get());
        TableView *table = viewer->commentTableView();
        QVERIFY(table);
        QTRY_COMPARE(table->numberOfSections(), 11);
        QVERIFY(previousRow(viewer));
        QCOMPARE(previousRow(viewer)->label()->text(), PhotoViewerController::PreviousCommentsText);
        QCOMPARE(table->rectForRow({0, 0}).height(), qreal(PreviousCommentCell::RowHeight));

        // Page 2 fails: the row says so, and the ten comments stay.
        m_site->scriptNext(GetComments, fixture::Response::text("down", 502));
        viewer->didSelectRow(table, IndexPath{0, 0});
        QTRY_COMPARE(previousRow(viewer) ? previousRow(viewer)->label()->text() : QString(),
                     CommentPanel::pageFailedText());
        QCOMPARE(table->numberOfSections(), 11);
        QCOMPARE(viewer->commentThread().comments().size(), 10);

        // Tapped again, page 2 comes above; all twelve are listed and the row goes.
        m_site->scriptNext(GetComments, page(QStringLiteral("old"), 2));
        viewer->didSelectRow(table, IndexPath{0, 0});
        QTRY_COMPARE(table->numberOfSections(), 12);
        QVERIFY(!previousRow(viewer));
        QCOMPARE(m_site->requestsFor(GetComments).size(), 3);
        QCOMPARE(m_site->requestsFor(GetComments).last().param(QStringLiteral("page")), QStringLiteral("2"));
        QVERIFY(viewer->commentThread().comments().first()->cContent.value_or(QString()).startsWith("old"));
        QCOMPARE(viewer->commentThread().comments().last()->cContent, std::optional<QString>("new10"));
        QCOMPARE(viewer->numberCommentsLabel()->text(), QStringLiteral("12"));
        Keyboard::shared().hide();
        QTRY_VERIFY(!viewer->commentView());

        // A failed page 1 is no empty list: the row tells it, and a tap asks page 1 again.
        Opened other = open(1, 0, {photo(31, 0, 3, false)});
        viewer = other.viewer;
        m_site->scriptNext(GetComments, fixture::Response::text("down", 502));
        viewer->commentLabelTapped();
        Keyboard::shared().show(other.stack->navigation.get());
        table = viewer->commentTableView();
        QTRY_COMPARE(table->numberOfSections(), 1);
        QVERIFY(previousRow(viewer));
        QCOMPARE(previousRow(viewer)->label()->text(), CommentPanel::pageFailedText());
        QCOMPARE(viewer->numberCommentsLabel()->text(), QStringLiteral("3"));
        m_site->scriptNext(GetComments, page(QStringLiteral("c"), 3));
        viewer->didSelectRow(table, IndexPath{0, 0});
        QTRY_COMPARE(viewer->commentThread().comments().size(), 3);
        QCOMPARE(table->numberOfSections(), 3);
        QVERIFY(!previousRow(viewer));
        QCOMPARE(m_site->requestsFor(GetComments).last().param(QStringLiteral("page")), QStringLiteral("1"));
        Keyboard::shared().hide();
    }

    void anotherPhotosCommentsNeverShown()
    {
        // Photo 10 has two comments on the site, photo 8 none.
        Opened opened = open(2, 0, {photo(10, 0, 2, false), photo(8, 0, 0, false)});
        PhotoViewerController *viewer = opened.viewer;
        viewer->commentLabelTapped();
        Keyboard::shared().show(opened.stack->navigation.get());
        QTRY_COMPARE(viewer->commentTableView()->numberOfSections(), 2);
        Keyboard::shared().hide();
        QTRY_VERIFY(!viewer->commentView());

        viewer->pager()->scrollToPage(1, false);
        viewer->commentLabelTapped();
        Keyboard::shared().show(opened.stack->navigation.get());
        QCOMPARE(viewer->commentTableView()->numberOfSections(), 0);
        QTRY_COMPARE(m_site->requestsFor(GetComments).size(), 2);
        QTRY_VERIFY(testsupport::clientIdle()); // the answers have come
        QCOMPARE(viewer->commentTableView()->numberOfSections(), 0);
        QVERIFY(viewer->commentThread().comments().isEmpty());
        Keyboard::shared().hide();
    }

    void pictureWithoutItsPhoto_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("start");
        QTest::addRow("one picture, no photo") << 1 << 0 << 0;
        QTest::addRow("four pictures, two photos, on the third") << 4 << 2 << 2;
        QTest::addRow("photo with id 0") << 2 << -1 << 0;
    }

    void pictureWithoutItsPhoto()
    {
        QFETCH(int, pictures);
        QFETCH(int, photos);
        QFETCH(int, start);
        std::vector<std::shared_ptr<Photo>> infos;
        for (int i = 0; i < photos; ++i)
            infos.push_back(photo(900 + i, 5, 5, false));
        if (photos < 0)
            infos.push_back(photo(0, 5, 5, false));
        Opened opened = open(pictures, start, infos);
        PhotoViewerController *viewer = opened.viewer;
        QVERIFY(!viewer->canActOnCurrentPhoto());
        viewer->likeLabelTapped();
        viewer->commentLabelTapped();
        QVERIFY(!viewer->commentView());
        QTRY_COMPARE(viewer->likeLabel()->text(), QStringLiteral("Like"));
        QTest::qWait(50);
        QVERIFY(m_site->requestsFor(Like).isEmpty());
        QVERIFY(m_site->requestsFor(GetComments).isEmpty());
        QCOMPARE(viewer->likeLabel()->text(), QStringLiteral("Like"));
        if (photos >= 0) {
            // No other photo's counts under this picture.
            QVERIFY(viewer->numberLikesLabel()->text().isEmpty());
        }
    }

    // Escape and Alt+Left close the viewer wherever the key lands: on the viewer, on a child of it,
    // on the screen under it (its field kept the focus), or on the window with the focus nowhere;
    // also while its controls are hidden. Escape closes the comment panel first.
    void backKeysCloseWhereverTheFocusIs_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("altLeft");
        QTest::addColumn<bool>("controlsHidden");
        for (const char *target : {"viewer", "child", "beneath", "nowhere"}) {
            QTest::addRow("Escape, %s", target) << QString::fromLatin1(target) << false << false;
            QTest::addRow("Alt+Left, %s", target) << QString::fromLatin1(target) << true << false;
        }
        QTest::addRow("Escape, nowhere, controls hidden") << QStringLiteral("nowhere") << false << true;
        QTest::addRow("Escape, child, controls hidden") << QStringLiteral("child") << false << true;
    }
    void backKeysCloseWhereverTheFocusIs()
    {
        QFETCH(QString, target);
        QFETCH(bool, altLeft);
        QFETCH(bool, controlsHidden);
        Keyboard::shared().setHeight(0);
        auto *beneath = new QLineEdit;
        Opened opened = open(1, 0, {photo(6, 0, 2, false)}, beneath);
        PhotoViewerController *viewer = opened.viewer;
        QSignalSpy closed(viewer, &PhotoViewerController::closed);
        if (controlsHidden) {
            viewer->imageTapped(viewer->currentScrollView());
            QTRY_VERIFY(viewer->doneButton()->isHidden());
        }
        QWidget *receiver = target == "viewer" ? static_cast<QWidget *>(viewer)
            : target == "child"                ? viewer->currentScrollView()
            : target == "beneath"              ? beneath
                                               : viewer->window();
        QVERIFY(receiver);
        const auto press = [&] {
            if (altLeft)
                QTest::keyClick(receiver, Qt::Key_Left, Qt::AltModifier);
            else
                QTest::keyClick(receiver, Qt::Key_Escape);
        };
        if (!altLeft) {
            viewer->commentLabelTapped();
            QVERIFY(viewer->commentView());
            press();
            QVERIFY(!viewer->commentView());
            QCOMPARE(closed.size(), 0);
        }
        press();
        QCOMPARE(closed.size(), 1);
        // The screen under it stays.
        QVERIFY(opened.stack->top()->isVisible());
        Keyboard::shared().setHeight(Keyboard::Height);
    }

    // What the member typed into the comment panel stays theirs: the panel closing (Escape, its
    // DONE) keeps it for the next time it opens on that photo, and leaving the viewer (a key, its
    // DONE) asks first.
    void aCommentTypedOutlivesThePanel()
    {
        Keyboard::shared().setHeight(0);
        RecordingAlertPresenter alerts;
        Opened opened = open(1, 0, {photo(6, 0, 2, false)});
        PhotoViewerController *viewer = opened.viewer;
        QSignalSpy closed(viewer, &PhotoViewerController::closed);
        const QString typed = QStringLiteral("Lovely light");

        viewer->commentLabelTapped();
        QTest::keyClicks(viewer->commentTextField(), typed);
        QTest::keyClick(viewer, Qt::Key_Escape);
        QVERIFY(!viewer->commentView());
        QCOMPARE(alerts.count(), 0);
        viewer->commentLabelTapped();
        QCOMPARE(viewer->commentTextField()->text(), typed);
        viewer->commentViewDoneButtonPressed();
        QVERIFY(!viewer->commentView());

        QTest::keyClick(viewer, Qt::Key_Escape);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, Drafts::DiscardTitle);
        alerts.tapButton(Drafts::KeepButton);
        QCOMPARE(closed.size(), 0);
        viewer->commentLabelTapped();
        QCOMPARE(viewer->commentTextField()->text(), typed);
        viewer->commentViewDoneButtonPressed();

        QTest::mouseClick(viewer->doneButton(), Qt::LeftButton);
        QCOMPARE(alerts.count(), 2);
        QCOMPARE(closed.size(), 0);
        alerts.tapButton(Drafts::DiscardButton);
        QTRY_COMPARE(closed.size(), 1);
        Keyboard::shared().setHeight(Keyboard::Height);
    }

    void closesWithDone()
    {
        Opened opened = open(2, 0, {});
        PhotoViewerController *viewer = opened.viewer;
        QSignalSpy closed(viewer, &PhotoViewerController::closed);
        viewer->doneButtonPressed();
        QCOMPARE(closed.size(), 1);
        QVERIFY(viewer->isHidden());
        QVERIFY(opened.stack->top()->isVisible());
    }

private:
    struct Opened
    {
        std::unique_ptr<Stack> stack;
        PhotoViewerController *viewer = nullptr;
    };

    // `beneath`, when given, is a widget of the screen the viewer opens over.
    Opened open(int pictures, int start, const std::vector<std::shared_ptr<Photo>> &photos, QWidget *beneath = nullptr)
    {
        Opened opened;
        opened.stack = std::make_unique<Stack>(new ViewController);
        ViewController *host = opened.stack->top();
        if (beneath) {
            beneath->setParent(host);
            beneath->show();
        }
        QStringList links;
        for (int i = 0; i < pictures; ++i)
            links << m_site->pictureUrl(QStringLiteral("viewer-%1").arg(i));
        auto *viewer = new PhotoViewerController;
        host->addChildViewController(viewer);
        viewer->setGeometry(host->rect());
        viewer->loadData(links, start, photos);
        opened.viewer = viewer;
        return opened;
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestPhotoViewer)
#include "tst_photoviewer.moc"
