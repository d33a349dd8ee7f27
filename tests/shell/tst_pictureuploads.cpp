// Every way a member's pictures reach the site, one row each: while the pictures are made ready
// the event loop keeps turning (a ticking timer fires before the request leaves), and the request
// then carries each picture in the format and quality that upload takes.

#include "core/entitystore.h"
#include "core/usermanager.h"
#include "feed/screentesting.h"
#include "feed/statusmanager.h"
#include "marketplace/marketplacemanager.h"
#include "people/profilepageviewcontroller.h"
#include "platform/httpclient.h"
#include "platform/imageencoding.h"
#include "support/testimages.h"
#include "support/testsupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The token passed to screentesting::start in initTestCase, which also fills m_member with the
// member the tests act as.
const QString Token = QStringLiteral("picture-uploads-token-3f0b");

// Big enough that encoding takes many turns of the event loop, even at the lowest quality.
const QImage &pictureA()
{
    // A function-local static is built once, on the first call, and then shared by every row, so
    // the data rows and the byte check in the test body encode the very same pixels.
    static const QImage image = testsupport::noise(1600);
    return image;
}

const QImage &pictureB()
{
    // A second, smaller picture mirrored left to right, so a row that sends both can show the
    // order is kept: a swapped pair would encode to different bytes.
    static const QImage image = testsupport::noise(1400).mirrored(true, false);
    return image;
}

// What each status post hears about its pictures being made ready.
class PreparedRecorder : public QObject, public StatusManagerDelegate
{
public:
    // Each report as "done/total"; for example preparedPictures(2, 2) appends "2/2". The test
    // reads only the last entry, so earlier reports may come in any number.
    QStringList prepared;
    void preparedPictures(int done, int total) override { prepared << QStringLiteral("%1/%2").arg(done).arg(total); }
};

// Direct-child replies of the shared client's access manager, as a set, so the ticker can tell
// replies that started after the upload began from those already there.
QSet<QNetworkReply *> repliesNow()
{
    const auto replies =
        HttpClient::shared().networkAccessManager()->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    return {replies.begin(), replies.end()};
}

// One data row of the test; Q_DECLARE_METATYPE below lets it travel through a QTest column.
struct Upload
{
    // The method name used with requestsFor to find this upload's request on the fixture site.
    QString method;
    // Starts the upload; the picture parts must then hold `pictures` encoded as `format` at `quality`.
    std::function<void()> start;
    // The pictures the picker double holds, in the order the request's file parts must carry them.
    QList<QImage> pictures;
    QByteArray format;
    // Passed unchanged to ImageEncoding::encode; the album row uses -1 with png.
    int quality = -1;
    // Set only on the StatusManager rows; then the recorder's last report must read total/total.
    bool reportsPreparation = false;
    // Whether the member's profile screen is shown (and quiet) first.
    bool onProfileScreen = false;
};

} // namespace

Q_DECLARE_METATYPE(Upload)

class TestPictureUploads : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    std::shared_ptr<User> m_member;
    // Shared by the data rows' lambdas, which capture its address, and by the test body, which
    // sets its delegate; as a member it outlives every row, so those captured pointers stay valid.
    StatusManager m_statusManager;
    // Set only in the row that shows the profile screen, and read when that row's start runs;
    // QPointer goes null once the test body's unique_ptr destroys the screen.
    QPointer<ProfilePageViewController> m_profile;

