#pragma once

#include "blogs/blogmanager.h"
#include "shell/categorypanelviewcontroller.h"

// The blogs' category panel on the right. It asks with a
// manager of its own; the blog list pushes the chosen category's entries.
class CategoryViewController : public CategoryPanelViewController, public BlogManagerDelegate
{
    Q_OBJECT
public:
    explicit CategoryViewController(QWidget *parent = nullptr);

    void getBlogCategorySuccessfullyWithCategories(const CategoryList &categories) override;
    void getBlogCategoryError(const QString &error) override;

protected:
    void loadCategories() override;

private:
    BlogManager *m_manager;
};
