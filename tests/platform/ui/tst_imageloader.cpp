/*
 * Tests ImageLoader against a local fixture site that is started once per test case. Each test
 * gets a freshly created loader, so its memory cache starts empty. Tests script late, held or
 * non-picture answers for given paths, then check what reaches image views, buttons or plain
 * QObject targets through completion callbacks, and how many requests the site saw. The helpers
 * build a fixed placeholder, a delayed PNG answer, and the image a fixture picture name should
 * decode to, converted to RGB32 for comparison. Covered: stale answers on reused views, deleted
 * targets, address filtering, remembered failures, shared requests, the memory and disk caches,
 * variants, and pictures shown in place of an address.
 */
#include "support/testsupport.h"

#include "fixture-site/fixturesite.h"
#include "platform/ui/button.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

#include <optional>

namespace {

QImage placeholder()
{
    // Each call returns an equal image, so view.image() == placeholder() shows that no loaded
    // picture was ever put in the view.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    return image;
}

// A picture answer that arrives late.
fixture::Response slowPicture(const QString &name, int delayMs)
{
    fixture::Response response = fixture::Response::png(fixture::FixtureSite::makePicture(name));
    // delayMs makes the site hold this one answer back by the given milliseconds.
    response.delayMs = delayMs;
    return response;
}

QImage expected(const QString &name)
{
    // Decodes the same bytes the site serves for that name, so it matches what a finished load
    // leaves in a view.
    return QImage::fromData(fixture::FixtureSite::makePicture(name)).convertToFormat(QImage::Format_RGB32);
}

}

class TestImageLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void reusedViewKeepsOnlyItsLatestPicture();
    void destroyedViewGetsNothing();
    void onlyWebAddressesAreFetched_data();
    void onlyWebAddressesAreFetched();
    void aFailureKeepsThePlaceholderAndIsNotAskedAgainForAWhile();
    void oneRequestServesEveryViewAndMemoryAnswersAtOnce();
    void diskCacheNamedByHashServesANewLoader();
    void buttonsGetTheirPicture();
    void aPictureShownInsteadReachesLoadsOnTheirWay_data();
    void aPictureShownInsteadReachesLoadsOnTheirWay();
    void aNewerPictureShownInsteadTakesTheEarlierAddresses();
    void aViewAskingAgainWaitsOnce();

private:
    // The site lives for the whole test case. The loader is replaced before each test, yet the
    // disk-cache test shows that a new loader can still read pictures an earlier one stored on
    // disk.
    std::unique_ptr<fixture::FixtureSite> m_site;
    std::unique_ptr<ImageLoader> m_loader;
};

void TestImageLoader::initTestCase()
{
    m_site = testsupport::startSite();
}

void TestImageLoader::init()
{
    QVERIFY(testsupport::quietSite(*m_site));
    m_loader = std::make_unique<ImageLoader>();
}

void TestImageLoader::reusedViewKeepsOnlyItsLatestPicture()
{
    // A row shows item A, is reused for item B before A's picture arrives; A arrives last.
    m_site->scriptNext(QStringLiteral("/pictures/stale-a.png"), slowPicture(QStringLiteral("stale-a"), 600));
    ImageView view;
    QStringList completions;
    m_loader->setImage(&view, QUrl(m_site->pictureUrl(QStringLiteral("stale-a"))), placeholder(),
                       [&completions](const QImage &) { completions << QStringLiteral("a"); });
    // The second request for the same view supersedes the first, so only B's callback runs and
    // only B's picture reaches the view.
    m_loader->setImage(&view, QUrl(m_site->pictureUrl(QStringLiteral("stale-b"))), placeholder(),
                       [&completions](const QImage &image) { completions << (image.isNull() ? "b-null" : "b"); });
    QTRY_COMPARE(completions, QStringList{QStringLiteral("b")});
    QCOMPARE(view.image(), expected(QStringLiteral("stale-b")));
    // Let A arrive: it goes to the caches, never to the view.
    QTRY_VERIFY_WITH_TIMEOUT(m_loader->isInMemory(QUrl(m_site->pictureUrl(QStringLiteral("stale-a")))),
                             testsupport::EventTimeoutMs);
    QCOMPARE(completions, QStringList{QStringLiteral("b")});
    QCOMPARE(view.image(), expected(QStringLiteral("stale-b")));

    // Cancelling also drops a pending picture.
    m_site->scriptNext(QStringLiteral("/pictures/stale-c.png"), slowPicture(QStringLiteral("stale-c"), 200));
    bool called = false;
    m_loader->setImage(&view, QUrl(m_site->pictureUrl(QStringLiteral("stale-c"))), placeholder(),
                       [&called](const QImage &) { called = true; });
    // After cancel the fetch still completes into memory, but the callback never runs and the view
    // keeps its placeholder.
    m_loader->cancel(&view);
    QTRY_VERIFY(m_loader->isInMemory(QUrl(m_site->pictureUrl(QStringLiteral("stale-c")))));
    QVERIFY(!called);
    QCOMPARE(view.image(), placeholder());
}

