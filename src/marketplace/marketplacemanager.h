#pragma once

#include "core/apioperation.h"
#include "core/weakdelegate.h"
#include "marketplace/marketmodels.h"
#include "marketplace/marketparser.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// Results of the marketplace requests; every method is optional.
class MarketPlaceManagerDelegate
{
public:
    virtual ~MarketPlaceManagerDelegate() = default;
    // No list when the answer's "output" was not an array (the total is then 0).
    virtual void getListtingSuccessfullyWith(const std::optional<ListingList> & /*listings*/, qint32 /*total*/) { }
    virtual void getListtingError(const QString & /*error*/) { }
    virtual void getListtingDetailSuccessfullyWith(const ListingMarket & /*listing*/) { }
    virtual void getListtingDetailError(const QString & /*error*/) { }
    virtual void getListCountrySuccessfully(const CountryList & /*countries*/) { }
    virtual void getListCountryError(const QString & /*error*/) { }
    virtual void getCurrencySuccessfully(const CurrencyList & /*currencies*/) { }
    virtual void getCurrencyError(const QString & /*error*/) { }
    virtual void getCategorySuccessfully(const CategoryList & /*categories*/) { }
    virtual void getCategoryError(const QString & /*error*/) { }
    // A new listing's photos are prepared (encoded) before the upload starts: `done` of `total`.
    virtual void preparedPhotos(int /*done*/, int /*total*/) { }
    // The fraction of a new listing's upload sent, 0.0 to 1.0.
    virtual void updateProcessWithPercentage(double /*fraction*/) { }
    // Sent only when the site took the listing; a refusal arrives as addNewListtingError.
    virtual void addNewListtingSuccesfully(bool /*added*/) { }
    virtual void addNewListtingError(const QString & /*error*/) { }
};

// What the listing form sends.
struct NewListing
{
    QString name;
    QString shortDescription;
    QString longDescription;
    QString currencyID;
    double price = 0;
    QString countryISO;
    QString city;
    QString zipCode;
    qint32 listtingPrivacy = 0;
    qint32 commentPrivacy = 0;
    qint32 categoryID = 0;
    QList<QImage> arrayImages;
};

// The marketplace's data manager: listing pages by kind, one listing, the chooser's lists
// (countries, currencies, categories) and the upload of a new listing. Each request answers the
// delegate set when it was sent, and only while that object still exists.
class MarketPlaceManager : public QObject
{
public:
    // Text fields of "accountapi.addListing", in the order they are sent (the token comes last).
    static const QStringList &newListingFieldOrder();

    static MarketPlaceManager &defaultManager();
    explicit MarketPlaceManager(QObject *parent = nullptr);

    void setMarketManagerDelegate(MarketPlaceManagerDelegate *delegate) { m_marketManagerDelegate = delegate; }
    MarketPlaceManagerDelegate *marketManagerDelegate() const { return m_marketManagerDelegate.get(); }

    // `kind`: "all" sends no "list", "my" sends "my", anything else "friend".
    void getListingByType(const QString &kind, qint32 page);
    void getDetailListtingByID(qint32 listingId);
    void getListCountries();
    void getCurrencies();
    void getCategories();
    // The photos are encoded on worker threads first (preparedPhotos tells how far), then sent.
    void addNewListtingWithName(const NewListing &listing);

    // The operations behind them, for callers that take the answer themselves (Api::call).
    static Api::Operation<MarketParser::ListingPage> listingPageOperation(const QString &kind, qint32 page);
    static Api::Operation<ListingMarket> listingOperation(qint32 listingId);
    // Absent when "output" has the wrong kind (reported as "Error").
    static Api::Operation<std::optional<CountryList>> countriesOperation();
    static Api::Operation<std::optional<CurrencyList>> currenciesOperation();
    static Api::Operation<std::optional<CategoryList>> categoriesOperation();
    // The site's refusal, or absent when it took the listing. `photos` are the listing's pictures
    // encoded (ListingPhotoFormat at ListingPhotoQuality), in its order.
    static Api::Operation<std::optional<QString>> newListingOperation(const NewListing &listing,
                                                                      const QList<QByteArray> &photos);
    static constexpr const char *ListingPhotoFormat = "jpeg";
    static constexpr int ListingPhotoQuality = 50;
    static inline const QString ListingPhotoFileName = QStringLiteral("myImage.jpeg");
    static inline const QString ListError = QStringLiteral("Error");

private:
    void sendNewListing(const Api::Operation<std::optional<QString>> &operation,
                        const Api::Target<MarketPlaceManagerDelegate> &target);

    WeakDelegate<MarketPlaceManagerDelegate> m_marketManagerDelegate;
};
