/*
 * Registers the marketplace screens with the screen factory and supplies the option chooser's
 * lists of categories, currencies and countries. MarketSource makes a new MarketRows delegate for
 * each chooser request and sets it on the shared manager. Because that delegate is a child of the
 * chooser, answers stop reaching a chooser once it is gone.
 */
#include "marketplace/marketscreens.h"

#include "core/routes.h"
#include "core/screenfactory.h"
#include "marketplace/createlisttingviewcontroller.h"
#include "marketplace/marketitemviewcontroller.h"
#include "marketplace/marketplacemanager.h"
#include "marketplace/marketplaceviewcontroller.h"
#include "platform/html.h"
#include "shell/chooseoptionvc.h"

#include <QVariantMap>

namespace {

// The manager's delegate for one chooser's list: it goes with the chooser, so a late answer
// reaches no other screen.
class MarketRows : public QObject, public MarketPlaceManagerDelegate
{
public:
    // Made a child of the chooser, so it is deleted along with the chooser.
    explicit MarketRows(ChooseOptionVC *chooser)
        : QObject(chooser)
        , m_chooser(chooser)
    {
    }

    // Categories go to the chooser's own showCategories; currencies and countries use the generic
    // row form.
    void getCategorySuccessfully(const CategoryList &categories) override { m_chooser->showCategories(categories); }
    void getCurrencySuccessfully(const CurrencyList &currencies) override
    {
        show(currencies, &CurrencyObject::cName, &CurrencyObject::cID);
    }
    void getListCountrySuccessfully(const CountryList &countries) override
    {
        show(countries, &CountryObject::cNameCountry, &CountryObject::cISO);
    }
    // Any list error just marks the chooser's list as failed; the error text is not used.
    void getCategoryError(const QString &) override { m_chooser->listFailed(); }
    void getCurrencyError(const QString &) override { m_chooser->listFailed(); }
    void getListCountryError(const QString &) override { m_chooser->listFailed(); }

private:
    // Each record a row: its name as plain text, its id as the choice's.
    template<class List, class Record = typename List::value_type>
    void show(const List &records, QString Record::*name, QString Record::*id)
    {
        // The row list is reserved at full size, since there is exactly one row per record.
        QList<ChooseOptionVC::Row> rows;
        rows.reserve(records.size());
        for (const Record &record : records)
            rows.append({Html::plainText(record.*name), record.*id});
        m_chooser->showRows(std::move(rows));
    }

    ChooseOptionVC *m_chooser;
};

// The listing categories, the currencies and the countries, for the chooser of the listing form.
class MarketSource : public ChooseOptionSource
{
public:
    // Each call replaces the shared manager's delegate, so an answer to an older request goes only
    // to the delegate that was current when that request was sent.
    void requestRows(ChooseOptionVC *chooser) override
    {
        // Asked again after a failure: the earlier request's answer is no longer wanted.
        for (QObject *child : chooser->children()) {
            if (auto *earlier = dynamic_cast<MarketRows *>(child)) {
                // Only the first MarketRows child is removed, because each call leaves at most one
                // behind.
                delete earlier;
                break;
            }
        }
        MarketPlaceManager &manager = MarketPlaceManager::defaultManager();
        manager.setMarketManagerDelegate(new MarketRows(chooser));
        switch (chooser->typeOption()) {
        case ChooseOptionVC::MarketplaceCategory:
            manager.getCategories();
            break;
        case ChooseOptionVC::Currency:
            manager.getCurrencies();
            break;
        case ChooseOptionVC::Country:
            manager.getListCountries();
            break;
        // Any other option type still gets a delegate set, but no request is sent.
        default:
            break;
        }
    }
};

}

void MarketScreens::registerScreens()
{
    // One MarketSource, alive until the program ends, serves all three option kinds.
    static MarketSource lists;
    for (const int kind : {ChooseOptionVC::MarketplaceCategory, ChooseOptionVC::Currency, ChooseOptionVC::Country})
        ChooseOptionVC::setSource(kind, &lists);

    ScreenFactory &factory = ScreenFactory::shared();
    factory.registerScreen(ChooseOptionVC::ScreenName, [](const QVariantMap &values) {
        auto *chooser = new ChooseOptionVC;
        // A missing "typeOption" becomes -1.
        chooser->setTypeOption(values.value(QStringLiteral("typeOption"), -1).toInt());
        const QVariant row = values.value(QStringLiteral("indexPathSelected"));
        // Without "indexPathSelected" no row is preselected; when it is present, the row is taken
        // in section 0.
        if (row.isValid())
            chooser->setIndexPathSelected(IndexPath{0, row.toInt()});
        return chooser;
    });
    factory.registerScreen(ScreenNames::CreateListtingViewController,
                           [](const QVariantMap &) { return new CreateListtingViewController; });
    factory.registerScreen(ScreenNames::MarketPlaceViewController,
                           [](const QVariantMap &) { return new MarketPlaceViewController; });
    factory.registerScreen(ScreenNames::MarketItemViewController, [](const QVariantMap &values) {
        auto *screen = new MarketItemViewController;
        // A missing listing id becomes 0.
        screen->setListtingID(values.value(RouteKeys::ListingID).toInt());
        return screen;
    });
}
