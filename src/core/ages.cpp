/*
 * Rewords a site age phrase as of a later moment. asOf reads the count and unit at the end of the
 * phrase, adds the minutes since the phrase was said, and rewords the total through phraseFor,
 * keeping any leading text.
 */
#include "core/ages.h"

#include <QRegularExpression>

namespace Ages {
namespace {

constexpr qint64 MinutesPerHour = 60;
constexpr qint64 MinutesPerDay = 24 * MinutesPerHour;

}

QString phraseFor(qint64 minutes)
{
    const auto phrase = [](qint64 count, const QString &unit) {
        // The "s" is dropped only for a count of 1: "1 hour ago" but "2 hours ago".
        return QStringLiteral("%1 %2%3 ago").arg(count).arg(unit, count == 1 ? QString() : QStringLiteral("s"));
    };
    if (minutes < 1)
        return QStringLiteral("A few seconds");
    if (minutes < MinutesPerHour)
        return phrase(minutes, QStringLiteral("minute"));
    if (minutes < MinutesPerDay)
        return phrase(minutes / MinutesPerHour, QStringLiteral("hour"));
    // Whole units are rounded down: 150 minutes gives "2 hours ago", and 1440 gives "1 day ago".
    return phrase(minutes / MinutesPerDay, QStringLiteral("day"));
}

QString asOf(const QString &phrase, const QDateTime &said, const QDateTime &now)
{
    if (!said.isValid() || !now.isValid())
        return phrase;
    // An age alone or ending a sentence.
    static const QRegularExpression age(QStringLiteral("(a few seconds|(\\d{1,6}) (minute|hour|day)s? ago)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = age.match(phrase);
    if (!match.hasMatch())
        return phrase;
    qint64 minutes = 0;
    // "a few seconds" has no number, so it counts from 0.
    if (match.hasCaptured(2)) {
        const QString unit = match.captured(3).toLower();
        const qint64 factor = unit == QLatin1String("day") ? MinutesPerDay
            : unit == QLatin1String("hour")                ? MinutesPerHour
                                                           : 1;
        // For example, "3 hours ago" said 90 minutes before now gives 180 + 90 = 270 minutes,
        // which reads "4 hours ago".
        minutes = match.captured(2).toLongLong() * factor;
    }
    // A phrase said after `now` adds nothing rather than taking minutes away.
    minutes += qMax<qint64>(0, said.secsTo(now)) / 60;
    QString worded = phraseFor(minutes);
    // In the case the site began it with.
    const QChar first = match.captured(1).at(0);
    worded[0] = first.isUpper() ? worded.at(0).toUpper() : worded.at(0).toLower();
    // The text before the age is kept: "by Dana, a few seconds" said 5 minutes ago becomes "by
    // Dana, 5 minutes ago".
    return phrase.left(match.capturedStart(1)) + worded;
}

}