void TestImageLoader::destroyedViewGetsNothing()
{
    m_site->scriptNext(QStringLiteral("/pictures/gone.png"), slowPicture(QStringLiteral("gone"), 200));
    auto *view = new ImageView;
    bool called = false;
    m_loader->setImage(view, QUrl(m_site->pictureUrl(QStringLiteral("gone"))), placeholder(),
                       [&called](const QImage &) { called = true; });
    // The view is deleted while its picture is still on the way. The answer is still cached, but
    // no callback runs for the deleted view.
    delete view;
    QTRY_VERIFY(m_loader->isInMemory(QUrl(m_site->pictureUrl(QStringLiteral("gone")))));
    QVERIFY(!called);
}

void TestImageLoader::onlyWebAddressesAreFetched_data()
{
    // None of these addresses is an http address with a host, so the loader refuses each one
    // without contacting the site.
    QTest::addColumn<QString>("address");
    QTest::addRow("file") << "file:///etc/hostname";
    QTest::addRow("ftp") << "ftp://127.0.0.1/x.png";
    QTest::addRow("data") << "data:image/png;base64,iVBORw0KGgo=";
    QTest::addRow("custom scheme") << "quorvia://picture";
    QTest::addRow("empty") << "";
    QTest::addRow("no host") << "http:///pictures/x.png";
}

void TestImageLoader::onlyWebAddressesAreFetched()
{
    QFETCH(QString, address);
    ImageView view;
    bool called = false;
    bool gotImage = true;
    m_loader->setImage(&view, QUrl(address), placeholder(), [&](const QImage &image) {
        called = true;
        gotImage = !image.isNull();
    });
    // A refused address still ends with the callback, carrying a null image, and the view keeps
    // its placeholder.
    QTRY_VERIFY(called);
    QVERIFY(!gotImage);
    QCOMPARE(view.image(), placeholder());
    QVERIFY(m_site->requests().isEmpty());
}

// Rows that show a picture which failed ask for it again each time they are laid out: the address is
// left alone for a while (whoever asks, at whatever size), and a sign-out forgets it with the rest.
void TestImageLoader::aFailureKeepsThePlaceholderAndIsNotAskedAgainForAWhile()
{
    // The site serves nothing at this path, so the first load fails.
    const QUrl url(m_site->url() + QStringLiteral("nothing-here.png"));
    // Each round uses a fresh view. result starts as a non-null 1x1 image, so a null result shows
    // the callback delivered a null image. The placeholder check applies only to setImage, since
    // load takes no placeholder. A timeout makes the round return false.
    const auto loadOnce = [this, &url](bool asVariant) {
        ImageView view;
        bool called = false;
        QImage result(1, 1, QImage::Format_RGB32);
        const auto done = [&](const QImage &image) {
            called = true;
            result = image;
        };
        if (asVariant)
            m_loader->load(url, &view, done, {QStringLiteral("small"), [](const QImage &full) { return full; }});
        else
            m_loader->setImage(&view, url, placeholder(), done);
        if (!QTest::qWaitFor([&called] { return called; }, testsupport::EventTimeoutMs))
            return false;
        return result.isNull() && (asVariant || view.image() == placeholder());
    };
    QVERIFY(loadOnce(false));
    QCOMPARE(m_site->requestsFor(QStringLiteral("/nothing-here.png")).size(), 1);
    // Three more rounds, through both setImage and a variant load, add no request: the failure is
    // remembered per address, whatever the API or variant. No disk file is written for it.
    for (const bool asVariant : {false, true, false})
        QVERIFY(loadOnce(asVariant));
    QCOMPARE(m_site->requestsFor(QStringLiteral("/nothing-here.png")).size(), 1);
    QVERIFY(m_loader->isRememberedAsFailed(url));
    QVERIFY(!QFileInfo::exists(m_loader->diskCachePath(url)));

    // forgetMember clears the failure memory, so the next round fetches again and the site's count
    // rises to 2.
    m_loader->forgetMember();
    QVERIFY(!m_loader->isRememberedAsFailed(url));
    QVERIFY(loadOnce(true));
    QCOMPARE(m_site->requestsFor(QStringLiteral("/nothing-here.png")).size(), 2);

    // Bytes that are no picture fail the same way.
    const QUrl notPng(m_site->pictureUrl(QStringLiteral("not-png")));
    // A text answer at a picture path does not decode. The callback gets a null image, and the
    // address is remembered as failed like a missing one.
    m_site->scriptNext(QStringLiteral("/pictures/not-png.png"), fixture::Response::text("hello"));
    ImageView view;
    bool called = false;
    m_loader->setImage(&view, notPng, placeholder(), [&called](const QImage &image) { called = image.isNull(); });
    QTRY_VERIFY(called);
    QVERIFY(m_loader->isRememberedAsFailed(notPng));
}

