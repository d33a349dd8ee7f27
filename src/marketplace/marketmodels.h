#pragma once

#include "core/categoryparser.h"
#include "core/entities.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One listing as the site describes it; made per answer, never stored.
struct ListingMarket
{
    QString lTitle;
    QString lCurrency; // the currency's id, shown after the price
    QString lPrice = QStringLiteral("0.0");
    QString lCity;
    QString lTimeStamp; // as the site words it
    qint32 totalComment = 0;
    qint32 totalLike = 0;
    bool isLike = false;
    qint32 lListtingID = 0; // 0: the site gave none, so nothing may act on the listing
    QString lFullname;
    QString lUserImageURL;
    QString lShortText;
    QString lText; // may hold HTML entities
    QString lCountryName;
    std::optional<QStringList> lArrayImage; // absent when the site sent no "images"
    std::optional<QString> category; // no answer fills it

    bool operator==(const ListingMarket &) const = default;
};

struct CountryObject
{
    QString cISO; // sent back as "country_iso"
    QString cNameCountry;

    bool operator==(const CountryObject &) const = default;
};

struct CurrencyObject
{
    QString cSymbol;
    QString cName;
    QString cID; // sent back as "currency_id"; "" when the record has none

    bool operator==(const CurrencyObject &) const = default;
};

using ListingList = QList<ListingMarket>;
using CountryList = QList<CountryObject>;
using CurrencyList = QList<CurrencyObject>;
