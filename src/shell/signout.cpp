#include "shell/signout.h"

#include "core/chatsocket.h"
#include "core/entitystore.h"
#include "core/facebooksessioncontroller.h"
#include "core/sessionstate.h"
#include "platform/httpclient.h"
#include "platform/pushservice.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/weblibrary.h"

#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>

void SignOut::forgetMember()
{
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
}
