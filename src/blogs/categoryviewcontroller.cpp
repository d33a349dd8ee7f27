/*
 * Fills the blogs' category panel: loadCategories asks its own BlogManager, and the panel hears
 * the answer as that manager's delegate.
 */
#include "blogs/categoryviewcontroller.h"

#include "blogs/logging.h"

CategoryViewController::CategoryViewController(QWidget *parent)
    : CategoryPanelViewController(QStringLiteral("blog.categories"), parent)
    , m_manager(new BlogManager(this))
{
    // Without categories the blogs show no table, not a bare title.
    setShowsEmptyTable(false);
}

void CategoryViewController::loadCategories()
{
    // The delegate is set before every request, because an answer only reaches the delegate that
    // was set when it was sent.
    m_manager->setBlogManagerDelegate(this);
    m_manager->getBlogCategoriesWithUserId(BlogManager::signedInUserId());
}

void CategoryViewController::getBlogCategorySuccessfullyWithCategories(const CategoryList &categories)
{
    showCategories(categories);
}

void CategoryViewController::getBlogCategoryError(const QString &error)
{
    qCInfo(lcBlogs).noquote() << "blog categories failed:" << error;
    showFailure();
}
