#include "platform/failurewords.h"

#include "platform/boundedtext.h"

QString FailureWords::why(const QString &siteWords)
{
    // Site words can be long: the notice shows their start.
    const QString reason = TextMeasure::bounded(siteWords.simplified(), MaxSiteWords);
    if (reason.isEmpty())
        return Shared;
    const bool ended = reason.endsWith(QLatin1Char('.')) || reason.endsWith(QLatin1Char('!')) ||
        reason.endsWith(QLatin1Char('?')) || reason.endsWith(QChar(0x2026));
    return ended ? reason : reason + QLatin1Char('.');
}
