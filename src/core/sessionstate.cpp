/*
 * Decides which member object the shared session keeps, and clears that member's session flags and
 * badge counts.
 */
#include "core/sessionstate.h"

#include "core/badgecounters.h"
#include "core/entities.h"
#include "platform/settings.h"

bool SessionState::adoptMember(const std::shared_ptr<User> &user)
{
    // A member without an id is nobody the member could be.
    if (!user || user->uID.value_or(0) <= 0)
        return false;
    const qint64 signedIn = Settings::standard().integerForKey(QStringLiteral("userID"));
    const qint64 id = user->uID.value_or(0);
    // A stored id of 0 or less means nobody is signed in, so any member with an id is taken. For
    // example, stored 12 and user 15 is refused.
    if (signedIn > 0 && id > 0 && id != signedIn)
        return false;
    userGlobal = user;
    return true;
}

void SessionState::forgetMember()
{
    userGlobal.reset();
    isMailModuleExisted = false;
    isSocketOpened = false;
    BadgeCounters::shared().resetAll();
}
