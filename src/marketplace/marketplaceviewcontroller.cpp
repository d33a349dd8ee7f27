/*
 * Sets up the marketplace list screen as a ModuleList of ListingRow. It does this through a
 * Declaration of callbacks for tab titles, fetching, cell filling, row heights, routes and count
 * updates. A fetch sends the tab's listing-page operation and turns each listing into a prepared
 * row. Cells are then filled and sized from those rows without further measuring.
 */
#include "marketplace/marketplaceviewcontroller.h"

#include "core/phrases.h"
#include "core/routes.h"
#include "marketplace/logging.h"
#include "marketplace/marketplacemanager.h"
#include "shell/optionformviewcontroller.h"

QString MarketPlaceViewController::kindOfTab(int tab)
{
    static const QString kinds[] = {QStringLiteral("all"), QStringLiteral("my"), QStringLiteral("friend")};
    // Out-of-range tabs are clamped: -1 asks for "all" and 5 for "friend".
    return kinds[qBound(0, tab, 2)];
}

MarketPlaceViewController::Declaration MarketPlaceViewController::declaration()
{
    Declaration declaration;
    declaration.chrome.tabTitles = {Phrases::decodedPhrase(QStringLiteral("marketplace.all_listings")),
                                    Phrases::decodedPhrase(QStringLiteral("marketplace.my_listings")),
                                    Phrases::decodedPhrase(QStringLiteral("marketplace.friends_listings"))};
    declaration.chrome.emptyText = NoListingsText;
    declaration.chrome.emptyRule = PagedList::EmptyRule::EmptyTable;
    declaration.chrome.sectionHeaderHeight = 15;
    declaration.chrome.barButtonRoute = [] { return Routes::newListing(); };
    // The chat-friend list is this list's right panel.
    declaration.chrome.showsSearchButton = true;
    declaration.fetch = [](const Request &request, QObject *asker, const Reply &reply) {
        answerWith(
            MarketPlaceManager::listingPageOperation(kindOfTab(request.tab), request.page), asker, reply,
            [](const MarketParser::ListingPage &page) {
                // A page whose listings are absent gives a RowsPage with no rows but keeps its
                // total.
                return RowsPage{page.listings ? std::optional(ListingRow::prepare(*page.listings)) : std::nullopt,
                                page.total};
            },
            [reply](const Api::Error &error) {
                qCInfo(lcMarketplace).noquote() << "Listings failed:" << error.description;
                // The failure is logged and handed to the list with the error's description as its
                // text.
                reply.failed(error.description);
            });
    };
    declaration.cellIdentifier = MarketPlaceCell::ReuseIdentifier;
    declaration.makeCell = [] { return new MarketPlaceCell; };
    declaration.fillCell = [](TableViewCell *cell, const ListingRow &row) {
        static_cast<MarketPlaceCell *>(cell)->setListing(row);
    };
    // Uses the height stored on the prepared row, so nothing is measured again during scrolling.
    declaration.rowHeight = [](const ListingRow &row) { return row.height; };
    declaration.route = [](const ListingRow &row) -> std::optional<Route> {
        // A listing the site gave no id cannot be opened: it would show another one.
        if (row.listing.lListtingID == 0)
            return std::nullopt;
        return Routes::item(QStringLiteral("marketplace"), row.listing.lListtingID, QString());
    };
    declaration.itemId = [](const ListingRow &row) { return row.listing.lListtingID; };
    // Writes the new like state and the like and comment counts into the row's own listing.
    declaration.takeCounts = [](ListingRow &row, const ItemCounts &counts) {
        counts.applyTo(row.listing.isLike, row.listing.totalLike, row.listing.totalComment);
    };
    return declaration;
}

MarketPlaceViewController::MarketPlaceViewController(QWidget *parent)
    : ModuleList<ListingRow>(declaration(), parent)
{
}

void MarketPlaceViewController::barScreenOpened(ViewController *screen)
{
    // Asks the opened form screen to reload this list once a listing has been added.
    OptionFormViewController::reloadWhenAdded(screen, this);
}
