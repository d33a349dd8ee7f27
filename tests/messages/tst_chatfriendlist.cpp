// The chat-friend list of the right panel against the fixture site: friends page by page with
// their online markers, the one-second search (one request per pause, an older answer never
// replacing a newer one), the empty state, and a tap opening the conversation or the profile.
#include "core/entities.h"
#include "core/entitystore.h"
#include "core/phrases.h"
#include "core/sessionstate.h"
#include "feed/feedimages.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "messages/chatfriendlistviewcontroller.h"
#include "messages/chatviewcontroller.h"
#include "messages/messagesscreens.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/animations.h"
#include "platform/ui/imageview.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/pagedlist.h"
#include "shell/webviewwithbackcontroller.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

using fixture::Response;

namespace {

constexpr int Me = 1;
const QString Token = QStringLiteral("friend-list-token-90b2");

QStringList names(const ChatFriendListViewController &list)
{
    QStringList shown;
    for (const std::shared_ptr<User> &user : list.currentFriends())
        shown << user->uFullName.value_or(QString());
    return shown;
}

// The panel at the root of the stack that holds the shell, as the right panel pushes on it.
struct Panel
{
    Panel()
        : list(new ChatFriendListViewController)
        , navigation(new NavigationController(list))
    {
        navigation->resize(ViewController::DefaultSize);
        navigation->show();
        QApplication::setActiveWindow(navigation.get());
        navigation->finishTransition();
    }
    ChatFriendListViewController *list;
    std::unique_ptr<NavigationController> navigation;
};

ChatListCell *cellAt(const ChatFriendListViewController &list, int row)
{
    return qobject_cast<ChatListCell *>(list.friendTableView()->cellForRow(IndexPath{0, row}));
}

} // namespace

class TestChatFriendList : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    QStringList searches()
    {
        QStringList texts;
        for (const fixture::Request &request : m_site->requestsFor("accountapi.getSearchFriend"))
            texts << request.param("find");
        return texts;
    }

    QStringList friendPages()
    {
        QStringList pages;
        for (const fixture::Request &request : m_site->requestsFor("accountapi.getFriends"))
            pages << request.param("user_id") + QLatin1Char('/') + request.param("page");
        return pages;
    }

