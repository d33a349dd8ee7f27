#include "marketplace/marketplacemanager.h"

#include "core/apirequest.h"
#include "marketplace/logging.h"
#include "marketplace/marketparser.h"
#include "platform/httpclient.h"
#include "platform/imageencoding.h"

#include <QJsonObject>
#include <QTimer>

#include <algorithm>

using ApiRequest::Form;

namespace {

using Delegate = WeakDelegate<MarketPlaceManagerDelegate>;

const QString ListError = QStringLiteral("Error");
const QString RefusedListing = QStringLiteral("The site did not take the listing.");
const QString UnencodablePicture = QStringLiteral("A picture could not be prepared for sending.");

// A GET whose "output" is read by `answered`; a failure goes to `failed` with its text.
void get(const ApiParams &params, QObject *context, const Delegate &delegate,
         std::function<void(MarketPlaceManagerDelegate &, const QJsonDocument &)> answered,
         void (MarketPlaceManagerDelegate::*failed)(const QString &))
{
    ApiRequest::sendRaw(
        Form::Get, params, context,
        [delegate, answered = std::move(answered)](const QJsonDocument &answer) {
            if (auto *target = delegate.get())
                answered(*target, answer);
        },
        [delegate, failed](const ApiRequest::Error &error) {
            if (auto *target = delegate.get())
                (target->*failed)(error.description);
        });
}

QJsonValue outputOf(const QJsonDocument &answer)
{
    return answer.object().value(QLatin1StringView("output"));
}

// One of the chooser's lists: an "output" of the wrong kind is reported as "Error".
template<class List>
void getList(const QString &method, QObject *context, const Delegate &delegate,
             std::optional<List> (*parse)(const QJsonValue &),
             void (MarketPlaceManagerDelegate::*succeeded)(const List &),
             void (MarketPlaceManagerDelegate::*failed)(const QString &))
{
    get(
        ApiRequest::params(method), context, delegate,
        [parse, succeeded, failed](MarketPlaceManagerDelegate &target, const QJsonDocument &answer) {
            if (const std::optional<List> list = parse(outputOf(answer)))
                (target.*succeeded)(*list);
            else
                (target.*failed)(ListError);
        },
        failed);
}

QList<HttpFilePart> imageParts(const QList<QImage> &images)
{
    QList<HttpFilePart> parts;
    parts.reserve(images.size());
    for (const QImage &image : images) {
        QString error;
        const QByteArray jpeg = ImageEncoding::encode(image, "jpeg", 50, &error);
        if (jpeg.isEmpty())
            qCWarning(lcMarketplace).noquote() << "A listing picture could not be encoded:" << error;
        parts.append({QStringLiteral("image[]"), QStringLiteral("myImage.jpeg"), QStringLiteral("jpg/png"), jpeg});
    }
    return parts;
}

// The site's own words for a refusal, when it gave any.
QString refusalText(const QJsonObject &answer)
{
    for (const QJsonValue &holder : {QJsonValue(answer), answer.value(QLatin1StringView("output"))}) {
        const QString why = holder.toObject().value(QLatin1StringView("error")).toString();
        if (!why.isEmpty())
            return why;
    }
    return RefusedListing;
}

} // namespace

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

MarketPlaceManager &MarketPlaceManager::defaultManager()
{
    static MarketPlaceManager manager;
    return manager;
}

MarketPlaceManager::MarketPlaceManager(QObject *parent)
    : QObject(parent)
{
}

void MarketPlaceManager::getListingByType(const QString &kind, qint32 page)
{
    ApiParams extra{{QStringLiteral("page"), QString::number(page)}};
    if (kind == u"my")
        extra.insert(QStringLiteral("list"), QStringLiteral("my"));
    else if (kind != u"all")
        extra.insert(QStringLiteral("list"), QStringLiteral("friend"));
    get(
        ApiRequest::params(QStringLiteral("accountapi.getListings"), extra), this, m_marketManagerDelegate,
        [](MarketPlaceManagerDelegate &target, const QJsonDocument &answer) {
            const MarketParser::ListingPage page = MarketParser::parseListingPage(answer.object());
            target.getListtingSuccessfullyWith(page.listings, page.total);
        },
        &MarketPlaceManagerDelegate::getListtingError);
}

