// The screen registry opens the item, composer and share screens with the values that routes
// carry: the home feed's routes and the push router's item-by-id request.

#include "core/entities.h"
#include "core/entitystore.h"
#include "core/routes.h"
#include "core/screenfactory.h"
#include "feed/commentviewcontroller.h"
#include "feed/feedscreens.h"
#include "feed/shareviewcontroller.h"
#include "feed/statusviewcontroller.h"
#include "support/testsupport.h"

#include <QApplication>

// Builds screens through `ScreenFactory`, both from the values that `Routes` produce and from
// plain maps such as the push router's item-by-id request. It then reads back what each screen
// took from those values.
class TestFeedScreens : public QObject
{
    Q_OBJECT

    template<class T> static std::unique_ptr<T> make(const ScreenRequest &request)
    {
        // The factory returns a plain `QObject`. An object of the wrong class is deleted here and
        // a null pointer is returned, so the caller's `QVERIFY` fails without leaking it.
        QObject *made = ScreenFactory::shared().make(request);
        auto *screen = qobject_cast<T *>(made);
        if (!screen)
            delete made;
        return std::unique_ptr<T>(screen);
    }

private slots:
    void initTestCase()
    {
        FeedScreens::registerScreens();
        // A second registration must leave the registry usable, since every later test builds its
        // screens after it.
        FeedScreens::registerScreens();
    }

    void homeFeedRoutes()
    {
        auto feed = EntityStore::shared().create<Feed>();
        feed->fItemID = 41;
        auto member = EntityStore::shared().create<User>();
        member->uID = 1;

        const Route comments = Routes::comments(feed);
        auto commentScreen = make<CommentViewController>(ScreenRequest{comments.screen, comments.values});
        QVERIFY(commentScreen);
        QCOMPARE(commentScreen->currentFeed(), feed);
        // A screen built from a feed keeps its item id at 0; only the item-by-id request sets one.
        QCOMPARE(commentScreen->itemID(), 0);

        const Route share = Routes::share(feed);
        auto shareScreen = make<ShareViewController>(ScreenRequest{share.screen, share.values});
        QVERIFY(shareScreen);
        QCOMPARE(shareScreen->currentFeed(), feed);
        QVERIFY(!shareScreen->autoPopView());

        const Route status = Routes::statusComposer(member);
        auto composer = make<StatusViewController>(ScreenRequest{status.screen, status.values});
        QVERIFY(composer);
        QCOMPARE(composer->wallKind(), StatusViewController::WallKind::Own);
    }

    void itemById()
    {
        auto screen = make<CommentViewController>(
            ScreenRequest{QStringLiteral("CommentViewController"),
                          {{QStringLiteral("itemID"), 55}, {QStringLiteral("itemType"), QStringLiteral("photo")}}});
        QVERIFY(screen);
        QCOMPARE(screen->itemID(), 55);
        QCOMPARE(screen->itemType(), QStringLiteral("photo"));
        // A request by id carries no feed, so the screen has none.
        QVERIFY(!screen->currentFeed());
    }

    void wallsAndForumPosts()
    {
        auto page = EntityStore::shared().create<Page>();
        // The page has owner id 0, and with it the composer reports that it does not own the page.
        page->pOwnerId = 0;
        auto onPage = make<StatusViewController>(
            ScreenRequest{QStringLiteral("StatusViewController"),
                          {{QStringLiteral("parentViewString"), QStringLiteral("PageProfile")},
                           {QStringLiteral("currentPage"), QVariant::fromValue(page)},
                           {QStringLiteral("currentPageId"), 77}}});
        QVERIFY(onPage);
        QCOMPARE(onPage->wallKind(), StatusViewController::WallKind::Page);
        // A page wall limits library pictures to one.
        QCOMPARE(onPage->maximumLibraryPictures(), 1);
        QVERIFY(!onPage->ownsPage());

        auto forum = make<ShareViewController>(
            ScreenRequest{QStringLiteral("ShareViewController"),
                          {{QStringLiteral("currentPostObj"),
                            QVariantMap{{QStringLiteral("pPostID"), 88},
                                        {QStringLiteral("pTypeForReport"), QStringLiteral("forum_post")},
                                        {QStringLiteral("pThreadID"), 12}}},
                           {QStringLiteral("autoPopView"), true}}});
        QVERIFY(forum);
        QVERIFY(forum->autoPopView());
        QVERIFY(!forum->currentFeed());
    }
};

QUORVIA_TEST_MAIN(TestFeedScreens)
#include "tst_feedscreens.moc"
