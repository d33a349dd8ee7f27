// The own profile against the fixture site: the header with and without a cover, the tabs, the
// info panel, the avatar change and its refusal, the wall's paging, restarts and deletes, and
// member data that is not the member's.
#include "core/entitystore.h"
#include "core/sessionstate.h"
#include "feed/customfeedcell.h"
#include "feed/feedmanager.h"
#include "people/infoviewcontroller.h"
#include "people/peoplescreens.h"
#include "people/profileheadercell.h"
#include "people/profilepageviewcontroller.h"
#include "people/profiletabs.h"
#include "peopletesting.h"
#include "photos/photoscreens.h"
#include "platform/notificationcenter.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"
#include "platform/ui/notice.h"
#include "shell/textlabel.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>

using namespace peopletesting;

class TestOwnProfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = start(QStringLiteral("own-token"), &m_member);
        QVERIFY(m_site);
        PhotoScreens::registerScreens();
        PeopleScreens::registerScreens();
        m_member->uCoverImageUrl = m_site->pictureUrl(QStringLiteral("cover-1"));
        m_member->uLocation = QStringLiteral("Lisbon");
        m_member->uBirthday = QStringLiteral("May 4");
        m_member->uGender = QStringLiteral("Female");
    }

    void init()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        m_alerts.clear();
    }

    void headerWithAndWithoutCover_data()
    {
        QTest::addColumn<bool>("hasCover");
        QTest::addColumn<QString>("coverLink");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("avatarY");
        QTest::addColumn<int>("postY");
        QTest::addRow("cover") << true << m_site->pictureUrl(QStringLiteral("cover-1")) << 280 << 125 << 240;
        QTest::addRow("empty cover address") << true << QString() << 280 << 125 << 240;
        QTest::addRow("no cover") << false << QString() << 160 << 5 << 120;
    }

    void headerWithAndWithoutCover()
    {
        QFETCH(bool, hasCover);
        QFETCH(QString, coverLink);
        QFETCH(int, height);
        QFETCH(int, avatarY);
        QFETCH(int, postY);
        auto member = EntityStore::shared().create<User>();
        *member = *m_member;
        member->uCoverImageUrl = hasCover ? std::optional<QString>(coverLink) : std::nullopt;
        auto *screen = shown(member);
        TableView *table = screen->profileFeedTableView();
        QVERIFY(table->isVisibleTo(screen));
        QCOMPARE(table->numberOfSections(), 11);
        ProfileHeaderCell *header = screen->headerCell();
        QVERIFY(header);
        QCOMPARE(header->height(), height);
        QCOMPARE(header->timelineButton()->isVisibleTo(header), hasCover);
        QCOMPARE(header->profileButton()->y(), avatarY);
        QCOMPARE(header->statusButton()->y(), postY);
        QCOMPARE(header->sharePhotoButton()->y(), postY);
        QCOMPARE(header->userNameLabel()->text(), fixture::demoAccount().fullName);
        QCOMPARE(header->locationLabel()->text(), QStringLiteral("Live in Lisbon"));
        QCOMPARE(header->birthdayLabel()->text(), QStringLiteral("May 4"));
        // The age line is tall enough for its font, clear of the post buttons under it.
        const QRect age = header->birthdayLabel()->geometry();
        QVERIFY(age.height() >= header->birthdayLabel()->fontMetrics().height());
        QVERIFY(age.bottom() < postY);
        QVERIFY(age.top() > header->locationLabel()->geometry().top());
        QCOMPARE(wallPagesAsked(*m_site, 1), QStringList{QStringLiteral("1")});
        // Wall cells are drawn 10 points in from each side.
        auto *cell = qobject_cast<CustomFeedCell *>(table->cellForRow(IndexPath{1, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->card()->x(), 10);
        // The site's mark-up in the title line is not shown.
        for (const auto &feed : screen->wall()->currentFeeds())
            QVERIFY2(!feed->fTitle.value_or(QString()).contains(QLatin1Char('<')), qPrintable(*feed->fTitle));
    }

    void tabs()
    {
        // The first page is slow: the wall tab shows the table before it arrives.
        fixture::Response slow = fixture::Response::output(QJsonArray());
        slow.delayMs = 300;
        m_site->scriptNext(GetFeed, slow);
        auto *screen = new ProfilePageViewController;
        screen->setCurrentUser(m_member);
        screentesting::Stack stack(screen);
        ProfileTabs *tabs = screen->tabs();
        TableView *table = screen->profileFeedTableView();
        QVERIFY(!table->isVisibleTo(screen));
        QCOMPARE(tabs->buttonPressedIndex(), int(ProfileTabs::None));
        QCOMPARE(tabs->backgroundOf(ProfileTabs::Wall), QStringLiteral("blue_button_bg.png"));
        tabs->wallButtonPressed();
        QVERIFY(table->isVisibleTo(screen));
        QVERIFY(waitForAnswer(screen->wall()));

        QSignalSpy chosen(tabs, &ProfileTabs::tabChosen);
        tabs->infoButtonPressed();
        tabs->infoButtonPressed();
        QCOMPARE(chosen.size(), 1);
        QVERIFY(screen->infoViewController()->isVisibleTo(screen));
        QVERIFY(!table->isVisibleTo(screen));
        QCOMPARE(tabs->backgroundOf(ProfileTabs::Info), QStringLiteral("blue_button_bg.png"));
        QCOMPARE(tabs->backgroundOf(ProfileTabs::Wall), QStringLiteral("black_button_bg.png"));
        QCOMPARE(screen->infoViewController()->valueLabels().at(0)->text(), QStringLiteral("   Female"));

        QVERIFY(screen->listAlbumViewController());
        tabs->photoButtonPressed();
        QVERIFY(screen->listAlbumViewController()->isVisibleTo(screen));
        QVERIFY(!screen->infoViewController()->isVisibleTo(screen));
        // The member's own albums, inside the profile.
        QTRY_VERIFY(!m_site->requestsFor(QStringLiteral("accountapi.getPhotoAlbums")).isEmpty());
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.getPhotoAlbums"))
                     .constLast()
                     .param(QStringLiteral("user_id")),
                 QStringLiteral("1"));
    }

    void avatarChange_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addRow("taken") << false;
        QTest::addRow("refused") << true;
    }

    void avatarChange()
    {
        QFETCH(bool, refused);
        m_site->setProperty("refuseProfilePicture", refused);
        auto *screen = shown(m_member);
        screentesting::PickerDouble picker;
        picker.pictures = {screentesting::picture(qRgb(200, 30, 30))};
        QSignalSpy finished(screen, &ProfilePageViewController::avatarUploadFinished);
        QObject observer;
        int changed = 0;
        NotificationCenter::defaultCenter().addObserver(&observer, SessionState::MemberPictureChanged,
                                                        [&changed](const NamedNotification &) { ++changed; });
        screen->profileButtonPressed();
        // Shown at once, before the site answers.
        QVERIFY(screen->isShouldReloadProfile());
        QCOMPARE(screen->headerCell()->profileButton()->backgroundImage(), picker.pictures.first());
        QVERIFY(finished.wait(testsupport::EventTimeoutMs));
        QCOMPARE(finished.first().first().toBool(), !refused);
        const fixture::Request upload = m_site->requestsFor(QStringLiteral("accountapi.uploadProfilePic")).constLast();
        QCOMPARE(upload.param(QStringLiteral("edit_profile")), QStringLiteral("1"));
        QVERIFY(upload.part(QStringLiteral("image")));
        QCOMPARE(picker.sources, QList<ImagePicker::Source>{ImagePicker::Source::PhotoLibrary});

        // The table reloads: the header shows the new picture, or the old one again when refused.
        screen->profileFeedTableView()->reloadData();
        QCOMPARE(screen->isShouldReloadProfile(), !refused);
        QCOMPARE(screen->headerCell()->profileButton()->backgroundImage() == picker.pictures.first(), !refused);
        QCOMPARE(m_alerts.count(), refused ? 1 : 0);
        m_site->setProperty("refuseProfilePicture", false);

        // A taken picture shows at once wherever the member's picture shows: any view of the
        // member's picture address (the menu's row) and the member's wall rows.
        QCOMPARE(changed, refused ? 0 : 1);
        if (refused)
            return;
        QImage atAddress;
        ImageLoader::shared().load(QUrl(m_site->pictureUrl(QStringLiteral("member-1"))), &observer,
                                   [&atAddress](const QImage &image) { atAddress = image; });
        QTRY_COMPARE(atAddress, picker.pictures.first());
        auto *row = qobject_cast<CustomFeedCell *>(screen->profileFeedTableView()->cellForRow(IndexPath{1, 0}));
        QVERIFY(row);
        QTRY_COMPARE_WITH_TIMEOUT(row->userImage()->image().pixelColor(row->userImage()->image().rect().center()).rgb(),
                                  qRgb(200, 30, 30), testsupport::EventTimeoutMs);
    }

    // A picture the site takes after the member left the screen is still the member's new picture,
    // shown wherever theirs shows.
    void avatarTakenAfterLeaving()
    {
        auto *screen = shown(m_member);
        screentesting::PickerDouble picker;
        picker.pictures = {screentesting::picture(qRgb(30, 160, 60))};
        const QString address = m_site->pictureUrl(QStringLiteral("member-1"));
        const auto released = std::make_shared<bool>(false);
        fixture::Response taken = fixture::Response::text(address.toUtf8());
        taken.heldUntil = [released] { return *released; };
        m_site->scriptNext(QStringLiteral("accountapi.uploadProfilePic"), taken);
        const auto release = qScopeGuard([released] { *released = true; });
        QObject observer;
        int changed = 0;
        NotificationCenter::defaultCenter().addObserver(&observer, SessionState::MemberPictureChanged,
                                                        [&changed](const NamedNotification &) { ++changed; });
        screen->profileButtonPressed();
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.uploadProfilePic")).size(), 1);

        leave(screen);
        if (QTest::currentTestFailed())
            return;
        *released = true;
        QTRY_COMPARE(changed, 1);
        QImage atAddress;
        ImageLoader::shared().load(QUrl(address), &observer, [&atAddress](const QImage &image) { atAddress = image; });
        QTRY_COMPARE(atAddress, picker.pictures.first());
        QCOMPARE(m_alerts.count(), 0);
    }

    void cancelledPickerChangesNothing()
    {
        auto *screen = shown(m_member);
        screentesting::PickerDouble picker;
        screen->profileButtonPressed();
        QTest::qWait(50);
        QVERIFY(!screen->isShouldReloadProfile());
        QVERIFY(m_site->requestsFor(QStringLiteral("accountapi.uploadProfilePic")).isEmpty());
    }

    // A post made while another screen covers the profile restarts the wall at page 1.
    void statusUploadedRestartsTheWall()
    {
        auto *screen = shown(m_member);
        screen->wall()->loadMore();
        QVERIFY(waitForAnswer(screen->wall()));
        QCOMPARE(screen->wall()->currentFeeds().size(), 20);
        m_stack->navigation->pushViewController(new ViewController, false);
        m_site->clearRequests();
        NotificationCenter::defaultCenter().post(QStringLiteral("StatusUploaded"));
        QVERIFY(waitForAnswer(screen->wall()));
        QCOMPARE(wallPagesAsked(*m_site, 1), QStringList{QStringLiteral("1")});
        QCOMPARE(screen->wall()->currentFeeds().size(), 10);
        screen->wall()->loadMore();
        QVERIFY(waitForAnswer(screen->wall()));
        QCOMPARE(wallPagesAsked(*m_site, 1).constLast(), QStringLiteral("2"));
    }

    // An empty first page leaves the wall at page 1, so the next scroll asks page 1 again; a
    // failed load-more asks the same page again.
    void emptyAndFailedAnswers()
    {
        m_site->scriptNext(GetFeed, fixture::Response::output(QJsonArray()));
        auto *screen = shown(m_member);
        ProfileWall *wall = screen->wall();
        QVERIFY(wall->currentFeeds().isEmpty());
        QCOMPARE(wall->page(), 1);
        QVERIFY(wall->noFeedLabel()->isVisibleTo(screen));
        QCOMPARE(wall->noFeedLabel()->text(), QStringLiteral("  No Feeds Found"));
        QVERIFY(!wall->activityIndicator()->isAnimating());
        // The header row is there with no item under it.
        QCOMPARE(wall->table()->numberOfSections(), 1);

        // An empty first page asks nothing more at the end; a pull asks page 1 again.
        const qsizetype asked = wallPagesAsked(*m_site, 1).size();
        wall->loadMore();
        QTRY_COMPARE(wallPagesAsked(*m_site, 1).size(), asked);
        QTest::qWait(300); // wait-ok: the empty page was answered above; nothing may be asked now
        QCOMPARE(wallPagesAsked(*m_site, 1).size(), asked);
        wall->refresh();
        QVERIFY(waitForAnswer(wall));
        QCOMPARE(wallPagesAsked(*m_site, 1).constLast(), QStringLiteral("1"));
        QCOMPARE(wall->currentFeeds().size(), 10);
        QVERIFY(!wall->noFeedLabel()->isVisibleTo(screen));

        m_site->scriptNext(GetFeed, fixture::Response::text("down", 500));
        wall->loadMore();
        QVERIFY(waitForAnswer(wall));
        QCOMPARE(wallPagesAsked(*m_site, 1).constLast(), QStringLiteral("2"));
        QCOMPARE(wall->currentFeeds().size(), 10);
        wall->loadMore();
        QVERIFY(waitForAnswer(wall));
        QCOMPARE(wallPagesAsked(*m_site, 1).constLast(), QStringLiteral("2"));
        QCOMPARE(wall->currentFeeds().size(), 20);
    }

    // Delete is offered only on items the site lets the member delete; a refused delete brings the
    // row back and says so.
    void deleteOfferedOnlyWhereAllowed()
    {
        auto *screen = shown(m_member);
        ProfileWall *wall = screen->wall();
        const FeedList feeds = wall->currentFeeds();
        auto own = std::find_if(feeds.cbegin(), feeds.cend(),
                                [](const auto &feed) { return feed->fCanDelete.value_or(false); });
        QVERIFY(own != feeds.cend());
        wall->reportButtonPressedAtFeed(*own);
        QCOMPARE(m_alerts.last().otherButtons,
                 (QStringList{Phrases::decodedPhrase(QStringLiteral("feed.delete")),
                              Phrases::decodedPhrase(QStringLiteral("feed.report"))}));

        auto other = EntityStore::shared().create<Feed>();
        other->fItemID = 5;
        other->fCanDelete = false;
        QCOMPARE(wall->sheetButtons(*other), QStringList{Phrases::decodedPhrase(QStringLiteral("feed.report"))});
        // A wall with a rule of its own (a page's: its owner deletes) offers delete by that rule.
        wall->setDeleteRule([](const Feed &feed) { return feed.fItemID == 5; });
        QCOMPARE(wall->sheetButtons(*other).size(), 2);
        wall->setDeleteRule({});
        other->fItemID = 0;
        QVERIFY(wall->sheetButtons(*other).isEmpty());
        // Delete on an item that may not be deleted does nothing.
        wall->deleteFeed(feeds.at(0)->fCanDelete.value_or(false) ? other : feeds.at(0));
        QCOMPARE(wall->currentFeeds().size(), 10);
    }

    void deleteAndItsRefusal_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addRow("deleted") << false;
        QTest::addRow("refused") << true;
    }

    void deleteAndItsRefusal()
    {
        QFETCH(bool, refused);
        auto *screen = shown(m_member);
        ProfileWall *wall = screen->wall();
        const FeedList feeds = wall->currentFeeds();
        qsizetype position = -1;
        for (qsizetype i = 1; i < feeds.size() && position < 0; ++i) {
            if (feeds.at(i)->fCanDelete.value_or(false))
                position = i;
        }
        QVERIFY(position > 0);
        const std::shared_ptr<Feed> victim = feeds.at(position);
        if (refused)
            m_site->scriptNext(
                QStringLiteral("accountapi.deleteFeed"),
                fixture::Response::output(QJsonObject{{QStringLiteral("error"), QStringLiteral("No.")}}));
        wall->deleteFeed(victim);
        QCOMPARE(wall->currentFeeds().size(), 9);
        QCOMPARE(wall->table()->numberOfSections(), 10);
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.deleteFeed")).size(), 1);
        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.deleteFeed")).constFirst();
        QCOMPARE(request.param(QStringLiteral("item_id")), QString::number(victim->fItemID.value_or(0)));
        QCOMPARE(request.param(QStringLiteral("type_id")), victim->fType.value_or(QString()));
        if (refused) {
            QTRY_COMPARE(wall->currentFeeds().size(), 10);
            QCOMPARE(wall->currentFeeds().at(position), victim);
            QCOMPARE(m_alerts.count(), 1);
        } else {
            QTRY_VERIFY(testsupport::clientIdle()); // the answer has come
            QCOMPARE(wall->currentFeeds().size(), 9);
            QCOMPARE(m_alerts.count(), 0);
        }
    }

    // A delete refused after the member left the wall: nothing is put back into a wall that has
    // gone, and the window they are in says what was not taken, with no alert.
    void deleteRefusedAfterLeaving()
    {
        auto *screen = shown(m_member);
        ProfileWall *wall = screen->wall();
        const FeedList feeds = wall->currentFeeds();
        const auto own = std::find_if(feeds.cbegin(), feeds.cend(),
                                      [](const auto &feed) { return feed->fCanDelete.value_or(false); });
        QVERIFY(own != feeds.cend());
        const auto released = std::make_shared<bool>(false);
        fixture::Response refusal =
            fixture::Response::output(QJsonObject{{QStringLiteral("error"), QStringLiteral("No.")}});
        refusal.heldUntil = [released] { return *released; };
        m_site->scriptNext(QStringLiteral("accountapi.deleteFeed"), refusal);
        const auto release = qScopeGuard([released] { *released = true; });
        wall->deleteFeed(*own);
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.deleteFeed")).size(), 1);

        leave(screen);
        if (QTest::currentTestFailed())
            return;
        *released = true;
        QWidget *window = m_stack->navigation.get();
        const auto kept = [window] {
            const QList<Notice *> notices = Notice::allOver(window);
            return notices.size() == 1 && notices.first()->isKept() ? notices.first() : nullptr;
        };
        QTRY_VERIFY2(kept(), "a delete refused after the member left was told to nobody");
        QVERIFY2(kept()->text().startsWith(QStringLiteral("Not taken: deleting your ")), qPrintable(kept()->text()));
        QCOMPARE(m_alerts.count(), 0);
    }

    // Row taps open what the item leads to; a shared link opens as it is, and the login token goes
    // only to the site's own pages.
    void rowTapsAndLinks()
    {
        auto *screen = shown(m_member);
        ProfileWall *wall = screen->wall();
        QSignalSpy routes(wall, &ProfileWall::routeOpened);
        const auto routeAt = [&routes](int i) { return routes.at(i).first().value<Route>(); };

        wall->linkImageTappedWith(QStringLiteral("https://elsewhere.test/story?id=4"));
        QCOMPARE(routeAt(0).values.value(RouteKeys::LinkForWebView).toString(),
                 QStringLiteral("https://elsewhere.test/story?id=4"));
        wall->linkImageTappedWith(m_site->url() + QStringLiteral("blog/4/"));
        const QString siteLink = routeAt(1).values.value(RouteKeys::LinkForWebView).toString();
        QCOMPARE(siteLink, m_site->url() + QStringLiteral("mobile/blog/4/&loginToken=own-token"));

        const FeedList feeds = wall->currentFeeds();
        for (qsizetype i = 0; i < feeds.size(); ++i) {
            const QString type = feeds.at(i)->fType.value_or(QString());
            if (type != QLatin1StringView("friend") && type != QLatin1StringView("user_status"))
                continue;
            const qsizetype before = routes.size();
            wall->didSelectRow(wall->table(), IndexPath{int(i) + 1, 0});
            QCOMPARE(routes.size(), before + 1);
            const Route route = routeAt(int(before));
            if (type == QLatin1StringView("friend")) {
                QCOMPARE(route.screen, ScreenNames::FriendProfileViewController);
                QCOMPARE(route.values.value(RouteKeys::CurrentUserId).toInt(), feeds.at(i)->fFriendID.value_or(-1));
            } else {
                QCOMPARE(route.screen, ScreenNames::CommentViewController);
                QCOMPARE(route.values.value(RouteKeys::CurrentFeed).value<std::shared_ptr<Feed>>(), feeds.at(i));
            }
            if (m_stack->top() != screen)
                m_stack->navigation->popViewController(false);
        }
        // The header row opens nothing.
        const qsizetype before = routes.size();
        wall->didSelectRow(wall->table(), IndexPath{0, 0});
        QCOMPARE(routes.size(), before);
    }

    // A tapped picture lays the photo viewer over the profile, on the tapped picture and its photo;
    // a picture without a photo behind it opens the viewer all the same, with no photo to act on.
    void photoViewer()
    {
        auto *screen = shown(m_member);
        ProfileWall *wall = screen->wall();
        QSignalSpy routes(wall, &ProfileWall::routeOpened);
        std::shared_ptr<Feed> strip;
        for (int page = 0; !strip && page < 3; ++page) {
            for (const auto &feed : wall->currentFeeds()) {
                if (feed->photoForFeed.size() >= 2)
                    strip = feed;
            }
            if (!strip) {
                wall->loadMore();
                QVERIFY(waitForAnswer(wall));
            }
        }
        QVERIFY(strip);
        const QStringList links = strip->fImage.value_or(QString()).split(QLatin1Char(';'));
        wall->galleryTappedWithImages(links, 1, strip);
        QCOMPARE(routes.size(), 1);
        const Route route = routes.first().first().value<Route>();
        QCOMPARE(route.screen, ScreenNames::PhotoViewerController);
        QCOMPARE(route.presentation, Route::Presentation::Overlay);
        QCOMPARE(route.values.value(RouteKeys::ImageIndex).toInt(), 1);
        QCOMPARE(route.values.value(RouteKeys::NumberLikes).toInt(), strip->fNumberLikes.value_or(0));

        auto bare = EntityStore::shared().create<Feed>();
        bare->fImage = links.first();
        wall->photoTappedWith(links.first(), bare);
        QCOMPARE(routes.size(), 2);
        const Route alone = routes.last().first().value<Route>();
        QCOMPARE(alone.screen, ScreenNames::PhotoViewerController);
        QCOMPARE(alone.values.value(RouteKeys::ImageLinks).toStringList(), QStringList{links.first()});
        QVERIFY(alone.values.value(RouteKeys::PhotoInfos).value<std::vector<std::shared_ptr<Photo>>>().empty());

        // Past the last picture nothing opens.
        wall->galleryTappedWithImages(links, int(links.size()), strip);
        QCOMPARE(routes.size(), 2);
    }

    // Actions of a cell whose item is no longer on the wall change nothing and open nothing.
    void actionsForItemsNoLongerShown()
    {
        auto *screen = shown(m_member);
        ProfileWall *wall = screen->wall();
        QSignalSpy routes(wall, &ProfileWall::routeOpened);
        auto gone = EntityStore::shared().create<Feed>();
        gone->fItemID = 77;
        gone->fNumberLikes = 3;
        wall->likeButtonPressedWithNumberLikes(9, 0, gone);
        wall->commentButtonPressedAtFeedIndex(0, gone);
        wall->likeLabelTappedAtFeed(gone);
        wall->commentLabelTappedAtFeed(gone);
        QCOMPARE(gone->fNumberLikes, std::optional<qint32>(3));
        QCOMPARE(routes.size(), 0);
        // A like on a shown item is kept by the item, so the row keeps it when it is shown again.
        const std::shared_ptr<Feed> shownItem = wall->currentFeeds().at(2);
        wall->likeButtonPressedWithNumberLikes(41, 0, shownItem);
        QCOMPARE(shownItem->fNumberLikes, std::optional<qint32>(41));
    }

    // A wall of another kind (a page's) names its own request for each page.
    void wallOfAnotherSource()
    {
        auto *screen = shown(m_member);
        ProfileWall *wall = screen->wall();
        wall->setFeedSource([](int page) { return FeedManager::profileFeedOperation(6, page + 10); });
        m_site->clearRequests();
        wall->restart();
        QVERIFY(waitForAnswer(wall));
        QCOMPARE(wallPagesAsked(*m_site, 6), QStringList{QStringLiteral("11")});
        QVERIFY(wallPagesAsked(*m_site, 1).isEmpty());
    }

    // Another member's data reaching the own profile never turns it into their profile.
    void anotherMembersDataIsIgnored()
    {
        auto *screen = shown(m_member);
        auto stranger = EntityStore::shared().create<User>();
        stranger->uID = 3;
        stranger->uFullName = QStringLiteral("Aiko Tanabe");
        m_site->clearRequests();
        screen->getUserInfoFromWebserviceSuccessfullyWith(stranger);
        QCOMPARE(screen->currentUser(), m_member);
        QTest::qWait(50);
        QVERIFY(wallPagesAsked(*m_site, 3).isEmpty());
    }

    void cleanup() { m_stack.reset(); }

private:
    // The member goes back from `screen`, which is gone once this returns.
    void leave(ProfilePageViewController *screen)
    {
        const QPointer<ProfilePageViewController> left(screen);
        m_stack->navigation->popViewController(false);
        m_stack->navigation->finishTransition();
        QTRY_VERIFY(!left);
    }

    ProfilePageViewController *shown(const std::shared_ptr<User> &member)
    {
        auto *screen = new ProfilePageViewController;
        screen->setCurrentUser(member);
        m_stack = std::make_unique<screentesting::Stack>(screen);
        if (!waitForAnswer(screen->wall()))
            qWarning("the wall did not answer");
        return screen;
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
    std::shared_ptr<User> m_member;
    std::unique_ptr<screentesting::Stack> m_stack;
    RecordingAlertPresenter m_alerts;
};

QUORVIA_TEST_MAIN(TestOwnProfile)
#include "tst_ownprofile.moc"
