// ForumManager against the fixture site: the parameters each request sends, what each answer
// hands the delegate (a thread answered as "text/plain", a post that is not there, a refused
// like, the reply answers), which delegate it reaches, and every kind of failure.

#include "fixture-site/area_forums.h"
#include "fixture-site/fixturesite.h"
#include "forums/forummanager.h"
#include "support/delegaterecorder.h"
#include "support/failuretable.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace {

// The token holds "+", "&", "=" and "#", which have meaning in a query or form body;
// requestParameters compares what the site received against it, so any change on the way shows up
// as a mismatch.
const QString Token = QStringLiteral("forum-token+&=#9");

using Params = QMap<QString, QString>;
using namespace fixture::forums;

// Logs each callback through DelegateRecorder under a short name with its numbers, which the
// expectations read back as "name:n" or "name:n,m"; a page of 3 posts out of 3 logs "posts:3,3".
// Failures are logged by name with their message, and the last list or post received is kept in
// the public fields for closer checks.
class Recorder : public QObject, public testsupport::DelegateRecorder, public ForumManagerDelegate
{
public:
    ForumList forums;
    ThreadList threads;
    PostList posts;
    std::optional<PostObject> post;

    void getForumCategorySuccessfullyWithCategories(const ForumList &list) override
    {
        forums = list;
        record(QStringLiteral("forums"), {int(list.size())});
    }
    void getForumError(const QString &error) override { recordFailure(QStringLiteral("forumsError"), error); }
    void getSubForumSuccessfullyWithCategories(const ForumList &list) override
    {
        forums = list;
        record(QStringLiteral("subForums"), {int(list.size())});
    }
    void getSubForumError(const QString &error) override { recordFailure(QStringLiteral("subForumsError"), error); }
    void getThreadForumSuccessfullyWithThreads(const ThreadList &list, qint32 total) override
    {
        threads = list;
        record(QStringLiteral("forumThreads"), {int(list.size()), total});
    }
    void getThreadForumError(const QString &error) override
    {
        recordFailure(QStringLiteral("forumThreadsError"), error);
    }
    void getThreadDetailSuccessfullyWithBlogComments(const PostList &list, qint32 total) override
    {
        posts = list;
        record(QStringLiteral("posts"), {int(list.size()), total});
    }
    void getThreadDetailError(const QString &error) override { recordFailure(QStringLiteral("postsError"), error); }
    void likePostThreadSuccessfully(qint32 postId) override { record(QStringLiteral("like"), {postId}); }
    void likePostThreadError(qint32, const QString &error) override
    {
        recordFailure(QStringLiteral("likeError"), error);
    }
    void unlikePostFeedSucessfully(qint32 postId) override { record(QStringLiteral("unlike"), {postId}); }
    void unlikePostFeedError(qint32, const QString &error) override
    {
        recordFailure(QStringLiteral("unlikeError"), error);
    }
    void addNewThreadSuccessfullyWithPostObj(const std::optional<PostObject> &one) override
    {
        post = one;
        // An empty optional logs -1, so "thread:-1" marks a success callback that carried no post.
        record(QStringLiteral("thread"), {one ? one->pThreadID : -1});
    }
    void addNewThreadError(const QString &error) override { recordFailure(QStringLiteral("threadError"), error); }
    void postCommentSuccessfullyWithPostObj(const std::optional<PostObject> &one) override
    {
        post = one;
        // Same rule here: "reply:-1" is the success callback without a post, as replyAnswers
        // expects for a notice or a non-object answer.
        record(QStringLiteral("reply"), {one ? one->pPostID : -1});
    }
    void postCommentError(const QString &error) override { recordFailure(QStringLiteral("replyError"), error); }
    void getMyThreadSuccessfully(const ThreadList &list, qint32 total) override
    {
        threads = list;
        record(QStringLiteral("threads"), {int(list.size()), total});
    }
    void getMyThreadError(const QString &error) override { recordFailure(QStringLiteral("threadsError"), error); }
    void getSinglePostResult(const PostObject &one) override
    {
        post = one;
        record(QStringLiteral("post"), {one.pPostID});
    }
    void getSinglePostError(const QString &error) override { recordFailure(QStringLiteral("postError"), error); }
};

