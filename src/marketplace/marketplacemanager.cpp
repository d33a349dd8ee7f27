#include "marketplace/marketplacemanager.h"

#include "core/pictureupload.h"
#include "marketplace/logging.h"

#include <QJsonObject>

using ApiRequest::Form;

namespace {

using Delegate = MarketPlaceManagerDelegate;

// The text a new listing's operation yields when the answer does not say the listing was accepted;
// sendNewListing reports it through addNewListtingError.
const QString RefusedListing = QStringLiteral("The site did not take the listing.");

// One of the chooser's lists: an "output" of the wrong kind is reported as "Error".
template<class List>
void sendList(const Api::Operation<std::optional<List>> &operation, MarketPlaceManager *manager,
              const WeakDelegate<Delegate> &delegate, void (Delegate::*succeeded)(const List &),
              void (Delegate::*failed)(const QString &))
{
    // Sends a list operation and splits its result: a present list goes to `succeeded`, an absent
    // one to `failed` with ListError ("Error"). Failures of the request itself reach `failed`
    // through Api::description.
    Api::send<Delegate, std::optional<List>>(
        operation, manager, Api::target(delegate),
        [succeeded, failed](Delegate &target, const std::optional<List> &list) {
            if (list)
                (target.*succeeded)(*list);
            else
                (target.*failed)(MarketPlaceManager::ListError);
        },
        Api::description(failed));
}

} // namespace

// The list starts with "method" and ends with "token", which newListingOperation does not put in
// its parameters itself.
const QStringList &MarketPlaceManager::newListingFieldOrder()
{
    static const QStringList order{QStringLiteral("method"),
                                   QStringLiteral("title"),
                                   QStringLiteral("mini_description"),
                                   QStringLiteral("currency_id"),
                                   QStringLiteral("price"),
                                   QStringLiteral("country_iso"),
                                   QStringLiteral("city"),
                                   QStringLiteral("postal_code"),
                                   QStringLiteral("privacy"),
                                   QStringLiteral("privacy_comment"),
                                   QStringLiteral("description"),
                                   QStringLiteral("category_id"),
                                   QStringLiteral("token")};
    return order;
}

// A function-local static: built on the first call and shared by every later caller for the rest
// of the run.
MarketPlaceManager &MarketPlaceManager::defaultManager()
{
    static MarketPlaceManager manager;
    return manager;
}

MarketPlaceManager::MarketPlaceManager(QObject *parent)
    : QObject(parent)
{
}

Api::Operation<MarketParser::ListingPage> MarketPlaceManager::listingPageOperation(const QString &kind, qint32 page)
{
    // The page is always sent; for example, kind "all" sends only page, "my" adds list=my, and
    // "friend" or any other kind adds list=friend.
    ApiParams params{{QStringLiteral("page"), QString::number(page)}};
    if (kind == u"my")
        params.insert(QStringLiteral("list"), QStringLiteral("my"));
    else if (kind != u"all")
        params.insert(QStringLiteral("list"), QStringLiteral("friend"));
    // Unlike the other operations, this one parses the answer's whole document object, not its
    // "output".
    return {QStringLiteral("accountapi.getListings"), params, Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return MarketParser::parseListingPage(answer.document.object()); }};
}

// The listing id is sent as "listingId" and also passed to needingItem under the key "listing_id".
Api::Operation<ListingMarket> MarketPlaceManager::listingOperation(qint32 listingId)
{
    return Api::Operation<ListingMarket>(
               QStringLiteral("accountapi.getListing"), {{QStringLiteral("listingId"), QString::number(listingId)}},
               Api::WithoutOutput::Success,
               [](const Api::Answer &answer) { return MarketParser::parseListing(answer.output); })
        .needingItem(QLatin1StringView("listing_id"), listingId);
}

Api::Operation<std::optional<CountryList>> MarketPlaceManager::countriesOperation()
{
    return {QStringLiteral("accountapi.getListCountries"),
            {},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return MarketParser::parseCountries(answer.output); }};
}

Api::Operation<std::optional<CurrencyList>> MarketPlaceManager::currenciesOperation()
{
    return {QStringLiteral("core.getCurrencies"), {}, Api::WithoutOutput::Success, [](const Api::Answer &answer) {
                return MarketParser::parseCurrencies(answer.output);
            }};
}

Api::Operation<std::optional<CategoryList>> MarketPlaceManager::categoriesOperation()
{
    return {QStringLiteral("accountapi.getMarketPlaceCategories"),
            {},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return MarketParser::parseCategories(answer.output); }};
}

