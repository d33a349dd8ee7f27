#pragma once

#include "marketplace/marketmodels.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>

#include <optional>

// Reads the marketplace answers. A value of the wrong kind reads as absent and takes the field's
// default, elements that are not objects are skipped, and nothing here fails a whole answer.
namespace MarketParser {

// One listing; every missing, null or unreadable field at its default.
ListingMarket parseListing(const QJsonObject &object);
ListingMarket parseListing(const QJsonValue &output);

// A page of "accountapi.getListings": the listings (absent when "output" is not an array) and
// the total under "api"/"total" (0 when "output" is not an array, or when that is missing).
struct ListingPage
{
    static constexpr bool IsListPage = true; // a list's page: read aside when large
    std::optional<ListingList> listings;
    qint32 total = 0;
};
ListingPage parseListingPage(const QJsonValue &answer);

// The "images" value: a text holding a JSON array of {"image_path": url}, or that array itself.
// Null or missing gives absent; a text that is not such an array gives an empty list.
std::optional<QStringList> parseImages(const QJsonObject &listing);

// Absent when "output" has the wrong kind (the managers then report "Error").
std::optional<CountryList> parseCountries(const QJsonValue &output);
// "output" is an object whose values are the records, taken in the object's key order.
std::optional<CurrencyList> parseCurrencies(const QJsonValue &output);
// New Category entities of the shared store, names entity-decoded.
std::optional<CategoryList> parseCategories(const QJsonValue &output);

// Whether the site took a new listing: not when the shared verdict (core/apiverdict.h) finds it
// refused, nor when "output" is null; an answer without "output" is taken, as the upload's answer
// is not read further.
bool listingAccepted(const QJsonValue &answer);

}

// The price typed on the listing form.
namespace ListingPrice {
// A decimal number with "." or the locale's decimal separator, or a decimal comma in any locale
// unless three digits follow it (that may group thousands), no grouping; nothing for any other
// text, an empty one, or a value that is not finite.
std::optional<double> fromText(const QString &text, const QLocale &locale = QLocale());
// The value as the site takes it: six decimals, "." as separator.
QString fieldText(double price);
// A price as money, followed by its currency: two decimals, or none for a whole amount ("12.50
// EUR", "7 EUR"). A price that is not a number shows as the site sent it.
QString shownText(const QString &sitePrice, const QString &currency);
}
