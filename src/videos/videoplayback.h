#pragma once

#include "videos/videomodels.h"

#include <QString>
#include <QUrl>

#include <optional>

// How a video plays, as a plain value: the site's embed markup reduced to one checked frame, the
// embed address in the web screen, or the player page of a checked video id. Nothing the site
// sends is loaded unless it is an http or https address, and its markup is never passed on.
namespace VideoPlayback {

// The setting that holds the player page's address, to which the video id is appended.
inline const QString PlayerUrlKey = QStringLiteral("videoPlayerUrl");
inline const QString DefaultPlayerUrl = QStringLiteral("https://www.youtube.com/embed/");

struct PlaybackChoice
{
    enum class Kind {
        EmbedPage, // `html`, built around the one frame of the embed markup
        EmbedAddress, // `url` in the web screen
        Player, // `url`, the player page of the video id
        Refused, // the address or the id is not one the client loads
    };
    Kind kind = Kind::Refused;
    QString html;
    QUrl url;

    bool operator==(const PlaybackChoice &) const = default;
};

// No embed address: the embed page (refused when the markup holds no frame the client loads); an embed address and no
// player id: that address; both: the player. The embed markup and address are entity-decoded first, as the site stores
// them escaped.
PlaybackChoice choose(const VideoObject &video);

// The frame's address in decoded embed markup: the first <iframe>, <video> or <source> whose
// "src" is https (a scheme-relative "//host/..." counts as https), or nothing.
std::optional<QUrl> embedSource(const QString &markup);
// A page that shows only that frame (no script may run in it), or an empty page.
QString embedPage(const std::optional<QUrl> &source);

// An http or https address with a host, or nothing.
std::optional<QUrl> webAddress(const QString &text);
// Exactly 11 letters, digits, "-" or "_".
bool isPlayerVideoId(const QString &id);
// The player page of a checked id, under the configured player address (an https setting only).
std::optional<QUrl> playerUrl(const QString &id);

}
