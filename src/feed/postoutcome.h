#pragma once

#include "feed/statusmanager.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ViewController;

// What a post or a comment does with its outcome once the member has left the screen that sent
// it: a post the site took still reaches the walls ("StatusUploaded"), and a failed one is told
// with the shared failure text, since no screen is left to show it.
namespace PostOutcome {

inline const QString NotPostedTitle = QStringLiteral("Your post was not sent");
inline const QString CommentNotSentTitle = QStringLiteral("Your comment was not sent");

void announce();
void tellFailed(const QString &title);

}

// The status manager's delegate for one post of a composer. It lives until the post's outcome,
// whatever becomes of the composer: while the composer is shown it hands every answer on; once
// the member has left it, it acts on the outcome itself (PostOutcome), then goes.
class PostRelay : public QObject, public StatusManagerDelegate
{
    Q_OBJECT
public:
    PostRelay(ViewController *screen, StatusManagerDelegate *composer);

    void postStatusWithPrivacyIDSuccessully() override;
    void postStatusWithPrivacyIDError(const QString &error) override;
    void postStatusWithImagesSuccessfully() override;
    void postStatusWithImagesError(const QString &error) override;
    void postStatusWithAlbumIDSuccessfully() override;
    void postStatusWithAlbumIDError(const QString &error) override;
    void postStatusForPageSuccessfullyWith(const QString &message) override;
    void postStatusForPageErrorWith(const QString &message) override;
    void preparedPictures(int done, int total) override;
    void updateProcessWithPercentage(double fraction) override;

private:
    // The composer while the member is still on it; null once it was left or is gone.
    StatusManagerDelegate *shown() const;
    void succeeded(void (StatusManagerDelegate::*method)());
    void failed(void (StatusManagerDelegate::*method)(const QString &), const QString &text);

    QPointer<ViewController> m_screen;
    StatusManagerDelegate *m_composer;
};