// Pairs the API method a request is logged under with a call that starts it, so the parameter and
// failure tables can drive every operation by one key.
struct Operation
{
    QString method;
    std::function<void(ForumManager &)> start;
};

// Built once on first use and shared by requestParameters and failureTable; "forumThreads" and
// "threads" both log under accountapi.getMyThreads, so a lookup by method alone cannot tell them
// apart.
const QMap<QString, Operation> &operations()
{
    static const QMap<QString, Operation> table{
        {"forums", {"accountapi.getForums", [](ForumManager &m) { m.getForumCategories(); }}},
        {"subForums", {"accountapi.getSubForums", [](ForumManager &m) { m.getSubForumWithForumID(1); }}},
        {"forumThreads", {"accountapi.getMyThreads", [](ForumManager &m) { m.getThreadForumWithForumID(11, 2); }}},
        {"threads", {"accountapi.getMyThreads", [](ForumManager &m) { m.getThreadsWithType("my", 1); }}},
        {"posts", {"accountapi.getThreadById", [](ForumManager &m) { m.getThreadsByID(LongThread, 3); }}},
        {"post", {"accountapi.getThreadByPostId", [](ForumManager &m) { m.getTheadsByPostID(7005); }}},
        {"like", {"accountapi.like", [](ForumManager &m) { m.likePostThreadWithPostId(7002); }}},
        {"unlike", {"accountapi.unlike", [](ForumManager &m) { m.unlikePostThreadWithPostId(7002); }}},
        {"thread",
         {"accountapi.addThread", [](ForumManager &m) { m.addNewThreadInForumWithID(11, "Title", "Text", false); }}},
        {"reply", {"accountapi.addPost", [](ForumManager &m) { m.postCommentInThreadWithThreadID(504, "R", true); }}},
    };
    return table;
}

} // namespace

class TestForumManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    // One manager serves every test; each test sets its own delegate before starting a request.
    ForumManager m_manager;

    // Points the manager at the recorder, starts the request and waits until the recorder holds
    // calls callbacks in all. The count is cumulative, so a reused recorder needs 2, 3 and so on,
    // as likesAndRefusals passes. QVERIFY returns only from run, so after a timeout the caller's
    // own checks still execute.
    void run(Recorder &recorder, const std::function<void(ForumManager &)> &start, int calls = 1)
    {
        m_manager.setForumManagerDelegate(&recorder);
        start(m_manager);
        QVERIFY(recorder.waitFor(calls));
    }

