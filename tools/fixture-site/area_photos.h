#pragma once

#include <QString>

namespace fixture {

class FixtureSite;

// Set on the site (`site.setProperty(...)`, true or false): while true, likes and unlikes of type
// "photo" answer HTTP 403.
inline constexpr const char *RefusePhotoLikesProperty = "refusePhotoLikes";

// Pictures for the photo viewer. The site's pictures come at any size ("?w=&h="); these name the
// two sizes the viewer meets and a picture that arrives late.
namespace photos {

inline constexpr int LargeWidth = 1600;
inline constexpr int LargeHeight = 1200;
inline constexpr int SmallWidth = 160;
inline constexpr int SmallHeight = 120;
// How long the slow picture takes to arrive.
inline constexpr int SlowDelayMs = 1500;

QString largePictureUrl(const FixtureSite &site, const QString &name);
QString smallPictureUrl(const FixtureSite &site, const QString &name);
// Served after SlowDelayMs: "<url>slow-pictures/<name>.png".
QString slowPictureUrl(const FixtureSite &site, const QString &name);

}

}
