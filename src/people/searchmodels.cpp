#include "people/searchmodels.h"

#include "core/sessionstate.h"

#include <QUrl>

namespace {

qint32 idFrom(const std::optional<QString> &text)
{
    bool ok = false;
    const qint32 id = text.value_or(QString()).trimmed().toInt(&ok);
    return ok ? id : 0;
}

}

qint32 SearchResult::itemId() const
{
    return idFrom(sItemID);
}

qint32 SearchResult::userId() const
{
    return idFrom(sUserID);
}

Route SearchResult::route() const
{
    const QString type = sType.value_or(QString());
    // A hit without its id cannot be loaded by a screen of ours: its site page stands in.
    // The signed-in member's own row opens her own profile.
    if (type == QLatin1StringView("user") && userId() != 0)
        return Routes::member(userId(), SessionState::shared().userGlobal);
    if (type == QLatin1StringView("pages") && itemId() != 0)
        return Routes::pushedPage(itemId());
    if ((type == QLatin1StringView("user_status") || type == QLatin1StringView("photo") ||
         type == QLatin1StringView("link")) &&
        itemId() != 0)
        return Routes::itemComments(itemId(), type);
    // Only web addresses open; the web screen would refuse any other kind anyway.
    const QString link = sLink.value_or(QString());
    const QString scheme = QUrl(link).scheme().toLower();
    if (scheme != QLatin1StringView("http") && scheme != QLatin1StringView("https"))
        return {};
    return Routes::linkPreview(link);
}
