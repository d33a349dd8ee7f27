#pragma once

#include "feed/statusviewcontroller.h"

// The photo posting screen: the status composer's wall choice, caption, privacy or post-as, album
// and upload, opened by the photo buttons. It offers the library or the camera as soon as it first
// shows. A post without pictures closes it at once; a post with pictures shows the full bar for a
// moment, then closes; either way it posts "StatusUploaded", so the feed and the walls show it.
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
