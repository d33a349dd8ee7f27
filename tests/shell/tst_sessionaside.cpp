// Work started for a member before a request exists or after its answer came (pictures encoded for
// an upload, an answer parsed on a worker, a picture or sticker loading, a picture's file being
// written, an answer of the chat server) belongs to the session of the member's act. Member A
// starts it; A signs out while it runs and B signs in on the same desktop: what it yields goes
// nowhere. Nothing is sent, no entity of A reaches B's store file, no picture of A is kept in
// memory or on disk, and nobody who asked is told. The table walks every kind of such work the
// session knows of (MemberSession::works()), each with the paths that start it, and every upload
// of pictures the client has (Api::pictureUploads()).
#include "apptesting.h"
#include "core/apioperation.h"
#include "core/auth.h"
#include "core/entitystore.h"
#include "core/jsonread.h"
#include "core/notificationmanager.h"
#include "core/pictureupload.h"
#include "core/usermanager.h"
#include "feed/feedimages.h"
#include "feed/feedmanager.h"
#include "feed/screentesting.h"
#include "feed/statusmanager.h"
#include "fixture-site/fixturesite.h"
#include "marketplace/marketplacemanager.h"
#include "membersessions.h"
#include "messages/chatmanager.h"
#include "people/profilepageviewcontroller.h"
#include "platform/desktopnotifier.h"
#include "platform/httpclient.h"
#include "platform/membersession.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"
#include "platform/urlcache.h"
#include "shell/signout.h"
#include "support/notificationstandin.h"
#include "support/testimages.h"
#include "support/testsupport.h"

#include <QChildEvent>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCacheMetaData>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using Work = MemberSession::Work;
using namespace membersessions;

namespace {

const QString FirstMessageKey = u"first-member-chat-key"_s;
constexpr int ListRows = 20000;

// Everything a member's upload can tell whoever asked for it.
class Told : public QObject, public StatusManagerDelegate, public MarketPlaceManagerDelegate
{
public:
    QStringList heard;

    void postStatusWithPrivacyIDSuccessully() override { heard << u"posted"_s; }
    void postStatusWithPrivacyIDError(const QString &) override { heard << u"post failed"_s; }
    void postStatusWithImagesSuccessfully() override { heard << u"posted"_s; }
    void postStatusWithImagesError(const QString &) override { heard << u"post failed"_s; }
    void postStatusWithAlbumIDSuccessfully() override { heard << u"posted"_s; }
    void postStatusWithAlbumIDError(const QString &) override { heard << u"post failed"_s; }
    void postStatusForPageSuccessfullyWith(const QString &) override { heard << u"posted"_s; }
    void postStatusForPageErrorWith(const QString &) override { heard << u"post failed"_s; }
    void preparedPictures(int, int) override { heard << u"pictures prepared"_s; }
    void preparedPhotos(int, int) override { heard << u"photos prepared"_s; }
    void updateProcessWithPercentage(double) override { heard << u"progress"_s; }
    void addNewListtingSuccesfully(bool) override { heard << u"listed"_s; }
    void addNewListtingError(const QString &) override { heard << u"listing failed"_s; }
};

// Whoever asked for an answer parsed aside: the second object put under it is the parse's (the
// first reads the large answer as JSON), and the sign-out comes on the next turn, while it runs.
class Asker : public QObject
{
public:
    std::function<void()> onParseStarted;

protected:
    void childEvent(QChildEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded && ++m_children == 2 && onParseStarted)
            QTimer::singleShot(0, this, onParseStarted);
    }

private:
    int m_children = 0;
};

// One run of a row: what the first member started and what may have come of it.
struct Run
{
    fixture::FixtureSite *site = nullptr;
    bool released = false; // the held answer may go
    Told told;
    Asker asker;
    QStringList heard; // what reached a callback of the first member's
    std::unique_ptr<ImageView> view;
    std::unique_ptr<QWidget> screen; // a screen the first member's work started from
    QUrl picture;
    std::function<void()> signOut; // signs the first member out, at once
    QString method; // what must not reach the site afterwards
    QString table; // the entities the first member's answer made