private slots:
    // Signed in with Token once for the whole suite; the parameter rows expect every request to
    // carry it.
    void initTestCase() { m_site = testsupport::startSignedIn(Token); }
    // After the site is destroyed, QTest::qWait keeps processing events for 100 ms before the
    // suite ends.
    void cleanupTestCase()
    {
        m_site.reset();
        QTest::qWait(100);
    }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // One row per operation with the verb and the full parameter map the site must receive.
    // Numbers travel as text ("forum_id" "11"), the kind "my" becomes "thread" "my-thread", likes
    // and unlikes add "type" "forum_post", and the boolean of a new thread or reply arrives under
    // "subcribe" as "0" or "1".
    void requestParameters_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<Params>("params");
        QTest::newRow("forums") << "forums" << QByteArray("GET")
                                << Params{{"method", "accountapi.getForums"}, {"token", Token}};
        QTest::newRow("subForums") << "subForums" << QByteArray("GET")
                                   << Params{
                                          {"method", "accountapi.getSubForums"}, {"forum_id", "1"}, {"token", Token}};
        QTest::newRow("forumThreads") << "forumThreads" << QByteArray("GET")
                                      << Params{{"method", "accountapi.getMyThreads"},
                                                {"forum_id", "11"},
                                                {"page", "2"},
                                                {"token", Token}};
        QTest::newRow("my threads") << "threads" << QByteArray("GET")
                                    << Params{{"method", "accountapi.getMyThreads"},
                                              {"thread", "my-thread"},
                                              {"page", "1"},
                                              {"token", Token}};
        QTest::newRow("posts") << "posts" << QByteArray("GET")
                               << Params{{"method", "accountapi.getThreadById"},
                                         {"thread_id", QString::number(LongThread)},
                                         {"page", "3"},
                                         {"token", Token}};
        QTest::newRow("post") << "post" << QByteArray("GET")
                              << Params{
                                     {"method", "accountapi.getThreadByPostId"}, {"post_id", "7005"}, {"token", Token}};
        QTest::newRow("like") << "like" << QByteArray("GET")
                              << Params{{"method", "accountapi.like"},
                                        {"type", "forum_post"},
                                        {"item_id", "7002"},
                                        {"token", Token}};
        QTest::newRow("unlike") << "unlike" << QByteArray("GET")
                                << Params{{"method", "accountapi.unlike"},
                                          {"type", "forum_post"},
                                          {"item_id", "7002"},
                                          {"token", Token}};
        QTest::newRow("thread") << "thread" << QByteArray("POST")
                                << Params{{"method", "accountapi.addThread"},
                                          {"forum_id", "11"},
                                          {"title", "Title"},
                                          {"text", "Text"},
                                          {"subcribe", "0"},
                                          {"token", Token}};
        QTest::newRow("reply") << "reply" << QByteArray("POST")
                               << Params{{"method", "accountapi.addPost"},
                                         {"thread_id", "504"},
                                         {"text", "R"},
                                         {"subcribe", "1"},
                                         {"token", Token}};
    }
    void requestParameters()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, verb);
        QFETCH(Params, params);
        Recorder recorder;
        run(recorder, operations().value(operation).start);
        // Requests are looked up by the row's "method" value and the whole map is compared, so an
        // extra or missing parameter fails the row as surely as a wrong value.
        const QList<fixture::Request> sent = m_site->requestsFor(params.value("method"));
        // Exactly one logged request for the method: the row's own call, sent once.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().verb, verb);
        QCOMPARE(sent.first().params, params);
    }

    // "new" asks for new posts; any other kind sends no "thread" at all.
    void threadKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sent"); // empty: no "thread" field
        QTest::newRow("my") << "my"
                            << "my-thread";
        QTest::newRow("new") << "new"
                             << "new";
        QTest::newRow("other") << "all"
                               << "";
    }
    void threadKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sent);
        Recorder recorder;
        run(recorder, [kind](ForumManager &m) { m.getThreadsWithType(kind, 2); });
        const fixture::Request request = m_site->requestsFor("accountapi.getMyThreads").first();
        // hasParam is checked apart from param so an absent "thread" and one sent empty are told
        // apart; for the "all" row both must say absent.
        QCOMPARE(request.hasParam("thread"), !sent.isEmpty());
        QCOMPARE(request.param("thread"), sent);
        QCOMPARE(request.param("page"), QStringLiteral("2"));
    }

    // Four top-level forums come back, and the checks pin how each shape of sub-forum list is
    // read: two entries, null giving no value at all, and [] giving a present, empty list.
    void forumsOfTheSite()
    {
        Recorder recorder;
        run(recorder, [](ForumManager &m) { m.getForumCategories(); });
        QCOMPARE(recorder.calls(), QStringList{"forums:4"});
        const ForumObject &community = recorder.forums.at(0);
        QCOMPARE(community.fSubForumArray->size(), 2);
        // Each forum's count as the site gives it: Meet-ups & Events holds two threads.
        QCOMPARE(community.fSubForumArray->at(1).fTotalThread, 2);
        QVERIFY(community.fSubForumArray->at(0).fTotalThread > 2);
        QVERIFY(!recorder.forums.at(1).fSubForumArray.has_value()); // null
        QVERIFY(recorder.forums.at(2).fSubForumArray && recorder.forums.at(2).fSubForumArray->isEmpty()); // []
        // An empty sub-forum list does not zero the forum's own thread count, which stays at the
        // site's 2.
        QCOMPARE(recorder.forums.at(2).fTotalThread, 2);

        // A forum whose sub-forums the site refuses with a "notice": an empty list.
        Recorder notice;
        // The refusal arrives as the success callback with an empty list, not as subForumsError.
        run(notice, [](ForumManager &m) { m.getSubForumWithForumID(NoticeForum); });
        QCOMPARE(notice.calls(), QStringList{"subForums:0"});
    }

    // A thread answered labelled "text/plain" is read like any other; so is any module's answer.
    void plainTextAnswers()
    {
        Recorder recorder;
        run(recorder, [](ForumManager &m) { m.getThreadsByID(PlainTextThread, 1); });
        QCOMPARE(recorder.calls(), QStringList{"posts:3,3"});

        // Response::text serves a valid JSON body under a plain-text label; the one-entry output
        // array yields "forums:1".
        m_site->scriptNext("accountapi.getForums", fixture::Response::text("{\"output\": [{\"forum_id\": 1}]}"));
        Recorder forums;
        run(forums, [](ForumManager &m) { m.getForumCategories(); });
        QCOMPARE(forums.calls(), QStringList{"forums:1"});
    }

    // The fixture thread holds 25 posts in pages of 10: pages 1 and 2 are full, page 3 holds posts
    // 21 to 25, so 5, and page 4 lies past the end and brings 0, while the total stays 25 on every
    // page. A fresh recorder per page keeps each wait at one call.
    void pagesOfALongThread()
    {
        QStringList pages;
        for (int page = 1; page <= 4; ++page) {
            Recorder recorder;
            run(recorder, [page](ForumManager &m) { m.getThreadsByID(LongThread, page); });
            pages << recorder.calls();
        }
        QCOMPARE(pages, (QStringList{"posts:10,25", "posts:10,25", "posts:5,25", "posts:0,25"}));
    }

    // One post, or no callback at all when the site has none.
    void singlePost()
    {
        Recorder recorder;
        // FirstPostOfLongThread + 4 is the fifth post, logged as 7005, and it must name the long
        // thread.
        run(recorder, [](ForumManager &m) { m.getTheadsByPostID(FirstPostOfLongThread + 4); });
        QCOMPARE(recorder.calls(), QStringList{"post:7005"});
        QCOMPARE(recorder.post->pThreadID, LongThread);

        Recorder missing;
        m_manager.setForumManagerDelegate(&missing);
        m_manager.getTheadsByPostID(MissingPost);
        // With no callback to wait for, the site's request count is polled instead: 2 counts this
        // test's first request plus the one for the missing post. Only then does the 500 ms wait
        // for a callback begin, so it measures silence after the request reached the site.
        QTRY_COMPARE(m_site->requestsFor("accountapi.getThreadByPostId").size(), 2);
        QVERIFY(!missing.waitFor(1, 500));
    }

    // A like counts only when the site took it; a refusal in the answer is an error.
    void likesAndRefusals()
    {
        // One recorder for all four, so run waits for 1, 2, 3 and 4 calls in turn; names keeps the
        // order, so each refusal must arrive as likeError or unlikeError and never as a success.
        Recorder recorder;
        run(recorder, [](ForumManager &m) { m.likePostThreadWithPostId(7004); });
        run(
            recorder, [](ForumManager &m) { m.unlikePostThreadWithPostId(7004); }, 2);
        run(
            recorder, [](ForumManager &m) { m.likePostThreadWithPostId(RefusedLikePost); }, 3);
        run(
            recorder, [](ForumManager &m) { m.unlikePostThreadWithPostId(RefusedLikePost); }, 4);
        QCOMPARE(recorder.names(), (QStringList{"like", "unlike", "likeError", "unlikeError"}));
        QCOMPARE(recorder.calls().first(), QStringLiteral("like:7004"));
    }

    // Undefined leaves the fixture's own answer; any other value is scripted as the next addPost
    // output. A notice object, even one with a post_id, and a non-object both give the success
    // callback without a post, logged "reply:-1".
    void replyAnswers_data()
    {
        QTest::addColumn<QJsonValue>("output"); // undefined: the site's own answer
        QTest::addColumn<QString>("call");
        QTest::newRow("post") << QJsonValue(QJsonValue::Undefined) << "reply:8001";
        QTest::newRow("notice") << QJsonValue(QJsonObject{{"notice", "Too soon"}, {"post_id", 3}}) << "reply:-1";
        QTest::newRow("not an object") << QJsonValue(QJsonArray{1}) << "reply:-1";
    }
    void replyAnswers()
    {
        QFETCH(QJsonValue, output);
        QFETCH(QString, call);
        if (!output.isUndefined())
            m_site->scriptNext("accountapi.addPost", fixture::Response::output(output));
        Recorder recorder;
        run(recorder, [](ForumManager &m) { m.postCommentInThreadWithThreadID(ShortThread, "A reply", true); });
        if (output.isUndefined()) {
            // The site's own post id is not pinned, only that a reply callback came with a post
            // carrying the thread and text that were sent.
            QVERIFY(recorder.calls().first().startsWith(u"reply:"));
            QCOMPARE(recorder.post->pThreadID, ShortThread);
            QCOMPARE(recorder.post->pText, QStringLiteral("A reply"));
            return;
        }
        QCOMPARE(recorder.calls(), QStringList{call});
    }

    // Each malformed output must still end in one callback for run's wait, but with no post; only
    // the fixture's own answer yields a post, with a positive thread id.
    void newThreadAnswers_data()
    {
        QTest::addColumn<QJsonValue>("output");
        QTest::addColumn<bool>("post");
        QTest::newRow("site") << QJsonValue(QJsonValue::Undefined) << true;
        QTest::newRow("empty list") << QJsonValue(QJsonObject{{"thread", QJsonArray()}}) << false;
        QTest::newRow("null thread") << QJsonValue(QJsonObject{{"thread", QJsonValue::Null}}) << false;
        QTest::newRow("empty output") << QJsonValue(QJsonObject()) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
    }
    void newThreadAnswers()
    {
        QFETCH(QJsonValue, output);
        QFETCH(bool, post);
        if (!output.isUndefined())
            m_site->scriptNext("accountapi.addThread", fixture::Response::output(output));
        Recorder recorder;
        run(recorder,
            [](ForumManager &m) { m.addNewThreadInForumWithID(SubForumWithThreads, "A title", "A message", true); });
        QCOMPARE(recorder.post.has_value(), post);
        if (post)
            QVERIFY(recorder.post->pThreadID > 0);
    }

    // The answer goes to the delegate of the moment the request was sent, and to nobody once that
    // delegate is gone.
    void answersReachTheDelegateThatAsked()
    {
        Recorder asker;
        Recorder later;
        m_manager.setForumManagerDelegate(&asker);
        m_manager.getForumCategories();
        m_manager.setForumManagerDelegate(&later);
        QVERIFY(asker.waitFor(1));
        QVERIFY(later.calls().isEmpty());

        auto *gone = new Recorder;
        // A 200 ms delay on an empty forum list keeps the answer in flight while gone is deleted
        // and later takes its place.
        fixture::Response slow = fixture::Response::output(QJsonArray());
        slow.delayMs = 200;
        m_site->scriptNext("accountapi.getForums", slow);
        m_manager.setForumManagerDelegate(gone);
        m_manager.getForumCategories();
        delete gone;
        m_manager.setForumManagerDelegate(&later);
        QTRY_VERIFY(testsupport::clientIdle()); // the answer arrives and finds nobody
        QVERIFY(later.calls().isEmpty());
    }

    // One set of rows per operation and failure kind; "post" alone carries extra arguments, false
    // and Outcome::Ignored, and failureTable handles its not-an-object failure on its own.
    void failureTable_data()
    {
        using testsupport::Outcome;
        testsupport::addFailureRows({{QStringLiteral("forums")},
                                     {QStringLiteral("subForums")},
                                     {QStringLiteral("forumThreads")},
                                     {QStringLiteral("threads")},
                                     {QStringLiteral("posts")},
                                     {QStringLiteral("post"), false, Outcome::Ignored},
                                     {QStringLiteral("like")},
                                     {QStringLiteral("unlike")},
                                     {QStringLiteral("thread")},
                                     {QStringLiteral("reply")}});
    }
    void failureTable()
    {
        QFETCH(QString, operation);
        QFETCH(testsupport::Failure, failure);
        const Operation &test = operations()[operation];
        Recorder recorder;
        m_manager.setForumManagerDelegate(&recorder);
        // For "post", a not-an-object answer must produce no callback at all, so the recorder is
        // checked for silence instead of for an error callback.
        if (operation == u"post" && failure == testsupport::Failure::NotAnObject) {
            // An answer without a post makes no callback.
            testsupport::FailureScene scene(*m_site, test.method, failure);
            test.start(m_manager);
            testsupport::verifyFailure(recorder, testsupport::Outcome::Ignored, {Token});
            return;
        }
        // Every other row expects the error callback named operation plus "Error": "forumThreads"
        // gives "forumThreadsError" and "post" gives "postError", matching the names Recorder
        // logs.
        testsupport::runFailureRow(
            *m_site, test.method, recorder, [&] { test.start(m_manager); }, {Token},
            operation + QStringLiteral("Error"));
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestForumManager)
#include "tst_forummanager.moc"
