#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The times of the event form: what its fields show and what is sent, both in the machine's time
// zone. The field shows the hour on the 24-hour clock (no AM/PM marker is shown, so a 12-hour hour
// would be ambiguous), and the site gets that same hour: what is sent is what the member saw.
namespace EventDates {

// "MMMM d, yyyy 'at' h:mm" as Qt reads it without an AM/PM section: "March 5, 2026 at 15:07".
inline const QString DisplayFormat = QStringLiteral("MMMM d, yyyy 'at' h:mm");
// Seconds from a start to the end a member who never chose one gets (and the end picker's first
// offer).
constexpr qint64 DefaultLength = 3 * 60 * 60;

QString displayText(const QDateTime &moment, const QLocale &locale = QLocale());
// "MM/dd/yyyy/H/m": two-digit month and day, the year, the hour 0-23 and the minute, both without
// a leading zero: 3:07 in the afternoon of 5 March 2014 is "03/05/2014/15/7".
QString sentText(const QDateTime &moment);
// The moment to the minute, as the fields show and send it.
QDateTime toMinute(const QDateTime &moment);

}
