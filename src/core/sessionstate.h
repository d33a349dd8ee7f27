#pragma once

#include <QString>

#include <memory>

class User;

// The process-wide state of a member's session that several screens share.
struct SessionState
{
    // Posted once the site took a new profile picture of the member; the picture already shows at
    // the member's picture addresses (ImageLoader::showInstead), and screens that show one redraw.
    static inline const QString MemberPictureChanged = QStringLiteral("MemberPictureChanged");

    // The settings key that keeps mail mode chosen at sign-in (no chat server named, or the chat
    // key failed) for the launches that follow, until the next sign-in decides again.
    static inline const QString MailModeSettingKey = QStringLiteral("isMailModeChosen");

    static SessionState &shared()
    {
        static SessionState state;
        return state;
    }

    // Conversations go through site mail: the site named no chat server, or the chat key failed.
    bool isMailModuleExisted = false;
    // The sign-in screen offers Facebook sign-in.
    bool isFacebookModuleExisted = false;
    // The chat socket was opened after sign-in.
    bool isSocketOpened = false;
    // The signed-in member, set when the member's data arrives (adoptMember).
    std::shared_ptr<User> userGlobal;

    // Takes `user` as the signed-in member unless it is another member than the one signed in (an
    // answer about the member before, landing after their sign-out or the next sign-in); false
    // when it was not taken.
    bool adoptMember(const std::shared_ptr<User> &user);
    // Forgets the member: their object, the modes chosen at their sign-in, and the badge counts.
    // At sign-out, and at sign-in before the new member's data arrives.
    void forgetMember();
};
