/*
 * Gives the navigation base screen the titles of its top bar's pop-ups, read from the phrase
 * dictionary in this order: messages, friend requests, notifications.
 */
#include "shell/nagationbaseviewcontroller.h"

#include "core/phrases.h"

NagationBaseViewController::NagationBaseViewController(QWidget *parent)
    : TopBarViewController(parent)
{
}

TopBarViewController::PopupTitles NagationBaseViewController::popupTitles() const
{
    return {Phrases::decodedPhrase(QStringLiteral("friend.message")),
            Phrases::decodedPhrase(QStringLiteral("friend.friend_requests")),
            Phrases::decodedPhrase(QStringLiteral("notification.notifications"))};
}
