#pragma once

// Every route the catalogue can produce, one from each builder and one for every line of its
// tables: the catalogue test opens each of them, the screen walk opens, paints and scrolls each.
// Beside the routes, everyScreen() names what a member reaches that no route opens: the screens of
// the window before the shell (the splash, the sign-in screen), the menu, and what a screen lays
// over itself (its sheets, context menus, choosers, pop-ups and alerts, those a refusal of the
// site's tells among them). The tables that walk everyScreen() walk a screen added to these lists
// without an edit of their own.
#include "typedsends.h"

#include "core/entitystore.h"
#include "core/phrases.h"
#include "core/routes.h"
#include "core/sessionstate.h"
#include "fixture-site/area_blogs.h"
#include "fixture-site/area_events.h"
#include "fixture-site/area_feed.h"
#include "fixture-site/area_forums.h"
#include "fixture-site/area_mail.h"
#include "fixture-site/area_music.h"
#include "fixture-site/area_pages.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "support/testsupport.h"

#include "events/eventcreatnewvc.h"
#include "events/eventheaderview.h"
#include "events/eventitemviewcontroller.h"
#include "events/eventlistcell.h"
#include "feed/sharestatusviewcontroller.h"
#include "feed/shareviewcontroller.h"
#include "feed/socialshareviewcontroller.h"
#include "feed/statusviewcontroller.h"
#include "feed/twittercomposesheet.h"
#include "forums/forumcomposerviewcontroller.h"
#include "forums/postcell.h"
#include "marketplace/createlisttingviewcontroller.h"
#include "messages/friendrequestmanager.h"
#include "messages/friendrequestsviewcontroller.h"
#include "messages/inboxlist.h"
#include "people/friendprofileviewcontroller.h"
#include "people/peoplerequests.h"
#include "people/profileheader.h"
#include "people/profileheadercell.h"
#include "people/profilepageviewcontroller.h"
#include "platform/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/imagepicker.h"
#include "platform/ui/imageview.h"
#include "platform/ui/imagezoomviewer.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/tableview.h"
#include "shell/choicelist.h"
#include "shell/chooseoptionvc.h"
#include "shell/custombutton.h"
#include "shell/forumbaseviewcontroller.h"
#include "shell/loginviewcontroller.h"
#include "shell/newleftviewcontroller.h"
#include "shell/prompttextview.h"
#include "shell/sidepanelshell.h"
#include "shell/splashviewcontroller.h"
#include "shell/topbarviewcontroller.h"
#include "videos/videoitemviewcontroller.h"

#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <functional>
#include <memory>

