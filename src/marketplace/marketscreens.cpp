#include "marketplace/marketscreens.h"

#include "core/routes.h"
#include "core/screenfactory.h"
#include "marketplace/chooseoptionvc.h"
#include "marketplace/createlisttingviewcontroller.h"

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
}