// The result is absent when the site accepted the listing and holds RefusedListing otherwise.
// Every photo is attached as a separate "image[]" part with the same file name, in the order of
// `photos`.
Api::Operation<std::optional<QString>> MarketPlaceManager::newListingOperation(const NewListing &listing,
                                                                               const QList<QByteArray> &photos)
{
    Api::Operation<std::optional<QString>> operation(
        QStringLiteral("accountapi.addListing"),
        {{QStringLiteral("title"), listing.name},
         {QStringLiteral("mini_description"), listing.shortDescription},
         {QStringLiteral("currency_id"), listing.currencyID},
         {QStringLiteral("price"), ListingPrice::fieldText(listing.price)},
         {QStringLiteral("country_iso"), listing.countryISO},
         {QStringLiteral("city"), listing.city},
         {QStringLiteral("postal_code"), listing.zipCode},
         {QStringLiteral("privacy"), QString::number(listing.listtingPrivacy)},
         {QStringLiteral("privacy_comment"), QString::number(listing.commentPrivacy)},
         {QStringLiteral("description"), listing.longDescription},
         {QStringLiteral("category_id"), QString::number(listing.categoryID)}},
        Api::WithoutOutput::Success, [](const Api::Answer &answer) -> std::optional<QString> {
            // A refusal in the answer already failed through the shared verdict.
            if (MarketParser::listingAccepted(answer.value))
                return std::nullopt;
            // Reached when listingAccepted is false for the answer's value.
            return RefusedListing;
        });
    // The site reads the fields in the order its own form sends them.
    operation.sentAs(Form::Multipart).inFieldOrder(newListingFieldOrder());
    // An empty `photos` attaches no images; addNewListtingWithName builds it that way and leaves
    // the images to preparePictures.
    for (const QByteArray &photo : photos)
        operation.withEncodedImage(QStringLiteral("image[]"), ListingPhotoFileName, photo);
    return operation;
}

void MarketPlaceManager::getListingByType(const QString &kind, qint32 page)
{
    // The delegate receives the page's optional list together with the total, so a page without a
    // list still gets a success call.
    Api::send<Delegate, MarketParser::ListingPage>(
        listingPageOperation(kind, page), this, Api::target(m_marketManagerDelegate),
        [](Delegate &target, const MarketParser::ListingPage &page) {
            target.getListtingSuccessfullyWith(page.listings, page.total);
        },
        Api::description(&Delegate::getListtingError));
}

void MarketPlaceManager::getDetailListtingByID(qint32 listingId)
{
    // The parsed listing goes straight to the delegate's detail method, with no step between.
    Api::send<Delegate, ListingMarket>(listingOperation(listingId), this, Api::target(m_marketManagerDelegate),
                                       &Delegate::getListtingDetailSuccessfullyWith,
                                       Api::description(&Delegate::getListtingDetailError));
}

void MarketPlaceManager::getListCountries()
{
    sendList(countriesOperation(), this, m_marketManagerDelegate, &Delegate::getListCountrySuccessfully,
             &Delegate::getListCountryError);
}

void MarketPlaceManager::getCurrencies()
{
    sendList(currenciesOperation(), this, m_marketManagerDelegate, &Delegate::getCurrencySuccessfully,
             &Delegate::getCurrencyError);
}

void MarketPlaceManager::getCategories()
{
    sendList(categoriesOperation(), this, m_marketManagerDelegate, &Delegate::getCategorySuccessfully,
             &Delegate::getCategoryError);
}

// Builds the operation without photos. preparePictures encodes listing.arrayImages as
// ListingPhotoFormat at ListingPhotoQuality under "image[]", reports progress, and then passes the
// completed operation to sendNewListing.
void MarketPlaceManager::addNewListtingWithName(const NewListing &listing)
{
    // The delegate of the moment the member pressed DONE hears the whole of it, and the request is
    // made now: it belongs to the session of that press, whoever is signed in once the photos are
    // ready.
    const Api::Target<Delegate> target = Api::target(m_marketManagerDelegate);
    // Full-size photos take long to encode: off the main thread, so the window keeps drawing.
    Api::preparePictures<std::optional<QString>>(
        newListingOperation(listing, {}),
        {Api::PictureUpload::ListingPhotos, QStringLiteral("image[]"), ListingPhotoFileName, listing.arrayImages,
         ListingPhotoFormat, ListingPhotoQuality},
        this,
        [target](int done, int total) {
            // If the delegate captured at the press no longer exists, get() returns null and the
            // progress is dropped.
            if (Delegate *receiver = target->get())
                receiver->preparedPhotos(done, total);
        },
        [this, target](const Api::Operation<std::optional<QString>> &ready) { sendNewListing(ready, target); });
}

// Uploads the prepared operation to the delegate captured when the listing was started, not to the
// current one. Upload progress goes to updateProcessWithPercentage.
void MarketPlaceManager::sendNewListing(const Api::Operation<std::optional<QString>> &operation,
                                        const Api::Target<Delegate> &target)
{
    Api::send<Delegate, std::optional<QString>>(
        operation, this, target,
        [](Delegate &target, const std::optional<QString> &refusal) {
            // An absent result means the site took the listing, and that is the only case that
            // calls addNewListtingSuccesfully.
            if (!refusal) {
                target.addNewListtingSuccesfully(true);
                return;
            }
            // Logs the refusal before the delegate hears about it.
            qCInfo(lcMarketplace).noquote() << "The site refused a new listing:" << *refusal;
            // Heard as the failure it is, with the site's words.
            const Api::Error refused{*refusal, *refusal, true};
            // `heard` stays alive until the lambda returns, so it covers the delegate's error call
            // below.
            const Api::FailureHeard heard(refused);
            target.addNewListtingError(*refusal);
        },
        Api::description(&Delegate::addNewListtingError), &Delegate::updateProcessWithPercentage);
}
