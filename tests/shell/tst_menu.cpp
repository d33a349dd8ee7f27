// The left menu: its routing table, the member's modules and pages, choosing rows in a running
// shell, the search overlay, and sign-out whether or not the site answers.
#include "apptesting.h"
#include "support/chatserver.h"
#include "support/testsupport.h"

#include "application.h"
#include "core/chatsocket.h"
#include "core/config.h"
#include "core/entitystore.h"
#include "core/phrases.h"
#include "core/routes.h"
#include "core/sessionstate.h"
#include "fixture-site/fixturesite.h"
#include "messages/socketclient.h"
#include "platform/socketio/client.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/animations.h"
#include "platform/ui/plainlabel.h"
#include "shell/loginviewcontroller.h"
#include "shell/menurouting.h"
#include "shell/pagedlist.h"
#include "shell/qvactivityindicatorviewcontroller.h"
#include "shell/sidepanelshell.h"
#include "shell/webviewcontroller.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace apptesting;
using MenuRouting::MenuChoice;
namespace session = fixture::session;

namespace {

// The method name the fixture site is scripted and counted by through scriptNext and requestsFor;
// the same string is the method query in demoMenuOpensNativeScreens' direct request.
const QString UserInfo = QStringLiteral("accountapi.getUserInfo");
const QString LogOut = QStringLiteral("accountapi.logOut");

// Stands for a screen of a module that is not built yet; it keeps the values it was made with.
class NamedScreen : public ViewController
{
public:
    NamedScreen(const QString &name, const QVariantMap &values)
        : name(name)
        , values(values)
    {
    }
    QString name;
    // The route values the factory passed in, kept so a route's values stay on the screen built
    // from it.
    QVariantMap values;
};

// Registers stand-ins for the screens the menu opens that this build does not have yet.
void registerMissingScreens()
{
    const QStringList names{ScreenNames::CenterViewController, ScreenNames::ChatFriendListViewController,
                            ScreenNames::NewSearchViewController, QStringLiteral("CategoryViewController")};
    for (const QString &name : names) {
        if (!ScreenFactory::shared().contains(name))
            ScreenFactory::shared().registerScreen(
                name, [name](const QVariantMap &values) { return new NamedScreen(name, values); });
    }
}

QString nameOf(ViewController *screen)
{
    // Tried first: NamedScreen has no Q_OBJECT, so qobject_cast cannot find it and its metaObject
    // reports a base class name.
    if (auto *named = dynamic_cast<NamedScreen *>(screen))
        return named->name;
    if (auto *navigation = qobject_cast<NavigationController *>(screen))
        return QStringLiteral("wrapped ") + nameOf(navigation->viewControllers().value(0));
    return screen ? QString::fromLatin1(screen->metaObject()->className()) : QString();
}

// A member answer with these modules (name, module name) and pages.
fixture::Response memberAnswer(const QList<QPair<QString, QString>> &modules, int pages)
{
    // Modules go in under 1-based order keys in list order: three modules give keys "1", "2" and
    // "3". Every module gets the same link on another host.
    QJsonObject appMod;
    int order = 0;
    for (const auto &[name, moduleName] : modules)
        appMod.insert(QString::number(++order),
                      QJsonObject{{QStringLiteral("phrase"), name},
                                  {QStringLiteral("module"), moduleName},
                                  {QStringLiteral("link"), QStringLiteral("http://elsewhere.example/x")}});
    // Pages get ids 1..pages and titles "Page 1", "Page 2" and so on; zero pages gives an empty
    // sidebar array.
    QJsonArray sidebar;
    for (int i = 1; i <= pages; ++i)
        sidebar.append(
            QJsonObject{{QStringLiteral("page_id"), i}, {QStringLiteral("title"), QStringLiteral("Page %1").arg(i)}});
    // The full name keeps a literal "&amp;", which memberRowsAndHeaders later finds unchanged in
    // the stored member.
    return fixture::Response::json(
        QJsonObject{{QStringLiteral("output"),
                     QJsonObject{{QStringLiteral("user_id"), 1},
                                 {QStringLiteral("full_name"), QStringLiteral("Ada &amp; Co")},
                                 {QStringLiteral("appMod"), appMod},
                                 {QStringLiteral("sidebar_item"), sidebar}}}});
}

// A signed-in start's window: the shell at the bottom of the root stack.
struct ShellWindow
{
    // Built before the constructor body runs, so its container is ready to append to the root
    // stack.
    SidePanelShell shell = SidePanelShell::build();
    std::unique_ptr<NavigationController> root;