void TestImageLoader::oneRequestServesEveryViewAndMemoryAnswersAtOnce()
{
    const QUrl url(m_site->pictureUrl(QStringLiteral("shared")));
    ImageView first;
    ImageView second;
    int done = 0;
    // Both views ask before the picture arrives, so they share one request, and each callback runs
    // once.
    m_loader->setImage(&first, url, placeholder(), [&done](const QImage &) { ++done; });
    m_loader->setImage(&second, url, placeholder(), [&done](const QImage &) { ++done; });
    QTRY_COMPARE(done, 2);
    QCOMPARE(m_site->requestsFor(QStringLiteral("/pictures/shared.png")).size(), 1);
    QCOMPARE(first.image(), expected(QStringLiteral("shared")));
    QCOMPARE(second.image(), expected(QStringLiteral("shared")));

    // From memory the picture is there before the call returns: a reused row never flashes.
    ImageView third;
    // No callback and no wait: the view is checked right after the call, which proves a memory hit
    // is applied synchronously.
    m_loader->setImage(&third, url, placeholder());
    QCOMPARE(third.image(), expected(QStringLiteral("shared")));
}

void TestImageLoader::diskCacheNamedByHashServesANewLoader()
{
    const QUrl url(m_site->pictureUrl(QStringLiteral("on-disk")));
    ImageView view;
    bool done = false;
    m_loader->setImage(&view, url, placeholder(), [&done](const QImage &) { done = true; });
    QTRY_VERIFY(done);
    const QString path = m_loader->diskCachePath(url);
    QTRY_VERIFY(QFileInfo::exists(path));
    // The disk cache file is named by the hex SHA-256 of the encoded URL, so the picture's name
    // never appears in it.
    QCOMPARE(QFileInfo(path).fileName(),
             QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex()));
    QVERIFY(!QFileInfo(path).fileName().contains(QStringLiteral("on-disk")));

    // A new process (a new loader, empty memory) takes it from disk, not from the site.
    m_loader = std::make_unique<ImageLoader>();
    m_site->clearRequests();
    ImageView again;
    done = false;
    m_loader->setImage(&again, url, placeholder(), [&done](const QImage &) { done = true; });
    QTRY_VERIFY(done);
    QCOMPARE(again.image(), expected(QStringLiteral("on-disk")));
    QVERIFY(m_site->requests().isEmpty());
}

void TestImageLoader::buttonsGetTheirPicture()
{
    Button button;
    bool done = false;
    m_loader->setImage(&button, QUrl(m_site->pictureUrl(QStringLiteral("button"))), placeholder(),
                       [&done](const QImage &) { done = true; });
    // A Button takes pictures through the same setImage call. The placeholder is set before the
    // call returns, and the picture replaces it once fetched.
    QCOMPARE(button.image(), placeholder());
    QTRY_VERIFY(done);
    QCOMPARE(button.image(), expected(QStringLiteral("button")));
}

void TestImageLoader::aPictureShownInsteadReachesLoadsOnTheirWay_data()
{
    // With shaped set, the load asks for a variant made by make, which scales to 8x8.
    QTest::addColumn<bool>("shaped");
    QTest::addColumn<bool>("inMemory"); // the full picture is at hand and only the variant is made
    QTest::addRow("fetched") << false << false;
    QTest::addRow("fetched and shaped") << true << false;
    QTest::addRow("shaped from memory") << true << true;
}

