/*
 * Turns the site's JSON answers for the marketplace into listings, countries, currencies and
 * categories, and reads and formats listing prices. parseListing reads each field through JsonRead
 * helpers and hands the "images" value to parseImages, which takes either an array or a text
 * holding one and keeps only the "image_path" texts. The country, page and category readers
 * delegate to JsonRead or CategoryParser, while parseCurrencies walks an object's values itself.
 * ListingPrice reads a typed price in three passes: strict first, then a decimal comma, then with
 * grouping. shownText rounds a site price to cents for display.
 */
#include "marketplace/marketparser.h"

#include "core/categoryparser.h"
#include "core/jsonread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace {

// Collects the "image_path" texts in array order; an element that is not an object reads as an
// empty object, so it is skipped too.
QStringList imagePaths(const QJsonArray &array)
{
    QStringList paths;
    // Only a text is an address: an element without one is skipped.
    for (const QJsonValue &element : array) {
        const QJsonValue path = element.toObject().value(QLatin1StringView("image_path"));
        if (path.isString())
            paths.append(path.toString());
    }
    return paths;
}

}

std::optional<QStringList> MarketParser::parseImages(const QJsonObject &listing)
{
    const QJsonValue images = listing.value(QLatin1StringView("images"));
    if (images.isArray())
        return imagePaths(images.toArray());
    // A real array was read above; null, missing or any kind other than text gives absent.
    if (!images.isString())
        return std::nullopt;
    // A text is parsed as JSON; one that fails to parse or holds something other than an array
    // gives an empty list, not absent.
    const QJsonDocument document = QJsonDocument::fromJson(images.toString().toUtf8());
    return document.isArray() ? imagePaths(document.array()) : QStringList();
}

ListingMarket MarketParser::parseListing(const QJsonObject &object)
{
    ListingMarket listing;
    listing.lTitle = JsonRead::textOr(object, QLatin1StringView("title"));
    listing.lCurrency = JsonRead::textOr(object, QLatin1StringView("currency_id"));
    // The price keeps its "0.0" default when the field is missing, since the current value is
    // passed as the fallback.
    listing.lPrice = JsonRead::textOr(object, QLatin1StringView("price"), listing.lPrice);
    listing.lCity = JsonRead::textOr(object, QLatin1StringView("city"));
    listing.lTimeStamp = JsonRead::textOr(object, QLatin1StringView("time_stamp"));
    listing.totalComment = JsonRead::count(object, QLatin1StringView("total_comment"));
    listing.totalLike = JsonRead::count(object, QLatin1StringView("total_like"));
    listing.isLike = JsonRead::truth(object, QStringLiteral("is_liked"));
    listing.lListtingID = JsonRead::id(object, QLatin1StringView("listing_id"));
    listing.lFullname = JsonRead::textOr(object, QLatin1StringView("full_name"));
    listing.lUserImageURL = JsonRead::textOr(object, QLatin1StringView("user_image_path"));
    listing.lShortText = JsonRead::textOr(object, QLatin1StringView("short_text"));
    listing.lText = JsonRead::textOr(object, QLatin1StringView("text"));
    listing.lCountryName = JsonRead::textOr(object, QLatin1StringView("country_name"));
    listing.lArrayImage = parseImages(object);
    return listing;
}

ListingMarket MarketParser::parseListing(const QJsonValue &output)
{
    // Anything but an object reads as an empty object, so every field takes its default.
    return parseListing(output.toObject());
}

MarketParser::ListingPage MarketParser::parseListingPage(const QJsonValue &answer)
{
    // Each page element becomes a listing through the object overload; the items and the total are
    // then moved into the ListingPage.
    auto page = JsonRead::page<ListingList>(answer, [](const QJsonObject &element) { return parseListing(element); });
    return {std::move(page.items), page.total};
}

std::optional<CountryList> MarketParser::parseCountries(const QJsonValue &output)
{
    return JsonRead::listOf<CountryList>(output, [](const QJsonObject &element) {
        return CountryObject{JsonRead::textOr(element, QLatin1StringView("iso")),
                             JsonRead::textOr(element, QLatin1StringView("name"))};
    });
}

