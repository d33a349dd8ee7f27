/*
 * Installs the event category source into the option chooser and registers a builder for each
 * events screen with the shared ScreenFactory. The builders read a route's values and hand them to
 * the new screen.
 */
#include "events/eventsscreens.h"

#include "core/routes.h"
#include "events/evenlistviewcontroller.h"
#include "events/eventcategoryviewcontroller.h"
#include "events/eventcreatnewvc.h"
#include "events/eventitemviewcontroller.h"
#include "events/logging.h"
#include "shell/chooseoptionvc.h"

#include <QPointer>
#include <QVariantMap>

namespace {

// The event categories, for the chooser of the event form.
class EventCategorySource : public ChooseOptionSource
{
public:
    void requestRows(ChooseOptionVC *chooser) override
    {
        // The chooser may be closed before the answer comes; the guarded pointer turns into null,
        // and both callbacks then do nothing to it.
        QPointer<ChooseOptionVC> target(chooser);
        Api::call<std::optional<CategoryList>>(
            EventManager::categoriesOperation(), chooser,
            [target](const std::optional<CategoryList> &categories) {
                if (!target)
                    return;
                // An answer without a category list counts as a failure for the chooser, just like
                // a failed request.
                if (categories)
                    target->showCategories(*categories);
                else
                    target->listFailed();
            },
            [target](const Api::Error &error) {
                qCInfo(lcEvents).noquote() << "event categories for the chooser failed:" << error.description;
                if (target)
                    target->listFailed();
            });
    }
};

}

void EventsScreens::registerScreens()
{
    // A function-local static stays alive for the whole run, so the pointer kept by ChooseOptionVC
    // never outlives the source it points to.
    static EventCategorySource categories;
    ChooseOptionVC::setSource(ChooseOptionVC::EventCategory, &categories);

    ScreenFactory &factory = ScreenFactory::shared();
    factory.registerScreen(ScreenNames::EvenListViewController,
                           [](const QVariantMap &) { return new EvenListViewController; });
    factory.registerScreen(ScreenNames::EventCategoryViewController,
                           [](const QVariantMap &) { return new EventCategoryViewController; });
    factory.registerScreen(ScreenNames::EventCategoryItemVC, [](const QVariantMap &values) {
        auto *screen = new EventCategoryItemVC;
        // Values missing from the route read as 0 and an empty name, so the screen is still built.
        screen->setCategoryID(values.value(RouteKeys::CategoryID).toInt());
        screen->setNameCategory(values.value(RouteKeys::NameCategory).toString());
        return screen;
    });
    factory.registerScreen(ScreenNames::EventItemViewController, [](const QVariantMap &values) {
        auto *screen = new EventItemViewController;
        // A missing event ID reads as 0.
        screen->setEventID(values.value(RouteKeys::EventID).toInt());
        return screen;
    });
    factory.registerScreen(ScreenNames::EventCreatNewVC, [](const QVariantMap &) { return new EventCreatNewVC; });
}
