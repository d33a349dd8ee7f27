/*
 * Cuts a long text to a maximum length with an ellipsis, stepping back one unit so a surrogate
 * pair is never split.
 */
#include "platform/boundedtext.h"

QString TextMeasure::bounded(const QString &text)
{
    return bounded(text, MaxShownLength);
}

QString TextMeasure::bounded(const QString &text, qsizetype maxLength)
{
    if (text.size() <= maxLength)
        return text;
    qsizetype cut = maxLength;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    return text.left(cut) + QChar(0x2026);
}
