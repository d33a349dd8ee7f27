#pragma once

#include "feed/statusviewcontroller.h"

// The photo posting screen: the status composer's wall choice, caption, privacy or post-as, album
// and upload, opened by the photo buttons. It offers the library or the camera as soon as it first
// shows. A post without pictures, and the own wall's single picture, close it at once without
// telling the walls; every other post with pictures shows the full bar for a moment, then closes
// and posts "StatusUploaded".
class PostPhotoController : public StatusViewController
{
    Q_OBJECT
public:
    explicit PostPhotoController(QWidget *parent = nullptr);
    ~PostPhotoController() override;

    // Whether the first appearance has offered the photo sources already.
    bool shouldPreventActionSheetShowWhenBack() const { return m_shouldPreventActionSheetShowWhenBack; }

    // StatusManagerDelegate
    void postStatusWithPrivacyIDSuccessully() override;
    void postStatusForPageSuccessfullyWith(const QString &message) override;

protected:
    void viewDidAppear(bool animated) override;

private:
    bool m_shouldPreventActionSheetShowWhenBack = false;
};
