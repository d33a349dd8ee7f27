// ShareManager against the fixture site: the two share requests as the site receives them and
// how their answers are read.

#include "core/entitystore.h"
#include "feed/sharemanager.h"
#include "feedtests.h"
#include "support/delegaterecorder.h"
#include "support/failuretable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString Token = QStringLiteral("share-test-token-55d0");

// Turns each ShareManager delegate callback into an entry in the recorder's call list, such as
// "yours:1" or "friendsError:x", as the comparisons below expect; successes go through record and
// errors through recordFailure with the error text.
class ShareRecorder : public QObject, public testsupport::DelegateRecorder, public ShareManagerDeleagate
{
public:
    // Holds the last list that getFriendsSuccessfullyWith delivered. The call entry records only
    // the count, so friendList reads the users' fields from here.
    UserList friends;

    // The taken flag is stored as 0 or 1, so an accepted own-wall share reads "yours:1" and a
    // share that was not taken reads "yours:0".
    void shareFeedToYourWallSuccessfully(bool taken) override { record(QStringLiteral("yours"), {int(taken)}); }
    void shareFeedToYourWallError(const QString &error) override { recordFailure(QStringLiteral("yoursError"), error); }
    void shareFeedOnFriendsWallSuccessfully(bool taken) override { record(QStringLiteral("friends"), {int(taken)}); }
    void shareFeedOnFriendsWallError(const QString &error) override
    {
        recordFailure(QStringLiteral("friendsError"), error);
    }
    void getFriendsSuccessfullyWith(const UserList &list) override
    {
        friends = list;
        // Only the size goes into the call entry: a list of two users records "friendList:2".
        record(QStringLiteral("friendList"), {int(list.size())});
    }
    void getFriendsError(const QString &error) override { recordFailure(QStringLiteral("friendListError"), error); }
    void shareFeedToEmailSuccessfully() override { record(QStringLiteral("email")); }
    void shareFeedToEmailError(const QString &error) override { recordFailure(QStringLiteral("emailError"), error); }
};

// Builds a User in the shared EntityStore with the given id, or with no id when given nullopt;
// friendsWallRequest uses it to fill SelectedFriends.
std::shared_ptr<User> member(std::optional<qint32> id)
{
    auto user = EntityStore::shared().create<User>();
    user->uID = id;
    return user;
}

using feedtests::Params;

} // namespace

class TestShareManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    // One ShareManager is kept for every test function. Each test points it at its own local
    // recorder before starting a request, so answers reach only that test's recorder.
    ShareManager m_manager;

    // Returns the first postShare request the site recorded. value(0) gives a default Request when
    // none arrived, so the field checks then fail instead of reading past the list.
    fixture::Request lastShare() const { return m_site->requestsFor(QStringLiteral("accountapi.postShare")).value(0); }