namespace catalogueroutes {

// The fixture site's listings and videos are numbered from these.
inline constexpr qint32 FirstListingId = 700;
inline constexpr qint32 FirstVideoId = 800;
// A video whose address the client refuses to play (not a web address).
inline constexpr qint32 UnplayableVideoId = 905;

// The item of `type` the catalogue names: one the fixture site holds, so that its screen shows it
// and acts on it (its comments listed and posted) as a member's would. 42 for a type the site
// answers under any id.
inline qint32 itemId(const QString &type)
{
    static const QHash<QString, qint32> ids{
        {QStringLiteral("user_status"), fixture::feed::StatusId},
        {QStringLiteral("photo"), fixture::feed::PhotoId},
        {QStringLiteral("link"), fixture::feed::LinkId},
        {QStringLiteral("feed_comment"), fixture::feed::wallPostId()},
        {QStringLiteral("event"), fixture::events::WallEventId},
        {QStringLiteral("marketplace"), FirstListingId},
        {QStringLiteral("music_album"), fixture::music::ShortAlbumId},
        {QStringLiteral("video"), FirstVideoId},
        {QStringLiteral("forum"), fixture::forums::LongThread},
        {QStringLiteral("forum_post"), fixture::forums::FirstPostOfLongThread},
        {QStringLiteral("blog"), fixture::blogs::FirstBlogId},
        {QStringLiteral("pages"), fixture::pages::OtherPageId},
    };
    return ids.value(type, 42);
}

inline std::shared_ptr<Feed> feedItem(const QString &type, const QString &site)
{
    auto feed = EntityStore::shared().create<Feed>();
    const qint32 id = itemId(type);
    feed->fType = type;
    feed->fItemID = id;
    feed->fFriendID = 7;
    // As the site's items come: open to likes, comments and shares.
    feed->fIsLikeEnabled = true;
    feed->fIsCommentEnabled = true;
    feed->fIsShareEnabled = true;
    feed->fIsPostedEnabled = true;
    feed->fLink = site + QStringLiteral("index.php?do=/%1/%2/").arg(type).arg(id);
    feed->addPhotoForFeedObject(EntityStore::shared().create<Photo>());
    return feed;
}

inline QList<QPair<QString, Route>> everyRoute(const QString &site)
{
    QList<QPair<QString, Route>> routes;
    const auto add = [&routes](const QString &name, const Route &route) { routes.append({name, route}); };
    auto member = EntityStore::shared().create<User>();
    member->uID = 3;
    auto mail = EntityStore::shared().create<Mail>();
    mail->mUserID = fixture::mail::FirstThreadMember;
    mail->mThreadID = fixture::mail::FirstThreadId;
    const auto status = feedItem(QStringLiteral("user_status"), site);

    add(QStringLiteral("web page"), Routes::webPage(site + QStringLiteral("x/")));
    add(QStringLiteral("centre web page"), Routes::centerWebPage(site + QStringLiteral("x/")));
    add(QStringLiteral("profile"), Routes::profile(7));
    add(QStringLiteral("own profile"), Routes::ownProfile(3, member));
    add(QStringLiteral("own profile from a list"), Routes::member(3, member));
    add(QStringLiteral("member from a list"), Routes::member(7, member));
    add(QStringLiteral("friends of a member"), Routes::memberList(QStringLiteral("FriendProfileView"), 0, 7));
    add(QStringLiteral("members of a page"), Routes::memberList(QStringLiteral("PageView"), 4, 0));
    add(QStringLiteral("comments"), Routes::comments(status));
    add(QStringLiteral("comments by id"),
        Routes::itemComments(itemId(QStringLiteral("photo")), QStringLiteral("photo")));
    add(QStringLiteral("share"), Routes::share(status));
    add(QStringLiteral("photo viewer"), Routes::photoViewer(status, {QStringLiteral("a")}, 0));
    add(QStringLiteral("photo viewer on a list"), Routes::photoViewer({QStringLiteral("a")}, 0, {}));
    add(QStringLiteral("conversation, mail mode"), Routes::conversation(mail, true));
    add(QStringLiteral("conversation, chat mode"), Routes::conversation(mail, false));
    add(QStringLiteral("conversation by push"),
        Routes::conversation(fixture::mail::FirstThreadMember, fixture::mail::FirstThreadId));
    add(QStringLiteral("status composer"), Routes::statusComposer(member));
    add(QStringLiteral("status composer, friend"), Routes::statusComposer(member, WallKinds::FriendProfile));
    add(QStringLiteral("conversation from a profile"), Routes::conversationWith(member));
    add(QStringLiteral("photo composer"), Routes::photoComposer(member));
    add(QStringLiteral("photo composer, own profile"), Routes::photoComposer(member, true));
    add(QStringLiteral("photo composer, friend"), Routes::friendPhotoComposer(member));
    // Another member's page and the demo account's own event, whose walls the composers post on.
    auto page = EntityStore::shared().create<Page>();
    page->pID = fixture::pages::OtherPageId;
    page->pOwnerId = fixture::pages::pageOwner(fixture::pages::OtherPageId);
    const qint32 event = fixture::events::WallEventId;
    const qint32 eventOwner = fixture::demoAccount().id;
    add(QStringLiteral("photo composer, page"), Routes::pagePhotoComposer(page, member));
    add(QStringLiteral("photo composer, event"), Routes::eventPhotoComposer(event, eventOwner, member));
    add(QStringLiteral("status composer, page"), Routes::pageStatusComposer(page, member));
    add(QStringLiteral("status composer, event"), Routes::eventStatusComposer(event, eventOwner, member));
    add(QStringLiteral("album picker"), Routes::albumPicker());
    add(QStringLiteral("new album"), Routes::newAlbum());
    add(QStringLiteral("report"), Routes::report(*status));
    add(QStringLiteral("new listing"), Routes::newListing());
    add(QStringLiteral("new event"), Routes::newEvent());
    add(QStringLiteral("song from a list"), Routes::song(42, QVariant()));
    add(QStringLiteral("track list"), Routes::trackList(11, QVariant()));
    add(QStringLiteral("music genre"), Routes::musicGenre(3, QStringLiteral("Jazz & Blues")));
    add(QStringLiteral("all music albums"), Routes::musicAlbums(QStringLiteral("all"), QStringLiteral("All Albums")));
    add(QStringLiteral("my music albums"), Routes::musicAlbums(QStringLiteral("my"), QStringLiteral("My Albums")));
    add(QStringLiteral("music album from a list"), Routes::musicAlbum(12, QVariant()));
    add(QStringLiteral("link preview"), Routes::linkPreview(site + QStringLiteral("link/1/")));
    add(QStringLiteral("home feed"), Routes::homeFeed(true));
    add(QStringLiteral("home feed of a new shell"), Routes::homeFeedOfShell());
    add(QStringLiteral("inbox"), Routes::inbox());
    add(QStringLiteral("page"), Routes::page(4));
    add(QStringLiteral("page, pushed"), Routes::pushedPage(4));
    add(QStringLiteral("chat friend list"), Routes::chatFriendList());
    add(QStringLiteral("search"), Routes::search());
    add(QStringLiteral("embed markup"), Routes::webHtml(QStringLiteral("<p>embed</p>")));
    add(QStringLiteral("embed address"), Routes::isolatedWebPage(site + QStringLiteral("embed/")));
    add(QStringLiteral("video category"), Routes::videoCategory(4, QStringLiteral("Travel")));
    // A category's name as the client's category list read it from the site: decoded.
    add(QStringLiteral("blog category"), Routes::blogCategory(2, QStringLiteral("Food & Drink")));
    add(QStringLiteral("event category"), Routes::eventCategory(3, QStringLiteral("Arts & Crafts")));
    add(QStringLiteral("forum thread"), Routes::forumThread(501));
    add(QStringLiteral("forum post"), Routes::forumPost(7001));
    add(QStringLiteral("reply composer"), Routes::replyComposer(501, QStringLiteral("[quote]x[/quote]")));
    add(QStringLiteral("sub-forum"), Routes::subForum(11));
    add(QStringLiteral("new thread"), Routes::newThread(11));
    add(QStringLiteral("share a post"), Routes::sharePost(7001, QStringLiteral("forum_post"), 501));
    add(QStringLiteral("report a post"), Routes::report(7001, QStringLiteral("forum_post")));
    add(QStringLiteral("video player"), Routes::videoPlayer(QUrl(QStringLiteral("https://player.test/embed/x"))));
    for (const QString &view : {Routes::PhotoViews::Profile, Routes::PhotoViews::Page, Routes::PhotoViews::Sidebar}) {
        add(QStringLiteral("albums ") + view, Routes::albums(view, 3, 4));
        add(QStringLiteral("recent photos ") + view, Routes::recentPhotos(view, 3, 4));
    }
    add(QStringLiteral("album photos"), Routes::albumPhotos(301, QStringLiteral("Trip")));
    for (const QString &type : Routes::itemTypes()) {
        const qint32 id = itemId(type);
        add(QStringLiteral("item ") + type, Routes::item(type, id, site + QStringLiteral("item/%1/").arg(id)));
        add(QStringLiteral("feed row ") + type, Routes::feedRow(feedItem(type, site)));
        Notification notification;
        notification.nItemType = type;
        notification.nItemID = id;
        add(QStringLiteral("notification ") + type, Routes::notification(notification));
    }
    for (const QString &type : {QStringLiteral("friend"), QStringLiteral("pages_comment")})
        add(QStringLiteral("feed row ") + type, Routes::feedRow(feedItem(type, site)));
    Notification aboutMember;
    aboutMember.nUserID = 7;
    add(QStringLiteral("notification about a member"), Routes::notification(aboutMember));
    for (const QString &module : Routes::nativeModules() + QStringList{QStringLiteral("quiz")}) {
        const PanelRoutes panels = Routes::module(module, site + QStringLiteral("module/"));
        add(QStringLiteral("module centre ") + module, panels.center);
        add(QStringLiteral("module right ") + module, panels.right);
    }
    return routes;
}

// Every route, and the items the site has (the catalogue's are ones it does not), so their
// screens show their comment bars.
inline QList<QPair<QString, Route>> everyRouteAndDemoItem(const QString &site)
{
    QList<QPair<QString, Route>> routes = everyRoute(site);
    const QList<QPair<QString, qint32>> items{{QStringLiteral("marketplace"), 700},
                                              {QStringLiteral("video"), 801},
                                              {QStringLiteral("blog"), fixture::blogs::FirstBlogId + 1},
                                              {QStringLiteral("music_album"), fixture::music::LongAlbumId}};
    for (const auto &[type, id] : items)
        routes.append({QStringLiteral("demo item ") + type, Routes::item(type, id, QString())});
    return routes;
}

// What a member reaches, by the way it is reached.
enum class Kind {
    // A screen a route opens.
    Screen,
    // A screen of the window before the shell, or the shell's menu, made as the client makes it.
    Start,
    // The menu slid in over a screen.
    Menu,
    // A sheet of choices laid over a screen from its bottom.
    Sheet,
    // A row's menu of what can be done to it.
    ContextMenu,
    // A list of choices a form opens for one of its fields.
    Chooser,
    // A question or a message a screen asks or tells.
    Alert,
    // What came in (messages, friend requests, notifications), dropped from a badge of the top bar.
    PopUp,
    // Laid over the window by a screen without being a screen of its stack: a zoomed picture, the
    // Twitter composer.
    Layer,
};

inline QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Screen:
        return QStringLiteral("screen");
    case Kind::Start:
        return QStringLiteral("start");
    case Kind::Menu:
        return QStringLiteral("menu");
    case Kind::Sheet:
        return QStringLiteral("sheet");
    case Kind::ContextMenu:
        return QStringLiteral("context menu");
    case Kind::Chooser:
        return QStringLiteral("chooser");
    case Kind::Alert:
        return QStringLiteral("alert");
    case Kind::PopUp:
        return QStringLiteral("pop-up");
    case Kind::Layer:
        return QStringLiteral("layer");
    }
    return {};
}

