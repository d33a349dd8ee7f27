// MarketPlaceManager against the fixture site: the parameters each request sends, what each answer
// hands the delegate, which delegate it reaches, and the new listing's multipart form and progress.

#include "fixture-site/fixturesite.h"
#include "marketplace/marketplacemanager.h"
#include "platform/secretstore.h"
#include "support/delegaterecorder.h"
#include "support/failuretable.h"
#include "support/testimages.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <functional>

namespace {

// Holds "+", "&", "=" and "#" so any request that does not percent-encode it arrives altered, and
// "market-token" is the text the failure tests search for to prove error messages never leak it.
const QString Token = QStringLiteral("market-token+&=#9");

using Params = QMap<QString, QString>;

// Stands in as the manager's delegate: each callback keeps its payload for later checks and
// records one "name:details" entry through DelegateRecorder, so a test can compare the whole
// sequence of calls as strings such as "listings:10/24" or "countriesError:Error".
class Recorder : public QObject, public testsupport::DelegateRecorder, public MarketPlaceManagerDelegate
{
public:
    // Every fraction from updateProcessWithPercentage, in arrival order, so a test can check that
    // they only rise.
    QList<double> progress;
    // One "done/total" entry per preparedPhotos call, e.g. "2/2" after both of two photos are
    // ready.
    QStringList prepared;
    // Starts true and stays true only while every preparedPhotos call comes before the first
    // progress fraction.
    bool preparedBeforeUpload = true;
    // Left empty when the manager reports no list at all, which record writes as "none".
    std::optional<ListingList> listings;
    ListingMarket listing;
    CountryList countries;
    CurrencyList currencies;
    CategoryList categories;

    // Records "size/total", so ten listings of twenty-four give "listings:10/24" and a missing
    // list with total 0 gives "listings:none/0".
    void getListtingSuccessfullyWith(const std::optional<ListingList> &list, qint32 total) override
    {
        listings = list;
        record(QStringLiteral("listings"),
               {QStringLiteral("%1/%2").arg(list ? QString::number(list->size()) : "none").arg(total)});
    }
    void getListtingError(const QString &error) override { recordFailure(QStringLiteral("listingsError"), error); }
    void getListtingDetailSuccessfullyWith(const ListingMarket &one) override
    {
        listing = one;
        record(QStringLiteral("listing"), {one.lListtingID});
    }
    void getListtingDetailError(const QString &error) override { recordFailure(QStringLiteral("listingError"), error); }
    void getListCountrySuccessfully(const CountryList &list) override
    {
        countries = list;
        record(QStringLiteral("countries"), {int(list.size())});
    }
    void getListCountryError(const QString &error) override { recordFailure(QStringLiteral("countriesError"), error); }
    void getCurrencySuccessfully(const CurrencyList &list) override
    {
        currencies = list;
        record(QStringLiteral("currencies"), {int(list.size())});
    }
    void getCurrencyError(const QString &error) override { recordFailure(QStringLiteral("currenciesError"), error); }
    void getCategorySuccessfully(const CategoryList &list) override
    {
        categories = list;
        record(QStringLiteral("categories"), {int(list.size())});
    }
    void getCategoryError(const QString &error) override { recordFailure(QStringLiteral("categoriesError"), error); }
    void preparedPhotos(int done, int total) override
    {
        // Told before any byte of the upload went.
        prepared << QStringLiteral("%1/%2").arg(done).arg(total);
        // The && makes the flag sticky: one preparation report after any upload progress turns it
        // false for good.
        preparedBeforeUpload = preparedBeforeUpload && progress.isEmpty();
    }
    void updateProcessWithPercentage(double fraction) override { progress << fraction; }
    void addNewListtingSuccesfully(bool added) override { record(QStringLiteral("added"), {int(added)}); }
    void addNewListtingError(const QString &error) override { recordFailure(QStringLiteral("addError"), error); }
};

using testsupport::noise;
using testsupport::pattern;

// Encodes the image as JPEG at quality 50 into memory; newListingForm compares each uploaded image
// part byte for byte with this, so the manager's encoding must use the same format and quality.
QByteArray jpegHalf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(50);
    writer.write(image);
    return bytes;
}

