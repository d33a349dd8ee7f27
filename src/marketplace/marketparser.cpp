#include "marketplace/marketparser.h"

#include "core/categoryparser.h"
#include "core/jsonread.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

QString textOr(const QJsonObject &object, const QString &key, const QString &fallback = {})
{
    return JsonRead::text(object, key).value_or(fallback);
}

qint32 integerOr0(const QJsonObject &object, const QString &key)
{
    return JsonRead::integer(object, key).value_or(0);
}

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
    if (!images.isString())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(images.toString().toUtf8());
    return document.isArray() ? imagePaths(document.array()) : QStringList();
}

ListingMarket MarketParser::parseListing(const QJsonObject &object)
{
    ListingMarket listing;
    listing.lTitle = textOr(object, QStringLiteral("title"));
    listing.lCurrency = textOr(object, QStringLiteral("currency_id"));
    listing.lPrice = textOr(object, QStringLiteral("price"), listing.lPrice);
    listing.lCity = textOr(object, QStringLiteral("city"));
    listing.lTimeStamp = textOr(object, QStringLiteral("time_stamp"));
    listing.totalComment = integerOr0(object, QStringLiteral("total_comment"));
    listing.totalLike = integerOr0(object, QStringLiteral("total_like"));
    listing.isLike = JsonRead::flag(object, QStringLiteral("is_liked")).value_or(false);
    listing.lListtingID = integerOr0(object, QStringLiteral("listing_id"));
    listing.lFullname = textOr(object, QStringLiteral("full_name"));
    listing.lUserImageURL = textOr(object, QStringLiteral("user_image_path"));
    listing.lShortText = textOr(object, QStringLiteral("short_text"));
    listing.lText = textOr(object, QStringLiteral("text"));
    listing.lCountryName = textOr(object, QStringLiteral("country_name"));
    listing.lArrayImage = parseImages(object);
    return listing;
}

ListingMarket MarketParser::parseListing(const QJsonValue &output)
{
    return parseListing(output.toObject());
}

MarketParser::ListingPage MarketParser::parseListingPage(const QJsonValue &answer)
{
    const QJsonObject object = answer.toObject();
    const QJsonValue output = object.value(QLatin1StringView("output"));
    ListingPage page;
    if (!output.isArray())
        return page;
    page.total = integerOr0(object.value(QLatin1StringView("api")).toObject(), QStringLiteral("total"));
    ListingList listings;
    for (const QJsonObject &element : JsonRead::objects(output))
        listings.append(parseListing(element));
    page.listings = std::move(listings);
    return page;
}

std::optional<CountryList> MarketParser::parseCountries(const QJsonValue &output)
{
    if (!output.isArray())
        return std::nullopt;
    CountryList countries;
    for (const QJsonObject &element : JsonRead::objects(output))
        countries.append({textOr(element, QStringLiteral("iso")), textOr(element, QStringLiteral("name"))});
    return countries;
}

std::optional<CurrencyList> MarketParser::parseCurrencies(const QJsonValue &output)
{
    if (!output.isObject())
        return std::nullopt;
    CurrencyList currencies;
    const QJsonObject records = output.toObject();
    for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
        if (!it->isObject())
            continue;
        const QJsonObject record = it->toObject();
        currencies.append({textOr(record, QStringLiteral("symbol")), textOr(record, QStringLiteral("name")),
                           textOr(record, QStringLiteral("id"))});
    }
    return currencies;
}

std::optional<CategoryList> MarketParser::parseCategories(const QJsonValue &output)
{
    return CategoryParser::parseCategories(output);
}

bool MarketParser::listingAccepted(const QJsonValue &answer)
{
    const auto carriesError = [](const QJsonObject &object) {
        const QJsonValue error = object.value(QLatin1StringView("error"));
        return !error.isUndefined() && !error.isNull() && error != QJsonValue(false) && error != QJsonValue(QString());
    };
    const QJsonObject object = answer.toObject();
    if (carriesError(object))
        return false;
    const QJsonValue output = object.value(QLatin1StringView("output"));
    if (output.isUndefined() || output.isNull() || output == QJsonValue(false))
        return false;
    return !(output.isObject() && carriesError(output.toObject()));
}

std::optional<double> ListingPrice::fromText(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (QLocale reader : {QLocale::c(), locale}) {
        reader.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double value = reader.toDouble(trimmed, &ok);
        if (ok && std::isfinite(value))
            return value;
    }
    return std::nullopt;
}

QString ListingPrice::fieldText(double price)
{
    return QString::number(price, 'f', 6);
}

QString ListingPrice::shownText(const QString &sitePrice, const QString &currency)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(sitePrice.trimmed(), &ok);
    QString amount = sitePrice.trimmed();
    if (ok && std::isfinite(value)) {
        const double cents = std::round(value * 100);
        amount =
            std::fmod(cents, 100) == 0 ? QString::number(cents / 100, 'f', 0) : QString::number(cents / 100, 'f', 2);
    }
    return currency.isEmpty() ? amount : amount + QLatin1Char(' ') + currency;
}
