#include "photos/postphotocontroller.h"

PostPhotoController::PostPhotoController(QWidget *parent)
    : StatusViewController(parent)
{
}

PostPhotoController::~PostPhotoController() = default;

void PostPhotoController::viewDidAppear(bool animated)
{
    StatusViewController::viewDidAppear(animated);
    // Coming back from a picker or the album picker does not offer the sources again.
    if (m_shouldPreventActionSheetShowWhenBack)
        return;
    m_shouldPreventActionSheetShowWhenBack = true;
    showPhotoSourceSheet(true);
}

void PostPhotoController::postStatusWithPrivacyIDSuccessully()
{
    closeScreen(false);
}

void PostPhotoController::postStatusForPageSuccessfullyWith(const QString &)
{
    if (chosenImages().isEmpty())
        closeScreen(false);
    else
        closeAfterUpload();
}