// One place of the catalogue.
struct Entry
{
    QString name;
    Kind kind = Kind::Screen;
    // A screen: the route that opens it. What a screen lays over itself: the route of that screen.
    Route route;
    // A start, or what is laid over one: the window's root as the client makes it (a stack, or the
    // shell), for the caller to show and own; null for what a route opens.
    std::function<ViewController *()> make;
    // What the member works to open it on `screen` (the route's screen, or the made root): a
    // button, or a list with the row current; null when the screen shows none.
    std::function<QWidget *(ViewController *screen)> control;
    // Opens it over `screen` as that control does, and gives what shows it (the sheet or the alert,
    // the chooser, the menu's screen, the start's first screen); null when nothing opened.
    std::function<QWidget *(ViewController *screen)> open;

    // Puts the member's session as the place needs it before its screen opens (the chat on, for
    // what only the chat offers); none when any session does.
    std::function<void()> arrange;

    // Laid over, or slid in beside, the screen that opened it.
    bool isOverlay() const { return kind != Kind::Screen && kind != Kind::Start; }
};

// What `find` gives once it gives something, waiting for the answers and paints it may need.
template<typename T> T *waitFor(const std::function<T *()> &find)
{
    T *found = nullptr;
    return QTest::qWaitFor([&] { return (found = find()) != nullptr; }, testsupport::EventTimeoutMs) ? found : nullptr;
}

// The first `T` of `screen` that shows.
template<typename T> T *shownIn(QWidget *screen, const QString &name = QString())
{
    return waitFor<T>([screen, name]() -> T * {
        for (T *widget : screen->findChildren<T *>(name)) {
            if (widget->isVisible() && !widget->size().isEmpty())
                return widget;
        }
        return nullptr;
    });
}

// The screen of class `T` a route opened: `screen` itself, or the one it holds (a centre screen
// under its top bar).
template<typename T> T *screenOf(ViewController *screen)
{
    if (auto *own = qobject_cast<T *>(screen))
        return own;
    return screen ? screen->findChild<T *>() : nullptr;
}

// The sheet or alert asking over `screen`'s window.
inline QWidget *askingOver(const QWidget *screen)
{
    return waitFor<QWidget>([screen] { return AlertOverlay::askingIn(screen->window()); });
}

// Presses `control` as a click does, and gives what then asks over the screen.
inline QWidget *clickForAlert(QWidget *control, ViewController *screen)
{
    auto *button = qobject_cast<QAbstractButton *>(control);
    if (!button)
        return nullptr;
    button->click();
    return askingOver(screen);
}

// Answers `sheet` with its `index`th button as a click does.
inline bool chooseInSheet(QWidget *sheet, int index)
{
    const QList<QPushButton *> buttons = sheet ? sheet->findChildren<QPushButton *>() : QList<QPushButton *>();
    if (index >= buttons.size())
        return false;
    buttons.at(index)->click();
    return true;
}

// Answers `sheet` so, and gives what then asks over the screen.
inline QWidget *answerSheet(QWidget *sheet, int index, ViewController *screen)
{
    if (!chooseInSheet(sheet, index))
        return nullptr;
    return waitFor<QWidget>([sheet = QPointer<QWidget>(sheet), screen]() -> QWidget * {
        QWidget *asking = AlertOverlay::askingIn(screen->window());
        return asking != sheet ? asking : nullptr;
    });
}

// The machine's picker as a member works it, for the table: the photos of a library the member
// chooses `chosen` of, and a camera or none.
class Picker : public ImagePicker::Backend
{
public:
    Picker(int chosen, bool camera)
        : m_chosen(chosen)
        , m_camera(camera)
    {
        ImagePicker::setBackend(this);
    }
    ~Picker() override { ImagePicker::setBackend(nullptr); }
    Picker(const Picker &) = delete;
    Picker &operator=(const Picker &) = delete;

    bool isSourceAvailable(ImagePicker::Source source) override
    {
        return source == ImagePicker::Source::PhotoLibrary || m_camera;
    }
    void pick(ImagePicker::Source, int maxCount, QWidget *, ImagePicker::Picked picked) override
    {
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        picked(QList<QImage>(qMin(m_chosen, maxCount), photo), m_chosen);
    }

private:
    int m_chosen;
    bool m_camera;
};

// The chooser a form pushed for one of its fields.
inline QWidget *clickForChooser(QWidget *control, ViewController *screen)
{
    auto *button = qobject_cast<QAbstractButton *>(control);
    NavigationController *stack = screen->navigationController();
    if (!button || !stack)
        return nullptr;
    button->click();
    stack->finishTransition();
    return waitFor<QWidget>([stack] { return qobject_cast<ChooseOptionVC *>(stack->topViewController()); });
}

inline TopBarViewController *topBarOf(ViewController *screen)
{
    for (QWidget *up = screen; up; up = up->parentWidget()) {
        if (auto *bar = qobject_cast<TopBarViewController *>(up))
            return bar;
    }
    return screen->findChild<TopBarViewController *>();
}

// The menu slid in over `screen` by its menu button, in a frame given one as the shell has.
inline QWidget *slideMenuIn(ViewController *screen)
{
    SidePanelController *container = screen->sidePanelController();
    if (!container)
        return nullptr;
    if (!container->leftPanel())
        container->setLeftPanel(new NewLeftViewController);
    if (TopBarViewController *bar = topBarOf(screen); bar && bar->sidebarButton()->isVisible())
        bar->sidebarButton()->click();
    else
        container->showLeftPanel(false);
    container->finishTransition();
    return container->visiblePanel() == SidePanelController::Visible::Left ? container->leftPanel() : nullptr;
}

