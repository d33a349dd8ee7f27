#include "application.h"

#include "blogs/blogsscreens.h"
#include "core/chatsocket.h"
#include "core/routes.h"
#include "events/eventsscreens.h"
#include "feed/centerviewcontroller.h"
#include "feed/feedscreens.h"
#include "forums/forumscreens.h"
#include "marketplace/marketscreens.h"
#include "messages/messagesscreens.h"
#include "messages/socketclient.h"
#include "music/musicscreens.h"
#include "people/peoplescreens.h"
#include "people/searchscreens.h"
#include "photos/photoscreens.h"
#include "platform/ui/webwarmup.h"
#include "shell/appdelegate.h"
#include "videos/videosscreens.h"

namespace Application {

void registerScreens()
{
    SocketClient::installAsChatSocket();

    // The module screens the shell opens by name.
    ScreenFactory &factory = ScreenFactory::shared();
    factory.registerScreen(ScreenNames::CenterViewController, [](const QVariantMap &values) {
        auto *feed = new CenterViewController;
        feed->setIsNeedToShowFriendRequest(values.value(RouteKeys::IsNeedToShowFriendRequest).toBool());
        return feed;
    });
    // The item and comments screen, the status composer and the share screen.
    FeedScreens::registerScreens();
    // The full-screen photo viewer that feed rows, the item screen and photo lists lay over themselves.
    PhotoScreens::registerScreens();
    // The own profile, other members' profiles and member lists.
    PeopleScreens::registerScreens();
    // The conversation screen.
    MessagesScreens::registerScreens();
    // The option chooser and the listing form.
    MarketScreens::registerScreens();
    // The video list, its category panel, a category's videos, the video screen and its player.
    VideosScreens::registerScreens();
    // The song screen and the track list of a music album.
    MusicScreens::registerScreens();
    // The blog list, its category panel, a category's entries and the entry screen.
    BlogsScreens::registerScreens();
    // The forum home, a forum, a thread, a post, and the composers of threads and replies.
    ForumScreens::registerScreens();
    // The event list, its category panel, a category's events, the event screen and the event form.
    EventsScreens::registerScreens();
    // The search overlay the menu's search entry lays over the shell.
    SearchScreens::registerScreens();
}

void start(AppDelegate &delegate, const std::optional<QVariantMap> &launchPayload)
{
    registerScreens();
    // Before the first screen: a launch that sets it at once (signed out, no phrases to read)
    // warms the engine as a later one does.
    WebWarmUp::arm();
    delegate.didFinishLaunching(launchPayload);
}

}
