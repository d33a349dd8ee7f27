#pragma once

#include <QString>

// How the member is told why something they sent or did failed once they left the screen it was
// done on, in one wording wherever it is told (a form's "Not sent" notice, an action's "Not
// taken" notice): the site's own words when it refused with some, else the shared failure text.
// What the HTTP layer says of a failure on the way (its description, the address, a status line)
// is for the log, never for these words.
namespace FailureWords {

// What a member is told when something failed and the site gave no words of its own.
inline const QString Shared = QStringLiteral("Please try again.");
// The most of the site's words a notice shows.
constexpr qsizetype MaxSiteWords = 300;

// The reason told: `siteWords` (the site's refusal, empty when it gave none) trimmed, cut where no
// notice could show it, and ended as a sentence; Shared when there are none.
QString why(const QString &siteWords);

}
