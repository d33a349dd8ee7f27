#pragma once

#include "core/entities.h"

#include <QtGlobal>

#include <memory>

// What the lists inside the badge pop-ups tell the screen that opened them. Every method is
// optional: a screen overrides the ones it answers.

// The notification list: a row was picked.
class NotificationActionDelegate
{
public:
    virtual ~NotificationActionDelegate() = default;
    virtual void didSelectNotificationTableAtNotification(const std::shared_ptr<Notification> &notification)
    {
        Q_UNUSED(notification)
    }
};

// The inbox list of the mail pop-up: a conversation was picked.
class MessageActionDelegate
{
public:
    virtual ~MessageActionDelegate() = default;
    virtual void didSelectMessageTableViewAtMail(const std::shared_ptr<Mail> &mail) { Q_UNUSED(mail) }
};

// The friend-request list of the friend pop-up: a member was picked (a row, or its view-profile
// button).
class FriendRequestViewControllerDelegate
{
public:
    virtual ~FriendRequestViewControllerDelegate() = default;
    virtual void viewOtherUserProfileWithUserID(qint32 userId) { Q_UNUSED(userId) }
    virtual void pushToProfileUserJustAddWithUserID(qint32 userId) { Q_UNUSED(userId) }
};

// The pop-up container: its dimmed background was tapped.
class PopUpViewDelegate
{
public:
    virtual ~PopUpViewDelegate() = default;
    virtual void popUpWasDismissed() { }
};
