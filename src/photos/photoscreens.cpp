#include "photos/photoscreens.h"

#include "core/entities.h"
#include "core/routes.h"
#include "photos/photoviewercontroller.h"
#include "shell/textlabel.h"

#include <QVariantMap>

namespace {

QObject *makePhotoViewer(const QVariantMap &values)
{
    auto *viewer = new PhotoViewerController;
    viewer->setPhotoViewerActionDelegate(values.value(RouteKeys::PhotoViewerActionDelegate).value<QObject *>());
    viewer->loadData(values.value(RouteKeys::ImageLinks).toStringList(), values.value(RouteKeys::ImageIndex).toInt(),
                     values.value(RouteKeys::PhotoInfos).value<std::vector<std::shared_ptr<Photo>>>());
    viewer->setCurrentFeed(values.value(RouteKeys::CurrentFeed).value<std::shared_ptr<Feed>>());
    // An item's totals, shown until the first page change or like.
    const QVariant likes = values.value(RouteKeys::NumberLikes);
    if (likes.isValid())
        viewer->numberLikesLabel()->setText(QString::number(likes.toInt()));
    const QVariant comments = values.value(RouteKeys::NumberComments);
    if (comments.isValid())
        viewer->numberCommentsLabel()->setText(QString::number(comments.toInt()));
    return viewer;
}

}

namespace PhotoScreens {

void registerScreens()
{
    ScreenFactory::shared().registerScreen(ScreenNames::PhotoViewerController, &makePhotoViewer);
}

}
