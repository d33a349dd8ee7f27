/*
 * Formats the player position for the time label; NaN, infinite or negative seconds show as 0:00.
 */
#include "music/songclock.h"

#include <cmath>

QString SongClock::label(double seconds, const QString &duration)
{
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    return QStringLiteral("%1:%2 / %3").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0')).arg(duration);
}
