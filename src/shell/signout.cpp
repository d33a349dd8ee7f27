#include "shell/signout.h"

#include "core/apioperation.h"
#include "core/chatsocket.h"
#include "core/entitystore.h"
#include "core/facebooksessioncontroller.h"
#include "core/sessionstate.h"
#include "platform/httpclient.h"
#include "platform/pushservice.h"
#include "platform/ui/drafts.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/weblibrary.h"

#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>

void SignOut::forgetMember()
{
    // Requests of the member still waiting or under way are dropped, and the cookie jar the sign-out
    // answer may have written to is emptied again.
    Api::endSession();
    SessionState::shared().forgetMember();
    PushService::shared().setBadge(0);
    FacebookSessionController::shared().closeSession();
    // Marks the disconnect as wanted and drops what the connection still had to send.
    ChatSocket::closeForGood();
    WebLibrary::forgetSiteSessionIfLoaded();
    // The member's pictures (their albums, their friends') and the API answers of the memory part.
    if (QAbstractNetworkCache *cache = HttpClient::shared().networkAccessManager()->cache())
        cache->clear();
    ImageLoader::shared().forgetMember();
    // The member's records (feed items, messages, friends) in the store file.
    EntityStore::shared().forgetAll();
    // Forms the member left while they were being sent, whose answers now reach nobody.
    Drafts::forgetLeft();
}
