// The photo posting screen against the fixture site, opened through the routes that the photo
// buttons use: the photo sources offered once on the first appearance, the request Done sends for
// every wall, picture count and album (the pictures in the order picked), which posts tell the
// walls, the upload's progress, and Done after a failure.

#include "../feed/feedtests.h"
#include "../feed/screentesting.h"

#include "core/routes.h"
#include "photos/photoscreens.h"
#include "photos/postphotocontroller.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/progressview.h"
#include "shell/routeopener.h"
#include "support/testimages.h"

#include <QBuffer>
#include <QImageReader>
#include <QTimer>

using screentesting::Stack;
using screentesting::UploadedCounter;

namespace {

// Session token the fixture site is started with; the failure test also checks that the error
// alert never shows it.
const QString Token = QStringLiteral("post-photo-token-91c");
// Id given to the friend built for the Friend wall; the friend rows expect it back as
// parent_user_id "5".
constexpr int FriendId = 5;
// Id of the page built for both page walls; the owned-page caption row expects it as
// val.owner_user_id and val.parent_user_id "77".
constexpr int PageId = 77;
// The event rows expect this id back as val.callback_item_id "31", and EventOwnerId as
// val.owner_user_id "7".
constexpr int EventId = 31;
constexpr int EventOwnerId = 7;
// The three operations a post can use; routeTable adds up the requests for all three to prove Done
// sent exactly one of them.
const QString UpdateStatus = QStringLiteral("accountapi.updateStatus");
const QString AddPhoto = QStringLiteral("accountapi.addPhoto");
const QString AddMultiPhoto = QStringLiteral("accountapi.addMultiPhoto");

// The walls a row posts to, by the route that opens the screen.
enum class Wall { HomeFeed, OwnProfile, Unknown, Friend, PageOwned, PageOfAnother, Event };

// The sheet's other buttons, "Choose from Library" and "Take Photo", sit at 0 and 1, so tapping 2
// reaches Cancel.
int sheetCancelIndex()
{
    return 2;
}

// Reads an image from bytes held in memory, with QImageReader working out the format from the
// data, so a sent part can be compared by its pixels.
QImage decoded(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read();
}

// Lets each channel differ by up to 12, so a picture that changed slightly on its way to the site
// still matches; (100,50,0) and (110,40,12) match, while (100,50,0) and (113,50,0) do not.
bool closeColours(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 12 && qAbs(qGreen(a) - qGreen(b)) <= 12 && qAbs(qBlue(a) - qBlue(b)) <= 12;
}

} // namespace

// Registers the enum with Qt's meta-type system so routeTable_data can use it as a column type and
// routeTable can QFETCH it.
Q_DECLARE_METATYPE(Wall)

class TestPostPhoto : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    // Member the site was started for; routeTo builds the home and own-profile routes from it, and
    // its uID becomes the owner of the PageOwned page.
    std::shared_ptr<User> m_member;

    // Builds the route the matching photo button would open; the Friend, page and event routes get
    // new entities from EntityStore, with the ids above.
    Route routeTo(Wall wall) const
    {
        switch (wall) {
        case Wall::HomeFeed:
            return Routes::photoComposer(m_member);
        case Wall::OwnProfile:
            return Routes::photoComposer(m_member, true);
        case Wall::Unknown: {
            Route route = Routes::photoComposer(m_member);
            // Overwrites the parent view key with a value that no other wall's route uses, leaving
            // the screen on a wall it does not recognise.
            route.values.insert(RouteKeys::ParentViewString, QStringLiteral("SomewhereElse"));
            return route;
        }
        case Wall::Friend: {
            auto friendUser = EntityStore::shared().create<User>();
            friendUser->uID = FriendId;
            return Routes::friendPhotoComposer(friendUser);
        }
        case Wall::PageOwned:
        case Wall::PageOfAnother: {
            auto page = EntityStore::shared().create<Page>();
            page->pID = PageId;
            page->pTitle = QStringLiteral("Corner Bakery");
            // Only PageOwned makes the member the owner, using 0 when the member has no uID;
            // PageOfAnother uses owner 9, which is not the member.
            page->pOwnerId = wall == Wall::PageOwned ? m_member->uID.value_or(0) : 9;
            return Routes::pagePhotoComposer(page, m_member);
        }
        case Wall::Event: {
            return Routes::eventPhotoComposer(EventId, EventOwnerId, m_member);
        }
        }
        // Reached only if wall holds a value outside the enum; it returns an empty route.
        return {};
    }

    // The screen as its route makes it, pushed in a shown window, with the picker and the alerts of
    // the test in place.
    PostPhotoController *open(Wall wall) const
    {
        // The cast gives null if the route makes no PostPhotoController, for example when
        // registerScreens has not run, and qFatal then ends the whole run.
        auto *screen = qobject_cast<PostPhotoController *>(RouteOpener::makeScreen(routeTo(wall)));
        if (!screen)
            qFatal("the photo posting screen is not registered");
        return screen;
    }

