// Where a tapped notification row leads, and the mobile form of site links.
#include "support/testsupport.h"

#include "core/entitystore.h"
#include "fixture-site/fixturesite.h"
#include "platform/secretstore.h"
#include "shell/routeopener.h"

#include <QTest>

class TestRoutes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void notificationRows_data();
    void notificationRows();
    void mobileLinks_data();
    void mobileLinks();
    void noTokenWithoutOne();

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
    QString site() const { return m_site->url(); }
};

// The stored token contains & and =, so the tables can check that it is percent-encoded as
// t%26k%3D1 in every loginToken.
void TestRoutes::initTestCase()
{
    m_site = testsupport::startSite(false);
    SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("t&k=1"));
}

using Ids = QVariantMap;

// An invalid type, user id or item id leaves that field unset on the notification. An empty link
// leaves nLink unset.
void TestRoutes::notificationRows_data()
{
    QTest::addColumn<QVariant>("type"); // invalid: no type
    QTest::addColumn<QVariant>("userId");
    QTest::addColumn<QVariant>("itemId");
    QTest::addColumn<QString>("link"); // "{site}" stands for the site URL
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("fallback");

    // This is the encoded stored token, appended as loginToken to fallback links on the site.
    const QString token = QStringLiteral("&loginToken=t%26k%3D1");
    // This is the mobile form of the default row link {site}item/5/ plus the token. It is every
    // row's fallback while the row has a link.
    const QString item = QStringLiteral("{site}mobile/item/5/") + token;
    // The lambda fills the fallback from the link. For example, the "member without id or link"
    // row passes an empty link, so it expects an empty fallback as well as no screen.
    const auto row = [&](const char *name, const QVariant &type, const QVariant &userId, const QVariant &itemId,
                         const QString &screen, const QVariantMap &values,
                         const QString &link = QStringLiteral("{site}item/5/")) {
        QTest::addRow("%s", name) << type << userId << itemId << link << screen << values
                                  << (link.isEmpty() ? QString() : item);
    };
    // No type and user id 5 lead to the profile screen with currentUserId 5, and the fallback is
    // the default item page.
    row("member", {}, 5, {}, QStringLiteral("FriendProfileViewController"), {{QStringLiteral("currentUserId"), 5}});
    // Without an id nothing is opened under a made-up one: the notification's own page, else nothing.
    const QVariantMap itemPage{{QStringLiteral("linkForWebView"), item}};
    // There is no id to open by, so the route opens the notification's own mobile page in a web
    // view with a back bar.
    row("member without id", {}, {}, {}, QStringLiteral("WebViewWithBackController"), itemPage);
    row("member without id or link", {}, {}, {}, QString(), {}, QString());
    // All four types share the comment screen, each with itemID 9 and itemType set to the type
    // string itself.
    for (const char *type : {"user_status", "photo", "feed_comment", "link"})
        row(type, QString::fromLatin1(type), {}, 9, QStringLiteral("CommentViewController"),
            {{QStringLiteral("itemID"), 9}, {QStringLiteral("itemType"), QString::fromLatin1(type)}});
    // Each typed row from here maps one type to one screen, with item id 9 under that screen's own
    // key.
    row("event", QStringLiteral("event"), {}, 9, QStringLiteral("EventItemViewController"),
        {{QStringLiteral("eventID"), 9}});
    row("marketplace", QStringLiteral("marketplace"), {}, 9, QStringLiteral("MarketItemViewController"),
        {{QStringLiteral("listtingID"), 9}});
    row("song", QStringLiteral("music_song"), {}, 9, QStringLiteral("SongDetailViewController"),
        {{QStringLiteral("songID"), 9}});
    row("album", QStringLiteral("music_album"), {}, 9, QStringLiteral("AlbumDetailViewController"),
        {{QStringLiteral("albumID"), 9}});
    row("video", QStringLiteral("video"), {}, 9, QStringLiteral("VideoItemViewController"),
        {{QStringLiteral("videoID"), 9}});
    row("forum", QStringLiteral("forum"), {}, 9, QStringLiteral("ThreadViewController"),
        {{QStringLiteral("threadID"), 9}});
    row("forum post", QStringLiteral("forum_post"), {}, 9, QStringLiteral("PostSingleViewController"),
        {{QStringLiteral("postID"), 9}});
    row("item without id", QStringLiteral("video"), {}, {}, QStringLiteral("WebViewWithBackController"), itemPage);
    row("item without id or link", QStringLiteral("video"), {}, {}, QString(), {}, QString());
    // A type with an id is routed by the type, even when a member id is there too.
    row("type wins over member", QStringLiteral("forum"), 5, 9, QStringLiteral("ThreadViewController"),
        {{QStringLiteral("threadID"), 9}});

    // Anything else opens its link; the exact case decides.
    const auto web = [](const QString &link) { return QVariantMap{{QStringLiteral("linkForWebView"), link}}; };
    QTest::addRow("blog on the site") << QVariant(QStringLiteral("blog")) << QVariant() << QVariant(7)
                                      << QStringLiteral("{site}blog/7/") << QStringLiteral("BlogCommentViewController")
                                      << QVariantMap{{QStringLiteral("blogID"), 7}}
                                      << QStringLiteral("{site}mobile/blog/7/") + token;
    // "Photo" does not match the lower-case "photo" handled above. It falls through to the web
    // view with the tokenised mobile link.
    QTest::addRow("capitalised type") << QVariant(QStringLiteral("Photo")) << QVariant() << QVariant(7)
                                      << QStringLiteral("{site}photo/7/") << QStringLiteral("WebViewWithBackController")
                                      << web(QStringLiteral("{site}mobile/photo/7/") + token)
                                      << QStringLiteral("{site}mobile/photo/7/") + token;
    // A link to another host keeps its form and gets no token.
    QTest::addRow("outside link: no token")
        << QVariant(QStringLiteral("quiz")) << QVariant() << QVariant(9)
        << QStringLiteral("https://elsewhere.example/a/9/") << QStringLiteral("WebViewWithBackController")
        << web(QStringLiteral("https://elsewhere.example/a/9/")) << QStringLiteral("https://elsewhere.example/a/9/");
    // The host only begins with the site's address. The site URL in its path still gains
    // "mobile/", but no token is added.
    QTest::addRow("lookalike host: no token")
        << QVariant(QStringLiteral("quiz")) << QVariant() << QVariant(9)
        << QStringLiteral("http://127.0.0.1.elsewhere.example/{site}") << QStringLiteral("WebViewWithBackController")
        << web(QStringLiteral("http://127.0.0.1.elsewhere.example/{site}mobile/"))
        << QStringLiteral("http://127.0.0.1.elsewhere.example/{site}mobile/");
    // With no link at all, the web view still opens, with an empty link and an empty fallback.
    QTest::addRow("no link") << QVariant(QStringLiteral("quiz")) << QVariant() << QVariant(9) << QString()
                             << QStringLiteral("WebViewWithBackController") << web(QString()) << QString();
    // A page route also asks for isNeededToPushBack.
    QTest::addRow("page") << QVariant(QStringLiteral("pages")) << QVariant() << QVariant(9)
                          << QStringLiteral("{site}pages/9/") << QStringLiteral("PageContentViewController")
                          << QVariantMap{{QStringLiteral("currentPageID"), 9},
                                         {QStringLiteral("isNeededToPushBack"), true}}
                          << QStringLiteral("{site}mobile/pages/9/") + token;
    // An item or member without an address still opens a page: the site's front page, the member's page.
    QTest::addRow("item without a link") << QVariant(QStringLiteral("blog")) << QVariant() << QVariant(9) << QString()
                                         << QStringLiteral("BlogCommentViewController")
                                         << QVariantMap{{QStringLiteral("blogID"), 9}}
                                         << QStringLiteral("{site}index.php?do=/mobile/") + token;
    // The fallback becomes the member's mobile profile page on the site, built from user id 5 with
    // the token.
    QTest::addRow("member without a link")
        << QVariant() << QVariant(5) << QVariant() << QString() << QStringLiteral("FriendProfileViewController")
        << QVariantMap{{QStringLiteral("currentUserId"), 5}}
        << QStringLiteral("{site}index.php?do=/mobile/user/profile/user_5/") + token;
}