    // The screens in below stay under the shell, whose container is appended last and so is on
    // top. The root is made with the first entry (the shell itself when below is empty), then
    // given the whole stack without animation.
    explicit ShellWindow(QList<ViewController *> below = {})
    {
        below.append(shell.container);
        root.reset(new NavigationController(below.first()));
        root->setViewControllers(below, false);
        root->setNavigationBarHidden(true);
        root->resize(ViewController::DefaultSize);
        root->show();
    }

    // The left menu of the shell's container, found through menuOf.
    NewLeftViewController *menu() const { return menuOf(shell.container); }

    // Opens the menu, which asks for the member the first time.
    void openMenu() { shell.container->showLeftPanel(false); }
    // Opens the menu and waits until it shows the member's rows.
    bool openMenuWithMember()
    {
        // Opening triggers the menu's first member request; the wait then gives up after
        // EventTimeoutMs and returns false, so callers wrap it in QVERIFY.
        openMenu();
        return QTest::qWaitFor([this] { return menu()->isUserInfoUpdated(); }, testsupport::EventTimeoutMs);
    }
};

}

// Lets fixture::Response be a QTest data column, as in memberFailureIsAskedAgain_data.
Q_DECLARE_METATYPE(fixture::Response)

class TestMenu : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for all test functions, so the site and screen registrations are shared by every
    // test.
    void initTestCase()
    {
        // Zero durations make panel changes finish at once, so visiblePanel can be compared right
        // after didSelectRow.
        Animations::setDurationScale(0);
        Application::registerScreens();
        registerMissingScreens();
        // One fixture site serves every test function through m_site.
        m_site = testsupport::startSite();
    }

    void init()
    {
        // Each test starts with cleared settings and a signed-in member, and aborts unless the
        // site has nothing pending from an earlier test.
        clearSettings();
        storeSignedInMember();
        QVERIFY(testsupport::quietSite(*m_site));
    }

    // Each row gives a chosen menu row and module, and the route expected for it. The route is
    // always computed with the news feed {1, 0} as the row chosen before, which is why choosing
    // the news feed gives ShowCenterOnly.
    void routingTable_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("moduleName");
        QTest::addColumn<QString>("moduleLink");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("showCenterFirst");
        QTest::addColumn<QString>("center");
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<QString>("link"); // the web screen's link, "<site>" and "<token>" replaced
        QTest::addColumn<QString>("right");
        // Enum kinds are stored as int because the kind column is an int column.
        const int replace = int(MenuChoice::Kind::Replace), signOut = int(MenuChoice::Kind::SignOut),
                  only = int(MenuChoice::Kind::ShowCenterOnly);
        const QString chat = ScreenNames::ChatFriendListViewController;
        const QString web = ScreenNames::WebViewController;
        QTest::addRow("the member") << 0 << 0 << ""
                                    << "" << replace << true << "ProfilePageViewController" << true << "" << chat;
        QTest::addRow("news feed, chosen last") << 1 << 0 << ""
                                                << "" << only << true << "" << true << ""
                                                << "";
        QTest::addRow("mail") << 1 << 1 << ""
                              << "" << replace << true << "MessageViewWithBackViewController" << true << "" << chat;
        QTest::addRow("photo") << 2 << 0 << "photo"
                               << "<site>photo" << replace << true << "ListAlbumViewController" << true << "" << chat;
        QTest::addRow("blog") << 2 << 0 << "blog"
                              << "<site>blog" << replace << true << "BlogViewController" << true << ""
                              << "CategoryViewController";
        QTest::addRow("music") << 2 << 0 << "music"
                               << "<site>m" << replace << true << "MusicViewController" << true << ""
                               << "MusicGenreViewController";
        QTest::addRow("event") << 2 << 0 << "event"
                               << "<site>e" << replace << true << "EvenListViewController" << true << ""
                               << "EventCategoryViewController";
        QTest::addRow("video") << 2 << 0 << "video"
                               << "<site>v" << replace << true << "VideoListViewController" << true << ""
                               << "VideoCategoryViewController";
        QTest::addRow("forum") << 2 << 0 << "forum"
                               << "<site>f" << replace << true << "ForumViewController" << true << "" << chat;
        QTest::addRow("marketplace") << 2 << 0 << "marketplace"
                                     << "<site>mp" << replace << true << "MarketPlaceViewController" << true << ""
                                     << chat;
        QTest::addRow("pages") << 2 << 0 << "pages"
                               << "<site>p" << replace << true << "PageViewController" << true << "" << chat;
        // "Photo" with a capital is not "photo", so it falls to the web screen, whose link is the
        // module link plus "/&loginToken=<token>&".
        QTest::addRow("names compare exactly") << 2 << 0 << "Photo"
                                               << "<site>index.php?do=mobile/photo/" << replace << true << web << true
                                               << "<site>index.php?do=mobile/photo//&loginToken=<token>&" << chat;
        // Quiz has no native screen: a link on the configured site gets the login token appended.
        QTest::addRow("quiz on the site") << 2 << 3 << "quiz"
                                          << "<site>index.php?do=mobile/quiz/" << replace << true << web << true
                                          << "<site>index.php?do=mobile/quiz//&loginToken=<token>&" << chat;
        // The same module linked on another host is passed through unchanged, without the token.
        QTest::addRow("quiz elsewhere: no token") << 2 << 3 << "quiz"
                                                  << "http://elsewhere.example/quiz" << replace << true << web << true
                                                  << "http://elsewhere.example/quiz" << chat;
        // A page row leaves showCenterFirst off and opens the wrapped page screen; its page id
        // comes from the Row's last field.
        QTest::addRow("a page") << 3 << 1 << ""
                                << "" << replace << false << "PageContentViewController" << true << "" << chat;
        // The three settings rows open the web screen unwrapped, on fixed site paths carrying the
        // token.
        QTest::addRow("edit profile") << 4 << 0 << ""
                                      << "" << replace << true << web << false
                                      << "<site>index.php?do=mobile/user/profile/&loginToken=<token>&" << chat;
        QTest::addRow("account settings") << 4 << 1 << ""
                                          << "" << replace << true << web << false
                                          << "<site>index.php?do=mobile/user/setting/&loginToken=<token>&" << chat;
        QTest::addRow("privacy") << 4 << 2 << ""
                                 << "" << replace << true << web << false
                                 << "<site>index.php?do=mobile/user/privacy/&loginToken=<token>&" << chat;
        // Sign-out names no centre screen; the rest of its route is still compared.
        QTest::addRow("sign-out") << 4 << 3 << ""
                                  << "" << signOut << false << "" << true << "" << chat;
    }

    void routingTable()
    {
        QFETCH(int, section);
        QFETCH(int, row);
        QFETCH(QString, moduleName);
        QFETCH(QString, moduleLink);
        QFETCH(int, kind);
        QFETCH(bool, showCenterFirst);
        QFETCH(QString, center);
        QFETCH(bool, wrapped);
        QFETCH(QString, link);
        QFETCH(QString, right);
        // expand replaces "<site>" with the configured site and "<token>" with the session's login
        // token, for both the module link given and the link expected.
        const QString site = Config::siteUrl();
        const auto expand = [&](QString text) {
            return text.replace(QStringLiteral("<site>"), site).replace(QStringLiteral("<token>"), session::LoginToken);
        };
        // Page id 7 is what a PageContentViewController route must carry as currentPageID.
        MenuRouting::Row chosen{IndexPath{section, row}, moduleName, expand(moduleLink), 7};
        // The second argument is the row chosen before; choosing that same row gives
        // ShowCenterOnly.
        const MenuChoice route = MenuRouting::route(chosen, IndexPath{1, 0});
        QCOMPARE(int(route.kind), kind);
        // A ShowCenterOnly route brings no panels, so nothing else is compared for it.
        if (route.kind == MenuChoice::Kind::ShowCenterOnly)
            return;
        QCOMPARE(route.showCenterFirst, showCenterFirst);
        QCOMPARE(route.center.screen, center);
        QCOMPARE(route.center.wrapsInNavigation, wrapped);
        // An empty link column means the row's route carries no web link worth checking.
        if (!link.isEmpty())
            QCOMPARE(route.center.values.value(RouteKeys::LinkForWebView).toString(), expand(link));
        QCOMPARE(route.right.screen, right);
        if (center == QLatin1String("PageContentViewController")) {
            QCOMPARE(route.center.values.value(QStringLiteral("currentPageID")).toInt(), 7);
            QCOMPARE(route.center.values.value(QStringLiteral("isNeededToPushBack")).toBool(), false);
        }
        if (center == QLatin1String("ListAlbumViewController"))
            QCOMPARE(route.center.values.value(QStringLiteral("superViewName")).toString(),
                     QStringLiteral("SidebarView"));
        // No route carries the token to another host, the fallback page included.
        if (!route.center.fallbackLink.startsWith(site))
            QVERIFY(!route.center.fallbackLink.contains(session::LoginToken));
    }

    // The member's own profile needs the member: the route carries the signed-in member and id.
    void ownProfileCarriesTheMember()
    {
        // The route reads the member at call time; it is set just before and reset right after so
        // later tests do not see it.
        auto member = EntityStore::shared().create<User>();
        member->uID = fixture::demoAccount().id;
        SessionState::shared().userGlobal = member;
        Settings::standard().setInteger(QStringLiteral("userID"), fixture::demoAccount().id);
        // A member row with no module name or link and page id 0.
        const MenuChoice choice = MenuRouting::route(MenuRouting::Row{IndexPath{0, 0}, {}, {}, 0}, IndexPath{1, 0});
        SessionState::shared().userGlobal.reset();
        QCOMPARE(choice.center.screen, ScreenNames::ProfilePageViewController);
        // The shared pointer compares equal only to the very User object set in the session.
        QCOMPARE(choice.center.values.value(RouteKeys::CurrentUser).value<std::shared_ptr<User>>(), member);
        QCOMPARE(choice.center.values.value(RouteKeys::CurrentUserId).toInt(), fixture::demoAccount().id);
        // The fallback link carries the member's id as "user_<id>/".
        QVERIFY(choice.center.fallbackLink.contains(QStringLiteral("user_%1/").arg(fixture::demoAccount().id)));
    }

    // Every module the demo site's menu offers opens the client's own screen; only a module the
    // client has no screen for (quizzes) opens as a page. The inbox is the fixed "Messages" row.
    void demoMenuOpensNativeScreens()
    {
        // A separate demo-data site, asked over plain HTTP, so the raw module list is read without
        // the client in between.
        fixture::FixtureSite demo;
        demo.installDemoData();
        QVERIFY(demo.listen());
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(
            QUrl(demo.url() +
                 QStringLiteral("api.php?method=accountapi.getUserInfo&user_id=%1").arg(fixture::demoAccount().id)))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(testsupport::EventTimeoutMs));
        // Each value/toObject step gives an empty object when a level is missing, so a bad answer
        // leaves the loop with nothing to sort.
        const QJsonObject modules = QJsonDocument::fromJson(reply->readAll())
                                        .object()
                                        .value(QStringLiteral("output"))
                                        .toObject()
                                        .value(QStringLiteral("appMod"))
                                        .toObject();
        QStringList native, web;
        for (const QJsonValue &value : modules) {
            const QJsonObject module = value.toObject();
            const QString name = module.value(QStringLiteral("module")).toString();
            // A module counts as web when its centre screen is the web screen, otherwise as
            // native.
            const PanelRoutes panels = Routes::module(name, module.value(QStringLiteral("link")).toString());
            (panels.center.screen == ScreenNames::WebViewController ? web : native) << name;
        }
        native.sort();
        QStringList expected = Routes::nativeModules();
        expected.sort();
        QCOMPARE(native, expected);
        QCOMPARE(web, QStringList{QStringLiteral("quiz")});
        // The key is looked up as written; the inbox row's title must decode to "Messages".
        QCOMPARE(Phrases::decodedPhrase(QStringLiteral("mail.mesages_sent")), QStringLiteral("Messages"));
    }

    void memberRowsAndHeaders_data()
    {
        QTest::addColumn<int>("pages");
        // The expected height of the pages header: 0 hides it when there are no pages, otherwise
        // 25.
        QTest::addColumn<int>("pagesHeader");
        QTest::addRow("no pages: PAGES header closed") << 0 << 0;
        QTest::addRow("two pages") << 2 << 25;
    }

    void memberRowsAndHeaders()
    {
        QFETCH(int, pages);
        QFETCH(int, pagesHeader);
        // The home feed asks for the member as well, before the menu does: both get this answer.
        const fixture::Response answer = memberAnswer({{QStringLiteral("Videos"), QStringLiteral("video")},
                                                       {QStringLiteral("blogs"), QStringLiteral("blog")},
                                                       {QStringLiteral("Music"), QStringLiteral("music")}},
                                                      pages);
        // Two answers are scripted because the home feed and the menu each ask for the member
        // once.
        m_site->scriptNext(UserInfo, answer);
        m_site->scriptNext(UserInfo, answer);
        ShellWindow window;
        // Waits only for the home feed's request; the menu has not asked yet.
        QTRY_COMPARE(m_site->requestsFor(UserInfo).size(), 1);
        NewLeftViewController *menu = window.menu();
        QVERIFY(!menu->isLoaded()); // nothing asked before the menu shows
        window.openMenu();
        QVERIFY(menu->isLoaded());
        QTRY_VERIFY(menu->isUserInfoUpdated());
        QStringList names;
        for (const auto &module : menu->currentModules())
            names << module->mName.value_or(QString());
        // The expected order is not the answer's order (Videos, blogs, Music), which had keys 1 to
        // 3.
        QCOMPARE(names, (QStringList{QStringLiteral("Music"), QStringLiteral("Videos"), QStringLiteral("blogs")}));
        TableView *table = menu->sideBarTableView();
        QVERIFY(table->isVisible());
        QVERIFY(!menu->activityIndicator()->isAnimating());
        // The menu's own words show whole, the search bar's prompt among them, and so do this
        // member's short names.
        for (const PlainLabel *label : menu->findChildren<PlainLabel *>()) {
            // U+2026 is the ellipsis character; a visible label ending in it was cut short.
            if (label->isVisibleTo(menu))
                QVERIFY2(!label->shownText().endsWith(QChar(0x2026)), qPrintable(label->shownText()));
        }
        // Sections in order: the member, news feed and mail, the modules, the pages, and the four
        // settings rows with sign-out last.
        QCOMPARE(table->numberOfRows(0), 1);
        QCOMPARE(table->numberOfRows(1), 2);
        QCOMPARE(table->numberOfRows(2), 3);
        QCOMPARE(table->numberOfRows(3), pages);
        QCOMPARE(table->numberOfRows(4), 4);
        QCOMPARE(menu->heightForHeader(table, 2), 25.0);
        QCOMPARE(menu->heightForHeader(table, 3), qreal(pagesHeader));
        // Every header says what its rows are, the last one too.
        for (const auto &[section, title] : {std::pair{0, "ACCOUNT"}, std::pair{4, "SETTINGS"}}) {
            // The header widget is owned here and deleted when the loop turn ends.
            std::unique_ptr<QWidget> header(menu->viewForHeader(table, section));
            auto *label = qobject_cast<QLabel *>(header.get());
            QVERIFY(label);
            QCOMPARE(label->text(), QString::fromLatin1(title));
        }
        QCOMPARE(menu->heightForRow(table, IndexPath{0, 0}), 94.0);
        QCOMPARE(menu->heightForRow(table, IndexPath{2, 0}), 43.0);
        // The stored member's full name keeps "&amp;" as the answer sent it.
        QCOMPARE(SessionState::shared().userGlobal->uFullName, QStringLiteral("Ada &amp; Co"));
        // Asked once: showing the menu again sends nothing.
        window.shell.container->showCenterPanel(false);
        window.openMenu();
        settle();
        // Two requests: the home feed's and the menu's first.
        QCOMPARE(m_site->requestsFor(UserInfo).size(), 2);
    }

    // A member that did not load (a failure, or an answer without the member) is never taken for
    // the signed-in member: the menu says it failed and asks again on a click there or when it
    // shows next.
    void memberFailureIsAskedAgain_data()
    {
        QTest::addColumn<fixture::Response>("answer");
        QTest::addColumn<bool>("byClick");
        // Three kinds of failed answer: an HTTP 500, an output with only a notice, and a null
        // output.
        const QList<std::pair<const char *, fixture::Response>> answers{
            {"failed", fixture::Response::json(QJsonObject{}, 500)},
            {"a notice only", fixture::Response::output(QJsonObject{{"notice", "Try later."}})},
            {"no member", fixture::Response::json(QJsonObject{{"output", QJsonValue::Null}})},
        };
        // Each answer yields two rows, one retried by showing the menu again and one by clicking
        // the failure label.
        for (const auto &[name, answer] : answers) {
            QTest::addRow("%s, shown again", name) << answer << false;
            QTest::addRow("%s, clicked", name) << answer << true;
        }
    }
    void memberFailureIsAskedAgain()
    {
        QFETCH(fixture::Response, answer);
        QFETCH(bool, byClick);
        // No member is kept from before, so only a successful answer can set one.
        SessionState::shared().forgetMember();
        // The home feed's request and the menu's first one fail.
        m_site->scriptNext(UserInfo, answer);
        m_site->scriptNext(UserInfo, answer);
        ShellWindow window;
        QTRY_COMPARE(m_site->requestsFor(UserInfo).size(), 1);
        NewLeftViewController *menu = window.menu();
        window.openMenu();
        // The indicator stopping means the menu's failed request has ended.
        QTRY_VERIFY(!menu->activityIndicator()->isAnimating());
        QVERIFY(menu->sideBarTableView()->isVisible()); // the account rows, sign-out among them, stay usable
        QCOMPARE(menu->sideBarTableView()->numberOfRows(4), 4);
        // So do the fixed rows: the way back to the news feed is there.
        QCOMPARE(menu->sideBarTableView()->numberOfRows(MenuRouting::Favorite), 2);
        QVERIFY(!menu->isUserInfoUpdated());
        QVERIFY(!SessionState::shared().userGlobal);
        QVERIFY(menu->failureLabel()->isVisible());
        QCOMPARE(menu->failureLabel()->text(), PagedList::FailureTextWithTap);
        // Either path must send a new member request.
        if (byClick) {
            QTest::mouseClick(menu->failureLabel(), Qt::LeftButton, {}, menu->failureLabel()->rect().center());
        } else {
            window.shell.container->showCenterPanel(false);
            window.openMenu();
        }
        QTRY_VERIFY(menu->isUserInfoUpdated());
        // Three requests: the home feed's, the menu's failed one, and the retry, which is not
        // scripted and gets the site's ordinary answer.
        QCOMPARE(m_site->requestsFor(UserInfo).size(), 3);
        QVERIFY(menu->failureLabel()->isHidden());
        // The retry's member is the demo account; a missing id reads as 0 and fails the compare.
        QCOMPARE(SessionState::shared().userGlobal->uID.value_or(0), fixture::demoAccount().id);
    }

    // A module chosen far down the menu: the menu comes back at its top the next time, with the
    // member and the search in view, whatever module was chosen from where, unless the entry of the
    // screen shown lies below the fold: the keys start on it, and it shows, ringed.
    void menuOpensAtItsTop()
    {
        ShellWindow window;
        QVERIFY(window.openMenuWithMember());
        NewLeftViewController *menu = window.menu();
        SidePanelController *container = window.shell.container;
        TableView *table = menu->sideBarTableView();
        // The last module row; the member's modules must not be empty.
        const int lastModule = table->numberOfRows(2) - 1;
        QVERIFY(lastModule >= 0);
        // Scrolled without animation so the offset is set before it is read.
        table->scrollToRow(IndexPath{2, lastModule}, TableView::ScrollPosition::Bottom, false);
        QVERIFY(table->contentOffset() > 0); // the demo member's menu is longer than the window

        // Choosing the row hides the menu and shows the centre.
        menu->didSelectRow(table, IndexPath{2, lastModule});
        QCOMPARE(container->visiblePanel(), SidePanelController::Visible::Center);
        window.openMenu();
        QCOMPARE(container->visiblePanel(), SidePanelController::Visible::Left);
        // The row's rect in content coordinates, read after the menu is shown again.
        const QRectF entry = table->rectForRow(IndexPath{2, lastModule});
        // The keyboard's current row starts on the entry of the screen shown.
        QCOMPARE(table->currentRow(), std::optional<IndexPath>(IndexPath{2, lastModule}));
        QVERIFY(table->contentOffset() > 0);
        // The whole entry must lie inside the visible part of the scrolled table.
        QVERIFY(entry.top() >= table->contentOffset() &&
                entry.bottom() <= table->contentOffset() + table->viewport()->height());

        // A module whose entry fits from the top: the menu opens at its top.
        menu->didSelectRow(table, IndexPath{2, 0});
        QCOMPARE(container->visiblePanel(), SidePanelController::Visible::Center);
        window.openMenu();
        QCOMPARE(table->currentRow(), std::optional<IndexPath>(IndexPath{2, 0}));
        QCOMPARE(table->contentOffset(), 0.0);
    }

    void choosingRowsReplacesPanels()
    {
        ShellWindow window;
        QVERIFY(window.openMenuWithMember());
        NewLeftViewController *menu = window.menu();
        SidePanelController *container = window.shell.container;
        TableView *table = menu->sideBarTableView();
        // Kept to check that choosing the news feed first keeps this same centre.
        ViewController *firstCenter = container->centerPanel();

        // The news feed right after the start only brings the centre back.
        menu->didSelectRow(table, IndexPath{1, 0});
        QCOMPARE(container->visiblePanel(), SidePanelController::Visible::Center);
        QCOMPARE(container->centerPanel(), firstCenter);

        // Finds a module's row in section 2 by module name, or {-1, -1} when the member has none,
        // which fails the isValid check.
        const auto moduleRow = [&](const QString &moduleName) {
            for (size_t i = 0; i < menu->currentModules().size(); ++i) {
                if (menu->currentModules().at(i)->mModuleName == moduleName)
                    return IndexPath{2, int(i)};
            }
            return IndexPath{-1, -1};
        };
        const IndexPath quiz = moduleRow(QStringLiteral("quiz"));
        const IndexPath blog = moduleRow(QStringLiteral("blog"));
        QVERIFY(quiz.isValid() && blog.isValid());

        window.openMenu();
        // Quiz has no native screen: the centre becomes a navigation controller wrapping the web
        // screen.
        menu->didSelectRow(table, quiz);
        ViewController *quizCenter = container->centerPanel();
        QVERIFY(quizCenter != firstCenter);
        QCOMPARE(nameOf(quizCenter), QStringLiteral("wrapped WebViewController"));
        auto *quizScreen =
            qobject_cast<WebViewController *>(qobject_cast<NavigationController *>(quizCenter)->topViewController());
        QVERIFY(quizScreen);
        // The expected link is the module's link plus "/&loginToken=", the token and "&".
        QCOMPARE(quizScreen->linkForWebView(),
                 menu->currentModules().at(size_t(quiz.row))->mLink.value_or(QString()) +
                     QStringLiteral("/&loginToken=") + session::LoginToken + QStringLiteral("&"));
        QCOMPARE(container->visiblePanel(), SidePanelController::Visible::Center);

        // The same row again: only the centre comes back.
        window.openMenu();
        // Choosing the current row again keeps the same centre object.
        menu->didSelectRow(table, quiz);
        QCOMPARE(container->centerPanel(), quizCenter);
        QCOMPARE(container->visiblePanel(), SidePanelController::Visible::Center);

        // A, B, A: A is built anew. Blogs bring their category panel on the right.
        menu->didSelectRow(table, blog);
        QCOMPARE(nameOf(container->rightPanel()), QStringLiteral("CategoryViewController"));
        // Quiz after blog is not a repeat, so a new centre is built and the right panel goes back
        // to the chat list.
        menu->didSelectRow(table, quiz);
        QVERIFY(container->centerPanel() != quizCenter);
        QCOMPARE(nameOf(container->rightPanel()), ScreenNames::ChatFriendListViewController);

        // Edit Profile puts the web screen itself in the centre; a page row its page screen.
        menu->didSelectRow(table, IndexPath{4, 0});
        QCOMPARE(nameOf(container->centerPanel()), ScreenNames::WebViewController);
        menu->didSelectRow(table, IndexPath{3, 0});
        QCOMPARE(nameOf(container->centerPanel()), QStringLiteral("wrapped ") + ScreenNames::PageContentViewController);
        // The menu remembers the last row chosen, here the first page.
        QCOMPARE(menu->indexViewSelected(), (IndexPath{3, 0}));

        // Choosing the news feed after another row builds a new home feed.
        menu->didSelectRow(table, IndexPath{1, 0});
        QCOMPARE(nameOf(container->centerPanel()), QStringLiteral("wrapped ") + ScreenNames::CenterViewController);
    }

    void searchOverlay()
    {
        QStringList animations;
        // Records each animation's name; the observer captures a local list by reference, so it is
        // cleared before the list goes out of scope.
        Animations::setObserver([&animations](const QString &name, QWidget *) { animations << name; });
        ShellWindow window;
        window.openMenu();
        // Clicked where the member reads "Search": the prompt lets the click through to its bar.
        NewLeftViewController *menu = window.menu();
        const QList<PlainLabel *> labels = menu->findChildren<PlainLabel *>();
        const auto prompt = std::find_if(labels.begin(), labels.end(),
                                         [](const PlainLabel *label) { return label->text() == u"Search"; });
        QVERIFY(prompt != labels.end());
        // The prompt's centre, in the coordinates used for childAt on the menu.
        const QPoint at = (*prompt)->geometry().center();
        // The click goes to whatever widget childAt reports there, so the test covers what lies
        // under the prompt.
        QWidget *under = menu->childAt(at);
        QVERIFY(under);
        // The point is mapped into the widget's own coordinates for the click.
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(menu, at));
        Animations::setObserver({});
        const auto children = window.shell.container->childViewControllers();
        // The search screen must appear among the container's child screens.
        const bool searchShown =
            std::any_of(children.begin(), children.end(), [](const QPointer<ViewController> &child) {
                return nameOf(child) == ScreenNames::NewSearchViewController;
            });
        QVERIFY(searchShown);
        QVERIFY(animations.contains(QStringLiteral("Show Search View")));
    }

    void signOut_data()
    {
        QTest::addColumn<bool>("siteAnswers");
        QTest::addColumn<bool>("fromSignIn"); // the shell was pushed over a sign-in screen
        QTest::addRow("signed-in start, site answers") << true << false;
        QTest::addRow("signed-in start, site unreachable") << false << false;
        QTest::addRow("after a sign-in, site answers") << true << true;
        QTest::addRow("after a sign-in, site unreachable") << false << true;
    }

    void signOut()
    {
        QFETCH(bool, siteAnswers);
        QFETCH(bool, fromSignIn);
        // A chat connection that must end for good.
        testsupport::ChatServer chat;
        QVERIFY(chat.start());
        Settings::standard().setString(QStringLiteral("chatServerUrl"), chat.url());
        Settings::standard().setInteger(SocketClient::PortSettingKey, chat.port());
        // Set to true so that its clearing by sign-out can be checked.
        Settings::standard().setBool(QStringLiteral("isFullSizeBannerShow"), true);
        SecretStore::shared().setValue(SecretStore::MessageKey, chat.keyFor(fixture::demoAccount().id));
        SecretStore::shared().setValue(SecretStore::ChatServerSecret, session::ChatServerSecret);
        ChatSocket::open();
        // The socket must be connected before sign-out, or the disconnect check proves nothing.
        QTRY_VERIFY_WITH_TIMEOUT(SocketClient::defaultManager().isConnected(), testsupport::EventTimeoutMs);

        if (!siteAnswers)
            m_site->scriptNext(LogOut, fixture::Response::json(QJsonObject{}, 503));
        auto *earlierLogin = fromSignIn ? new LoginViewController : nullptr;
        // After a sign-in, the earlier sign-in screen sits below the shell in the root stack.
        ShellWindow window(fromSignIn ? QList<ViewController *>{earlierLogin} : QList<ViewController *>{});
        NewLeftViewController *menu = window.menu();
        window.openMenu();
        QTRY_VERIFY(menu->isUserInfoUpdated());

        // The spy is made before sign-out so the disconnect cannot be missed.
        QSignalSpy disconnected(SocketClient::defaultManager().connection(), &socketio::Client::disconnected);
        // Row {4, 3} is sign-out; its indicator must show at once.
        menu->didSelectRow(menu->sideBarTableView(), IndexPath{4, 3});
        QVERIFY(menu->signoutActivityIndicator());
        QVERIFY(!menu->signoutActivityIndicator()->isHidden());
        // Waits until the shell is no longer on top of the root stack.
        QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<SidePanelController *>(window.root->topViewController()),
                                 testsupport::EventTimeoutMs);

        // Exactly one sign-out request, whether or not the site answered.
        QCOMPARE(m_site->requestsFor(LogOut).size(), 1);
        const QList<ViewController *> stack = window.root->viewControllers();
        // A signed-in start ends with one sign-in screen; after a sign-in the stack holds two.
        QCOMPARE(stack.size(), fromSignIn ? 2 : 1);
        QVERIFY(qobject_cast<LoginViewController *>(stack.at(0)));
        if (fromSignIn)
            QCOMPARE(window.root->topViewController(), earlierLogin); // the sign-in screen that opened the shell
        Settings &settings = Settings::standard();
        QVERIFY(!settings.boolForKey(QStringLiteral("isUserLoginCompleted")));
        QVERIFY(!settings.boolForKey(QStringLiteral("isFullSizeBannerShow")));
        // The member id stays stored after sign-out.
        QCOMPARE(settings.integerForKey(QStringLiteral("userID")), fixture::demoAccount().id); // kept
        // The token, chat secret and message key are all removed.
        for (const QString &key : {SecretStore::Token, SecretStore::ChatServerSecret, SecretStore::MessageKey})
            QVERIFY2(!SecretStore::shared().value(key), qPrintable(key));
        // The socket is closed and stays closed.
        QTRY_VERIFY_WITH_TIMEOUT(!disconnected.isEmpty(), testsupport::EventTimeoutMs);
        // The manager is marked as exiting and the connection as disconnected.
        QVERIFY(SocketClient::defaultManager().isAppExit());
        QCOMPARE(SocketClient::defaultManager().connection()->state(), socketio::Client::State::Disconnected);
        // A single handshake means the client did not connect again after sign-out.
        QCOMPARE(chat.records(QStringLiteral("handshake")).size(), 1);
    }

private:
    // The fixture site shared by all test functions, started once in initTestCase.
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestMenu)
#include "tst_menu.moc"
