#include "feed/postoutcome.h"

#include "core/apiverdict.h"
#include "platform/notificationcenter.h"
#include "platform/ui/alert.h"
#include "platform/ui/viewcontroller.h"

namespace PostOutcome {

void announce()
{
    NotificationCenter::defaultCenter().post(QStringLiteral("StatusUploaded"));
}

void tellFailed(const QString &title)
{
    Alert::show(title, Api::FailureNotice);
}

}

PostRelay::PostRelay(ViewController *screen, StatusManagerDelegate *composer)
    : m_screen(screen)
    , m_composer(composer)
{
}

StatusManagerDelegate *PostRelay::shown() const
{
    return m_screen && !m_screen->hasLeftStack() ? m_composer : nullptr;
}

void PostRelay::succeeded(void (StatusManagerDelegate::*method)())
{
    if (StatusManagerDelegate *composer = shown())
        (composer->*method)();
    else
        PostOutcome::announce();
    deleteLater();
}

void PostRelay::failed(void (StatusManagerDelegate::*method)(const QString &), const QString &text)
{
    if (StatusManagerDelegate *composer = shown())
        (composer->*method)(text);
    else
        PostOutcome::tellFailed(PostOutcome::NotPostedTitle);
    deleteLater();
}

void PostRelay::postStatusWithPrivacyIDSuccessully()
{
    succeeded(&StatusManagerDelegate::postStatusWithPrivacyIDSuccessully);
}

void PostRelay::postStatusWithPrivacyIDError(const QString &error)
{
    failed(&StatusManagerDelegate::postStatusWithPrivacyIDError, error);
}

void PostRelay::postStatusWithImagesSuccessfully()
{
    succeeded(&StatusManagerDelegate::postStatusWithImagesSuccessfully);
}

void PostRelay::postStatusWithImagesError(const QString &error)
{
    failed(&StatusManagerDelegate::postStatusWithImagesError, error);
}

void PostRelay::postStatusWithAlbumIDSuccessfully()
{
    succeeded(&StatusManagerDelegate::postStatusWithAlbumIDSuccessfully);
}

void PostRelay::postStatusWithAlbumIDError(const QString &error)
{
    failed(&StatusManagerDelegate::postStatusWithAlbumIDError, error);
}

void PostRelay::postStatusForPageSuccessfullyWith(const QString &message)
{
    if (StatusManagerDelegate *composer = shown())
        composer->postStatusForPageSuccessfullyWith(message);
    else
        PostOutcome::announce();
    deleteLater();
}

void PostRelay::postStatusForPageErrorWith(const QString &message)
{
    failed(&StatusManagerDelegate::postStatusForPageErrorWith, message);
}

void PostRelay::updateProcessWithPercentage(double fraction)
{
    if (StatusManagerDelegate *composer = shown())
        composer->updateProcessWithPercentage(fraction);
}

void PostRelay::preparedPictures(int done, int total)
{
    if (StatusManagerDelegate *composer = shown())
        composer->preparedPictures(done, total);
}
