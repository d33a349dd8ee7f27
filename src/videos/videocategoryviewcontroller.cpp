/*
 * Fills the inherited category panel with video categories: loadCategories makes this screen the
 * shared video manager's delegate and asks for them, and the answer either shows the list or logs
 * the error and shows the failure.
 */
#include "videos/videocategoryviewcontroller.h"

#include "videos/logging.h"

VideoCategoryViewController::VideoCategoryViewController(QWidget *parent)
    : CategoryPanelViewController(QStringLiteral("video.categories"), parent)
{
}

void VideoCategoryViewController::loadCategories()
{
    VideoManager &manager = VideoManager::defaultManager();
    manager.setVideoManagerDelegate(this);
    manager.getCategoriesInVideo();
}

void VideoCategoryViewController::getCategoryResults(const std::optional<CategoryList> &categories)
{
    showCategories(categories);
}

void VideoCategoryViewController::getCategoryError(const QString &error)
{
    qCInfo(lcVideos).noquote() << "video categories failed:" << error;
    showFailure();
}
