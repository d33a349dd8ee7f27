/*
 * Reads the "output" of the two search requests into model lists. parseResults and holdsResults
 * both read the site-wide answer object, and parseMembers reads a plain list of members. Each
 * element goes through a local helper that copies the named keys one at a time through JsonRead,
 * so one bad key leaves only that field unfilled. All three functions are free of state and may be
 * called in any order.
 */
#include "people/searchparser.h"

#include "core/jsonread.h"
#include "people/logging.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Every field of a hit is read with textOrEmpty, while the member fields below are read with text,
// id and integer.
SearchResult hitFrom(const QJsonObject &hit)
{
    SearchResult result;
    result.sTitle = JsonRead::textOrEmpty(hit, "item_title"_L1);
    result.sDate = JsonRead::textOrEmpty(hit, "time_phrase"_L1);
    result.sImageUrl = JsonRead::textOrEmpty(hit, "item_display_photo_mobile"_L1);
    result.sItemID = JsonRead::textOrEmpty(hit, "item_id"_L1);
    result.sType = JsonRead::textOrEmpty(hit, "item_type_id"_L1);
    result.sUserID = JsonRead::textOrEmpty(hit, "user_id"_L1);
    result.sUserImageUrl = JsonRead::textOrEmpty(hit, "user_image"_L1);
    result.sUserName = JsonRead::textOrEmpty(hit, "full_name"_L1);
    result.sLink = JsonRead::textOrEmpty(hit, "item_link"_L1);
    return result;
}

// The id and the gender go through their own readers; every other member field is text.
User_Search memberFrom(const QJsonObject &member)
{
    User_Search found;
    found.uID = JsonRead::id(member, "user_id"_L1);
    found.uName = JsonRead::text(member, "user_name"_L1);
    found.uFullName = JsonRead::text(member, "full_name"_L1);
    found.uImage = JsonRead::text(member, "user_image"_L1);
    found.uEmail = JsonRead::text(member, "email"_L1);
    found.gender = JsonRead::integer(member, "gender"_L1);
    return found;
}

}

SearchResults SearchParser::parseResults(const QJsonValue &output)
{
    const QJsonObject answer = output.toObject();
    // A "count" that is missing reads as 0 through value_or. An answer of {"count": 0,
    // "aSearchResults": [three objects]} therefore yields an empty list.
    if (JsonRead::integer(answer, "count"_L1).value_or(0) < 1) {
        qCDebug(lcPeople) << "search answer without hits";
        return {};
    }
    SearchResults hits;
    // Hits keep the order of the site's array.
    for (const QJsonObject &hit : JsonRead::objects(answer.value("aSearchResults"_L1)))
        hits.append(hitFrom(hit));
    return hits;
}

bool SearchParser::holdsResults(const QJsonValue &output)
{
    if (!output.isObject())
        return false;
    const QJsonObject answer = output.toObject();
    const auto count = JsonRead::integer(answer, "count"_L1);
    // For example, {"count": 0} holds results (no hits), and so does {"aSearchResults": []}.
    // {"count": 5} without the array does not, so that search failed. An object with the array but
    // no count passes here, yet parseResults returns it empty.
    return (count && *count < 1) || answer.value("aSearchResults"_L1).isArray();
}

UserSearchResults SearchParser::parseMembers(const QJsonValue &output)
{
    UserSearchResults members;
    // Members keep the order of the site's array.
    for (const QJsonObject &member : JsonRead::objects(output))
        members.append(memberFrom(member));
    return members;
}
