// PageManager against the fixture site: what each request sends (the wall's multipart parts with
// the callback as given), how the answers map onto pages, wall items and members, which delegate
// hears them, and every kind of failure.

#include "../feed/feedtests.h"
#include "core/entitystore.h"
#include "fixture-site/area_pages.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "people/pagemanager.h"
#include "support/failuretable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

const QString Token = QStringLiteral("page-token+&=#7");
using namespace fixture::pages;

// Stands in for the manager's delegate: each override keeps its payload in a field and adds one
// entry through record or recordFailure, which the tests read back from calls() as strings such as
// "wall:3", "page:<id>,true" or "pageError:Page not found". The values passed to record are joined
// after the colon, separated by commas.
class Recorder : public QObject, public PageManagerDelegate, public testsupport::DelegateRecorder
{
public:
    // Each field keeps the payload of the last matching success callback, so a test can inspect
    // the parsed pages, wall items, members or callback after calls() shows the entry.
    PageList pages;
    std::shared_ptr<Page> page;
    FeedCallBack callBack;
    QJsonValue callBackJson;
    FeedList feeds;
    UserList members;

    void getPagesWithPageIndexSuccessfully(const PageList &list) override
    {
        pages = list;
        record("pages", {int(list.size())});
    }
    void getPagesWithPageIndexError(const QString &error) override { recordFailure("pagesError", error); }
    void getPageContentSuccessfullyWith(const FeedCallBack &cb, const QJsonValue &json,
                                        const std::shared_ptr<Page> &content) override
    {
        callBack = cb;
        callBackJson = json;
        page = content;
        // A null page records -1 as its id. The second value shows whether the site's callback
        // came as a JSON object, which is why a page without one records "page:<id>,false" and
        // still counts as a success.
        record("page", {content ? content->pID.value_or(-1) : -1, json.isObject()});
    }
    void getPageContentError(const QString &error) override { recordFailure("pageError", error); }
    void getFeedForPageSuccessfully(const FeedList &list) override
    {
        feeds = list;
        record("wall", {int(list.size())});
    }
    void getFeedForPageError(const QString &error) override { recordFailure("wallError", error); }
    void likePageWithPageIDSuccessfully() override { record("like", {}); }
    void likePageWithPageIDError(const QString &error) override { recordFailure("likeError", error); }
    void unlikePageWithPageIDSuccessfully() override { record("unlike", {}); }
    void unlikePageWithPageIDError(const QString &error) override { recordFailure("unlikeError", error); }
    void getPageMembersSuccessfullyWithMembers(const UserList &list) override
    {
        members = list;
        record("members", {int(list.size())});
    }
    void getPageMembersError(const QString &error) override { recordFailure("membersError", error); }
};

// The item id is written as a string, as the page read hands it back. Because the document is
// indented rather than compact, re-serialising it in any form would change the bytes that
// wallRequestParts compares exactly.
QByteArray callbackOf(int pageId)
{
    // Pretty-printed, with a key the client does not know: it must travel unchanged.
    return QJsonDocument(QJsonObject{{"module", "pages"},
                                     {"item_id", QString::number(pageId)},
                                     {"table_prefix", "pages_"},
                                     {"unknown", QJsonArray{1, "two"}}})
        .toJson(QJsonDocument::Indented);
}

// Ties the site method name to the call that triggers it. failureTable uses the name to script
// failing answers at the site and uses start to send the request.
struct Operation
{
    QString method;
    std::function<void(PageManager &)> start;
};

// Built once on first use. The keys are the row names used by getParameters_data and
// failureTable_data. A key not in the table would give a default Operation, whose empty start
// would throw std::bad_function_call when called.
const QHash<QString, Operation> &operations()
{
    static const QHash<QString, Operation> table{
        {"pages", {"accountapi.getAllPage", [](PageManager &m) { m.getPagesWithPageIndex(2); }}},
        {"page", {"accountapi.getItem", [](PageManager &m) { m.getPageContentWithID(OwnPageId); }}},
        {"wall",
         {"accountapi.getFeed", [](PageManager &m) { m.getFeedForPageWithFeedCallBack(callbackOf(OwnPageId), 1); }}},
        {"like", {"accountapi.like", [](PageManager &m) { m.likePageWithPageID(OtherPageId); }}},
        {"unlike", {"accountapi.unlike", [](PageManager &m) { m.unlikePageWithPageID(OtherPageId); }}},
        {"members", {"accountapi.getLikes", [](PageManager &m) { m.getMembersOfPageWithPageId(OtherPageId, 1); }}},
    };
    return table;
}

