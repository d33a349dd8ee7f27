#pragma once

// The fixture site's stand-ins of Facebook's login dialog, feed dialog and Graph API, and a
// presenter that plays the member in the login dialog without a window.

#include "platform/facebooksession.h"

#include <QList>
#include <QUrl>

namespace testsupport {

// Points every Facebook address setting at the site's stand-ins under `siteUrl` (its url()).
void useFacebookStandIns(const QString &siteUrl);

// Loads each dialog and follows its redirect to wherever it leads. Every address shown is kept.
class RedirectFollower : public FacebookDialogPresenter
{
public:
    QList<QUrl> shown;
    bool closeLogin = false; // the member closes the login dialog
    bool loadFeedDialog = true; // false: a feed dialog is only kept, and stays open

    QList<QUrl> logins() const;
    QList<QUrl> feedDialogs() const;

    void present(const QUrl &url, const QUrl &redirectPrefix,
                 std::function<void(const std::optional<QUrl> &)> finished) override;
};

}