private slots:
    // Signs in once for the whole run; every request below is expected to carry Token.
    void initTestCase() { m_site = testsupport::startSignedIn(Token); }

    // Runs before every test function and data row, and aborts the row when quietSite does not
    // report true.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void ownWallRequest()
    {
        ShareRecorder recorder;
        m_manager.setShareManagerDelegate(&recorder);
        // The arguments are post type 1, a one-blank comment, parent feed 31, the feed entry id
        // 999 and the module "photo". The expected parameters below show which of these are sent.
        m_manager.shareFeedOnYourWallWithPostType(1, QStringLiteral(" "), 31, 999, QStringLiteral("photo"));
        // Waits until the delegate has heard exactly one answer, so the request has reached the
        // site before it is read.
        QTRY_COMPARE(recorder.calls().size(), 1);

        const fixture::Request request = lastShare();
        QCOMPARE(request.verb, QByteArray("POST"));
        // An own-wall share goes out as a url-encoded form with no multipart parts. The friends'
        // wall share differs from this.
        QVERIFY(request.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        QVERIFY(request.parts.isEmpty());
        // The feed entry's id (999) is not sent; one blank is a comment like any other.
        const Params expected{{"method", "accountapi.postShare"},
                              {"token", Token},
                              {"post_content", " "},
                              {"post_type", "1"},
                              {"parent_feed_id", "31"},
                              {"parent_module_id", "photo"}};
        // The whole map is compared, so an extra or missing parameter fails the row, not just a
        // wrong value.
        QCOMPARE(request.params, expected);
    }

    // chosen lists friend ids, where -1 stands for a friend without an id; sent is the set of ids
    // expected in the JSON field, already in the order ids.sort() gives.
    void friendsWallRequest_data()
    {
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QStringList>("sent");
        // The strings sort lexically, so 5, 12 and 13 are expected as "12", "13", "5".
        QTest::addRow("three friends") << QList<int>{5, 12, 13} << QStringList{"12", "13", "5"};
        QTest::addRow("none chosen") << QList<int>{} << QStringList{};
        // member(-1) gets nullopt, so only "8" is expected in the field.
        QTest::addRow("a friend without an id is left out") << QList<int>{-1, 8} << QStringList{"8"};
    }

    void friendsWallRequest()
    {
        QFETCH(QList<int>, chosen);
        QFETCH(QStringList, sent);

        SelectedFriends friends;
        for (qsizetype row = 0; row < chosen.size(); ++row) {
            const int id = chosen.at(row);
            // The keys are the row numbers as strings ("0", "1", …). Negative ids become users
            // with no uID.
            friends.insert(QString::number(row), member(id < 0 ? std::nullopt : std::optional<qint32>(id)));
        }
        ShareRecorder recorder;
        m_manager.setShareManagerDelegate(&recorder);
        m_manager.shareFeedOnFriendsWallWithPostType(2, QStringLiteral("Look at this"), 40, QStringLiteral("blog"),
                                                     friends);
        // The fixture's default answer must be read as taken, giving exactly one "friends:1".
        QTRY_COMPARE(recorder.calls(), QStringList{QStringLiteral("friends:1")});

        const fixture::Request request = lastShare();
        QCOMPARE(request.verb, QByteArray("POST"));
        // With friends attached, the share is sent as multipart/form-data.
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data"));
        Params fields = request.params;
        // take removes "friends" from the copy so the remaining fields can be compared exactly;
        // its value is the JSON text checked below.
        const QString friendsField = fields.take(QStringLiteral("friends"));
        const Params expected{{"method", "accountapi.postShare"}, {"token", Token},
                              {"post_content", "Look at this"},   {"post_type", "2"},
                              {"parent_feed_id", "40"},           {"parent_module_id", "blog"}};
        QCOMPARE(fields, expected);

        const fixture::Part *part = request.part(QStringLiteral("friends"));
        QVERIFY(part);
        // The friends list is sent as a plain form field, not as a file part.
        QVERIFY(part->fileName.isEmpty());
        QJsonParseError error;
        // The field must parse as a JSON array whose entries are all strings. The error text is
        // shown when it does not parse.
        const QJsonDocument document = QJsonDocument::fromJson(friendsField.toUtf8(), &error);
        QVERIFY2(document.isArray(), qPrintable(error.errorString()));
        QStringList ids;
        for (const QJsonValue &id : document.array()) {
            QVERIFY(id.isString());
            ids.append(id.toString());
        }
        // Sorted because the order of the ids in the array is not checked. For the first row this
        // turns any order into "12", "13", "5".
        ids.sort();
        QCOMPARE(ids, sent);
    }

    // Own wall: only a null "output" means the share was taken; a refusal fails either share.
    void answers_data()
    {
        // ownWall picks which share is started, answer and status are what the site returns, and
        // expected is the single call the recorder must hold.
        QTest::addColumn<bool>("ownWall");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");

        QTest::addRow("own wall, output null") << true << QByteArray(R"({"output": null})") << 200 << "yours:1";
        QTest::addRow("own wall, output object") << true << QByteArray(R"({"output": {"id": 3}})") << 200 << "yours:0";
        QTest::addRow("own wall, refused")
            << true << QByteArray(R"({"output": {"error": "recently"}})") << 200 << "yoursError:recently";
        // A false output counts as a refusal and carries Api::RefusedText as its error.
        QTest::addRow("own wall, output false")
            << true << QByteArray(R"({"output": false})") << 200 << "yoursError:" + Api::RefusedText;
        QTest::addRow("own wall, output empty array") << true << QByteArray(R"({"output": []})") << 200 << "yours:0";
        QTest::addRow("own wall, no output") << true << QByteArray("{}") << 200 << "yours:0";
        // A body that is not JSON fails the share with an empty error text.
        QTest::addRow("own wall, not JSON") << true << QByteArray("Shared!") << 200 << "yoursError:";
        // A 500 fails the share even when its body would count as taken with a 200.
        QTest::addRow("own wall, 500") << true << QByteArray(R"({"output": null})") << 500 << "yoursError:";
        // For a friends' wall share, any JSON answer without an error counts as taken.
        QTest::addRow("friends, any JSON") << false << QByteArray(R"({"output": {"id": 3}})") << 200 << "friends:1";
        QTest::addRow("friends, refused")
            << false << QByteArray(R"({"output": {"error": "x"}})") << 200 << "friendsError:x";
        // A top-level array with no "output" still counts as taken.
        QTest::addRow("friends, no output") << false << QByteArray("[]") << 200 << "friends:1";
        QTest::addRow("friends, not JSON") << false << QByteArray("ok") << 200 << "friendsError:";
        QTest::addRow("friends, 403") << false << QByteArray("{}") << 403 << "friendsError:";
    }

    void answers()
    {
        QFETCH(bool, ownWall);
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, expected);

        // The next postShare request gets this body and status instead of the fixture's own
        // answer.
        m_site->scriptNext(QStringLiteral("accountapi.postShare"),
                           fixture::Response::text(answer, status, "application/json"));
        ShareRecorder recorder;
        m_manager.setShareManagerDelegate(&recorder);
        if (ownWall)
            m_manager.shareFeedOnYourWallWithPostType(1, QStringLiteral("c"), 1, 1, QStringLiteral("photo"));
        else
            m_manager.shareFeedOnFriendsWallWithPostType(2, QStringLiteral("c"), 1, QStringLiteral("photo"), {});
        QTRY_COMPARE(recorder.calls().size(), 1);
        // Checks the one recorded call against the row's expected text; Token is passed along to
        // the helper.
        feedtests::verifyCall(recorder.calls().first(), expected, Token);
    }

    // Each operation meets every failure of the table; any JSON answer counts for all of them.
    void failureTable_data()
    {
        using testsupport::Outcome;
        // Adds one "operation" column and a row for each of these four operations combined with
        // the failures from testsupport's table.
        testsupport::addFailureRows({{QStringLiteral("own wall")},
                                     {QStringLiteral("friend's wall")},
                                     {QStringLiteral("friends")},
                                     {QStringLiteral("email")}});
    }

    void failureTable()
    {
        QFETCH(QString, operation);
        // Each operation is tied to the API method the site sees, the error callback name the
        // recorder should get, and a function that starts it on the manager.
        struct Case
        {
            QString method;
            QString errorName;
            std::function<void(ShareManager &)> start;
        };
        // Static, so the table is built once and reused for every data row.
        static const QHash<QString, Case> cases{
            {QStringLiteral("own wall"),
             {QStringLiteral("accountapi.postShare"), QStringLiteral("yoursError"),
              [](ShareManager &m) {
                  m.shareFeedOnYourWallWithPostType(1, QStringLiteral("c"), 1, 1, QStringLiteral("photo"));
              }}},
            {QStringLiteral("friend's wall"),
             {QStringLiteral("accountapi.postShare"), QStringLiteral("friendsError"),
              [](ShareManager &m) {
                  m.shareFeedOnFriendsWallWithPostType(2, QStringLiteral("c"), 1, QStringLiteral("photo"), {});
              }}},
            {QStringLiteral("friends"),
             {QStringLiteral("accountapi.getFriends"), QStringLiteral("friendListError"),
              [](ShareManager &m) { m.getFriendsWithUserId(3, 2); }}},
            {QStringLiteral("email"),
             {QStringLiteral("accountapi.sendEmail"), QStringLiteral("emailError"),
              [](ShareManager &m) {
                  m.shareFeedToEmailWithEmailAddress(QStringLiteral("a@example.org"), QStringLiteral("Hi"),
                                                     QStringLiteral("Body"), 66);
              }}},
        };
        // Looks up the row's operation by the same names the data function registered.
        const Case &test = cases[operation];
        ShareRecorder recorder;
        m_manager.setShareManagerDelegate(&recorder);
        // The helper gets the site, the method to fail, the recorder, a starter bound to
        // m_manager, the expected token and the error name to look for.
        testsupport::runFailureRow(
            *m_site, test.method, recorder, [&] { test.start(m_manager); }, {Token}, test.errorName);
    }

    // The demo site takes a first share and refuses the same item again.
    void repeatedShareIsRefused()
    {
        ShareRecorder recorder;
        m_manager.setShareManagerDelegate(&recorder);
        // Comment "first" on item 4242 of module "video"; the fixture accepts it as the first
        // share of that item.
        m_manager.shareFeedOnYourWallWithPostType(1, QStringLiteral("first"), 4242, 1, QStringLiteral("video"));
        QTRY_COMPARE(recorder.calls().size(), 1);
        // Same parent id and module again, now with another comment. Only the repeat of the item
        // matters to the site.
        m_manager.shareFeedOnYourWallWithPostType(1, QStringLiteral("again"), 4242, 1, QStringLiteral("video"));
        // Both answers are checked in order; the refusal carries the site's own text.
        QTRY_COMPARE(recorder.calls(),
                     (QStringList{QStringLiteral("yours:1"),
                                  QStringLiteral("yoursError:You have already added this recently.")}));
    }

    // The friend list fills each missing value with the site's placeholder.
    void friendList()
    {
        // Two objects and a bare 7 are scripted. The expected "friendList:2" shows the non-object
        // entry is not turned into a user.
        m_site->scriptNext(QStringLiteral("accountapi.getFriends"),
                           fixture::Response::output(QJsonArray{QJsonObject{{"user_id", 5},
                                                                            {"user_name", "ada"},
                                                                            {"full_name", "Ada L"},
                                                                            {"email", "ada@example.org"},
                                                                            {"user_image_path", "p.png"}},
                                                                QJsonObject{{"user_id", QJsonValue::Null}}, 7}));
        ShareRecorder recorder;
        m_manager.setShareManagerDelegate(&recorder);
        m_manager.getFriendsWithUserId(3, 2);
        QTRY_COMPARE(recorder.calls(), QStringList{QStringLiteral("friendList:2")});

        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.getFriends")).value(0);
        // getFriendsWithUserId(3, 2) becomes a GET with user_id 3 and page 2.
        QCOMPARE(request.verb, QByteArray("GET"));
        QCOMPARE(request.param(QStringLiteral("user_id")), QStringLiteral("3"));
        QCOMPARE(request.param(QStringLiteral("page")), QStringLiteral("2"));

        const User &full = *recorder.friends.at(0);
        // A full object maps user_id, full_name and user_image_path onto uID, uFullName and
        // uImage.
        QCOMPARE(full.uID, 5);
        QCOMPARE(full.uFullName, QStringLiteral("Ada L"));
        QCOMPARE(full.uImage, QStringLiteral("p.png"));
        const User &empty = *recorder.friends.at(1);
        // A null user_id and the missing fields come back as 0 and the placeholder strings below,
        // spelled exactly as the site sends them.
        QCOMPARE(empty.uID, 0);
        QCOMPARE(empty.uName, QStringLiteral("admin"));
        QCOMPARE(empty.uFullName, QStringLiteral("addmin full name"));
        QCOMPARE(empty.uEmail, QStringLiteral("email"));
        QCOMPARE(empty.uImage, QStringLiteral("image"));
    }

    void emailShare()
    {
        // Scripts a plain true output for the email request, which the manager reports as success.
        m_site->scriptNext(QStringLiteral("accountapi.sendEmail"), fixture::Response::output(QJsonValue(true)));
        ShareRecorder recorder;
        m_manager.setShareManagerDelegate(&recorder);
        // The last argument, 66, is sent as thread_id. The ampersand in the body must arrive
        // intact in "message".
        m_manager.shareFeedToEmailWithEmailAddress(QStringLiteral("a@example.org"), QStringLiteral("Hi"),
                                                   QStringLiteral("Body & more"), 66);
        QTRY_COMPARE(recorder.calls(), QStringList{QStringLiteral("email")});
        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.sendEmail")).value(0);
        QCOMPARE(request.verb, QByteArray("POST"));
        const Params expected{
            {"method", "accountapi.sendEmail"}, {"token", Token},   {"to", "a@example.org"}, {"subject", "Hi"},
            {"message", "Body & more"},         {"thread_id", "66"}};
        // Compares the decoded parameters, so "Body & more" shows the ampersand was not taken as a
        // field separator.
        QCOMPARE(request.params, expected);
    }
};

// Runs this test class without a GUI application.
QUORVIA_TEST_GUILESS_MAIN(TestShareManager)
#include "tst_sharemanager.moc"
