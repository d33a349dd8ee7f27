// The status composer against the fixture site: how each wall sets up its buttons and privacy
// list, the request Done sends for each wall, picture count and album, how the screen closes, the
// alerts of failed posts, the pickers, and the privacy list against the text.

#include "feed/statusviewcontroller.h"
#include "feedtests.h"
#include "screentesting.h"
#include "support/failuretable.h"
#include "support/onscreen.h"
#include "support/testimages.h"

#include "core/apiverdict.h"
#include "platform/notificationcenter.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/imagepicker.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/notice.h"
#include "platform/ui/progressview.h"

#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>

using screentesting::Stack;
using screentesting::UploadedCounter;
using Kind = StatusViewController::WallKind;

namespace {

const QString Token = QStringLiteral("composer-test-token-7e1a");
constexpr int FriendId = 5;
constexpr int PageId = 77;
constexpr int EventId = 31;
constexpr int EventOwnerId = 7;
constexpr int NoPage = -1;
const QStringList PostMethods{QStringLiteral("accountapi.updateStatus"), QStringLiteral("accountapi.addPhoto"),
                              QStringLiteral("accountapi.addMultiPhoto")};

bool doneEnabled(StatusViewController *composer)
{
    return composer->doneButton()->isEnabled();
}

} // namespace

class TestStatusComposer : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    std::shared_ptr<User> m_member;

    // A composer for `kind` ("", "MyProfile", "FriendProfile", "PageProfile", "EventStatus"); on a
    // page, `pageOwner` is the page's owner id (0: unset).
    StatusViewController *composer(const QString &kind, int pageOwner = NoPage)
    {
        auto *screen = new StatusViewController;
        screen->setParentViewString(kind);
        screen->setCurrentUser(m_member);
        if (kind == StatusViewController::FriendProfile) {
            auto friendUser = EntityStore::shared().create<User>();
            friendUser->uID = FriendId;
            friendUser->uFullName = QStringLiteral("Tomás Ferreira");
            screen->setCurrentUser(friendUser);
        }
        if (pageOwner != NoPage) {
            auto page = EntityStore::shared().create<Page>();
            page->pID = PageId;
            page->pTitle = QStringLiteral("Corner Bakery");
            if (pageOwner != 0)
                page->pOwnerId = pageOwner;
            screen->setCurrentPage(page);
            screen->setCurrentPageId(PageId);
        }
        if (kind == StatusViewController::EventStatus) {
            screen->setCurrentEventID(EventId);
            screen->setCurrentEventOwnerId(EventOwnerId);
        }
        return screen;
    }

    int postRequests() const
    {
        int count = 0;
        for (const QString &method : PostMethods)
            count += int(m_site->requestsFor(method).size());
        return count;
    }

    // Chooses pictures through the photo button's sheet and the library.
    static void choosePictures(StatusViewController *screen, screentesting::PickerDouble &picker, int count,
                               RecordingAlertPresenter &alerts)
    {
        picker.pictures = screentesting::pictures(count);
        screen->photoButtonPressed();
        QCOMPARE(alerts.last().kind, AlertRequest::Kind::ActionSheet);
        alerts.tap(0);
    }

