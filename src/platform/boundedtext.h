#pragma once

#include <QString>

namespace TextMeasure {
// More characters than any label of the window can show. Site text is cut there (with an
// ellipsis) before it is measured or laid out, so a huge text never blocks the window.
constexpr qsizetype MaxShownLength = 5000;
// `text` itself when it is no longer than MaxShownLength; else its start, cut between two
// characters, with "…" after it.
QString bounded(const QString &text);
// The same, cut at `maxLength` characters.
QString bounded(const QString &text, qsizetype maxLength);
}
