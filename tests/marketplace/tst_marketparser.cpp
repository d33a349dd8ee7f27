// The marketplace readers and the listing price, case by case from captured and hand-made answers.

#include "core/entitystore.h"
#include "marketplace/marketparser.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject readCases(const QString &file)
{
    const QJsonObject cases = QJsonDocument::fromJson(testsupport::readData(file)).object();
    if (cases.isEmpty())
        qFatal("%s holds no cases", qPrintable(file));
    return cases;
}

// Every field of a listing in one line, so a table row states all of them at once.
QString describe(const ListingMarket &l)
{
    // The order here is the order of the expected strings in listing_data, from the id first to
    // the category last.
    return QStringList{QString::number(l.lListtingID),
                       l.lTitle,
                       l.lCurrency,
                       l.lPrice,
                       l.lCity,
                       l.lTimeStamp,
                       QString::number(l.totalComment),
                       QString::number(l.totalLike),
                       l.isLike ? QStringLiteral("liked") : QStringLiteral("not liked"),
                       l.lFullname,
                       l.lUserImageURL,
                       l.lShortText,
                       l.lText,
                       l.lCountryName,
                       l.lArrayImage ? l.lArrayImage->join(QLatin1Char(' ')) : QStringLiteral("<none>"),
                       l.category ? *l.category : QStringLiteral("<none>")}
        .join(QStringLiteral(" | "));
}

} // namespace

class TestMarketParser : public QObject
{
    Q_OBJECT

    QJsonObject m_listings;
    // m_lists holds the page cases plus the "countries", "currencies" and "categories" answers.
    QJsonObject m_lists;

private slots:
    void initTestCase()
    {
        m_listings = readCases(QStringLiteral("marketplace_listings.json"));
        m_lists = readCases(QStringLiteral("marketplace_lists.json"));
    }

