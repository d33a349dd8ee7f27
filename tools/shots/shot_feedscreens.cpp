// Shots of the item and comments screen, the status composer and the share screen, on the demo
// site's items, comments, members and phrases.
#include "shotpictures.h"

#include "feed/screentesting.h"
#include "shots.h"

#include "core/entities.h"
#include "core/entitystore.h"
#include "core/sessionstate.h"
#include "feed/commentviewcontroller.h"
#include "feed/feedmanager.h"
#include "feed/sharestatusviewcontroller.h"
#include "feed/shareviewcontroller.h"
#include "feed/socialshareviewcontroller.h"
#include "feed/statusviewcontroller.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/ui/alert.h"
#include "platform/ui/imagepicker.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"
#include "platform/ui/tableview.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

NavigationController *stackWith(ViewController *screen)
{
    // A blank root screen under the pushed one, at the default size, so the shown screen is second
    // on the stack.
    auto *navigation = new NavigationController(new ViewController);
    navigation->resize(ViewController::DefaultSize);
    navigation->pushViewController(screen, false);
    return navigation;
}

// A demo item of the site's first feed page, by type.
std::shared_ptr<Feed> demoItem(shots::Context &context, const QString &type)
{
    // A local delegate that keeps the fetched list; done is set on success and on error alike, so
    // the wait below ends either way.
    struct Receiver : QObject, FeedDelegate
    {
        FeedList feeds;
        bool done = false;
        void getFeedsFromWebserviceSuccessfullyWith(const FeedList &list) override
        {
            feeds = list;
            done = true;
        }
        void getFeedsFromWebserviceError(const QString &) override { done = true; }
    } receiver;
    // The manager is pointed at this receiver just before the request, so the answer lands in
    // receiver.feeds.
    FeedManager::defaultManager().setFeedDelegate(&receiver);
    FeedManager::defaultManager().getFeedsFromWebserviceWith(1, 1);
    context.waitUntil([&receiver] { return receiver.done; });
    // Preference order: an item of the type with at least four comments, then any item of the
    // type, then the page's first item.
    for (const std::shared_ptr<Feed> &feed : receiver.feeds) {
        if (feed->fType.value_or(QString()) == type && feed->fNumberComments.value_or(0) >= 4)
            return feed;
    }
    for (const std::shared_ptr<Feed> &feed : receiver.feeds) {
        if (feed->fType.value_or(QString()) == type)
            return feed;
    }
    // QList::value returns a default-constructed, empty pointer when the page has no items.
    return receiver.feeds.value(0);
}

// The newest page of a long discussion, written by the demo members.
fixture::Response discussionPage(const fixture::FixtureSite &site)
{
    const QStringList lines{QStringLiteral("Did this one last spring, the view at the top is worth every step."),
                            QStringLiteral("How long is the loop?"), QStringLiteral("About three hours with breaks."),
                            QStringLiteral("Adding it to the list \u2013 thanks!")};
    QJsonArray page;
    const QList<fixture::DemoMember> &members = fixture::demoMembers();
    // Ten comments; members cycle through indices 1 to size − 1, skipping index 0, so at least two
    // members are needed: with five members, i = 0..9 gives 1, 2, 3, 4, 1, 2, 3, 4, 1, 2.
    for (int i = 0; i < 10; ++i) {
        const fixture::DemoMember &member = members.at(1 + i % (members.size() - 1));
        page.append(
            QJsonObject{{QStringLiteral("full_name"), member.fullName},
                        {QStringLiteral("user_image"), site.pictureUrl(QStringLiteral("member-%1").arg(member.id))},
                        {QStringLiteral("text"), lines.at(i % lines.size())},
                        {QStringLiteral("time_phrase"), QStringLiteral("%1 minutes ago").arg(50 - i * 4)}});
    }
    return fixture::Response::output(page);
}