private slots:
    void initTestCase()
    {
        // Starts the fixture site and fills m_member; the screens are registered before any test
        // calls open.
        m_site = screentesting::start(Token, &m_member);
        PhotoScreens::registerScreens();
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    // Each test, and each routeTable row, starts only after quietSite reports true.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // The sources are offered when the screen first shows, and not again when the member comes
    // back to it; the photo button offers them at any time.
    void sourcesOfferedOnceOnFirstAppearance()
    {
        // The recorder and the picker double are created before the screen, so they are already in
        // place for the sheet shown on first appearance and for the pictures it returns.
        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        auto *screen = open(Wall::HomeFeed);
        // Showing the screen in a stack triggers its first appearance, which presents the sheet
        // counted just below.
        Stack stack(screen);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().kind, AlertRequest::Kind::ActionSheet);
        QCOMPARE(alerts.last().otherButtons,
                 (QStringList{QStringLiteral("Choose from Library"), QStringLiteral("Take Photo")}));
        QCOMPARE(alerts.last().cancelButton, QStringLiteral("Cancel"));
        alerts.tap(sheetCancelIndex());
        QVERIFY(screen->chosenImages().isEmpty());
        // With no picture and no caption, Done stays disabled.
        QVERIFY(!screen->doneButton()->isEnabled());

        // Back from the album picker: no sheet.
        stack.navigation->pushViewController(new ViewController, false);
        // Each push and pop is finished at once, so the screen disappears and reappears without
        // animation; the count staying at 1 shows reappearing does not offer the sheet again.
        stack.navigation->finishTransition();
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        QCOMPARE(alerts.count(), 1);

        // The picture must be queued before the button is pressed; tapping 0, "Choose from
        // Library", hands it to the screen.
        picker.pictures = screentesting::pictures(1);
        screen->photoButtonPressed();
        QCOMPARE(alerts.count(), 2);
        alerts.tap(0);
        QCOMPARE(screen->chosenImages().size(), 1);
        QVERIFY(screen->doneButton()->isEnabled());
    }

    // Every row of the route table: the operation, its fields, and the pictures in picking order;
    // every post closes the screen with one "StatusUploaded", so the feed and walls show it.
    void routeTable_data()
    {
        QTest::addColumn<Wall>("wall");
        // Privacy row to pick, with 0 meaning the default is kept; the rows show the chosen index
        // sent as privacy, so row 2 gives "2" and row 3 gives "3".
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text"); // null: the caption as the screen leaves it
        QTest::addColumn<int>("pictureCount");
        QTest::addColumn<int>("albumId"); // 0: none
        QTest::addColumn<QString>("method");
        QTest::addColumn<feedtests::Params>("fields");
        QTest::addColumn<QString>("imagePart");
        // Number of "StatusUploaded" announcements expected after the post; every row expects
        // exactly one.
        QTest::addColumn<int>("announced");

        using P = feedtests::Params;
        // Name of the multipart field that carries the pictures: "image" for updateStatus and
        // addPhoto, "image[]" for addMultiPhoto.
        const QString one = QStringLiteral("image");
        const QString many = QStringLiteral("image[]");
        QTest::addRow("home feed, caption")
            << Wall::HomeFeed << 2 << QStringLiteral("Lake") << 0 << 0 << UpdateStatus
            << P{{"status_info", "Lake"}, {"privacy", "2"}, {"!owner_user_id", ""}} << one << 1;
        QTest::addRow("own profile, one photo")
            << Wall::OwnProfile << 3 << QStringLiteral("Sunset") << 1 << 0 << AddPhoto
            << P{{"status_info", "Sunset"}, {"privacy", "3"}, {"!owner_user_id", ""}} << one << 1;
        // The empty caption's prompt is not sent.
        QTest::addRow("own wall, one photo, no caption")
            << Wall::HomeFeed << 0 << QString() << 1 << 0 << AddPhoto << P{{"status_info", ""}} << one << 1;
        // A single picture goes into the album chosen too.
        QTest::addRow("own wall, one photo, album") << Wall::HomeFeed << 0 << QString() << 1 << 12 << AddMultiPhoto
                                                    << P{{"album_id", "12"}, {"!status_info", ""}} << many << 1;
        QTest::addRow("friend, one photo, album") << Wall::Friend << 0 << QString() << 1 << 14 << AddMultiPhoto
                                                  << P{{"album_id", "14"}, {"!owner_user_id", ""}} << many << 1;
        QTest::addRow("unknown wall, three photos")
            << Wall::Unknown << 1 << QString() << 3 << 0 << AddMultiPhoto
            << P{{"!status_info", ""}, {"!privacy", ""}, {"!album_id", ""}} << many << 1;
        QTest::addRow("own wall, four photos, album") << Wall::HomeFeed << 0 << QString() << 4 << 12 << AddMultiPhoto
                                                      << P{{"album_id", "12"}, {"!status_info", ""}} << many << 1;
        QTest::addRow("friend, caption")
            << Wall::Friend << 1 << QStringLiteral("Happy birthday") << 0 << 0 << UpdateStatus
            << P{{"owner_user_id", "1"}, {"parent_user_id", "5"}, {"privacy", "1"}, {"status_info", "Happy birthday"}}
            << one << 1;
        QTest::addRow("friend, one photo")
            << Wall::Friend << 2 << QStringLiteral("Us") << 1 << 0 << AddPhoto
            << P{{"owner_user_id", "1"}, {"parent_user_id", "5"}, {"privacy", "2"}, {"status_info", "Us"}} << one << 1;
        QTest::addRow("friend, two photos")
            << Wall::Friend << 0 << QString() << 2 << 0 << AddMultiPhoto
            << P{{"owner_user_id", "1"}, {"parent_user_id", "5"}, {"status_info", ""}} << many << 1;
        QTest::addRow("friend, two photos, album") << Wall::Friend << 0 << QString() << 2 << 14 << AddMultiPhoto
                                                   << P{{"album_id", "14"}, {"!owner_user_id", ""}} << many << 1;
        QTest::addRow("page owned, as the page")
            << Wall::PageOwned << 0 << QStringLiteral("Fresh bread") << 0 << 0 << UpdateStatus
            << P{{"is_callback", "1"},
                 {"!is_event", ""},
                 {"val.owner_user_id", "77"},
                 {"val.parent_user_id", "77"},
                 {"val.callback_module", "pages"},
                 {"val.status_info", "Fresh bread"}}
            << one << 1;
        QTest::addRow("page owned, as the member, photo")
            << Wall::PageOwned << 1 << QStringLiteral("Loved it") << 1 << 0 << AddPhoto
            << P{{"is_callback", "1"}, {"val.owner_user_id", "1"}, {"val.user_status", "Loved it"}} << one << 1;
        QTest::addRow("page of another, photo")
            << Wall::PageOfAnother << 0 << QString() << 1 << 0 << AddPhoto << P{{"val.owner_user_id", "1"}} << one << 1;
        QTest::addRow("event, caption") << Wall::Event << 0 << QStringLiteral("See you") << 0 << 0 << UpdateStatus
                                        << P{{"is_event", "1"},
                                             {"!is_callback", ""},
                                             {"val.owner_user_id", "7"},
                                             {"val.callback_item_id", "31"},
                                             {"val.callback_module", "event"}}
                                        << one << 1;
        // The event wall takes one photo, as a page does.
        QTest::addRow("event, photos") << Wall::Event << 0 << QString() << 3 << 0 << AddPhoto
                                       << P{{"is_event", "1"}, {"val.owner_user_id", "7"}} << one << 1;
    }

    // Drives the screen the way a member would: pick pictures, choose privacy, album and caption,
    // then press Done; it checks the single request, the pictures' order and colours, and that the
    // upload is announced once.
    void routeTable()
    {
        QFETCH(Wall, wall);
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(int, pictureCount);
        QFETCH(int, albumId);
        QFETCH(QString, method);
        QFETCH(feedtests::Params, fields);
        QFETCH(QString, imagePart);
        QFETCH(int, announced);

        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        UploadedCounter uploaded;
        // Queues pictureCount pictures; the caption-only rows queue none and cancel the sheet
        // instead.
        picker.pictures = screentesting::pictures(pictureCount);
        QPointer<PostPhotoController> screen = open(wall);
        Stack stack(screen);
        // The sheet of the first appearance: the library, or cancel for a caption alone.
        alerts.tap(pictureCount > 0 ? 0 : sheetCancelIndex());
        const QList<QImage> picked = screen->chosenImages();
        // maxCounts appears to record the limits the picker was asked for, with 0 if none was
        // recorded, so the event row asking for 3 keeps only as many as its first limit allows,
        // and a caption-only row keeps 0.
        QCOMPARE(picked.size(), qMin(pictureCount, picker.maxCounts.value(0, 0)));
        if (row != 0) {
            // Opens the privacy chooser before picking the row, as the member would.
            screen->publicRangeButtonPressed();
            screen->selectPrivacyRow(row);
        }
        // Picks an album by id and title; a single picture with an album then goes out through
        // addMultiPhoto.
        if (albumId != 0)
            screentesting::chooseAlbum(albumId, QStringLiteral("Holidays"));
        // A null text leaves the caption untouched, so the "no caption" row checks that the prompt
        // shown in an empty caption is sent as an empty status_info.
        if (!text.isNull())
            screen->commentTextView()->setPlainText(text);
        QVERIFY(screen->doneButton()->isEnabled());

        QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
        // Waits for the request to reach the site rather than assuming it is sent at once.
        QTRY_COMPARE(m_site->requestsFor(method).size(), 1);
        QCOMPARE(m_site->requestsFor(UpdateStatus).size() + m_site->requestsFor(AddPhoto).size() +
                     m_site->requestsFor(AddMultiPhoto).size(),
                 1);
        const fixture::Request request = m_site->requestsFor(method).constFirst();
        screentesting::verifyFields(request, fields);
        // Stops once a field check has failed, so the picture checks are not run against a request
        // that is already wrong.
        if (QTest::currentTestFailed())
            return;
        QList<QRgb> sent;
        // Only parts with the expected name and a file name are pictures; decoding each one and
        // reading its corner pixel lets the loop below check both the count and the picking order.
        for (const fixture::Part &part : request.parts) {
            if (part.name == imagePart && !part.fileName.isEmpty())
                sent << decoded(part.data).pixel(0, 0);
        }
        QCOMPARE(sent.size(), picked.size());
        for (qsizetype i = 0; i < sent.size(); ++i)
            QVERIFY2(closeColours(sent.at(i), picked.at(i).pixel(0, 0)), qPrintable(QString::number(i)));

        QTRY_VERIFY(!stack.shows(screen));
        QTRY_COMPARE(uploaded.count, announced);
        // Waits past the close delay to show that nothing announces the upload a second time after
        // the screen has closed.
        QTest::qWait(StatusViewController::CloseDelayMs + 100);
        QCOMPARE(uploaded.count, announced);
    }

    // A paced multi-photo upload: the bar moves short of the end while the pictures go, reaches 1.0
    // once the site has them, and the screen closes half a second later with one "StatusUploaded".
    void progressReachesTheEndThenTheScreenCloses()
    {
        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        UploadedCounter uploaded;
        // Two noise pictures give the upload enough bytes for the paced site to spread it across
        // several samples.
        picker.pictures = {testsupport::noise(1400), testsupport::noise(1400)};
        QPointer<PostPhotoController> screen = open(Wall::HomeFeed);
        Stack stack(screen);
        alerts.tap(0);
        fixture::Response paced = fixture::Response::output(QJsonObject{{"feed_id", 1}});
        // The site reads the body at 4 MiB per second, so progress passes through values between 0
        // and 1 instead of jumping to the end.
        paced.readBytesPerSecond = 4 * 1024 * 1024;
        // The scripted response is used only for the next addMultiPhoto request.
        m_site->scriptNext(AddMultiPhoto, paced);

        QList<qreal> shown;
        bool fullWhileOpen = false;
        QTimer sampler;
        // Every 5 ms, records each new progress value while the bar is visible; the QPointer
        // becomes null once the screen is deleted, which ends the sampling.
        connect(&sampler, &QTimer::timeout, this, [&] {
            if (!screen || screen->progressBar()->isHidden())
                return;
            const qreal progress = screen->progressBar()->progress();
            if (shown.isEmpty() || shown.constLast() != progress)
                shown << progress;
            // Shows that 1.0 was reached while the screen was still in the stack, not only after
            // it closed.
            if (progress == 1.0 && stack.shows(screen))
                fullWhileOpen = true;
        });
        sampler.start(5);
        screen->doneButtonPressed();
        QVERIFY(!screen->doneButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!stack.shows(screen), testsupport::EventTimeoutMs);
        sampler.stop();

        QVERIFY2(std::any_of(shown.cbegin(), shown.cend(), [](qreal p) { return p > 0 && p < 1; }),
                 "no progress short of the end was shown");
        // Progress must never go backwards between samples.
        QVERIFY(std::is_sorted(shown.cbegin(), shown.cend()));
        QCOMPARE(shown.constLast(), 1.0);
        QVERIFY(fullWhileOpen);
        QTRY_COMPARE(uploaded.count, 1);
        QTRY_COMPARE(m_site->requestsFor(AddMultiPhoto).size(), 1);
        QTest::qWait(StatusViewController::CloseDelayMs + 100);
        QCOMPARE(uploaded.count, 1);
        QCOMPARE(m_site->requestsFor(AddMultiPhoto).size(), 1);
    }

    // While a post is on its way Done takes no second one; after a failure the screen keeps the
    // caption and pictures, and Done posts again.
    void doneOnceInFlightAndAgainAfterAFailure()
    {
        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        UploadedCounter uploaded;
        picker.pictures = screentesting::pictures(2);
        QPointer<PostPhotoController> screen = open(Wall::Friend);
        Stack stack(screen);
        alerts.tap(0);
        // A 503 held back for 200 ms keeps the first post in flight while the repeated presses
        // below arrive.
        fixture::Response down = fixture::Response::text("unavailable", 503);
        down.delayMs = 200;
        m_site->scriptNext(AddMultiPhoto, down);
        // Drops the sheet's record so the next alert counted is the failure alert.
        alerts.clear();

        QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
        QVERIFY(!screen->doneButton()->isEnabled());
        // A second click and a direct call to the Done handler, both made while the post is
        // pending; the request count of 1 below shows that neither sent anything.
        QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
        screen->doneButtonPressed();
        QTRY_COMPARE(alerts.count(), 1);
        QCOMPARE(m_site->requestsFor(AddMultiPhoto).size(), 1);
        QCOMPARE(alerts.last().title, QStringLiteral("Server is down"));
        QVERIFY(!alerts.last().message.contains(Token));
        QVERIFY(stack.shows(screen));
        // No caption was typed on this screen, so its text stays empty after the failure.
        QCOMPARE(screen->statusText(), QString());
        QCOMPARE(screen->chosenImages().size(), 2);
        QVERIFY(screen->doneButton()->isEnabled());

        // Only the first request was scripted to fail, so this second post succeeds: two requests
        // in total, but only one "StatusUploaded", because the failed post announced nothing.
        QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
        QTRY_VERIFY(!stack.shows(screen));
        QCOMPARE(m_site->requestsFor(AddMultiPhoto).size(), 2);
        QCOMPARE(uploaded.count, 1);
    }
};

QUORVIA_TEST_MAIN(TestPostPhoto)
#include "tst_postphoto.moc"
