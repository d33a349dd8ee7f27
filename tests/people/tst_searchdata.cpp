// The search data against the fixture site: what each search sends, how the answers read (the
// "count" gate, nulls, values of the wrong kind), which delegate hears an answer, every kind of
// failure, and where a tap on each kind of hit leads.

#include "../feed/feedtests.h"
#include "core/entitystore.h"
#include "core/routes.h"
#include "core/sessionstate.h"
#include "fixture-site/fixturesite.h"
#include "people/searchmanager.h"
#include "people/searchparser.h"
#include "support/failuretable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The token holds '+', '&', '=' and '#', characters with a meaning in a query string, so
// requestParameters and routes_data show it travels as one percent-encoded value.
const QString Token = QStringLiteral("search-token+&=#7");
// Method names under which the fixture site files requests; requestsFor and scriptNext take them.
const QString SiteSearch = QStringLiteral("accountapi.getSearchResult");
const QString MemberSearch = QStringLiteral("accountapi.searchFriend");

// Logs each delegate call under a name with the hit count, so calls() reads like "results:6", and
// keeps the last lists for the checks that follow.
class Recorder : public QObject, public SearchDelegate, public testsupport::DelegateRecorder
{
public:
    SearchResults results;
    UserSearchResults members;

    void getSearchInfoFromWebserviceSuccessfullyWith(const SearchResults &hits) override
    {
        results = hits;
        record(QStringLiteral("results"), {hits.size()});
    }
    // The text is always empty; the line says so, as the failure table wants a text to check.
    void getSearchInfoFromWebserviceError(const QString &error) override
    {
        recordFailure(QStringLiteral("resultsError"), error.isEmpty() ? QStringLiteral("(empty)") : error);
    }
    void getSearchFiendFromWebserviceSuccessfullyWith(const UserSearchResults &found) override
    {
        members = found;
        record(QStringLiteral("members"), {found.size()});
    }
    void getSearchFiendFromWebserviceError(const QString &error) override
    {
        recordFailure(QStringLiteral("membersError"), error.isEmpty() ? QStringLiteral("(empty)") : error);
    }
};

// Implements only the site-wide search's methods.
class SiteOnly : public QObject, public SearchDelegate, public testsupport::DelegateRecorder
{
public:
    void getSearchInfoFromWebserviceSuccessfullyWith(const SearchResults &hits) override
    {
        // Logs the site-wide answer only; the member search's methods stay SearchDelegate's own,
        // which cannot reach record, so a member answer leaves this log empty.
        record(QStringLiteral("results"), {hits.size()});
    }
};

// Parses a literal answer; an array stays an array, and anything else goes through
// QJsonDocument::object(), which yields an empty object for text that is not one.
QJsonValue json(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Builds a hit with only the fields route() reads; ids go in as text, so rows pass "" or "null"
// where a hit has no id.
SearchResult hit(const QString &type, const QString &itemId, const QString &userId, const QString &link)
{
    SearchResult result;
    result.sType = type;
    result.sItemID = itemId;
    result.sUserID = userId;
    result.sLink = link;
    return result;
}

}

// One SearchManager serves every test and each test sets its own delegate; the site is signed in
// with Token once, and init checks before each test that it is quiet.
class TestSearchData : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    SearchManager m_manager;