QWidget *commentsShot(shots::Context &context)
{
    screentesting::signInDemoMember(context.site());
    std::shared_ptr<Feed> feed = demoItem(context, QStringLiteral("link"));
    // More comments than one page holds, so the older ones are offered above.
    feed->fNumberComments = 24;
    // Scripted before the screen is built, so its first comments request receives this page.
    context.site().scriptNext(QStringLiteral("accountapi.getFeedComments"), discussionPage(context.site()));
    auto *screen = new CommentViewController;
    screen->setCurrentFeed(feed);
    NavigationController *navigation = stackWith(screen);
    navigation->show();
    // The comment table stays hidden until loading is done.
    context.waitUntil([screen] { return !screen->commentTableView()->isHidden(); });
    context.settle(400);
    // Offset 0, set after the settle, puts the top of the thread in view before the reply text is
    // typed.
    screen->commentTableView()->setContentOffset(0);
    screen->commentTextField()->setText(QStringLiteral("See you at the trailhead!"));
    return navigation;
}

// Signs in, pushes a status composer for the signed-in user and shows it; the stack goes back
// through the out parameter.
StatusViewController *composer(shots::Context &context, NavigationController **navigation)
{
    screentesting::signInDemoMember(context.site());
    auto *screen = new StatusViewController;
    screen->setCurrentUser(SessionState::shared().userGlobal);
    *navigation = stackWith(screen);
    (*navigation)->show();
    return screen;
}

QWidget *composerShot(shots::Context &context)
{
    NavigationController *navigation = nullptr;
    StatusViewController *screen = composer(context, &navigation);
    // Three pictures chosen from the library through the photo button's sheet.
    shots::RollPicker roll;
    // The picker backend points at the roll only around the button press, and is reset before roll
    // goes out of scope at the end of the function.
    ImagePicker::setBackend(&roll);
    {
        // Scoped to the block, the presenter records only the sheet the photo button raises;
        // tap(0) chooses its first action.
        RecordingAlertPresenter sheet;
        screen->photoButtonPressed();
        sheet.tap(0);
    }
    ImagePicker::setBackend(nullptr);
    screen->commentTextView()->setPlainText(QStringLiteral("Sunday by the lake: three colours of the same afternoon."));
    return navigation;
}

QWidget *composerPrivacyShot(shots::Context &context)
{
    NavigationController *navigation = nullptr;
    StatusViewController *screen = composer(context, &navigation);
    screen->commentTextView()->setPlainText(QStringLiteral("Only for friends this time."));
    // The privacy list is opened, row 1 chosen, and the button pressed again after the choice.
    screen->publicRangeButtonPressed();
    screen->selectPrivacyRow(1);
    screen->publicRangeButtonPressed();
    return navigation;
}

// The privacy list as the member sees it once they pressed its button on a composer already shown.
QWidget *composerPrivacyOpenShot(shots::Context &context)
{
    NavigationController *navigation = nullptr;
    StatusViewController *screen = composer(context, &navigation);
    // The settle lets the composer lay out before the privacy button is pressed.
    context.settle(300);
    screen->publicRangeButtonPressed();
    return navigation;
}

// On the member's own page the list offers to post as the page or as the member.
QWidget *composerPostAsShot(shots::Context &context)
{
    screentesting::signInDemoMember(context.site());
    auto *screen = new StatusViewController;
    // The parent view string and a page owned by the demo account, the signed-in member, set up
    // the member's own page.
    screen->setParentViewString(StatusViewController::PageProfile);
    screen->setCurrentUser(SessionState::shared().userGlobal);
    auto page = EntityStore::shared().create<Page>();
    page->pID = 4;
    page->pTitle = QStringLiteral("Harbour Bakery &amp; Tea Room");
    page->pOwnerId = fixture::demoAccount().id;
    screen->setCurrentPage(page);
    // The page id is passed on its own as well as through the page object, both as 4.
    screen->setCurrentPageId(4);
    NavigationController *navigation = stackWith(screen);
    navigation->show();
    context.settle(300);
    screen->publicRangeButtonPressed();
    return navigation;
}