void TestRoutes::notificationRows()
{
    QFETCH(QVariant, type);
    QFETCH(QVariant, userId);
    QFETCH(QVariant, itemId);
    QFETCH(QString, link);
    QFETCH(QString, screen);
    QFETCH(QVariantMap, values);
    QFETCH(QString, fallback);

    // "{site}" inside a value stands for the site URL without its trailing slash where it follows
    // a host, as the tables are written.
    const auto expand = [this](QString text) { return text.replace(QStringLiteral("{site}"), site()); };
    // Fields are set only when their column has a value, so "no type" stays distinct from any
    // given type.
    Notification notification;
    if (type.isValid())
        notification.nItemType = type.toString();
    if (userId.isValid())
        notification.nUserID = userId.toInt();
    if (itemId.isValid())
        notification.nItemID = itemId.toInt();
    if (!link.isEmpty())
        notification.nLink = expand(link);

    const Route route = Routes::notification(notification);
    QCOMPARE(route.screen, screen);
    // Only string values such as linkForWebView hold {site}. Integer ids and flags pass through
    // unchanged.
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it->typeId() == QMetaType::QString)
            *it = expand(it->toString());
    }
    QCOMPARE(route.values, values);
    // An empty expected fallback stays empty after expansion.
    QCOMPARE(route.fallbackLink, expand(fallback));
}

void TestRoutes::mobileLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expected");
    QTest::addRow("site link") << QStringLiteral("{site}blog/7/") << QStringLiteral("{site}mobile/blog/7/");
    // Both the path's site URL and the one inside the query string gain "mobile/".
    QTest::addRow("every occurrence") << QStringLiteral("{site}a?next={site}b")
                                      << QStringLiteral("{site}mobile/a?next={site}mobile/b");
    QTest::addRow("outside link") << QStringLiteral("https://elsewhere.example/x")
                                  << QStringLiteral("https://elsewhere.example/x");
    // An empty link converts to an empty link.
    QTest::addRow("empty") << QString() << QString();
}

void TestRoutes::mobileLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, expected);
    link.replace(QStringLiteral("{site}"), site());
    expected.replace(QStringLiteral("{site}"), site());
    QCOMPARE(Routes::convertLinkToMobileLink(link), expected);
}

// With no stored token, the blog fallback is still made mobile but has no loginToken. The token is
// stored again after the comparison.
void TestRoutes::noTokenWithoutOne()
{
    SecretStore::shared().remove(SecretStore::Token);
    Notification notification;
    notification.nItemType = QStringLiteral("blog");
    notification.nLink = site() + QStringLiteral("blog/7/");
    QCOMPARE(Routes::notification(notification).fallbackLink, site() + QStringLiteral("mobile/blog/7/"));
    SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("t&k=1"));
}

QUORVIA_TEST_GUILESS_MAIN(TestRoutes)
#include "tst_routes.moc"
