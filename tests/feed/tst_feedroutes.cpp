// Where a tap on a feed item leads, for every item type, and the photo viewer's guard.
#include "core/config.h"
#include "core/entitystore.h"
#include "core/routes.h"
#include "fixture-site/fixturesite.h"
#include "platform/secretstore.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QTest>
#include <QUrl>

namespace {

// The token holds '/' and '+', so a route that appended it to the query without percent-encoding
// would fail every comparison against `EncodedToken`.
const QString Token = QStringLiteral("tok/en+1");
const QString EncodedToken = QStringLiteral("tok%2Fen%2B1");

// Builds a feed whose link is the desktop page for its type; for example, "video" gives siteUrl +
// "index.php?do=/video/42/". With `withShare`, an empty `ShareInfo` is attached, which
// `rowTap_data` expects to send the row to the item screen whatever its type.
std::shared_ptr<Feed> item(const QString &type, bool withShare = false)
{
    auto feed = EntityStore::shared().create<Feed>();
    feed->fType = type;
    feed->fItemID = 42;
    feed->fFriendID = 7;
    feed->fLink = Config::siteUrl() + QStringLiteral("index.php?do=/") + type + QStringLiteral("/42/");
    if (withShare)
        feed->setShareInfoForFeed(EntityStore::shared().create<ShareInfo>());
    return feed;
}

// Expected web-view link: for "photo" it is siteUrl +
// "mobile/index.php?do=/photo/42/&loginToken=tok%2Fen%2B1". The token follows an '&' directly
// after the path, with no '?'.
QString mobilePage(const QString &type)
{
    return Config::siteUrl() + QStringLiteral("mobile/index.php?do=/") + type + QStringLiteral("/42/&loginToken=") +
        EncodedToken;
}

}