QWidget *shareShot(shots::Context &context)
{
    screentesting::signInDemoMember(context.site());
    auto *screen = new ShareViewController;
    screen->setCurrentFeed(demoItem(context, QStringLiteral("photo")));
    NavigationController *navigation = stackWith(screen);
    navigation->show();
    ShareStatusViewController *page = screen->wallPage();
    // The friend-wall target is chosen, friends are searched for "an", and once results exist the
    // first and third rows of section 0 are selected.
    page->yourFriendWallBtnPressed();
    page->searchWithString(QStringLiteral("an"));
    context.waitUntil([page] { return !page->searchedFriends().isEmpty(); });
    page->didSelectRow(page->friendTableView(), IndexPath{0, 0});
    page->didSelectRow(page->friendTableView(), IndexPath{0, 2});
    page->commentTextField()->setText(QStringLiteral("You two would love this place"));
    return navigation;
}

// The composer as it opens: the prompt shows in the focused text, the bar sits at the bottom.
QWidget *composerEmptyShot(shots::Context &context)
{
    NavigationController *navigation = nullptr;
    StatusViewController *screen = composer(context, &navigation);
    screen->commentTextView()->setFocus();
    return navigation;
}

// Sharing on the member's own wall: the item shared shows between the targets and the comment.
QWidget *shareOwnWallShot(shots::Context &context)
{
    screentesting::signInDemoMember(context.site());
    auto *screen = new ShareViewController;
    screen->setCurrentFeed(demoItem(context, QStringLiteral("photo")));
    NavigationController *navigation = stackWith(screen);
    navigation->show();
    // No target is chosen, so the share stays on the member's own wall with only the comment
    // typed.
    screen->wallPage()->commentTextField()->setText(QStringLiteral("Look at this light"));
    return navigation;
}

// What a finished share leaves on the screen below: a short notice that goes by itself.
QWidget *sharedNoticeShot(shots::Context &)
{
    NavigationController *navigation = shots::pushedScreen(new ViewController);
    // A blank pushed screen lies below the notice; nothing is awaited after it is shown.
    Notice::showOver(ShareViewController::SharedText, navigation);
    return navigation;
}

QWidget *shareSocialShot(shots::Context &context)
{
    screentesting::signInDemoMember(context.site());
    auto *screen = new ShareViewController;
    screen->setCurrentFeed(demoItem(context, QStringLiteral("link")));
    NavigationController *navigation = stackWith(screen);
    navigation->show();
    // Switches the share screen to its social targets, the same step twitterShot takes first.
    screen->socialButtonPressed();
    return navigation;
}

QWidget *twitterShot(shots::Context &context)
{
    screentesting::signInDemoMember(context.site());
    auto *screen = new ShareViewController;
    screen->setCurrentFeed(demoItem(context, QStringLiteral("link")));
    NavigationController *navigation = stackWith(screen);
    navigation->show();
    screen->socialButtonPressed();
    // Then starts the Twitter share from the social page.
    screen->socialPage()->shareOnTwitter();
    return navigation;
}

// Each Registration is a namespace-scope object, built before main runs, pairing a shot name with
// its function and a number.
shots::Registration comments("feed-comments", &commentsShot, 1500);
shots::Registration status("feed-status-composer", &composerShot, 600);
shots::Registration privacy("feed-status-privacy", &composerPrivacyShot, 600);
shots::Registration privacyOpen("feed-status-privacy-open", &composerPrivacyOpenShot, 600);
shots::Registration postAs("feed-status-post-as-open", &composerPostAsShot, 600);
shots::Registration share("feed-share", &shareShot, 1500);
shots::Registration social("feed-share-social", &shareSocialShot, 600);
shots::Registration composerEmpty("feed-status-composer-empty", &composerEmptyShot, 600);
shots::Registration shareOwnWall("feed-share-own-wall", &shareOwnWallShot, 1500);
shots::Registration sharedNotice("feed-shared-notice", &sharedNoticeShot, 300);
shots::Registration twitter("feed-share-twitter", &twitterShot, 600);

}
