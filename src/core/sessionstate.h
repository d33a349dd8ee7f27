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
    // The signed-in member, set when the member's data arrives.
    std::shared_ptr<User> userGlobal;
};
