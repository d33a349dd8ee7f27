// BlogManager against the fixture site: the parameters each request sends (the token encoded, the
// member's id), what each answer hands the delegate, which delegate it reaches, and failures.

#include "../feed/feedtests.h"
#include "blogs/blogmanager.h"
#include "fixture-site/area_blogs.h"
#include "fixture-site/fixturesite.h"
#include "platform/settings.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace {

// The token holds '+', '&', '=' and '#', each of which would split or cut a query string if sent
// unencoded. The site receiving exactly Token therefore shows the manager encodes it, and its
// "blog-token" start, which encoding leaves unchanged, lets the failures test catch the token in
// an error text in raw or encoded form.
const QString Token = QStringLiteral("blog-token+&=#9");
// initTestCase stores this as the "userID" setting and every operation passes it, so the expected
// parameter maps write it as "1".
constexpr int MemberId = 1;

// A delegate that turns each callback into one "name:detail" string in calls and keeps the last
// list or entry it received. A test can then compare a single QStringList, and run can wait for
// the count of callbacks.
class Recorder : public QObject, public BlogManagerDelegate
{
public:
    // One entry per callback, in arrival order. Success entries carry counts or an id, and error
    // entries carry the error text after their prefix.
    QStringList calls;
    BlogFeedList blogs;
    CategoryList categories;
    BlogCommentList comments;
    // Null until getBlogDetailResult delivers an entry.
    std::shared_ptr<BlogFeed> blog;

    void getBlogCategorySuccessfullyWithCategories(const CategoryList &list) override
    {
        categories = list;
        // Seven categories, for example, record "categories:7".
        calls << QStringLiteral("categories:%1").arg(list.size());
    }
    void getBlogCategoryError(const QString &error) override { calls << "categoriesError:" + error; }
    void getBlogFeedsSuccessfullyWithBlogFeeds(const BlogFeedList &list, qint32 total) override
    {
        blogs = list;
        // Page size and site total are kept apart, so a first page of 10 out of 24 records
        // "blogs:10/24".
        calls << QStringLiteral("blogs:%1/%2").arg(list.size()).arg(total);
    }
    void getBlogFeedsError(const QString &error) override { calls << "blogsError:" + error; }
    void getBlogCommentsSuccessfullyWithBlogComments(const BlogCommentList &list) override
    {
        comments = list;
        calls << QStringLiteral("comments:%1").arg(list.size());
    }
    void getBlogCommentsError(const QString &error) override { calls << "commentsError:" + error; }
    void getBlogDetailResult(const std::shared_ptr<BlogFeed> &one) override
    {
        blog = one;
        // An entry without an id records "blog:-1", which no real id matches.
        calls << QStringLiteral("blog:%1").arg(one->bID.value_or(-1));
    }
    void getBlogDetailError(const QString &error) override { calls << "blogError:" + error; }
};

// One manager request: the API method the site should see, the prefix its error callback writes,
// and a lambda that starts it. requestParameters and failures share these rows, so both exercise
// the same calls with the same arguments.
struct Operation
{
    QString method;
    QString errorPrefix;
    std::function<void(BlogManager &)> start;
};

// The table is built once, on the first call. Its keys must match the row names used in
// requestParameters_data and failures_data. value() on any other key gives a default Operation
// whose start is empty.
const QMap<QString, Operation> &operations()
{
    static const QMap<QString, Operation> table{
        {"categories",
         {"accountapi.getBlogCategories",
          "categoriesError:", [](BlogManager &m) { m.getBlogCategoriesWithUserId(MemberId); }}},
        {"page",
         {"accountapi.getBlogs",
          "blogsError:", [](BlogManager &m) { m.getBlogFeedsWithUserId(MemberId, QStringLiteral("friend"), 7, 2); }}},
        {"entry", {"accountapi.getBlog", "blogError:", [](BlogManager &m) { m.getBlogDetailByID(503, MemberId); }}},
        {"comments",
         {"accountapi.getFeedComments", "commentsError:", [](BlogManager &m) { m.getBlogCommentsWithBlogId(503, 3); }}},
    };
    return table;
}

} // namespace

class TestBlogManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    // One manager serves every test function, and each run replaces its delegate.
    BlogManager m_manager;

    // Sets the delegate before starting, so the answer has somewhere to go. It then spins the
    // event loop until one callback is recorded and fails if none arrives within
    // testsupport::EventTimeoutMs.
    void run(Recorder &recorder, const std::function<void(BlogManager &)> &start)
    {
        m_manager.setBlogManagerDelegate(&recorder);
        start(m_manager);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.calls.size(), 1, testsupport::EventTimeoutMs);
    }

