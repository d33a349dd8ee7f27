// The marketplace list and the listing screen against the fixture site: what the list asks for
// by tab, where a late answer for a tab left goes, a row opening its listing, and the listing
// screen opened by id with its pictures, comment pages, comment echo and like.

#include "../feed/commenttesting.h"
#include "feed/commentpanel.h"
#include "feed/commentthread.h"
#include "feed/liketoggle.h"
#include "marketplace/marketitemviewcontroller.h"
#include "marketplace/marketplaceviewcontroller.h"
#include "marketplace/marketscreens.h"
#include "markettesting.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "shell/textlabel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Recorded requests are looked up, and answers queued, by method name: listingsAsked filters on
// Listings, and the comment-page checks filter on Comments.
const QString Listings = QStringLiteral("accountapi.getListings");
const QString Comments = QStringLiteral("accountapi.getFeedComments");

using commenttesting::commentPage;
using commenttesting::texts;

// A list or item screen at the root of a shown, bar-less navigation stack.
struct Hosted
{
    // The navigation controller lives as long as this holder, so a test that keeps a Hosted on its
    // stack or in a unique_ptr has a window for exactly its own duration.
    std::unique_ptr<NavigationController> navigation;
    explicit Hosted(ViewController *screen)
        : navigation(std::make_unique<NavigationController>(screen))
    {
        // The stack is sized and shown at once because the tests read geometry and visibility
        // (y(), isVisible(), isVisibleTo()), which only mean something on a laid-out, shown
        // widget.
        navigation->setNavigationBarHidden(true);
        navigation->resize(ViewController::DefaultSize);
        navigation->show();
    }
};

}

// One fixture site serves every test of the class: it is started in initTestCase and stopped in
// cleanupTestCase. A scripted answer is used only by the next request of its method, so each test
// queues it before the click or call that sends that request.
class TestMarketScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    // Made fresh in init and deleted in cleanup, so count() starts at zero in every test and
    // last() only shows this test's alerts.
    RecordingAlertPresenter *m_alerts = nullptr;

    // Turns each recorded getListings request into "list/page". The all-listings tab sends an
    // empty list value, so its first page reads "/1", while the "my" tab's first page reads
    // "my/1".
    QStringList listingsAsked() const
    {
        QStringList asked;
        for (const fixture::Request &request : m_site->requestsFor(Listings))
            asked << request.param(QStringLiteral("list")) + QLatin1Char('/') + request.param(QStringLiteral("page"));
        return asked;
    }
    // The id is set before Hosted shows the screen. The host is handed back through the out
    // parameter so that the caller keeps the window alive for as long as it uses the returned
    // pointer.
    MarketItemViewController *openListing(qint32 id, std::unique_ptr<Hosted> &host)
    {
        auto *screen = new MarketItemViewController;
        screen->setListtingID(id);
        host = std::make_unique<Hosted>(screen);
        return screen;
    }
    // The next listing answer names a picture of the site under each of `names`; returns their
    // addresses.
    QStringList scriptListingPictures(qint32 id, const QStringList &names)
    {
        // images collects JSON object text and links collects the bare addresses, in the same
        // order as names.
        QStringList images;
        QStringList links;
        for (const QString &name : names) {
            links << m_site->pictureUrl(name);
            // For example, names {"a","b"} give the images text [{"image_path":"<address of
            // a>"},{"image_path":"<address of b>"}], with the addresses also returned.
            images << QStringLiteral("{\"image_path\":\"%1\"}").arg(links.last());
        }
        // The pictures go out as one string that holds a JSON array, not as a JSON array value,
        // matching the images field in the other scripted listings.
        m_site->scriptNext(
            QStringLiteral("accountapi.getListing"),
            fixture::Response::output(QJsonObject{{"listing_id", QString::number(id)},
                                                  {"title", "Pictures"},
                                                  {"images", QString(u'[' + images.join(u',') + u']')}}));
        // The addresses come back in the order of names, so callers can compare them directly with
        // header->imageLinks().
        return links;
    }

