#include "marketplace/marketscreens.h"

#include "core/routes.h"
#include "core/screenfactory.h"
#include "marketplace/chooseoptionvc.h"
#include "marketplace/createlisttingviewcontroller.h"
#include "marketplace/marketitemviewcontroller.h"
#include "marketplace/marketplaceviewcontroller.h"

#include <QVariantMap>

void MarketScreens::registerScreens()
{
    ScreenFactory &factory = ScreenFactory::shared();
    factory.registerScreen(ChooseOptionVC::ScreenName, [](const QVariantMap &values) {
        auto *chooser = new ChooseOptionVC;
        chooser->setTypeOption(values.value(QStringLiteral("typeOption"), -1).toInt());
        const QVariant row = values.value(QStringLiteral("indexPathSelected"));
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
        screen->setListtingID(values.value(RouteKeys::ListingID).toInt());
        return screen;
    });
}
