// FeedManager against the fixture site: what each operation sends, how each answer (and each kind
// of failure) reaches the delegate, and that answers only reach the delegate that asked.

#include "core/config.h"
#include "feed/feedmanager.h"
#include "feedtests.h"
#include "fixture-site/demodata.h"
#include "platform/paths.h"
#include "support/delegaterecorder.h"
#include "support/failuretable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <functional>

namespace {

// The token the fixture site is signed in with; requestShapes takes it out of each request's
// parameters and checks it alone, and failureTable gives it to runFailureRow as the secret that
// error texts must not contain.
const QString Token = QStringLiteral("feed-test-token-7f3a");

// One object set as all three delegates by useDelegate: each success callback records its name
// with a count, id or 0/1 flag and each error callback its name with the text, giving entries such
// as "feeds:10" or "likeError:x" that the tests compare.
class Recorder : public QObject,
                 public testsupport::DelegateRecorder,
                 public FeedDelegate,
                 public ProfileFeedDelegate,
                 public FeedCellManagerDelegate
{
public:
    // Holds the last list from either the home-feed or the wall callback; each delivery replaces
    // it, so demoFeedPages reads it after every page.
    FeedList feeds;
    // Holds the last comment list delivered; commentRoundTrip reads its last entry to see how the
    // site stored a new comment.
    CommentList comments;

    void getFeedsFromWebserviceSuccessfullyWith(const FeedList &list) override
    {
        feeds = list;
        record(QStringLiteral("feeds"), {int(list.size())});
    }
    void getFeedsFromWebserviceError(const QString &error) override
    {
        recordFailure(QStringLiteral("feedsError"), error);
    }
    void getFeedWithFeedIDSuccessfullyWith(const std::shared_ptr<Feed> &feed) override
    {
        // A Feed without fID records -1, so "item:3" in answers means the parser read feed_id 3.
        record(QStringLiteral("item"), {feed->fID.value_or(-1)});
    }
    void getFeedWithFeedIDError(const QString &error) override { recordFailure(QStringLiteral("itemError"), error); }
    void getFeedForProfileWithUserIDSuccessfully(const FeedList &list) override
    {
        feeds = list;
        record(QStringLiteral("wall"), {int(list.size())});
    }
    void getFeedForProfileWithUserIDError(const QString &error) override
    {
        recordFailure(QStringLiteral("wallError"), error);
    }
    // The bool is recorded as 0 or 1, so "like:1" means the manager reported the item as liked.
    void getLikeButtonStatusSuccessfully(bool liked) override { record(QStringLiteral("like"), {int(liked)}); }
    void getLikeButtonStatusError(const QString &error) override { recordFailure(QStringLiteral("likeError"), error); }
    void getUnlikeButtonStatusSuccessfully(bool unliked) override { record(QStringLiteral("unlike"), {int(unliked)}); }
    void getUnlikeButtonStatusError(const QString &error) override
    {
        recordFailure(QStringLiteral("unlikeError"), error);
    }
    void getCommentsForFeedSuccessfully(const CommentList &list) override
    {
        comments = list;
        record(QStringLiteral("comments"), {int(list.size())});
    }
    void getCommentsForFeedError(const QString &error) override
    {
        recordFailure(QStringLiteral("commentsError"), error);
    }
    void insertCommentIntoFeedSuccessfully(bool inserted) override
    {
        record(QStringLiteral("comment"), {int(inserted)});
    }
    void insertCommentIntoFeedError(const QString &error) override
    {
        recordFailure(QStringLiteral("commentError"), error);
    }
    // Deletion brings no value, so only the name is recorded.
    void deleteFeedWithFeedIDSuccessfully() override { record(QStringLiteral("deleted")); }
    void deleteFeedWithFeedIDError(const QString &error) override
    {
        recordFailure(QStringLiteral("deleteError"), error);
    }
};

// A screen that only follows members' walls: every other callback keeps its empty default.
class WallOnly : public QObject, public ProfileFeedDelegate
{
public:
    // Each wall error text received, so the test can count that exactly one error reached this
    // delegate.
    QStringList calls;
    // The only callback overridden: the test shows a failed wall request reaches a delegate that
    // implements nothing else.
    void getFeedForProfileWithUserIDError(const QString &error) override { calls << error; }
};

using feedtests::Params;

// Pairs the API method an operation sends with a call that starts it, so each data table can name
// operations by short keys.
struct Operation
{
    QString method; // the API method it sends
    // Starts the operation on the given manager with fixed arguments that requestShapes_data's
    // expected parameters must match.
    std::function<void(FeedManager &)> start;
};

// Every operation, by the name the tables below use.
const QHash<QString, Operation> &operations()
{
    // Built once on first use. For example "home" passes 55 and page 2, yet the expected
    // parameters hold only page "2"; "like" and "comments" both pass item 4 with pages_comment,
    // but only the comment list is expected to send type "pages". A key missing here makes value()
    // return an Operation with an empty start, and calling it throws std::bad_function_call.
    static const QHash<QString, Operation> table{
        {QStringLiteral("home"),
         {QStringLiteral("accountapi.getFeed"), [](FeedManager &m) { m.getFeedsFromWebserviceWith(55, 2); }}},
        {QStringLiteral("wall"),
         {QStringLiteral("accountapi.getFeed"), [](FeedManager &m) { m.getFeedForProfileWithUserID(7, 3); }}},
        {QStringLiteral("item"),
         {QStringLiteral("accountapi.getItem"),
          [](FeedManager &m) { m.getFeedWithFeedID(12, QStringLiteral("photo")); }}},
        {QStringLiteral("like"),
         {QStringLiteral("accountapi.like"),
          [](FeedManager &m) { m.isLikeButtonPressedCompletelyWithFeedID(4, QStringLiteral("pages_comment")); }}},
        {QStringLiteral("unlike"),
         {QStringLiteral("accountapi.unlike"),
          [](FeedManager &m) { m.unlikeRequestCompletelyWithFeedID(4, QStringLiteral("video")); }}},
        {QStringLiteral("comments"),
         {QStringLiteral("accountapi.getFeedComments"),
          [](FeedManager &m) { m.getCommentsForFeedWithItemID(4, QStringLiteral("pages_comment"), 2); }}},
        {QStringLiteral("blog comments"),
         {QStringLiteral("accountapi.getFeedComments"),
          [](FeedManager &m) { m.getCommentsForFeedWithItemID(9, QStringLiteral("blog"), 1); }}},
        {QStringLiteral("comment"),
         {QStringLiteral("accountapi.comment"),
          [](FeedManager &m) {
              // The text holds '&', quotes, a line break, a non-ASCII letter, '+', '=' and '?',
              // which all carry meaning in form encoding; requestShapes expects the site to decode
              // exactly this text.
              m.insertCommentIntoFeedWithItemId(4, QStringLiteral("music_song"),
                                                QStringLiteral("Nice & \"quoted\"\nline \u00fc +=?"));
          }}},
        {QStringLiteral("delete"),
         {QStringLiteral("accountapi.deleteFeed"),
          [](FeedManager &m) { m.deleteFeedWithFeedId(4, QStringLiteral("photo")); }}},
    };
    return table;
}

// The error callback's name in Recorder's calls for each operation.
QString errorName(const QString &operation)
{
    // "blog comments" has no entry; failureTable_data names no row for it, so it is never looked
    // up here.
    static const QHash<QString, QString> names{
        {QStringLiteral("home"), QStringLiteral("feedsError")},
        {QStringLiteral("wall"), QStringLiteral("wallError")},
        {QStringLiteral("item"), QStringLiteral("itemError")},
        {QStringLiteral("like"), QStringLiteral("likeError")},
        {QStringLiteral("unlike"), QStringLiteral("unlikeError")},
        {QStringLiteral("comments"), QStringLiteral("commentsError")},
        {QStringLiteral("comment"), QStringLiteral("commentError")},
        {QStringLiteral("delete"), QStringLiteral("deleteError")},
    };
    // An unknown name yields an empty QString.
    return names.value(operation);
}

} // namespace

