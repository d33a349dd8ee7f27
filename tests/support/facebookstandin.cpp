/*
 * Points the session's Facebook dialog and Graph settings at a test site's paths, and presents
 * dialogs without a window. It fetches each dialog address with redirects not followed, and
 * reports the Location header as the address the dialog ended at. Every presented address goes
 * into `shown`, which logins() and feedDialogs() split by whether the path ends in "/feed".
 * closeLogin and loadFeedDialog decide whether a login reports a close, and whether a feed dialog
 * is fetched at all.
 */
#include "support/facebookstandin.h"

#include "platform/httpclient.h"
#include "platform/settings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace testsupport {

void useFacebookStandIns(const QString &siteUrl)
{
    Settings &settings = Settings::standard();
    settings.setString(FacebookSession::DialogUrlKey, siteUrl + QStringLiteral("facebook/dialog/oauth"));
    settings.setString(FacebookSession::FeedDialogUrlKey, siteUrl + QStringLiteral("facebook/dialog/feed"));
    settings.setString(FacebookSession::GraphUrlKey, siteUrl + QStringLiteral("facebook/graph/"));
    settings.setString(FacebookSession::RedirectUrlKey, siteUrl + QStringLiteral("facebook/login_success.html"));
}

static bool isFeedDialog(const QUrl &url)
{
    return url.path().endsWith(QLatin1StringView("/feed"));
}

QList<QUrl> RedirectFollower::logins() const
{
    QList<QUrl> urls;
    for (const QUrl &url : shown) {
        if (!isFeedDialog(url))
            urls << url;
    }
    return urls;
}

QList<QUrl> RedirectFollower::feedDialogs() const
{
    QList<QUrl> urls;
    for (const QUrl &url : shown) {
        if (isFeedDialog(url))
            urls << url;
    }
    return urls;
}

void RedirectFollower::present(const QUrl &url, const QUrl &, std::function<void(const std::optional<QUrl> &)> finished)
{
    shown << url;
    // A feed dialog with loading off never calls `finished`, so whoever presented it keeps
    // waiting.
    if (isFeedDialog(url) && !loadFeedDialog)
        return;
    if (!isFeedDialog(url) && closeLogin) {
        // The close is reported on a later event-loop turn through a 0-ms timer, so `finished`
        // never runs inside present() itself.
        QTimer::singleShot(0, [finished] { finished(std::nullopt); });
        return;
    }
    QNetworkRequest request(url);
    // Manual redirects keep the 3xx answer itself, so its Location header can be read.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = HttpClient::shared().networkAccessManager()->get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, finished] {
        reply->deleteLater();
        const QByteArray location = reply->rawHeader("Location");
        // An answer without a Location header is reported as nullopt, the same as a closed dialog.
        finished(location.isEmpty() ? std::optional<QUrl>() : std::optional<QUrl>(QUrl::fromEncoded(location)));
    });
}

}
