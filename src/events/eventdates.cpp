/*
 * Converts a moment to the machine's local time for the event form: cut to the whole minute, shown
 * in DisplayFormat, or sent as month/day/year/hour/minute.
 */
#include "events/eventdates.h"

namespace EventDates {

QDateTime toMinute(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    return QDateTime(local.date(), QTime(local.time().hour(), local.time().minute()), Qt::LocalTime);
}

QString displayText(const QDateTime &moment, const QLocale &locale)
{
    return locale.toString(moment.toLocalTime(), DisplayFormat);
}

QString sentText(const QDateTime &moment)
{
    return QLocale::c().toString(moment.toLocalTime(), QStringLiteral("MM/dd/yyyy/H/m"));
}

}