// Builds a listing the fixture site accepts as it stands: the "&" in the name and the newline in
// the long description check that form fields travel verbatim, and category 4 is one the site
// knows, unlike 999 in newListingRefusedOrFailed.
NewListing sampleListing()
{
    NewListing listing;
    listing.name = QStringLiteral("Road bike & helmet");
    listing.shortDescription = QStringLiteral("Light");
    listing.longDescription = QStringLiteral("Ridden two summers.\nServiced.");
    listing.currencyID = QStringLiteral("EUR");
    listing.price = 12.5;
    listing.countryISO = QStringLiteral("NL");
    listing.city = QStringLiteral("Utrecht");
    listing.zipCode = QStringLiteral("3511 AB");
    listing.listtingPrivacy = 3;
    listing.commentPrivacy = 1;
    listing.categoryID = 4;
    return listing;
}

} // namespace

// One fixture site serves the whole test case and one manager is reused by every test, so each
// test sets its own Recorder as delegate before starting work.
class TestMarketPlaceManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    MarketPlaceManager m_manager;

    // Returns a default Request when the site saw no call of that method, so the comparisons that
    // follow fail instead of reading past an empty list.
    fixture::Request lastRequest(const QString &method) const
    {
        const QList<fixture::Request> requests = m_site->requestsFor(method);
        return requests.isEmpty() ? fixture::Request() : requests.last();
    }

    // Starts an operation with `recorder` as delegate and waits for its result.
    void run(Recorder &recorder, const std::function<void(MarketPlaceManager &)> &start, int calls = 1)
    {
        // Set before starting, because an answer goes to the delegate set when it was asked for.
        m_manager.setMarketManagerDelegate(&recorder);
        start(m_manager);
        // `calls` is the total expected so far: tests that reuse one recorder pass 2, 3 and so on
        // for their later operations.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.calls().size(), calls, testsupport::EventTimeoutMs);
    }

