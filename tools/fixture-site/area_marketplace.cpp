// The marketplace of the fixture site: listing categories, currencies (an object keyed by code,
// one record without an "id"), countries, listing pages by kind, one listing, and new listings
// sent as multipart forms with their photos.
//
// Stored listings name their pictures "pic:<name>" or "upload:<name>"; both become full addresses
// when an answer is written, because the site's port is known only once it listens.

#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>

namespace {

using fixture::FixtureSite;
using fixture::Request;
using fixture::Response;

// Listings per page in getListings: page 1 holds entries 0 to 9 of the chosen list, and page 3
// holds entries 20 to 29.
constexpr int PageSize = 10;

// One marketplace item as stored. json carries every answered field except "images", and pictures
// keeps the unresolved forms that resolve turns into addresses.
struct Listing
{
    // Without "images", which is written per answer, and with the moment it was listed in place of
    // its "time_stamp" (fixture::keepMoment).
    QJsonObject json;
    QStringList pictures; // "pic:<name>" or "upload:<name>"
    // Member id of the poster. getListings compares it with the asking member for "my" and
    // "friend" lists, and the catalogue reports it.
    int owner = 0;
};

// All marketplace data, created once in install and shared by every handler through one
// shared_ptr. Each handler's copy of the pointer keeps it alive.
struct MarketState
{
    // fillDemo appends to this list and addListing prepends to it. Page numbers and lookups both
    // read it in this order.
    QList<Listing> listings; // newest first
    QHash<QString, QByteArray> uploads; // name -> JPEG bytes
    // The demo listings and added listings both draw from this counter. With 24 demo listings, the
    // first added one gets 724. An id is taken only after a form passes every check, so a refused
    // form uses none.
    int nextListingId = 700;
};

// Category ids and names. Names keep their HTML entities as the site writes them and are sent
// unchanged. addListing accepts only these ids.
const QList<QPair<int, QString>> &categories()
{
    // A function-local static, so it is built once on first use and a reference to it stays valid.
    static const QList<QPair<int, QString>> list{
        {1, QStringLiteral("Electronics")},
        {2, QStringLiteral("Home &amp; Garden")},
        {3, QStringLiteral("Books")},
        {4, QStringLiteral("Bikes")},
        {5, QStringLiteral("Clothing")},
        {6, QStringLiteral("Toys &amp; Games")},
        {7, QStringLiteral("Musical Instruments")},
        {8, QStringLiteral("Other")},
    };
    // Callers iterate this list and never copy it.
    return list;
}

// Builds a fresh object on each call. Keys are currency codes and each value is a record.
// addListing checks a currency by key alone, so "ZAR" is accepted even though its record has no
// "id".
QJsonObject currencies()
{
    // A null id leaves "id" out of the record entirely, rather than storing an empty string.
    const auto record = [](const char *id, const char *symbol, const char *name) {
        // Symbols are read as UTF-8 because some of them are not ASCII.
        QJsonObject object{{QStringLiteral("symbol"), QString::fromUtf8(symbol)},
                           {QStringLiteral("name"), QString::fromUtf8(name)}};
        if (id)
            object.insert(QStringLiteral("id"), QString::fromLatin1(id));
        return object;
    };
    return QJsonObject{
        {QStringLiteral("USD"), record("USD", "$", "U.S. Dollars")},
        {QStringLiteral("EUR"), record("EUR", "€", "Euros")},
        {QStringLiteral("GBP"), record("GBP", "£", "Pounds Sterling")},
        {QStringLiteral("JPY"), record("JPY", "¥", "Yen")},
        {QStringLiteral("CHF"), record("CHF", "CHF", "Swiss Francs")},
        // A record the site keeps without its code.
        {QStringLiteral("ZAR"), record(nullptr, "R", "South African Rand")},
    };
}

// Enough countries that the list scrolls well past a screen.
const QList<QPair<QString, QString>> &countries()
{
    // The immediately invoked lambda fills the static once, and the language makes that first
    // initialisation thread-safe. There are 58 pairs.
    static const QList<QPair<QString, QString>> list = [] {
        const char *const pairs[][2] = {
            {"AR", "Argentina"}, {"AU", "Australia"}, {"AT", "Austria"},        {"BE", "Belgium"},
            {"BR", "Brazil"},    {"BG", "Bulgaria"},  {"CA", "Canada"},         {"CL", "Chile"},
            {"CN", "China"},     {"CO", "Colombia"},  {"HR", "Croatia"},        {"CZ", "Czechia"},
            {"DK", "Denmark"},   {"EG", "Egypt"},     {"EE", "Estonia"},        {"FI", "Finland"},
            {"FR", "France"},    {"DE", "Germany"},   {"GR", "Greece"},         {"HU", "Hungary"},
            {"IS", "Iceland"},   {"IN", "India"},     {"ID", "Indonesia"},      {"IE", "Ireland"},
            {"IL", "Israel"},    {"IT", "Italy"},     {"JP", "Japan"},          {"KE", "Kenya"},
            {"LV", "Latvia"},    {"LT", "Lithuania"}, {"LU", "Luxembourg"},     {"MY", "Malaysia"},
            {"MX", "Mexico"},    {"MA", "Morocco"},   {"NL", "Netherlands"},    {"NZ", "New Zealand"},
            {"NG", "Nigeria"},   {"NO", "Norway"},    {"PE", "Peru"},           {"PH", "Philippines"},
            {"PL", "Poland"},    {"PT", "Portugal"},  {"RO", "Romania"},        {"SG", "Singapore"},
            {"SK", "Slovakia"},  {"SI", "Slovenia"},  {"ZA", "South Africa"},   {"KR", "South Korea"},
            {"ES", "Spain"},     {"SE", "Sweden"},    {"CH", "Switzerland"},    {"TH", "Thailand"},
            {"TR", "Turkey"},    {"UA", "Ukraine"},   {"GB", "United Kingdom"}, {"US", "United States"},
            {"UY", "Uruguay"},   {"VN", "Vietnam"},
        };
        // Codes are ASCII, so they are read as Latin-1. Names are read as UTF-8.
        QList<QPair<QString, QString>> result;
        for (const auto &pair : pairs)
            result.append({QString::fromLatin1(pair[0]), QString::fromUtf8(pair[1])});
        return result;
    }();
    return list;
}

// Linear search by exact, case-sensitive code. It returns an empty string when the code is
// unknown, and addListing uses that empty result to refuse a location.
QString countryName(const QString &iso)
{
    for (const auto &country : countries()) {
        if (country.first == iso)
            return country.second;
    }
    return {};
}

// Creates 24 listings, three rounds over the 8 demos, with ids 700 to 723 in append order. Round 0
// titles are plain, and rounds 1 and 2 add " (2)" and " (3)".
void fillDemo(MarketState &state, const fixture::DemoStore &store)
{
    struct Demo
    {
        const char *title;
        const char *shortText;
        const char *text;
        const char *price;
        const char *currency;
        const char *city;
        const char *country;
        int owner;
        int pictures;
        int likes;
        bool liked;
    };
    const Demo demos[] = {
        {"Road bike, 54 cm frame", "Light aluminium frame, new tyres.",
         "Ridden two summers, serviced in May. Shimano 105 groupset &amp; new tyres.", "420.00", "EUR", "Utrecht", "NL",
         2, 3, 4, true},
        {"Vintage record player", "Works, needs a new belt.", "Belt drive, original lid. Collection only.", "85.50",
         "GBP", "Leeds", "GB", 3, 2, 1, false},
        {"Children's books, 30 titles", "Picture books for ages 3&ndash;6.", "All in good condition.", "25", "USD",
         "Portland", "US", 4, 1, 0, false},
        {"Acoustic guitar", "Solid spruce top.", "Comes with a soft case and a spare set of strings.", "180", "EUR",
         "Porto", "PT", 5, 2, 6, true},
        {"Standing desk", "Electric, 140 x 70 cm.", "Memory presets; the top has a small scratch.", "250", "CHF",
         "Zurich", "CH", 6, 1, 2, false},
        {"Camping tent for four", "Used three times.", "Dry, clean and complete with pegs.", "95", "EUR", "Munich",
         "DE", 7, 0, 0, false},
        {"Espresso machine", "Twin boiler, descaled.", "Bought new in 2022; receipt included.", "390", "EUR", "Milan",
         "IT", 1, 2, 3, false},
        {"Winter jacket, size M", "Down filled, navy.", "Worn one season.", "60", "GBP", "Dublin", "IE", 1, 1, 0,
         false},
    };
    // Each round repeats every demo under a new id, so the list is long enough to need three
    // pages.
    for (int round = 0; round < 3; ++round) {
        for (const Demo &demo : demos) {
            Listing listing;
            const int id = state.nextListingId++;
            // An example: round 2 of "Acoustic guitar" is titled "Acoustic guitar (3)".
            const QString suffix = round ? QStringLiteral(" (%1)").arg(round + 1) : QString();
            listing.owner = demo.owner;
            // May be null for an unknown member. In that case the name and picture fields are left
            // as empty strings.
            const fixture::DemoMember *member = fixture::demoMember(demo.owner);
            listing.json = QJsonObject{
                {QStringLiteral("listing_id"), QString::number(id)},
                {QStringLiteral("title"), QString(QString::fromUtf8(demo.title) + suffix)},
                {QStringLiteral("short_text"), QString::fromUtf8(demo.shortText)},
                {QStringLiteral("text"), QString::fromUtf8(demo.text)},
                {QStringLiteral("price"), QString::fromLatin1(demo.price)},
                {QStringLiteral("currency_id"), QString::fromLatin1(demo.currency)},
                {QStringLiteral("city"), QString::fromUtf8(demo.city)},
                {QStringLiteral("country_name"), countryName(QString::fromLatin1(demo.country))},
                {QStringLiteral("total_like"), demo.likes},
                // As many as the site lists for the listing (the demo comments of an item it does
                // not hold in its feed), so the count and the comments agree.
                {QStringLiteral("total_comment"), id % 4},
                {QStringLiteral("is_liked"), demo.liked ? 1 : 0},
                {QStringLiteral("full_name"), member ? member->fullName : QString()},
                {QStringLiteral("user_image_path"),
                 member ? QString(QStringLiteral("site:") + member->picture) : QString()},
            };
            // The argument grows with round and owner. Round 1 with owner 3 passes (2 + 8 + 3)
            // days, which is 13 * MinutesPerDay.
            fixture::keepMoment(listing.json, store.demoMoment((2 + round * 8 + demo.owner) * fixture::MinutesPerDay));
            // Picture names number from 1. For example, listing 700 with 3 pictures gets
            // "pic:listing-700-1" to "pic:listing-700-3".
            for (int p = 0; p < demo.pictures; ++p)
                listing.pictures.append(QStringLiteral("pic:listing-%1-%2").arg(id).arg(p + 1));
            state.listings.append(listing);
        }
    }
}

QString resolve(const FixtureSite &site, const QString &stored)
{
    if (stored.startsWith(u"pic:"))
        return site.pictureUrl(stored.mid(4));
    if (stored.startsWith(u"upload:"))
        return site.url() + QStringLiteral("market-uploads/") + stored.mid(7);
    if (stored.startsWith(u"site:"))
        return fixture::absolute(site, stored.mid(5));
    return stored;
}

// Takes the stored json after withActions has applied the member's like and new comments to it. It
// then resolves the poster's picture and adds "images".
QJsonObject answerFor(const FixtureSite &site, const Listing &listing)
{
    // The member's like and the comments made since the demo data; its age as of now.
    QJsonObject json = fixture::DemoStore::of(site).withActions(
        QStringLiteral("marketplace"), listing.json.value(QLatin1StringView("listing_id")).toString().toInt(),
        fixture::phrasedNow(listing.json, QStringLiteral("time_stamp")));
    // The stored value is "site:<picture>" or empty. An empty value goes through resolve
    // unchanged.
    json.insert(QStringLiteral("user_image_path"),
                resolve(site, json.value(QLatin1StringView("user_image_path")).toString()));
    // The site writes the pictures as a JSON text inside the record.
    QJsonArray images;
    for (const QString &picture : listing.pictures)
        images.append(QJsonObject{{QStringLiteral("image_path"), resolve(site, picture)}});
    // Compact JSON text, for example "[{\"image_path\":\"…\"}]". A listing with no pictures gives
    // "[]".
    json.insert(QStringLiteral("images"), QString::fromUtf8(QJsonDocument(images).toJson(QJsonDocument::Compact)));
    return json;
}

// A missing or non-numeric parameter gives 0.
int intParam(const Request &request, const char *key)
{
    return request.param(QString::fromLatin1(key)).toInt();
}

// With no "list" parameter, every listing is chosen. "my" keeps the asker's own listings and
// "friend" keeps those of the asker's friends. Any other value chooses none. "total" counts every
// chosen listing as a string, not just the page.
Response getListings(const MarketState &state, const FixtureSite &site, const Request &request)
{
    const QString list = request.param(QStringLiteral("list"));
    QList<const Listing *> chosen;
    for (const Listing &listing : state.listings) {
        const int me = fixture::demoAsker(site).id;
        const bool mine = listing.owner == me;
        if ((list == u"my" && mine) || (list == u"friend" && fixture::demoAreFriends(me, listing.owner, &site)) ||
            !request.hasParam(QStringLiteral("list")))
            chosen.append(&listing);
    }
    // Pages start at 1. A missing, zero or negative page reads as page 1, and a page past the end
    // gives an empty output with the full total.
    const int page = qMax(1, intParam(request, "page"));
    QJsonArray output;
    for (int i = (page - 1) * PageSize; i < qMin(int(chosen.size()), page * PageSize); ++i)
        output.append(answerFor(site, *chosen.at(i)));
    return Response::json(
        QJsonObject{{QStringLiteral("output"), output},
                    {QStringLiteral("api"), QJsonObject{{QStringLiteral("total"), QString::number(chosen.size())}}}});
}

// Compares ids as text, so "0700" does not find listing 700. An unknown id answers with a null
// "output" rather than an error.
Response getListing(const MarketState &state, const FixtureSite &site, const Request &request)
{
    const QString id = request.param(QStringLiteral("listingId"));
    for (const Listing &listing : state.listings) {
        if (listing.json.value(QLatin1StringView("listing_id")).toString() == id)
            return Response::output(answerFor(site, listing));
    }
    return Response::json(QJsonObject{{QStringLiteral("output"), QJsonValue::Null}});
}

// The refusal travels as an "error" field inside a normal output, not as an HTTP error status.
Response refusal(const QString &why)
{
    return Response::output(QJsonObject{{QStringLiteral("error"), why}});
}

// Takes what a member's form sends; refuses what the site's own form would refuse.
Response addListing(MarketState &state, const FixtureSite &site, const Request &request)
{
    const auto param = [&request](const char *key) { return request.param(QString::fromLatin1(key)); };
    // The checks run in this order, and the first one that fails decides the message.
    if (param("title").trimmed().isEmpty())
        return refusal(QStringLiteral("Provide a name for this listing."));
    bool priceOk = false;
    // Only whether the text parses matters here. The price is stored exactly as sent. An empty
    // price, or one with a comma such as "12,5", fails.
    param("price").toDouble(&priceOk);
    if (!priceOk)
        return refusal(QStringLiteral("Provide a price for this listing."));
    if (!currencies().contains(param("currency_id")))
        return refusal(QStringLiteral("Provide a currency for this listing."));
    if (countryName(param("country_iso")).isEmpty())
        return refusal(QStringLiteral("Provide a location for this listing."));
    // A missing category reads as 0, which is no category id, so it is refused.
    const int category = intParam(request, "category_id");
    const bool knownCategory = std::any_of(categories().cbegin(), categories().cend(),
                                           [category](const auto &entry) { return entry.first == category; });
    if (!knownCategory)
        return refusal(QStringLiteral("Provide a category for this listing."));

    // From here on the form is accepted. The new id is taken only now, so refused forms leave
    // nextListingId unchanged.
    Listing listing;
    const int id = state.nextListingId++;
    const fixture::DemoMember &member = fixture::demoAsker(site);
    listing.owner = member.id;
    listing.json = QJsonObject{
        {QStringLiteral("listing_id"), QString::number(id)},
        {QStringLiteral("title"), fixture::storedForm(param("title"))},
        {QStringLiteral("short_text"), fixture::storedForm(param("mini_description"))},
        {QStringLiteral("text"), fixture::storedForm(param("description"))},
        {QStringLiteral("price"), param("price")},
        {QStringLiteral("currency_id"), param("currency_id")},
        {QStringLiteral("city"), fixture::storedForm(param("city"))},
        {QStringLiteral("country_name"), countryName(param("country_iso"))},
        {QStringLiteral("total_like"), 0},
        {QStringLiteral("total_comment"), 0},
        {QStringLiteral("is_liked"), 0},
        {QStringLiteral("full_name"), member.fullName},
        {QStringLiteral("user_image_path"), QString(QStringLiteral("site:") + member.picture)},
    };
    // A request without a receive time is stamped with the current UTC time instead.
    fixture::keepMoment(listing.json,
                        request.receivedAt.isValid() ? request.receivedAt : QDateTime::currentDateTimeUtc());
    // Only file parts named "image[]" are kept, numbered in order of arrival. Listing 724 with two
    // photos stores "listing-724-1.jpeg" and "listing-724-2.jpeg".
    for (const fixture::Part &part : request.parts) {
        if (part.name != u"image[]" || part.fileName.isEmpty())
            continue;
        const QString name = QStringLiteral("listing-%1-%2.jpeg").arg(id).arg(listing.pictures.size() + 1);
        // The bytes are kept as sent. The upload handler serves them as JPEG whatever they hold.
        state.uploads.insert(name, part.data);
        listing.pictures.append(QStringLiteral("upload:") + name);
    }
    // Prepended, so the new listing is first on page 1 of every list it belongs to.
    state.listings.prepend(listing);
    // The id is answered as a number here, while listings carry "listing_id" as text.
    return Response::output(QJsonObject{{QStringLiteral("listing_id"), id}});
}

void install(FixtureSite &site)
{
    // This pointer is captured by every handler below, and all of them share one MarketState.
    auto state = std::make_shared<MarketState>();
    fillDemo(*state, fixture::DemoStore::of(site));
    // The handlers keep this raw pointer, so the site must outlive them.
    FixtureSite *s = &site;
    // Finds a listing by numeric id for the demo store. Ids that are not in the list give nullopt.
    fixture::DemoStore::of(site).describe(
        QStringLiteral("marketplace"), [state](int id) -> std::optional<fixture::DemoBase> {
            for (const Listing &listing : std::as_const(state->listings)) {
                if (listing.json.value(QLatin1StringView("listing_id")).toString().toInt() == id)
                    return fixture::DemoStore::baseOf(listing.json);
            }
            return std::nullopt;
        });

    // Builds the items afresh on each call, so listings added through the form are included.
    fixture::DemoStore::of(site).addCatalogue([state] {
        QList<fixture::DemoItem> items;
        for (const Listing &listing : std::as_const(state->listings)) {
            const QJsonObject &json = listing.json;
            const int id = json.value(QLatin1StringView("listing_id")).toString().toInt();
            QStringList pictures;
            for (const QString &picture : listing.pictures)
                pictures.append(picture.startsWith(u"upload:") ? QStringLiteral("site:market-uploads/") + picture.mid(7)
                                                               : picture);
            // Short text and full text are joined with one space, so an empty short text leaves a
            // leading space.
            items.append({QStringLiteral("marketplace"), id, json.value(QLatin1StringView("title")).toString(),
                          QStringList{json.value(QLatin1StringView("short_text")).toString(),
                                      json.value(QLatin1StringView("text")).toString()}
                              .join(QLatin1Char(' ')),
                          listing.owner, pictures, QStringLiteral("marketplace/%1/").arg(id),
                          fixture::keptMoment(json)});
        }
        return items;
    });
    // Category ids are sent as text, in the order of categories().
    site.onApi(QStringLiteral("accountapi.getMarketPlaceCategories"), [](const Request &) {
        QJsonArray output;
        for (const auto &category : categories())
            output.append(QJsonObject{{QStringLiteral("category_id"), QString::number(category.first)},
                                      {QStringLiteral("name"), category.second}});
        return Response::output(output);
    });
    site.onApi(QStringLiteral("core.getCurrencies"), [](const Request &) { return Response::output(currencies()); });
    site.onApi(QStringLiteral("accountapi.getListCountries"), [](const Request &) {
        QJsonArray output;
        for (const auto &country : countries())
            output.append(
                QJsonObject{{QStringLiteral("iso"), country.first}, {QStringLiteral("name"), country.second}});
        return Response::output(output);
    });
    site.onApi(QStringLiteral("accountapi.getListings"),
               [state, s](const Request &r) { return getListings(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.getListing"),
               [state, s](const Request &r) { return getListing(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.addListing"),
               [state, s](const Request &r) { return addListing(*state, *s, r); });
    // Looks up only the last path segment, so "/market-uploads/a/b.jpeg" looks for "b.jpeg".
    // Unknown names answer 404.
    site.onPath(QStringLiteral("/market-uploads/*"), [state](const Request &r) {
        const auto upload = state->uploads.constFind(r.path.section(QLatin1Char('/'), -1));
        if (upload == state->uploads.constEnd())
            return Response::text("not found", 404);
        Response response;
        response.contentType = "image/jpeg";
        response.body = *upload;
        return response;
    });
}

fixture::AreaRegistration marketplaceArea("marketplace", &install);

} // namespace
