/*
 * Fills the events' category panel. loadCategories makes this panel the delegate of the shared
 * EventManager and then asks for event categories. The delegate answers then either show the list
 * or log the error and show the panel's failure state.
 */
#include "events/eventcategoryviewcontroller.h"

#include "events/logging.h"

EventCategoryViewController::EventCategoryViewController(QWidget *parent)
    : CategoryPanelViewController(QStringLiteral("event.categories"), parent)
{
}

void EventCategoryViewController::loadCategories()
{
    EventManager &manager = EventManager::defaultManager();
    // The delegate is set before the request so that the answer returns to this panel.
    manager.setEventManagerDelegate(this);
    manager.getCategoriesInEvent();
}

void EventCategoryViewController::getCategoryResults(const std::optional<CategoryList> &categories)
{
    showCategories(categories);
}

void EventCategoryViewController::getCategoryError(const QString &error)
{
    qCInfo(lcEvents).noquote() << "event categories failed:" << error;
    showFailure();
}