// A stack holding `first` as the window's root holds it.
inline NavigationController *stackOf(ViewController *first)
{
    auto *root = new NavigationController(first);
    root->setNavigationBarHidden(true);
    return root;
}

// The screens of the window before the shell, and the shell's menu, made as the client makes them.
inline QList<Entry> startScreens()
{
    QList<Entry> entries;
    const auto add = [&entries](const QString &name, std::function<ViewController *()> make,
                                std::function<QWidget *(ViewController *)> open) {
        Entry entry;
        entry.name = name;
        entry.kind = Kind::Start;
        entry.make = std::move(make);
        entry.open = std::move(open);
        entries.append(entry);
    };
    const auto top = [](ViewController *root) -> QWidget * {
        auto *stack = qobject_cast<NavigationController *>(root);
        return stack ? stack->topViewController() : nullptr;
    };
    add(
        QStringLiteral("splash"), [] { return stackOf(new SplashViewController); }, top);
    // A newcomer's first sign-in: no address kept.
    add(
        QStringLiteral("sign-in, cold start"),
        [] {
            Settings::standard().removeObject(QStringLiteral("accountName"));
            return stackOf(new LoginViewController);
        },
        top);
    // After Logout: the address the member signed in with is kept, and the shell goes off the
    // sign-in screen put under it, as the menu's Logout does.
    add(
        QStringLiteral("sign-in after Logout"),
        [] {
            Settings::standard().setString(QStringLiteral("accountName"), fixture::demoAccount().email);
            const SidePanelShell shell = SidePanelShell::build();
            NavigationController *root = stackOf(shell.container);
            root->setViewControllers({new LoginViewController, shell.container}, false);
            root->popViewController(false);
            return root;
        },
        top);
    // Sign in with the fields left empty: the site refuses, and the screen says so.
    Entry refused;
    refused.name = QStringLiteral("sign-in refused, sign-in");
    refused.kind = Kind::Alert;
    refused.make = [] {
        Settings::standard().removeObject(QStringLiteral("accountName"));
        return stackOf(new LoginViewController);
    };
    refused.control = [top](ViewController *root) -> QWidget * {
        auto *signIn = qobject_cast<LoginViewController *>(top(root));
        return signIn ? signIn->loginButton() : nullptr;
    };
    refused.open = [top, control = refused.control](ViewController *root) -> QWidget * {
        QWidget *button = control(root);
        return button ? clickForAlert(button, qobject_cast<ViewController *>(top(root))) : nullptr;
    };
    entries.append(refused);
    add(
        QStringLiteral("menu of the shell"), [] { return SidePanelShell::build().container; },
        [](ViewController *root) -> QWidget * {
            auto *container = qobject_cast<SidePanelController *>(root);
            if (!container)
                return nullptr;
            container->showLeftPanel(false);
            container->finishTransition();
            return container->leftPanel();
        });
    return entries;
}

// A pop-up of the top bar: its badge, and the pop-up it drops.
struct TopBarPopUp
{
    QString name;
    Button *(TopBarViewController::*button)() const;
    CustomPopUpViewController *(TopBarViewController::*popUp)() const;
};

inline QList<TopBarPopUp> topBarPopUps()
{
    return {{QStringLiteral("messages"), &TopBarViewController::mailButton, &TopBarViewController::popupForMessage},
            {QStringLiteral("friend requests"), &TopBarViewController::friendButton,
             &TopBarViewController::popupForFriendRequest},
            {QStringLiteral("notifications"), &TopBarViewController::notificationButton,
             &TopBarViewController::popupForNotification}};
}

// Presses the badge `control` of `screen`'s top bar, and gives the pop-up it drops once it shows.
inline QWidget *dropPopUp(const TopBarPopUp &popUp, QWidget *control, ViewController *screen)
{
    TopBarViewController *bar = topBarOf(screen);
    auto *button = qobject_cast<QAbstractButton *>(control);
    if (!bar || !button)
        return nullptr;
    button->click();
    return waitFor<QWidget>([bar, popUp]() -> QWidget * {
        CustomPopUpViewController *dropped = (bar->*popUp.popUp)();
        return dropped && dropped->isVisible() ? dropped : nullptr;
    });
}

// The event screen's button that answers the event, once it shows.
inline QWidget *rsvpButton(ViewController *screen)
{
    auto *event = screenOf<EventItemViewController>(screen);
    return event ? waitFor<QWidget>([event]() -> QWidget * {
        Button *button = event->headerView() ? event->headerView()->buttonUpdateRSVP() : nullptr;
        return button && button->isVisible() ? button : nullptr;
    })
                 : nullptr;
}

// The item screen a route opened, once its item has arrived: the member works the screen itself.
inline QWidget *knownItem(ViewController *screen)
{
    auto *item = screenOf<ItemViewController>(screen);
    return item && waitFor<QWidget>([item]() -> QWidget * { return item->isItemKnown() ? item : nullptr; }) ? item
                                                                                                            : nullptr;
}

// A picture of `screen` that a tap zooms.
inline ImageView *tappablePictureIn(QWidget *screen)
{
    for (ImageView *view : screen->findChildren<ImageView *>()) {
        if (view->isVisible() && view->isTapEnabled() && !view->image().isNull())
            return view;
    }
    return nullptr;
}

// The share screen's social page shown, and its Twitter row made current.
inline QWidget *twitterRow(ViewController *screen)
{
    static constexpr IndexPath TwitterRow{0, 1};
    auto *share = screenOf<ShareViewController>(screen);
    if (!share)
        return nullptr;
    share->socialButton()->click();
    TableView *networks = share->socialPage()->socialNetWorkTableView();
    if (!waitFor<QWidget>([networks]() -> QWidget * {
            return networks->isVisible() && networks->cellForRow(TwitterRow) ? networks : nullptr;
        }))
        return nullptr;
    networks->setFocus(Qt::TabFocusReason);
    networks->setCurrentRow(TwitterRow);
    return networks;
}

// A place `route`'s screen lays over itself as the member works `control` on it and `open` follows.
inline Entry laidOver(const QString &name, Kind kind, const Route &route,
                      std::function<QWidget *(ViewController *)> control,
                      std::function<QWidget *(QWidget *, ViewController *)> open)
{
    Entry entry;
    entry.name = name;
    entry.kind = kind;
    entry.route = route;
    entry.control = control;
    entry.open = [control, open](ViewController *screen) -> QWidget * {
        QWidget *pressed = control(screen);
        return pressed ? open(pressed, screen) : nullptr;
    };
    return entry;
}