// Shares one FeedManager and one fixture site across all test functions; each test sets the
// delegates it needs before starting a request.
class TestFeedManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    // Lives for the whole run, so delegates set in one test stay set until the next setter call.
    FeedManager m_manager;

    // Makes the recorder every delegate, so whichever callback the manager chooses lands in one
    // recorded list.
    void useDelegate(Recorder *recorder)
    {
        m_manager.setFeedDelegate(recorder);
        m_manager.setProfileFeedDelegate(recorder);
        m_manager.setFeedCellManagerDelegate(recorder);
    }

    // Wraps a literal as bytes, so answers_data rows read as plain JSON texts.
    static QByteArray json(const char *text) { return QByteArray(text); }

private slots:
    // Signs in once with Token for the whole run, so every request the manager sends in later
    // tests is expected to carry that token.
    void initTestCase() { m_site = testsupport::startSignedIn(Token); }

    // Runs before each test function and each data row; the row fails unless quietSite returns
    // true for the shared site.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // Each row names an operation, the HTTP verb it must use and every parameter it must send
    // except the token.
    void requestShapes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<Params>("params");

        QTest::addRow("home feed sends the page only")
            << "home" << QByteArray("GET") << Params{{"method", "accountapi.getFeed"}, {"page", "2"}};
        QTest::addRow("member wall") << "wall" << QByteArray("GET")
                                     << Params{{"method", "accountapi.getFeed"}, {"page", "3"}, {"user_id", "7"}};
        QTest::addRow("single item") << "item" << QByteArray("GET")
                                     << Params{
                                            {"method", "accountapi.getItem"}, {"type_id", "photo"}, {"item_id", "12"}};
        QTest::addRow("like keeps pages_comment")
            << "like" << QByteArray("GET")
            << Params{{"method", "accountapi.like"}, {"item_id", "4"}, {"type", "pages_comment"}};
        QTest::addRow("unlike") << "unlike" << QByteArray("GET")
                                << Params{{"method", "accountapi.unlike"}, {"item_id", "4"}, {"type", "video"}};
        // Unlike the like row above, the comment list turns pages_comment into type "pages".
        QTest::addRow("comment list asks pages for pages_comment")
            << "comments" << QByteArray("GET")
            << Params{{"method", "accountapi.getFeedComments"}, {"item_id", "4"}, {"type", "pages"}, {"page", "2"}};
        QTest::addRow("comment list of another type")
            << "blog comments" << QByteArray("GET")
            << Params{{"method", "accountapi.getFeedComments"}, {"item_id", "9"}, {"type", "blog"}, {"page", "1"}};
        // The expected comment is the typed text, so the check is on decoded parameters, not on
        // the encoded bytes.
        QTest::addRow("comment text as typed")
            << "comment" << QByteArray("POST")
            << Params{{"method", "accountapi.comment"},
                      {"item_id", "4"},
                      {"type", "music_song"},
                      {"comment", QStringLiteral("Nice & \"quoted\"\nline \u00fc +=?")}};
        QTest::addRow("delete") << "delete" << QByteArray("POST")
                                << Params{{"method", "accountapi.deleteFeed"}, {"item_id", "4"}, {"type_id", "photo"}};
    }

    void requestShapes()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, verb);
        QFETCH(Params, params);

        Recorder recorder;
        useDelegate(&recorder);
        operations().value(operation).start(m_manager);
        // Waiting for the one delegate callback ensures the site has received and recorded the
        // request; which callback it was is not checked here.
        QTRY_COMPARE(recorder.calls().size(), 1);

        // Requests are found by their method parameter; exactly one means the operation sent no
        // second request.
        const QList<fixture::Request> requests = m_site->requestsFor(params.value(QStringLiteral("method")));
        QCOMPARE(requests.size(), 1);
        const fixture::Request &request = requests.first();
        QCOMPARE(request.verb, verb);
        QCOMPARE(request.path, QStringLiteral("/api.php"));
        // A GET must have no body; a POST must be form encoded with an empty query, so each
        // parameter travels in one place only.
        if (verb == "GET") {
            QVERIFY(request.body.isEmpty());
        } else {
            QVERIFY(request.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
            QVERIFY(request.query.isEmpty());
        }
        // The token is removed and checked on its own, so the remaining parameters must equal the
        // row with nothing extra.
        Params sent = request.params;
        QCOMPARE(sent.take(QStringLiteral("token")), Token);
        QCOMPARE(sent, params);
    }

    // Each row scripts one JSON answer for an operation and names the single recorded entry it
    // must cause.
    void answers_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected");

        // The like result is the truth of "output"."like"; anything else is NO.
        QTest::addRow("like true") << "like" << json(R"({"output": {"like": true}})") << "like:1";
        // "like": false counts as a refusal and reaches the error callback with Api::RefusedText,
        // not the success callback with 0.
        QTest::addRow("like false") << "like" << json(R"({"output": {"like": false}})")
                                    << "likeError:" + Api::RefusedText;
        QTest::addRow("like as text") << "like" << json(R"({"output": {"like": "1"}})") << "like:1";
        // A missing flag, or an output that is not an object, reaches the success callback with
        // NO, unlike an explicit false.
        QTest::addRow("like missing") << "like" << json(R"({"output": {}})") << "like:0";
        QTest::addRow("like output not an object") << "like" << json(R"({"output": [true]})") << "like:0";
        // A top-level "error" reaches the error callback carrying its own text.
        QTest::addRow("like refused") << "like" << json(R"({"error": "x"})") << "likeError:x";
        // Unlike, comment and delete take any JSON that carries no refusal as success.
        QTest::addRow("unlike any output") << "unlike" << json(R"({"output": "whatever"})") << "unlike:1";
        QTest::addRow("unlike without output") << "unlike" << json("{}") << "unlike:1";
        QTest::addRow("unlike array answer") << "unlike" << json("[1, 2]") << "unlike:1";
        // A refusal inside "output" counts too, and its text is passed on.
        QTest::addRow("comment refused") << "comment" << json(R"({"output": {"error": "no"}})") << "commentError:no";
        // An output of false is a refusal reported with Api::RefusedText.
        QTest::addRow("delete refused") << "delete" << json(R"({"output": false})")
                                        << "deleteError:" + Api::RefusedText;
        // Pages: an empty or malformed "output" is an empty page, not a failure.
        QTest::addRow("home empty page") << "home" << json(R"({"output": []})") << "feeds:0";
        QTest::addRow("home output object") << "home" << json(R"({"output": {"feed_id": 1}})") << "feeds:0";
        QTest::addRow("home without output") << "home" << json("{}") << "feeds:0";
        // The element 7 is not an object and is skipped while the object is kept, so the page has
        // one feed.
        QTest::addRow("home bad element") << "home" << json(R"({"output": [7, {"feed_id": 3}]})") << "feeds:1";
        QTest::addRow("wall output text") << "wall" << json(R"({"output": "x"})") << "wall:0";
        QTest::addRow("item object") << "item" << json(R"({"output": {"feed_id": 3}})") << "item:3";
        // For a single item, an output that is not an object fails with this fixed text instead of
        // giving an empty result.
        QTest::addRow("item not an object")
            << "item" << json(R"({"output": []})") << "itemError:The site sent no item.";
        // The 5 is skipped, leaving two comments.
        QTest::addRow("comments") << "comments" << json(R"({"output": [{"text": "a"}, 5, {"text": "b"}]})")
                                  << "comments:2";
        QTest::addRow("comments output null") << "comments" << json(R"({"output": null})") << "comments:0";
    }

    void answers()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);

        const Operation &op = operations().value(operation);
        // Scripts the next answer for this method before starting, so the manager receives exactly
        // this body with status 200.
        m_site->scriptNext(op.method, fixture::Response::text(answer, 200, "application/json"));
        Recorder recorder;
        useDelegate(&recorder);
        op.start(m_manager);
        // Compares the whole list, so an extra callback, such as success and error both, fails the
        // row.
        QTRY_COMPARE(recorder.calls(), QStringList{expected});
    }

    // Every failure reaches the operation's error method once, with a text that names no secret;
    // a JSON answer that holds no result reaches the method its operation's rule names.
    void failureTable_data()
    {
        using testsupport::Outcome;
        // Every operation key except "blog comments", which sends the same method as "comments".
        testsupport::addFailureRows({{QStringLiteral("home")},
                                     {QStringLiteral("wall")},
                                     {QStringLiteral("item")},
                                     {QStringLiteral("like")},
                                     {QStringLiteral("unlike")},
                                     {QStringLiteral("comments")},
                                     {QStringLiteral("comment")},
                                     {QStringLiteral("delete")}});
    }

    void failureTable()
    {
        QFETCH(QString, operation);
        const Operation &op = operations().value(operation);
        Recorder recorder;
        useDelegate(&recorder);
        // Passes the site, the method whose answer is scripted, the recorder, a lambda that starts
        // the operation, the token as the secret, and the expected error callback's name.
        testsupport::runFailureRow(
            *m_site, op.method, recorder, [&] { op.start(m_manager); }, {Token}, errorName(operation));
    }

    void wallErrorReachesAProfileOnlyDelegate()
    {
        // A 500 answer with a non-JSON body makes the wall request fail.
        m_site->scriptNext(QStringLiteral("accountapi.getFeed"), fixture::Response::text("oops", 500));
        WallOnly wall;
        // Only the profile delegate is replaced, so the error must arrive at WallOnly.
        m_manager.setProfileFeedDelegate(&wall);
        m_manager.getFeedForProfileWithUserID(3, 1);
        QTRY_COMPARE(wall.calls.size(), 1);
    }

    // The demo feed pages through its items and ends with an empty page.
    void demoFeedPages()
    {
        Recorder recorder;
        useDelegate(&recorder);
        // Collects ids across both pages; 20 distinct ids from two pages of 10 show the pages do
        // not repeat items.
        QSet<qint32> seen;
        for (int page = 1; page <= 2; ++page) {
            // Clearing first makes each wait see this page's own callback.
            recorder.clear();
            m_manager.getFeedsFromWebserviceWith(1, page);
            QTRY_COMPARE(recorder.calls().size(), 1);
            QCOMPARE(recorder.calls().first(), QStringLiteral("feeds:10"));
            for (const std::shared_ptr<Feed> &feed : std::as_const(recorder.feeds))
                seen.insert(feed->fID.value_or(-1));
        }
        QCOMPARE(seen.size(), 20);

        recorder.clear();
        // Page 1000 lies past the demo items and must come back as an empty page, not an error.
        m_manager.getFeedsFromWebserviceWith(1, 1000);
        QTRY_COMPARE(recorder.calls(), QStringList{QStringLiteral("feeds:0")});
    }

    // The demo site records a like once: a second like is refused ("like": false), and after an
    // unlike the item can be liked again.
    void likesOnTheDemoSite()
    {
        Recorder recorder;
        useDelegate(&recorder);
        const QString photo = QStringLiteral("photo");
        // Each call waits for its own callback before the next starts, so the site sees like,
        // like, unlike, like in that order.
        m_manager.isLikeButtonPressedCompletelyWithFeedID(50001, photo);
        QTRY_COMPARE(recorder.calls().size(), 1);
        m_manager.isLikeButtonPressedCompletelyWithFeedID(50001, photo);
        QTRY_COMPARE(recorder.calls().size(), 2);
        m_manager.unlikeRequestCompletelyWithFeedID(50001, photo);
        QTRY_COMPARE(recorder.calls().size(), 3);
        m_manager.isLikeButtonPressedCompletelyWithFeedID(50001, photo);
        QTRY_COMPARE(recorder.calls().size(), 4);
        QCOMPARE(recorder.calls(), (QStringList{"like:1", "likeError:" + Api::RefusedText, "unlike:1", "like:1"}));
    }

    // A comment with quotes, a line break and non-ASCII letters comes back as the site keeps it
    // (its own form, which the screens decode to what was typed), not altered on the way.
    void commentRoundTrip()
    {
        Recorder recorder;
        useDelegate(&recorder);
        // Quotes, '&', a line break, a non-ASCII letter and '+' together, so any re-encoding on
        // the way would change the stored text.
        const QString text = QStringLiteral("Caf\u00e9 \"au lait\" & more\nsecond line +1");
        m_manager.insertCommentIntoFeedWithItemId(777, QStringLiteral("pages_comment"), text);
        QTRY_COMPARE(recorder.calls(), QStringList{QStringLiteral("comment:1")});

        recorder.clear();
        m_manager.getCommentsForFeedWithItemID(777, QStringLiteral("pages_comment"), 1);
        QTRY_COMPARE(recorder.calls().size(), 1);
        QVERIFY(!recorder.comments.isEmpty());
        // fixture::storedForm gives the text as the site keeps it; equality shows nothing else
        // altered it in between.
        QCOMPARE(recorder.comments.last()->cContent, fixture::storedForm(text));
    }

    // A screen that set itself later never receives an earlier screen's answer, and a screen that
    // is gone receives nothing.
    void answersGoToTheDelegateThatAsked_data()
    {
        // Whether the first recorder is destroyed while its answer is still pending.
        QTest::addColumn<bool>("destroyFirst");
        QTest::addRow("first delegate alive") << false;
        QTest::addRow("first delegate destroyed") << true;
    }

    void answersGoToTheDelegateThatAsked()
    {
        QFETCH(bool, destroyFirst);

        // Scripted in order for the same method: the first request gets liked after 300 ms, the
        // second a refusal after 600 ms, so the first answer arrives after the second delegate is
        // set.
        fixture::Response slow = fixture::Response::output(QJsonObject{{"like", true}});
        slow.delayMs = 300;
        fixture::Response slower = fixture::Response::output(QJsonObject{{"like", false}});
        slower.delayMs = 600;
        m_site->scriptNext(QStringLiteral("accountapi.like"), slow);
        m_site->scriptNext(QStringLiteral("accountapi.like"), slower);

        auto first = std::make_unique<Recorder>();
        useDelegate(first.get());
        m_manager.isLikeButtonPressedCompletelyWithFeedID(1, QStringLiteral("photo"));
        // Waiting until the site has the first request ensures it took the slow answer before the
        // second delegate is set.
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.like")).size(), 1);

        Recorder second;
        useDelegate(&second);
        m_manager.isLikeButtonPressedCompletelyWithFeedID(2, QStringLiteral("photo"));
        // Destroying the first recorder here checks the manager does not call into a delegate that
        // is gone.
        if (destroyFirst)
            first.reset();

        // The second delegate gets only its own refusal, never the first request's liked answer.
        QTRY_COMPARE(second.calls(), QStringList{"likeError:" + Api::RefusedText});
        // Once the 600 ms answer has arrived, the 300 ms one has too, so a live first recorder
        // must hold exactly its own answer.
        if (first)
            QCOMPARE(first->calls(), QStringList{QStringLiteral("like:1")});
        QCOMPARE(second.calls().size(), 1);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestFeedManager)
#include "tst_feedmanager.moc"
