#pragma once

#include "events/eventmanager.h"
#include "shell/categorypanelviewcontroller.h"

// The events' category panel on the right; the event list pushes the chosen category's events.
class EventCategoryViewController : public CategoryPanelViewController, public EventManagerDelegate
{
    Q_OBJECT
public:
    explicit EventCategoryViewController(QWidget *parent = nullptr);

    void getCategoryResults(const std::optional<CategoryList> &categories) override;
    void getCategoryError(const QString &error) override;

protected:
    void loadCategories() override;
};
