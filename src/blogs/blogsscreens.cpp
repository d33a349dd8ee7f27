/*
 * Registers the blog screens with the shared ScreenFactory, each under its screen name with a
 * builder that turns route values into a configured screen.
 */
#include "blogs/blogsscreens.h"

#include "blogs/blogcommentviewcontroller.h"
#include "blogs/blogviewcontroller.h"
#include "blogs/categoryviewcontroller.h"
#include "core/routes.h"

#include <QVariantMap>

void BlogsScreens::registerScreens()
{
    ScreenFactory &factory = ScreenFactory::shared();
    factory.registerScreen(ScreenNames::BlogViewController, [](const QVariantMap &) { return new BlogViewController; });
    factory.registerScreen(ScreenNames::CategoryViewController,
                           [](const QVariantMap &) { return new CategoryViewController; });
    factory.registerScreen(ScreenNames::BlogCategoryItemViewController, [](const QVariantMap &values) {
        auto *screen = new BlogCategoryItemViewController;
        // A missing category id reads 0 through toInt, which the manager sends as every category;
        // a missing name reads as an empty title.
        screen->setCategoryID(values.value(RouteKeys::CategoryID).toInt());
        screen->setNameCategory(values.value(RouteKeys::NameCategory).toString());
        return screen;
    });
    factory.registerScreen(ScreenNames::BlogCommentViewController, [](const QVariantMap &values) {
        auto *screen = new BlogCommentViewController;
        // A missing blog id reads 0 here.
        screen->setBlogID(values.value(RouteKeys::BlogID).toInt());
        return screen;
    });
}