private slots:
    void initTestCase() { m_site = testsupport::startSignedIn(Token); }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // Each row lists the exact parameters expected; requestParameters also takes the query, type
    // and page from this map, so the check shows they pass through unchanged with nothing added.
    void requestParameters_data()
    {
        QTest::addColumn<bool>("members");
        QTest::addColumn<feedtests::Params>("params");
        // The member's text stays one parameter value, whatever it holds.
        QTest::newRow("site-wide") << false
                                   << feedtests::Params{{"method", "accountapi.getSearchResult"},
                                                        {"q", "rock & roll=#1 +"},
                                                        {"type", "user"},
                                                        {"page", "0"},
                                                        {"token", Token}};
        QTest::newRow("members") << true
                                 << feedtests::Params{{"method", "accountapi.searchFriend"},
                                                      {"search_for", "Lena & co"},
                                                      {"token", Token}};
    }
    void requestParameters()
    {
        QFETCH(bool, members);
        QFETCH(feedtests::Params, params);
        Recorder recorder;
        m_manager.setDelegate(&recorder);
        if (members)
            m_manager.searchFriendInfoFromWebserviceWith(params.value("search_for"));
        else
            m_manager.searchInfoFromWebserviceWith(params.value("q"), params.value("type"),
                                                   params.value("page").toInt());
        // The delegate's call means the answer came back, so the request is on the site's record
        // by now.
        QVERIFY(recorder.waitFor(1));
        const QList<fixture::Request> sent = m_site->requestsFor(params.value("method"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().verb, QByteArray("GET"));
        // Comparing the whole map fails on any extra or missing parameter, and on a value split at
        // '&', '=' or '#'.
        QCOMPARE(sent.first().params, params);
    }

    // The site's mixed answer: every kind of hit, ids as numbers and as text, null pictures.
    void siteWideAnswer()
    {
        Recorder recorder;
        m_manager.setDelegate(&recorder);
        m_manager.searchInfoFromWebserviceWith(QStringLiteral("rowing"), QStringLiteral("all"), 1);
        QVERIFY(recorder.waitFor(1));
        QCOMPARE(recorder.calls(), QStringList{"results:6"});
        QStringList types;
        // sType is optional; an unset type would show as "?" and fail the comparison.
        for (const SearchResult &result : std::as_const(recorder.results))
            types << result.sType.value_or("?");
        QCOMPARE(types, (QStringList{"pages", "user_status", "photo", "link", "blog", "video"}));
        const SearchResult &page = recorder.results.at(0);
        // itemId() turns the text id into a number while sItemID keeps the text.
        QCOMPARE(page.itemId(), 3); // sent as text
        QCOMPARE(page.sItemID, QStringLiteral("3"));
        QCOMPARE(page.sImageUrl, m_site->pictureUrl(QStringLiteral("page-3")));
        QCOMPARE(page.sUserName, QStringLiteral("Priya Raman"));
        const SearchResult &status = recorder.results.at(1);
        QCOMPARE(status.sItemID, QStringLiteral("50340")); // sent as a number
        QCOMPARE(status.sImageUrl, QString()); // null
        QVERIFY(!status.hasPicture());
        QCOMPARE(status.sTitle, QStringLiteral("Rowing at dawn again &amp; loving it")); // decoded when shown
    }

    void readingHits_data()
    {
        // The "count" gates the list: zero, below zero, null or missing means no hits even beside
        // a list, while a positive count, text "1" included, takes the list's objects, all three
        // for a count of 2. Non-objects are dropped (four elements, one hit); a list that is not
        // an array, an output that is an array, or no output gives none.
        QTest::addColumn<QJsonValue>("output");
        QTest::addColumn<int>("hits");
        QTest::newRow("count 0 with hits") << json(R"({"count": 0, "aSearchResults": [{"item_id": 1}]})") << 0;
        QTest::newRow("count below 0") << json(R"({"count": -3, "aSearchResults": [{"item_id": 1}]})") << 0;
        QTest::newRow("count 2 with three hits")
            << json(R"({"count": 2, "aSearchResults": [{"item_id": 1}, {"item_id": 2}, {"item_id": 3}]})") << 3;
        QTest::newRow("count as text") << json(R"({"count": "1", "aSearchResults": [{"item_id": 1}]})") << 1;
        QTest::newRow("count null") << json(R"({"count": null, "aSearchResults": [{"item_id": 1}]})") << 0;
        QTest::newRow("no count") << json(R"({"aSearchResults": [{"item_id": 1}]})") << 0;
        QTest::newRow("elements not objects")
            << json(R"({"count": 4, "aSearchResults": [1, "two", null, {"item_id": 4}]})") << 1;
        QTest::newRow("hits not a list") << json(R"({"count": 4, "aSearchResults": "No results."})") << 0;
        QTest::newRow("output a list") << json(R"([{"count": 4}])") << 0;
        QTest::newRow("no output") << QJsonValue(QJsonValue::Undefined) << 0;
    }
    void readingHits()
    {
        QFETCH(QJsonValue, output);
        QFETCH(int, hits);
        QCOMPARE(SearchParser::parseResults(output).size(), hits);
    }

    // Null reads as the empty text, a missing key stays unset, numbers become their text, and a
    // value of another kind reads as absent.
    void readingOneHit()
    {
        const SearchResults results = SearchParser::parseResults(json(R"({"count": 1, "aSearchResults": [{
            "item_title": null, "item_display_photo_mobile": null, "item_id": 12, "user_id": "7",
            "item_type_id": "photo", "item_link": {"href": "x"}, "time_phrase": "2 hours ago"}]})"));
        QCOMPARE(results.size(), 1);
        const SearchResult &result = results.first();
        QCOMPARE(result.sTitle, QString());
        QCOMPARE(result.sImageUrl, QString());
        QCOMPARE(result.sItemID, QStringLiteral("12"));
        QCOMPARE(result.userId(), 7);
        // item_link came as an object, a kind the parser does not read, so it stays unset rather
        // than empty.
        QCOMPARE(result.sLink, std::nullopt);
        QCOMPARE(result.sUserImageUrl, std::nullopt);
        QCOMPARE(result.sUserName, std::nullopt);
        QCOMPARE(result.sDate, QStringLiteral("2 hours ago"));
        // A hit with no id at all reads as 0.
        QCOMPARE(SearchResult().itemId(), 0);
    }

    void memberSearch()
    {
        Recorder recorder;
        m_manager.setDelegate(&recorder);
        m_manager.searchFriendInfoFromWebserviceWith(QStringLiteral("lena"));
        QVERIFY(recorder.waitFor(1));
        // The fixture site's answer for "lena" holds one member.
        QCOMPARE(recorder.calls(), QStringList{"members:1"});
        const User_Search &lena = recorder.members.first();
        QCOMPARE(lena.uID, 6);
        QCOMPARE(lena.uFullName, QStringLiteral("Lena Vogt"));
        QCOMPARE(lena.uName, QStringLiteral("lena.vogt"));

        // Nulls stay nulls; a list of something else finds nobody.
        const UserSearchResults found = SearchParser::parseMembers(
            json(R"([{"user_id": "9", "user_name": null, "full_name": "Yusuf", "gender": 1}, 3])"));
        // The member search reads a top-level array, unlike parseResults; the number 3 in it is
        // not an object and is dropped, and the text id "9" reads as 9.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().uID, 9);
        QCOMPARE(found.first().uName, std::nullopt);
        QCOMPARE(found.first().gender, 1);
        QCOMPARE(found.first().uEmail, std::nullopt);
        // A lone object rather than an array finds nobody.
        QVERIFY(SearchParser::parseMembers(json(R"({"user_id": 9})")).isEmpty());
    }

    // The answer goes to the delegate of the moment the request was sent; a delegate without the
    // member search's methods hears nothing of it.
    void answersReachTheDelegateThatAsked()
    {
        Recorder asker;
        Recorder later;
        m_manager.setDelegate(&asker);
        m_manager.searchInfoFromWebserviceWith(QStringLiteral("cello"), QStringLiteral("all"), 1);
        // Swapping before the answer arrives is what puts the capture to the test; later must stay
        // silent.
        m_manager.setDelegate(&later);
        QVERIFY(asker.waitFor(1));
        QCOMPARE(asker.calls(), QStringList{"results:4"});
        QVERIFY(later.calls().isEmpty());

        SiteOnly siteOnly;
        m_manager.setDelegate(&siteOnly);
        m_manager.searchFriendInfoFromWebserviceWith(QStringLiteral("lena"));
        // Waiting until the site has seen the request shows the silence below is delivery skipped,
        // not a request never sent.
        QTRY_COMPARE(m_site->requestsFor(MemberSearch).size(), 1);
        QVERIFY(!siteOnly.waitFor(1, 300));

        auto *gone = new Recorder;
        fixture::Response slow = fixture::Response::output(QJsonObject{{"count", 0}});
        // The delay keeps the answer in flight until after the delegate is deleted a few lines on.
        slow.delayMs = 200;
        m_site->scriptNext(SiteSearch, slow);
        m_manager.setDelegate(gone);
        m_manager.searchInfoFromWebserviceWith(QStringLiteral("x"), QStringLiteral("all"), 1);
        delete gone;
        // Two site-wide requests in this test by now: "cello" and "x".
        QTRY_COMPARE(m_site->requestsFor(SiteSearch).size(), 2);
        QTRY_VERIFY(testsupport::clientIdle()); // the answer arrives and finds nobody
    }

    // A failure of either search hands its delegate the empty text. A site-wide answer whose
    // "output" is of another kind holds no list: the search failed; the member search reads it
    // as nothing found.
    void failureTable_data()
    {
        using testsupport::Outcome;
        testsupport::addFailureRows({{QStringLiteral("site-wide"), false, Outcome::Failure},
                                     {QStringLiteral("members"), false, Outcome::Success}});
    }
    void failureTable()
    {
        QFETCH(QString, operation);
        // The operation column comes from addFailureRows; only "members" picks the member search.
        const bool members = operation == u"members";
        Recorder recorder;
        m_manager.setDelegate(&recorder);
        testsupport::runFailureRow(
            *m_site, members ? MemberSearch : SiteSearch, recorder,
            [&] {
                if (members)
                    m_manager.searchFriendInfoFromWebserviceWith(QStringLiteral("an"));
                else
                    m_manager.searchInfoFromWebserviceWith(QStringLiteral("an"), QStringLiteral("all"), 1);
            },
            {Token}, members ? QStringLiteral("membersError") : QStringLiteral("resultsError"));
        // Once the row has failed, the checks below are skipped, since the record they read may
        // not be there.
        if (QTest::currentTestFailed())
            return;
        const testsupport::DelegateRecorder::Call &call = recorder.records().constFirst();
        // A failure row expects the empty text, which Recorder logs as "(empty)"; a row read as
        // success expects zero members.
        if (call.failure)
            QCOMPARE(call.text(), QStringLiteral("(empty)"));
        else
            QCOMPARE(call.arguments.value(0).toInt(), 0);
    }

    // Where a tap on each kind of hit leads. Only links to the site carry the login token.
    void routes_data()
    {
        const QString site = m_site->url();
        // Token percent-encoded: '+' as %2B, '&' as %26, '=' as %3D and '#' as %23.
        const QString token = QStringLiteral("&loginToken=search-token%2B%26%3D%237");
        QTest::addColumn<SearchResult>("result");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("values");

        // routes() signs in user 1, so user 6 is someone else and opens the friend profile with
        // that id.
        QTest::newRow("member") << hit("user", "0", "6", site + "lena.vogt/")
                                << ScreenNames::FriendProfileViewController
                                << QVariantMap{{RouteKeys::CurrentUserId, 6}};
        // The signed-in member's own row opens her own profile, not a stranger's.
        QTest::newRow("the signed-in member")
            << hit("user", "0", "1", site + "demo/") << ScreenNames::ProfilePageViewController
            << QVariantMap{{RouteKeys::CurrentUserId, 1}};
        // A page opens by its item id, 3, not by the user id 2, and carries IsNeededToPushBack
        // set.
        QTest::newRow("page") << hit("pages", "3", "2", site + "pages/3/") << ScreenNames::PageContentViewController
                              << QVariantMap{{RouteKeys::CurrentPageID, 3}, {RouteKeys::IsNeededToPushBack, true}};
        // Statuses, photos and links open their comments by item id and type; their link plays no
        // part.
        for (const char *type : {"user_status", "photo", "link"}) {
            QTest::addRow("%s", type) << hit(type, "1204", "2", "https://elsewhere.example/x")
                                      << ScreenNames::CommentViewController
                                      << QVariantMap{{RouteKeys::ItemID, 1204}, {RouteKeys::ItemType, type}};
        }
        // A site link opens its mobile page: "mobile/" goes after the site root, and the token
        // joins the query already there with '&'.
        QTest::newRow("other type, site link")
            << hit("blog", "42", "6", site + "blog/42/?x=1") << ScreenNames::WebViewWithBackController
            << QVariantMap{{RouteKeys::LinkForWebView, QString(site + "mobile/blog/42/?x=1" + token)}};
        // An outside link is kept exactly, without the token.
        QTest::newRow("other type, outside link")
            << hit("video", "805", "7", "https://videos.example.org/805?a=b") << ScreenNames::WebViewWithBackController
            << QVariantMap{{RouteKeys::LinkForWebView, "https://videos.example.org/805?a=b"},
                           {RouteKeys::Isolated, true}};
        // The site's host on another port is another site. An address outside the site opens beside
        // the member's session, in the isolated web profile.
        const QString otherPort = QStringLiteral("http://127.0.0.1:1/blog/9/");
        QTest::newRow("other type, site host on another port")
            << hit("blog", "9", "6", otherPort) << ScreenNames::WebViewWithBackController
            << QVariantMap{{RouteKeys::LinkForWebView, otherPort}, {RouteKeys::Isolated, true}};
        // A javascript: link and an empty link both give an empty screen and no values, a route
        // that opens nothing.
        QTest::newRow("other type, script link")
            << hit("event", "12", "8", "javascript:alert(1)") << QString() << QVariantMap{};
        QTest::newRow("other type, no link") << hit("event", "12", "8", QString()) << QString() << QVariantMap{};
        // Without its id a member or an item opens its site page.
        QTest::newRow("member without id")
            << hit("user", "5", "", site + "lena.vogt/") << ScreenNames::WebViewWithBackController
            << QVariantMap{{RouteKeys::LinkForWebView, QString(site + "mobile/lena.vogt/" + token)}};
        // The text "null" reads as no item id, so the status falls back on its site link.
        QTest::newRow("status without id")
            << hit("user_status", "null", "2", site + "s/1/") << ScreenNames::WebViewWithBackController
            << QVariantMap{{RouteKeys::LinkForWebView, QString(site + "mobile/s/1/" + token)}};
    }
    void routes()
    {
        QFETCH(SearchResult, result);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, values);
        // The signed-in user is set only around route(), so the route reads it when built and no
        // later test inherits it.
        auto signedIn = EntityStore::shared().create<User>();
        signedIn->uID = 1;
        SessionState::shared().userGlobal = signedIn;
        const Route route = result.route();
        SessionState::shared().userGlobal.reset();
        QCOMPARE(route.screen, screen);
        QVariantMap shownValues = route.values;
        // The own profile also carries the signed-in User object; it is taken out and checked as
        // that same shared pointer before the rest is compared.
        if (screen == ScreenNames::ProfilePageViewController)
            QCOMPARE(shownValues.take(RouteKeys::CurrentUser).value<std::shared_ptr<User>>(), signedIn);
        QCOMPARE(shownValues, values);
        // Only a route with a screen has a presentation to check, and every such row expects a
        // push.
        if (route.isValid())
            QCOMPARE(route.presentation, Route::Presentation::Push);
    }
};

// Lets SearchResult serve as a QTest data column in routes_data.
Q_DECLARE_METATYPE(SearchResult)

QUORVIA_TEST_GUILESS_MAIN(TestSearchData)
#include "tst_searchdata.moc"