    void listing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // "&amp;" in the expected text means the description is kept as the site sent it, not
        // unescaped.
        QTest::newRow("every field") << "full"
                                     << "42 | Road bike | EUR | 420.00 | Utrecht | 2 days ago | 3 | 5 | liked | "
                                        "Marco Bellandi | http://127.0.0.1/pictures/member-2.png | Light frame | "
                                        "Serviced &amp; ready | Netherlands | http://127.0.0.1/a.jpg "
                                        "http://127.0.0.1/b.jpg | <none>";
        // Null and missing alike: texts "", price "0.0", counts and id 0, not liked, no pictures.
        const QString defaults =
            QStringLiteral("0 |  |  | 0.0 |  |  | 0 | 0 | not liked |  |  |  |  |  | <none> | <none>");
        // A null and a missing field give the same defaults, including the price "0.0" rather than
        // an empty text.
        QTest::newRow("null everywhere") << "nulls" << defaults;
        QTest::newRow("nothing at all") << "missing" << defaults;
        // Numbers where texts are expected come out as their digits, e.g. the title 2024 and the
        // price 12.5.
        QTest::newRow("numbers and numeric texts")
            << "numbers"
            << "7 | 2024 | 3 | 12.5 |  |  | 0 | 7 | liked |  |  |  |  |  | <none> | <none>";
        // A field of the wrong JSON kind is read as if it were absent, giving the same defaults.
        QTest::newRow("wrong kinds read as absent") << "wrongKinds" << defaults;
    }
    void listing()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(describe(MarketParser::parseListing(m_listings.value(name).toObject())), expected);
    }

    // One truth rule for "is_liked": present with 0 or false is not liked.
    void liked_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("liked");
        QTest::newRow("1") << QJsonValue(1) << true;
        QTest::newRow("true") << QJsonValue(true) << true;
        // A text "1" counts as liked, and any other nonzero number such as 7 does too.
        QTest::newRow("\"1\"") << QJsonValue(QStringLiteral("1")) << true;
        QTest::newRow("7") << QJsonValue(7) << true;
        QTest::newRow("0") << QJsonValue(0) << false;
        QTest::newRow("false") << QJsonValue(false) << false;
        // Only these zero or false forms and an absent value read as not liked.
        QTest::newRow("\"0\"") << QJsonValue(QStringLiteral("0")) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void liked()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, liked);
        QJsonObject object;
        // Undefined stands for a missing key, so it is left out rather than inserted.
        if (!value.isUndefined())
            object.insert(QStringLiteral("is_liked"), value);
        QCOMPARE(MarketParser::parseListing(object).isLike, liked);
    }

    void images_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected");
        // The hand-made image cases sit in one sub-object of the listings file, looked up by name
        // below.
        const QJsonObject cases = m_listings.value(QLatin1StringView("images")).toObject();
        // The full listing's images arrive as text holding a JSON array; the paths come out in
        // array order.
        QTest::newRow("text of two, in order")
            << m_listings.value(QLatin1StringView("full")).toObject().value(QLatin1StringView("images"))
            << "http://127.0.0.1/a.jpg http://127.0.0.1/b.jpg";
        QTest::newRow("elements without a path skipped")
            << cases.value(QLatin1StringView("skipped")) << "http://127.0.0.1/a.jpg http://127.0.0.1/d.jpg";
        QTest::newRow("an array already decoded")
            << cases.value(QLatin1StringView("decodedArray")) << "http://127.0.0.1/c.jpg";
        QTest::newRow("text that is not JSON") << cases.value(QLatin1StringView("notJson")) << "";
        QTest::newRow("text of an object") << cases.value(QLatin1StringView("objectText")) << "";
        QTest::newRow("empty text") << cases.value(QLatin1StringView("emptyText")) << "";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "<none>";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "<none>";
        QTest::newRow("a number") << QJsonValue(17) << "<none>";
    }
    void images()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        QJsonObject object;
        if (!value.isUndefined())
            object.insert(QStringLiteral("images"), value);
        const std::optional<QStringList> images = MarketParser::parseImages(object);
        QCOMPARE(images ? images->join(QLatin1Char(' ')) : QStringLiteral("<none>"), expected);
    }

    void listingPage_data()
    {
        QTest::addColumn<QString>("name");
        // Each expected value is "ids / total", so an empty array gives " / 23", with nothing
        // before the slash.
        QTest::addColumn<QString>("expected"); // ids of the listings, or <none>; then the total
        QTest::newRow("objects in order, others skipped") << "pageTwo"
                                                          << "1 2 / 23";
        QTest::newRow("empty array keeps the total") << "pageEmpty"
                                                     << " / 23";
        // Without an api object the total is 0, but the listings are still read.
        QTest::newRow("no api object") << "pageNoApi"
                                       << "1 / 0";
        // An object or a null where the array belongs gives no list at all and a total of 0.
        QTest::newRow("an object is no array") << "pageObject"
                                               << "<none> / 0";
        QTest::newRow("null is no array") << "pageNull"
                                          << "<none> / 0";
    }
    void listingPage()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const MarketParser::ListingPage page = MarketParser::parseListingPage(m_lists.value(name));
        QStringList ids;
        if (page.listings) {
            for (const ListingMarket &listing : *page.listings)
                ids << QString::number(listing.lListtingID);
        }
        QCOMPARE((page.listings ? ids.join(QLatin1Char(' ')) : QStringLiteral("<none>")) + QStringLiteral(" / ") +
                     QString::number(page.total),
                 expected);
    }

    // parseListing also takes a bare JSON value, and any value that is not an object gives a
    // default ListingMarket.
    void oneListingOutOfShape()
    {
        // A missing, null or non-object "output" is a listing at its defaults.
        for (const QJsonValue &output : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null),
                                         QJsonValue(QJsonArray{1}), QJsonValue(QStringLiteral("x"))})
            QCOMPARE(MarketParser::parseListing(output), ListingMarket());
    }

    void countries()
    {
        const std::optional<CountryList> countries =
            MarketParser::parseCountries(m_lists.value(QLatin1StringView("countries")).toObject().value(u"output"));
        QVERIFY(countries);
        // Countries keep the file's order, and one without a code gets an empty code while keeping
        // its name.
        QCOMPARE(*countries,
                 (CountryList{{QStringLiteral("DE"), QStringLiteral("Germany")},
                              {QString(), QStringLiteral("Nowhere")},
                              {QString(), QStringLiteral("No code")}}));
    }

    void currencies()
    {
        const std::optional<CurrencyList> currencies =
            MarketParser::parseCurrencies(m_lists.value(QLatin1StringView("currencies")).toObject().value(u"output"));
        QVERIFY(currencies);
        // The object's key order; a record without "id" keeps its name and symbol.
        QCOMPARE(*currencies,
                 (CurrencyList{{QString(), QStringLiteral("Numbered"), QStringLiteral("978")},
                               {QStringLiteral("$"), QStringLiteral("U.S. Dollars"), QStringLiteral("USD")},
                               {QStringLiteral("¤"), QStringLiteral("Test Credits"), QString()}}));
    }

    void categories()
    {
        const std::optional<CategoryList> categories =
            MarketParser::parseCategories(m_lists.value(QLatin1StringView("categories")).toObject().value(u"output"));
        QVERIFY(categories);
        QStringList rows;
        // value_or(-1) and "<unset>" would expose unset fields; the middle category reads as id 0
        // with an empty name instead.
        for (const std::shared_ptr<Category> &category : *categories)
            rows << QStringLiteral("%1:%2").arg(category->cID.value_or(-1)).arg(category->cName.value_or("<unset>"));
        QCOMPARE(rows, (QStringList{"2:Home & Garden", "0:", "9:Bikes"}));
    }

    // Countries and categories want an array, currencies an object; an empty one is an empty list.
    void listsOfTheWrongKind_data()
    {
        QTest::addColumn<QJsonValue>("output");
        QTest::addColumn<QString>("expected"); // countries, currencies, categories: size or "-"
        // The three columns are countries, currencies and categories: an empty array is an empty
        // list for the two array readers and no list for currencies.
        QTest::newRow("empty array") << QJsonValue(QJsonArray()) << "0 - 0";
        QTest::newRow("empty object") << QJsonValue(QJsonObject()) << "- 0 -";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "- - -";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "- - -";
        QTest::newRow("text") << QJsonValue(QStringLiteral("[]")) << "- - -";
    }
    void listsOfTheWrongKind()
    {
        QFETCH(QJsonValue, output);
        QFETCH(QString, expected);
        // The generic lambda serves all three optional list types; "-" marks a reader that
        // returned nothing.
        const auto size = [](const auto &list) { return list ? QString::number(list->size()) : QStringLiteral("-"); };
        QCOMPARE(QStringList({size(MarketParser::parseCountries(output)), size(MarketParser::parseCurrencies(output)),
                              size(MarketParser::parseCategories(output))})
                     .join(QLatin1Char(' ')),
                 expected);
    }

    void listingAccepted_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("accepted");
        // Only a null output is refused; a bare id, an object or even a missing output is
        // accepted.
        QTest::newRow("new id") << QByteArray(R"({"output": {"listing_id": 701}})") << true;
        QTest::newRow("bare id") << QByteArray(R"({"output": 701})") << true;
        QTest::newRow("null output") << QByteArray(R"({"output": null})") << false;
        QTest::newRow("no output") << QByteArray(R"({"api": {}})") << true;
        QTest::newRow("notice") << QByteArray(R"({"output": {"listing_id": 3, "notice": "Listed."}})") << true;
    }
    void listingAccepted()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, accepted);
        QCOMPARE(MarketParser::listingAccepted(QJsonDocument::fromJson(answer).object()), accepted);
    }

    void price_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("sent"); // the field text, or "refused"
        QTest::newRow("decimal point") << "12.5"
                                       << "en_US"
                                       << "12.500000";
        // Surrounding blanks are trimmed, and a whole number still gets six decimals.
        QTest::newRow("whole number, blanks around") << " 7 "
                                                     << "en_US"
                                                     << "7.000000";
        QTest::newRow("double precision kept") << "1234567.89"
                                               << "en_US"
                                               << "1234567.890000";
        QTest::newRow("the locale's comma") << "12,5"
                                            << "de_DE"
                                            << "12.500000";
        // Under de_DE a decimal point is read as a decimal point too, giving 12.5.
        QTest::newRow("a point under a comma locale") << "12.5"
                                                      << "de_DE"
                                                      << "12.500000";
        QTest::newRow("a decimal comma where the comma groups") << "12,5"
                                                                << "en_US"
                                                                << "12.500000";
        QTest::newRow("a decimal comma with cents") << "12,50"
                                                    << "en_US"
                                                    << "12.500000";
        QTest::newRow("thousands grouped") << "1,500"
                                           << "en_US"
                                           << "1500.000000";
        // By these rows, groups of three after the first are read as thousands: "1,234,567"
        // passes, while "12,34,5" and "1,2,5" are refused.
        QTest::newRow("thousands grouped, one more group") << "1,234,567"
                                                           << "en_US"
                                                           << "1234567.000000";
        QTest::newRow("a group of two digits") << "12,34,5"
                                               << "en_US"
                                               << "refused";
        QTest::newRow("two commas") << "1,2,5"
                                    << "en_US"
                                    << "refused";
        // A grouping comma and a decimal point together give 1234.5.
        QTest::newRow("grouped thousands with cents") << "1,234.5"
                                                      << "en_US"
                                                      << "1234.500000";
        QTest::newRow("text") << "abc"
                              << "en_US"
                              << "refused";
        QTest::newRow("number then text") << "12abc"
                                          << "en_US"
                                          << "refused";
        QTest::newRow("blank") << "   "
                               << "en_US"
                               << "refused";
        // "inf" and "nan" are refused, so only finite prices can be sent.
        QTest::newRow("infinity") << "inf"
                                  << "en_US"
                                  << "refused";
        QTest::newRow("not a number") << "nan"
                                      << "en_US"
                                      << "refused";
    }
    void price()
    {
        QFETCH(QString, text);
        QFETCH(QString, locale);
        QFETCH(QString, sent);
        // fromText gives nullopt for a refused text; fieldText writes the accepted value with six
        // decimals.
        const std::optional<double> price = ListingPrice::fromText(text, QLocale(locale));
        QCOMPARE(price ? ListingPrice::fieldText(*price) : QStringLiteral("refused"), sent);
    }

    // What the site keeps (the six decimals it was sent with) shows as money.
    void shownPrice_data()
    {
        QTest::addColumn<QString>("sitePrice");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("shown");
        // Cents show two decimals; a whole amount, including 9.999 rounded to 10, shows none, and
        // 0.005 rounds up to 0.01.
        QTest::newRow("cents") << "12.500000"
                               << "EUR"
                               << "12.50 EUR";
        QTest::newRow("whole amount") << "7.000000"
                                      << "USD"
                                      << "7 USD";
        QTest::newRow("whole without decimals") << "30"
                                                << "EUR"
                                                << "30 EUR";
        QTest::newRow("rounded to the cent") << "0.005000"
                                             << "EUR"
                                             << "0.01 EUR";
        QTest::newRow("rounds up to whole") << "9.999000"
                                            << "EUR"
                                            << "10 EUR";
        QTest::newRow("large") << "1234567.890000"
                               << "EUR"
                               << "1234567.89 EUR";
        // An empty currency leaves no trailing space after the amount.
        QTest::newRow("no currency") << "12.5"
                                     << ""
                                     << "12.50";
        // Text that is not a number is shown as it is, followed by the currency.
        QTest::newRow("not a number stays") << "on request"
                                            << "EUR"
                                            << "on request EUR";
    }

    void shownPrice()
    {
        QFETCH(QString, sitePrice);
        QFETCH(QString, currency);
        QFETCH(QString, shown);
        QCOMPARE(ListingPrice::shownText(sitePrice, currency), shown);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestMarketParser)
#include "tst_marketparser.moc"
