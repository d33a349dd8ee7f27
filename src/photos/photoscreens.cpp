/*
 * Turns the values a route passes into a photo screen and registers each builder under its screen
 * name. Each builder makes its screen and hands it the values it needs; a key that is missing
 * reads as 0, an empty string or a null pointer. The viewer's builder also fills its items and
 * picks the starting picture, and it may override the like and comment totals.
 */
#include "photos/photoscreens.h"

#include "core/entities.h"
#include "core/routes.h"
#include "photos/createalbumviewcontroller.h"
#include "photos/listalbumviewcontroller.h"
#include "photos/listphotoviewcontroller.h"
#include "photos/listworldalbumviewcontroller.h"
#include "photos/photoviewercontroller.h"
#include "photos/postphotocontroller.h"
#include "shell/textlabel.h"

#include <QVariantMap>

namespace {

QObject *makePhotoViewer(const QVariantMap &values)
{
    auto *viewer = new PhotoViewerController;
    // The action delegate is held as a QObject and cast to PhotoViewerActionDelegate only when it
    // is used.
    viewer->setPhotoViewerActionDelegate(values.value(RouteKeys::PhotoViewerActionDelegate).value<QObject *>());
    // loadData clamps ImageIndex to the links and does nothing when called a second time on the
    // same viewer.
    viewer->loadData(values.value(RouteKeys::ImageLinks).toStringList(), values.value(RouteKeys::ImageIndex).toInt(),
                     values.value(RouteKeys::PhotoInfos).value<std::vector<std::shared_ptr<Photo>>>());
    viewer->setCurrentFeed(values.value(RouteKeys::CurrentFeed).value<std::shared_ptr<Feed>>());
    // An item's totals, shown until the first page change or like.
    const QVariant likes = values.value(RouteKeys::NumberLikes);
    // These overrides come after loadData, which builds the bar and fills both counts from the
    // current photo; a missing key leaves that count as it is.
    if (likes.isValid())
        viewer->numberLikesLabel()->setText(QString::number(likes.toInt()));
    const QVariant comments = values.value(RouteKeys::NumberComments);
    if (comments.isValid())
        viewer->numberCommentsLabel()->setText(QString::number(comments.toInt()));
    return viewer;
}

QObject *makePhotoPosting(const QVariantMap &values)
{
    auto *screen = new PostPhotoController;
    // The wall values go on through setWall unchanged.
    StatusViewController::setWall(screen, values);
    return screen;
}

QObject *makeAlbumList(const QVariantMap &values)
{
    auto *screen = new ListAlbumViewController;
    screen->setSuperViewName(values.value(RouteKeys::SuperViewName).toString());
    screen->setCurrentUserID(values.value(RouteKeys::CurrentUserID).toInt());
    screen->setCurrentPageID(values.value(RouteKeys::CurrentPageID).toInt());
    return screen;
}

QObject *makePhotoGrid(const QVariantMap &values)
{
    auto *screen = new ListPhotoViewController;
    screen->setParentView(values.value(RouteKeys::ParentView).toString());
    screen->setCurrentAlbumID(values.value(RouteKeys::CurrentAlbumID).toInt());
    screen->setCurrentAlbumName(values.value(RouteKeys::CurrentAlbumName).toString());
    screen->setCurrentUserId(values.value(RouteKeys::CurrentUserId).toInt());
    screen->setCurrentPageId(values.value(RouteKeys::CurrentPageId).toInt());
    return screen;
}

}

namespace PhotoScreens {

// Screens that take no values get lambdas that ignore the map; the others get the builders above.
void registerScreens()
{
    ScreenFactory &factory = ScreenFactory::shared();
    factory.registerScreen(ScreenNames::PhotoViewerController, &makePhotoViewer);
    factory.registerScreen(ScreenNames::ListAlbumViewController, &makeAlbumList);
    factory.registerScreen(ScreenNames::ListPhotoViewController, &makePhotoGrid);
    factory.registerScreen(ScreenNames::PostPhotoController, &makePhotoPosting);
    // Opened by the screens that post photos into an album; it announces the album chosen.
    factory.registerScreen(ScreenNames::ListWorldAlbumViewController,
                           [](const QVariantMap &) -> QObject * { return new ListWorldAlbumViewController; });
    factory.registerScreen(ScreenNames::CreateAlbumViewController,
                           [](const QVariantMap &) -> QObject * { return new CreateAlbumViewController; });
}

}
