#pragma once

#include "people/searchmodels.h"

#include <QJsonValue>

// The answers of the two searches, read by the house rules: a value of the wrong kind reads as
// absent and an element that is not an object is skipped, so no answer fails as a whole.
namespace SearchParser {

// The site-wide search's "output": {"count": n, "aSearchResults": [...]}. A "count" below 1 (or
// none at all) means no hits, whatever the list holds; otherwise every element is a hit.
SearchResults parseResults(const QJsonValue &output);
// Whether "output" is a search answer at all: an object whose "count" is below 1 (no hits) or that
// holds the array "aSearchResults". Anything else brought no list, and the search failed.
bool holdsResults(const QJsonValue &output);

// The member search's "output": a list of members; anything else finds nobody.
UserSearchResults parseMembers(const QJsonValue &output);

}
