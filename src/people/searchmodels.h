#pragma once

#include "core/routes.h"

#include <QList>
#include <QString>

#include <optional>

// One hit of the site-wide search. Every value is kept as text (numbers as their decimal text): a
// JSON null reads as the empty text, a missing key leaves the value unset.
struct SearchResult
{
    std::optional<QString> sTitle; // "item_title"
    std::optional<QString> sDate; // "time_phrase"
    std::optional<QString> sImageUrl; // "item_display_photo_mobile"; empty when the hit has no picture
    std::optional<QString> sItemID; // "item_id"
    std::optional<QString> sType; // "item_type_id": "user", "pages", "user_status", "photo", "link", ...
    std::optional<QString> sUserID; // "user_id"
    std::optional<QString> sUserImageUrl; // "user_image"
    std::optional<QString> sUserName; // "full_name"
    std::optional<QString> sLink; // "item_link"

    // The ids as integers: 0 when missing or not a number.
    qint32 itemId() const;
    qint32 userId() const;
    // Whether the hit has a picture of its own.
    bool hasPicture() const { return !sImageUrl.value_or(QString()).isEmpty(); }

    // Where a tap on the hit leads: a member's profile, a page, the item with its comments, or the
    // item's site page (the mobile form of its link, with the login token only on the site's own
    // links). Nothing when the hit names nothing that can be opened.
    Route route() const;

    bool operator==(const SearchResult &other) const = default;
};

using SearchResults = QList<SearchResult>;

// One member found by the member search by name. Values are kept as they came: a JSON null stays
// unset.
struct User_Search
{
    std::optional<QString> uBirthday;
    std::optional<QString> uEmail;
    std::optional<QString> uFullName;
    std::optional<qint32> uID;
    std::optional<QString> uImage;
    std::optional<QString> uLocation;
    std::optional<QString> uName;
    std::optional<qint32> gender;

    bool operator==(const User_Search &other) const = default;
};

using UserSearchResults = QList<User_Search>;