// The member's new picture takes the place of an address while a load of the old one is on its
// way (fetched, decoded or shaped): the load ends with the new picture, never the old one.
void TestImageLoader::aPictureShownInsteadReachesLoadsOnTheirWay()
{
    QFETCH(bool, shaped);
    QFETCH(bool, inMemory);
    // Each data row gets its own address, with spaces in the tag replaced by dashes, so no row
    // finds an earlier row's picture already cached.
    const QString name = QStringLiteral("replaced-%1")
                             .arg(QString::fromLatin1(QTest::currentDataTag()))
                             .replace(QLatin1Char(' '), QLatin1Char('-'));
    const QUrl url(m_site->pictureUrl(name));
    const auto make = [](const QImage &image) { return image.scaled(8, 8).convertToFormat(QImage::Format_RGB32); };
    QImage instead(40, 40, QImage::Format_RGB32);
    instead.fill(qRgb(200, 30, 30));

    QObject target;
    std::optional<QImage> landed;
    const auto keep = [&landed](const QImage &image) { landed = image; };
    bool released = false;
    // In the memory case the full picture is loaded first and landed is reset, so the second load
    // only has to make the variant. Otherwise the answer is held by heldUntil until released turns
    // true.
    if (inMemory) {
        m_loader->load(url, &target, keep);
        QTRY_VERIFY(landed);
        QVERIFY(m_loader->isInMemory(url));
        landed.reset();
    } else {
        fixture::Response held = fixture::Response::png(fixture::FixtureSite::makePicture(name));
        held.heldUntil = [&released] { return released; };
        m_site->scriptNext(QStringLiteral("/pictures/%1.png").arg(name), held);
    }
    if (shaped)
        m_loader->load(url, &target, keep, ImageLoader::Variant{QStringLiteral("small"), make});
    else
        m_loader->load(url, &target, keep);
    // Waiting for the request to reach the site puts showInstead in the middle of the fetch. In
    // the memory case the variant must still be pending, since landed is checked right after the
    // load call.
    if (!inMemory)
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("/pictures/%1.png").arg(name)).size(), 1);
    QVERIFY(!landed);
    m_loader->showInstead({url}, instead);
    released = true;
    QTRY_VERIFY(landed);
    // The load ends with the replacement, shaped by the variant's function when a variant was
    // asked for. The old picture that was fetched is not kept in memory under the address.
    QCOMPARE(*landed, shaped ? make(instead) : instead);
    QVERIFY(!m_loader->isInMemory(url));
    QTRY_VERIFY(m_loader->isIdle());
}

// The member changes their picture twice: the addresses the first change covered show the second
// picture too, so a long session keeps one picture however often it changes, not one per change.
void TestImageLoader::aNewerPictureShownInsteadTakesTheEarlierAddresses()
{
    const QUrl first(m_site->pictureUrl(QStringLiteral("instead-first")));
    const QUrl second(m_site->pictureUrl(QStringLiteral("instead-second")));
    QImage older(40, 40, QImage::Format_RGB32);
    older.fill(qRgb(200, 30, 30));
    QImage latest(40, 40, QImage::Format_RGB32);
    latest.fill(qRgb(30, 30, 200));
    // Neither address is ever fetched. The second showInstead also takes over the address the
    // first one covered.
    m_loader->showInstead({first}, older);
    m_loader->showInstead({second}, latest);
    for (const QUrl &url : {first, second}) {
        QObject target;
        std::optional<QImage> landed;
        m_loader->load(url, &target, [&landed](const QImage &image) { landed = image; });
        QTRY_VERIFY(landed);
        // Both addresses land the latest picture, and no request for the first address reaches the
        // site.
        QCOMPARE(*landed, latest);
    }
    QVERIFY(m_site->requestsFor(QStringLiteral("/pictures/instead-first.png")).isEmpty());
}

// A row shown again and again while its picture is slow to come asks for it each time: what waits
// is one request per view, and the picture still reaches each view once.
void TestImageLoader::aViewAskingAgainWaitsOnce()
{
    const QString name = QStringLiteral("asked-again");
    const QUrl url(m_site->pictureUrl(name));
    bool released = false;
    fixture::Response held = fixture::Response::png(fixture::FixtureSite::makePicture(name));
    held.heldUntil = [&released] { return released; };
    // The answer is held until released turns true, so every load below stays waiting on one
    // fetch.
    m_site->scriptNext(QStringLiteral("/pictures/%1.png").arg(name), held);
    QObject row;
    QObject other;
    int rowLanded = 0;
    int otherLanded = 0;
    // Only non-null images are counted, so each count shows how many times a real picture arrived.
    for (int i = 0; i < 100; ++i)
        m_loader->load(url, &row, [&rowLanded](const QImage &image) { rowLanded += image.isNull() ? 0 : 1; });
    {
        QObject gone;
        // The target is destroyed as soon as its block ends, which drops its waiting request.
        m_loader->load(url, &gone, [](const QImage &) {});
    }
    m_loader->load(url, &other, [&otherLanded](const QImage &image) { otherLanded += image.isNull() ? 0 : 1; });
    QTRY_COMPARE(m_site->requestsFor(QStringLiteral("/pictures/%1.png").arg(name)).size(), 1);
    // A hundred loads for row collapse into one waiting request, and other adds a second. The
    // destroyed target no longer counts, giving 2.
    QCOMPARE(m_loader->requestsWaiting(), 2);
    released = true;
    QTRY_COMPARE(otherLanded, 1);
    // After the release each remaining target receives the picture exactly once. Nothing is left
    // waiting, and the loader becomes idle.
    QTRY_COMPARE(rowLanded, 1);
    QCOMPARE(m_loader->requestsWaiting(), 0);
    QTRY_VERIFY(m_loader->isIdle());
}

QUORVIA_TEST_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