    fixture::Response held(fixture::Response response)
    {
        response.heldUntil = [this] { return released; };
        return response;
    }
};

// A kind of work started aside, and one path that starts it. `start` starts it for the first
// member and signs them out while it runs (through run.signOut).
struct Path
{
    Work work;
    QString name;
    std::function<void(Run &)> start;
    std::optional<Api::PictureUpload> upload; // which of the member's uploads encodes the pictures
};

QList<QImage> photos(int count, int side)
{
    QList<QImage> images;
    for (int i = 0; i < count; ++i)
        images << testsupport::noise(side + i);
    return images;
}

Path upload(Api::PictureUpload kind, const QString &name, const QString &method, std::function<void(Run &)> post)
{
    return {Work::EncodedPictures, name,
            [method, post](Run &run) {
                run.method = method;
                post(run);
                run.signOut();
            },
            kind};
}

Path statusUpload(Api::PictureUpload kind, const QString &name, const QString &method,
                  std::function<void(StatusManager &)> post)
{
    return upload(kind, name, method, [post](Run &run) {
        StatusManager &manager = StatusManager::defaultManager();
        manager.setStatusManagerDelegate(&run.told);
        post(manager);
    });
}

// A list of `ListRows` records shaped for every list parsed aside: each carries the id each parser
// reads, and nothing else it needs.
QJsonArray longList()
{
    QJsonArray rows;
    for (int i = 1; i <= ListRows; ++i) {
        const QString text = u"Row %1 of the first member"_s.arg(i);
        rows.append(QJsonObject{{u"notification_id"_s, i},
                                {u"user_id"_s, i},
                                {u"feed_id"_s, i},
                                {u"message"_s, text},
                                {u"full_name"_s, text},
                                {u"user_name"_s, u"member%1"_s.arg(i)},
                                {u"type_id"_s, u"user_status"_s},
                                {u"feed_status"_s, text}});
    }
    return rows;
}

template<class Result>
Path parsed(const QString &name, const QString &table, std::function<Api::Operation<Result>()> make)
{
    return {Work::ParsedAnswer, name,
            [name, table, make](Run &run) {
                const Api::Operation<Result> operation = make();
                QVERIFY(operation.request().parsedAside);
                run.table = table;
                run.site->scriptNext(operation.request().method, fixture::Response::output(longList()));
                run.asker.onParseStarted = run.signOut;
                Api::call<Result>(
                    operation, &run.asker, [&run](const Result &) { run.heard << u"parsed"_s; },
                    [&run](const Api::Error &error) { run.heard << u"failed: "_s + error.description; });
            },
            std::nullopt};
}

// A picture whose answer the site holds until the first member has signed out.
Path picture(Work work, const QString &name, std::function<void(Run &)> load)
{
    return {work, name,
            [name, load](Run &run) {
                const QString file = u"aside-%1"_s.arg(QString::number(qHash(name), 16));
                run.picture = QUrl(run.site->pictureUrl(file));
                run.site->scriptNext(run.picture.path(),
                                     run.held(fixture::Response::png(fixture::FixtureSite::makePicture(file))));
                load(run);
                QTRY_COMPARE(run.site->requestsFor(run.picture.path()).size(), 1);
                run.signOut();
            },
            std::nullopt};
}