std::optional<CurrencyList> MarketParser::parseCurrencies(const QJsonValue &output)
{
    // Anything but an object gives absent; an object with no object values gives an empty list.
    if (!output.isObject())
        return std::nullopt;
    CurrencyList currencies;
    const QJsonObject records = output.toObject();
    // Values that are not objects are skipped and the keys themselves are not read; QJsonObject
    // iterates its keys in sorted order.
    for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
        if (!it->isObject())
            continue;
        const QJsonObject record = it->toObject();
        currencies.append({JsonRead::textOr(record, QLatin1StringView("symbol")),
                           JsonRead::textOr(record, QLatin1StringView("name")),
                           JsonRead::textOr(record, QLatin1StringView("id"))});
    }
    return currencies;
}

std::optional<CategoryList> MarketParser::parseCategories(const QJsonValue &output)
{
    return CategoryParser::parseCategories(output);
}

bool MarketParser::listingAccepted(const QJsonValue &answer)
{
    // An "output" null names no listing; a missing one is no refusal (uploads may answer without).
    // A refusal has failed the request before it is read.
    return !answer.toObject().value(QLatin1StringView("output")).isNull();
}

std::optional<double> ListingPrice::fromText(const QString &text, const QLocale &locale)
{
    // Surrounding whitespace is dropped before any pass, and a blank text gives nothing.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // First pass: the C locale, then the member's, each with grouping rejected, so "12.5" reads as
    // 12.5 before any locale could take the "." as a group separator; infinities and NaN fail the
    // pass.
    for (QLocale reader : {QLocale::c(), locale}) {
        reader.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double value = reader.toDouble(trimmed, &ok);
        if (ok && std::isfinite(value))
            return value;
    }
    // A desktop member types a decimal comma whatever the locale ("12,5"). Three digits after it
    // group thousands, as prices are written ("1,500").
    static const QRegularExpression decimalComma(QStringLiteral("^[+-]?\\d+,(\\d{1,2}|\\d{4,})$"));
    // For example "12,5" matches, becomes "12.5" and reads 12.5, while "1,500" fails the pattern
    // and falls through to the last pass.
    if (decimalComma.match(trimmed).hasMatch()) {
        bool ok = false;
        const double value = QLocale::c().toDouble(QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        if (ok && std::isfinite(value))
            return value;
    }
    // Thousands grouped the member's way or the usual way ("1,500", "1,234.50"); a misplaced
    // separator ("1,2,5", "12,34,5") reads as no number.
    for (const QLocale &reader : {locale, QLocale::c()}) {
        // Last pass allows group separators, the member's locale first; in the C locale "1,500"
        // reads as 1500.
        bool ok = false;
        const double value = reader.toDouble(trimmed, &ok);
        if (ok && std::isfinite(value))
            return value;
    }
    // Text that no pass accepts, such as "abc", gives nothing.
    return std::nullopt;
}

QString ListingPrice::fieldText(double price)
{
    // QString::number ignores the locale, so 12.5 always becomes "12.500000".
    return QString::number(price, 'f', 6);
}

QString ListingPrice::shownText(const QString &sitePrice, const QString &currency)
{
    bool ok = false;
    // The site's price is read only in the C locale; the trimmed text also serves as the fallback
    // shown when it is not a number.
    const double value = QLocale::c().toDouble(sitePrice.trimmed(), &ok);
    QString amount = sitePrice.trimmed();
    if (ok && std::isfinite(value)) {
        // Rounding to whole cents decides the format: 12.5 gives 1250 cents, not a multiple of
        // 100, so "12.50"; 7.001 gives 700 cents, so "7".
        const double cents = std::round(value * 100);
        amount =
            std::fmod(cents, 100) == 0 ? QString::number(cents / 100, 'f', 0) : QString::number(cents / 100, 'f', 2);
    }
    // With no currency the amount stands alone, with no trailing space.
    return currency.isEmpty() ? amount : amount + QLatin1Char(' ') + currency;
}