private slots:
    void initTestCase()
    {
        // The marketplace screens are registered once for the whole run, before any test pushes
        // one of them.
        m_site = markettesting::start(QStringLiteral("market-screen-token"));
        MarketScreens::registerScreens();
    }
    // The site is stopped through testsupport, which takes the owning pointer.
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init()
    {
        // A test starts only once quietSite succeeds, so the request lists read later
        // (listingsAsked, requestsFor) hold only this test's traffic.
        QVERIFY(testsupport::quietSite(*m_site));
        m_alerts = new RecordingAlertPresenter;
    }
    // The presenter is deleted and the pointer cleared, so the next init starts from a new, empty
    // recorder.
    void cleanup()
    {
        delete m_alerts;
        m_alerts = nullptr;
    }

    // The default fixture data holds 24 listings, and each listing is one table section: page 1
    // gives 10, page 2 brings the total to 20, and page 3 adds the last 4 for 24.
    void theListAsksByTab()
    {
        auto *list = new MarketPlaceViewController;
        Hosted host(list);
        // Loading is asynchronous, so the section count is polled until the first page has landed.
        QTRY_COMPARE(list->tableView()->numberOfSections(), 10);
        QCOMPARE(listingsAsked(), QStringList{"/1"});
        QCOMPARE(list->leftBottomButton()->title(), Phrases::decodedPhrase(QStringLiteral("marketplace.all_listings")));
        // The rows show decoded site text.
        auto *cell = qobject_cast<MarketPlaceCell *>(list->tableView()->cellForRow({0, 0}));
        QVERIFY(cell);
        QVERIFY(cell->labelText()->text().contains(u"105 groupset & new tyres"));
        QCOMPARE(cell->labelPrice()->text(), QStringLiteral("420 EUR"));

        // Each loadMoreList call asks for the page after the last one received.
        list->loadMoreList();
        QTRY_COMPARE(list->tableView()->numberOfSections(), 20);
        list->loadMoreList();
        QTRY_COMPARE(list->tableView()->numberOfSections(), 24);
        // All 24 of the total are shown: nothing more is asked.
        list->loadMoreList();
        QTRY_COMPARE(listingsAsked(), (QStringList{"/1", "/2", "/3"}));
        // The short wait gives a wrongly sent fourth request time to show up before the check that
        // none was made.
        QTest::qWait(200);
        QCOMPARE(listingsAsked(), (QStringList{"/1", "/2", "/3"}));

        // Switching tabs starts that tab's list over from page 1; the center button takes the "my"
        // tab and the right button the "friend" tab.
        list->centerBottomButton()->click();
        QTRY_VERIFY(list->tableView()->numberOfSections() > 0);
        QCOMPARE(listingsAsked().last(), QStringLiteral("my/1"));
        list->rightButtonButton()->click();
        QTRY_COMPARE(listingsAsked().last(), QStringLiteral("friend/1"));
    }

    void aLateAnswerForATabLeftStaysThere()
    {
        auto *list = new MarketPlaceViewController;
        Hosted host(list);
        QTRY_COMPARE(list->tableView()->numberOfSections(), 10);
        // A one-listing answer with id 9001 that arrives 500 ms late. It is queued for the next
        // getListings request, which is the one the "my" tab click sends.
        fixture::Response slow = fixture::Response::json(
            QJsonObject{{"output", QJsonArray{QJsonObject{{"listing_id", "9001"}, {"title", "Late"}}}},
                        {"api", QJsonObject{{"total", "1"}}}});
        slow.delayMs = 500;
        m_site->scriptNext(Listings, slow);
        list->centerBottomButton()->click();
        // The friend tab is chosen before the slow "my" answer comes back, so that answer arrives
        // for a tab that is no longer shown.
        list->rightButtonButton()->click();
        QTRY_VERIFY(list->tableView()->numberOfSections() > 0);
        // The friend tab's section count is noted before the late answer lands, so it can be
        // compared afterwards.
        const int friends = list->tableView()->numberOfSections();
        QTRY_VERIFY(testsupport::clientIdle()); // the late answer has come
        // After the late answer the friend tab (status 2) is still selected, its section count is
        // unchanged, and no row holds listing 9001.
        QCOMPARE(list->bottomButtonStatus(), 2);
        QCOMPARE(list->tableView()->numberOfSections(), friends);
        for (const auto &row : list->rows())
            QVERIFY(row->listing.lListtingID != 9001);
    }

    void noListShowsTheTextAndARowOpensItsListing()
    {
        // An answer whose output is null is queued for the list's first load.
        m_site->scriptNext(Listings, fixture::Response::json(QJsonObject{{"output", QJsonValue::Null}}));
        auto *list = new MarketPlaceViewController;
        Hosted host(list);
        QTRY_VERIFY(list->emptyLabel()->isVisible());
        // An answer without a list is a failed load, never an empty one.
        QCOMPARE(list->emptyLabel()->text(), QStringLiteral("Loading failed. Press F5 or Ctrl+R to try again."));
        // The reload gets the site's default answer, because the null answer was used by the first
        // request only.
        list->reloadList();
        QTRY_COMPARE(list->tableView()->numberOfSections(), 10);
        QVERIFY(list->emptyLabel()->isHidden());

        // Rows are sections, so the third listing is section 2, row 0 in the selection index.
        const qint32 id = list->rows().at(2)->listing.lListtingID;
        list->didSelectRow(list->tableView(), {2, 0});
        // finishTransition completes the push at once, so topViewController is the listing screen
        // without waiting for an animation.
        host.navigation->finishTransition();
        auto *item = qobject_cast<MarketItemViewController *>(host.navigation->topViewController());
        QVERIFY(item);
        QCOMPARE(item->listtingID(), id);
        QTRY_VERIFY(item->headerView());
        // The listing's own load has landed once headerView exists, and its object carries the
        // same id the row had.
        QCOMPARE(item->itemObject()->lListtingID, id);
        // Its first comments are on their way; they land before the next test scripts any.
        QTRY_VERIFY(!item->commentThread()->isLoading());

        // The add button opens the listing form.
        list->barButton()->click();
        // The push from the add button is completed in the same way before the top screen's class
        // is checked.
        host.navigation->finishTransition();
        QCOMPARE(host.navigation->topViewController()->metaObject()->className(), "CreateListtingViewController");
    }

    void theListingScreenByIdAndItsPictures()
    {
        // A three-picture listing whose title holds an HTML entity. The header must show it
        // decoded ("Bike & helmet") and formatted as price plus currency ("12.50 EUR").
        fixture::Response slow = fixture::Response::output(
            QJsonObject{{"listing_id", "700"},
                        {"title", "Bike &amp; helmet"},
                        {"price", "12.50"},
                        {"currency_id", "EUR"},
                        {"total_like", 3},
                        {"total_comment", 1},
                        {"is_liked", 0},
                        {"city", "Graz"},
                        {"country_name", "Austria"},
                        {"images",
                         QStringLiteral("[{\"image_path\":\"%1\"},{\"image_path\":\"%2\"},{\"image_path\":\"%3\"}]")
                             .arg(m_site->pictureUrl("a"), m_site->pictureUrl("b"), m_site->pictureUrl("c"))}});
        // The 300 ms delay leaves time to check the screen's state before the listing arrives.
        slow.delayMs = 300;
        m_site->scriptNext(QStringLiteral("accountapi.getListing"), slow);
        std::unique_ptr<Hosted> host;
        MarketItemViewController *screen = openListing(700, host);
        // No rows until the listing arrives (nothing to load more of), and no comments asked for yet.
        QCOMPARE(screen->marketTableView()->numberOfRows(0), 0);
        QCOMPARE(screen->marketTableView()->numberOfRows(1), 0);
        // No header exists before the answer; the header is built from the loaded listing.
        QVERIFY(!screen->headerView());
        QVERIFY(m_site->requestsFor(Comments).isEmpty());
        QTRY_VERIFY(screen->headerView());
        ListtingViewInformationVC *header = screen->headerView();
        QCOMPARE(header->labelTitle()->text(), QStringLiteral("Bike & helmet"));
        QCOMPARE(header->labelPrice()->text(), QStringLiteral("12.50 EUR"));
        QCOMPARE(header->imageCells().size(), 3);
        QCOMPARE(header->imageLinks(),
                 (QStringList{m_site->pictureUrl("a"), m_site->pictureUrl("b"), m_site->pictureUrl("c")}));
        QVERIFY(header->btOption()->isHidden());
        // The answer names no category: no empty "Category" row, the other facts close up over
        // it, and the description and what follows it move up with them.
        QWidget *categoryRow = header->labelCategory()->parentWidget();
        // The category row is the label's parent widget; it is hidden because the answer has no
        // category field.
        QVERIFY(categoryRow->isHidden());
        QWidget *postedOnRow = header->labelPostedOn()->parentWidget();
        QWidget *locationRow = header->labelLocation()->parentWidget();
        QWidget *postedByRow = header->labelPostedBy()->parentWidget();
        // The shown fact rows sit exactly 1 px apart, with no gap where the category row would be.
        QCOMPARE(locationRow->y(), postedOnRow->y() + postedOnRow->height() + 1);
        QCOMPARE(postedByRow->y(), locationRow->y() + locationRow->height() + 1);
        QVERIFY(header->labelText()->y() > postedByRow->geometry().bottom());
        QVERIFY(header->labelText()->y() - postedByRow->geometry().bottom() < postedByRow->height());
        // The header is shorter than heightFor(text) by one fact row plus its 1 px gap, which is
        // the space the hidden category row gives back.
        QCOMPARE(header->height(), ListtingViewInformationVC::heightFor(header->text()) - postedByRow->height() - 1);
        // The comment request is expected only after the header exists. It carries the listing id,
        // the marketplace type and page 1.
        QTRY_COMPARE(m_site->requestsFor(Comments).size(), 1);
        const fixture::Request asked = m_site->requestsFor(Comments).first();
        QCOMPARE(asked.param(QStringLiteral("item_id")), QStringLiteral("700"));
        QCOMPARE(asked.param(QStringLiteral("type")), QStringLiteral("marketplace"));
        QCOMPARE(asked.param(QStringLiteral("page")), QStringLiteral("1"));

        QCOMPARE(header->labelLocation()->text(), QStringLiteral("Graz, Austria"));
        QVERIFY(header->collectionImage()->isVisibleTo(header));
        // The height with the picture strip is kept so that the version without pictures can be
        // measured against it.
        const int withPictures = header->height();

        // Without pictures there is no strip, not an empty frame: the bar moves up under the text.
        // Without a city the location is the country alone, no blank before it.
        m_site->scriptNext(QStringLiteral("accountapi.getListing"),
                           fixture::Response::output(
                               QJsonObject{{"listing_id", "700"}, {"title", "Bike"}, {"country_name", "Austria"}}));
        // The reload asks for the listing again and gets the queued answer that has no images and
        // no city.
        screen->reloadListingView();
        // The header may be rebuilt on reload, so the test waits for its links to empty and then
        // fetches headerView again.
        QTRY_VERIFY(screen->headerView()->imageLinks().isEmpty());
        header = screen->headerView();
        QVERIFY(header->imageCells().isEmpty());
        QVERIFY(header->collectionImage()->isHidden());
        QCOMPARE(header->labelLocation()->text(), QStringLiteral("Austria"));
        QVERIFY(header->labelLocation()->parentWidget()->isVisibleTo(header));
        // Dropping the strip shortens the header by exactly StripHeight plus its 1 px gap.
        QCOMPARE(header->height(), withPictures - ListtingViewInformationVC::StripHeight - 1);
        QWidget *bar = header->buttonLike()->parentWidget();
        QVERIFY(bar->y() - header->labelText()->geometry().bottom() < 20);
        // The test waits for the comment load to finish so it cannot use an answer that the next
        // test queues.
        QTRY_VERIFY(!screen->commentThread()->isLoading());
    }

    // The listing screen shows its title whole, over as many lines as it takes; the price sits
    // under it in the title bar, and the facts, the description and the bar move down with it.
    void theListingScreenShowsItsTitleWhole_data()
    {
        QTest::addColumn<QString>("title");
        // The three rows cover a title that fits one line, one that wraps, and one unbreakable
        // word wider than the line.
        QTest::addRow("one line") << QStringLiteral("Bike");
        QTest::addRow("three lines") << QStringLiteral(
            "Vintage steel road bike with a leather saddle, new tyres, mudguards and a front basket for shopping");
        QTest::addRow("one word longer than the line")
            << QStringLiteral("Supercalifragilisticexpialidocious-bicycle-rack");
    }
    void theListingScreenShowsItsTitleWhole()
    {
        QFETCH(QString, title);
        m_site->scriptNext(QStringLiteral("accountapi.getListing"),
                           fixture::Response::output(QJsonObject{{"listing_id", "705"},
                                                                 {"title", title},
                                                                 {"price", "40"},
                                                                 {"currency_id", "EUR"},
                                                                 {"city", "Porto"},
                                                                 {"country_name", "Belgium"},
                                                                 {"description", "Rides well."}}));
        std::unique_ptr<Hosted> host;
        MarketItemViewController *screen = openListing(705, host);
        QTRY_VERIFY(screen->headerView());
        ListtingViewInformationVC *header = screen->headerView();
        QTRY_VERIFY(header->isVisible());
        TextLabel *label = header->labelTitle();
        QCOMPARE(label->text(), title);
        // shownText equal to text means the title was not cut or elided, whatever its length.
        QCOMPARE(label->shownText(), title);
        // The failure message gives both heights, so a title clipped at the bottom shows by how
        // much.
        QVERIFY2(label->height() >= label->textSize().height(),
                 qPrintable(QStringLiteral("%1 high for %2").arg(label->height()).arg(label->textSize().height())));
        QWidget *bar = label->parentWidget();
        // The title and the price both lie inside the title bar, which is the title label's
        // parent.
        QVERIFY(bar->rect().contains(label->geometry()));
        QVERIFY(header->labelPrice()->y() > label->geometry().bottom());
        QVERIFY(bar->rect().contains(header->labelPrice()->geometry()));
        QWidget *firstFact = header->labelPostedOn()->parentWidget();
        QVERIFY(firstFact->y() > bar->geometry().bottom());
        QVERIFY(header->labelText()->y() > header->labelPostedBy()->parentWidget()->geometry().bottom());
        const QWidget *counts = header->buttonLike()->parentWidget();
        QVERIFY(counts->y() > header->labelText()->geometry().bottom());
        // The like and comment counts bar must sit below the description, with at least its middle
        // inside the header's height.
        QVERIFY(counts->y() + counts->height() / 2 < header->height());
        QCOMPARE(header->labelLocation()->text(), QStringLiteral("Porto, Belgium"));
        QTRY_VERIFY(!screen->commentThread()->isLoading());
    }

    // Every picture of a listing can be brought whole into view with the strip's own scroll bar;
    // the strip takes the width the screen gives it, and shows no bar when all pictures fit.
    void everyPictureCanBeScrolledTo_data()
    {
        QTest::addColumn<int>("width");
        // The data covers a narrow default width and an 800 px window, so the strip can be checked
        // both when it overflows and when all pictures may fit.
        QTest::addRow("phone width") << ViewController::DefaultSize.width();
        QTest::addRow("wide window") << 800;
    }
    void everyPictureCanBeScrolledTo()
    {
        QFETCH(int, width);
        const QStringList links =
            scriptListingPictures(704,
                                  {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                   QStringLiteral("e"), QStringLiteral("f")});
        std::unique_ptr<Hosted> host;
        MarketItemViewController *screen = openListing(704, host);
        // The window is resized after hosting, and the strip has to follow the new width.
        host->navigation->resize(width, ViewController::DefaultSize.height());
        QTRY_VERIFY(screen->headerView());
        ListtingViewInformationVC *header = screen->headerView();
        QCOMPARE(header->imageLinks(), links);
        QScrollArea *strip = header->collectionImage();
        // The strip matches the table viewport's width; QTRY waits for the layout after the
        // resize.
        QTRY_COMPARE(strip->width(), screen->marketTableView()->viewport()->width());
        QScrollBar *bar = strip->horizontalScrollBar();
        // The bar is expected only when six pictures of PictureSize are wider than the viewport.
        // For example, with PictureSize 100 and a viewport of 400 the pictures overflow, and with
        // a viewport of 700 they fit.
        const bool overflows = 6 * ListtingViewInformationVC::PictureSize > strip->viewport()->width();
        QTRY_COMPARE(bar->isVisible(), overflows);
        for (int i = 0; i < links.size(); ++i) {
            // A picture counts as whole when its cell exists (imageCell may return null for a cell
            // not made) and its rect, mapped into the viewport, lies fully inside the viewport.
            const auto whole = [&] {
                const ImageView *cell = header->imageCell(i);
                return cell &&
                    strip->viewport()->rect().contains(QRect(cell->mapTo(strip->viewport(), QPoint()), cell->size()));
            };
            // Stepped along as a click on the bar's arrow area would.
            while (!whole() && bar->isVisible() && bar->value() < bar->maximum())
                bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            // The loop stops at the bar's maximum or when the bar is hidden, so a picture that can
            // never be reached fails here instead of looping forever.
            QVERIFY2(whole(), qPrintable(QStringLiteral("picture %1").arg(i + 1)));
        }
        QTRY_VERIFY(!screen->commentThread()->isLoading());
    }

    // A listing whose answer names thousands of pictures: the strip makes cells, and asks for
    // pictures, only for what its view shows; scrolled to its end, its cells stand for the last
    // pictures (a tap opens the picture its cell stands for).
    void aLongStripMakesTheCellsInView()
    {
        // 3000 pictures are far more than the strip can show, so making a cell or a request for
        // each of them would break the limits checked below.
        const int pictures = 3000;
        QStringList names;
        for (int i = 0; i < pictures; ++i)
            names << QStringLiteral("strip-%1").arg(i);
        scriptListingPictures(705, names);
        std::unique_ptr<Hosted> host;
        MarketItemViewController *screen = openListing(705, host);
        QTRY_VERIFY(screen->headerView());
        ListtingViewInformationVC *header = screen->headerView();
        QCOMPARE(header->imageLinks().size(), pictures);
        QScrollArea *strip = header->collectionImage();
        QTRY_COMPARE(strip->width(), screen->marketTableView()->viewport()->width());
        // The limit is the pictures that fit in the viewport plus 3. For example, a 400 px
        // viewport with PictureSize 100 allows 4 + 3 = 7 cells.
        const int inView = strip->viewport()->width() / ListtingViewInformationVC::PictureSize + 3;
        QTRY_VERIFY(header->imageCell(0));
        QVERIFY2(
            header->imageCells().size() <= inView,
            qPrintable(QStringLiteral("%1 cells for a strip showing %2").arg(header->imageCells().size()).arg(inView)));
        // The test waits until the client is idle, so every picture request the strip made is
        // counted.
        QTRY_VERIFY(testsupport::clientIdle());
        qsizetype asked = 0;
        // Each recorded request whose path contains "/strip-" is one request for a strip picture.
        for (const fixture::Request &request : m_site->requests())
            asked += request.path.contains(QStringLiteral("/strip-")) ? 1 : 0;
        QVERIFY2(asked <= inView, qPrintable(QStringLiteral("%1 pictures asked for").arg(asked)));

        QScrollBar *bar = strip->horizontalScrollBar();
        // Jumping the bar to its maximum scrolls the strip to its end.
        bar->setValue(bar->maximum());
        QTRY_VERIFY(header->imageCell(pictures - 1));
        QVERIFY(header->imageCells().size() <= inView);
        // The first picture's cell is gone after the scroll, so cells are replaced as the view
        // moves instead of piling up.
        QVERIFY(!header->imageCell(0));
        ImageView *last = header->imageCell(pictures - 1);
        // The cell's tag is the picture's index, and a tap uses the tag to open that picture; so
        // the last cell has tag 2999.
        QCOMPARE(last->tag(), pictures - 1);
        QVERIFY(strip->viewport()->rect().contains(QRect(last->mapTo(strip->viewport(), QPoint()), last->size())));
        QTRY_VERIFY(!screen->commentThread()->isLoading());
    }

    void commentPagesEchoAndAlerts()
    {
        // A first page of 10 comments is queued before the screen opens, since the screen asks for
        // comments as part of opening.
        m_site->scriptNext(Comments, fixture::Response::output(commentPage("first", 10)));
        std::unique_ptr<Hosted> host;
        MarketItemViewController *screen = openListing(701, host);
        CommentThread *thread = screen->commentThread();
        QTRY_COMPARE(thread->comments().size(), 10);
        // Section 1 of the listing table holds one row per loaded comment.
        QCOMPARE(screen->marketTableView()->numberOfRows(1), 10);

        // "Load more comments" puts page 2 above, its last comment at the very top.
        m_site->scriptNext(Comments, fixture::Response::output(commentPage("older", 3)));
        // Selecting row 0 of section 0 ("Load more comments") sends the request for the next page.
        screen->didSelectRow(screen->marketTableView(), {0, 0});
        QTRY_COMPARE(thread->comments().size(), 13);
        QCOMPARE(texts(*thread).mid(0, 4), (QStringList{"older3", "older2", "older1", "first1"}));
        QCOMPARE(m_site->requestsFor(Comments).last().param(QStringLiteral("page")), QStringLiteral("2"));

        // An empty field gets the alert and sends nothing.
        CommentPanel *panel = screen->commentPanel();
        // The send is pressed with the field still empty.
        panel->sendButtonPressed();
        QCOMPARE(m_alerts->count(), 1);
        QCOMPARE(m_alerts->last().message, QStringLiteral("Add some text to your comment."));
        // The alert for an empty field has no title, only the message.
        QCOMPARE(m_alerts->last().title, QString());
        QVERIFY(m_site->requestsFor(QStringLiteral("accountapi.comment")).isEmpty());

        // The echo carries the text that was sent, even when the field changed meanwhile.
        const int count = screen->numberComments();
        panel->commentTextField()->setText(QStringLiteral("Still for sale?"));
        panel->sendButtonPressed();
        // Send stays disabled while the comment is on its way, and it is enabled again once the
        // answer lands.
        QVERIFY(!panel->sendButton()->isEnabled());
        panel->commentTextField()->setText(QStringLiteral("typed later"));
        // The echo is appended as the newest comment; it is dated "A few seconds" and holds the
        // sent text, not the text typed afterwards.
        QTRY_COMPARE(thread->comments().size(), 14);
        QVERIFY(panel->sendButton()->isEnabled());
        QCOMPARE(thread->comments().last()->cContent, std::optional<QString>("Still for sale?"));
        QCOMPARE(thread->comments().last()->cDate, std::optional<QString>("A few seconds"));
        QCOMPARE(screen->numberComments(), count + 1);
        // The header's comment total follows numberComments.
        QCOMPARE(screen->headerView()->labelTotalComment()->text(), QString::number(count + 1));
        // What was typed while the comment was on its way stays in the field.
        QCOMPARE(panel->commentTextField()->text(), QStringLiteral("typed later"));

        // A refusal keeps the text and says so.
        panel->commentTextField()->setText(QStringLiteral("   "));
        // A blank-only field, unlike an empty one, produces an alert only after waiting (QTRY) and
        // with a different message, and the field keeps its spaces.
        panel->sendButtonPressed();
        QTRY_COMPARE(m_alerts->count(), 2);
        QCOMPARE(m_alerts->last().message, QStringLiteral("Please try again."));
        QCOMPARE(panel->commentTextField()->text(), QStringLiteral("   "));
        QCOMPARE(thread->comments().size(), 14);

        // A refresh starts the comments over from page 1.
        m_site->scriptNext(Comments, fixture::Response::output(commentPage("again", 2)));
        screen->reloadListingView();
        QTRY_COMPARE(texts(*thread), (QStringList{"again1", "again2"}));
        QCOMPARE(m_site->requestsFor(Comments).last().param(QStringLiteral("page")), QStringLiteral("1"));
    }

    void theLikeButton()
    {
        std::unique_ptr<Hosted> host;
        // Listing 703 is liked in the demo data.
        MarketItemViewController *screen = openListing(703, host);
        QTRY_VERIFY(screen->headerView());
        ListtingViewInformationVC *header = screen->headerView();
        // The starting count is read from the label, so the test does not depend on the fixture's
        // number.
        const int likes = header->labelTotalLike()->text().toInt();
        QCOMPARE(header->buttonLike()->title(), QStringLiteral("Unlike"));
        QTRY_VERIFY(!screen->commentThread()->isLoading());

        // On a liked listing the button sends unlike; on success the count drops by one and the
        // title turns to "Like".
        header->buttonLike()->click();
        // Locked until the site answers.
        QVERIFY(!header->buttonLike()->isEnabled());
        QTRY_VERIFY(header->buttonLike()->isEnabled());
        QCOMPARE(header->buttonLike()->title(), QStringLiteral("Like"));
        QCOMPARE(header->labelTotalLike()->text().toInt(), likes - 1);
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.unlike")).size(), 1);

        // The like request is answered with a 500.
        m_site->scriptNext(QStringLiteral("accountapi.like"), fixture::Response::text("busy", 500));
        header->buttonLike()->click();
        QTRY_COMPARE(m_alerts->count(), 1);
        QCOMPARE(m_alerts->last().message, QStringLiteral("Please try again."));
        // On failure the title, the count and the enabled state all stay as they were before the
        // click, and the only change is an alert.
        QCOMPARE(header->buttonLike()->title(), QStringLiteral("Like"));
        QCOMPARE(header->labelTotalLike()->text().toInt(), likes - 1);
        QVERIFY(header->buttonLike()->isEnabled());
    }
};

QUORVIA_TEST_MAIN(TestMarketScreens)
#include "tst_marketscreens.moc"