private slots:
    void initTestCase() { m_site = screentesting::start(Token, &m_member); }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void wallSetUp_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pageOwner");
        QTest::addColumn<Kind>("wall");
        QTest::addColumn<bool>("albumShown");
        QTest::addColumn<bool>("privacyShown");
        QTest::addColumn<bool>("photoCentred");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("maxPictures");

        const QStringList privacy{QStringLiteral("Everyone"), QStringLiteral("Friends"),
                                  QStringLiteral("Friends of Friends"), QStringLiteral("Only Me")};
        const QStringList pageRows{QStringLiteral("Corner Bakery"), QStringLiteral("Dana Whitfield")};
        QTest::addRow("home feed") << QString() << NoPage << Kind::Own << true << true << false << privacy << 4;
        QTest::addRow("own profile") << QStringLiteral("MyProfile") << NoPage << Kind::Own << true << true << false
                                     << privacy << 4;
        QTest::addRow("friend") << StatusViewController::FriendProfile << NoPage << Kind::Friend << false << true
                                << false << privacy << 4;
        QTest::addRow("page owned") << StatusViewController::PageProfile << 1 << Kind::Page << false << true << false
                                    << pageRows << 1;
        QTest::addRow("page of another") << StatusViewController::PageProfile << 9 << Kind::Page << false << false
                                         << true << pageRows << 1;
        // An owner id the site left out never lets the member post as the page.
        QTest::addRow("page without owner")
            << StatusViewController::PageProfile << 0 << Kind::Page << false << false << true << pageRows << 1;
        QTest::addRow("event") << StatusViewController::EventStatus << NoPage << Kind::Event << false << false << true
                               << QStringList() << 1;
    }

    void wallSetUp()
    {
        QFETCH(QString, kind);
        QFETCH(int, pageOwner);
        QFETCH(Kind, wall);
        QFETCH(bool, albumShown);
        QFETCH(bool, privacyShown);
        QFETCH(bool, photoCentred);
        QFETCH(QStringList, rows);
        QFETCH(int, maxPictures);
        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        auto *screen = composer(kind, pageOwner);
        Stack stack(screen);

        QCOMPARE(screen->wallKind(), wall);
        QCOMPARE(!screen->albumButton()->isHidden(), albumShown);
        QCOMPARE(!screen->publicRangeButton()->isHidden(), privacyShown);
        const QRect button = screen->takingPhotoBtn()->geometry();
        const bool centred = qAbs(button.x() + button.width() / 2.0 - screen->width() / 2.0) <= 1 &&
            screen->takingPhotoBackground()->width() == screen->width();
        QCOMPARE(centred, photoCentred);
        QCOMPARE(screen->permissions(), rows);
        QCOMPARE(screen->selectedRow(), 0);
        QCOMPARE(screen->commentTextView()->placeholderText(), screentesting::Prompt);
        QVERIFY(screen->commentTextView()->toPlainText().isEmpty());
        QVERIFY(!doneEnabled(screen));
        QVERIFY(screen->progressBar()->isHidden());

        choosePictures(screen, picker, 4, alerts);
        QCOMPARE(picker.maxCounts, QList<int>{maxPictures});
        QCOMPARE(screen->chosenImages().size(), maxPictures);
        QVERIFY(doneEnabled(screen));
        // The strip shows each chosen picture as a copy made on a worker at twice its box: the choice
        // returns before any is made.
        const QList<ImageView *> strip =
            screen->galleryScrollView()->widget()->findChildren<ImageView *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(strip.size(), maxPictures);
        QVERIFY2(strip.first()->image().isNull(), "a picture was scaled before the choice returned");
        for (ImageView *view : strip) {
            QTRY_VERIFY(!view->image().isNull());
            QCOMPARE(view->image().size(), view->size() * 2);
        }
    }

    void doneRequest_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pageOwner");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text"); // null: the prompt stays
        QTest::addColumn<int>("pictureCount");
        QTest::addColumn<int>("albumId"); // 0: none
        QTest::addColumn<QString>("method");
        // Expected fields; "!key" must be absent; "val.key" is read inside the "val" object.
        QTest::addColumn<feedtests::Params>("fields");
        QTest::addColumn<QString>("imagePart");
        QTest::addColumn<int>("images");

        using P = feedtests::Params;
        const QString update = QStringLiteral("accountapi.updateStatus");
        const QString photo = QStringLiteral("accountapi.addPhoto");
        const QString multi = QStringLiteral("accountapi.addMultiPhoto");
        const QString one = QStringLiteral("image");
        const QString many = QStringLiteral("image[]");
        const QString friendWall = StatusViewController::FriendProfile;
        const QString page = StatusViewController::PageProfile;
        const QString event = StatusViewController::EventStatus;

        QTest::addRow("own, text") << QString() << NoPage << 0 << QStringLiteral("Off to the lake") << 0 << 0 << update
                                   << P{{"status_info", "Off to the lake"}, {"privacy", "0"}, {"!owner_user_id", ""}}
                                   << one << 0;
        QTest::addRow("own, text, only me")
            << QStringLiteral("MyProfile") << NoPage << 3 << QStringLiteral("Note to self") << 0 << 0 << update
            << P{{"status_info", "Note to self"}, {"privacy", "3"}} << one << 0;
        // The prompt is never posted as the status.
        QTest::addRow("own, one picture, prompt") << QString() << NoPage << 1 << QString() << 1 << 0 << photo
                                                  << P{{"status_info", ""}, {"privacy", "1"}} << one << 1;
        QTest::addRow("own, three pictures")
            << QString() << NoPage << 2 << QString() << 3 << 0 << multi
            << P{{"!status_info", ""}, {"!privacy", ""}, {"!album_id", ""}} << many << 3;
        QTest::addRow("own, two pictures, album") << QString() << NoPage << 0 << QString() << 2 << 12 << multi
                                                  << P{{"album_id", "12"}, {"!status_info", ""}} << many << 2;
        // What the member typed goes with several pictures and into an album too.
        QTest::addRow("own, three pictures, typed text")
            << QString() << NoPage << 2 << QStringLiteral("Lake day") << 3 << 0 << multi
            << P{{"status_info", "Lake day"}, {"!privacy", ""}, {"!album_id", ""}} << many << 3;
        QTest::addRow("own, two pictures, album, typed text")
            << QString() << NoPage << 0 << QStringLiteral("For the album") << 2 << 12 << multi
            << P{{"album_id", "12"}, {"status_info", "For the album"}} << many << 2;
        QTest::addRow("friend, text")
            << friendWall << NoPage << 1 << QStringLiteral("Happy birthday!") << 0 << 0 << update
            << P{{"owner_user_id", "1"}, {"parent_user_id", "5"}, {"privacy", "1"}, {"status_info", "Happy birthday!"}}
            << one << 0;
        QTest::addRow("friend, one picture")
            << friendWall << NoPage << 0 << QStringLiteral("Look at this") << 1 << 0 << photo
            << P{{"owner_user_id", "1"}, {"parent_user_id", "5"}, {"status_info", "Look at this"}} << one << 1;
        // The pictures' prompt is never posted; what the member typed is.
        QTest::addRow("friend, two pictures")
            << friendWall << NoPage << 0 << QString() << 2 << 0 << multi
            << P{{"owner_user_id", "1"}, {"parent_user_id", "5"}, {"status_info", ""}} << many << 2;
        QTest::addRow("friend, two pictures, typed text")
            << friendWall << NoPage << 0 << QStringLiteral("Our trip") << 2 << 0 << multi
            << P{{"owner_user_id", "1"}, {"parent_user_id", "5"}, {"status_info", "Our trip"}} << many << 2;
        QTest::addRow("friend, two pictures, album") << friendWall << NoPage << 0 << QString() << 2 << 14 << multi
                                                     << P{{"album_id", "14"}, {"!owner_user_id", ""}} << many << 2;
        QTest::addRow("page owned, as the page")
            << page << 1 << 0 << QStringLiteral("Fresh bread at 7") << 0 << 0 << update
            << P{{"is_callback", "1"},
                 {"!is_event", ""},
                 {"val.owner_user_id", "77"},
                 {"val.callback_item_id", "77"},
                 {"val.parent_user_id", "77"},
                 {"val.callback_module", "pages"},
                 {"val.status_info", "Fresh bread at 7"},
                 {"val.user_status", "Fresh bread at 7"}}
            << one << 0;
        QTest::addRow("page owned, as the member") << page << 1 << 1 << QStringLiteral("Loved it") << 0 << 0 << update
                                                   << P{{"val.owner_user_id", "1"}} << one << 0;
        QTest::addRow("page of another") << page << 9 << 0 << QStringLiteral("Great cake") << 0 << 0 << update
                                         << P{{"val.owner_user_id", "1"}} << one << 0;
        QTest::addRow("page, picture") << page << 9 << 0 << QStringLiteral("Our table") << 1 << 0 << photo
                                       << P{{"is_callback", "1"},
                                            {"val.owner_user_id", "1"},
                                            {"val.status_info", "Our table"}}
                                       << one << 1;
        QTest::addRow("event, text") << event << NoPage << 0 << QStringLiteral("See you there") << 0 << 0 << update
                                     << P{{"is_event", "1"},
                                          {"!is_callback", ""},
                                          {"val.owner_user_id", "7"},
                                          {"val.callback_item_id", "31"},
                                          {"val.callback_module", "event"}}
                                     << one << 0;
        QTest::addRow("event, picture") << event << NoPage << 0 << QString() << 1 << 0 << photo
                                        << P{{"is_event", "1"}, {"val.owner_user_id", "7"}, {"val.status_info", ""}}
                                        << one << 1;
    }

    void doneRequest()
    {
        QFETCH(QString, kind);
        QFETCH(int, pageOwner);
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(int, pictureCount);
        QFETCH(int, albumId);
        QFETCH(QString, method);
        QFETCH(feedtests::Params, fields);
        QFETCH(QString, imagePart);
        QFETCH(int, images);

        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        UploadedCounter uploaded;
        QPointer<StatusViewController> screen = composer(kind, pageOwner);
        Stack stack(screen);
        if (row != 0) {
            screen->publicRangeButtonPressed();
            screen->selectPrivacyRow(row);
        }
        if (pictureCount > 0)
            choosePictures(screen, picker, pictureCount, alerts);
        if (albumId != 0)
            screentesting::chooseAlbum(albumId, QStringLiteral("Holidays"));
        if (!text.isNull())
            screen->commentTextView()->setPlainText(text);
        QVERIFY(doneEnabled(screen));

        QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
        QTRY_COMPARE(m_site->requestsFor(method).size(), 1);
        QCOMPARE(postRequests(), 1);

        const fixture::Request request = m_site->requestsFor(method).constFirst();
        screentesting::verifyFields(request, fields);
        if (QTest::currentTestFailed())
            return;
        int parts = 0;
        for (const fixture::Part &part : request.parts)
            parts += part.name == imagePart && !part.fileName.isEmpty() ? 1 : 0;
        QCOMPARE(parts, images);

        // Every post the site takes closes the composer and tells the walls once.
        QTRY_VERIFY(!stack.shows(screen));
        QCOMPARE(uploaded.count, 1);
        for (const RecordingAlertPresenter::Shown &shown : alerts.shown())
            QCOMPARE(shown.request.kind, AlertRequest::Kind::ActionSheet);
    }

    // The prompt shows as the composer opens with the focus in its text, and is never posted.
    void promptIsNoText()
    {
        auto *screen = composer(QString());
        Stack stack(screen);
        QPlainTextEdit *text = screen->commentTextView();
        QTRY_VERIFY(text->hasFocus());
        QCOMPARE(text->placeholderText(), screentesting::Prompt);
        QCOMPARE(text->toPlainText(), QString());
        QCOMPARE(screen->statusText(), QString());
        screen->doneButtonPressed();
        QTest::qWait(50);
        QCOMPARE(postRequests(), 0);

        QTest::keyClicks(text, QStringLiteral("x"));
        QVERIFY(doneEnabled(screen));
        text->clear();
        QVERIFY(!doneEnabled(screen));
        text->clearFocus();
        QCOMPARE(text->toPlainText(), QString());
        QVERIFY(!doneEnabled(screen));
    }

    void closing()
    {
        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        UploadedCounter uploaded;

        // A text post on a friend's wall closes as soon as the site answers, without the bar.
        QPointer<StatusViewController> text = composer(StatusViewController::FriendProfile);
        {
            Stack stack(text);
            text->commentTextView()->setPlainText(QStringLiteral("Hello"));
            text->doneButtonPressed();
            QTRY_VERIFY(!stack.shows(text));
            QCOMPARE(uploaded.count, 1);
        }

        // Two pictures: the full bar shows first, and the composer closes half a second later.
        QPointer<StatusViewController> photos = composer(QString());
        Stack stack(photos);
        choosePictures(photos, picker, 2, alerts);
        photos->doneButtonPressed();
        QTRY_VERIFY(photos->progressBar()->progress() == 1.0 && !photos->progressBar()->isHidden());
        QVERIFY(stack.shows(photos));
        QCOMPARE(uploaded.count, 1);
        QTRY_VERIFY(!stack.shows(photos));
        QCOMPARE(uploaded.count, 2);
    }

    // Pictures are made ready before they are sent: the composer says so, then shows the upload's
    // progress. Back meanwhile acts as Back during the upload: the post still goes out, and its
    // outcome reaches the walls or the member once.
    void preparingThenUploading_data()
    {
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<bool>("fails");
        QTest::addRow("stays, taken") << false << false;
        QTest::addRow("leaves while preparing, taken") << true << false;
        QTest::addRow("leaves while preparing, failed") << true << true;
    }

    void preparingThenUploading()
    {
        QFETCH(bool, leaves);
        QFETCH(bool, fails);
        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        UploadedCounter uploaded;
        QPointer<StatusViewController> screen = composer(QString());
        Stack stack(screen);
        picker.pictures = {testsupport::noise(1400), testsupport::noise(1300)};
        screen->photoButtonPressed();
        alerts.tap(0);
        alerts.clear();
        const QString method = QStringLiteral("accountapi.addMultiPhoto");
        fixture::Response answer = fails ? fixture::Response::text("down", 500)
                                         : fixture::Response::output(QJsonObject{{QStringLiteral("id"), 1}});
        answer.readBytesPerSecond = 8 * 1024 * 1024;
        m_site->scriptNext(method, answer);
        screen->doneButtonPressed();
        // Nothing has left yet: the pictures are being made ready, and the composer says so.
        QVERIFY(m_site->requestsFor(method).isEmpty());
        QVERIFY(!screen->preparingLabel()->isHidden());
        QVERIFY(screen->preparingLabel()->text().startsWith(QStringLiteral("Preparing pictures")));
        if (leaves) {
            stack.navigation->popViewController(false);
            stack.navigation->finishTransition();
            QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(method).size(), 1, testsupport::EventTimeoutMs);
            if (fails) {
                QTRY_VERIFY(Notice::current(stack.navigation.get()));
                // Kept, saying why.
                QVERIFY(Notice::current(stack.navigation.get())->isKept());
                QVERIFY(Notice::current(stack.navigation.get())->text().startsWith(QStringLiteral("Not sent: ")));
            } else {
                QTRY_COMPARE(uploaded.count, 1);
                QTRY_VERIFY(!screen);
            }
            QVERIFY(testsupport::quietSite(*m_site));
            QTest::qWait(StatusViewController::CloseDelayMs + 100); // wait-ok: told once, nothing more may come
            QCOMPARE(uploaded.count, fails ? 0 : 1);
            QCOMPARE(alerts.count(), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(screen->preparingLabel()->text(), QStringLiteral("Preparing pictures 2/2\u2026"),
                                  testsupport::EventTimeoutMs);
        // Once the upload reports progress, the bar tells it and the preparation line is gone.
        QTRY_VERIFY_WITH_TIMEOUT(screen->progressPercentage() > 0, testsupport::EventTimeoutMs);
        QVERIFY(screen->preparingLabel()->isHidden());
        QVERIFY(!screen->progressBar()->isHidden());
        QTRY_VERIFY(!stack.shows(screen));
        QCOMPARE(uploaded.count, 1);
        QCOMPARE(m_site->requestsFor(method).size(), 1);
    }

    void successWithoutProgressCloses()
    {
        // A report of progress that never reached 1 does not keep a finished post on screen.
        UploadedCounter uploaded;
        QPointer<StatusViewController> screen = composer(QString());
        Stack stack(screen);
        screen->updateProcessWithPercentage(0.4);
        QCOMPARE(screen->progressBar()->progress(), 0.4);
        screen->postStatusWithAlbumIDSuccessfully();
        QCOMPARE(screen->progressBar()->progress(), 1.0);
        // A second answer (a second press of Done) closes nothing more.
        screen->postStatusWithImagesSuccessfully();
        QTRY_VERIFY(!stack.shows(screen));
        QTRY_COMPARE(uploaded.count, 1);
        QTRY_COMPARE(stack.top(), stack.root);
        QTest::qWait(StatusViewController::CloseDelayMs + 100);
        QCOMPARE(uploaded.count, 1);
        QCOMPARE(stack.top(), stack.root);

        // Going back during the pause after a successful upload still tells the walls, once.
        QPointer<StatusViewController> left = composer(QString());
        stack.navigation->pushViewController(left, false);
        stack.navigation->finishTransition();
        left->postStatusWithImagesSuccessfully();
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        QTRY_VERIFY(!left);
        QTRY_COMPARE(uploaded.count, 2);
        QTest::qWait(StatusViewController::CloseDelayMs + 100);
        QCOMPARE(uploaded.count, 2);
    }

    // Every post refused inside a 200 or failed: the composer stays with the draft and its pictures,
    // nothing is announced, and the member gets the post's alert.
    void failedPosts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pageOwner");
        QTest::addColumn<int>("pictureCount");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message"); // empty: the error text, whatever it is
        QTest::addColumn<testsupport::Failure>("failure");

        struct Post
        {
            const char *name;
            QString kind;
            int pageOwner;
            int pictureCount;
            QString method;
            QString title;
            QString message;
        };
        const QList<Post> posts{
            {"own, text", QString(), NoPage, 0, QStringLiteral("accountapi.updateStatus"),
             QStringLiteral("Post 1 image"), QString()},
            {"own, one picture", QString(), NoPage, 1, QStringLiteral("accountapi.addPhoto"),
             QStringLiteral("Post 1 image"), QString()},
            {"own, pictures", QString(), NoPage, 3, QStringLiteral("accountapi.addMultiPhoto"),
             QStringLiteral("Server is down"), QString()},
            {"friend, picture", StatusViewController::FriendProfile, NoPage, 1, QStringLiteral("accountapi.addPhoto"),
             QStringLiteral("Server is down"), QString()},
            {"page, text", StatusViewController::PageProfile, 1, 0, QStringLiteral("accountapi.updateStatus"),
             QStringLiteral("Server is down"), QStringLiteral("Post Status - Page Error")},
        };
        for (const Post &post : posts) {
            for (testsupport::Failure failure : testsupport::writeFailures()) {
                // A picture upload of the member's takes any body the site sends, an empty one too.
                if (failure == testsupport::Failure::EmptyBody && post.pictureCount > 0 && post.pageOwner == NoPage)
                    continue;
                QTest::addRow("%s, %s", post.name, qPrintable(testsupport::failureName(failure)))
                    << post.kind << post.pageOwner << post.pictureCount << post.method << post.title << post.message
                    << failure;
            }
        }
    }

    void failedPosts()
    {
        QFETCH(QString, kind);
        QFETCH(int, pageOwner);
        QFETCH(int, pictureCount);
        QFETCH(QString, method);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(testsupport::Failure, failure);

        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        UploadedCounter uploaded;
        auto *screen = composer(kind, pageOwner);
        Stack stack(screen);
        if (pictureCount > 0)
            choosePictures(screen, picker, pictureCount, alerts);
        screen->commentTextView()->setPlainText(QStringLiteral("Kept after a failure"));
        alerts.clear();
        testsupport::FailureScene scene(*m_site, method, failure);
        screen->doneButtonPressed();
        // On its way, Done takes no second post.
        QVERIFY(!doneEnabled(screen));
        QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
        screen->doneButtonPressed();

        QTRY_COMPARE(alerts.count(), 1);
        QCOMPARE(m_site->requestsFor(method).size(), 1);
        QVERIFY(doneEnabled(screen));
        QCOMPARE(alerts.last().title, title);
        QVERIFY(!alerts.last().message.isEmpty());
        QVERIFY(!alerts.last().message.contains(Token));
        if (!message.isEmpty())
            QCOMPARE(alerts.last().message, message);
        QCOMPARE(alerts.last().buttonTitles(), QStringList{QStringLiteral("OK")});
        QVERIFY(stack.shows(screen));
        QCOMPARE(uploaded.count, 0);
        QCOMPARE(screen->statusText(), QStringLiteral("Kept after a failure"));
        QCOMPARE(screen->chosenImages().size(), pictureCount);
        // Nothing is on its way any more: no bar tells of the upload that failed.
        QVERIFY(screen->progressBar()->isHidden());
        QVERIFY(screen->preparingLabel()->isHidden());
    }

    // The member goes back while the post is on its way and the composer is gone when the site
    // answers, or still sliding away (popped but alive): a post the site took still reaches the
    // walls once, a failed one is still told once, with the shared text and not over the screen
    // beneath by the composer itself.
    void outcomeAfterTheComposerIsGone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pictureCount");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("sliding");
        const QString friendWall = StatusViewController::FriendProfile;
        QTest::addRow("own, text, taken") << QString() << 0 << "accountapi.updateStatus" << false << false;
        QTest::addRow("own, text, failed") << QString() << 0 << "accountapi.updateStatus" << true << false;
        QTest::addRow("own, pictures, taken") << QString() << 2 << "accountapi.addMultiPhoto" << false << false;
        QTest::addRow("own, pictures, failed") << QString() << 2 << "accountapi.addMultiPhoto" << true << false;
        QTest::addRow("friend, picture, taken") << friendWall << 1 << "accountapi.addPhoto" << false << false;
        QTest::addRow("page, text, failed")
            << StatusViewController::PageProfile << 0 << "accountapi.updateStatus" << true << false;
        QTest::addRow("own, text, taken, sliding away") << QString() << 0 << "accountapi.updateStatus" << false << true;
        QTest::addRow("own, pictures, failed, sliding away")
            << QString() << 2 << "accountapi.addMultiPhoto" << true << true;
        QTest::addRow("page, text, failed, sliding away")
            << StatusViewController::PageProfile << 0 << "accountapi.updateStatus" << true << true;
    }

    // A composer kept after a failed post holds its pictures as the files they were read from,
    // not as pixels, and has them back, in order, when the member opens it again.
    void aKeptComposerHoldsItsPicturesAsFiles()
    {
        QTemporaryDir folder;
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            files << folder.filePath(QStringLiteral("picked-%1.png").arg(i));
            QVERIFY(screentesting::picture(qRgb(60 * i, 90, 160)).save(files.last()));
        }
        // The library read from files, as the machine's picker reads them.
        screentesting::PickerDouble picker;
        picker.files = files;
        RecordingAlertPresenter alerts;
        QPointer<StatusViewController> screen = composer(QString());
        Stack stack(screen);
        screen->photoButtonPressed();
        alerts.tap(0);
        QTRY_COMPARE(screen->chosenImages().size(), 3);
        screen->commentTextView()->setPlainText(QStringLiteral("Three at the lake"));
        fixture::Response down = fixture::Response::text("down", 500);
        down.delayMs = 400;
        m_site->scriptNext(QStringLiteral("accountapi.addMultiPhoto"), down);
        screen->doneButtonPressed();
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.addMultiPhoto")).size(), 1);
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        QTRY_VERIFY(Notice::current(stack.navigation.get()) && Notice::current(stack.navigation.get())->isKept());
        QVERIFY(screen);
        QVERIFY(Drafts::keptForms().contains(screen.data()));
        QVERIFY2(screen->chosenImages().isEmpty(), "a kept composer holds its pictures' pixels");

        QTest::mouseClick(Notice::current(stack.navigation.get()), Qt::LeftButton);
        stack.navigation->finishTransition();
        QCOMPARE(stack.top(), screen.data());
        QTRY_COMPARE(screen->chosenImages().size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ImagePicker::fileOf(screen->chosenImages().at(i)), files.at(i));
        QCOMPARE(screen->statusText(), QStringLiteral("Three at the lake"));
        QTRY_VERIFY(screen->doneButton()->isEnabled());
        QVERIFY(testsupport::quietSite(*m_site));
    }

    void outcomeAfterTheComposerIsGone()
    {
        QFETCH(QString, kind);
        QFETCH(int, pictureCount);
        QFETCH(QString, method);
        QFETCH(bool, fails);
        QFETCH(bool, sliding);
        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        UploadedCounter uploaded;
        QPointer<StatusViewController> screen = composer(kind, kind == StatusViewController::PageProfile ? 1 : NoPage);
        Stack stack(screen);
        if (pictureCount > 0)
            choosePictures(screen, picker, pictureCount, alerts);
        screen->commentTextView()->setPlainText(QStringLiteral("Sent on the way out"));
        alerts.clear();
        fixture::Response held = fails ? fixture::Response::text("down", 500)
                                       : fixture::Response::output(QJsonObject{{QStringLiteral("id"), 1}});
        held.delayMs = 400;
        m_site->scriptNext(method, held);
        screen->doneButtonPressed();
        QTRY_COMPARE(m_site->requestsFor(method).size(), 1);
        // A slide long enough for the answer to arrive before it ends.
        std::optional<screentesting::SlowSlides> slow;
        if (sliding)
            slow.emplace(stack.navigation.get());
        stack.navigation->popViewController(sliding);
        if (!sliding) {
            stack.navigation->finishTransition();
            // Out of sight, the composer waits for its answer.
            QTest::qWait(50); // wait-ok: the stack let go of it; it must not be deleted meanwhile
            QVERIFY2(screen, "a post being sent went with its composer");
        }

        if (fails) {
            // Told where the member is, by the notice whose click shows the composer again.
            QTRY_VERIFY(Notice::current(stack.navigation.get()));
            // Kept, saying why.
            QVERIFY(Notice::current(stack.navigation.get())->isKept());
            QVERIFY(Notice::current(stack.navigation.get())->text().startsWith(QStringLiteral("Not sent: ")));
            QCOMPARE(alerts.count(), 0);
        } else {
            QTRY_COMPARE(uploaded.count, 1);
            QCOMPARE(alerts.count(), 0);
        }
        if (sliding) {
            QVERIFY2(screen, "the answer came after the slide");
            QCOMPARE(stack.top(), stack.root);
            stack.navigation->finishTransition();
        }
        if (!fails)
            QTRY_VERIFY(!screen);
        QCOMPARE(postRequests(), 1);
        QTRY_COMPARE(uploaded.count, fails ? 0 : 1);
        QTRY_COMPARE(stack.top(), stack.root);
        QTest::qWait(StatusViewController::CloseDelayMs + 100); // wait-ok: told once, nothing more may come
        QCOMPARE(uploaded.count, fails ? 0 : 1);
        QCOMPARE(alerts.count(), 0);
        QCOMPARE(stack.top(), stack.root);
        if (!fails)
            return;
        // The notice's click shows the composer again with what was typed and chosen.
        QVERIFY(screen);
        QTest::mouseClick(Notice::current(stack.navigation.get()), Qt::LeftButton);
        stack.navigation->finishTransition();
        QCOMPARE(stack.top(), screen.data());
        QCOMPARE(screen->statusText(), QStringLiteral("Sent on the way out"));
        // Pictures kept aside come back once read again.
        QTRY_COMPARE(screen->chosenImages().size(), pictureCount);
    }

    void pickers()
    {
        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        QPointer<StatusViewController> screen = composer(QString());
        Stack stack(screen);

        // Cancelling the library only closes it.
        choosePictures(screen, picker, 0, alerts);
        QVERIFY(screen->chosenImages().isEmpty());
        QVERIFY(!doneEnabled(screen));

        // A photo taken after four library pictures leaves the photo alone.
        choosePictures(screen, picker, 4, alerts);
        QCOMPARE(screen->chosenImages().size(), 4);
        QCOMPARE(screen->statusText(), QString());
        picker.pictures = {screentesting::picture(qRgb(200, 30, 30))};
        screen->takingPhotoButtonPressed();
        QCOMPARE(picker.sources.last(), ImagePicker::Source::Camera);
        QCOMPARE(screen->chosenImages().size(), 1);
        QCOMPARE(screen->chosenImages().constFirst().pixel(0, 0), qRgb(200, 30, 30));

        // No camera: the alert, and nothing chosen changes.
        picker.hasCamera = false;
        alerts.clear();
        screen->photoButtonPressed();
        alerts.tap(1);
        QCOMPARE(alerts.count(), 2);
        QCOMPARE(alerts.last().title, QString());
        QCOMPARE(alerts.last().message, QStringLiteral("Device doesn't support this source type"));
        QCOMPARE(screen->chosenImages().size(), 1);

        // After a cancelled picker the bar still shows the next upload.
        choosePictures(screen, picker, 0, alerts);
        choosePictures(screen, picker, 2, alerts);
        screen->doneButtonPressed();
        QTRY_VERIFY(screen && !screen->progressBar()->isHidden() && screen->progressBar()->progress() == 1.0);
        QTRY_VERIFY(!stack.shows(screen));
    }

    void privacyListAndText()
    {
        auto *screen = composer(QString());
        Stack stack(screen);
        QPlainTextEdit *text = screen->commentTextView();
        QTRY_VERIFY(text->hasFocus());

        screen->publicRangeButtonPressed();
        QVERIFY(!screen->publicRangeTableView()->isHidden());
        QVERIFY(screen->takingPictureView()->isHidden());
        QVERIFY(!text->hasFocus());
        QCOMPARE(screen->publicRangeTableView()->numberOfRows(0), 4);

        screen->selectPrivacyRow(2);
        QCOMPARE(screen->selectedRow(), 2);
        QVERIFY(screen->publicRangeTableView()->isHidden());
        QVERIFY(!screen->takingPictureView()->isHidden());
        QVERIFY(text->hasFocus());

        // Tapping into the text while the list is open hides only the list...
        screen->publicRangeButtonPressed();
        text->setFocus();
        QVERIFY(screen->publicRangeTableView()->isHidden());
        QVERIFY(screen->takingPictureView()->isHidden());
        // ...and the next press shows the list and the picture area together.
        screen->publicRangeButtonPressed();
        QVERIFY(!screen->publicRangeTableView()->isHidden());
        QVERIFY(!screen->takingPictureView()->isHidden());
        QVERIFY(!text->hasFocus());
        QCOMPARE(screen->selectedRow(), 2);
    }

    // Escape first closes the privacy list; a key then asks before it throws typed text or chosen
    // pictures away, and leaves at once when there is nothing to lose.
    void keysAskBeforeLeavingADraft_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pictureCount");
        QTest::addRow("typed text") << QStringLiteral("Half a thought") << 0;
        QTest::addRow("pictures") << QString() << 2;
        QTest::addRow("nothing") << QString() << 0;
    }

    void keysAskBeforeLeavingADraft()
    {
        QFETCH(QString, text);
        QFETCH(int, pictureCount);
        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        QPointer<StatusViewController> screen = composer(QString());
        Stack stack(screen);
        if (pictureCount > 0)
            choosePictures(screen, picker, pictureCount, alerts);
        if (!text.isEmpty())
            QTest::keyClicks(screen->commentTextView(), text);
        alerts.clear();
        const bool draft = pictureCount > 0 || !text.isEmpty();

        screen->publicRangeButtonPressed();
        QVERIFY(!screen->publicRangeTableView()->isHidden());
        QTest::keyClick(stack.navigation.get(), Qt::Key_Escape);
        QVERIFY(screen->publicRangeTableView()->isHidden());
        QVERIFY(!screen->takingPictureView()->isHidden());
        QVERIFY(stack.shows(screen));
        QCOMPARE(alerts.count(), 0);

        QTest::keyClick(stack.navigation.get(), Qt::Key_Left, Qt::AltModifier);
        if (!draft) {
            QTRY_VERIFY(!stack.shows(screen));
            QCOMPARE(alerts.count(), 0);
            return;
        }
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, KeyActions::DiscardTitle);
        alerts.tap(0);
        QVERIFY(stack.shows(screen));
        QCOMPARE(screen->statusText(), text);
        QCOMPARE(screen->chosenImages().size(), pictureCount);

        QTest::keyClick(stack.navigation.get(), Qt::Key_Escape);
        QCOMPARE(alerts.count(), 2);
        alerts.tap(1);
        QTRY_VERIFY(!stack.shows(screen));
        QCOMPARE(postRequests(), 0);
    }

    // The "post as" rows name the page and the member as plain text.
    void postAsRowsArePlainText()
    {
        auto *screen = composer(StatusViewController::PageProfile, 1);
        auto member = EntityStore::shared().create<User>();
        member->uID = 1;
        member->uFullName = QStringLiteral("<b>Dana</b> &amp; Co");
        screen->setCurrentUser(member);
        auto page = EntityStore::shared().create<Page>();
        page->pID = PageId;
        page->pOwnerId = 1;
        page->pTitle = QStringLiteral("Tom &amp; Jerry&#39;s");
        screen->setCurrentPage(page);
        Stack stack(screen);
        QCOMPARE(screen->permissions(), (QStringList{QStringLiteral("Tom & Jerry's"), QStringLiteral("Dana & Co")}));
    }

    void albumChoice()
    {
        auto *screen = composer(QString());
        Stack stack(screen);
        // Without the album picker registered, the button opens nothing.
        screen->albumButtonPressed();
        QCOMPARE(stack.top(), screen);

        screentesting::chooseAlbum(23, QStringLiteral("Road Trip"));
        QCOMPARE(screen->selectedAlbumId(), 23);
        // The album button names the album chosen, whatever is typed.
        QCOMPARE(screen->albumButton()->shownTitle(), QStringLiteral("Road Trip"));
        // A longer name takes the room up to the privacy button and ends in an ellipsis there.
        screentesting::chooseAlbum(24, QStringLiteral("Summer &amp; autumn walks along the northern coast, 2024"));
        QCOMPARE(screen->albumButton()->title(),
                 QStringLiteral("Summer & autumn walks along the northern coast, 2024"));
        QVERIFY(screen->albumButton()->shownTitle().endsWith(QChar(0x2026)));
        QVERIFY(screen->albumButton()->shownTitle().startsWith(QStringLiteral("Summer")));
        QVERIFY(screen->albumButton()->geometry().right() < screen->publicRangeButton()->x());
        screentesting::chooseAlbum(23, QStringLiteral("Road Trip"));
        // The album shows as the prompt: there is still nothing to post.
        QCOMPARE(screen->statusText(), QString());
        QCOMPARE(screen->commentTextView()->placeholderText(),
                 QStringLiteral("Posting to the album \u201cRoad Trip\u201d"));
        // A name that ends in "album" is not followed by the word again.
        screentesting::chooseAlbum(25, QStringLiteral("Walk6 album"));
        QCOMPARE(screen->commentTextView()->placeholderText(),
                 QStringLiteral("Posting to the album \u201cWalk6 album\u201d"));
        screentesting::chooseAlbum(23, QStringLiteral("Road Trip"));
        QVERIFY(!doneEnabled(screen));
    }

    // What the pictures or the album go with shows as the prompt of an empty text, and never
    // replaces what the member typed, before or after.
    void placeholdersNeverReplaceTypedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("album");
        QTest::addColumn<QString>("prompt");
        QTest::addRow("pictures, typed") << QStringLiteral("Beach day") << false << "Posting 2 photos";
        QTest::addRow("pictures, empty") << QString() << false << "Posting 2 photos";
        QTest::addRow("album, typed") << QStringLiteral("Beach day") << true
                                      << "Posting to the album \u201cTom & Jerry\u201d";
        QTest::addRow("album, empty") << QString() << true << "Posting to the album \u201cTom & Jerry\u201d";
    }

    void placeholdersNeverReplaceTypedText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, album);
        QFETCH(QString, prompt);
        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        auto *screen = composer(QString());
        Stack stack(screen);
        if (!typed.isEmpty())
            QTest::keyClicks(screen->commentTextView(), typed);
        choosePictures(screen, picker, 2, alerts);
        if (album)
            screentesting::chooseAlbum(23, QStringLiteral("Tom &amp; Jerry"));
        QCOMPARE(screen->statusText(), typed);
        QCOMPARE(screen->commentTextView()->toPlainText(), typed);
        QCOMPARE(screen->commentTextView()->placeholderText(), prompt);

        // Cleared, the text shows the prompt, and nothing of it is posted.
        screen->commentTextView()->clear();
        QCOMPARE(screen->statusText(), QString());
        QVERIFY(screen->commentTextView()->showsPrompt());

        // A single picture taken afterwards brings back the composer's own prompt.
        if (!album) {
            picker.pictures = {screentesting::picture(qRgb(10, 20, 30))};
            screen->takingPhotoButtonPressed();
            QCOMPARE(screen->commentTextView()->placeholderText(), screentesting::Prompt);
        }
    }

    // A changed prompt shows on the screen at once, not at whatever paint comes next.
    void changedPromptShowsOnScreen_data()
    {
        QTest::addColumn<bool>("album");
        QTest::addRow("pictures chosen") << false;
        QTest::addRow("album chosen") << true;
    }

    void changedPromptShowsOnScreen()
    {
        QFETCH(bool, album);
        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        auto *screen = composer(QString());
        Stack stack(screen);
        QWidget *text = screen->commentTextView()->viewport();
        onscreen::PaintWatch painted(text);
        QTRY_VERIFY(painted.painted());
        // The prompt's line, right of where the cursor blinks.
        const QRect line(20, 0, text->width() - 20, text->fontMetrics().height() + 12);
        const QImage before = onscreen::partOf(onscreen::windowShot(text), text, line);
        if (album)
            screentesting::chooseAlbum(23, QStringLiteral("Road Trip"));
        else
            choosePictures(screen, picker, 2, alerts);
        QVERIFY(screen->commentTextView()->placeholderText() != screentesting::Prompt);
        QTRY_VERIFY(onscreen::partOf(onscreen::windowShot(text), text, line) != before);
    }
};

QUORVIA_TEST_MAIN(TestStatusComposer)
#include "tst_statuscomposer.moc"