void MarketPlaceManager::getDetailListtingByID(qint32 listingId)
{
    get(
        ApiRequest::params(QStringLiteral("accountapi.getListing"),
                           {{QStringLiteral("listingId"), QString::number(listingId)}}),
        this, m_marketManagerDelegate,
        [](MarketPlaceManagerDelegate &target, const QJsonDocument &answer) {
            target.getListtingDetailSuccessfullyWith(MarketParser::parseListing(outputOf(answer)));
        },
        &MarketPlaceManagerDelegate::getListtingDetailError);
}

void MarketPlaceManager::getListCountries()
{
    getList(QStringLiteral("accountapi.getListCountries"), this, m_marketManagerDelegate, &MarketParser::parseCountries,
            &MarketPlaceManagerDelegate::getListCountrySuccessfully, &MarketPlaceManagerDelegate::getListCountryError);
}

void MarketPlaceManager::getCurrencies()
{
    getList(QStringLiteral("core.getCurrencies"), this, m_marketManagerDelegate, &MarketParser::parseCurrencies,
            &MarketPlaceManagerDelegate::getCurrencySuccessfully, &MarketPlaceManagerDelegate::getCurrencyError);
}

void MarketPlaceManager::getCategories()
{
    getList(QStringLiteral("accountapi.getMarketPlaceCategories"), this, m_marketManagerDelegate,
            &MarketParser::parseCategories, &MarketPlaceManagerDelegate::getCategorySuccessfully,
            &MarketPlaceManagerDelegate::getCategoryError);
}

void MarketPlaceManager::addNewListtingWithName(const NewListing &listing)
{
    const Delegate delegate = m_marketManagerDelegate;
    const QList<HttpFilePart> files = imageParts(listing.arrayImages);
    const bool encoded =
        std::all_of(files.cbegin(), files.cend(), [](const HttpFilePart &part) { return !part.data.isEmpty(); });
    if (!encoded) {
        // Answered from the event loop, as every other result is.
        QTimer::singleShot(0, this, [delegate] {
            if (auto *target = delegate.get())
                target->addNewListtingError(UnencodablePicture);
        });
        return;
    }

    const ApiParams params =
        ApiRequest::params(QStringLiteral("accountapi.addListing"),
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
                            {QStringLiteral("category_id"), QString::number(listing.categoryID)}});
    // The site reads the fields in the order its own form sends them.
    HttpClient::Fields fields;
    for (const QString &key : newListingFieldOrder()) {
        if (params.contains(key))
            fields.append({key, params.value(key)});
    }

    HttpClient::Callbacks callbacks;
    callbacks.success = [delegate](const HttpResponse &response) {
        auto *target = delegate.get();
        if (!target)
            return;
        if (MarketParser::listingAccepted(response.json.object())) {
            target->updateProcessWithPercentage(1.0);
            target->addNewListtingSuccesfully(true);
            return;
        }
        const QString why = refusalText(response.json.object());
        qCInfo(lcMarketplace).noquote() << "The site refused a new listing:" << why;
        target->addNewListtingError(why);
    };
    callbacks.failure = [delegate](const HttpError &error) {
        if (auto *target = delegate.get())
            target->addNewListtingError(error.description);
    };
    callbacks.uploadProgress = [delegate](qint64 sent, qint64 total) {
        auto *target = delegate.get();
        if (target && total > 0)
            target->updateProcessWithPercentage(double(std::clamp(float(sent) / float(total), 0.0f, 1.0f)));
    };
    HttpClient::shared().postMultipart(ApiRequest::apiUrl(), fields, files, this, std::move(callbacks));
}
