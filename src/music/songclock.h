#pragma once

#include <QString>

// The song screen's time label: the position as minutes and two-digit seconds (the seconds cut,
// not rounded), a slash and the song's length as the site words it: "1:15 / 3:20".
namespace SongClock {
QString label(double seconds, const QString &duration);
}