// Every path known to start work aside, by the kind of work.
QList<Path> paths()
{
    return {
        upload(Api::PictureUpload::ListingPhotos, u"a listing with four large photos"_s, u"accountapi.addListing"_s,
               [](Run &run) {
                   MarketPlaceManager &manager = MarketPlaceManager::defaultManager();
                   manager.setMarketManagerDelegate(&run.told);
                   NewListing listing;
                   listing.name = u"Rowing boat"_s;
                   listing.currencyID = u"USD"_s;
                   listing.price = 120;
                   listing.countryISO = u"US"_s;
                   listing.categoryID = 1;
                   listing.arrayImages = photos(4, 1600);
                   manager.addNewListtingWithName(listing);
               }),
        statusUpload(
            Api::PictureUpload::WallPhoto, u"a photo posted on the member's wall"_s, u"accountapi.addPhoto"_s,
            [](StatusManager &manager) { manager.postStatusWithPrivacyID(0, photos(1, 1600).first(), u"Lake"_s); }),
        statusUpload(Api::PictureUpload::WallPhotos, u"several photos posted"_s, u"accountapi.addMultiPhoto"_s,
                     [](StatusManager &manager) { manager.postStatusWithImages(photos(3, 1400), u"Lake"_s); }),
        statusUpload(Api::PictureUpload::AlbumPhotos, u"photos added to an album"_s, u"accountapi.addMultiPhoto"_s,
                     [](StatusManager &manager) { manager.postStatusWithAlbumID(3, photos(3, 1200)); }),
        statusUpload(
            Api::PictureUpload::FriendWallPhotos, u"photos posted on a friend's wall"_s, u"accountapi.addMultiPhoto"_s,
            [](StatusManager &manager) {
                manager.postStatusForFriendWithOwnerId(fixture::demoAccount().id, u"Hi"_s, 0, 5, photos(2, 1400));
            }),
        statusUpload(Api::PictureUpload::PageWallPhoto, u"a photo posted on an event's wall"_s,
                     u"accountapi.addPhoto"_s,
                     [](StatusManager &manager) {
                         manager.postStatusForPageWithPageId(4, u"Hi"_s, u"Hi"_s, fixture::demoAccount().id,
                                                             photos(1, 1600).first(), u"event"_s);
                     }),
        upload(Api::PictureUpload::ProfilePicture, u"a new profile picture"_s, u"accountapi.uploadProfilePic"_s,
               [](Run &) { UserManager::defaultManager().uploadProfileImageWithImage(photos(1, 1600).first(), 1); }),
        upload(Api::PictureUpload::ProfileScreenPicture, u"a new profile picture picked on the profile screen"_s,
               u"accountapi.uploadProfilePic"_s,
               [](Run &run) {
                   auto member = EntityStore::shared().create<User>();
                   member->uID = fixture::demoAccount().id;
                   auto profile = std::make_unique<ProfilePageViewController>();
                   profile->setCurrentUser(member);
                   profile->resize(375, 667);
                   profile->show();
                   screentesting::PickerDouble picker;
                   picker.pictures = photos(1, 1600);
                   profile->profileButtonPressed();
                   QCOMPARE(picker.sources.size(), 1);
                   run.screen = std::move(profile);
               }),
        parsed<NotificationList>(u"the bell's notifications, %1 rows"_s.arg(ListRows), u"Notification"_s,
                                 [] { return NotificationManager::notificationsOperation(); }),
        parsed<UserList>(u"the member's friends, %1 rows"_s.arg(ListRows), u"User"_s,
                         [] { return UserManager::friendsOperation(fixture::demoAccount().id, 1); }),
        parsed<UserList>(u"friends found by name, %1 rows"_s.arg(ListRows), u"User"_s,
                         [] { return UserManager::friendsByTextOperation(u"a"_s); }),
        parsed<FeedList>(u"a home feed page, %1 rows"_s.arg(ListRows), u"Feed"_s,
                         [] { return FeedManager::feedPageOperation(1); }),
        parsed<FeedList>(u"a member's wall page, %1 rows"_s.arg(ListRows), u"Feed"_s,
                         [] { return FeedManager::profileFeedOperation(fixture::demoAccount().id, 1); }),
        picture(Work::LoadedPicture, u"a picture loading"_s,
                [](Run &run) {
                    ImageLoader::shared().load(run.picture, &run.asker,
                                               [&run](const QImage &) { run.heard << u"picture"_s; });
                }),
        picture(Work::LoadedPicture, u"a sticker loading into its view"_s,
                [](Run &run) {
                    run.view = std::make_unique<ImageView>();
                    ImageLoader::shared().setImage(run.view.get(), run.picture, {},
                                                   [&run](const QImage &) { run.heard << u"sticker"_s; });
                }),
        picture(Work::LoadedPicture, u"a picture shaped for its row"_s,
                [](Run &run) {
                    ImageLoader::shared().load(
                        run.picture, &run.asker, [&run](const QImage &) { run.heard << u"shaped"_s; },
                        ImageLoader::Variant{u"row"_s, [](const QImage &image) { return image.scaled(40, 40); }});
                }),
        picture(Work::WrittenFile, u"a picture's file for the disk cache"_s,
                [](Run &run) { ImageLoader::shared().load(run.picture, &run.asker, {}); }),
        {Work::HeardAnswer, u"the chat server's sticker groups"_s,
         [](Run &run) {
             Settings::standard().setString(u"chatServerUrl"_s, run.site->url());
             SecretStore::shared().setValue(SecretStore::MessageKey, FirstMessageKey);
             const QString path = u"/%1/stickers"_s.arg(FirstMessageKey);
             run.site->scriptNext(path, run.held(fixture::Response::json(QJsonArray{QJsonObject{{u"id"_s, 1}}})));
             ChatManager::requestStickerGroups(
                 &run.asker, [&run](const QList<StickerGroup> &) { run.heard << u"sticker groups"_s; },
                 [&run](const QString &) { run.heard << u"sticker groups failed"_s; });
             QTRY_COMPARE(run.site->requestsFor(path).size(), 1);
             run.signOut();
         },
         std::nullopt},
    };
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestSessionAside : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = testsupport::startSite();
        apptesting::clearSettings();
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void workStartedAsideEndsWithItsSession_data()
    {
        QTest::addColumn<int>("path");
        QTest::addColumn<int>("work");
        const QList<Path> all = paths();
        const auto addRows = [&all](Work work, std::optional<Api::PictureUpload> upload, const QString &what) {
            bool covered = false;
            for (int i = 0; i < all.size(); ++i) {
                if (all.at(i).work != work || (upload && all.at(i).upload != upload))
                    continue;
                covered = true;
                QTest::addRow("%s: %s", qPrintable(what), qPrintable(all.at(i).name)) << i << int(work);
            }
            // A kind of work (or an upload) nobody here starts yet is a row that says so.
            if (!covered)
                QTest::addRow("%s: no path", qPrintable(what)) << -1 << int(work);
        };
        for (Work work : MemberSession::works()) {
            if (work != Work::EncodedPictures) {
                addRows(work, std::nullopt, MemberSession::name(work));
                continue;
            }
            // Every caller of the encoder names its upload: each one is a row of its own.
            for (Api::PictureUpload upload : Api::pictureUploads())
                addRows(work, upload, MemberSession::name(work) + u" for "_s + Api::name(upload));
        }
    }

    void workStartedAsideEndsWithItsSession()
    {
        QFETCH(int, path);
        QFETCH(int, work);
        QVERIFY2(path >= 0, "no path here starts this kind of work: add one to paths()");
        const Path started = paths().at(path);
        QVERIFY(testsupport::quietSite(*m_site));
        signInFirst();
        const int droppedBefore = MemberSession::dropped(Work(work));

        Run run;
        run.site = m_site.get();
        SignedOut signedOut;
        bool out = false;
        run.signOut = [this, &signedOut, &out] {
            // As the menu does it, without waiting for the site's answer: the sign-out request
            // goes, the session ends, and the member is forgotten.
            auto *auth = new Auth(this);
            auth->setDelegate(&signedOut);
            auth->logout();
            SignOut::forgetMember();
            out = true;
        };
        started.start(run);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(out);
        QTRY_VERIFY(signedOut.done);
        QVERIFY(signInSecond());
        run.released = true;
        // Whatever the first member's work yields has come once the client and the site are idle.
        QTRY_VERIFY(testsupport::clientIdle() && m_site->isQuiet());
        QTest::qWait(200); // wait-ok: everything came to rest; nothing of the first member may follow

        if (!run.method.isEmpty())
            QCOMPARE(m_site->requestsFor(run.method).size(), 0);
        QCOMPARE(run.heard, QStringList());
        QCOMPARE(run.told.heard, QStringList());
        if (!run.table.isEmpty())
            QCOMPARE(storedRows(run.table), 0);
        if (run.picture.isValid()) {
            QVERIFY(!QFile::exists(ImageLoader::shared().diskCachePath(run.picture)));
            QCOMPARE(filesIn(ImageLoader::shared().diskCacheFolder()), QStringList());
            QVERIFY(!ImageLoader::shared().isInMemory(run.picture));
        }
        if (run.view)
            QVERIFY(run.view->image().isNull());
        for (const fixture::Request &request : m_site->requests()) {
            const QString token = request.param(u"token"_s);
            QVERIFY2(token.isEmpty() || token == FirstToken || token == SecondToken,
                     qPrintable(fixture::FixtureSite::keyFor(request)));
        }
        // Dropped where it landed, not finished before the sign-out came.
        QVERIFY(MemberSession::dropped(Work(work)) > droppedBefore);
        m_site->forgetScripts(CheckKey);
    }

    // Sign-out does not wait for the picture cache: the folder is set aside at once, the next
    // member starts with an empty one, and the files go on a worker.
    void signOutSetsThePictureCacheAside()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        const QString folder = ImageLoader::shared().diskCacheFolder();
        QVERIFY(!folder.isEmpty());
        for (int i = 0; i < 300; ++i) {
            QFile file(folder + u"/kept-%1"_s.arg(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(1024, 'x'));
        }
        ImageLoader::shared().forgetMember();
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(filesIn(folder), QStringList());
        const QFileInfo info(folder);
        const auto aside = [&info] {
            return info.dir().entryList({info.fileName() + u".*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
        };
        QTRY_COMPARE(aside(), QStringList());
    }

    // A list parsed aside for a member who signs out meanwhile stops within a slice of records: the
    // rest of a long list is not read for nobody.
    void parseOfAnEndedSessionStops()
    {
        constexpr int Rows = 200000;
        constexpr int SignOutAt = 1000;
        QJsonArray rows;
        for (int i = 0; i < Rows; ++i)
            rows.append(QJsonObject{{u"id"_s, i}});
        Api::Answer answer;
        answer.output = rows;
        QSemaphore reached;
        QSemaphore signedOut;
        std::atomic<int> read = 0;
        const auto parse = [&](const Api::Answer &given) {
            return JsonRead::listOf<QList<int>>(given.output,
                                                [&](const QJsonObject &row) {
                                                    if (++read == SignOutAt) {
                                                        reached.release();
                                                        signedOut.acquire();
                                                    }
                                                    return row.value(u"id"_s).toInt();
                                                })
                .value_or(QList<int>());
        };
        QObject asker;
        bool heard = false;
        Api::parseAside<QList<int>>(&asker, Api::currentSession(), answer, parse,
                                    [&heard](const QList<int> &) { heard = true; });
        QVERIFY(reached.tryAcquire(1, testsupport::EventTimeoutMs));
        Api::endSession();
        signedOut.release();
        QTRY_VERIFY(asker.children().isEmpty()); // the parse's watcher is done
        QVERIFY2(read <= SignOutAt + JsonRead::Objects::SessionCheckRecords,
                 qPrintable(u"%1 of %2 rows read"_s.arg(read).arg(Rows)));
        QVERIFY(!heard);
    }

    // Pictures asked for before a sign-out that Qt's network layer had not sent yet (it sends six
    // at a time to a host, the rest wait for a connection) are never sent: the site sees only the
    // six already on their way.
    void picturesWaitingAtSignOutAreNotSent()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        QTRY_VERIFY(ImageLoader::shared().isIdle());
        signInFirst();
        constexpr int Pictures = 20;
        constexpr int SentAtOnce = 6;
        bool released = false;
        QStringList paths;
        QObject asker;
        int heard = 0;
        for (int i = 0; i < Pictures; ++i) {
            const QString file = u"waiting-%1"_s.arg(i);
            const QUrl url(m_site->pictureUrl(file));
            paths << url.path();
            fixture::Response picture = fixture::Response::png(fixture::FixtureSite::makePicture(file));
            picture.heldUntil = [&released] { return released; };
            m_site->scriptNext(url.path(), picture);
            ImageLoader::shared().load(url, &asker, [&heard](const QImage &) { ++heard; });
        }
        const auto sent = [&] {
            qsizetype count = 0;
            for (const QString &path : std::as_const(paths))
                count += m_site->requestsFor(path).size();
            return count;
        };
        QTRY_COMPARE(sent(), SentAtOnce);
        SignOut::forgetMember();
        QVERIFY(signInSecond());
        released = true;
        QTRY_VERIFY(testsupport::clientIdle() && m_site->isQuiet());
        QTest::qWait(200); // wait-ok: everything came to rest; no picture of the first member may follow
        QCOMPARE(sent(), SentAtOnce);
        QCOMPARE(heard, 0);
        for (const QString &path : std::as_const(paths))
            m_site->forgetScripts(path);
        m_site->forgetScripts(CheckKey);
    }

    // A row's picture on its way when the member signs out lands nowhere; the next member's row
    // asking for the same picture is sent for it and shows it, rather than waiting for the
    // first member's for good.
    void aRowPictureOnItsWayAtSignOutIsAskedAgainAfter()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        QTRY_VERIFY(ImageLoader::shared().isIdle());
        signInFirst();
        bool released = false;
        const QString link = testsupport::holdPicture(*m_site, u"row-at-sign-out"_s, released);
        const QString path = QUrl(link).path();
        ImageView first;
        first.resize(60, 60);
        FeedImages::load(&first, link, {});
        QTRY_COMPARE(m_site->requestsFor(path).size(), 1);
        SignOut::forgetMember();
        QVERIFY(signInSecond());
        released = true;
        QTRY_VERIFY(testsupport::clientIdle() && m_site->isQuiet());

        ImageView next;
        next.resize(60, 60);
        FeedImages::load(&next, link, {});
        QTRY_COMPARE(m_site->requestsFor(path).size(), 2);
        QTRY_VERIFY(FeedImages::isAtHand(link, next.size(), FeedImages::pixelRatio(&next)));
        QTRY_VERIFY(!next.image().isNull());
        m_site->forgetScripts(CheckKey);
    }

    // Sign-out empties the URL cache's disk part without deleting its files on the window's thread:
    // the folder is set aside at once, the next member reads none of the answers kept, even while
    // the files are still being deleted, and they are gone once a worker got to them.
    void signOutSetsTheUrlCacheAside()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        QTemporaryDir folder;
        auto *cache = new UrlCache(folder.filePath(u"urlcache"_s));
        QNetworkAccessManager *network = HttpClient::shared().networkAccessManager();
        network->setCache(cache);
        const auto uninstalled = qScopeGuard([network] { network->setCache(nullptr); });
        constexpr int Answers = 300;
        QList<QUrl> urls;
        for (int i = 0; i < Answers; ++i) {
            const QUrl url(m_site->pictureUrl(u"kept-answer-%1"_s.arg(i)));
            QNetworkCacheMetaData metaData;
            metaData.setUrl(url);
            metaData.setSaveToDisk(true);
            QIODevice *device = cache->prepare(metaData);
            QVERIFY(device);
            device->write(QByteArray(512, 'p'));
            cache->insert(device);
            urls << url;
        }
        const auto filesUnder = [&folder] {
            int count = 0;
            QDirIterator files(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                files.next();
                ++count;
            }
            return count;
        };
        QCOMPARE(filesUnder(), Answers);
        {
            // No worker may delete anything yet: what the next member finds is what sign-out left.
            testsupport::PoolHeld held;
            QVERIFY(held.holding());
            SignOut::forgetMember();
            for (const QUrl &url : std::as_const(urls)) {
                QVERIFY(!cache->metaData(url).isValid());
                QVERIFY(!std::unique_ptr<QIODevice>(cache->data(url)));
            }
            QVERIFY2(filesUnder() == Answers, "the answers' files were deleted on the window's thread");
        }
        QTRY_COMPARE(filesUnder(), 0);
    }

    // Sign-out empties every cache of the member's pictures: those the loader keeps and the row
    // pictures shaped from them (cropped for a row, fitted whole for a viewer), so the next member
    // finds none of them in memory.
    void signOutEmptiesEveryPictureCache_data()
    {
        QTest::addColumn<bool>("fitted");
        QTest::addRow("a row's cropped picture") << false;
        QTest::addRow("a picture fitted whole") << true;
    }
    void signOutEmptiesEveryPictureCache()
    {
        QFETCH(bool, fitted);
        QVERIFY(testsupport::quietSite(*m_site));
        signInFirst();
        const QUrl link(m_site->pictureUrl(fitted ? u"fitted-at-sign-out"_s : u"row-kept-at-sign-out"_s));
        ImageView view;
        view.resize(60, 40);
        const auto atHand = [&] {
            const qreal ratio = FeedImages::pixelRatio(&view);
            return fitted ? FeedImages::isFittedAtHand(link.toString(), view.size(), ratio)
                          : FeedImages::isAtHand(link.toString(), view.size(), ratio);
        };
        fitted ? FeedImages::loadFitted(&view, link.toString(), {}) : FeedImages::load(&view, link.toString(), {});
        QTRY_VERIFY(atHand());
        QTRY_VERIFY(!view.image().isNull());
        QVERIFY(FeedImages::pictureCost() > 0);

        SignOut::forgetMember();
        QVERIFY2(!atHand(), "the member's row picture outlived their sign-out");
        QCOMPARE(FeedImages::pictureCost(), 0);
        QVERIFY(!ImageLoader::shared().isInMemory(link));
        QVERIFY(signInSecond());
        m_site->forgetScripts(CheckKey);
    }

    // Sign-out closes the member's desktop notifications and drops their pushes: one shown, and one
    // the desktop's service shows only after the sign-out, are closed, and a click on either opens
    // nothing; the next member's notification opens theirs.
    void signOutClosesTheMembersDesktopNotifications_data()
    {
        QTest::addColumn<bool>("shownBeforeSignOut");
        QTest::addRow("shown") << true;
        QTest::addRow("shown by the service after the sign-out") << false;
    }
    void signOutClosesTheMembersDesktopNotifications()
    {
        QFETCH(bool, shownBeforeSignOut);
        testsupport::NotificationBus bus;
        QVERIFY2(bus.failure().isEmpty(), qPrintable(bus.failure()));
        testsupport::HeldNotificationService &service = bus.service();
        DesktopNotifier notifier(bus.clientSide());
        QSignalSpy notified(&notifier, &DesktopNotifier::notified);
        QSignalSpy activated(&notifier, &DesktopNotifier::activated);
        const auto push = [](const QString &alert, int member) {
            return QVariantMap{{u"aps"_s, QVariantMap{{u"alert"_s, alert}}}, {u"member"_s, member}};
        };
        signInFirst();
        notifier.notify(u"Quorvia"_s, u"Ann sent you a message"_s, push(u"Ann sent you a message"_s, 1));
        QTRY_COMPARE(service.held.size(), 1);
        if (shownBeforeSignOut) {
            service.answerAll();
            QTRY_COMPARE(notified.size(), 1);
        }

        SignOut::forgetMember();
        QCOMPARE(notifier.pendingCount(), 0);
        QCOMPARE(notifier.pendingBytes(), 0);
        if (!shownBeforeSignOut)
            service.answerAll();
        QTRY_COMPARE(service.closed, QList<uint>{1u});
        service.click(1);

        // The next member's own notification still opens their push; the click before it, on the
        // first member's, came to nothing.
        QVERIFY(signInSecond());
        const qsizetype answered = notified.size();
        notifier.notify(u"Quorvia"_s, u"Ben liked your photo"_s, push(u"Ben liked your photo"_s, 2));
        QTRY_COMPARE(service.held.size(), 1);
        service.answerAll();
        QTRY_COMPARE(notified.size(), answered + 1);
        QCOMPARE(notifier.pendingCount(), 1);
        service.click(2);
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.constFirst().at(0).toMap().value(u"member"_s).toInt(), 2);
        m_site->forgetScripts(CheckKey);
    }

private:
    void signInFirst()
    {
        apptesting::storeSignedInMember();
        SecretStore::shared().setValue(SecretStore::Token, FirstToken);
    }

    bool signInSecond() { return membersessions::signInSecond(*m_site, this); }

    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestSessionAside)
#include "tst_sessionaside.moc"
