#pragma once

#include "shell/categorypanelviewcontroller.h"
#include "videos/videomanager.h"

// The videos' category panel on the right; the video list pushes the chosen category's videos.
class VideoCategoryViewController : public CategoryPanelViewController, public VideoManagerDelegate
{
    Q_OBJECT
public:
    explicit VideoCategoryViewController(QWidget *parent = nullptr);

    void getCategoryResults(const std::optional<CategoryList> &categories) override;
    void getCategoryError(const QString &error) override;

protected:
    void loadCategories() override;
};
