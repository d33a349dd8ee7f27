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
    showPhotoSourceSheet();
}

void PostPhotoController::postStatusWithPrivacyIDSuccessully()
{
    // What the member just posted shows on the walls and the feed at once.
    if (chosenImages().isEmpty())
        closeScreen(true);
    else
        closeAfterUpload();
}

void PostPhotoController::postStatusForPageSuccessfullyWith(const QString &)
{
    if (chosenImages().isEmpty())
        closeScreen(true);
    else
        closeAfterUpload();
}
