#include "photos/photoscreens.h"

#include "core/entities.h"
#include "core/screenfactory.h"
#include "feed/textlabel.h"
#include "photos/photoviewercontroller.h"

#include <QVariantMap>

namespace {

std::vector<std::shared_ptr<Photo>> photosOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<std::vector<std::shared_ptr<Photo>>>())
        return value.value<std::vector<std::shared_ptr<Photo>>>();
    std::vector<std::shared_ptr<Photo>> photos;
    for (const QVariant &element : value.toList())
        photos.push_back(element.value<std::shared_ptr<Photo>>());
    return photos;
}

QObject *makePhotoViewer(const QVariantMap &values)
{
    auto *viewer = new PhotoViewerController;
    viewer->setPhotoViewerActionDelegate(values.value(QStringLiteral("photoViewerActionDelegate")).value<QObject *>());
    viewer->loadData(values.value(QStringLiteral("imageLinks")).toStringList(),
                     values.value(QStringLiteral("imageIndex")).toInt(),
                     photosOf(values.value(QStringLiteral("photoInfos"))));
    viewer->setCurrentFeed(values.value(QStringLiteral("currentFeed")).value<std::shared_ptr<Feed>>());
    const QVariant likes = values.value(QStringLiteral("numberLikes"));
    if (likes.isValid())
        viewer->numberLikesLabel()->setText(QString::number(likes.toInt()));
    const QVariant comments = values.value(QStringLiteral("numberComments"));
    if (comments.isValid())
        viewer->numberCommentsLabel()->setText(QString::number(comments.toInt()));
    return viewer;
}

}

namespace PhotoScreens {

void registerScreens()
{
    ScreenFactory::shared().registerScreen(QStringLiteral("PhotoViewerController"), &makePhotoViewer);
}

}