// What the screens of the routes lay over themselves when the member asks.
inline QList<Entry> overlays(const QString &site)
{
    QList<Entry> entries;
    auto member = EntityStore::shared().create<User>();
    member->uID = fixture::demoAccount().id;
    const auto add = [&entries](const QString &name, Kind kind, const Route &route,
                                std::function<QWidget *(ViewController *)> control,
                                std::function<QWidget *(QWidget *, ViewController *)> open) {
        entries.append(laidOver(name, kind, route, std::move(control), std::move(open)));
    };

    // Sheets.
    add(
        QStringLiteral("photo sources, photo composer"), Kind::Sheet, Routes::photoComposer(member),
        [](ViewController *screen) -> QWidget * {
            auto *composer = screenOf<StatusViewController>(screen);
            return composer ? composer->takingPhotoBtn() : nullptr;
        },
        // The composer offers the sources as it opens; its camera button offers them again.
        [](QWidget *control, ViewController *screen) -> QWidget * {
            if (QWidget *asking = AlertOverlay::askingIn(screen->window()))
                return asking;
            return clickForAlert(control, screen);
        });
    add(
        QStringLiteral("photo sources, new listing"), Kind::Sheet, Routes::newListing(),
        [](ViewController *screen) -> QWidget * {
            auto *form = screenOf<CreateListtingViewController>(screen);
            return form ? form->buttonChoosePhoto() : nullptr;
        },
        clickForAlert);
    add(QStringLiteral("reply, event"), Kind::Sheet,
        Routes::item(QStringLiteral("event"), fixture::events::WallEventId, QString()), rsvpButton, clickForAlert);
    add(
        QStringLiteral("row actions, home feed"), Kind::Sheet, Routes::homeFeed(false),
        [](ViewController *screen) -> QWidget * { return shownIn<Button>(screen, QStringLiteral("reportButton")); },
        clickForAlert);
    // What a row of the event's wall and a forum post offer: Report (and, on a thread, Quote).
    add(
        QStringLiteral("report, event"), Kind::Sheet,
        Routes::item(QStringLiteral("event"), fixture::events::WallEventId, QString()),
        [](ViewController *screen) -> QWidget * { return shownIn<Button>(screen, QStringLiteral("reportButton")); },
        clickForAlert);
    const auto postOptions = [](ViewController *screen) -> QWidget * {
        return waitFor<QWidget>([screen]() -> QWidget * {
            for (PostCell *cell : screen->findChildren<PostCell *>()) {
                if (cell->isVisible() && cell->btOption()->isVisible())
                    return cell->btOption();
            }
            return nullptr;
        });
    };
    add(QStringLiteral("report, forum post"), Kind::Sheet, Routes::forumPost(fixture::forums::FirstPostOfLongThread),
        postOptions, clickForAlert);
    add(QStringLiteral("report or quote, forum thread"), Kind::Sheet, Routes::forumThread(fixture::forums::LongThread),
        postOptions, clickForAlert);

    // The top bar's pop-ups, each from its badge.
    for (const TopBarPopUp &popUp : topBarPopUps()) {
        add(
            popUp.name + QStringLiteral(", home feed"), Kind::PopUp, Routes::homeFeed(false),
            [button = popUp.button](ViewController *screen) -> QWidget * {
                TopBarViewController *bar = topBarOf(screen);
                return bar ? (bar->*button)() : nullptr;
            },
            [popUp](QWidget *control, ViewController *screen) -> QWidget * {
                return dropPopUp(popUp, control, screen);
            });
    }

    // Context menus: the row's, on the row made current.
    const auto inboxRow = [](ViewController *screen) -> QWidget * {
        auto *inbox = screen->findChild<InboxList *>();
        TableView *table = inbox ? inbox->messageTableView() : nullptr;
        if (!table || !waitFor<TableViewCell>([table]() -> TableViewCell * {
                const QList<TableViewCell *> cells = table->visibleCells();
                return cells.isEmpty() ? nullptr : cells.first();
            }))
            return nullptr;
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentRow(IndexPath{0, 0});
        return table;
    };
    // As a right click on the row does.
    const auto rowMenu = [](QWidget *control, ViewController *screen) -> QWidget * {
        auto *inbox = screen->findChild<InboxList *>();
        auto *table = qobject_cast<TableView *>(control);
        TableViewCell *cell = table ? table->cellForRow(IndexPath{0, 0}) : nullptr;
        if (!inbox || !cell)
            return nullptr;
        inbox->tableViewLongPress(cell->mapTo(table->viewport(), cell->rect().center()));
        return askingOver(screen);
    };
    // The rows offer their menu in chat mode only.
    const auto chatMode = [] { SessionState::shared().isMailModuleExisted = false; };
    add(QStringLiteral("thread actions, inbox row"), Kind::ContextMenu, Routes::inbox(), inboxRow, rowMenu);
    entries.last().arrange = chatMode;
    // What the row's menu tells while the chat is not connected: nothing it asked was done.
    const QList<QPair<QString, int>> rowChoices{{QStringLiteral("block"), InboxList::BlockButton},
                                                {QStringLiteral("delete"), InboxList::DeleteButton}};
    for (const auto &[choice, index] : rowChoices) {
        add(QStringLiteral("chat not connected, ") + choice + QStringLiteral(" from inbox row"), Kind::Alert,
            Routes::inbox(), inboxRow, [rowMenu, index](QWidget *control, ViewController *screen) {
                return answerSheet(rowMenu(control, screen), index, screen);
            });
        entries.last().arrange = chatMode;
    }

    // Choosers.
    add(
        QStringLiteral("privacy, status composer"), Kind::Chooser, Routes::statusComposer(member),
        [](ViewController *screen) -> QWidget * {
            auto *composer = screenOf<StatusViewController>(screen);
            return composer && !composer->publicRangeButton()->isHidden() ? composer->publicRangeButton() : nullptr;
        },
        [](QWidget *control, ViewController *screen) -> QWidget * {
            static_cast<QAbstractButton *>(control)->click();
            auto *composer = screenOf<StatusViewController>(screen);
            return waitFor<QWidget>([composer]() -> QWidget * {
                ChoiceList *list = composer->publicRangeTableView();
                return list && list->isVisible() ? list : nullptr;
            });
        });
    // The new album's two privacy lists, each opening under its button.
    struct AlbumChoice
    {
        QString name;
        Button *(CreateAlbumViewController::*button)() const;
        ChoiceList *(CreateAlbumViewController::*list)() const;
    };
    const QList<AlbumChoice> albumChoices{
        {QStringLiteral("album privacy"), &CreateAlbumViewController::albumPrivacyButton,
         &CreateAlbumViewController::albumPrivacyTableView},
        {QStringLiteral("comment privacy"), &CreateAlbumViewController::commentPrivacyButton,
         &CreateAlbumViewController::commentPrivacyTableView},
    };
    for (const AlbumChoice &choice : albumChoices) {
        add(
            choice.name + QStringLiteral(", new album"), Kind::Chooser, Routes::newAlbum(),
            [button = choice.button](ViewController *screen) -> QWidget * {
                auto *form = screenOf<CreateAlbumViewController>(screen);
                return form ? (form->*button)() : nullptr;
            },
            [list = choice.list](QWidget *control, ViewController *screen) -> QWidget * {
                static_cast<QAbstractButton *>(control)->click();
                auto *form = screenOf<CreateAlbumViewController>(screen);
                return waitFor<QWidget>([form, list]() -> QWidget * {
                    ChoiceList *shown = (form->*list)();
                    return shown && shown->isVisible() ? shown : nullptr;
                });
            });
    }
    using ListingButton = Button *(CreateListtingViewController::*)() const;
    const QList<QPair<QString, ListingButton>> listingChoices{
        {QStringLiteral("category"), &CreateListtingViewController::buttonCategory},
        {QStringLiteral("currency"), &CreateListtingViewController::buttonCurrency},
        {QStringLiteral("country"), &CreateListtingViewController::buttonCountry},
    };
    for (const auto &[choice, button] : listingChoices) {
        add(
            choice + QStringLiteral(", new listing"), Kind::Chooser, Routes::newListing(),
            [button](ViewController *screen) -> QWidget * {
                auto *form = screenOf<CreateListtingViewController>(screen);
                return form ? (form->*button)() : nullptr;
            },
            clickForChooser);
    }
    using EventButton = Button *(EventCreatNewVC::*)() const;
    const QList<QPair<QString, EventButton>> eventChoices{
        {QStringLiteral("category"), &EventCreatNewVC::buttonSelectCategory},
        {QStringLiteral("country"), &EventCreatNewVC::buttonSelectCountry},
    };
    for (const auto &[choice, button] : eventChoices) {
        add(
            choice + QStringLiteral(", new event"), Kind::Chooser, Routes::newEvent(),
            [button](ViewController *screen) -> QWidget * {
                auto *form = screenOf<EventCreatNewVC>(screen);
                return form ? (form->*button)() : nullptr;
            },
            clickForChooser);
    }

    // Alerts: a form sent empty tells what it lacks.
    add(
        QStringLiteral("what is missing, new listing"), Kind::Alert, Routes::newListing(),
        [](ViewController *screen) -> QWidget * {
            auto *form = screenOf<OptionFormViewController>(screen);
            return form ? form->doneButton() : nullptr;
        },
        clickForAlert);
    add(
        QStringLiteral("what is missing, new event"), Kind::Alert, Routes::newEvent(),
        [](ViewController *screen) -> QWidget * {
            auto *form = screenOf<OptionFormViewController>(screen);
            return form ? form->doneButton() : nullptr;
        },
        clickForAlert);

    // What the listing's photo sources tell: the library's photos past those a listing holds, a
    // machine without a camera, a camera shot past a full listing.
    const auto listingPhotoButton = [](ViewController *screen) -> QWidget * {
        auto *form = screenOf<CreateListtingViewController>(screen);
        return form ? form->buttonChoosePhoto() : nullptr;
    };
    enum PhotoSource { Library, Camera };
    add(QStringLiteral("photos kept, new listing"), Kind::Alert, Routes::newListing(), listingPhotoButton,
        [](QWidget *control, ViewController *screen) -> QWidget * {
            const Picker picker(CreateListtingViewController::MaximumPhotos + 2, true);
            return answerSheet(clickForAlert(control, screen), Library, screen);
        });
    add(QStringLiteral("no camera, new listing"), Kind::Alert, Routes::newListing(), listingPhotoButton,
        [](QWidget *control, ViewController *screen) -> QWidget * {
            const Picker picker(1, false);
            return answerSheet(clickForAlert(control, screen), Camera, screen);
        });
    add(QStringLiteral("too many photos, new listing"), Kind::Alert, Routes::newListing(), listingPhotoButton,
        [](QWidget *control, ViewController *screen) -> QWidget * {
            const Picker picker(CreateListtingViewController::MaximumPhotos, true);
            auto *form = screenOf<CreateListtingViewController>(screen);
            if (!chooseInSheet(clickForAlert(control, screen), Library) ||
                !QTest::qWaitFor(
                    [form] { return form->arrayImages().size() == CreateListtingViewController::MaximumPhotos; },
                    testsupport::EventTimeoutMs))
                return nullptr;
            return answerSheet(clickForAlert(control, screen), Camera, screen);
        });

    // A forum form sent without what it needs tells what is missing, and keeps the keys for it.
    const auto forumSend = [](ViewController *screen) -> QWidget * {
        auto *form = screenOf<ForumComposerViewController>(screen);
        return form ? form->sendButton() : nullptr;
    };
    add(QStringLiteral("no title, new thread"), Kind::Alert, Routes::newThread(11), forumSend, clickForAlert);
    add(QStringLiteral("no text, reply composer"), Kind::Alert, Routes::replyComposer(501, QString()), forumSend,
        clickForAlert);
    // Leaving a form the member typed into asks first.
    add(
        QStringLiteral("discard your draft, reply composer"), Kind::Alert, Routes::replyComposer(501, QString()),
        [](ViewController *screen) -> QWidget * {
            auto *form = screenOf<ForumComposerViewController>(screen);
            return form ? form->backButton() : nullptr;
        },
        [](QWidget *control, ViewController *screen) -> QWidget * {
            QWidget *field = screenOf<ForumComposerViewController>(screen)->messageView();
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(field, QStringLiteral("A reply"));
            // As a click lets go of the button: the question comes before the screen goes.
            QTest::mouseClick(control, Qt::LeftButton);
            return askingOver(screen);
        });
    // The share screen's checks: a comment first, then on a friend's wall a friend to share with.
    const auto shareDone = [](ViewController *screen) -> QWidget * {
        auto *share = screenOf<ShareViewController>(screen);
        return share ? share->doneButton() : nullptr;
    };
    add(QStringLiteral("no comment, share"), Kind::Alert, Routes::share(feedItem(QStringLiteral("user_status"), site)),
        shareDone, clickForAlert);
    add(QStringLiteral("no friend, share"), Kind::Alert, Routes::share(feedItem(QStringLiteral("user_status"), site)),
        shareDone, [](QWidget *control, ViewController *screen) -> QWidget * {
            ShareStatusViewController *wall = screenOf<ShareViewController>(screen)->wallPage();
            wall->friendWallButton()->click();
            wall->commentTextField()->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(wall->commentTextField(), QStringLiteral("Worth a look"));
            return clickForAlert(control, screen);
        });

    // Twitter chosen on the share screen's social page, where the desktop offers no way to tweet.
    add(QStringLiteral("no Twitter, share"), Kind::Alert, Routes::share(feedItem(QStringLiteral("user_status"), site)),
        twitterRow, [](QWidget *control, ViewController *screen) -> QWidget * {
            Settings::standard().setString(TwitterComposeSheet::IntentUrlKey, QString());
            QTest::keyClick(control, Qt::Key_Return);
            QWidget *told = askingOver(screen);
            Settings::standard().removeObject(TwitterComposeSheet::IntentUrlKey);
            return told;
        });

    // A video whose address is no web address, played by a tap on its picture.
    add(QStringLiteral("cannot play, video"), Kind::Alert,
        Routes::item(QStringLiteral("video"), UnplayableVideoId, QString()), knownItem,
        [](QWidget *control, ViewController *screen) -> QWidget * {
            auto *video = qobject_cast<VideoItemViewController *>(control);
            if (!video)
                return nullptr;
            video->playVideoFromURL();
            return askingOver(screen);
        });

    // Layers: a listing's picture zoomed by a tap, and the Twitter composer of the share screen.
    add(
        QStringLiteral("zoomed picture, listing"), Kind::Layer,
        Routes::item(QStringLiteral("marketplace"), FirstListingId, QString()),
        [](ViewController *screen) -> QWidget * {
            return waitFor<QWidget>([screen] { return tappablePictureIn(screen); });
        },
        [](QWidget *control, ViewController *screen) -> QWidget * {
            QTest::mouseClick(control, Qt::LeftButton);
            return waitFor<QWidget>([window = screen->window()]() -> QWidget * {
                auto *zoomed = window->findChild<ImageZoomViewer *>();
                return zoomed && zoomed->isVisible() ? zoomed : nullptr;
            });
        });
    add(QStringLiteral("tweet, share"), Kind::Layer, Routes::share(feedItem(QStringLiteral("user_status"), site)),
        twitterRow, [](QWidget *control, ViewController *screen) -> QWidget * {
            QTest::keyClick(control, Qt::Key_Return);
            SocialShareViewController *social = screenOf<ShareViewController>(screen)->socialPage();
            return waitFor<QWidget>([social]() -> QWidget * {
                TwitterComposeSheet *sheet = social->twitterSheet();
                return sheet && sheet->isVisible() ? sheet : nullptr;
            });
        });

    // The menu, over every module's screen and the screens of the menu with a bar of their own
    // (the inbox), from their menu button.
    QList<QPair<QString, Route>> menuScreens{{QStringLiteral("inbox"), Routes::inbox()}};
    for (const QString &module : Routes::nativeModules())
        menuScreens.append({module, Routes::module(module, site + QStringLiteral("module/")).center});
    for (const auto &[name, route] : menuScreens) {
        add(
            QStringLiteral("menu over ") + name, Kind::Menu, route,
            [](ViewController *screen) -> QWidget * {
                if (TopBarViewController *bar = topBarOf(screen))
                    return bar->sidebarButton();
                if (auto *barred = screenOf<ForumBaseViewController>(screen))
                    return barred->backButton();
                return screen;
            },
            [](QWidget *, ViewController *screen) { return slideMenuIn(screen); });
    }
    return entries;
}