class TestFeedRoutes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The token is stored first, so every mobile link built later in the test case carries it.
        SecretStore::shared().setValue(SecretStore::Token, Token);
        m_site = testsupport::startSite(false);
        // A site that fails to start stops the whole test case here.
        QVERIFY(m_site);
    }

    void rowTap_data()
    {
        // `key` and `id` are the single value expected for a module screen; the item and web-view
        // rows give "" and 0, which `rowTap` never reads.
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("withShare");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("id");
        QTest::addRow("photo") << "photo" << false << "CommentViewController"
                               << "" << 0;
        QTest::addRow("user_status") << "user_status" << false << "CommentViewController"
                                     << "" << 0;
        QTest::addRow("feed_comment") << "feed_comment" << false << "CommentViewController"
                                      << "" << 0;
        // A shared item opens the item screen whatever the item's own type.
        QTest::addRow("event with a shared item") << "event" << true << "CommentViewController"
                                                  << "" << 0;
        QTest::addRow("link with a shared item") << "link" << true << "CommentViewController"
                                                 << "" << 0;
        // A friendship row carries the friend id 7, not the item id 42.
        QTest::addRow("friend") << "friend" << false << "FriendProfileViewController"
                                << "currentUserId" << 7;
        QTest::addRow("event") << "event" << false << "EventItemViewController"
                               << "eventID" << 42;
        QTest::addRow("marketplace") << "marketplace" << false << "MarketItemViewController"
                                     << "listtingID" << 42;
        QTest::addRow("music_song") << "music_song" << false << "SongDetailViewController"
                                    << "songID" << 42;
        QTest::addRow("music_album") << "music_album" << false << "AlbumDetailViewController"
                                     << "albumID" << 42;
        QTest::addRow("video") << "video" << false << "VideoItemViewController"
                               << "videoID" << 42;
        QTest::addRow("forum_post") << "forum_post" << false << "PostSingleViewController"
                                    << "postID" << 42;
        QTest::addRow("forum") << "forum" << false << "ThreadViewController"
                               << "threadID" << 42;
        QTest::addRow("blog") << "blog" << false << "BlogCommentViewController"
                              << "blogID" << 42;
        // Types are matched exactly.
        QTest::addRow("Photo in capitals") << "Photo" << false << "WebViewWithBackController"
                                           << "" << 0;
        // Types that only resemble a routed type fall through to the web view.
        QTest::addRow("advancedphoto") << "advancedphoto" << false << "WebViewWithBackController"
                                       << "" << 0;
        QTest::addRow("pages_comment") << "pages_comment" << false << "WebViewWithBackController"
                                       << "" << 0;
    }

    // Branches on the expected screen, because each kind of route is checked by different fields.
    void rowTap()
    {
        QFETCH(QString, type);
        QFETCH(bool, withShare);
        QFETCH(QString, screen);
        QFETCH(QString, key);
        QFETCH(int, id);
        const auto feed = item(type, withShare);
        const Route route = Routes::feedRow(feed);
        QCOMPARE(route.screen, screen);
        if (screen == QLatin1StringView("CommentViewController")) {
            // Comparing the `shared_ptr` checks that the same feed object is passed on, not a copy
            // of it.
            QCOMPARE(route.values.value(RouteKeys::CurrentFeed).value<std::shared_ptr<Feed>>(), feed);
            QVERIFY(route.hidesNavigationBar);
            QCOMPARE(route.fallbackLink, mobilePage(type));
        } else if (screen == ScreenNames::WebViewWithBackController) {
            // Anything else opens the item's mobile site page with the token.
            QCOMPARE(route.values.value(RouteKeys::LinkForWebView).toString(), mobilePage(type));
            QVERIFY(!route.hidesNavigationBar);
        } else {
            // The map must equal exactly one entry, so a route that also carried the feed or a
            // link would fail.
            QCOMPARE(route.values, (QVariantMap{{key, id}}));
            QVERIFY(!route.hidesNavigationBar);
            // Until the module's screen is registered, the item's site page stands in.
            QCOMPARE(route.fallbackLink, mobilePage(type));
        }
    }

    // A friendship row opens the profile of the member it names: their own profile, as walls and
    // search open it, when that is the signed-in member; a stranger's profile otherwise.
    void friendRowOpensTheOwnProfileOfTheSignedInMember_data()
    {
        QTest::addColumn<int>("signedInId"); // 0: nobody known
        QTest::addColumn<QString>("screen");
        QTest::addRow("the signed-in member") << 7 << "ProfilePageViewController";
        QTest::addRow("another member") << 8 << "FriendProfileViewController";
        QTest::addRow("nobody known") << 0 << "FriendProfileViewController";
    }
    // The friendship feed from `item()` names member 7, so only a signed-in id of 7 counts as the
    // member's own profile.
    void friendRowOpensTheOwnProfileOfTheSignedInMember()
    {
        QFETCH(int, signedInId);
        QFETCH(QString, screen);
        std::shared_ptr<User> signedIn;
        // An id of 0 leaves `signedIn` null, which is how "nobody known" reaches the routes.
        if (signedInId != 0) {
            signedIn = EntityStore::shared().create<User>();
            signedIn->uID = signedInId;
        }
        const auto feed = item(QStringLiteral("friend"));
        // The feed row and the page-wall row must route the same way, and both must push rather
        // than present.
        for (const Route &route : {Routes::feedRow(feed, signedIn), Routes::pageWallRow(feed, signedIn)}) {
            QCOMPARE(route.screen, screen);
            QCOMPARE(route.values.value(RouteKeys::CurrentUserId).toInt(), 7);
            QCOMPARE(route.presentation, Route::Presentation::Push);
        }
    }

    // Addresses members chose, as a link row and as a link preview: one that leaves the site opens
    // as it is in the isolated web profile, never in the profile that holds the member's session,
    // and never with the token; the site's own pages open with the session.
    void chosenLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("site");
        QTest::addRow("another host") << QStringLiteral("https://example.org/story?id=1") << false;
        QTest::addRow("the site's host on another port")
            << QStringLiteral("http://127.0.0.1:1/index.php?do=/x/") << false;
        QTest::addRow("the site's host in another scheme") << QString() << false;
        QTest::addRow("a page of the site") << QString() << true;
    }
    // Checks one link both as a feed row and as a preview, so the two entry points cannot disagree
    // about isolation.
    void chosenLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, site);
        const QUrl siteUrl(Config::siteUrl());
        // The empty-link rows are filled here because they depend on the site's address, which is
        // known only at run time. The "another scheme" row gets an https address on the site's
        // host and port.
        if (link.isEmpty() && site)
            link = Config::siteUrl() + QStringLiteral("index.php?do=/link/42/");
        else if (link.isEmpty())
            link = QStringLiteral("https://%1:%2/index.php?do=/link/42/").arg(siteUrl.host()).arg(siteUrl.port());
        auto feed = item(QStringLiteral("link"));
        feed->fLink = link;
        const Route row = Routes::feedRow(feed);
        const Route preview = Routes::linkPreview(link);
        for (const Route &route : {row, preview}) {
            QCOMPARE(route.screen, ScreenNames::WebViewWithBackController);
            // `Isolated` is true exactly for links off the site.
            QCOMPARE(route.values.value(RouteKeys::Isolated).toBool(), !site);
            if (!site)
                QCOMPARE(route.values.value(RouteKeys::LinkForWebView).toString(), link);
        }
        // The whole row route must equal what `webPage` or `isolatedWebPage` would build for the
        // same link.
        QCOMPARE(row, site ? Routes::webPage(link) : Routes::isolatedWebPage(link));
        if (site) {
            // A site page's preview gets its mobile form and the token, as the row of any other type.
            QCOMPARE(preview.values.value(RouteKeys::LinkForWebView).toString(), mobilePage(QStringLiteral("link")));
        }
    }

    void outsideLinkOfAnyTypeGetsNoToken()
    {
        // "advancedphoto" would normally route to its mobile page with the token. An off-site link
        // overrides that, so it must open exactly as stored.
        auto feed = item(QStringLiteral("advancedphoto"));
        feed->fLink = QStringLiteral("http://127.0.0.2:1/index.php?do=/x/");
        const QString opened = Routes::feedRow(feed).values.value(RouteKeys::LinkForWebView).toString();
        QCOMPARE(opened, *feed->fLink);
        QVERIFY(!opened.contains(QLatin1StringView("loginToken")));
    }

    void actions()
    {
        const auto feed = item(QStringLiteral("photo"));
        const Route share = Routes::share(feed);
        QCOMPARE(share.screen, QStringLiteral("ShareViewController"));
        QVERIFY(!share.hidesNavigationBar);
        QCOMPARE(share.values.value(RouteKeys::CurrentFeed).value<std::shared_ptr<Feed>>(), feed);
        QCOMPARE(Routes::comments(feed).screen, QStringLiteral("CommentViewController"));
        QVERIFY(Routes::comments(feed).hidesNavigationBar);
        // A profile route carries only the member id.
        QCOMPARE(Routes::profile(9).values, (QVariantMap{{QStringLiteral("currentUserId"), 9}}));

        // `report` takes the feed itself rather than the pointer, so the temporary is
        // dereferenced.
        const Route report = Routes::report(*item(QStringLiteral("user_status")));
        QCOMPARE(report.screen, ScreenNames::WebViewWithBackController);
        // Expected link: siteUrl + "mobile/accountapi/report/type_user_status/item_42&loginToken="
        // followed by the encoded token.
        QCOMPARE(report.values.value(RouteKeys::LinkForWebView).toString(),
                 Config::siteUrl() + QStringLiteral("mobile/accountapi/report/type_user_status/item_42&loginToken=") +
                     EncodedToken);
    }

    // Any picture with a link opens the viewer, with or without the item's Photo behind it.
    void photoViewerGuard_data()
    {
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("opens");
        const QStringList two{QStringLiteral("http://a/1.png"), QStringLiteral("http://a/2.png")};
        QTest::addRow("first of two") << two << 0 << true;
        QTest::addRow("last of two") << two << 1 << true;
        // An index equal to the list's size is already out of range.
        QTest::addRow("past the last") << two << 2 << false;
        QTest::addRow("negative index") << two << -1 << false;
        QTest::addRow("no pictures") << QStringList{} << 0 << false;
        // An empty string counts as a picture without a link, so the viewer stays closed.
        QTest::addRow("a picture without a link") << QStringList{QString()} << 0 << false;
    }

    void photoViewerGuard()
    {
        QFETCH(QStringList, images);
        QFETCH(int, index);
        QFETCH(bool, opens);
        QCOMPARE(Routes::canOpenPhotoViewer(images, index), opens);
    }

private:
    // Holds the fixture site for the whole test case; it is destroyed with the test object.
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_GUILESS_MAIN(TestFeedRoutes)
#include "tst_feedroutes.moc"