private slots:
    void initTestCase() { m_site = screentesting::start(Token, &m_member); }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    // Several rows share one method name, and the test body expects exactly one request for it, so
    // each row waits here for a quiet site first.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void loopTurnsWhilePicturesArePrepared_data()
    {
        QTest::addColumn<Upload>("upload");
        const QImage &a = pictureA();
        const QImage &b = pictureB();
        // [=] copies this pointer and the two images into each lambda, so the lambdas stay usable
        // after this data function returns.
        StatusManager *status = &m_statusManager;
        const QString photo = QStringLiteral("accountapi.addPhoto");
        const QString photos = QStringLiteral("accountapi.addMultiPhoto");
        const QString avatar = QStringLiteral("accountapi.uploadProfilePic");

        QTest::addRow("own wall, one picture") << Upload{
            photo, [=] { status->postStatusWithPrivacyID(0, a, QStringLiteral("one")); }, {a}, "jpeg", 100, true};
        QTest::addRow("own wall, several pictures") << Upload{
            photos, [=] { status->postStatusWithImages({a, b}, QStringLiteral("two")); }, {a, b}, "jpeg", 50, true};
        QTest::addRow("into an album") << Upload{
            photos, [=] { status->postStatusWithAlbumID(3, {a, b}); }, {a, b}, "png", -1, true};
        QTest::addRow("friend's wall, one picture") << Upload{
            photo, [=] { status->postStatusForFriendWithOwnerId(1, QStringLiteral("hi"), 0, 5, a); }, {a}, "jpeg", 100,
            true};
        QTest::addRow("friend's wall, several pictures") << Upload{
            photos, [=] {
                          // The order b then a is given both to the call and to the expected
                          // pictures, so the parts must keep it.
                          status->postStatusForFriendWithOwnerId(1, QStringLiteral("hi"), 0, 5, QList<QImage>{b, a}); },
            {b, a}, "jpeg",
            50,     true};
        QTest::addRow("page wall") << Upload{photo,
                                             [=] {
                                                 // Page and event walls share one call and one
                                                 // method; only the last argument and the ids tell
                                                 // them apart.
                                                 status->postStatusForPageWithPageId(33, QStringLiteral("p"),
                                                                                     QStringLiteral("p"), 9, a,
                                                                                     QStringLiteral("pages"));
                                             },
                                             {a},
                                             "jpeg",
                                             100,
                                             true};
        QTest::addRow("event wall") << Upload{photo,
                                              [=] {
                                                  status->postStatusForPageWithPageId(34, QStringLiteral("e"),
                                                                                      QStringLiteral("e"), 8, b,
                                                                                      QStringLiteral("event"));
                                              },
                                              {b},
                                              "jpeg",
                                              100,
                                              true};
        QTest::addRow("member's picture") << Upload{
            avatar, [=] { UserManager::defaultManager().uploadProfileImageWithImage(a, 1); }, {a}, "JPEG", 20};
        QTest::addRow("member's picture from the profile screen")
            << Upload{avatar, [this] { m_profile->profileButtonPressed(); }, {a}, "JPEG", 20, false, true};
        NewListing listing;
        listing.name = QStringLiteral("Bike");
        listing.currencyID = QStringLiteral("USD");
        listing.price = 10;
        listing.countryISO = QStringLiteral("PT");
        listing.categoryID = 1;
        listing.arrayImages = {b, a};
        // Format and quality come from MarketPlaceManager's own constants, so the expected bytes
        // follow whatever the listing code uses.
        QTest::addRow("listing") << Upload{
            QStringLiteral("accountapi.addListing"),
            [=] { MarketPlaceManager::defaultManager().addNewListtingWithName(listing); },
            {b, a},
            MarketPlaceManager::ListingPhotoFormat,
            MarketPlaceManager::ListingPhotoQuality};
    }

    void loopTurnsWhilePicturesArePrepared()
    {
        QFETCH(Upload, upload);
        PreparedRecorder recorder;
        // A fresh recorder each row, so the last report checked is this row's.
        m_statusManager.setStatusManagerDelegate(&recorder);
        screentesting::PickerDouble picker;
        picker.pictures = upload.pictures;
        std::unique_ptr<ProfilePageViewController> profile;
        if (upload.onProfileScreen) {
            // The profile screen is shown at a phone's size, and the site must go quiet again so
            // the screen's own loading is over before ticks are counted.
            profile = std::make_unique<ProfilePageViewController>();
            profile->setCurrentUser(m_member);
            profile->resize(375, 667);
            profile->show();
            m_profile = profile.get();
            QVERIFY(testsupport::quietSite(*m_site));
        }

        // A tick counts while no upload (a multipart request) has left yet; a screen's own reads
        // may come and go meanwhile.
        QSet<QNetworkReply *> before = repliesNow();
        int ticksWhilePreparing = 0;
        QTimer ticker;
        ticker.setInterval(0);
        // The timer has interval 0, so it fires on every turn of the event loop. A tick counts
        // only while the site has no request for the method and no new, unfinished multipart reply
        // exists. If start encoded everything before returning, the request would already be out
        // by the first turn, and the count would stay 0.
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (!m_site->requestsFor(upload.method).isEmpty())
                return;
            for (QNetworkReply *reply : repliesNow()) {
                const QString type = reply->request().header(QNetworkRequest::ContentTypeHeader).toString();
                // Replies present before the upload, finished ones, and non-multipart reads such
                // as a screen's lookups are all ignored.
                if (!before.contains(reply) && !reply->isFinished() && type.startsWith(QLatin1StringView("multipart/")))
                    return;
            }
            ++ticksWhilePreparing;
        });
        ticker.start();
        upload.start();
        // Exactly one request must arrive; a second would mean the upload was sent twice.
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(upload.method).size(), 1, testsupport::EventTimeoutMs);
        ticker.stop();
        QVERIFY2(ticksWhilePreparing > 0, "the event loop stood still while the pictures were prepared");

        const fixture::Request request = m_site->requestsFor(upload.method).constFirst();
        QList<QByteArray> sent;
        // Only parts with a file name are pictures; the other form fields are skipped.
        for (const fixture::Part &part : request.parts) {
            if (!part.fileName.isEmpty())
                sent << part.data;
        }
        QCOMPARE(sent.size(), upload.pictures.size());
        for (qsizetype i = 0; i < sent.size(); ++i) {
            const QByteArray expected = ImageEncoding::encode(upload.pictures.at(i), upload.format, upload.quality);
            // Guards against an encoder that fails on both sides: two empty arrays would otherwise
            // compare equal.
            QVERIFY(!expected.isEmpty());
            QVERIFY2(sent.at(i) == expected, qPrintable(QStringLiteral("picture %1 differs").arg(i)));
        }
        // Any format other than png must start with the JPEG start-of-image marker; the first
        // picture is checked against the signature of the chosen format.
        const QByteArray magic = upload.format.toLower() == "png" ? QByteArray("\x89PNG") : QByteArray("\xff\xd8");
        QVERIFY(sent.constFirst().startsWith(magic));
        if (upload.reportsPreparation) {
            const int total = int(upload.pictures.size());
            QVERIFY(!recorder.prepared.isEmpty());
            // The last report must be complete; for example two pictures end in "2/2".
            QCOMPARE(recorder.prepared.constLast(), QStringLiteral("%1/%1").arg(total));
        }
        // Waits until the client is idle, so this row's reply is not still running when the next
        // row starts.
        QTRY_VERIFY_WITH_TIMEOUT(testsupport::clientIdle(), testsupport::EventTimeoutMs);
    }
};

QUORVIA_TEST_MAIN(TestPictureUploads)
#include "tst_pictureuploads.moc"