// The site's refusal, in words of its own.
inline fixture::Response refusal()
{
    return fixture::Response::output(QJsonObject{{QStringLiteral("error"), QStringLiteral("Not allowed just now.")}});
}

// Sends what `press` sends while `site` refuses the next `method` in words of its own, and gives
// what then asks over the screen (other than `before`, a sheet the press answers). A refusal no
// request took is forgotten: the next place starts from a quiet site.
inline QWidget *refusedBy(fixture::FixtureSite &site, const QStringList &methods, const std::function<void()> &press,
                          ViewController *screen, QWidget *before = nullptr)
{
    for (const QString &method : methods)
        site.scriptNext(method, refusal());
    press();
    QWidget *told = waitFor<QWidget>([screen, before = QPointer<QWidget>(before)]() -> QWidget * {
        QWidget *asking = AlertOverlay::askingIn(screen->window());
        return asking != before ? asking : nullptr;
    });
    for (const QString &method : methods)
        site.forgetScripts(method);
    return told;
}

// A click on `control`, a button, while it exists.
inline std::function<void()> clicking(QWidget *control)
{
    return [button = QPointer<QAbstractButton>(qobject_cast<QAbstractButton *>(control))] {
        if (button)
            button->click();
    };
}

// The button of `sheet` that reads `text`.
inline QPushButton *sheetButton(QWidget *sheet, const QString &text)
{
    for (QPushButton *button : sheet ? sheet->findChildren<QPushButton *>() : QList<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// What a screen tells when the site refuses what the member asked of it: one place for each alert
// a screen shows (a form sent, a comment, an answer to an event, a post deleted).
inline QList<Entry> refusals(fixture::FixtureSite &site)
{
    // A member of the demo site who is not the demo account's friend.
    constexpr qint32 StrangerId = 7;
    QList<Entry> entries;
    const auto add = [&entries](const QString &name, const Route &route,
                                std::function<QWidget *(ViewController *)> control,
                                std::function<QWidget *(QWidget *, ViewController *)> open) {
        entries.append(laidOver(name, Kind::Alert, route, std::move(control), std::move(open)));
    };
    const QString url = site.url();
    auto member = EntityStore::shared().create<User>();
    member->uID = fixture::demoAccount().id;
    // A status taking comments and shares, its photo named by an id so the viewer's comment panel
    // opens on it.
    const std::shared_ptr<Feed> status = feedItem(QStringLiteral("user_status"), url);
    status->photoForFeed.front()->pID = 901;

    // Each screen that sends what was typed, typed into and sent as the member sends it: the
    // screen itself is what the member works.
    const QList<QPair<QString, Route>> forms{
        {QStringLiteral("status composer"), Routes::statusComposer(member)},
        {QStringLiteral("share"), Routes::share(status)},
        {QStringLiteral("new album"), Routes::newAlbum()},
        {QStringLiteral("new listing"), Routes::newListing()},
        {QStringLiteral("new thread"), Routes::newThread(fixture::forums::SubForumWithThreads)},
        {QStringLiteral("reply composer"), Routes::replyComposer(fixture::forums::LongThread, QString())},
        {QStringLiteral("comments"), Routes::comments(status)},
        {QStringLiteral("listing"), Routes::item(QStringLiteral("marketplace"), FirstListingId, QString())},
        {QStringLiteral("photo viewer"), Routes::photoViewer(status, {QStringLiteral("a")}, 0)},
    };
    for (const auto &[name, route] : forms) {
        add(
            QStringLiteral("send refused, ") + name, route, [](ViewController *screen) { return screen; },
            [&site](QWidget *, ViewController *screen) -> QWidget * {
                const std::optional<formsending::Send> send = formsending::sendOf(screen);
                if (!send)
                    return nullptr;
                if (send->open)
                    send->open();
                if (formsending::typeInto(screen, QStringLiteral("A few words")).isEmpty())
                    return nullptr;
                if (send->choose)
                    send->choose();
                return refusedBy(site, {send->method}, send->press, screen);
            });
    }

    // An answer to the event, from its sheet.
    add(QStringLiteral("answer refused, event"),
        Routes::item(QStringLiteral("event"), fixture::events::WallEventId, QString()), rsvpButton,
        [&site](QWidget *control, ViewController *screen) -> QWidget * {
            QWidget *sheet = clickForAlert(control, screen);
            if (!sheet)
                return nullptr;
            return refusedBy(
                site, {QStringLiteral("accountapi.updateRSVP")}, [sheet] { chooseInSheet(sheet, 0); }, screen, sheet);
        });
    // A like of the item a screen shows (or its unlike, as the item stands).
    add(QStringLiteral("like refused, listing"), Routes::item(QStringLiteral("marketplace"), FirstListingId, QString()),
        knownItem, [&site](QWidget *control, ViewController *screen) -> QWidget * {
            QPointer<ItemViewController> item(qobject_cast<ItemViewController *>(control));
            return refusedBy(
                site, {QStringLiteral("accountapi.like"), QStringLiteral("accountapi.unlike")},
                [item] {
                    if (item)
                        item->likeButtonPressed();
                },
                screen);
        });
    // A friend request to a member who is no friend yet.
    add(
        QStringLiteral("friend request refused, profile"), Routes::profile(StrangerId),
        [](ViewController *screen) -> QWidget * {
            auto *profile = screenOf<FriendProfileViewController>(screen);
            return profile ? waitFor<QWidget>([profile]() -> QWidget * {
                Button *button = profile->headerCell() ? profile->headerCell()->friendRequestButton() : nullptr;
                const bool stranger = profile->currentUser() &&
                    ProfileHeader::friendState(*profile->currentUser()) == ProfileHeader::FriendState::Stranger;
                return stranger && button && button->isVisible() ? button : nullptr;
            })
                           : nullptr;
        },
        [&site](QWidget *control, ViewController *screen) -> QWidget * {
            return refusedBy(site, {PeopleRequests::addFriendOperation(StrangerId).request().method}, clicking(control),
                             screen);
        });
    // A friend request confirmed from the top bar's pop-up.
    const TopBarPopUp requests = topBarPopUps().at(1);
    add(
        QStringLiteral("confirm refused, friend requests pop-up"), Routes::homeFeed(false),
        [button = requests.button](ViewController *screen) -> QWidget * {
            TopBarViewController *bar = topBarOf(screen);
            return bar ? (bar->*button)() : nullptr;
        },
        [&site, requests](QWidget *control, ViewController *screen) -> QWidget * {
            QWidget *popUp = dropPopUp(requests, control, screen);
            QWidget *confirm = popUp ? waitFor<QWidget>([popUp]() -> QWidget * {
                for (FriendRequestCell *cell : popUp->findChildren<FriendRequestCell *>()) {
                    if (cell->isVisible() && cell->acceptButton()->isVisible())
                        return cell->acceptButton();
                }
                return nullptr;
            })
                                     : nullptr;
            if (!confirm)
                return nullptr;
            return refusedBy(site, {FriendRequestManager::approveOperation(QString()).request().method},
                             clicking(confirm), screen);
        });
    // A new profile picture, picked from the library.
    add(
        QStringLiteral("picture refused, own profile"), Routes::ownProfile(fixture::demoAccount().id, member),
        [](ViewController *screen) -> QWidget * {
            auto *profile = screenOf<ProfilePageViewController>(screen);
            return profile ? waitFor<QWidget>([profile]() -> QWidget * {
                Button *button = profile->headerCell() ? profile->headerCell()->profileButton() : nullptr;
                return button && button->isVisible() ? button : nullptr;
            })
                           : nullptr;
        },
        [&site](QWidget *control, ViewController *screen) -> QWidget * {
            const Picker picker(1, true);
            return refusedBy(site, {PeopleRequests::uploadProfilePictureOperation().request().method},
                             clicking(control), screen);
        });
    // A like of a row of the events list.
    add(
        QStringLiteral("like refused, events list"),
        Routes::module(QStringLiteral("event"), url + QStringLiteral("module/")).center,
        [](ViewController *screen) -> QWidget * {
            return waitFor<QWidget>([screen]() -> QWidget * {
                for (EventListCell *cell : screen->findChildren<EventListCell *>()) {
                    if (cell->isVisible() && cell->likeButton()->isVisible() && cell->likeButton()->isEnabled())
                        return cell->likeButton();
                }
                return nullptr;
            });
        },
        [&site](QWidget *control, ViewController *screen) -> QWidget * {
            return refusedBy(site, {QStringLiteral("accountapi.like"), QStringLiteral("accountapi.unlike")},
                             clicking(control), screen);
        });
    // A conversation a push opens, whose member the site will not tell.
    const QString memberMethod = QStringLiteral("accountapi.getUserInfo");
    add(
        QStringLiteral("member refused, conversation by push"),
        Routes::conversation(fixture::mail::FirstThreadMember, fixture::mail::FirstThreadId),
        [](ViewController *screen) { return screen; },
        [&site, memberMethod](QWidget *, ViewController *screen) -> QWidget * {
            QWidget *told = askingOver(screen);
            site.forgetScripts(memberMethod);
            return told;
        });
    entries.last().arrange = [&site, memberMethod] { site.scriptNext(memberMethod, refusal()); };
    // The member's own status deleted from its row's sheet.
    add(
        QStringLiteral("delete refused, home feed"), Routes::homeFeed(false),
        [](ViewController *screen) -> QWidget * { return shownIn<Button>(screen, QStringLiteral("reportButton")); },
        [&site](QWidget *control, ViewController *screen) -> QWidget * {
            QWidget *sheet = clickForAlert(control, screen);
            QPushButton *remove = sheetButton(sheet, Phrases::decodedPhrase(QStringLiteral("feed.delete")));
            if (!remove)
                return nullptr;
            return refusedBy(
                site, {QStringLiteral("accountapi.deleteFeed")}, [remove] { remove->click(); }, screen, sheet);
        });
    return entries;
}

// Everything a member reaches on `site`: every route's screen, the starts, what the screens lay
// over themselves, and what they tell when the site refuses.
inline QList<Entry> everyScreen(fixture::FixtureSite &site)
{
    QList<Entry> entries;
    for (const auto &[name, route] : everyRoute(site.url())) {
        Entry entry;
        entry.name = name;
        entry.route = route;
        entries.append(entry);
    }
    entries += startScreens();
    entries += overlays(site.url());
    entries += refusals(site);
    return entries;
}

}