private slots:
    void initTestCase()
    {
        SecretStore::shared().setValue(SecretStore::Token, Token);
        m_site = testsupport::startSite();
        Settings::standard().setInteger(QStringLiteral("userID"), Me);
        Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
        Animations::setDurationScale(0);
        MessagesScreens::registerScreens();
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void init()
    {
        SessionState::shared().isMailModuleExisted = false;
        SessionState::shared().userGlobal.reset();
        QVERIFY(testsupport::quietSite(*m_site));
    }

    void friendsPageByPageWithOnlineMarkers()
    {
        Panel panel;
        ChatFriendListViewController &list = *panel.list;
        QVERIFY(list.activityIndicator()->isAnimating());
        QTRY_COMPARE(list.currentFriends().size(), 10);
        QCOMPARE(names(list).first(), QStringLiteral("Marco Bellandi"));
        QVERIFY(list.friendTableView()->isVisible());
        QVERIFY(!list.activityIndicator()->isAnimating());
        QCOMPARE(list.searchTextField()->placeholderText(), QStringLiteral("Search"));
        // Lena (6) is online, Marco (2) is not.
        QVERIFY(cellAt(list, 2)->activeImageView()->isVisibleTo(cellAt(list, 2)));
        QCOMPARE(list.currentFriends().at(2)->uIsActive, std::optional<bool>(true));
        QCOMPARE(list.currentFriends().at(0)->uIsActive, std::optional<bool>(false));
        QCOMPARE(cellAt(list, 0)->friendNameLabel()->text(), QStringLiteral("Marco Bellandi"));

        list.friendTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(list.currentFriends().size(), 11);
        // The end: an empty page changes nothing, and the same page is asked for next time.
        list.friendTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(friendPages().size(), 3);
        QTRY_VERIFY(!list.friendTableView()->isLoadingMore());
        QCOMPARE(list.currentFriends().size(), 11);
        QCOMPARE(list.page(), 3);
        // A pull starts over with page 1; the next load-more asks for page 2, no friend twice.
        list.friendTableView()->triggerPullToRefresh();
        QTRY_COMPARE(list.currentFriends().size(), 10);
        QTRY_VERIFY(!list.friendTableView()->isRefreshing());
        list.friendTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(list.currentFriends().size(), 11);
        QCOMPARE(friendPages(), (QStringList{"1/1", "1/2", "1/3", "1/1", "1/2"}));
        QCOMPARE(m_site->requestsFor("accountapi.getFriends").first().param("token"), Token);
    }

    void theSignedInMemberComesFirst()
    {
        auto member = EntityStore::shared().create<User>();
        member->uID = 4;
        SessionState::shared().userGlobal = member;
        Panel panel;
        QTRY_COMPARE(friendPages(), QStringList{"4/1"});
        // Paging and searching go by the stored id.
        QTRY_COMPARE(panel.list->currentFriends().size(), 10);
        panel.list->friendTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(friendPages(), (QStringList{"4/1", "1/2"}));
    }

    void typingSearchesOnceAfterASecond()
    {
        Panel panel;
        ChatFriendListViewController &list = *panel.list;
        QTRY_COMPARE(list.currentFriends().size(), 10);
        QLineEdit *field = list.searchTextField();
        field->setFocus();
        QElapsedTimer clock;
        clock.start();
        QTest::keyClicks(field, QStringLiteral("Len"));
        QTest::qWait(300); // wait-ok: a pause in the typing, shorter than the search delay
        QTest::keyClicks(field, QStringLiteral("a"));
        QVERIFY(list.isSearchPending());
        QTRY_COMPARE(searches(), QStringList{"Lena"});
        // A timer may fire up to 5% early (Qt's coarse timers).
        QVERIFY(clock.elapsed() >= 300 + ChatFriendListViewController::SearchDelayMs * 95 / 100);
        QTRY_COMPARE(names(list), QStringList{"Lena Vogt"});
        QVERIFY(list.friendTableView()->isVisible());
        QCOMPARE(m_site->requestsFor("accountapi.getSearchFriend").first().param("user_id"), QStringLiteral("1"));

        // Emptying the field searches for the empty text; nobody found is the empty state.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTRY_COMPARE(searches(), (QStringList{"Lena", ""}));
        QTRY_VERIFY(list.currentFriends().empty());
        QCOMPARE(list.friendTableView()->tableFooterView(), list.noFriendLabel());
        QVERIFY(list.noFriendLabel()->isVisible());
        QCOMPARE(list.noFriendLabel()->text(), QStringLiteral("Friends Not Found"));

        // Return puts the keyboard away and drops the search still waiting.
        QTest::keyClicks(field, QStringLiteral("Mar"));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!field->hasFocus());
        QVERIFY(!list.isSearchPending());
        QTRY_COMPARE(searches().size(), 2);
        QTest::qWait(ChatFriendListViewController::SearchDelayMs + 200);
        QCOMPARE(searches().size(), 2);
    }

    void anOlderAnswerNeverReplacesANewerOne()
    {
        Panel panel;
        ChatFriendListViewController &list = *panel.list;
        QTRY_COMPARE(list.currentFriends().size(), 10);
        Response slow = Response::output(
            QJsonObject{{"aSearchResults", QJsonArray{QJsonObject{{"user_id", 2}, {"full_name", "Marco Bellandi"}}}}});
        slow.delayMs = 600;
        m_site->scriptNext("accountapi.getSearchFriend", slow);
        list.searchWithString(QStringLiteral("Marco"));
        list.searchWithString(QStringLiteral("Lena"));
        QTRY_COMPARE(names(list), QStringList{"Lena Vogt"});
        QTRY_COMPARE(m_site->requestsFor("accountapi.getSearchFriend").size(), 2);
        QTRY_VERIFY(testsupport::clientIdle()); // the slow answer has come
        QCOMPARE(names(list), QStringList{"Lena Vogt"});

        // Load-more under search results appends the friend list's next page.
        list.friendTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(names(list), (QStringList{"Lena Vogt", "Jonas Weber"}));

        // A slow page of friends loses to a search asked after it, too.
        Response slowPage = Response::output(QJsonArray{QJsonObject{{"user_id", 9}, {"full_name", "Yusuf Demir"}}});
        slowPage.delayMs = 600;
        m_site->scriptNext("accountapi.getFriends", slowPage);
        list.friendTableView()->triggerPullToRefresh();
        list.searchWithString(QStringLiteral("Ingrid"));
        QTRY_COMPARE(names(list), QStringList{"Ingrid Halvorsen"});
        QTRY_VERIFY(testsupport::clientIdle()); // the slow page has come
        QCOMPARE(names(list), QStringList{"Ingrid Halvorsen"});
        QVERIFY(!list.friendTableView()->isRefreshing());
    }

    // A failed first load says it failed, not that there are no friends.
    void aFailedLoadSaysSo()
    {
        m_site->scriptNext("accountapi.getFriends", Response::text("down", 500));
        Panel panel;
        ChatFriendListViewController &list = *panel.list;
        QTRY_VERIFY(list.noFriendLabel()->isVisible());
        QCOMPARE(list.noFriendLabel()->text(), PagedList::FailureText);
        QVERIFY(list.currentFriends().empty());
        QVERIFY(!list.activityIndicator()->isAnimating());
        // The member can pull again.
        list.friendTableView()->triggerPullToRefresh();
        QTRY_COMPARE(list.currentFriends().size(), 10);
        QVERIFY(!list.noFriendLabel()->isVisible());
    }

    // A failed load-more, pull or search, or one answered without a list, keeps the friends shown
    // and says the load failed.
    void aFailureKeepsTheFriendsShown_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Response>("answer");
        const Response down = Response::text("down", 500);
        const Response noList = Response::output(QJsonObject{{"notice", "Nothing to show."}});
        const Response refused = Response::output(QJsonObject{{"error", "Not allowed."}});
        QTest::newRow("load more") << QStringLiteral("more") << down;
        QTest::newRow("pull") << QStringLiteral("pull") << down;
        QTest::newRow("search") << QStringLiteral("search") << down;
        QTest::newRow("load more without a list") << QStringLiteral("more") << noList;
        QTest::newRow("pull without a list") << QStringLiteral("pull") << noList;
        QTest::newRow("pull without output") << QStringLiteral("pull") << Response::json(QJsonObject{{"api", 1}});
        QTest::newRow("pull refused") << QStringLiteral("pull") << refused;
    }
    void aFailureKeepsTheFriendsShown()
    {
        QFETCH(QString, action);
        QFETCH(Response, answer);
        Panel panel;
        ChatFriendListViewController &list = *panel.list;
        QTRY_COMPARE_WITH_TIMEOUT(list.currentFriends().size(), 10, testsupport::EventTimeoutMs);
        const QStringList before = names(list);
        const bool search = action == QLatin1String("search");
        m_site->scriptNext(search ? "accountapi.getSearchFriend" : "accountapi.getFriends", answer);
        const qsizetype asked = m_site->requests().size();
        if (action == QLatin1String("more"))
            list.friendTableView()->triggerInfiniteScrolling();
        else if (action == QLatin1String("pull"))
            list.friendTableView()->triggerPullToRefresh();
        else
            list.searchWithString(QStringLiteral("mar"));
        QTRY_VERIFY_WITH_TIMEOUT(m_site->requests().size() > asked, testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(list.noFriendLabel()->isVisible(), testsupport::EventTimeoutMs);
        QCOMPARE(list.noFriendLabel()->text(), PagedList::FailureText);
        QCOMPARE(names(list), before);
        QCOMPARE(list.friendTableView()->numberOfRows(0), int(before.size()));
        QVERIFY(list.friendTableView()->isVisible());
        QTRY_VERIFY(!list.friendTableView()->isLoadingMore() && !list.friendTableView()->isRefreshing());
        QVERIFY(!list.activityIndicator()->isAnimating());
    }

    // A pull answered with an empty list replaces the friends shown: the member has none now.
    void aPullWithAnEmptyListEmptiesTheList()
    {
        Panel panel;
        ChatFriendListViewController &list = *panel.list;
        QTRY_COMPARE_WITH_TIMEOUT(list.currentFriends().size(), 10, testsupport::EventTimeoutMs);
        m_site->scriptNext("accountapi.getFriends", Response::output(QJsonArray{}));
        list.friendTableView()->triggerPullToRefresh();
        QTRY_VERIFY_WITH_TIMEOUT(list.currentFriends().empty(), testsupport::EventTimeoutMs);
        QCOMPARE(list.friendTableView()->numberOfRows(0), 0);
        QVERIFY(list.noFriendLabel()->isVisible());
        QVERIFY(list.noFriendLabel()->text() != PagedList::FailureText);
        QTRY_VERIFY(!list.friendTableView()->isRefreshing());
    }

    void aTapOpensTheConversationInChatMode()
    {
        Panel panel;
        ChatFriendListViewController &list = *panel.list;
        QTRY_COMPARE(list.currentFriends().size(), 10);
        list.searchTextField()->setText(QStringLiteral("zzz"));
        const std::shared_ptr<User> aiko = list.currentFriends().at(1);
        list.didSelectRow(list.friendTableView(), IndexPath{0, 1});
        panel.navigation->finishTransition();
        auto *chat = qobject_cast<ChatViewController *>(panel.navigation->topViewController());
        QVERIFY(chat);
        QCOMPARE(chat->currentFriend(), aiko);
        QVERIFY(!chat->isUserBlocked());
        QVERIFY(!chat->currentMail());
        QVERIFY(list.searchTextField()->text().isEmpty());
        QVERIFY(!list.isSearchPending());

        // Coming back loads the whole list again.
        m_site->clearRequests();
        panel.navigation->popViewController(false);
        panel.navigation->finishTransition();
        QTRY_COMPARE(friendPages(), QStringList{"1/1"});
    }

    void mailModeHasNoMarkersAndOpensTheProfile()
    {
        SessionState::shared().isMailModuleExisted = true;
        Panel panel;
        ChatFriendListViewController &list = *panel.list;
        QTRY_COMPARE(list.currentFriends().size(), 10);
        QVERIFY(!cellAt(list, 1)->activeImageView()->isVisibleTo(cellAt(list, 1)));
        list.didSelectRow(list.friendTableView(), IndexPath{0, 2});
        panel.navigation->finishTransition();
        // The profile screen, or its site page while it is not registered.
        ViewController *top = panel.navigation->topViewController();
        QVERIFY(top != &list);
        const QString chosen = QStringLiteral("user_%1/").arg(list.currentFriends().at(2)->uID.value_or(0));
        if (auto *web = qobject_cast<WebViewWithBackController *>(top))
            QVERIFY2(web->linkForWebView().contains(chosen), qPrintable(chosen));
    }

    // The rows of the first open show each friend's picture cropped for the size it is shown at,
    // not a crop made for a row not yet laid out (a zoomed-in corner).
    void firstRowsCropPicturesAtTheSizeShown()
    {
        Panel panel;
        ChatFriendListViewController &list = *panel.list;
        QTRY_COMPARE(list.currentFriends().size(), 10);
        int checked = 0;
        for (int row = 0; row < 3; ++row) {
            const QString link = list.currentFriends().at(row)->uImage.value_or(QString());
            if (link.isEmpty())
                continue;
            ImageView *avatar = cellAt(list, row)->friendImageView();
            QVERIFY(avatar->width() == avatar->height() && avatar->width() < ChatListCell::RowHeight);
            QTRY_VERIFY_WITH_TIMEOUT(FeedImages::isAtHand(link, avatar->size(), FeedImages::pixelRatio(avatar)),
                                     testsupport::EventTimeoutMs);
            QCOMPARE(avatar->image().size(), avatar->size() * FeedImages::pixelRatio(avatar));
            ++checked;
        }
        QVERIFY(checked > 0);
    }

    // Rows are reused while the list scrolls: a row that moved on to another friend before its
    // picture came still keeps that picture, so the friend scrolling back shows it at once
    // instead of the placeholder.
    void aReusedRowKeepsThePictureItWaitedFor()
    {
        Panel panel;
        ChatFriendListViewController &list = *panel.list;
        QTRY_COMPARE(list.currentFriends().size(), 10);
        ImageView *avatar = cellAt(list, 0)->friendImageView();
        const QImage placeholder = FeedImages::placeholder(QStringLiteral("no-image.png"), avatar->size());
        const QString late = m_site->pictureUrl(QStringLiteral("late-avatar"));
        const QString next = m_site->pictureUrl(QStringLiteral("next-avatar"));
        fixture::Response slow = Response::png(fixture::FixtureSite::makePicture(QStringLiteral("late-avatar")));
        slow.delayMs = 300;
        m_site->scriptNext(QUrl(late).path(), slow);

        FeedImages::load(avatar, late, QStringLiteral("no-image.png"), FeedImages::Appearance::Plain);
        FeedImages::load(avatar, next, QStringLiteral("no-image.png"), FeedImages::Appearance::Plain);
        QTRY_VERIFY_WITH_TIMEOUT(avatar->image() != placeholder, testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(FeedImages::isAtHand(late, avatar->size()), testsupport::EventTimeoutMs);
        // The late picture did not take the row from the friend it shows now.
        QVERIFY(FeedImages::isAtHand(next, avatar->size()));
        const QImage nextShown = avatar->image();
        QTest::qWait(50);
        QCOMPARE(avatar->image(), nextShown);

        // Back to the first friend: the picture, with no placeholder in between.
        FeedImages::load(avatar, late, QStringLiteral("no-image.png"), FeedImages::Appearance::Plain);
        QVERIFY(avatar->image() != placeholder);
        QVERIFY(avatar->image() != nextShown);
    }
};

QUORVIA_TEST_MAIN(TestChatFriendList)
#include "tst_chatfriendlist.moc"
