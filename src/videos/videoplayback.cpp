/*
 * Decides how a video plays from its fields; the only outside value it reads is the player-address
 * setting. choose picks among the embed markup, the embed address and the player id according to
 * which fields are empty, then runs the matching check. embedSource finds the first https frame
 * source in the markup, webAddress accepts http or https with a host, and playerUrl checks the id
 * and appends it to the configured base. When the check fails, the choice stays Refused.
 */
#include "videos/videoplayback.h"

#include "platform/html.h"
#include "platform/settings.h"

#include <QRegularExpression>

namespace {

bool isHttps(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        !url.host().isEmpty();
}

// The value of the "src" attribute in the text of one tag, quoted or not.
std::optional<QString> sourceAttribute(const QString &tag)
{
    // "src" must follow the start or whitespace, so "data-src=" does not match. The value is read
    // double-quoted, single-quoted or bare.
    static const QRegularExpression src(QStringLiteral(R"re((?:^|\s)src\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = src.match(tag);
    if (!match.hasMatch())
        return std::nullopt;
    // Only one of the three groups takes part in a match. Checking capturedStart tells which one
    // did, so src="" returns an empty string rather than nothing.
    for (int group = 1; group <= 3; ++group) {
        if (match.capturedStart(group) >= 0)
            return match.captured(group);
    }
    return std::nullopt;
}

}

std::optional<QUrl> VideoPlayback::webAddress(const QString &text)
{
    // StrictMode makes malformed text an invalid URL instead of a repaired one.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The scheme is lowered first, so "HTTP" is accepted like "http".
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

std::optional<QUrl> VideoPlayback::embedSource(const QString &markup)
{
    // Whitespace must follow the tag name, so a bare "<video>" or a name like "<videos" is not
    // read.
    static const QRegularExpression tag(QStringLiteral(R"re(<(?:iframe|video|source)(\s[^>]*)>)re"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (QRegularExpressionMatchIterator it = tag.globalMatch(markup); it.hasNext();) {
        const std::optional<QString> value = sourceAttribute(it.next().captured(1));
        // A tag without src is skipped and the search goes on to the next tag.
        if (!value)
            continue;
        // An attribute value means what a browser would read in it: "&amp;" is "&".
        QString address = Html::decodeEntities(*value).trimmed();
        if (address.startsWith(QLatin1String("//")))
            address.prepend(QLatin1String("https:"));
        const QUrl url(address, QUrl::StrictMode);
        // A frame that is not https is skipped, and a later https one in the markup can still be
        // chosen.
        if (isHttps(url))
            return url;
    }
    return std::nullopt;
}

QString VideoPlayback::embedPage(const std::optional<QUrl> &source)
{
    // The policy keeps any script out even if markup slipped through; only the frame may load.
    QString page = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; frame-src https:; "
        "media-src https:; style-src 'unsafe-inline'\">"
        "<meta name=\"viewport\" content=\"width=device-width,user-scalable=no\">"
        "<style type=\"text/css\">html,body{height:100%;}body{background-color:transparent;color:white;margin:0;}"
        "iframe{border:0;width:100%;height:100%;}</style></head><body style=\"margin:0\">");
    // With no source, the page is the empty document with only the head and style.
    if (source) {
        // Fully encoding the URL and then escaping it for HTML keeps quotes and brackets from
        // ending the src attribute.
        page += QStringLiteral("<iframe src=\"") + source->toString(QUrl::FullyEncoded).toHtmlEscaped() +
            QStringLiteral("\" allowfullscreen></iframe>");
    }
    page += QStringLiteral("</body></html>");
    return page;
}

bool VideoPlayback::isPlayerVideoId(const QString &id)
{
    // Anchored at both ends, so only exactly 11 characters match.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    return pattern.match(id).hasMatch();
}

std::optional<QUrl> VideoPlayback::playerUrl(const QString &id)
{
    if (!isPlayerVideoId(id))
        return std::nullopt;
    // A missing setting, or one that is not https with a host, falls back to the default address.
    QString base = Settings::standard().stringForKey(PlayerUrlKey).value_or(DefaultPlayerUrl);
    if (!isHttps(QUrl(base)))
        base = DefaultPlayerUrl;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // A checked id holds only unreserved characters, so percent-encoding leaves it unchanged.
    return QUrl(base + QString::fromLatin1(QUrl::toPercentEncoding(id)));
}

VideoPlayback::PlaybackChoice VideoPlayback::choose(const VideoObject &video)
{
    PlaybackChoice choice;
    const QString embedAddress = video.vVideoURL.value_or(QString());
    const QString playerId = video.vYoutubeURL.value_or(QString());
    // The branch is chosen by which fields are empty: no embed address means the markup; an
    // address but no player id means the address; both mean the player. List records have no
    // player id, so they never reach the player branch.
    if (embedAddress.isEmpty()) {
        // Markup without a frame the client loads (an http frame, an <object> or <embed>) would
        // open a blank page: it is refused like any other address the client does not load.
        if (const std::optional<QUrl> source = embedSource(Html::decodeEntities(video.vEmbed))) {
            // The markup is entity-decoded before scanning, so an escaped "&lt;iframe" is found as
            // a tag.
            choice.kind = PlaybackChoice::Kind::EmbedPage;
            choice.html = embedPage(source);
        }
    } else if (playerId.isEmpty()) {
        // Decoding first turns "&amp;" in a query into "&" before the address is checked.
        if (const std::optional<QUrl> url = webAddress(Html::decodeEntities(embedAddress))) {
            choice.kind = PlaybackChoice::Kind::EmbedAddress;
            choice.url = *url;
        }
    } else if (const std::optional<QUrl> url = playerUrl(playerId)) {
        // An id that fails the 11-character check leaves the choice Refused, even with an embed
        // address present.
        choice.kind = PlaybackChoice::Kind::Player;
        choice.url = *url;
    }
    return choice;
}
