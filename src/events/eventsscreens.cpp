#include "events/eventsscreens.h"

#include "core/routes.h"
#include "events/eventitemviewcontroller.h"

#include <QVariantMap>

void EventsScreens::registerScreens()
{
    ScreenFactory &factory = ScreenFactory::shared();
    factory.registerScreen(ScreenNames::EventItemViewController, [](const QVariantMap &values) {
        auto *screen = new EventItemViewController;
        screen->setEventID(values.value(RouteKeys::EventID).toInt());
        return screen;
    });
}