private slots:
    // The site is started signed in with Token. The member id goes into settings so the manager
    // can send it where the expected maps show "user_id".
    void initTestCase()
    {
        m_site = testsupport::startSignedIn(Token);
        Settings::standard().setInteger(QStringLiteral("userID"), MemberId);
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    // Every test function starts only after quietSite succeeds, so no answer or script left by an
    // earlier test mixes in.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // Each row is a request's full parameter map and is compared whole, so an extra or missing key
    // fails. Comments send item_id and type "blog" and no user_id. The "page" row's list, category
    // 7 and page 2 come from its lambda in operations().
    void requestParameters_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<feedtests::Params>("params");
        QTest::newRow("categories") << "categories"
                                    << feedtests::Params{{"method", "accountapi.getBlogCategories"},
                                                         {"user_id", "1"},
                                                         {"login", "1"},
                                                         {"token", Token}};
        QTest::newRow("page") << "page"
                              << feedtests::Params{{"method", "accountapi.getBlogs"},
                                                   {"user_id", "1"},
                                                   {"list", "friend"},
                                                   {"category", "7"},
                                                   {"page", "2"},
                                                   {"token", Token}};
        QTest::newRow("entry") << "entry"
                               << feedtests::Params{{"method", "accountapi.getBlog"},
                                                    {"user_id", "1"},
                                                    {"blogId", "503"},
                                                    {"token", Token}};
        QTest::newRow("comments") << "comments"
                                  << feedtests::Params{{"method", "accountapi.getFeedComments"},
                                                       {"item_id", "503"},
                                                       {"type", "blog"},
                                                       {"page", "3"},
                                                       {"token", Token}};
    }
    void requestParameters()
    {
        QFETCH(QString, operation);
        QFETCH(feedtests::Params, params);
        Recorder recorder;
        run(recorder, operations().value(operation).start);
        // The method is read from the expected map itself, so each row names the request it
        // checks. The site must have received exactly one such GET with exactly these parameters.
        const QList<fixture::Request> sent = m_site->requestsFor(params.value("method"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().verb, QByteArray("GET"));
        QCOMPARE(sent.first().params, params);
    }

    // Reads the fixture site's own blog data: the first page of "all" holds 10 of 24 entries, and
    // seven categories exist.
    void answersOfTheSite()
    {
        Recorder page;
        run(page, [](BlogManager &m) { m.getBlogFeedsWithUserId(MemberId, QStringLiteral("all"), 0, 1); });
        QCOMPARE(page.calls, QStringList{"blogs:10/24"});
        QCOMPARE(page.blogs.at(0)->bID, fixture::blogs::FirstBlogId);
        // The fixture sends this id as text, yet it reads as the same number as the first id plus
        // one.
        QCOMPARE(page.blogs.at(1)->bID, fixture::blogs::FirstBlogId + 1); // sent as text
        // Entry titles keep their HTML entities as sent.
        QCOMPARE(page.blogs.at(1)->bTitle, QStringLiteral("My grandmother&#039;s apple cake"));
        // Picture paths come back as absolute URLs on the fixture site.
        QVERIFY(page.blogs.at(0)->bImageUrl->startsWith(m_site->url()));

        Recorder categories;
        run(categories, [](BlogManager &m) { m.getBlogCategoriesWithUserId(MemberId); });
        QCOMPARE(categories.calls, QStringList{"categories:7"});
        // Category names, unlike titles, arrive with entities decoded.
        QCOMPARE(categories.categories.at(1)->cName, QStringLiteral("Food & Drink"));
        QCOMPARE(categories.categories.at(0)->cID, 1);

        Recorder entry;
        run(entry, [](BlogManager &m) { m.getBlogDetailByID(503, MemberId); });
        QCOMPARE(entry.calls, QStringList{"blog:503"});
        // The fixture gives an entry a comment count of its id modulo 4, so 503 gives 3.
        QCOMPARE(entry.blog->bNumberComments, 503 % 4);

        // An entry the site does not know ("output" null) is a failed read, not a blank entry.
        Recorder unknown;
        // Id 4242 is not among the fixture's entries.
        run(unknown, [](BlogManager &m) { m.getBlogDetailByID(4242, MemberId); });
        QCOMPARE(unknown.calls.size(), 1);
        QVERIFY2(unknown.calls.first().startsWith(QStringLiteral("blogError:")), qPrintable(unknown.calls.first()));

        Recorder comments;
        run(comments, [](BlogManager &m) { m.getBlogCommentsWithBlogId(503, 1); });
        QCOMPARE(comments.calls, QStringList{"comments:3"});
    }

    // Each scripted answer replaces the site's reply to one method. A page whose output is null
    // still reports the total from "api", and an object in place of the comment list gives an
    // empty list. An object in place of the category list, however, fails.
    void answersWithoutAList()
    {
        m_site->scriptNext(
            "accountapi.getBlogs",
            fixture::Response::json(QJsonObject{{"output", QJsonValue::Null}, {"api", QJsonObject{{"total", 5}}}}));
        Recorder page;
        run(page, [](BlogManager &m) { m.getBlogFeedsWithUserId(MemberId, QStringLiteral("my"), 0, 1); });
        QCOMPARE(page.calls, QStringList{"blogs:0/5"});

        m_site->scriptNext("accountapi.getFeedComments", fixture::Response::output(QJsonObject{{"text", "x"}}));
        Recorder comments;
        run(comments, [](BlogManager &m) { m.getBlogCommentsWithBlogId(503, 1); });
        QCOMPARE(comments.calls, QStringList{"comments:0"});

        // The category panel's list without a list is a failed load, as in the other modules.
        m_site->scriptNext("accountapi.getBlogCategories",
                           fixture::Response::output(QJsonObject{{"notice", "No categories yet."}}));
        Recorder categories;
        run(categories, [](BlogManager &m) { m.getBlogCategoriesWithUserId(MemberId); });
        QCOMPARE(categories.calls.size(), 1);
        QVERIFY2(categories.calls.first().startsWith(QStringLiteral("categoriesError:")) &&
                     categories.calls.first().endsWith(QStringLiteral("holds no list.")),
                 qPrintable(categories.calls.first()));
    }

    // The answer goes to the delegate of the moment the request was sent, and to nobody once that
    // delegate is gone.
    void answersReachTheDelegateThatAsked()
    {
        Recorder asker;
        Recorder later;
        m_manager.setBlogManagerDelegate(&asker);
        m_manager.getBlogDetailByID(501, MemberId);
        // The delegate is switched while the answer is still in flight, yet the answer goes to
        // asker and later gets nothing.
        m_manager.setBlogManagerDelegate(&later);
        QTRY_COMPARE(asker.calls, QStringList{"blog:501"});
        QVERIFY(later.calls.isEmpty());

        // This delegate is deleted while its request waits on the site's 200 ms delay, so the
        // answer arrives after it is gone.
        auto *gone = new Recorder;
        fixture::Response slow = fixture::Response::json(QJsonObject{{"output", QJsonArray()}});
        slow.delayMs = 200;
        m_site->scriptNext("accountapi.getBlogs", slow);
        m_manager.setBlogManagerDelegate(gone);
        m_manager.getBlogFeedsWithUserId(MemberId, QStringLiteral("all"), 0, 1);
        delete gone;
        // Waiting for the site to have received the request makes sure an answer is really coming
        // back.
        QTRY_COMPARE(m_site->requestsFor("accountapi.getBlogs").size(), 1);
        // Once the client is idle, the answer has been handled. Reaching this line shows it
        // touched no deleted delegate.
        QTRY_VERIFY(testsupport::clientIdle()); // the answer arrives and finds nobody
        // After the deletion, the manager reports no delegate at all.
        QCOMPARE(m_manager.blogManagerDelegate(), nullptr);
    }

    // Crosses the four operations with three failures into twelve rows, named like "page, not
    // JSON".
    void failures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("failure");
        for (const char *operation : {"categories", "page", "entry", "comments"}) {
            for (const char *failure : {"status 500", "not JSON", "dropped"})
                QTest::addRow("%s, %s", operation, failure)
                    << QString::fromLatin1(operation) << QString::fromLatin1(failure);
        }
    }
    void failures()
    {
        QFETCH(QString, operation);
        QFETCH(QString, failure);
        const Operation &op = operations().value(operation);
        // A 500 fails even with a readable empty output, HTML stands for a maintenance page, and
        // "dropped" makes the site drop every try at the method.
        if (failure == QLatin1StringView("status 500"))
            m_site->scriptNext(op.method, fixture::Response::json(QJsonObject{{"output", QJsonArray()}}, 500));
        else if (failure == QLatin1StringView("not JSON"))
            m_site->scriptNext(op.method, fixture::Response::html("<html>maintenance</html>"));
        else
            testsupport::dropEveryTry(*m_site, op.method);

        Recorder recorder;
        run(recorder, op.start);
        // Drops no try used reach no later request.
        m_site->forgetScripts(op.method);
        // verifyCall receives the first recorded call, the operation's error prefix and Token.
        feedtests::verifyCall(recorder.calls.first(), op.errorPrefix, Token);
        // "blog-token" survives percent-encoding unchanged, so this catches the token in the error
        // text whether or not it was encoded.
        QVERIFY2(!recorder.calls.first().contains(QStringLiteral("blog-token")), qPrintable(recorder.calls.first()));
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestBlogManager)
#include "tst_blogmanager.moc"