// Malformed JSON, or JSON whose top level is not an object, gives an empty QJsonObject here, so a
// typo in a data row shows up as a missing-field case rather than a crash.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

// A single PageManager serves every test. Each test points it at its own local Recorder before
// sending, because an answer goes to the delegate that was set when its request left.
class TestPageManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    PageManager m_manager;

    // The delegate must be set before start is called, or the answer would reach whatever delegate
    // was set before. The wait passes only when calls() holds exactly one entry, so a second
    // callback arriving before the check also fails the test.
    void run(Recorder &recorder, const std::function<void(PageManager &)> &start)
    {
        m_manager.setPageManagerDelegate(&recorder);
        start(m_manager);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.calls().size(), 1, testsupport::EventTimeoutMs);
    }

private slots:
    // The site is signed in with Token, which every request is then expected to carry in its
    // "token" parameter or part.
    void initTestCase() { m_site = testsupport::startSignedIn(Token); }
    void cleanupTestCase()
    {
        m_site.reset();
        // Gives the event loop time to handle whatever the site's teardown queued before the test
        // binary exits.
        QTest::qWait(100);
    }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // There is no "wall" row here, because the wall goes as a multipart POST and wallRequestParts
    // checks it. Each map is the complete parameter set, so an extra or missing key fails the
    // comparison as surely as a wrong value.
    void getParameters_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<feedtests::Params>("params");
        QTest::newRow("pages") << "pages"
                               << feedtests::Params{
                                      {"method", "accountapi.getAllPage"}, {"page", "2"}, {"token", Token}};
        QTest::newRow("page") << "page"
                              << feedtests::Params{{"method", "accountapi.getItem"},
                                                   {"module", "pages"},
                                                   {"item_id", QString::number(OwnPageId)},
                                                   {"token", Token}};
        QTest::newRow("like") << "like"
                              << feedtests::Params{{"method", "accountapi.like"},
                                                   {"item_id", QString::number(OtherPageId)},
                                                   {"type", "pages"},
                                                   {"token", Token}};
        QTest::newRow("unlike") << "unlike"
                                << feedtests::Params{{"method", "accountapi.unlike"},
                                                     {"item_id", QString::number(OtherPageId)},
                                                     {"type", "pages"},
                                                     {"token", Token}};
        QTest::newRow("members") << "members"
                                 << feedtests::Params{{"method", "accountapi.getLikes"},
                                                      {"item_id", QString::number(OtherPageId)},
                                                      {"type", "pages"},
                                                      {"page", "1"},
                                                      {"token", Token}};
    }
    void getParameters()
    {
        QFETCH(QString, operation);
        QFETCH(feedtests::Params, params);
        Recorder recorder;
        run(recorder, operations().value(operation).start);
        // Looking the request up by method and requiring exactly one shows the manager sent the
        // request once, with no retry or duplicate.
        const QList<fixture::Request> sent = m_site->requestsFor(params.value("method"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().verb, QByteArray("GET"));
        // Token contains '+', '&', '=' and '#', so an exact match here also shows those characters
        // reached the site as they are.
        QCOMPARE(sent.first().params, params);
    }

    // The wall goes as a multipart POST: "method", "page" and "token", then "callback" carrying
    // the caller's bytes unchanged.
    void wallRequestParts()
    {
        const QByteArray callback = callbackOf(OwnPageId);
        Recorder recorder;
        // Page 2 is passed, which is why the "page" part is expected to read "2".
        run(recorder, [&](PageManager &m) { m.getFeedForPageWithFeedCallBack(callback, 2); });
        const QList<fixture::Request> sent = m_site->requestsFor("accountapi.getFeed");
        QCOMPARE(sent.size(), 1);
        const fixture::Request &request = sent.first();
        QCOMPARE(request.verb, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/api.php"));
        // Only the prefix is checked, because the boundary string is whatever the client chose.
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QStringList names;
        for (const fixture::Part &part : request.parts)
            names << part.name;
        // The part names are compared as an ordered list, so both their order and their count are
        // fixed, with no duplicate or extra part.
        QCOMPARE(names, (QStringList{"method", "page", "token", "callback"}));
        QCOMPARE(request.part("method")->data, QByteArray("accountapi.getFeed"));
        QCOMPARE(request.part("page")->data, QByteArray("2"));
        QCOMPARE(request.part("token")->data, Token.toUtf8());
        // Byte-for-byte equality with the indented document, including its "unknown" key, shows
        // the callback is sent as the caller gave it and never re-encoded.
        QCOMPARE(request.part("callback")->data, callback);
        // The fixture's second wall page holds three items, so a reply of that size was parsed
        // into three feeds.
        QCOMPARE(recorder.calls(), QStringList{"wall:3"});
    }

    // The list pages through the site's pages; past the end it is empty, and an "output" object
    // is an empty page too.
    void pageList()
    {
        Recorder first;
        run(first, [](PageManager &m) { m.getPagesWithPageIndex(1); });
        // The first page comes back full.
        QCOMPARE(first.calls(), QStringList{"pages:10"});
        const Page &own = *first.pages.first();
        QCOMPARE(own.pID, OwnPageId);
        QCOMPARE(own.pTitle, QStringLiteral("Harbour Bakery &amp; Tea Room"));
        // Site text stays as the site sent it.
        QCOMPARE(first.pages.at(7)->pTitle, QStringLiteral("The Corner Caf&eacute;"));
        QCOMPARE(first.pages.at(7)->pCategory, QStringLiteral("Food &amp; Drink"));
        // The image path becomes an absolute URL on the fixture site's own address.
        QVERIFY(own.pImageUrl->startsWith(m_site->url()));
        // The list record's "is_liked" value lands in pLikeID.
        QCOMPARE(own.pLikeID, 1);

        Recorder last;
        run(last, [](PageManager &m) { m.getPagesWithPageIndex(3); });
        // The third page holds only what remains after two full pages, so its size is PageCount
        // minus twice PageSize.
        QCOMPARE(last.calls(), QStringList{QStringLiteral("pages:%1").arg(PageCount - 2 * PageSize)});

        // scriptNext replaces only the next getAllPage answer. Sending an object where a list
        // belongs still calls the success delegate with zero pages, so a caller waiting on the
        // list is answered.
        m_site->scriptNext("accountapi.getAllPage", fixture::Response::output(QJsonObject{{"page_id", 1}}));
        Recorder objectOutput;
        run(objectOutput, [](PageManager &m) { m.getPagesWithPageIndex(1); });
        QCOMPARE(objectOutput.calls(), QStringList{"pages:0"});
    }

    void pageRecords_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<std::optional<qint32>>("likeId");
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<std::optional<QString>>("image");
        // Each row gives a record and the expected like id, title and image. "nulls" shows a null
        // text reads as "" and a null like as 0; "missing" leaves the texts unset; "wrong kinds"
        // leaves the texts unset but still reads the string "7" as like id 7.
        QTest::newRow("complete") << object(R"({"page_id":4,"title":"A","user_image_path":"u","is_liked":2})")
                                  << std::optional<qint32>(2) << std::optional<QString>("A")
                                  << std::optional<QString>("u");
        QTest::newRow("nulls") << object(R"({"page_id":4,"title":null,"user_image_path":null,"is_liked":null})")
                               << std::optional<qint32>(0) << std::optional<QString>("") << std::optional<QString>("");
        QTest::newRow("missing") << object(R"({"page_id":4})") << std::optional<qint32>(0) << std::optional<QString>()
                                 << std::optional<QString>();
        QTest::newRow("wrong kinds") << object(R"({"page_id":4,"title":[1],"user_image_path":{},"is_liked":"7"})")
                                     << std::optional<qint32>(7) << std::optional<QString>()
                                     << std::optional<QString>();
    }
    void pageRecords()
    {
        QFETCH(QJsonObject, record);
        QFETCH(std::optional<qint32>, likeId);
        QFETCH(std::optional<QString>, title);
        QFETCH(std::optional<QString>, image);
        // The number and the null around the record are skipped rather than turned into pages,
        // which is why exactly one page is expected.
        const PageList pages = PageManager::pagesFrom(QJsonArray{record, 5, QJsonValue::Null});
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first()->pID, 4);
        QCOMPARE(pages.first()->pLikeID, likeId);
        QCOMPARE(pages.first()->pTitle, title);
        QCOMPARE(pages.first()->pImageUrl, image);
    }

    // One page: the picture is the 200 size, "photo_sizes" null reads "", "is_liked" missing 0.
    void onePage_data()
    {
        QTest::addColumn<QJsonObject>("output");
        QTest::addColumn<std::optional<QString>>("image");
        QTest::addColumn<qint32>("likeId");
        QTest::addColumn<qint32>("owner");
        // The owner id arrives as the string "9" and reads as 9. Among the sizes, only the "200"
        // entry becomes the picture.
        QTest::newRow("sizes")
            << object(R"({"page_id":3,"owner_user_id":"9","is_liked":7,"photo_sizes":{"50":"s","200":"big"}})")
            << std::optional<QString>("big") << 7 << 9;
        QTest::newRow("null sizes, no like")
            << object(R"({"page_id":3,"photo_sizes":null})") << std::optional<QString>("") << 0 << 0;
        // With no "photo_sizes" at all the image stays unset, unlike a null one, which reads "". A
        // null owner reads as 0.
        QTest::newRow("no sizes, null owner")
            << object(R"({"page_id":3,"owner_user_id":null})") << std::optional<QString>() << 0 << 0;
        // A "photo_sizes" that is a string instead of an object leaves the image unset rather than
        // taking the string.
        QTest::newRow("sizes of a wrong kind")
            << object(R"({"page_id":3,"photo_sizes":"big"})") << std::optional<QString>() << 0 << 0;
    }
    void onePage()
    {
        QFETCH(QJsonObject, output);
        QFETCH(std::optional<QString>, image);
        QFETCH(qint32, likeId);
        QFETCH(qint32, owner);
        // fillPage writes into a Page the caller already has, here one made through the shared
        // EntityStore, and returns nothing of its own.
        const std::shared_ptr<Page> page = EntityStore::shared().create<Page>();
        PageManager::fillPage(*page, output);
        QCOMPARE(page->pID, 3);
        QCOMPARE(page->pImageUrl, image);
        QCOMPARE(page->pLikeID, likeId);
        QCOMPARE(page->pOwnerId, owner);
        // None of these outputs sets a cover, so the cover stays unset in every row.
        QCOMPARE(page->pCoverImageUrl, std::nullopt);
    }

    // The site's page with its callback; a page without one, and an unknown page, still answer.
    void pageContent()
    {
        Recorder own;
        run(own, [](PageManager &m) { m.getPageContentWithID(OwnPageId); });
        // "true" shows the site's callback came with the page, and the fields below are read from
        // it.
        QCOMPARE(own.calls(), (QStringList{QStringLiteral("page:%1,true").arg(OwnPageId)}));
        QCOMPARE(own.page->pOwnerId, fixture::demoAccount().id);
        QCOMPARE(own.callBack.module, QStringLiteral("pages"));
        QCOMPARE(own.callBack.itemID, QString::number(OwnPageId));
        // The feed comment name comes from the site's callback for this page.
        QCOMPARE(own.callBack.feedComment, QStringLiteral("pages_comment"));
        QCOMPARE(own.callBack.disableShare, false);
        // Every key the site sent stays in the callback handed on.
        QVERIFY(own.callBackJson.toObject().contains("extra"));

        Recorder noCallback;
        run(noCallback, [](PageManager &m) { m.getPageContentWithID(NoCallbackPageId); });
        QCOMPARE(noCallback.calls(), (QStringList{QStringLiteral("page:%1,false").arg(NoCallbackPageId)}));
        // Without a callback the success delegate is still called, but the callback's module stays
        // unset.
        QCOMPARE(noCallback.callBack.module, std::nullopt);

        Recorder unknown;
        run(unknown, [](PageManager &m) { m.getPageContentWithID(999); });
        // A page the site does not know is a failed read, not an empty page to post to.
        QCOMPARE(unknown.calls(), QStringList{"pageError:Page not found"});
    }

    void wallItems_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<qint32>("feedId");
        QTest::addColumn<qint32>("likes");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<QString>("link");
        // Each row gives an item and the expected feed id, like count, liked flag and link. A null
        // link reads as "" and a null id as 0.
        QTest::newRow("null ids and counts")
            << object(R"({"feed_id":null,"item_id":null,"feed_total_like":null,"feed_is_liked":null,"feed_link":null})")
            << 0 << 100 << false << "";
        QTest::newRow("missing") << object(R"({})") << 0 << 0 << false << "";
        QTest::newRow("liked false") << object(R"({"feed_id":5,"feed_is_liked":false,"feed_link":"x"})") << 5 << 0
                                     << false << "x";
        // Ids and counts sent as strings ("6", "3") are parsed as numbers, and a "feed_is_liked"
        // of 1 counts as liked.
        QTest::newRow("liked 1") << object(R"({"feed_id":"6","feed_is_liked":1,"feed_total_like":"3"})") << 6 << 3
                                 << true << "";
    }
    void wallItems()
    {
        QFETCH(QJsonObject, item);
        QFETCH(qint32, feedId);
        QFETCH(qint32, likes);
        QFETCH(bool, liked);
        QFETCH(QString, link);
        const FeedList feeds = PageManager::wallFrom(QJsonArray{item});
        QCOMPARE(feeds.size(), 1);
        const Feed &feed = *feeds.first();
        QCOMPARE(feed.fID, feedId);
        QCOMPARE(feed.fNumberLikes, likes);
        QCOMPARE(feed.fIsLiked, liked);
        QCOMPARE(feed.fLink, link);
        // The page screen decides who may delete.
        QCOMPARE(feed.fCanDelete, std::nullopt);
    }

    // Pictures: one URL gives one photo with the item's id; several follow "photo_info" and
    // "photos_id"; a short or null "photos_id" and null pictures never crash or invent ids.
    void wallPictures_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QList<qint32>>("photoIds");
        // The item type is read from "type_id" in the "quorvia" object. A single picture's photo
        // takes the item's own id, 41.
        QTest::newRow("one") << object(R"({"item_id":41,"quorvia":{"type_id":"photo"},"feed_image":["a"]})") << "a"
                             << QList<qint32>{41};
        // With several pictures, one photo is made per "photo_info" entry, and its id comes from
        // "photos_id" at the same position. The string "8" reads as 8.
        QTest::newRow("three") << object(R"({"item_id":41,"quorvia":{"type_id":"photo"},"feed_image":["a","b","c"],
                         "photo_info":[{},{},{}],"photos_id":[7,"8",9]})")
                               << "a;b;c" << QList<qint32>{7, 8, 9};
        // Two pictures but only one id: the second photo gets 0, and nothing past the end of
        // "photos_id" is read.
        QTest::newRow("short ids") << object(R"({"item_id":41,"quorvia":{"type_id":"photo"},"feed_image":["a","b"],
                         "photo_info":[{},{}],"photos_id":[7]})")
                                   << "a;b" << QList<qint32>{7, 0};
        QTest::newRow("null pictures") << object(R"({"item_id":41,"quorvia":{"type_id":"photo"},"feed_image":null})")
                                       << QString() << QList<qint32>{};
        // A link keeps only its first picture, "p". Its text becomes the title and content joined
        // by " \n \n", so "T" and "C" give "T \n \nC".
        QTest::newRow("link") << object(R"({"item_id":41,"quorvia":{"type_id":"link"},"feed_image":["p","q"],
                                           "feed_title":"T","feed_content":"C"})")
                              << "p" << QList<qint32>{};
        QTest::newRow("link, empty pictures")
            << object(R"({"item_id":41,"quorvia":{"type_id":"link"},"feed_image":[]})") << QString() << QList<qint32>{};
    }
    void wallPictures()
    {
        QFETCH(QJsonObject, item);
        QFETCH(QString, image);
        QFETCH(QList<qint32>, photoIds);
        const FeedList feeds = PageManager::wallFrom(QJsonArray{item});
        QCOMPARE(feeds.size(), 1);
        // Several pictures are joined with ';' into one string, so ["a","b","c"] becomes "a;b;c".
        // An unset image is compared as an empty string.
        QCOMPARE(feeds.first()->fImage.value_or(QString()), image);
        QList<qint32> ids;
        for (const std::shared_ptr<Photo> &photo : feeds.first()->photoForFeed)
            ids << photo->pID.value_or(-1);
        QCOMPARE(ids, photoIds);
        // Only a link with a picture is checked for its text. The other link row has no title or
        // content to join.
        if (feeds.first()->fType == QStringLiteral("link") && !image.isEmpty())
            QCOMPARE(feeds.first()->fLinkContent, QStringLiteral("T \n \nC"));
    }

    void wallAnswersOfAnyShape()
    {
        // An object, a null, or an array holding no objects all give an empty wall rather than a
        // failure.
        QCOMPARE(PageManager::wallFrom(QJsonObject{{"feed_id", 1}}).size(), 0);
        QCOMPARE(PageManager::wallFrom(QJsonValue::Null).size(), 0);
        QCOMPARE(PageManager::wallFrom(QJsonArray{1, "two", QJsonArray{}}).size(), 0);
    }

    // Members: page-sized lists; an "output" object is an empty list, so no member list waits
    // for ever.
    void members()
    {
        Recorder recorder;
        run(recorder, operations().value("members").start);
        QCOMPARE(recorder.calls(), QStringList{"members:10"});
        // The fixture's members have positive ids, so an unset uID, read here as 0, fails.
        QVERIFY(recorder.members.first()->uID.value_or(0) > 0);

        // As with the page list, an object where the member list belongs gives a success with no
        // members, not an error.
        m_site->scriptNext("accountapi.getLikes", fixture::Response::output(QJsonObject{{"user_id", 3}}));
        Recorder objectOutput;
        run(objectOutput, operations().value("members").start);
        QCOMPARE(objectOutput.calls(), QStringList{"members:0"});
    }

    void likes_data()
    {
        QTest::addColumn<bool>("like");
        QTest::addColumn<int>("pageId");
        QTest::addColumn<QString>("call");
        QTest::newRow("like") << true << OtherPageId << "like";
        QTest::newRow("unlike") << false << OtherPageId << "unlike";
        // The refusal text comes from the site and is passed to the error delegate as it is, after
        // the recorder's "likeError:" prefix.
        QTest::newRow("like refused") << true << RefusingPageId << "likeError:" + LikeRefusal;
        QTest::newRow("unlike refused") << false << RefusingPageId << "unlikeError:" + LikeRefusal;
    }
    void likes()
    {
        QFETCH(bool, like);
        QFETCH(int, pageId);
        QFETCH(QString, call);
        Recorder recorder;
        run(recorder, [&](PageManager &m) {
            if (like)
                m.likePageWithPageID(pageId);
            else
                m.unlikePageWithPageID(pageId);
        });
        QCOMPARE(recorder.calls(), QStringList{call});
    }

    // The answer goes to the delegate of the moment the request was sent, and to nobody once that
    // delegate is gone.
    void answersReachTheDelegateThatAsked()
    {
        Recorder asker;
        Recorder later;
        m_manager.setPageManagerDelegate(&asker);
        // This request is still in flight when the delegate is swapped on the next line. Its
        // answer must still reach asker, while the page list asked afterwards goes to later.
        m_manager.getPageContentWithID(OtherPageId);
        m_manager.setPageManagerDelegate(&later);
        m_manager.getPagesWithPageIndex(1);
        QTRY_COMPARE(asker.calls(), (QStringList{QStringLiteral("page:%1,true").arg(OtherPageId)}));
        QTRY_COMPARE(later.calls(), QStringList{"pages:10"});

        // Made on the heap so that it can be deleted while its request is still waiting.
        auto *gone = new Recorder;
        fixture::Response slow = fixture::Response::output(QJsonArray());
        slow.delayMs = 200;
        m_site->scriptNext("accountapi.getAllPage", slow);
        m_manager.setPageManagerDelegate(gone);
        m_manager.getPagesWithPageIndex(1);
        delete gone;
        QTRY_COMPARE(m_site->requestsFor("accountapi.getAllPage").size(), 2);
        QTRY_VERIFY(testsupport::clientIdle()); // the answer arrives and finds nobody
        // Deleting the delegate leaves the manager's delegate reading nullptr, so the late answer
        // had nowhere to go.
        QCOMPARE(m_manager.pageManagerDelegate(), nullptr);
    }

    void failureTable_data()
    {
        using testsupport::Outcome;
        // Each operation name becomes the "operation" column of that operation's failure rows, and
        // failureTable fetches it back.
        testsupport::addFailureRows({{QStringLiteral("pages")},
                                     {QStringLiteral("page")},
                                     {QStringLiteral("wall")},
                                     {QStringLiteral("like")},
                                     {QStringLiteral("unlike")},
                                     {QStringLiteral("members")}});
    }
    void failureTable()
    {
        QFETCH(QString, operation);
        const Operation &op = operations().value(operation);
        Recorder recorder;
        m_manager.setPageManagerDelegate(&recorder);
        // The expected failure entry is the operation name plus "Error", matching the names the
        // Recorder's error overrides record, such as "pagesError" or "membersError". The delegate
        // is set just above, before the row sends anything.
        testsupport::runFailureRow(
            *m_site, op.method, recorder, [&] { op.start(m_manager); }, {Token}, operation + QStringLiteral("Error"));
    }
};

// The tests create no widgets, so the GUI-less main is enough.
QUORVIA_TEST_GUILESS_MAIN(TestPageManager)
#include "tst_pagemanager.moc"