private slots:
    // Signs in with Token, so every request the manager sends must carry it.
    void initTestCase() { m_site = testsupport::startSignedIn(Token); }
    void cleanupTestCase()
    {
        // Resets the site, then waits 100 ms so events already queued are handled before the test
        // case ends.
        m_site.reset();
        QTest::qWait(100);
    }
    // Each test starts only once the site reports itself quiet.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void requestParameters_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("method");
        // The test adds "method" and "token" itself, so each row lists only what its operation
        // adds.
        QTest::addColumn<Params>("expected"); // beside "method" and "token"
        // "all" sends only the page; no "list" parameter at all.
        QTest::newRow("all: no list") << "all"
                                      << "accountapi.getListings" << Params{{"page", "1"}};
        QTest::newRow("my") << "my"
                            << "accountapi.getListings" << Params{{"page", "2"}, {"list", "my"}};
        QTest::newRow("friend") << "friend"
                                << "accountapi.getListings" << Params{{"page", "3"}, {"list", "friend"}};
        // "Mine" differs from "my" only by case and still goes out as "friend", so the kind is
        // matched exactly.
        QTest::newRow("any other kind is friend")
            << "Mine"
            << "accountapi.getListings" << Params{{"page", "4"}, {"list", "friend"}};
        QTest::newRow("one listing") << "detail"
                                     << "accountapi.getListing" << Params{{"listingId", "703"}};
        QTest::newRow("countries") << "countries"
                                   << "accountapi.getListCountries" << Params{};
        QTest::newRow("currencies") << "currencies"
                                    << "core.getCurrencies" << Params{};
        QTest::newRow("categories") << "categories"
                                    << "accountapi.getMarketPlaceCategories" << Params{};
    }
    void requestParameters()
    {
        QFETCH(QString, operation);
        QFETCH(QString, method);
        QFETCH(Params, expected);
        Recorder recorder;
        run(recorder, [&](MarketPlaceManager &m) {
            // Each kind gets a different page number so the row proves the page is passed through
            // unchanged.
            const QHash<QString, int> pages{{"all", 1}, {"my", 2}, {"friend", 3}, {"Mine", 4}};
            if (pages.contains(operation))
                m.getListingByType(operation, pages.value(operation));
            else if (operation == u"detail")
                m.getDetailListtingByID(703);
            else if (operation == u"countries")
                m.getListCountries();
            else if (operation == u"currencies")
                m.getCurrencies();
            else
                m.getCategories();
        });
        const fixture::Request request = lastRequest(method);
        QCOMPARE(request.verb, QByteArray("GET"));
        // The method name is expected as a query parameter as well as selecting the handler.
        expected.insert(QStringLiteral("method"), method);
        // The token holds "+", "&", "=" and "#": it arrives whole only when encoded.
        expected.insert(QStringLiteral("token"), Token);
        // The parameter maps are compared whole, so an extra or missing parameter fails the row.
        QCOMPARE(request.params, expected);
        // The answer must reach the success callback, not the error one.
        QVERIFY2(!recorder.calls().first().contains(u"Error"), qPrintable(recorder.calls().first()));
    }

    void answersReachTheDelegate()
    {
        Recorder recorder;
        run(recorder, [](MarketPlaceManager &m) { m.getListingByType(QStringLiteral("all"), 1); });
        // The fixture's first page holds 10 listings out of 24 in all.
        QCOMPARE(recorder.calls(), QStringList{"listings:10/24"});
        const ListingMarket &first = recorder.listings->first();
        QCOMPARE(first.lListtingID, 700);
        QCOMPARE(first.lArrayImage->size(), 3);
        // Image addresses come back rooted at the fixture site's address.
        QVERIFY(first.lArrayImage->first().startsWith(m_site->url()));
        QVERIFY(first.isLike);

        Recorder one;
        run(one, [](MarketPlaceManager &m) { m.getDetailListtingByID(701); });
        QCOMPARE(one.calls(), QStringList{"listing:701"});
        QCOMPARE(one.listing.lCurrency, QStringLiteral("GBP"));
        // The price is delivered as text with two decimals, not as a number.
        QCOMPARE(one.listing.lPrice, QStringLiteral("85.50"));

        Recorder lists;
        run(lists, [](MarketPlaceManager &m) { m.getListCountries(); });
        // Same recorder, so the expected count grows to 2 and then 3.
        run(
            lists, [](MarketPlaceManager &m) { m.getCurrencies(); }, 2);
        run(
            lists, [](MarketPlaceManager &m) { m.getCategories(); }, 3);
        QCOMPARE(lists.calls(), (QStringList{"countries:58", "currencies:6", "categories:8"}));
        // Index 40 of the 58 countries, checking order as well as count.
        QCOMPARE(lists.countries.at(40).cISO, QStringLiteral("PL"));
        // Keyed by code; the record the site keeps without its code gives "".
        QCOMPARE(lists.currencies.last(), (CurrencyObject{"R", "South African Rand", ""}));
        QCOMPARE(lists.categories.at(1)->cName, QStringLiteral("Home & Garden"));
    }

    // Lists of the wrong kind: listing pages report no list and 0, the chooser's lists "Error"; a
    // listing answered without one fails with the shared "no item" text.
    void answersOfTheWrongKind()
    {
        Recorder recorder;
        m_site->scriptNext(
            QStringLiteral("accountapi.getListings"),
            fixture::Response::json(QJsonObject{{"api", QJsonObject{{"total", 9}}}, {"output", QJsonObject{}}}));
        // Each scriptNext replaces only the next answer for that method.
        m_site->scriptNext(QStringLiteral("accountapi.getListCountries"), fixture::Response::output(QJsonObject{}));
        m_site->scriptNext(QStringLiteral("core.getCurrencies"), fixture::Response::output(QJsonArray{}));
        m_site->scriptNext(QStringLiteral("accountapi.getMarketPlaceCategories"),
                           fixture::Response::output(QJsonValue::Null));
        // An array where one listing is expected.
        m_site->scriptNext(QStringLiteral("accountapi.getListing"), fixture::Response::output(QJsonArray{1, 2}));
        run(recorder, [](MarketPlaceManager &m) { m.getListingByType(QStringLiteral("my"), 1); });
        run(
            recorder, [](MarketPlaceManager &m) { m.getListCountries(); }, 2);
        run(
            recorder, [](MarketPlaceManager &m) { m.getCurrencies(); }, 3);
        run(
            recorder, [](MarketPlaceManager &m) { m.getCategories(); }, 4);
        run(
            recorder, [](MarketPlaceManager &m) { m.getDetailListtingByID(5); }, 5);
        QCOMPARE(recorder.calls(),
                 (QStringList{"listings:none/0", "countriesError:Error", "currenciesError:Error",
                              "categoriesError:Error", "listingError:" + Api::NoItemText}));
        // The listing field stays default, so nothing from the array reached the delegate.
        QCOMPARE(recorder.listing, ListingMarket());
    }

    void failuresCarryNoToken()
    {
        Recorder recorder;
        // One HTTP failure and one success status whose body is HTML, not JSON.
        m_site->scriptNext(QStringLiteral("accountapi.getListings"), fixture::Response::text("oops", 500));
        m_site->scriptNext(QStringLiteral("core.getCurrencies"), fixture::Response::text("<html>", 200, "text/html"));
        run(recorder, [](MarketPlaceManager &m) { m.getListingByType(QStringLiteral("all"), 1); });
        run(
            recorder, [](MarketPlaceManager &m) { m.getCurrencies(); }, 2);
        // "listingsError:" is 14 characters, so the length check demands a non-empty message after
        // it.
        QVERIFY2(recorder.calls().at(0).startsWith(u"listingsError:") && recorder.calls().at(0).size() > 14,
                 qPrintable(recorder.calls().at(0)));
        QVERIFY2(recorder.calls().at(1).startsWith(u"currenciesError:"), qPrintable(recorder.calls().at(1)));
        // Neither message may contain the token, even though the request that failed carried it.
        for (const QString &call : recorder.calls())
            QVERIFY2(!call.contains(u"market-token"), qPrintable(call));
    }

    // Each operation meets every failure of the table; the choice lists and the new listing fail
    // on an answer without "output".
    void failureTable_data()
    {
        using testsupport::Outcome;
        // One row set per operation name; the helper adds the failures, and the names must match
        // the keys of the cases table below.
        testsupport::addFailureRows({{QStringLiteral("listings")},
                                     {QStringLiteral("listing")},
                                     {QStringLiteral("countries")},
                                     {QStringLiteral("currencies")},
                                     {QStringLiteral("categories")},
                                     {QStringLiteral("add")}});
    }

    void failureTable()
    {
        QFETCH(QString, operation);
        struct Case
        {
            QString method;
            std::function<void(MarketPlaceManager &)> start;
        };
        // Maps each row's operation to the method the site sees and the call that starts it.
        static const QHash<QString, Case> cases{
            {QStringLiteral("listings"),
             {QStringLiteral("accountapi.getListings"),
              [](MarketPlaceManager &m) { m.getListingByType(QStringLiteral("all"), 1); }}},
            {QStringLiteral("listing"),
             {QStringLiteral("accountapi.getListing"), [](MarketPlaceManager &m) { m.getDetailListtingByID(701); }}},
            {QStringLiteral("countries"),
             {QStringLiteral("accountapi.getListCountries"), [](MarketPlaceManager &m) { m.getListCountries(); }}},
            {QStringLiteral("currencies"),
             {QStringLiteral("core.getCurrencies"), [](MarketPlaceManager &m) { m.getCurrencies(); }}},
            {QStringLiteral("categories"),
             {QStringLiteral("accountapi.getMarketPlaceCategories"), [](MarketPlaceManager &m) { m.getCategories(); }}},
            {QStringLiteral("add"),
             {QStringLiteral("accountapi.addListing"),
              [](MarketPlaceManager &m) { m.addNewListtingWithName(sampleListing()); }}},
        };
        const Case &test = cases[operation];
        Recorder recorder;
        // Set here because runFailureRow starts the operation itself through the lambda.
        m_manager.setMarketManagerDelegate(&recorder);
        // Passes the token and the failure name expected for the row, e.g. "countriesError" for
        // "countries".
        testsupport::runFailureRow(
            *m_site, test.method, recorder, [&] { test.start(m_manager); }, {Token},
            operation + QStringLiteral("Error"));
    }

    // Each answer goes to the delegate of the moment it was asked, and to nobody once it is gone.
    void answersGoToTheDelegateThatAsked()
    {
        Recorder first;
        // Allocated on the heap so it can be deleted while its request is still in flight.
        auto *gone = new Recorder;
        Recorder later;
        m_manager.setMarketManagerDelegate(&first);
        m_manager.getCategories();
        m_manager.setMarketManagerDelegate(gone);
        m_manager.getCurrencies();
        m_manager.setMarketManagerDelegate(&later);
        // Deleted after the currencies request went out but before its answer came back.
        delete gone;
        // The categories answer still reaches the delegate that was set when it was asked for,
        // though two others were set since.
        QTRY_COMPARE(first.calls(), QStringList{"categories:8"});
        QTRY_VERIFY(testsupport::clientIdle()); // the other answer arrives and finds nobody
        // The orphaned currencies answer was not redirected to the delegate set later.
        QVERIFY(later.calls().isEmpty());
    }

    void newListingForm()
    {
        NewListing listing = sampleListing();
        // Three sizes and seeds make each image's bytes distinct, so a swapped or repeated part
        // would fail the byte comparison.
        const QImage a = pattern(40, 40, 3), b = pattern(24, 24, 11), c = pattern(32, 32, 5);
        listing.arrayImages = {a, b, c};
        Recorder recorder;
        run(recorder, [&](MarketPlaceManager &m) { m.addNewListtingWithName(listing); });
        QCOMPARE(recorder.calls(), QStringList{"added:1"});

        const fixture::Request request = lastRequest(QStringLiteral("accountapi.addListing"));
        QCOMPARE(request.verb, QByteArray("POST"));
        QStringList names;
        for (const fixture::Part &part : request.parts)
            names << part.name;
        // Order matters: the twelve listing fields sit between "method" and "token", and the three
        // images, all named "image[]", come last.
        QCOMPARE(names,
                 (QStringList{"method", "title", "mini_description", "currency_id", "price", "country_iso", "city",
                              "postal_code", "privacy", "privacy_comment", "description", "category_id", "token",
                              "image[]", "image[]", "image[]"}));
        const Params expected{{"method", "accountapi.addListing"},
                              {"title", "Road bike & helmet"},
                              {"mini_description", "Light"},
                              {"currency_id", "EUR"},
                              {"price", "12.500000"},
                              {"country_iso", "NL"},
                              {"city", "Utrecht"},
                              {"postal_code", "3511 AB"},
                              {"privacy", "3"},
                              {"privacy_comment", "1"},
                              {"description", "Ridden two summers.\nServiced."},
                              {"category_id", "4"},
                              {"token", Token}};
        // params holds the thirteen text parts, the same ones the names list ends with "token",
        // compared as a whole map.
        QCOMPARE(request.params, expected);
        const QList<QImage> images{a, b, c};
        for (int i = 0; i < 3; ++i) {
            // Images start at index 13, after the thirteen text parts, in the order they were
            // given.
            const fixture::Part &part = request.parts.at(13 + i);
            QCOMPARE(part.fileName, QStringLiteral("myImage.jpeg"));
            // Every image carries the same file name and content type whatever its index.
            QCOMPARE(part.contentType, QStringLiteral("jpg/png"));
            // Matches jpegHalf exactly, so the upload is the image re-encoded as JPEG at quality
            // 50.
            QCOMPARE(part.data, jpegHalf(images.at(i)));
        }
    }

    void newListingWithoutPhotosSendsNoParts()
    {
        Recorder recorder;
        run(recorder, [](MarketPlaceManager &m) { m.addNewListtingWithName(sampleListing()); });
        QCOMPARE(recorder.calls(), QStringList{"added:1"});
        const fixture::Request request = lastRequest(QStringLiteral("accountapi.addListing"));
        // Without photos only the thirteen text parts go out, and the last is a plain field, not a
        // file.
        QCOMPARE(request.parts.size(), 13);
        QVERIFY(request.parts.last().fileName.isEmpty());
    }

    // An upload's answer that carries no "output", or a notice beside the new listing, is a
    // listing added.
    void newListingAcceptedWithoutOutput_data()
    {
        QTest::addColumn<fixture::Response>("answer");
        // Neither this answer nor the next one has an "output" key at all.
        QTest::addRow("no output") << fixture::Response::json(QJsonObject{{"api", QJsonObject{}}});
        QTest::addRow("empty object") << fixture::Response::json(QJsonObject{});
        // A notice next to the new id must not be taken for a refusal.
        QTest::addRow("a notice beside the id")
            << fixture::Response::output(QJsonObject{{"listing_id", 44}, {"notice", "Listing added."}});
    }
    void newListingAcceptedWithoutOutput()
    {
        QFETCH(fixture::Response, answer);
        m_site->scriptNext(QStringLiteral("accountapi.addListing"), answer);
        Recorder recorder;
        run(recorder, [](MarketPlaceManager &m) { m.addNewListtingWithName(sampleListing()); });
        QCOMPARE(recorder.calls(), QStringList{"added:1"});
    }

    void newListingRefusedOrFailed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        // The site's own message reaches the delegate unchanged.
        QTest::newRow("the site's refusal") << "refused"
                                            << "addError:Provide a category for this listing.";
        // An explicit null "output" gives the manager's own refusal text.
        QTest::newRow("a null output") << "null"
                                       << "addError:The site did not take the listing.";
        // For HTTP and non-JSON failures only the prefix is fixed; the message text is checked as
        // non-empty below.
        QTest::newRow("HTTP error") << "500"
                                    << "addError:";
        QTest::newRow("not JSON") << "html"
                                  << "addError:";
    }
    void newListingRefusedOrFailed()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        NewListing listing = sampleListing();
        const QString method = QStringLiteral("accountapi.addListing");
        // The fixture site has no category 999, so it refuses with its own message rather than
        // being scripted.
        if (how == u"refused")
            listing.categoryID = 999; // the demo site knows no such category
        else if (how == u"null")
            m_site->scriptNext(method, fixture::Response::json(QJsonObject{{"output", QJsonValue::Null}}));
        else if (how == u"500")
            m_site->scriptNext(method, fixture::Response::text("busy", 500));
        else
            m_site->scriptNext(method, fixture::Response::html("<p>done</p>"));
        Recorder recorder;
        run(recorder, [&](MarketPlaceManager &m) { m.addNewListtingWithName(listing); });
        const QString call = recorder.calls().first();
        // Beyond the prefix, some text must follow "addError:" in every row.
        QVERIFY2(call.startsWith(expected) && call.size() > QStringLiteral("addError:").size(), qPrintable(call));
        // Neither a refusal nor a failure message may contain the token.
        QVERIFY2(!call.contains(u"market-token"), qPrintable(call));
    }

    void uploadProgressRisesToTheEnd()
    {
        NewListing listing = sampleListing();
        // Two large noise images make an upload long enough to be reported in steps.
        listing.arrayImages = {noise(1800), noise(1800)};
        // Paces how fast the site reads the upload so progress arrives in several steps; 0 clears
        // it afterwards so later tests run at full speed.
        m_site->setUploadPace(8 * 1024 * 1024);
        Recorder recorder;
        run(recorder, [&](MarketPlaceManager &m) { m.addNewListtingWithName(listing); });
        m_site->setUploadPace(0);
        QCOMPARE(recorder.calls(), QStringList{"added:1"});
        // The photos were prepared first, off the main thread, and the delegate heard how far.
        QVERIFY(!recorder.prepared.isEmpty());
        // The last preparation report counts both photos as done.
        QCOMPARE(recorder.prepared.last(), QStringLiteral("2/2"));
        QVERIFY(recorder.preparedBeforeUpload);
        // At least two fractions, so the rise is actually observed.
        QVERIFY2(recorder.progress.size() >= 2, qPrintable(QString::number(recorder.progress.size())));
        for (qsizetype i = 0; i < recorder.progress.size(); ++i) {
            // Each fraction lies in (0, 1] and none is lower than the one before.
            QVERIFY(recorder.progress.at(i) > 0 && recorder.progress.at(i) <= 1.0);
            if (i > 0)
                QVERIFY(recorder.progress.at(i) >= recorder.progress.at(i - 1));
        }
        // The final report is exactly 1.0, not merely close to it.
        QCOMPARE(recorder.progress.last(), 1.0);
    }
};

// Runs the test class without a GUI application object.
QUORVIA_TEST_GUILESS_MAIN(TestMarketPlaceManager)
#include "tst_marketplacemanager.moc"
