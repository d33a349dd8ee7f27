/*
 * Registers the search overlay's factory with the shared ScreenFactory. The factory ignores the
 * route's parameter map.
 */
#include "people/searchscreens.h"

#include "core/routes.h"
#include "people/newsearchviewcontroller.h"

#include <QVariantMap>

void SearchScreens::registerScreens()
{
    ScreenFactory::shared().registerScreen(ScreenNames::NewSearchViewController,
                                           [](const QVariantMap &) { return new NewSearchViewController; });
}
